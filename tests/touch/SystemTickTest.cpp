// The system tick on a running panel with a fixed host clock: the clock
// words, the minute roll-over and what it reports, the idle rules (standby,
// screen saver, home) and the access countdown. Panel time moves in lockstep;
// a tick of its own, with a recorder for what it wakes, where the test needs
// to see the wake-ups.
#include "PanelRun.h"

#include "touch/SystemTick.h"

#include <QDateTime>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vela {
namespace {

// What a tick woke, in order.
struct RecordedWakeUps : TickWakeUps {
    void minuteTurned(bool clockJumped) override { calls.push_back(clockJumped ? "minute jumped" : "minute"); }
    void delayedActionsWaiting() override { calls.push_back("delayed"); }
    std::vector<std::string> calls;
};

// Host seconds of a local date and time (the process's time zone).
int64_t localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

class SystemTickTest : public ::testing::Test {
protected:
    // Layers 0..5: 0 home, 1 and 3 plain screens, 2 a pop-up, 4 asks for
    // level 2 (no PIN set: it shows directly), 5 the standby layer (the last).
    static constexpr uint32_t popupLayer = 2, protectedLayer = 4, standbyLayer = 5;

    void start(int64_t seconds = PanelRun::defaultClock)
    {
        panel = std::make_unique<PanelRun>(packPackage({{"settings.dat", settingsMember()}}), seconds);
        ASSERT_TRUE(panel->start());
        tables().loadObjects(QByteArray(int(objectRecordSize), '\0'));
        tables().loadLayers(QByteArray(int(6 * layerRecordSize), '\0'));
        layer(popupLayer).setLayerFlags(LayerFlag::popup);
        layer(protectedLayer).setAccessLevel(2);
        panel->advance(200);   // the start screen, layer 0, is drawn
    }
    // The panel's own tick is left alone; this one reports to `wakeUps`.
    SystemTick ownTick(const AlarmBarState &alarmBar)
    {
        return SystemTick(context(), tables(), navigator(), idle(), alarmBar, wakeUps);
    }
    // The tick rolls the minute over at its next run.
    void endOfMinute() { block().setU32(SystemAddress::clockSecond, 59); }

    PanelContext &context() { return panel->project->context(); }
    SystemBlock &block() { return context().systemBlock; }
    PanelSettings &settings() { return context().settings; }
    ProjectTables &tables() { return panel->project->tables(); }
    ScreenNavigator &navigator() { return panel->project->navigator(); }
    IdleState &idle() { return panel->project->idleState(); }
    LayerRecord layer(uint32_t index) { return *tables().runtimeRecords().layer(index); }
    uint32_t clockWord(uint32_t address) { return block().u32(address); }

    std::unique_ptr<PanelRun> panel;
    RecordedWakeUps wakeUps;
};

TEST_F(SystemTickTest, TheClockCountsSecondsThenTakesTheHostTimeAtTheMinute)
{
    start(localSeconds(2026, 5, 14, 10, 0, 0));
    panel->advance(59000 - 200);   // 59 ticks
    EXPECT_EQ(clockWord(SystemAddress::clockHour), 10u);
    EXPECT_EQ(clockWord(SystemAddress::clockMinute), 0u);
    EXPECT_EQ(clockWord(SystemAddress::clockSecond), 59u);
    // The host clock is set 17 s ahead: only the roll-over shows it.
    panel->clock.set(localSeconds(2026, 5, 14, 10, 1, 16));
    panel->advance(990);
    EXPECT_EQ(clockWord(SystemAddress::clockSecond), 59u);
    panel->advance(10);   // the 60th tick
    EXPECT_EQ(clockWord(SystemAddress::clockMinute), 1u);
    EXPECT_EQ(clockWord(SystemAddress::clockSecond), 17u);
    EXPECT_EQ(clockWord(SystemAddress::clockDay), 14u);
    EXPECT_EQ(clockWord(SystemAddress::clockWeekday), 4u);   // a Thursday
}

// Host clock moves of more than 1792 s since the previous minute count as a
// jump, the first minute's since the tick was made (start-up): the schedules
// catch up after start-up at their first run, and not again at that minute.
TEST_F(SystemTickTest, TheMinuteReportsAClockJump)
{
    start();
    const AlarmBarState noBar;
    SystemTick tick = ownTick(noBar);
    struct Case {
        int64_t hostMove;   // [s] since the previous minute
        const char *reported;
    };
    const Case cases[] = {
        {60, "minute"},   // the first
        {60, "minute"},
        {3600, "minute jumped"},
        {-3600, "minute jumped"},
        {1792, "minute"},
        {1793, "minute jumped"},
    };
    for (const Case &c : cases) {
        panel->clock.set(panel->clock.now() + c.hostMove);
        endOfMinute();
        wakeUps.calls.clear();
        tick.run();
        EXPECT_EQ(wakeUps.calls, std::vector<std::string>{c.reported}) << c.hostMove;
    }
    wakeUps.calls.clear();
    tick.run();   // within the minute: nothing turns
    EXPECT_TRUE(wakeUps.calls.empty());
}

TEST_F(SystemTickTest, TheHourCounterCountsWhenMinuteThirtyBegins)
{
    start(localSeconds(2026, 5, 14, 10, 28, 59));
    const AlarmBarState noBar;
    SystemTick tick = ownTick(noBar);
    std::vector<uint32_t> counts;
    for (int minute = 29; minute <= 31; ++minute) {
        panel->clock.set(localSeconds(2026, 5, 14, 10, minute, 0));
        endOfMinute();
        tick.run();
        counts.push_back(clockWord(SystemAddress::hourCounter));
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 1, 1}));
}

TEST_F(SystemTickTest, TheDaylightSavingBitFollowsTheHostZone)
{
    const char *saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    start(localSeconds(2026, 1, 14, 10, 0, 0));
    block().setU32(SystemAddress::statusFlags, StatusFlag::soundEnabled);
    const AlarmBarState noBar;
    SystemTick tick = ownTick(noBar);
    tick.resyncClock();
    const uint32_t winter = clockWord(SystemAddress::statusFlags);
    panel->clock.set(localSeconds(2026, 7, 14, 10, 0, 0));
    tick.resyncClock();
    const uint32_t summer = clockWord(SystemAddress::statusFlags);
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(winter, StatusFlag::soundEnabled);
    EXPECT_EQ(summer, StatusFlag::soundEnabled | StatusFlag::daylightSaving);
}

// Waiting entries of the delayed-action table wake their task every tick.
TEST_F(SystemTickTest, DelayedActionsWakeTheirTask)
{
    start();
    const AlarmBarState noBar;
    SystemTick tick = ownTick(noBar);
    tick.run();
    EXPECT_TRUE(wakeUps.calls.empty());
    context().delayedActions.registerKey(5)->countdown = 3;
    tick.run();
    EXPECT_EQ(wakeUps.calls, std::vector<std::string>{"delayed"});
}

TEST_F(SystemTickTest, HomeTimeoutReturnsToTheHomeScreenAfterItsSeconds)
{
    start();
    settings().setHomeTimeout(60);
    navigator().gotoLayer(3, DrawMode::full);
    panel->advance(60990 - 200);   // 60 ticks
    EXPECT_EQ(navigator().currentLayer(), 3u);
    panel->advance(200);           // the 61st at 61 s, and the redraw pass after it
    EXPECT_EQ(navigator().currentLayer(), 0u);
}

// The standby switch by standbyTimeout, held while the standby level word
// is above 1.
TEST_F(SystemTickTest, StandbyTimeoutSwitchesToTheLastLayer)
{
    struct Case {
        uint32_t timeout;   // [s]
        uint32_t level;     // the standby level word
        uint32_t layerAfter;
    };
    const Case cases[] = {
        {0, 1, 1},   // 0: never
        {10, 1, standbyLayer},
        {10, 2, 1},
    };
    for (const Case &c : cases) {
        start();
        settings().setStandbyTimeout(c.timeout);
        block().setU32(SystemAddress::standbyLevel, c.level);
        navigator().gotoLayer(1, DrawMode::full);
        panel->advance(300000);
        EXPECT_EQ(navigator().currentLayer(), c.layerAfter) << c.timeout << " " << c.level;
    }
}

// The saver starts over the standby layer after its seconds; a touch ends it.
TEST_F(SystemTickTest, ScreenSaverStartsAfterItsSecondsAndATouchEndsIt)
{
    start();
    settings().setScreenSaverTimeout(5);
    settings().setScreenSaverKind(2);
    navigator().gotoLayer(1, DrawMode::full);
    const AlarmBarState noBar;
    SystemTick tick = ownTick(noBar);
    for (int k = 0; k < 5; ++k)
        tick.run();
    EXPECT_EQ(idle().screenSaverMode, 0u);
    tick.run();   // the sixth second sees 5 idle seconds
    EXPECT_EQ(idle().screenSaverMode, 3u);
    const RedrawEntry posted = context().redrawQueue.entry(0);
    EXPECT_EQ(posted.requestType, RequestType::startScreenSaver);
    EXPECT_EQ(posted.layerIndex, standbyLayer);
    EXPECT_EQ(posted.drawMode, DrawMode::enterQuiet);
    EXPECT_EQ(panel->project->touchTask().run(), 200) << "the touch task polls less while the saver runs";

    panel->project->touch().pressTouch(QPoint(5, 5));
    panel->project->touchTask().run();
    EXPECT_EQ(idle().screenSaverMode, 0u);
    EXPECT_EQ(idle().saverIdle, 0u);
    panel->project->touch().releaseTouch();
    EXPECT_EQ(panel->project->touchTask().run(), 25);
}

// The alarm bar ends a running saver (back to the screen's return screen)
// and keeps the idle counters at 0; a pop-up only stops the counting.
TEST_F(SystemTickTest, AlarmBarAndPopupsHoldTheIdleRules)
{
    start();
    settings().setHomeTimeout(2);
    navigator().gotoLayer(1, DrawMode::full);
    layer(1).setReturnLayer(3);
    AlarmBarState bar;
    bar.shown = 1;
    SystemTick tick = ownTick(bar);
    idle().screenSaverMode = 3;
    idle().homeIdle = 2;
    tick.run();
    EXPECT_EQ(idle().screenSaverMode, 0u);
    EXPECT_EQ(idle().homeIdle, 0u);
    EXPECT_EQ(context().redrawQueue.entry(0).layerIndex, 3u);
    EXPECT_EQ(context().redrawQueue.entry(0).drawMode, DrawMode::full);

    bar.shown = 0;
    navigator().gotoLayer(popupLayer, DrawMode::full);
    for (int k = 0; k < 5; ++k)
        tick.run();
    EXPECT_EQ(idle().homeIdle, 0u);
    EXPECT_EQ(context().redrawQueue.entry(0).requestType, RequestType::end) << "nothing posted";
}

// A granted level runs out accessTimeout seconds after the last second in
// which a screen asking for it, or a pop-up, was shown.
TEST_F(SystemTickTest, AccessLevelExpiresUnlessAProtectedScreenOrAPopupShows)
{
    struct Case {
        uint32_t shown;
        uint32_t ticks;
        int32_t levelAfter;
    };
    const Case cases[] = {
        {1, 2, 2},
        {1, 3, 0},
        {protectedLayer, 20, 2},
        {popupLayer, 20, 2},
    };
    for (const Case &c : cases) {
        start();
        settings().setAccessTimeout(3);
        navigator().login(2);
        navigator().gotoLayer(c.shown, DrawMode::full);
        for (uint32_t k = 0; k < c.ticks; ++k)
            panel->project->systemTick().run();
        EXPECT_EQ(navigator().grantedAccessLevel(), c.levelAfter) << c.shown << " " << c.ticks;
    }
    // Leaving the protected screen, the countdown starts from the top.
    navigator().gotoLayer(1, DrawMode::full);
    for (int k = 0; k < 2; ++k)
        panel->project->systemTick().run();
    EXPECT_EQ(navigator().accessCountdown(), 1u);
    panel->project->systemTick().run();
    EXPECT_EQ(navigator().grantedAccessLevel(), 0);
    EXPECT_EQ(navigator().accessCountdown(), 0u);
}

} // namespace
} // namespace vela
