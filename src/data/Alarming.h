// Alarming: the alarm groups of alarming.dat watched on every pass of the
// redraw task. A condition that becomes true makes an alarm come (an entry
// in the alarm log), one that becomes false makes it go (the entry gets its
// go time). Conditions can also follow network alarm records in the system
// block, and alarms can be announced in network alarm output records. The
// unit keeps the log, the groups' run state (the alarm records in the
// project tables stay as loaded), the report text, and the state of the
// alarm bar that the touch task reads. The bar and the alarm list are drawn
// by graphics/AlarmViews; the list's keys are the touch layer's
// (touch/AlarmKeys). docs/alarms.md describes the rules.
#pragma once

#include "data/HostClock.h"
#include "data/PanelTrace.h"
#include "data/SystemBlock.h"
#include "package/PanelSettings.h"
#include "package/ProjectTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vela {

// The alarm bar as the touch task and the system tick see it.
struct AlarmBarState {
    uint32_t shown = 0;       // non-zero while the bar is drawn over the screen
    uint32_t atTop = 0;       // 0 bottom, 1 top; other values stay put
    uint32_t alarm = 0;       // the alarm its information button opens
    uint32_t infoLayer = 0;   // the alarm information screen
};

// One entry of the alarm log.
struct AlarmEntry {
    uint8_t group = 0;
    uint8_t condition = 0;
    uint8_t priority = 0;          // 0 highest
    bool reported = false;         // written into the report text
    uint32_t comeTime = 0;         // [s since 1970]
    uint32_t acknowledgeTime = 0;  // 0 = not acknowledged
    uint32_t goTime = 0;           // 0 = still active
    uint32_t value = 0;            // the condition's value when it came (its 32 bits)
    uint32_t options = 0;          // the condition's alarmOptions (AlarmOption)
    uint32_t colour = 0;           // the condition's colour
    uint32_t id = 0;               // log identifier
    std::array<char, 33> text{};   // 32 text bytes and a NUL
};

class Alarming {
public:
    static constexpr size_t logCapacity = 2048;
    static constexpr size_t discardAt = 2016;     // a come with this many entries first drops
    static constexpr size_t discardCount = 32;    // the oldest
    static constexpr size_t reportLimit = 129024; // [characters] a report stops adding entries past this
    static constexpr uint32_t indirectTextLimit = 65501;   // %[ddddd] below this names a text

    // `project` gives the alarm records (read only); `systemBlock` the
    // values and the network alarm records; `settings` the LON bits of
    // protocolFlags and the report bit of panelFlags; `trace` (may be null)
    // gets "alarm come G I", "alarm go G I" and "alarm ack ID".
    Alarming(const ProjectTables &project, SystemBlock &systemBlock, const PanelSettings &settings,
             const HostClock &clock, PanelTrace *trace)
        : project(project), systemBlock(systemBlock), settings(settings), clock(clock), trace(trace)
    {
    }

    // Start-up, when the project has alarms: an empty log, the information
    // screen of the first record, every condition enabled.
    void initAlarms();
    // One pass over every group: true when an alarm came or went or a
    // group's active bits changed.
    bool evaluateAlarms();
    // Whether a group reports its alarms after set periods of the clock: an
    // evaluation then also depends on the time, not only on the values.
    bool reportsByPeriod() const;

    // The log, oldest first.
    size_t logCount() const { return log.size(); }
    const AlarmEntry &entry(size_t k) const { return log[k]; }
    // The unacknowledged entry the bar shows: the lowest priority, the newest
    // of equals; -1 when every entry is acknowledged.
    int64_t barEntry() const;
    AlarmBarState &barState() { return bar; }
    const AlarmBarState &barState() const { return bar; }
    // Counts one drawing of the bar; true on every 33rd, when it may beep.
    bool countBeep();

    uint32_t groupCount() const { return uint32_t(groups.size()); }
    // Entries of `group` in the log.
    size_t entryCount(uint32_t group) const;
    uint32_t activeBits(uint32_t group) const { return group < groups.size() ? groups[group].active : 0; }
    uint32_t enableBits(uint32_t group) const { return group < groups.size() ? groups[group].enable : 0; }

    // The dialog keys' changes. The newest entry with identifier `id`, or
    // every entry of `group`, acknowledged now (the reported mark cleared).
    void acknowledgeEntry(uint32_t id);
    void acknowledgeGroup(uint32_t group);
    void setEnableBits(uint32_t group, uint32_t bits);

    // The alarm report: kept in memory, read by nobody in the panel.
    const std::string &reportText() const { return report; }

private:
    // A group's run state, beside its record.
    struct GroupState {
        std::array<uint32_t, maxAlarmConditions> lastId{};
        std::array<uint8_t, maxAlarmConditions> inputCounter{};   // a network input's last update
        uint32_t active = 0;
        uint32_t previousActive = 0;
        std::array<uint32_t, 3> lastReport{};
        uint32_t enable = 0;
        bool reportPending = false;
        bool cameOrWent = false;   // in this pass
    };

    bool evaluateCondition(uint32_t g, const ConstAlarmRecord &record, uint32_t i, uint32_t now);
    bool conditionTrue(const ConstObjectRecord &condition) const;
    void come(uint32_t g, const ConstAlarmRecord &record, uint32_t i, uint32_t now);
    void go(uint32_t g, const ConstAlarmRecord &record, uint32_t i, uint32_t now);
    void entryText(const ConstAlarmRecord &record, uint32_t i, AlarmEntry *entry) const;
    void announce(const ConstAlarmRecord &record, uint32_t i, const AlarmEntry &entry);
    void announceGo(const ConstAlarmRecord &record, uint32_t i, uint32_t now);
    bool lonTransport() const;
    void reportGroup(uint32_t g, const ConstAlarmRecord &record, uint32_t now);
    void appendReport(const ConstAlarmRecord &record, const AlarmEntry &entry);
    AlarmEntry *newestWithId(uint32_t id);
    void acknowledge(AlarmEntry &entry, uint32_t now);
    void traceEvent(const std::string &event);

    const ProjectTables &project;
    SystemBlock &systemBlock;
    const PanelSettings &settings;
    const HostClock &clock;
    PanelTrace *const trace;

    std::vector<AlarmEntry> log;   // oldest first, at most logCapacity
    std::vector<GroupState> groups;
    uint32_t nextAlarmId = 0;
    uint8_t beepCount = 0;
    AlarmBarState bar;
    std::string report;
};

} // namespace vela
