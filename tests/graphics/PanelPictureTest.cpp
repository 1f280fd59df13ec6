/*
 * Checks the way a picture takes from an archive member or a program resource into a PanelPicture,
 * and from there onto a panel canvas. Where a test needs its own pictures, it paints them with a
 * pixel function, encodes them as PNG, packs them into an archive and loads them back. The
 * expected pixels come from that same function, so position, order and colour are compared
 * exactly, without stored images. A picture that cannot be loaded ends up empty, and a refused
 * drawing leaves the canvas as it was.
 */
#include "CanvasTestSupport.h"
#include "FontFixture.h"

#include "graphics/PanelCanvas.h"
#include "graphics/PanelPicture.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <climits>
#include <memory>

// Outside any namespace: the macro declares the resource's init function.
static void initResources()
{
    Q_INIT_RESOURCE(vela);
}

using namespace vela;

namespace {

constexpr uint32_t magenta = 0xFFFF00FF;

// A PNG of w x h pixels, pixel (x, y) = pixel(x, y) as 0xAARRGGBB.
QByteArray png(int w, int h, const std::function<uint32_t(int, int)> &pixel)
{
    // ARGB32 keeps colour and alpha unmultiplied, so the words set here come back unchanged after
    // PNG's lossless round trip.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pixel(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every pixel differs, so that a misplaced copy shows.
uint32_t pattern(int x, int y)
{
    // Unique as long as y stays below 256, because x starts at bit 8: pattern(199, 49) is
    // 0xFF00C731. The opaque alpha also sets every pattern pixel apart from the zero words of an
    // untouched canvas.
    return 0xFF000000 | uint32_t(x) << 8 | uint32_t(y);
}

} // namespace

TEST(PanelPicture, LoadsMembersAsArgbWords)
{
    ProjectArchive archive;
    // The broken member has a valid 8-byte PNG signature followed by 11 bytes of text, so it is
    // recognisable as a PNG but cannot be decoded.
    buildArchive(&archive, {{"pic0001.qvp", png(3, 2, [](int x, int y) {
                                 return x == 1 && y == 1 ? 0x80FF0000u : pattern(x, y);
                             })},
                            {"broken.qvp", QByteArray("\x89PNG\r\n\x1a\n not really", 19)}});
    PanelPicture picture;
    loadPicture(archive, "pic0001.qvp", &picture);
    ASSERT_NE(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 3u);
    EXPECT_EQ(picture.height, 2u);
    EXPECT_EQ(picture.pixels[0], pattern(0, 0));
    EXPECT_EQ(picture.pixels[2], pattern(2, 0));
    // Rows follow each other without padding, so pixel (1, 1) of a picture 3 wide is word 1 * 3 +
    // 1 = 4. Premultiplied by its alpha, the red would read 0x80 instead of 0xFF.
    EXPECT_EQ(picture.pixels[4], 0x80FF0000u);   // not premultiplied

    for (const char *name : {"broken.qvp", "missing.qvp", "", ":/vela/resources/missing.png"}) {
        // Filling the picture first proves that a failed load empties it; otherwise the pixels and
        // size of the earlier picture would still be there.
        loadPicture(archive, "pic0001.qvp", &picture);
        loadPicture(archive, name, &picture);
        EXPECT_EQ(picture.pixels, nullptr) << name;
        EXPECT_EQ(picture.width, 0u) << name;
        EXPECT_EQ(picture.height, 0u) << name;
    }

    loadPicture(archive, "pic0001.qvp", &picture);
    freePicture(&picture);
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.width + picture.height, 0u);
}

// ":" names are read from the program's resources; whatever QImage decodes
// is accepted, whatever the name's extension.
TEST(PanelPicture, LoadsResources)
{
    initResources();
    PanelPicture picture;
    loadPicture(ProjectArchive(), ":/vela/resources/clock.dat", &picture);
    ASSERT_NE(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 320u);
    loadPicture(ProjectArchive(), ":/vela/resources/system.qvf", &picture);   // not an image
    EXPECT_EQ(picture.pixels, nullptr);
}

TEST(PanelPicture, RefusesPicturesNoPanelCanShow)
{
    ProjectArchive archive;
    // One pixel past the limit and exactly on it; a height of 1 leaves the width as the only
    // reason to refuse.
    buildArchive(&archive, {{"wide.qvp", png(maxPictureSide + 1, 1, pattern)},
                            {"widest.qvp", png(maxPictureSide, 1, pattern)}});
    PanelPicture picture;
    loadPicture(archive, "wide.qvp", &picture);
    EXPECT_EQ(picture.pixels, nullptr);
    loadPicture(archive, "widest.qvp", &picture);
    EXPECT_EQ(picture.width, maxPictureSide);
}

TEST(PanelPicture, Names)
{
    // The upper half 0x4649 marks an on-demand reference, and the lower 16 bits give four digits,
    // one for each 4 bits: 0x0037 becomes "0037".
    EXPECT_EQ(onDemandPictureName(0x46490037), "pic0037.qvp");
    EXPECT_EQ(onDemandPictureName(0x46490123), "pic0123.qvp");
    EXPECT_EQ(onDemandPictureName(0x46499999), "pic9999.qvp");
    // Each digit is added to '0' unchecked: 0xA gives ':' and 0xF gives '?'.
    EXPECT_EQ(onDemandPictureName(0x464900AF), "pic00:?.qvp");   // not BCD: digits past '9'
    EXPECT_EQ(onDemandPictureName(0x00000037), "");
    EXPECT_EQ(onDemandPictureName(0x46480037), "");
    // The number is padded to two digits but not cut, so 123 keeps all three.
    EXPECT_EQ(backgroundName(1), "back01.tbg");
    EXPECT_EQ(backgroundName(12), "back12.tbg");
    EXPECT_EQ(backgroundName(123), "back123.tbg");
}

// A 200 x 50 picture is drawn only where it fits entirely.
TEST(PanelPicture, DrawnOnlyWhenItFits)
{
    ProjectArchive archive;
    buildArchive(&archive, {{"pic0037.qvp", png(200, 50, pattern)}});
    auto pictures = std::make_unique<PictureTable>();
    loadPicture(archive, "pic0037.qvp", &(*pictures)[5]);

    // 600 + 200 = 800 and 430 + 50 = 480 just touch the far edges, and one pixel more refuses the
    // whole picture instead of clipping it. With INT_MAX, x + 200 does not fit in an int, so the
    // fit test must not rely on that sum.
    const struct {
        int x, y;
        bool drawn;
    } cases[] = {
        {600, 430, true}, {601, 0, false}, {0, 431, false}, {-1, 0, false}, {0, -1, false},
        {0, 0, true}, {INT_MAX, 0, false},
    };
    for (const auto &c : cases) {
        PanelCanvas canvas(800, 480, nullptr);
        drawPictureObject(canvas, *pictures, archive, c.x, c.y, 5, pictureBySlot);
        const int changed = changedPixels(canvas, std::vector<uint32_t>(800 * 480, 0));
        EXPECT_EQ(changed, c.drawn ? 200 * 50 : 0) << c.x << "," << c.y;
        if (c.drawn) {
            // Checking two opposite corners rules out a shifted or flipped copy, which the pixel
            // count alone would miss.
            EXPECT_EQ(pixelAt(canvas, c.x, c.y), pattern(0, 0));
            EXPECT_EQ(pixelAt(canvas, c.x + 199, c.y + 49), pattern(199, 49));
        }
    }
}

TEST(PanelPicture, ReferencesBySlotAndOnDemand)
{
    ProjectArchive archive;
    buildArchive(&archive, {{"pic0037.qvp", png(4, 4, pattern)}});
    auto pictures = std::make_unique<PictureTable>();
    // The same picture is reachable by slot 0x37 and by member name, so the flags and the marker
    // alone decide which cases draw.
    loadPicture(archive, "pic0037.qvp", &(*pictures)[0x37]);

    const struct {
        uint32_t reference, flags;
        bool drawn;
    } cases[] = {
        {0x46490037, 0, true},               // on demand: pic0037.qvp
        {0x00000037, 0, false},              // no marker, no slot flag
        {0x00000037, pictureBySlot, true},   // slot 55
        {0x46490038, 0, false},              // no such member
        {0x00000038, pictureBySlot, false},  // empty slot
        {2048, pictureBySlot, false},        // no such slot
        {0xFFFFFFFF, pictureBySlot, false},
    };
    for (const auto &c : cases) {
        PanelCanvas canvas(16, 16, nullptr);
        drawPictureObject(canvas, *pictures, archive, 2, 3, c.reference, c.flags);
        // Drawn at (2, 3), the 4 x 4 picture has its last pixel (3, 3) at canvas position (5, 6).
        EXPECT_EQ(pixelAt(canvas, 5, 6), c.drawn ? pattern(3, 3) : 0u) << std::hex << c.reference;
        EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(256, 0)), c.drawn ? 16 : 0);
    }
}

TEST(PanelPicture, ColourKeyAndAlphaAreCopiedAsStored)
{
    // Top-left opaque magenta: with flag value 2 every magenta pixel is left out.
    const auto keyed = [](int x, int y) {
        // Two pixels in each row of six are magenta, 12 of 36, starting with (0, 0).
        if ((x + y) % 3 == 0)
            return magenta;
        return x == 1 && y == 2 ? 0x40102030u : pattern(x, y);
    };
    ProjectArchive archive;
    buildArchive(&archive, {{"pic0001.qvp", png(6, 6, keyed)}});
    auto pictures = std::make_unique<PictureTable>();
    loadPicture(archive, "pic0001.qvp", &(*pictures)[1]);

    for (uint32_t flags : {pictureBySlot, pictureBySlot | PanelCanvas::blitColourKey}) {
        PanelCanvas canvas(8, 8, nullptr);
        // A colour found nowhere in the picture shows which pixels the blit left alone.
        canvas.clear(0xFF123456);
        drawPictureObject(canvas, *pictures, archive, 1, 1, 1, flags);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const uint32_t source = keyed(x, y);
                // Without the flag magenta is copied like any other colour; with it the cleared
                // colour stays.
                const bool keyedOut = (flags & PanelCanvas::blitColourKey) && source == magenta;
                EXPECT_EQ(pixelAt(canvas, x + 1, y + 1), keyedOut ? 0xFF123456u : source)
                    << x << "," << y << " flags " << flags;
            }
    }
}

TEST(PanelPicture, Backgrounds)
{
    ProjectArchive archive;
    buildArchive(&archive, {{"back01.tbg", png(8, 6, pattern)}, {"back02.tbg", png(8, 5, pattern)}});
    PanelPicture background;
    // Numbers run from 1 to count. 2 of 1 is refused although back02.tbg exists, while 3 of 3 is
    // in range but has no member. The heights 6 and 5 tell the two files apart.
    const struct {
        uint32_t number, count;
        uint32_t height;   // 0 = no background
    } cases[] = {{0, 2, 0}, {1, 2, 6}, {2, 2, 5}, {2, 1, 0}, {3, 3, 0}, {1, 0, 0}};
    for (const auto &c : cases) {
        // Starting from a loaded background shows that a refused number clears the old one.
        loadPicture(archive, "back01.tbg", &background);
        loadBackground(archive, c.number, c.count, &background);
        EXPECT_EQ(background.height, c.height) << c.number << " of " << c.count;
    }

    PanelCanvas canvas(8, 6, nullptr);
    loadBackground(archive, 2, 2, &background);   // 8 x 5: not the frame's size
    EXPECT_FALSE(copyBackground(canvas, background));
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(48, 0)), 0);
    loadBackground(archive, 1, 2, &background);
    EXPECT_TRUE(copyBackground(canvas, background));
    // All 8 * 6 = 48 words must match, so the copy covers the whole frame.
    EXPECT_EQ(frameCopy(canvas), std::vector<uint32_t>(background.pixels.get(), background.pixels.get() + 48));
}
