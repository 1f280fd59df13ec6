// The tools window (F12) and its parts: the panel clock's pace, the watch
// list and its file, the value exchange, the event log and its list, the
// touch recorder's script, and the screenshots.
#include "AboutDialogClass.h"
#include "ClockTab.h"
#include "DrawViewClass.h"
#include "EventLog.h"
#include "EventsTab.h"
#include "FrameHandOver.h"
#include "ModalScript.h"
#include "PanelClock.h"
#include "PanelDriver.h"
#include "PanelShots.h"
#include "PanelTab.h"
#include "RecordTab.h"
#include "ToolsWindow.h"
#include "TouchRecorder.h"
#include "VELAPlayClass.h"
#include "ValueExchange.h"
#include "ValuesTab.h"
#include "WatchList.h"
#include "data/SystemBlock.h"
#include "data/ValueTypes.h"
#include "runtime/HeadlessHost.h"
#include "runtime/ProjectClass.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vela;

namespace {

// sendEvent delivers the key before it returns, so a caller can check the effect on its next line,
// and the event can live on the stack because Qt takes no ownership of it. Just the press is sent,
// without a release.
void sendKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// A package that cannot be opened gives an empty array and no test failure here; the trouble then
// shows up in whatever is built from the bytes.
QByteArray demoPackage()
{
    QFile file(QString::fromLatin1(defaultPackagePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 2026-03-01 12:00:00 UTC.
constexpr int64_t someTime = 1772366400;

// One clock goes through all its states in turn, and each block relies on the time and pace the
// block before left behind. A sweep is worth 10 ms of panel time, and now() counts whole seconds.
TEST(PanelClock, FollowsTheComputerUntilHeldThenMovesOnlyWithItsSweeps)
{
    PanelClock clock;
    EXPECT_FALSE(clock.held());
    // The computer's time is read on both sides of the clock's, so the comparison also holds when
    // a second turns over between the calls.
    const int64_t before = SystemClock().now();
    const int64_t now = clock.now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, SystemClock().now());
    EXPECT_EQ(clock.takeSweeps(), 1) << "one sweep a tick, as without the tools";
    EXPECT_EQ(clock.elapsedMs(), 10);

    clock.setTime(someTime);
    EXPECT_TRUE(clock.held());
    EXPECT_FALSE(clock.paused()) << "setting the time keeps the pace";
    EXPECT_EQ(clock.now(), someTime);
    // The second is made of sweeps counted from setTime: 99 of them come to 990 ms and leave now()
    // unchanged, and the hundredth, taken after the loop, completes the 1000 ms.
    for (int k = 0; k < 99; ++k)
        ASSERT_EQ(clock.takeSweeps(), 1);
    EXPECT_EQ(clock.now(), someTime) << "990 ms later";
    clock.takeSweeps();
    EXPECT_EQ(clock.now(), someTime + 1);

    clock.pause();
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.takeSweeps(), 0);
    EXPECT_EQ(clock.now(), someTime + 1);

    // The 10 ms are a debt of exactly one sweep: the first call pays it, and the second finds the
    // clock paused with nothing owed.
    clock.step(10);
    EXPECT_EQ(clock.takeSweeps(), 1);
    EXPECT_EQ(clock.takeSweeps(), 0);
    clock.step(1000);
    EXPECT_EQ(clock.owedMs(), 1000);
    int sweeps = 0;
    // 1000 ms is owed as 100 sweeps. The loop runs 150 ticks, so the last 50 show that the clock
    // stands still again once the debt is paid.
    for (int tick = 0; tick < 150; ++tick) {
        const int made = clock.takeSweeps();
        ASSERT_LE(made, 1) << "a step makes one sweep a tick";
        sweeps += made;
    }
    EXPECT_EQ(sweeps, 100);
    EXPECT_EQ(clock.now(), someTime + 2);
    // Elapsed time is a sum of sweeps and is not touched by setTime: 10 ms before the time was
    // set, 1000 ms running, then the steps of 10 ms and 1000 ms, 2020 ms in all.
    EXPECT_EQ(clock.elapsedMs(), 10 + 1000 + 10 + 1000);

    // run() ends the pause and takes the number of sweeps to make per tick. One tick at 60 gives
    // 600 ms, and the four ticks at 10 below add 400 ms, which completes the next second.
    clock.run(60);
    EXPECT_EQ(clock.takeSweeps(), 60);
    EXPECT_EQ(clock.now(), someTime + 2);   // 600 ms on
    clock.run(10);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(clock.takeSweeps(), 10);
    EXPECT_EQ(clock.now(), someTime + 3);
    clock.step(1000);
    EXPECT_EQ(clock.owedMs(), 0) << "steps only while paused";

    // restart() sets the elapsed time to zero and notes the present panel time as the start, but
    // leaves the clock held; follow() is what returns it to the computer's time, and it also drops
    // the pace from 10 to 1.
    clock.restart();
    EXPECT_EQ(clock.elapsedMs(), 0);
    EXPECT_EQ(clock.startedAt(), someTime + 3);
    clock.follow();
    EXPECT_FALSE(clock.held());
    EXPECT_EQ(clock.speed(), 1);
    EXPECT_GE(clock.now(), before);
    EXPECT_EQ(clock.takeSweeps(), 1);
}

// The recorder is given absolute panel times in milliseconds and writes the differences between
// them as waits. They add up to the stop time: 1230 + 20 + 30 + 720 = 2000.
TEST(TouchRecorder, WritesAPressMoveReleaseAsAVelarunScript)
{
    TouchRecorder recorder;
    recorder.press(20, {1, 1});   // not recording yet
    // The recording begins at 100, yet the script's first wait is 1230 and not 1130: waits count
    // from the panel's start, so that a replay, which starts the panel afresh, meets the touch at
    // the same panel time.
    recorder.start(100);
    recorder.press(1230, {100, 200});
    recorder.move(1250, {105, 200});
    recorder.move(1250, {110, 201});   // the same sweep: only the last counts
    recorder.move(1280, {120, 202});
    // The release falls at the same time as the last move, so no wait stands between the two in
    // the script.
    recorder.release(1280);
    recorder.stop(2000);
    recorder.release(2500);           // after the stop
    EXPECT_EQ(recorder.script({QStringLiteral("recorded"), QStringLiteral("replay it")}),
              QStringLiteral("# recorded\n"
                             "# replay it\n"
                             "wait 1230\n"
                             "press 100 200\n"
                             "wait 20\n"
                             "move 110 201\n"
                             "wait 30\n"
                             "move 120 202\n"
                             "release\n"
                             "wait 720\n"));
    recorder.start(3000);
    EXPECT_TRUE(recorder.empty()) << "a new recording starts empty";
}

TEST(WatchList, SavesAndLoadsItsFileAndSkipsWhatTheToolsCannotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(watchFileOf(dir.filePath(QStringLiteral("house.dat"))), dir.filePath(QStringLiteral("house.dat.watch")));
    EXPECT_TRUE(watchFileOf(QString::fromLatin1(defaultPackagePath)).endsWith(QStringLiteral("/VELAPlay.dat.watch")));

    const QString path = dir.filePath(QStringLiteral("house.dat.watch"));
    WatchList list;
    QString error;
    // Loading succeeds without a file because a package that has had no values watched has no
    // watch file yet; that is not an error to report.
    EXPECT_TRUE(list.load(path, &error)) << "a missing file is an empty list";
    EXPECT_TRUE(list.entries.empty());
    list.entries = {{QStringLiteral("setpoint"), {0x4000, ValueType::signed16, 0}},
                    {QStringLiteral("window"), {0x4010, ValueType::singleBit, 5}}};
    ASSERT_TRUE(list.save(path));
    WatchList loaded;
    ASSERT_TRUE(loaded.load(path, &error));
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[0].name, QStringLiteral("setpoint"));
    EXPECT_EQ(loaded.addresses(), list.addresses());

    // Broken JSON or an object without "watch" fails the whole load, while a bad entry inside a
    // proper list is dropped by itself. Of the six entries one survives: address 131071 is
    // accepted, and 131072 is already one too far. The last entry has no address at all.
    const struct {
        const char *content;
        bool loads;
        size_t entries;
    } cases[] = {
        {"not json", false, 0},
        {R"({"list": []})", false, 0},
        {R"({"watch": [{"address": 131071, "type": 2}, {"address": 131072, "type": 2},
                       {"address": -1, "type": 2}, {"address": 10, "type": 13},
                       {"address": 10, "type": 1, "bit": 1048576}, {"type": 2}]})", true, 1},
    };
    // The same list object is loaded each round. It enters the first round with two entries, so
    // the expected count of 0 shows that a failed load empties the list and does not keep the old
    // one.
    for (const auto &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the text to disk; load() opens the path by itself and could otherwise
        // read an incomplete file.
        file.close();
        // Cleared each round, so that a message left by the case before cannot pass for one from
        // this load.
        error.clear();
        EXPECT_EQ(loaded.load(path, &error), c.loads) << c.content;
        EXPECT_EQ(error.isEmpty(), c.loads) << c.content;
        EXPECT_EQ(loaded.entries.size(), c.entries) << c.content;
    }
}

// write() and watch() just leave requests in the exchange. serve() carries them out against the
// block: first the pending writes, then a read of each watched address, so values() shows a write
// in the same turn. Its result tells whether anything was written.
TEST(ValueExchange, TheServingSideWritesThenReadsTheWatchedValues)
{
    SystemBlock block;
    ValueExchange exchange;
    EXPECT_FALSE(exchange.serve(block));
    EXPECT_TRUE(exchange.values().empty());
    exchange.watch({{0x4000, ValueType::signed16, 0}, {0x4010, ValueType::singleBit, 3}});
    EXPECT_TRUE(exchange.values().empty()) << "nothing read yet";
    // The value travels as raw 32 bits. -1234 is 0xFFFFFB2E, of which the signed16 address keeps
    // the low half, 0xFB2E; reading that back extends the sign and gives -1234 again.
    exchange.write({0x4000, ValueType::signed16, 0}, uint32_t(-1234));
    exchange.write({0x4010, ValueType::singleBit, 3}, 1);
    EXPECT_EQ(block.readValue(0x4000, ValueType::signed16), 0) << "only the worker writes";
    EXPECT_TRUE(exchange.serve(block)) << "it wrote";
    EXPECT_EQ(block.readValue(0x4000, ValueType::signed16), -1234);
    // Bit 3 of a byte that was zero makes 1 << 3 = 0x08.
    EXPECT_EQ(block.u8(0x4010), 0x08);
    EXPECT_EQ(exchange.values(), (std::vector<int32_t>{-1234, 1}));
    // The block is changed directly here, as the panel itself would do it, and the next serve()
    // must pick that up although nothing is waiting to be written.
    block.writeValue(0x4000, ValueType::signed16, 77);
    EXPECT_FALSE(exchange.serve(block)) << "it only read";
    EXPECT_EQ(exchange.values()[0], 77);
}

TEST(EventLog, KeepsTheLatestEventsWithTheirPanelTimes)
{
    PanelClock clock;
    // The log stamps each event with this clock's elapsed time, so the one sweep before each event
    // gives 10 ms and 20 ms.
    EventLog log(&clock);
    clock.takeSweeps();
    log.traceEvent(TraceKind::layers, "layer 3");
    clock.takeSweeps();
    log.traceEvent(TraceKind::marks, "mark lon 2");
    std::vector<LoggedEvent> events = log.since(0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].ms, 10);
    EXPECT_EQ(events[0].kind, TraceKind::layers);
    EXPECT_EQ(events[1].text, QStringLiteral("mark lon 2"));
    EXPECT_EQ(events[1].ms, 20);
    // since() returns the events numbered after the one given. A reader keeps the last number it
    // saw and passes it on the next call to get just what is new; 0 gets everything still held.
    EXPECT_EQ(log.since(events[0].number).size(), 1u);
    EXPECT_TRUE(log.since(events[1].number).empty());

    // Two events are already in the log, so capacity + 5 more push out the oldest seven: both of
    // the first ones and scripts 0 to 4. The newest is script capacity + 4.
    for (size_t k = 0; k < EventLog::capacity + 5; ++k)
        log.traceEvent(TraceKind::scripts, "script " + std::to_string(k));
    events = log.since(0);
    ASSERT_EQ(events.size(), EventLog::capacity);
    EXPECT_EQ(events.back().text, QStringLiteral("script %1").arg(EventLog::capacity + 4));
    log.clear();
    EXPECT_TRUE(log.since(0).empty());
    log.traceEvent(TraceKind::sounds, "sound 1");
    // The copy in events outlives clear(), which lets the numbers be compared. If numbering began
    // again at a clear, a reader holding an old number would miss the new events.
    EXPECT_GT(log.since(0).front().number, events.back().number) << "numbers go on after a clear";
    EXPECT_EQ(traceKindName(TraceKind::schedules), QStringLiteral("schedules"));
}

TEST(EventsTab, FiltersByKindAndText)
{
    PanelClock clock;
    EventLog log(&clock);
    ValueExchange values;
    QTemporaryDir dir;
    ToolsWindow tools(&clock, &log, &values, dir.filePath(QStringLiteral("p.dat")));
    log.traceEvent(TraceKind::layers, "layer 3");
    log.traceEvent(TraceKind::marks, "mark lon 2");
    log.traceEvent(TraceKind::layers, "layer 12");
    // Events reach the list on a refresh, not when they are logged. The clock has made no sweeps
    // in this test, hence the @0 in front of each text.
    tools.s_refresh();
    QListWidget *list = tools.eventsTab->list;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("@0 layer 3"));
    // Filtered rows stay in the list and are just hidden, so count() does not tell what the user
    // sees; this joins the texts of the visible rows.
    const auto shown = [list] {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            if (!list->item(row)->isHidden())
                texts << list->item(row)->text();
        return texts.join(QLatin1Char('|'));
    };
    // A change of the boxes or of the text filters the existing rows at once, without another
    // refresh.
    tools.eventsTab->kindBoxes.at(TraceKind::layers)->setChecked(false);
    EXPECT_EQ(shown(), QStringLiteral("@0 mark lon 2"));
    tools.eventsTab->kindBoxes.at(TraceKind::layers)->setChecked(true);
    // The filter looks for the text anywhere in a row: "layer 1" is found in "layer 12" but not in
    // "layer 3".
    tools.eventsTab->textFilter->setText(QStringLiteral("layer 1"));
    EXPECT_EQ(shown(), QStringLiteral("@0 layer 12"));
    log.traceEvent(TraceKind::layers, "layer 1");
    log.traceEvent(TraceKind::layers, "layer 4");
    tools.s_refresh();
    EXPECT_EQ(shown(), QStringLiteral("@0 layer 12|@0 layer 1")) << "new events pass the same filter";
    ASSERT_EQ(tools.valuesTab->marks->count(), 1) << "the marks also go to the values";
    EXPECT_EQ(tools.valuesTab->marks->item(0)->text(), QStringLiteral("@0 mark lon 2"));
}

// The demo project started without its threads, a view over its frames and a
// driver with the tools' clock and value exchange, as the main window makes
// them; the tests tick the driver's timer and run the worker's passes by hand.
struct DrivenDemo : ::testing::Test {
    HeadlessHost host;
    PanelClock clock;
    ValueExchange values;
    QImage devicePicture{715, 1042, QImage::Format_ARGB32_Premultiplied};
    // Members are built in the order they are declared, and the project's constructor takes the
    // host, the clock and the picture's size, so it must stay below them. Destruction runs the
    // other way: the driver and the view go before the project, clock and frames they point to.
    ProjectClass project{&host, &clock, devicePicture.size(), demoPackage()};
    FrameHandOver frames;
    std::unique_ptr<DrawViewClass> view;
    std::unique_ptr<PanelDriver> driver;

    DrivenDemo()
    {
        // The clock restarts before the project does, so that elapsed time 0 is the moment of the
        // panel's start. The scripts' waits and the replay's --clock time both rest on that.
        clock.restart();
        project.start();
        view = std::make_unique<DrawViewClass>(&frames, &devicePicture, 1.0, project.displayOffsetX(),
                                               project.displayOffsetY());
        // The view is never shown in these tests, so no layout sizes it. At zoom 1.0 and the
        // picture's size, one widget pixel is one picture pixel, which mouse() depends on.
        view->resize(devicePicture.size());
        driver = std::make_unique<PanelDriver>(&project, view.get(), &clock, &values);
    }
    // One tick of the driver, with the value exchange's turn before it, as
    // the worker does.
    void tick()
    {
        values.serve(project.context().systemBlock);
        driver->tick();
    }
    // Takes a point in panel pixels and adds the display's offset to get the widget position.
    // button is the one that changed and held is what is down afterwards: a press has Left and
    // Left, a release Left and none, a drag none and Left.
    void mouse(QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPoint at(project.displayOffsetX() + panel.x(), project.displayOffsetY() + panel.y());
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
};

TEST_F(DrivenDemo, PauseStopsThePanelsTimersAndAStepMovesThemByItsSweeps)
{
    ASSERT_TRUE(project.running());
    ClockTab tab(&clock);
    // Slot 1 is the 1 s tick task; only the timer sweeps count it down.
    const int32_t countdown = project.taskSlot(1).countdown;
    // The countdown falls by 10 with each sweep, and the checks below take 20 off it in all. The
    // margin keeps it from running out in between, which would spoil the subtraction.
    ASSERT_GT(countdown, 100);
    tick();
    EXPECT_EQ(project.taskSlot(1).countdown, countdown - 10) << "one sweep a tick on the computer's clock";

    tab.pauseButton->click();
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(tab.pauseButton->text(), QStringLiteral("Resume"));
    const int64_t pausedAt = clock.now();
    for (int k = 0; k < 5; ++k)
        tick();
    EXPECT_EQ(project.taskSlot(1).countdown, countdown - 10) << "paused";
    EXPECT_EQ(clock.now(), pausedAt);

    tab.step10msButton->click();
    for (int k = 0; k < 5; ++k)
        tick();
    EXPECT_EQ(project.taskSlot(1).countdown, countdown - 20) << "one step of 10 ms";
    tab.step1sButton->click();
    for (int k = 0; k < 50; ++k)
        tick();
    EXPECT_EQ(clock.owedMs(), 500) << "half the second is made after 50 ticks";
    // The first tick, the 10 ms step and 50 of the long step's 100 sweeps: 520 ms.
    EXPECT_EQ(clock.elapsedMs(), 10 + 10 + 500);

    // The buttons' ids in the group are the speeds themselves, so button(10) is the one for ten
    // sweeps a tick.
    tab.speeds->button(10)->click();   // chosen while paused: taken on resume
    EXPECT_TRUE(clock.paused());
    tab.pauseButton->click();
    EXPECT_EQ(clock.speed(), 10);
    const int64_t elapsed = clock.elapsedMs();
    tick();
    // Ten sweeps of 10 ms. The 500 ms still owed by the step when the clock resumed are not made
    // on top of them.
    EXPECT_EQ(clock.elapsedMs(), elapsed + 100);

    // Editing the field does not move the clock; the Set button takes the time over. After that
    // the clock is held until the follow button is clicked, which also puts the speed buttons back
    // to 1.
    tab.timeEdit->setDateTime(QDateTime::fromSecsSinceEpoch(someTime));
    tab.setButton->click();
    EXPECT_EQ(clock.now(), someTime);
    EXPECT_EQ(clock.speed(), 10) << "the pace stays";
    tab.followButton->click();
    EXPECT_FALSE(clock.held());
    EXPECT_TRUE(tab.speeds->button(1)->isChecked());
}

// The worker drives the demo: a tap on the navigation bar's rooms button while
// the clock is paused waits for the step, and then leads to the rooms screen.
TEST_F(DrivenDemo, ATapWhilePausedAppliesAtTheNextStep)
{
    const QPoint rooms(240, 770);
    RecordTab tab(&clock, QStringLiteral("/some/where/house.dat"));
    QObject::connect(driver.get(), &PanelDriver::m_pressed, &tab, &RecordTab::s_pressed);
    QObject::connect(driver.get(), &PanelDriver::m_released, &tab, &RecordTab::s_released);
    // From here the driver's own timer and worker run the panel, so this test does not call tick()
    // but lets the event loop run until the clock has got far enough.
    driver->start();
    // The start screen, and with it the button, is drawn in the first second.
    ASSERT_TRUE(processEventsUntil([&] { return clock.elapsedMs() >= 1000; }));
    clock.pause();
    tab.recordButton->click();
    // Both halves of the tap arrive while no sweep is being made. They have to be kept, in order,
    // until the step gives the panel time to act on them.
    mouse(QEvent::MouseButtonPress, rooms, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, rooms, Qt::LeftButton, Qt::NoButton);
    clock.step(1000);
    EXPECT_TRUE(processEventsUntil([&] { return clock.owedMs() == 0; }));
    // The worker is stopped before the project is looked at from this thread, so the layer cannot
    // change while it is read.
    driver->stop();
    EXPECT_NE(project.navigator().currentLayer(), 0u) << "the tap was lost";
    // The recorder has them where the worker applied them: the release the
    // gap after the press.
    EXPECT_TRUE(tab.script().contains(QStringLiteral("\npress 240 770\nwait 100\nrelease\n"))) << qPrintable(tab.script());
}

// A step runs as fast as the machine can: a minute's step is made long before
// a minute of ticks (the wait's bound is 5 s).
TEST_F(DrivenDemo, AStepDoesNotWaitForTheTicks)
{
    driver->start();
    clock.pause();
    // A minute is 6000 sweeps. At one per 10 ms tick the 5 s bound would be reached after about
    // 500 of them, and the wait would fail.
    clock.step(60 * 1000);
    EXPECT_TRUE(processEventsUntil([&] { return clock.owedMs() == 0; }));
    // At least, not exactly: the sweeps made between start() and pause() count as well.
    EXPECT_GE(clock.elapsedMs(), 60 * 1000);
    driver->stop();
}

TEST_F(DrivenDemo, TheWatchListReadsAndWritesThroughTheWorkersTurnAndKeepsItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString watchPath = dir.filePath(QStringLiteral("demo.dat.watch"));
    {
        ValuesTab tab(&values, watchPath);
        QString error;
        // 0x20000 is one past the last address the list accepts, and the text type cannot be
        // watched. A refused entry leaves the file unwritten, whereas an accepted one is saved
        // straight away.
        EXPECT_FALSE(tab.addEntry(QString(), QStringLiteral("0x20000"), ValueType::unsigned8, 0, &error));
        EXPECT_FALSE(tab.addEntry(QString(), QStringLiteral("12"), ValueType::text, 0, &error));
        EXPECT_FALSE(QFile::exists(watchPath));
        // Addresses can be typed in decimal, as here, or in hexadecimal with 0x, as in the next
        // entry.
        ASSERT_TRUE(tab.addEntry(QStringLiteral("version"), QStringLiteral("64052"), ValueType::unsigned32, 0, &error));
        ASSERT_TRUE(tab.addEntry(QStringLiteral("scratch"), QStringLiteral("0x4000"), ValueType::signed16, 0, &error));
        EXPECT_TRUE(QFile::exists(watchPath));
        const int32_t figure = project.context().systemBlock.readValue(64052, ValueType::unsigned32);

        // A value takes two steps to the table: the worker's turn reads the block into the
        // exchange, and refresh() copies it from there into the cells.
        tick();
        tab.refresh();
        EXPECT_EQ(tab.table->item(0, ValuesTab::valueColumn)->text(), QString::number(figure));
        EXPECT_EQ(tab.table->item(1, ValuesTab::valueColumn)->text(), QStringLiteral("0"));

        // Setting a cell's text acts like the user's edit and asks for a write. Hexadecimal is not
        // accepted here, unlike in the address; the text is refused with a message and nothing is
        // queued.
        tab.table->item(1, ValuesTab::valueColumn)->setText(QStringLiteral("-0x10"));   // not a number
        EXPECT_FALSE(tab.problem->text().isEmpty());
        tab.table->item(1, ValuesTab::valueColumn)->setText(QStringLiteral("-1234"));
        EXPECT_EQ(project.context().systemBlock.readValue(0x4000, ValueType::signed16), 0)
            << "the GUI thread does not write the block";
        tick();
        EXPECT_EQ(project.context().systemBlock.readValue(0x4000, ValueType::signed16), -1234);
        tab.refresh();
        EXPECT_EQ(tab.table->item(1, ValuesTab::valueColumn)->text(), QStringLiteral("-1234"));

        // Neither the new name nor the removal is followed by an explicit save; the second
        // ValuesTab below finds both in the file, so each change must be saved as it is made.
        tab.table->item(0, ValuesTab::nameColumn)->setText(QStringLiteral("figure"));
        tab.table->selectRow(1);
        tab.removeSelected();
        EXPECT_EQ(tab.table->rowCount(), 1);
    }
    // A new window finds the list in the file.
    ValuesTab again(&values, watchPath);
    ASSERT_EQ(again.list().entries.size(), 1u);
    EXPECT_EQ(again.list().entries[0].name, QStringLiteral("figure"));
    EXPECT_EQ(again.list().entries[0].where, (ValueAddress{64052, ValueType::unsigned32, 0}));
    EXPECT_EQ(again.table->item(0, ValuesTab::addressColumn)->text(), QStringLiteral("64052"));
}

TEST_F(DrivenDemo, TheRecorderWritesTheDriversTouchesWithTheirPanelTimes)
{
    RecordTab tab(&clock, QStringLiteral("/some/where/house.dat"));
    QObject::connect(driver.get(), &PanelDriver::m_pressed, &tab, &RecordTab::s_pressed);
    QObject::connect(driver.get(), &PanelDriver::m_moved, &tab, &RecordTab::s_moved);
    QObject::connect(driver.get(), &PanelDriver::m_released, &tab, &RecordTab::s_released);
    // One tick before recording makes the start differ from zero. The press then comes after three
    // ticks and is written as "wait 30", counted from the panel's start and not from the click on
    // Record.
    tick();
    tab.recordButton->click();
    EXPECT_EQ(tab.recordButton->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(tab.saveButton->isEnabled());
    tick();
    tick();
    mouse(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    tick();
    tick();
    mouse(QEvent::MouseMove, {500, 40}, Qt::NoButton, Qt::LeftButton);   // off the display: not handed on
    mouse(QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::LeftButton);
    tick();
    // The waits follow the ticks: press at 30 ms, move at 50, release at 60, stop at 70, which
    // gives the waits 30, 20, 10 and 10.
    mouse(QEvent::MouseButtonRelease, {30, 40}, Qt::LeftButton, Qt::NoButton);
    tick();
    tab.recordButton->click();
    EXPECT_TRUE(tab.saveButton->isEnabled());
    // The header gives the panel's start in local time, and with --clock the replay starts its
    // panel at the same moment.
    const QString start =
        QDateTime::fromSecsSinceEpoch(clock.startedAt()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString expected = QStringLiteral("# A session recorded by velaplay; panel time counts from the panel's start.\n"
                                            "# velarun /some/where/house.dat --clock \"%1\" --script THIS_FILE\n"
                                            "wait 30\n"
                                            "press 10 20\n"
                                            "wait 20\n"
                                            "move 30 40\n"
                                            "wait 10\n"
                                            "release\n"
                                            "wait 10\n")
                                 .arg(start);
    EXPECT_EQ(tab.script(), expected);
    EXPECT_EQ(tab.preview->toPlainText(), expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("touches.velarun"));
    ASSERT_TRUE(tab.saveScript(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), expected);
}

// A session recorded in the tools window (a date set, a value written, a tap
// that changes the screen) replays with velarun, by the command its header
// gives, to the same layer, values and date.
TEST_F(DrivenDemo, ARecordedSessionReplaysWithVelarun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString packagePath = dir.filePath(QStringLiteral("demo.dat"));
    // The package has to exist as a file, because velarun is a separate process and opens it by
    // the path in the recorded header.
    QFile package(packagePath);
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(demoPackage());
    package.close();
    EventLog events{&clock};
    ToolsWindow tools(&clock, &events, &values, packagePath);
    // attach() links the tabs to the driver's signals, which the tests with a single RecordTab do
    // by hand.
    tools.attach(driver.get());
    const auto ticks = [this](int count) {
        for (int k = 0; k < count; ++k)
            tick();
    };

    ticks(3);
    tools.recordTab->recordButton->click();
    ticks(20);
    tools.clockTab->timeEdit->setDateTime(QDateTime::fromSecsSinceEpoch(someTime));
    tools.clockTab->setButton->click();
    ticks(50);
    QString error;
    ASSERT_TRUE(tools.valuesTab->addEntry(QStringLiteral("scratch"), QStringLiteral("0x4000"), ValueType::signed16, 0,
                                          &error));
    tools.valuesTab->table->item(0, ValuesTab::valueColumn)->setText(QStringLiteral("-1234"));
    ticks(30);
    const QPoint rooms(240, 770);
    mouse(QEvent::MouseButtonPress, rooms, Qt::LeftButton, Qt::LeftButton);
    // The button is held for ten sweeps, 100 ms, and the 100 ticks after the release give the
    // panel a second to change its screen before the recording stops.
    ticks(10);
    mouse(QEvent::MouseButtonRelease, rooms, Qt::LeftButton, Qt::NoButton);
    ticks(100);
    tools.recordTab->recordButton->click();
    ASSERT_NE(project.navigator().currentLayer(), 0u) << "the tap led nowhere";

    const QString script = tools.recordTab->script();
    EXPECT_TRUE(script.contains(QStringLiteral("\nclock 2026-03-01 ") + QDateTime::fromSecsSinceEpoch(someTime).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\n")))
        << qPrintable(script);
    // The write line holds the address, the type and the value: 0x4000 is 16384, and 5 is the
    // number of signed16.
    EXPECT_TRUE(script.contains(QStringLiteral("\nwrite 16384 5 -1234\n"))) << qPrintable(script);
    // What the panel shows now, as velarun prints it.
    const SystemBlock &block = project.context().systemBlock;
    QString expected = QStringLiteral("layer %1\n").arg(project.navigator().currentLayer());
    // The order must match the read commands appended to the script below, because the whole
    // output is compared as one text. The clock is compared down to the minute.
    for (const uint32_t address : {0x4000u, SystemAddress::clockYear, SystemAddress::clockMonth, SystemAddress::clockDay,
                                   SystemAddress::clockHour, SystemAddress::clockMinute}) {
        const int type = address == 0x4000u ? ValueType::signed16 : ValueType::unsigned32;
        expected += QStringLiteral("%1 %2 %3\n").arg(address).arg(type).arg(block.readValue(address, type));
    }
    const QString scriptPath = dir.filePath(QStringLiteral("session.velarun"));
    QFile file(scriptPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    // Appended after the recorded lines, so velarun answers once the last wait is over, with the
    // panel in the state the recording ended in. Types 5 and 6 are signed16 and unsigned32, as in
    // the expected text.
    file.write("layer\nread 16384 5\nread 64000 6\nread 64004 6\nread 64008 6\nread 64012 6\nread 64016 6\n");
    file.close();

    // The header's command, run as written.
    QString command = script.section(QLatin1Char('\n'), 1, 1).mid(2);
    // The command is the script's second line without its leading "# ".
    ASSERT_TRUE(command.startsWith(QStringLiteral("velarun ") + packagePath)) << qPrintable(command);
    command.replace(QStringLiteral("THIS_FILE"), scriptPath);
    // Replaces the seven letters of "velarun" at the front with the path of the built program, so
    // the test does not depend on the search path.
    command.replace(0, 7, QStringLiteral(VELA_VELARUN));
    QProcess replay;
    // The command goes through a shell because the --clock value is quoted and has a space between
    // date and time; the shell removes the quotes and keeps it one argument.
    replay.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(replay.waitForFinished(60000));
    EXPECT_EQ(replay.exitCode(), 0) << replay.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(replay.readAllStandardOutput()), expected);
}

// The panel page: the layer shown (from the trace), go to layer as the
// panel's own screen change, the pointer in panel pixels, and the build
// error that velapack build --watch leaves beside the package.
TEST_F(DrivenDemo, ThePanelPageShowsTheLayerGoesToALayerAndFollowsThePointer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString packagePath = dir.filePath(QStringLiteral("demo.dat"));
    EventLog events{&clock};
    project.context().trace = &events;   // the units take the trace at start; this panel started without
    // The page learns the layer from trace events. The start screen was drawn before the trace was
    // set, so layer 0 is entered once more to leave an event for the refresh below.
    project.navigator().gotoLayer(0, DrawMode::full);
    view->setMouseTracking(true);        // as the player's view: moves without a button arrive
    ToolsWindow tools(&clock, &events, &values, packagePath);
    tools.attach(driver.get());
    PanelTab *page = tools.panelTab;
    tools.s_refresh();
    EXPECT_EQ(page->layerLabel->text(), QStringLiteral("0"));

    page->layerBox->setValue(3);
    // The click changes the layer at once, without a tick, but the label follows at the next
    // refresh, when the trace event is read.
    page->goButton->click();
    EXPECT_EQ(project.navigator().currentLayer(), 3u);
    tools.s_refresh();
    EXPECT_EQ(page->layerLabel->text(), QStringLiteral("3"));
    page->layerBox->setValue(4000);
    page->goButton->click();
    EXPECT_EQ(project.navigator().currentLayer(), 3u) << "a layer past the project's is ignored";

    // The pointer label follows the view's mouse events directly, with no refresh needed. Panel
    // pixels start at the display's corner, so x = -30 is on the device's picture but left of the
    // display.
    mouse(QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(page->pointerLabel->text(), QStringLiteral("10, 20"));
    mouse(QEvent::MouseMove, {-30, 20}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(page->pointerLabel->text(), QStringLiteral("(off the display)"));

    EXPECT_EQ(page->buildErrorLabel->text(), QStringLiteral("none"));
    // The page looks for this file on a refresh. While it does not exist, the label says "none".
    QFile error(buildErrorFileOf(packagePath));
    ASSERT_TRUE(error.open(QIODevice::WriteOnly));
    error.write("velapack: project.json: layers[0].x1: unknown field (the package stays as it was)\n");
    error.close();
    tools.s_refresh();
    EXPECT_TRUE(page->buildErrorLabel->text().contains(QStringLiteral("layers[0].x1: unknown field")));
    // events is a local and is destroyed before the fixture's project, so the pointer is taken
    // back while it is still valid.
    project.context().trace = nullptr;
}

TEST(RecordTab, TheBuiltInPackagesScriptReplaysWithTheDemoOption)
{
    PanelClock clock;
    RecordTab tab(&clock, QString::fromLatin1(defaultPackagePath));
    // The built-in package has no path of the user's to name, so the header's command asks for it
    // with --demo.
    EXPECT_TRUE(tab.script().contains(QStringLiteral("\n# velarun --demo --clock \""))) << qPrintable(tab.script());
}

TEST(PanelShots, SaveTheFrameAndTheDeviceView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime time(QDate(2026, 3, 1), QTime(12, 30, 5, 7));
    // The package's extension is dropped and the time added down to the millisecond (7 ms as 007),
    // so shots taken within the same second get different names.
    EXPECT_EQ(shotBaseOf(dir.filePath(QStringLiteral("house.dat")), time),
              dir.filePath(QStringLiteral("house-20260301-123005-007")));

    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xFF808080);
    FrameHandOver frames;
    // The view is at zoom 2 with the display at (5, 4). The saved device picture must still come
    // out at the picture's own 40 x 30.
    DrawViewClass view(&frames, &picture, 2.0, 5, 4);
    QString error;
    EXPECT_TRUE(savePanelShots(view, dir.filePath(QStringLiteral("none")), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty()) << "no frame yet";

    QImage frame(20, 10, QImage::Format_ARGB32);
    frame.fill(0xFF102030);
    frames.publish(frame, frame.rect());
    error.clear();
    const QString base = dir.filePath(QStringLiteral("shot"));
    EXPECT_EQ(savePanelShots(view, base, &error), QStringList({base + "-frame.png", base + "-device.png"}));
    EXPECT_TRUE(error.isEmpty());
    const QImage savedFrame(base + "-frame.png"), device(base + "-device.png");
    EXPECT_EQ(savedFrame.size(), QSize(20, 10));
    EXPECT_EQ(savedFrame.pixel(3, 3), 0xFF102030);
    ASSERT_EQ(device.size(), QSize(40, 30)) << "the device view at zoom 1";
    // The 20 x 10 frame at (5, 4) covers x 5 to 24 and y 4 to 13. Its first and last pixels have
    // the frame's colour, and the pixels just outside, (4, 4) and (25, 14), keep the picture's
    // grey.
    EXPECT_EQ(device.pixel(5, 4), 0xFF102030);
    EXPECT_EQ(device.pixel(24, 13), 0xFF102030);
    EXPECT_EQ(device.pixel(4, 4), 0xFF808080);
    EXPECT_EQ(device.pixel(25, 14), 0xFF808080);
}

TEST(ToolsWindow, F12OpensAndClosesItAndF3SavesShotsBesideThePackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("demo.dat"));
    QFile package(path);
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(demoPackage());
    package.close();

    ModalScript script;
    // Nobody is there to close a modal dialog, so its OK button is clicked for it. The answer is
    // set up before the window starts, or the dialog would hold the test.
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window(path);
    window.start();
    ASSERT_NE(window.driver.get(), nullptr);
    EXPECT_EQ(window.findChild<ToolsWindow *>(), nullptr) << "made on first use";

    sendKey(&window, Qt::Key_F12);
    ToolsWindow *tools = window.findChild<ToolsWindow *>();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(tools->isWindow());
    sendKey(&window, Qt::Key_F12);
    EXPECT_FALSE(tools->isVisible()) << "F12 in the main window closes it";
    sendKey(&window, Qt::Key_F12);
    EXPECT_TRUE(tools->isVisible());
    sendKey(tools, Qt::Key_F12);
    EXPECT_FALSE(tools->isVisible()) << "F12 in the tools window closes it";
    sendKey(&window, Qt::Key_F12);
    tools->close();   // its close button
    EXPECT_FALSE(tools->isVisible());
    // Closing just hides the tools window, and the next F12 shows the same one again; a second
    // instance would be counted here.
    EXPECT_EQ(window.findChildren<ToolsWindow *>().size(), 1);

    // The panel's start screen is traced into the event list.
    sendKey(&window, Qt::Key_F12);
    // The worker draws the start screen in its own time, so the event is waited for. The text is
    // matched at its end because the panel time in front of it varies.
    EXPECT_TRUE(processEventsUntil([tools] {
        QListWidget *list = tools->eventsTab->list;
        return list->count() > 0 && !list->findItems(QStringLiteral(" layer 0"), Qt::MatchEndsWith).isEmpty();
    }));

    // F3 needs a frame: with none published, savePanelShots() saves nothing and reports an error.
    EXPECT_TRUE(processEventsUntil([&] {
        const DrawViewClass *view = qobject_cast<const DrawViewClass *>(window.centralWidget());
        return view && !view->frames->latest().isNull();
    }));
    sendKey(tools, Qt::Key_F3);
    // Sorted by name, "-device" comes before "-frame" since both shots share the same time stamp,
    // so the first is the device view and the second the panel's frame.
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("demo-*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(shots.size(), 2) << qPrintable(tools->status->text());
    EXPECT_TRUE(shots[0].endsWith(QStringLiteral("-device.png")));
    EXPECT_EQ(QImage(dir.filePath(shots[0])).size(), QSize(715, 1042));
    EXPECT_EQ(QImage(dir.filePath(shots[1])).size(), QSize(480, 800));
    EXPECT_TRUE(tools->status->text().startsWith(QStringLiteral("Saved ")));
    ASSERT_NE(window.statusLine, nullptr);
    EXPECT_TRUE(window.statusLine->isVisible()) << "the main window says it too";
    EXPECT_EQ(window.statusLine->text(), tools->status->text());

    // Closing the main window takes the tools window with it and gives up the driver. The tools
    // object itself still exists, so it can be asked whether it is visible.
    window.close();
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(window.driver.get(), nullptr);
}

} // namespace
