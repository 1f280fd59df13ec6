// The screen savers on their own: the clock's positions, the slide show's
// names and fades, the cube's and lens's frames against golden pictures, the
// end of a saver and the random numbers.
#include "GoldenImage.h"

#include "graphics/ScreenSavers.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <set>
#include <vector>

// Outside any namespace: the macro declares the resource's init function.
static void initResources()
{
    Q_INIT_RESOURCE(vela);
}

namespace vela {
namespace {

constexpr uint32_t black = 0xFF000000;

QByteArray png(int width, int height, uint32_t colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ProjectArchive archiveOf(const QList<ArchiveMember> &members)
{
    ProjectArchive archive;
    QString error;
    const QByteArray bytes = writeArchive(ArchiveHeader(), members, &error);
    EXPECT_EQ(archive.parse(bytes), PackageStatus::Loaded) << error.toStdString();
    return archive;
}

PanelSettings settingsOf(uint32_t width, uint32_t height)
{
    PanelSettings settings;
    settings.setPanelWidth(width);
    settings.setPanelHeight(height);
    return settings;
}

// The savers over a panel of the given size whose archive holds `members`
// (the slides among them counted as the start-up counts them).
struct SaverPanel {
    SaverPanel(uint32_t width, uint32_t height, const QList<ArchiveMember> &members = {{"settings.dat", {}}},
               uint32_t slideCount = 0)
        : archive(archiveOf(members)), context(archive, clock, settingsOf(width, height)),
          savers(context, idle, slideCount)
    {
        initResources();
        context.requestViewUpdate = [this] { ++updates; };
    }
    // Runs the saver `runs` times in `mode`; false when a run ended it.
    bool run(uint32_t mode, int runs = 1)
    {
        idle.screenSaverMode = mode;
        bool running = true;
        for (int k = 0; k < runs; ++k)
            running = savers.runScreenSaver() && running;
        return running;
    }
    std::vector<uint32_t> frame() const
    {
        const uint32_t *words = context.canvas.frameBuffer();
        return std::vector<uint32_t>(words, words + context.canvas.width * context.canvas.height);
    }
    // Stripes and a grid, so that the cube and the lens have something to
    // stand on and to magnify.
    void paintStandby()
    {
        PanelCanvas &canvas = context.canvas;
        for (int32_t y = 0; y < context.panelHeight; y += 16) {
            canvas.colour = (y / 16) % 2 ? 0xFF2A4D69 : 0xFF4B86B4;
            canvas.fillRect(0, y, context.panelWidth - 1, y + 15);
        }
        canvas.colour = 0xFFE7EFF6;
        for (int32_t x = 0; x < context.panelWidth; x += 20)
            canvas.drawVSpan(x, 0, context.panelHeight - 1);
    }

    ManualClock clock;
    ProjectArchive archive;
    PanelContext context;
    IdleState idle;
    ScreenSavers savers;
    int updates = 0;
};

struct Bounds {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
};

// The box around every pixel that is not black.
Bounds drawnBounds(const PanelCanvas &canvas)
{
    Bounds b;
    for (int y = 0; y < int(canvas.height); ++y)
        for (int x = 0; x < int(canvas.width); ++x)
            if ((canvas.frameBuffer()[size_t(y) * canvas.width + size_t(x)] & 0xFFFFFF) != 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// The face (320 x 320) drawn whole with its top-left corner at (x, y).
void expectFaceAt(const PanelCanvas &canvas, int x, int y)
{
    const Bounds b = drawnBounds(canvas);
    EXPECT_GE(b.left, x);
    EXPECT_GE(b.top, y);
    EXPECT_LE(b.right, x + 319);
    EXPECT_LE(b.bottom, y + 319);
    EXPECT_GE(b.right - b.left, 300) << "the whole dial shows";
    EXPECT_GE(b.bottom - b.top, 300);
}

TEST(SaverRandom, MultiplyWithCarrySequence)
{
    SaverRandom random;
    EXPECT_EQ(random.state, 69u);
    const uint32_t expected[] = {1242000, 1122336018, 576341125, 315746794, 1077880817, 184066447};
    for (uint32_t value : expected)
        EXPECT_EQ(random.next(), value);
    for (int k = 6; k < 1000; ++k)
        random.next();
    EXPECT_EQ(random.state, 1065145579u) << "the 1000th number";

    random.state = 12345;
    EXPECT_EQ(random.below(1000), 222210000u % 1000);
    EXPECT_EQ(random.below(0), 0u) << "no range: 0, and the state still steps";
    EXPECT_EQ(random.state, 773283390u);
}

// On 800 x 480 the face starts at the centre (400, 240): it fits across
// (400 + 320 < 800) but would cross the bottom edge, so it is drawn at
// (400, 0). Every later position keeps it whole.
TEST(ScreenSavers, ClockFaceStaysInsideTheFrame)
{
    SaverPanel panel(800, 480);
    ASSERT_TRUE(panel.run(1));
    expectFaceAt(panel.context.canvas, 400, 0);
    EXPECT_EQ(panel.updates, 1);
    for (int move = 1; move <= 24; ++move) {
        const int x = panel.savers.x(), y = panel.savers.y();
        EXPECT_LT(x + 320, 800);
        EXPECT_LT(y + 320, 480);
        ASSERT_TRUE(panel.run(1, 2048));   // one move later, at the next 16th drawing
        expectFaceAt(panel.context.canvas, x, y);
    }
    EXPECT_EQ(panel.updates, 1 + 24 * 16) << "a drawing every 128 runs";
}

TEST(ScreenSavers, ClockDrawsEvery128thRunAndKeepsTheFrameBetween)
{
    SaverPanel panel(480, 800);
    panel.run(7);
    const std::vector<uint32_t> drawn = panel.frame();
    panel.context.canvas.fillRect(0, 0, 9, 9);   // something else draws meanwhile
    const std::vector<uint32_t> changed = panel.frame();
    panel.run(7, 127);
    EXPECT_EQ(panel.frame(), changed);
    EXPECT_EQ(panel.updates, 1);
    panel.run(7);
    EXPECT_EQ(panel.updates, 2);
    EXPECT_NE(panel.frame(), changed);
    EXPECT_NE(panel.frame(), drawn) << "it moved after its first drawing";
}

// After the end the position is the centre again; on a panel where the face
// fits there, the next saver draws it there first.
TEST(ScreenSavers, RestartedClockBeginsAtTheCentre)
{
    SaverPanel panel(1024, 768);
    panel.run(1);
    expectFaceAt(panel.context.canvas, 512, 384);
    panel.run(1, 2048);
    EXPECT_TRUE(panel.savers.holdsResources());

    EXPECT_FALSE(panel.run(SaverMode::off)) << "the end stops the task";
    EXPECT_FALSE(panel.savers.holdsResources());
    EXPECT_EQ(panel.savers.x(), 512);
    EXPECT_EQ(panel.savers.y(), 384);

    panel.context.canvas.clear(0xFF336699);
    ASSERT_TRUE(panel.run(4));
    expectFaceAt(panel.context.canvas, 512, 384);
}

TEST(ScreenSavers, ModesFrom9OnDoNothing)
{
    for (const uint32_t mode : {9u, 10u, 255u, 0xFFFFFFFFu}) {
        SaverPanel panel(160, 120);
        panel.paintStandby();
        const std::vector<uint32_t> before = panel.frame();
        EXPECT_TRUE(panel.run(mode, 300)) << "the task goes on until the saver ends";
        EXPECT_EQ(panel.frame(), before) << mode;
        EXPECT_EQ(panel.updates, 0);
        EXPECT_FALSE(panel.savers.holdsResources());
        EXPECT_EQ(panel.savers.x(), 80);
    }
}

// Three slides: only scr00..scr02 are ever asked for. scr00 and scr01 fade
// in over 16 runs; scr02 has another size and is skipped, so the frame keeps
// the slide before it.
TEST(ScreenSavers, SlideShowNamesItsThreeSlidesOnly)
{
    const uint32_t red = 0xFFCC2020, green = 0xFF20CC20;
    SaverPanel panel(160, 120,
                     {{"scr00.tsc", png(160, 120, red)}, {"scr01.tsc", png(160, 120, green)},
                      {"scr02.tsc", png(80, 60, 0xFF2020CC)}, {"scr03.tsc", png(160, 120, 0xFFFFFFFF)}},
                     3);
    panel.context.canvas.clear(black);
    std::set<std::string> names;
    std::vector<uint32_t> shown = panel.frame();
    for (int slide = 0; slide < 30; ++slide) {
        panel.run(3);   // step 0 chooses and loads
        const std::string name = panel.savers.slideName();
        names.insert(name);
        panel.run(3, 8);
        const std::vector<uint32_t> halfway = panel.frame();
        panel.run(3, 8);
        const std::vector<uint32_t> faded = panel.frame();
        if (name == "scr02.tsc") {
            EXPECT_EQ(faded, shown) << "slide " << slide;
        } else {
            const uint32_t colour = name == "scr00.tsc" ? red : green;
            EXPECT_EQ(faded, std::vector<uint32_t>(faded.size(), colour)) << "slide " << slide;
            if (shown != faded) {
                EXPECT_NE(halfway, faded) << "halfway through the fade";
            }
        }
        shown = faded;
        const int updates = panel.updates;
        panel.run(3, int(ScreenSavers::slideSteps) - 17);
        EXPECT_EQ(panel.updates, updates) << "the slide stays";
    }
    EXPECT_EQ(names, (std::set<std::string>{"scr00.tsc", "scr01.tsc", "scr02.tsc"}));
}

TEST(ScreenSavers, SlideShowWithoutSlidesShowsBlue)
{
    SaverPanel panel(160, 120);
    panel.paintStandby();
    panel.run(3);
    EXPECT_EQ(panel.frame(), std::vector<uint32_t>(160 * 120, 0xFF0000AAu));
    EXPECT_EQ(panel.updates, 1);
    panel.context.canvas.clear(black);
    panel.run(3, 2 * int(ScreenSavers::slideSteps));
    EXPECT_EQ(panel.frame(), std::vector<uint32_t>(160 * 120, black)) << "blue once only";
    EXPECT_EQ(panel.updates, 1);
}

// The cube over the standby layer: its first frame, and one 200 runs on
// (turned about all three axes, two faces showing, the hue moved on).
TEST(ScreenSavers, CubeFramesMatchTheirGoldenPictures)
{
    SaverPanel panel(320, 240);
    panel.paintStandby();
    const std::vector<uint32_t> standby = panel.frame();
    panel.run(SaverMode::cube);
    EXPECT_EQ(panel.savers.x(), 159);
    EXPECT_EQ(panel.savers.y(), 119);
    expectMatchesGolden(panel.context.canvas, "saver_cube_1");
    panel.run(SaverMode::cube, 199);
    expectMatchesGolden(panel.context.canvas, "saver_cube_200");
    EXPECT_EQ(panel.updates, 200);
}

// The cube bounces: it turns when a corner comes within 12 pixels of an
// edge, so its centre goes back and forth well inside the frame.
TEST(ScreenSavers, CubeBouncesInsideThePanel)
{
    SaverPanel panel(480, 800);
    panel.paintStandby();
    int turnsX = 0, turnsY = 0, lowX = INT_MAX, highX = INT_MIN, lowY = INT_MAX, highY = INT_MIN;
    int lastX = 240, lastY = 400, stepX = -1, stepY = -1;
    for (int k = 0; k < 3000; ++k) {
        panel.run(SaverMode::cube);
        const int x = panel.savers.x(), y = panel.savers.y();
        ASSERT_EQ(std::abs(x - lastX), 1);
        ASSERT_EQ(std::abs(y - lastY), 1);
        turnsX += x - lastX != stepX;
        turnsY += y - lastY != stepY;
        stepX = x - lastX;
        stepY = y - lastY;
        lastX = x;
        lastY = y;
        lowX = std::min(lowX, x);
        highX = std::max(highX, x);
        lowY = std::min(lowY, y);
        highY = std::max(highY, y);
    }
    EXPECT_GE(turnsX, 4);
    EXPECT_GE(turnsY, 4);
    EXPECT_GT(lowX, 12);
    EXPECT_LT(highX, 480 - 12);
    EXPECT_GT(lowY, 12);
    EXPECT_LT(highY, 800 - 12);
}

// The lens: its first frame at the centre (moved 2 px up and left), and one
// 60 runs on, after it turned at the top edge.
TEST(ScreenSavers, LensFramesMatchTheirGoldenPictures)
{
    SaverPanel panel(320, 240);
    panel.paintStandby();
    panel.run(SaverMode::lens);
    EXPECT_EQ(panel.savers.x(), 158);
    EXPECT_EQ(panel.savers.y(), 118);
    expectMatchesGolden(panel.context.canvas, "saver_lens_1");
    panel.run(SaverMode::lens, 59);
    expectMatchesGolden(panel.context.canvas, "saver_lens_60");
}

TEST(ScreenSavers, LensTurns65PixelsBeforeAnEdge)
{
    SaverPanel panel(320, 240);
    int lowestY = INT_MAX, highestY = INT_MIN, lowestX = INT_MAX, highestX = INT_MIN;
    for (int k = 0; k < 400; ++k) {
        panel.run(SaverMode::lens);
        lowestX = std::min(lowestX, panel.savers.x());
        highestX = std::max(highestX, panel.savers.x());
        lowestY = std::min(lowestY, panel.savers.y());
        highestY = std::max(highestY, panel.savers.y());
    }
    EXPECT_EQ(lowestX, 64);
    EXPECT_EQ(highestX, 256);
    EXPECT_EQ(lowestY, 64);
    EXPECT_EQ(highestY, 176);
}

// The end frees each effect's buffers and puts back the centre and the
// counters, whichever effect ran; a panel smaller than the cube and the lens
// keeps them inside the frame.
TEST(ScreenSavers, EndFreesEveryEffect)
{
    for (const uint32_t mode : {1u, SaverMode::cube, SaverMode::slides, SaverMode::lens}) {
        SaverPanel panel(100, 60, {{"scr00.tsc", png(100, 60, 0xFF808080)}}, 1);
        panel.run(mode, 300);
        EXPECT_TRUE(panel.savers.holdsResources()) << mode;
        EXPECT_GE(panel.savers.x(), 0);
        EXPECT_LT(panel.savers.x(), 100);
        EXPECT_GE(panel.savers.y(), 0);
        EXPECT_LT(panel.savers.y(), 60);
        const std::vector<uint32_t> last = panel.frame();
        EXPECT_FALSE(panel.run(SaverMode::off));
        EXPECT_FALSE(panel.savers.holdsResources());
        EXPECT_EQ(panel.savers.x(), 50);
        EXPECT_EQ(panel.savers.y(), 30);
        EXPECT_EQ(panel.frame(), last) << "the end draws nothing";
    }
}

} // namespace
} // namespace vela
