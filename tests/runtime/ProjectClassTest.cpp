#include "PanelFixture.h"
#include "package/BlockCodec.h"
#include "package/CalendarRecords.h"
#include "package/EventRecords.h"
#include "package/SamplingRecords.h"
#include "package/ScheduleRecords.h"
#include "touch/TouchInput.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vela;

TEST_F(PanelFixture, PackageFailuresReportOrStaySilent)
{
    for (const QByteArray &unreadable : {QByteArray(), QByteArray("QVO")}) {
        const auto missing = makeFromBlock(unreadable);
        EXPECT_FALSE(missing->ready());
        EXPECT_EQ(missing->host.errors, QStringList({"VELAPlay Error: Project file not found!"}));
    }

    QByteArray archive = writeArchive({}, {{"settings.dat", settingsMember()}}, nullptr);
    archive[0] = 1;   // wrong magic
    // A block that unpacks to nothing is read; its magic is missing.
    for (const QByteArray &unpacked : {archive, QByteArray()}) {
        const auto broken = makeFromBlock(BlockCodec::packBlock(unpacked));
        EXPECT_FALSE(broken->ready());
        EXPECT_EQ(broken->host.errors, QStringList({"VELAPlay Error: Project broken!"})) << unpacked.size();
    }

    archive = writeArchive({}, {{"settings.dat", settingsMember()}}, nullptr);
    archive[archive.size() - 1] = 0;   // end marker
    std::vector<std::unique_ptr<PanelRun>> silent;
    silent.push_back(makeFromBlock(BlockCodec::packBlock(archive)));
    for (int size : {5119, 5121})
        silent.push_back(make({{"settings.dat", settingsMember(6, 0, size)}}));
    silent.push_back(make({{"other.dat", "x"}}));
    for (const auto &panel : silent) {
        EXPECT_FALSE(panel->ready());
        EXPECT_TRUE(panel->host.errors.isEmpty());
        EXPECT_FALSE(panel->host.windowShown);
        EXPECT_FALSE(panel->project->loadProblem().none()) << "a silent end still has a reason";
    }
}

// A frame that no panel has, or that memory could not hold, is a broken
// package before the window shows.
TEST_F(PanelFixture, PanelSizeIsCheckedBeforeTheWindowShows)
{
    struct Case {
        uint32_t width, height;
        bool accepted;
    } cases[] = {{0, 120, false}, {160, 0, false}, {8193, 1, false}, {8192, 8192, false},
                 {4096, 1025, false}, {4096, 1024, true}, {1, 1, true}, {8192, 512, true}};
    for (const Case &c : cases) {
        QByteArray settings = settingsMember();
        qToLittleEndian<uint32_t>(c.width, settings.data() + SettingsOffset::panelWidth);
        qToLittleEndian<uint32_t>(c.height, settings.data() + SettingsOffset::panelHeight);
        const auto panel = make({{"settings.dat", settings}});
        EXPECT_EQ(panel->ready(), c.accepted) << c.width << " x " << c.height;
        EXPECT_EQ(panel->host.windowShown, c.accepted);
        const QStringList expected = c.accepted ? QStringList() : QStringList({"VELAPlay Error: Project broken!"});
        EXPECT_EQ(panel->host.errors, expected);
        EXPECT_EQ(panel->project->loadProblem().reason.contains(QStringLiteral("%1 x %2").arg(c.width).arg(c.height)),
                  !c.accepted);
    }
}

TEST_F(PanelFixture, ConstructionChoosesModelAndPlacesWindow)
{
    auto panel = make({{"settings.dat", settingsMember(6, 0x40)}});
    ASSERT_TRUE(panel->ready());
    EXPECT_EQ(panel->host.windowTitle, "VELAPlay - VELA-070 - Test hall");
    EXPECT_EQ(panel->project->displayOffsetX(), 121);
    EXPECT_EQ(panel->project->displayOffsetY(), 120);
    EXPECT_EQ(panel->host.windowGeometry, QRect(602, 32, 715, 1042));

    auto unknown = make({{"settings.dat", settingsMember(5)}});
    ASSERT_TRUE(unknown->ready());
    EXPECT_EQ(unknown->host.windowTitle, "VELAPlay");
    EXPECT_EQ(unknown->project->displayOffsetX(), 0);
    EXPECT_TRUE(unknown->host.windowShown);
}

TEST_F(PanelFixture, StartWithoutPreloadFillsTheSystemBlock)
{
    auto panel = make({{"settings.dat", settingsMember()}});
    ASSERT_TRUE(panel->start());
    ProjectClass *project = panel->project.get();
    const PanelContext &context = project->context();
    const SystemBlock &block = context.systemBlock;
    EXPECT_EQ(block.u32(SystemAddress::runState), 9u) << "replaces the 255 of creation";
    EXPECT_EQ(block.u32(SystemAddress::level1), 7u);
    EXPECT_EQ(block.u32(SystemAddress::standbyLevel), 1u);
    EXPECT_EQ(block.u32(SystemAddress::statusSetting), 11u);
    EXPECT_EQ(block.u32(SystemAddress::statusFlags), StatusFlag::soundEnabled);
    EXPECT_EQ(block.u32(SystemAddress::utilisationTenths), 5u);
    EXPECT_EQ(block.u32(SystemAddress::temperature), 53u);
    EXPECT_EQ(block.u32(64200), 1031168u);
    EXPECT_EQ(block.u32(64244), 191u);
    EXPECT_STREQ(reinterpret_cast<const char *>(block.data() + 64444), "ETHERNET PHY");
    const LocalTime now = panel->clock.localNow();
    EXPECT_EQ(block.u32(SystemAddress::clockYear), uint32_t(now.year));
    EXPECT_EQ(block.u32(SystemAddress::clockMinute), uint32_t(now.minute));
    EXPECT_EQ(block.u32(SystemAddress::clockWeekday), uint32_t(now.weekday));
    EXPECT_TRUE(context.projectReady);
    EXPECT_TRUE(project->graphics().fontTable[0].isEmpty());
    EXPECT_FALSE(project->graphics().systemFont.isEmpty());

    // Touch, tick, redraw, periodic and delayed tasks, the timed ones armed.
    EXPECT_EQ(project->taskCount(), 5);
    EXPECT_EQ(project->taskSlot(0).countdown, 500);
    EXPECT_EQ(project->taskSlot(1).period, 1000);
    EXPECT_EQ(project->taskSlot(2).period, 150);
    EXPECT_EQ(project->taskSlot(3).state, TaskState::idle);
    EXPECT_EQ(project->taskSlot(4).priority, 160);

    // The frame holds the start colour and white progress text near the top.
    EXPECT_EQ(context.canvas.frameBuffer()[159 + 119 * 160], 0xFF000080u);
    int white = 0;
    for (int k = 0; k < 160 * 40; ++k)
        white += context.canvas.frameBuffer()[k] == 0xFFFFFFFFu;
    EXPECT_GT(white, 0);
    project->shutdown();
    EXPECT_FALSE(project->running());
    EXPECT_TRUE(project->frameImage().isNull());
    EXPECT_EQ(project->taskCount(), 0);
}

// runTask runs the handler of a type: the touch task re-arms itself with
// its next delay, the redraw task walks the queue, the saver task without a
// saver only stops itself; the types whose units do not exist yet, and
// numbers outside the types, run nothing.
TEST_F(PanelFixture, TaskTypesRunTheirHandlers)
{
    auto panel = make({{"settings.dat", settingsMember()}});
    ASSERT_TRUE(panel->start());
    ProjectClass &project = *panel->project;
    project.tables().loadLayers(QByteArray(int(2 * layerRecordSize), '\0'));
    project.context().redrawQueue.post(1, DrawMode::full);
    const std::vector<uint8_t> queue = project.context().redrawQueue.bytes;
    for (TaskType type : {TaskType(0), TaskType::tick, TaskType::periodic, TaskType::sampling,
                          TaskType::schedules, TaskType::delayedActions, TaskType(8)})
        project.runTask(type);
    EXPECT_EQ(project.context().redrawQueue.bytes, queue);
    EXPECT_EQ(project.navigator().currentLayer(), 0u);
    EXPECT_EQ(project.taskSlot(0).countdown, 500);
    EXPECT_EQ(project.taskSlot(3).state, TaskState::idle) << "the saver task stays stopped";
    EXPECT_EQ(project.taskSlot(2).period, 150) << "the redraw task keeps its pace";

    project.runTask(TaskType::touch);
    EXPECT_EQ(project.taskSlot(0).countdown, 25) << "idle: the next run in 25 ms";
    EXPECT_EQ(project.navigator().currentLayer(), 0u);
    project.runTask(TaskType::redraw);
    EXPECT_EQ(project.navigator().currentLayer(), 1u);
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
    auto panel = make({{"settings.dat", settingsMember()},
                       {"preload.dat", preloadMember(fonts, {"pic0001.qvp", longName})},
                       {"pic0001.qvp", pngMember(3, 2)},
                       {longName.left(31), pngMember(3, 2)}});
    ASSERT_TRUE(panel->start());
    const PreloadedGraphics &graphics = panel->project->graphics();
    for (int slot : {0, 255})
        EXPECT_EQ(graphics.fontTable[size_t(slot)].glyphs.constData(), graphics.systemFont.glyphs.constData());
    EXPECT_EQ((*graphics.pictureTable)[0].width, 3u) << "found after the 300th font name";
    EXPECT_EQ((*graphics.pictureTable)[1].width, 0u) << "a 32-character name loads nothing";
}

TEST_F(PanelFixture, ProgressLinesOnlyForFontsThatLoad)
{
    const auto updatesFor = [&](const QList<ArchiveMember> &members) {
        auto panel = make(members);
        panel->start();
        return panel->host.updateRequests;
    };
    const int plain = updatesFor({{"settings.dat", settingsMember()}});
    const QByteArray preload = preloadMember({"missing.qvf"}, {"absent.qvp", QByteArray(32, 'n')});
    // A font that fails draws nothing; every picture name draws a line.
    EXPECT_EQ(updatesFor({{"settings.dat", settingsMember()}, {"preload.dat", preload}}), plain + 2);
}

// Without a preload list the start draws twelve progress lines, each with a
// view update: the firmware line; strings, objects, layers; scripts,
// alarming; datapoints, schedules, samplings; LON FT, LON IP, running.
TEST_F(PanelFixture, StartDrawsEveryProgressLine)
{
    auto panel = make({{"settings.dat", settingsMember()}});
    ASSERT_TRUE(panel->start());
    EXPECT_EQ(panel->host.updateRequests, 12);
}

TEST_F(PanelFixture, ZoomSteps)
{
    auto panel = make({{"settings.dat", settingsMember()}});
    panel->start();
    ProjectClass &project = *panel->project;
    std::vector<double> seen;
    for (int k = 0; k < 3; ++k) {
        project.zoomIn();
        seen.push_back(project.zoomFactor());
    }
    for (int k = 0; k < 5; ++k) {
        project.zoomOut();
        seen.push_back(project.zoomFactor());
    }
    EXPECT_EQ(seen, std::vector<double>({1.1, 1.25, 1.5, 1.25, 1.1, 1, 0.9, 0.8}));
    for (int k = 0; k < 20; ++k)
        project.zoomIn();
    EXPECT_EQ(project.zoomFactor(), 4) << "the last step stays";
    for (int k = 0; k < 20; ++k)
        project.zoomOut();
    EXPECT_EQ(project.zoomFactor(), 0.5) << "the first step stays";
    EXPECT_EQ(panel->host.viewSize, QSize(357, 521));
    EXPECT_EQ(panel->host.viewZoom, 0.5);

    // Any zoom within bounds (fit to screen); the keys go on from the next step.
    project.setZoom(0.3);
    EXPECT_EQ(panel->host.viewZoom, 0.3);
    project.zoomIn();
    EXPECT_EQ(project.zoomFactor(), 0.5);
    project.setZoom(0.01);
    EXPECT_EQ(project.zoomFactor(), 0.1);
    project.setZoom(9);
    EXPECT_EQ(project.zoomFactor(), 4);
}

TEST_F(PanelFixture, AZoomSetBeforeStartPlacesTheWindowAtItsSize)
{
    auto panel = make({{"settings.dat", settingsMember(6, 0x40)}});
    ASSERT_TRUE(panel->ready());
    panel->project->setZoom(0.5);
    EXPECT_EQ(panel->host.windowGeometry.size(), QSize(357, 521));
    panel->start();
    EXPECT_EQ(panel->host.viewSize, QSize(357, 521));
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

// Touches arrive in panel pixels: a press outside the panel starts nothing,
// a move outside keeps the last position, a release ends the touch.
TEST_F(PanelFixture, TouchInPanelPixels)
{
    auto panel = make({{"settings.dat", settingsMember()}});
    ASSERT_TRUE(panel->start());
    TouchMaps &touch = panel->project->touch();
    for (QPoint outside : {QPoint(-1, 10), QPoint(160, 10), QPoint(10, 120), QPoint(10, -1)}) {
        touch.pressTouch(outside);
        EXPECT_FALSE(touch.finger().down) << outside.x() << "," << outside.y();
    }
    touch.pressTouch({10, 20});
    EXPECT_TRUE(touch.finger().down);
    touch.moveTouch({300, 40});
    EXPECT_EQ(touch.finger().position, QPoint(10, 20));
    touch.moveTouch({159, 119});
    EXPECT_EQ(touch.finger().position, QPoint(159, 119));
    touch.releaseTouch();
    EXPECT_FALSE(touch.finger().down);
    EXPECT_EQ(touch.finger().position, QPoint(159, 119)) << "the release keeps the last position";
}

// Start-up loads calendars, events and schedules and creates the schedule
// task after the periodic one (priority 128, accumulating, first run after
// 1000 ms): started at 10:15 with switching times at 08:00 and 12:00 and the
// catch-up bit, its first run performs the 08:00 event, once.
TEST_F(PanelFixture, TheScheduleTaskCatchesUpAfterStart)
{
    const auto bytesOf = [](const std::vector<uint8_t> &record) {
        return QByteArray(reinterpret_cast<const char *>(record.data()), int(record.size()));
    };
    std::vector<uint8_t> events(2 * eventRecordSize);
    for (uint32_t e = 0; e < 2; ++e) {
        const EventRecord event(events.data() + e * eventRecordSize);
        event.data()[EventOffset::actionCount] = 1;
        const ObjectRecord action = event.action(0);
        action.setType(ObjectType::eventAction);
        action.setStyle(1);                 // a value operation: assign the constant
        action.setFlags(0x10000);
        action.setValueAddress(600);
        action.setValueType(6);
        action.setOperand(100 + e);
    }
    std::vector<uint8_t> schedule(scheduleRecordSize);
    const ScheduleRecord record(schedule.data());
    record.setCalendarIndex(0);             // a calendar marking 5 March 2024
    record.setEntryCount(2);
    record.setScheduleOptions(ScheduleOption::catchUp);
    for (uint32_t i = 0; i < 2; ++i) {
        record.setDayCode(i, DayCode::everyDay);
        record.setHour(i, uint8_t(8 + 4 * i));
        record.setEventIndex(i, int32_t(i));
    }
    std::vector<uint8_t> calendar(calendarRecordSize);
    CalendarRecord(calendar.data()).mark(dayIndex(2024, 3, 5));
    const int64_t tenFifteen = QDateTime(QDate(2024, 3, 5), QTime(10, 15), Qt::LocalTime).toSecsSinceEpoch();
    PanelRun panel(packPackage({{"settings.dat", settingsMember()},
                                {"calendar.dat", bytesOf(calendar)},
                                {"events.dat", BlockCodec::packBlock(bytesOf(events))},
                                {"schedule.dat", bytesOf(schedule)}}),
                   tenFifteen);
    ASSERT_TRUE(panel.start());
    ProjectClass &project = *panel.project;
    EXPECT_EQ(project.timePrograms().calendarCount(), 1u);
    EXPECT_EQ(project.tables().eventCount(), 2u);
    EXPECT_EQ(project.timePrograms().scheduleCount(), 1u);
    EXPECT_EQ(panel.host.updateRequests, 12) << "one progress line for the three";

    ASSERT_EQ(project.taskCount(), 6);
    const TaskSlot task = project.taskSlot(4);
    EXPECT_EQ(task.taskType, TaskType::schedules);
    EXPECT_EQ(task.priority, 128);
    EXPECT_EQ(task.accumulate, 1);
    EXPECT_EQ(task.countdown, 1000);
    EXPECT_EQ(task.period, 0);
    EXPECT_EQ(project.taskSlot(5).taskType, TaskType::delayedActions);

    SystemBlock &block = project.context().systemBlock;
    panel.advance(990);
    EXPECT_EQ(block.u32(600), 0u);
    panel.advance(20);
    EXPECT_EQ(block.u32(600), 100u);
    EXPECT_FALSE(project.timePrograms().catchUpPending());

    // The first minute runs the schedules without catching up again; after
    // a jump of the host clock the next minute does.
    block.setU32(600, 0);
    panel.advance(60000);
    EXPECT_EQ(block.u32(600), 0u) << "the first minute caught up a second time";
    panel.clock.set(panel.clock.now() + 3600);
    panel.advance(60000);
    EXPECT_EQ(block.u32(600), 100u) << "the minute after the jump catches up";
}

// Start-up loads the samplings after the schedules and creates the sampling
// task last (priority 128, not accumulating, first run after 5000 ms, then
// every 750 ms); the first row, a value of the system block, is stored when
// the panel clock reaches 8 s after the load.
TEST_F(PanelFixture, TheSamplingTaskStoresTheFirstRowEightSecondsAfterStart)
{
    std::vector<uint8_t> record(samplingRecordSize, 0);
    const SamplingRecord sampling(record.data());
    sampling.setChannelCount(1);
    sampling.setRowCount(60);
    sampling.setSamplePeriod(10);
    sampling.setValueCount(60);
    sampling.channel(0).setValueAddress(700);
    sampling.channel(0).setValueType(uint8_t(ValueType::unsigned32));
    const QByteArray member(reinterpret_cast<const char *>(record.data()), int(record.size()));
    PanelRun panel(packPackage({{"settings.dat", settingsMember()}, {"sampling.dat", member}}));
    ASSERT_TRUE(panel.start());
    ProjectClass &project = *panel.project;
    ASSERT_EQ(project.samplings().samplingCount(), 1u);
    EXPECT_EQ(project.context().systemBlock.u32(SystemAddress::samplingPeriod), 10u);
    EXPECT_EQ(panel.host.updateRequests, 12) << "the samplings' progress line as before";

    ASSERT_EQ(project.taskCount(), 6);
    const TaskSlot task = project.taskSlot(5);
    EXPECT_EQ(task.taskType, TaskType::sampling);
    EXPECT_EQ(task.priority, 128);
    EXPECT_EQ(task.accumulate, 0);
    EXPECT_EQ(task.countdown, 5000);
    EXPECT_EQ(task.period, 750);

    project.context().systemBlock.setU32(700, 77);
    panel.advance(7900);
    const SamplingState &state = project.samplings().states().at(0);
    EXPECT_EQ(state.samples.at(0), noSample);
    panel.advance(1000);
    EXPECT_EQ(state.samples.at(0), 77u);
}
