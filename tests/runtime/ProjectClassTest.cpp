#include "PanelFixture.h"
#include "package/BlockCodec.h"
#include "touch/TouchInput.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace vela;

TEST_F(PanelFixture, PackageFailuresReportOrStaySilent)
{
    EXPECT_FALSE(std::make_unique<ProjectClass>(&host, &devicePicture, &clock, ProjectClass::Drive::Lockstep,
                                                dir.filePath("missing.dat"))->isReady());
    EXPECT_EQ(host.errors, QStringList({"VELAPlay Error: Project file not found!"}));

    host.errors.clear();
    QByteArray archive = writeArchive({}, {{"settings.dat", settingsMember()}}, nullptr);
    archive[0] = 1;   // wrong magic
    EXPECT_FALSE(makeFromBlock(BlockCodec::packBlock(archive))->isReady());
    EXPECT_EQ(host.errors, QStringList({"VELAPlay Error: Project broken!"}));

    host.errors.clear();
    archive = writeArchive({}, {{"settings.dat", settingsMember()}}, nullptr);
    archive[archive.size() - 1] = 0;   // end marker
    EXPECT_FALSE(makeFromBlock(BlockCodec::packBlock(archive))->isReady());
    for (int size : {5119, 5121})
        EXPECT_FALSE(make({{"settings.dat", settingsMember(6, 0, size)}})->isReady());
    EXPECT_FALSE(make({{"other.dat", "x"}})->isReady());
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_FALSE(host.shown);
}

TEST_F(PanelFixture, ConstructionChoosesModelAndPlacesWindow)
{
    auto project = make({{"settings.dat", settingsMember(6, 0x40)}});
    ASSERT_TRUE(project->isReady());
    EXPECT_EQ(host.title, "VELAPlay - VELA-070 - Test hall");
    EXPECT_EQ(project->displayOffsetX, 121);
    EXPECT_EQ(project->displayOffsetY, 120);
    EXPECT_EQ(host.geometry, QRect(602, 32, 715, 1042));

    host.title = "VELAPlay";
    auto unknown = make({{"settings.dat", settingsMember(5)}});
    ASSERT_TRUE(unknown->isReady());
    EXPECT_EQ(host.title, "VELAPlay");
    EXPECT_EQ(unknown->displayOffsetX, 0);
    EXPECT_TRUE(host.shown);
}

TEST_F(PanelFixture, StartWithoutPreloadFillsTheSystemBlock)
{
    auto project = make({{"settings.dat", settingsMember()}});
    ASSERT_TRUE(project->isReady());
    project->start();
    ASSERT_TRUE(project->canvas);
    const SystemBlock &block = *project->systemBlock;
    EXPECT_EQ(block.u32(SystemAddress::settingsCopy60), 9u) << "replaces the 255 of creation";
    EXPECT_EQ(block.u32(SystemAddress::settingsCopy56), 7u);
    EXPECT_EQ(block.u32(SystemAddress::settingsCopy64), 1u);
    EXPECT_EQ(block.u32(SystemAddress::statusFlags), StatusFlag::soundEnabled);
    EXPECT_EQ(block.u32(SystemAddress::utilisationTenths), 5u);
    EXPECT_EQ(block.u32(SystemAddress::temperature), 53u);
    EXPECT_EQ(block.u32(64200), 1031168u);
    EXPECT_EQ(block.u32(64244), 191u);
    EXPECT_STREQ(reinterpret_cast<const char *>(block.data() + 64444), "ETHERNET PHY");
    const LocalTime now = clock.localNow();
    EXPECT_EQ(block.u32(SystemAddress::clockYear), uint32_t(now.year));
    EXPECT_EQ(block.u32(SystemAddress::clockMinute), uint32_t(now.minute));
    EXPECT_EQ(block.u32(SystemAddress::clockWeekday), uint32_t(now.weekday));
    EXPECT_TRUE(project->projectReady);
    EXPECT_TRUE(project->fontTable[0].isEmpty());
    EXPECT_FALSE(project->systemFont.isEmpty());

    // Touch, tick, redraw, periodic and delayed tasks, the timed ones armed.
    EXPECT_EQ(project->scheduler.taskCount(), 5);
    EXPECT_EQ(project->scheduler.slot(0).countdown, 500);
    EXPECT_EQ(project->scheduler.slot(1).period, 1000);
    EXPECT_EQ(project->scheduler.slot(2).period, 150);
    EXPECT_EQ(project->scheduler.slot(3).state, TaskState::idle);
    EXPECT_EQ(project->scheduler.slot(4).priority, 160);

    // The frame holds the start colour and white progress text near the top.
    EXPECT_EQ(project->canvas->frameBuffer()[159 + 119 * 160], 0xFF000080u);
    int white = 0;
    for (int k = 0; k < 160 * 40; ++k)
        white += project->canvas->frameBuffer()[k] == 0xFFFFFFFFu;
    EXPECT_GT(white, 0);
    project->shutdown();
    EXPECT_FALSE(project->canvas);
    EXPECT_FALSE(project->systemBlock);
}

TEST_F(PanelFixture, PreloadFallbacksAndLimits)
{
    // 300 font names: slots 0..255; names that are not members fall back to
    // the system font and draw no progress line. Then two pictures, the
    // second named with 32 characters.
    QList<QByteArray> fonts;
    for (int k = 0; k < 300; ++k)
        fonts << "font" + QByteArray::number(k) + ".qvf";
    const QByteArray longName(32, 'p');
    auto project = make({{"settings.dat", settingsMember()},
                         {"preload.dat", preloadMember(fonts, {"pic0001.qvp", longName})},
                         {"pic0001.qvp", pngMember(3, 2)},
                         {longName.left(31), pngMember(3, 2)}});
    ASSERT_TRUE(project->isReady());
    project->start();
    for (int slot : {0, 255})
        EXPECT_EQ(project->fontTable[size_t(slot)].glyphs.constData(), project->systemFont.glyphs.constData());
    EXPECT_EQ((*project->pictureTable)[0].width, 3u) << "found after the 300th font name";
    EXPECT_EQ((*project->pictureTable)[1].width, 0u) << "a 32-character name loads nothing";
}

TEST_F(PanelFixture, ProgressLinesOnlyForFontsThatLoad)
{
    const auto updatesFor = [&](const QList<ArchiveMember> &members) {
        host.updates = 0;
        auto project = make(members);
        project->start();
        return host.updates;
    };
    const int plain = updatesFor({{"settings.dat", settingsMember()}});
    const QByteArray preload = preloadMember({"missing.qvf"}, {"absent.qvp", QByteArray(32, 'n')});
    // A font that fails draws nothing; every picture name draws a line.
    EXPECT_EQ(updatesFor({{"settings.dat", settingsMember()}, {"preload.dat", preload}}), plain + 2);
}

TEST_F(PanelFixture, ZoomSteps)
{
    auto project = make({{"settings.dat", settingsMember()}});
    project->start();
    std::vector<double> seen;
    for (int k = 0; k < 3; ++k) {
        project->zoomIn();
        seen.push_back(project->zoomFactor);
    }
    for (int k = 0; k < 5; ++k) {
        project->zoomOut();
        seen.push_back(project->zoomFactor);
    }
    EXPECT_EQ(seen, std::vector<double>({2, 4, 4, 2, 1, 0.5, 0.25, 0.25}));
    EXPECT_EQ(host.viewSize, QSize(178, 260));
    EXPECT_EQ(host.viewZoom, 0.25);
}

TEST(TouchInput, PositionConversion)
{
    struct Case {
        QPoint view;
        double zoom;
        bool accepted;
        QPoint panel;
    } cases[] = {
        {{160, 240}, 4, true, {0, 0}},
        {{163, 243}, 4, true, {0, 0}},
        {{159, 240}, 4, false, {}},
        {{40 + 99, 60 + 49}, 1, true, {99, 49}},
        {{40 + 100, 60}, 1, false, {}},          // one past the right edge
        {{2 * 40 + 10, 2 * 60 + 4}, 2, true, {5, 2}},
        {{20 + 3, 30 + 1}, 0.5, true, {6, 2}},
    };
    for (const Case &c : cases) {
        QPoint panel(-7, -7);
        EXPECT_EQ(convertTouchPosition(c.view, c.zoom, 40, 60, 100, 50, &panel), c.accepted)
            << c.view.x() << "," << c.view.y() << " zoom " << c.zoom;
        if (c.accepted)
            EXPECT_EQ(panel, c.panel);
        else
            EXPECT_EQ(panel, QPoint(-7, -7));
    }
}

TEST_F(PanelFixture, TouchSlots)
{
    auto project = make({{"settings.dat", settingsMember()}});
    project->start();
    const int ox = project->displayOffsetX, oy = project->displayOffsetY;
    const auto send = [&](QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(panel + QPoint(ox, oy)), button, held, Qt::NoModifier);
        if (type == QEvent::MouseButtonPress)
            project->s_touchPressed(&event);
        else if (type == QEvent::MouseButtonRelease)
            project->s_touchReleased(&event);
        else
            project->s_touchMoved(&event);
    };
    send(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(project->touchDown);
    send(QEvent::MouseButtonPress, {-5, 10}, Qt::LeftButton, Qt::LeftButton);   // on the frame
    EXPECT_FALSE(project->touchDown);
    send(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(project->touchDown);
    send(QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(project->touchX, 10);
    send(QEvent::MouseMove, {300, 40}, Qt::NoButton, Qt::LeftButton);           // leaves the display
    EXPECT_EQ(project->touchX, 10);
    send(QEvent::MouseMove, {31, 41}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(project->touchX, 31);
    EXPECT_EQ(project->touchY, 41);
    send(QEvent::MouseButtonRelease, {500, 500}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(project->touchDown);
    EXPECT_EQ(project->touchX, 31) << "the release keeps the last position";
}
