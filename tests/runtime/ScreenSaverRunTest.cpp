// The screen saver in the running panel: the idle logic posts the start,
// the redraw task draws the standby layer and starts the saver task, a
// touch ends it and the tasks get their normal pace back.
#include "PanelFixture.h"
#include "package/ScreenRecords.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr uint32_t startColour = 0xFF204060;
constexpr uint32_t standbyColour = 0xFF102030;
constexpr int periodicSlot = 3;   // touch, tick, redraw, then the saver task
constexpr int redrawSlot = 2;
constexpr size_t panelPixels = 320 * 240;

// Writes a settings word (a copy of the bytes, so the compiler sees their
// size).
void setWord(QByteArray *settings, size_t offset, uint32_t value)
{
    uchar word[4];
    qToLittleEndian(value, word);
    settings->replace(int(offset), 4, reinterpret_cast<const char *>(word), 4);
}

// A 320 x 240 panel with three layers: the start screen, the PIN pop-up and
// the standby layer, each clearing the frame; the saver `kind` starts after
// `timeout` seconds.
QByteArray saverPackage(uint32_t kind, uint32_t timeout)
{
    QByteArray settings = settingsMember();
    setWord(&settings, SettingsOffset::panelWidth, 320);   // room for the cube
    setWord(&settings, SettingsOffset::panelHeight, 240);
    setWord(&settings, SettingsOffset::screenSaverKind, kind);
    setWord(&settings, SettingsOffset::screenSaverTimeout, timeout);
    QByteArray layers(3 * int(layerRecordSize), '\0');
    const uint32_t colours[3] = {startColour, 0xFF000000, standbyColour};
    for (int k = 0; k < 3; ++k) {
        LayerRecord layer(reinterpret_cast<uint8_t *>(layers.data()) + k * layerRecordSize);
        layer.setLayerFlags(LayerFlag::clearFrame);
        layer.setClearColour(colours[k]);
    }
    return packPackage({{"settings.dat", settings}, {"layers.dat", layers}});
}

std::vector<uint32_t> frameOf(ProjectClass &project)
{
    const PanelCanvas &canvas = project.context().canvas;
    return std::vector<uint32_t>(canvas.frameBuffer(), canvas.frameBuffer() + canvas.width * canvas.height);
}

class ScreenSaverRunTest : public PanelFixture {};

TEST_F(ScreenSaverRunTest, IdleStartsTheSaverAndATouchEndsIt)
{
    auto panel = makeFromBlock(saverPackage(1, 2));   // the cube
    ASSERT_TRUE(panel->start());
    ProjectClass &project = *panel->project;
    EXPECT_EQ(project.taskSlot(periodicSlot).taskType, TaskType::periodic);
    EXPECT_EQ(project.taskSlot(periodicSlot).period, 0) << "created, not armed";

    // The tick of second 3 sees 2 idle seconds and posts the start; the
    // redraw pass right after it draws the standby layer and shows nothing.
    panel->advance(2990);
    EXPECT_EQ(project.navigator().currentLayer(), 0u);
    const int updates = panel->host.updateRequests;
    panel->advance(10);
    EXPECT_EQ(project.idleState().screenSaverMode, 2u);
    EXPECT_EQ(project.navigator().currentLayer(), 2u);
    EXPECT_EQ(panel->host.updateRequests, updates);
    EXPECT_EQ(project.taskSlot(periodicSlot).period, 50);
    EXPECT_EQ(project.taskSlot(periodicSlot).countdown, 10);
    EXPECT_EQ(project.taskSlot(redrawSlot).period, 250);
    EXPECT_EQ(frameOf(project), std::vector<uint32_t>(panelPixels, standbyColour));

    // The cube turns over the standby layer and is shown.
    panel->advance(100);
    EXPECT_NE(frameOf(project), std::vector<uint32_t>(panelPixels, standbyColour));
    EXPECT_EQ(panel->host.updateRequests, updates + 2) << "a frame at 10 and at 60 ms";
    EXPECT_TRUE(project.screenSavers().holdsResources());

    project.touch().pressTouch(QPoint(80, 60));
    panel->advance(300);
    project.touch().releaseTouch();
    panel->advance(100);
    EXPECT_EQ(project.idleState().screenSaverMode, 0u);
    EXPECT_FALSE(project.screenSavers().holdsResources());
    EXPECT_EQ(project.taskSlot(periodicSlot).period, 0);
    EXPECT_EQ(project.taskSlot(periodicSlot).state, TaskState::idle);
    EXPECT_EQ(project.taskSlot(redrawSlot).period, 150);
}

// The start-up counts the ".tsc" members for the slide show: after the
// start and one fade, the frame is one of the three slides.
TEST_F(ScreenSaverRunTest, SlideShowShowsTheProjectsSlides)
{
    const uint32_t colours[3] = {0xFFCC2020, 0xFF20CC20, 0xFF2020CC};
    QList<ArchiveMember> members;
    for (int k = 0; k < 3; ++k) {
        QImage image(160, 120, QImage::Format_ARGB32);
        image.fill(colours[k]);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        members.append({QStringLiteral("scr%1.tsc").arg(k, 2, 10, QLatin1Char('0')), bytes});
    }
    QByteArray settings = settingsMember();
    setWord(&settings, SettingsOffset::screenSaverKind, 2);
    setWord(&settings, SettingsOffset::screenSaverTimeout, 1);
    members.append({"settings.dat", settings});
    members.append({"layers.dat", QByteArray(3 * int(layerRecordSize), '\0')});
    auto panel = make(members);
    ASSERT_TRUE(panel->start());
    panel->advance(2150 + 20 * 50);
    ASSERT_EQ(panel->project->idleState().screenSaverMode, 3u);
    const std::vector<uint32_t> frame = frameOf(*panel->project);
    const bool oneSlide = std::any_of(std::begin(colours), std::end(colours), [&](uint32_t colour) {
        return frame == std::vector<uint32_t>(frame.size(), colour);
    });
    EXPECT_TRUE(oneSlide) << std::hex << frame[0];
}

} // namespace
