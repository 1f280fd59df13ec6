/*
 * Runs alarm groups as a polled state machine: initAlarms loads each group's run state from the
 * project tables, then every evaluateAlarms pass compares the enabled conditions with the active
 * bits and turns differences into come and go. A come appends a log entry and stores its id in the
 * group's lastId; the later go uses that id to find the entry again. At the end of each group's
 * turn, reportGroup writes log entries not yet reported into the report text. Until initAlarms has
 * run there are no groups, so a pass does nothing. Acknowledging changes log entries only, never
 * the active bits.
 */
#include "data/Alarming.h"

#include "data/Conditions.h"
#include "data/ValueFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vela {
namespace {

// Bit i enables condition i, so a fresh group evaluates all of its conditions.
constexpr uint32_t allEnabled = 0xFFFFFFFF;
constexpr size_t networkTextLength = 20;          // text bytes of a network alarm record

// The report class of a priority: 0..15, 16..99, 100..255.
size_t priorityClass(uint8_t priority)
{
    // The result indexes lastReport and the record's report periods, so it must stay within 0..2.
    return priority < 16 ? 0 : priority < 100 ? 1 : 2;
}

// The block address of an indirect alarm text "%[ddddd]", or -1 when the
// text has another form.
int32_t indirectAddress(const uint8_t *text)
{
    // The checks run left to right and stop at the first mismatch, so a shorter text is refused at
    // its NUL.
    if (text[0] != '%' || text[1] != '[' || text[7] != ']')
        return -1;
    int32_t address = 0;
    for (int k = 2; k < 7; ++k) {
        if (text[k] < '0' || text[k] > '9')
            return -1;
        address = address * 10 + (text[k] - '0');
    }
    // Five digits give at most 99999, which fits easily: "%[01234]" gives 1234. The caller still
    // has to check the range.
    return address;
}

// True when a whole network alarm record at `address` lies inside the block
// (in 64 bits, so that an address near 2^32 does not wrap).
bool recordInside(uint64_t address)
{
    return address + networkAlarmSize <= SystemBlock::size;
}

} // namespace

// Conditions whose active bit is already set in the package make no new entry while they stay
// true, although the log starts empty.
void Alarming::initAlarms()
{
    log.clear();
    // The log stays below this size because come discards entries first, so push_back never has to
    // reallocate.
    log.reserve(logCapacity);
    nextAlarmId = 0;
    beepCount = 0;
    report.clear();
    bar = {};
    groups.assign(project.alarmCount(), GroupState{});
    for (uint32_t g = 0; g < groups.size(); ++g) {
        // The run-state words start as the package holds them.
        const ConstAlarmRecord record = *project.alarm(g);
        GroupState &state = groups[g];
        for (unsigned i = 0; i < maxAlarmConditions; ++i) {
            state.lastId[i] = record.lastAlarmId(i);
            state.inputCounter[i] = record.condition(i).conditionState();
        }
        state.active = record.activeBits();
        // If the loaded active and previous bits differ, the first pass returns true even when no
        // condition changes.
        state.previousActive = record.previousActiveBits();
        for (unsigned c = 0; c < 3; ++c)
            state.lastReport[c] = record.lastReportTimes(c);
        state.reportPending = record.groupOptions() & AlarmGroupOption::reportPending;
        state.enable = allEnabled;
    }
    if (const std::optional<ConstAlarmRecord> first = project.alarm(0))
        bar.infoLayer = first->infoLayer();
}

// The time is read once, so all entries and reports of one pass carry the same second.
bool Alarming::evaluateAlarms()
{
    const uint32_t now = uint32_t(clock.now());
    bool changed = false;
    for (uint32_t g = 0; g < groups.size(); ++g) {
        const ConstAlarmRecord record = *project.alarm(g);
        GroupState &state = groups[g];
        state.cameOrWent = false;
        // The clamp keeps i inside the per-condition arrays of GroupState, whatever count the
        // record holds.
        const uint32_t count = std::min(record.conditionCount(), maxAlarmConditions);
        // The |= evaluates each enabled condition even after one has changed; a short-circuiting
        // || would skip the rest. A disabled condition neither comes nor goes, so its active bit
        // stays frozen until it is enabled again.
        for (uint32_t i = 0; i < count; ++i)
            if (state.enable & (1u << i))
                changed |= evaluateCondition(g, record, i, now);
        // This has to follow the group's conditions, because it depends on the cameOrWent they set
        // in this pass.
        reportGroup(g, record, now);
        if (state.active != state.previousActive) {
            state.previousActive = state.active;
            changed = true;
        }
    }
    return changed;
}

bool Alarming::reportsByPeriod() const
{
    // The same two switches gate reportGroup, so both places must change together.
    if (!(settings.panelFlags() & PanelFlag::alarmOption))
        return false;
    for (uint32_t g = 0; g < groups.size(); ++g)
        if (project.alarm(g)->groupOptions() & AlarmGroupOption::report)
            return true;
    return false;
}

// One condition: true when its alarm came or went.
bool Alarming::evaluateCondition(uint32_t g, const ConstAlarmRecord &record, uint32_t i, uint32_t now)
{
    GroupState &state = groups[g];
    const uint32_t mask = 1u << i;
    const ConstObjectRecord condition = record.condition(i);
    if (record.alarmOptions(i) & AlarmOption::networkInput) {
        // Each new notification (a changed update counter) gives one entry,
        // which goes at the next pass. A record outside the block never notifies.
        const uint64_t address = condition.valueAddress();
        if (!recordInside(address))
            return false;
        // Just the low byte is kept and compared. A step from 255 to 256 is seen as 255 to 0 and
        // still counts as a change.
        const uint8_t counter = uint8_t(systemBlock.u32(uint32_t(address + NetworkAlarmOffset::updateCounter)));
        if (counter != state.inputCounter[i]) {
            state.inputCounter[i] = counter;
            state.active &= ~mask;
            come(g, record, i, now);
            return true;
        }
        // With an unchanged counter, a set bit means the entry came on an earlier pass. Counter 5
        // to 6 gives a come, the next pass a go, and later passes nothing until the counter moves.
        if (state.active & mask) {
            go(g, record, i, now);
            return true;
        }
        return false;
    }
    // Only a difference between the result and the active bit acts, so a condition that stays true
    // makes one entry, not one per pass.
    const bool isTrue = conditionTrue(condition);
    if (isTrue && !(state.active & mask)) {
        come(g, record, i, now);
        return true;
    }
    if (!isTrue && (state.active & mask)) {
        go(g, record, i, now);
        return true;
    }
    return false;
}

// The right operand is read with the left operand's type, and compared as
// conditions compare; any type that is no operand compares 0 with 0.
bool Alarming::conditionTrue(const ConstObjectRecord &condition) const
{
    const uint8_t type = condition.valueType();
    const ValueTypeInfo info = valueTypeInfo(type);
    // With both operands left at 0, equal, lessOrEqual, greaterOrEqual and noBits are true and the
    // other operators false. The group operator is false for any operands, since compareValues
    // does not know it.
    uint32_t left = 0, right = 0;
    if (info.isOperand) {
        left = uint32_t(systemBlock.readValue(condition.valueAddress(), type, condition.bitNumber()));
        right = (condition.flags() & ConditionFlag::compareConstant)
            ? extendValue(condition.compareValue(), info)
            : uint32_t(systemBlock.readValue(condition.valueAddress2(), type, condition.bitNumber2()));
    }
    return compareValues(condition.conditionOperator(), left, type, right, type);
}

// Callers make sure the condition is enabled and, for a network input, that its record lies inside
// the block.
void Alarming::come(uint32_t g, const ConstAlarmRecord &record, uint32_t i, uint32_t now)
{
    GroupState &state = groups[g];
    state.active |= 1u << i;
    state.cameOrWent = true;
    // At 2016 entries the oldest 32 go, leaving 1984, and the new one makes 1985. This shifts log
    // positions and invalidates pointers to entries, so neither may be held across a come.
    if (log.size() >= discardAt)
        log.erase(log.begin(), log.begin() + discardCount);
    bar.atTop = record.barAtTop();

    AlarmEntry entry;
    entry.group = uint8_t(g);
    entry.condition = uint8_t(i);
    entry.id = nextAlarmId++;
    // go finds the entry through this id rather than its position, which a discard would change.
    state.lastId[i] = entry.id;
    entry.options = record.alarmOptions(i);
    const ConstObjectRecord condition = record.condition(i);
    entry.colour = condition.colour();
    if (entry.options & AlarmOption::networkInput) {
        // evaluateCondition checked that the record lies inside the block.
        const uint32_t address = condition.valueAddress();
        entry.priority = uint8_t(systemBlock.u32(address + NetworkAlarmOffset::priority));
        entry.value = systemBlock.u32(address + NetworkAlarmOffset::value);
        // Network time counts from networkTimeBase; adding it gives seconds since 1970. announce
        // and announceGo subtract it again.
        entry.comeTime = uint32_t(systemBlock.u32(address + NetworkAlarmOffset::time) + networkTimeBase);
        std::memcpy(entry.text.data(), systemBlock.data() + address + NetworkAlarmOffset::text,
                    networkTextLength + 2);   // the text and its 16-bit word
    } else {
        entry.priority = record.priority(i);
        entry.comeTime = now;
        // The left operand is read afresh and stored as raw bits; appendReport later formats them
        // with the record's value type.
        entry.value = uint32_t(systemBlock.readValue(condition.valueAddress(), condition.valueType(),
                                                     condition.bitNumber()));
        entryText(record, i, &entry);
    }
    log.push_back(entry);
    if ((entry.options & AlarmOption::networkOutput) && lonTransport())
        announce(record, i, entry);
    traceEvent("alarm come " + std::to_string(g) + " " + std::to_string(i));
}

// The alarm text, or the 32 bytes its "%[ddddd]" form names; an address of
// 65501 or more gives an empty text.
void Alarming::entryText(const ConstAlarmRecord &record, uint32_t i, AlarmEntry *entry) const
{
    const uint8_t *text = record.text(i);
    const int32_t address = indirectAddress(text);
    // Any text that is not a well-formed indirect address is copied as it stands. The entry's 33rd
    // byte is never written and stays the closing NUL.
    if (address < 0)
        std::memcpy(entry->text.data(), text, alarmTextLength);
    else if (uint32_t(address) < indirectTextLimit)
        std::memcpy(entry->text.data(), systemBlock.data() + address, alarmTextLength);
    static_assert(indirectTextLimit + alarmTextLength <= SystemBlock::size, "an indirect text lies inside the block");
}

bool Alarming::lonTransport() const
{
    return settings.protocolFlags() & (ProtocolFlag::lonFt | ProtocolFlag::lonIp);
}

// The alarm came: its output record tells the network.
void Alarming::announce(const ConstAlarmRecord &record, uint32_t i, const AlarmEntry &entry)
{
    // An output address outside the block skips the announcement; the log entry is kept all the
    // same.
    const uint64_t address = record.outputAddress(i);
    if (!recordInside(address))
        return;
    uint8_t *out = systemBlock.data() + address;
    writeField<uint32_t>(out, NetworkAlarmOffset::value, 1, 0, 1);
    // The 0..255 priority is reduced to four steps: 63 gives 0, 64 gives 1 and 200 gives 3.
    writeField<uint32_t>(out, NetworkAlarmOffset::priority, 1, 0, entry.priority >> 6);
    writeField<uint32_t>(out, NetworkAlarmOffset::time, 1, 0, uint32_t(entry.comeTime - networkTimeBase));
    writeField<uint32_t>(out, NetworkAlarmOffset::reserved, 1, 0, 0);
    const uint32_t counter = readField<uint32_t>(out, NetworkAlarmOffset::updateCounter, 1, 0);
    writeField<uint32_t>(out, NetworkAlarmOffset::updateCounter, 1, 0, counter + 1);
    std::memcpy(out + NetworkAlarmOffset::text, entry.text.data(), networkTextLength + 1);
    out[NetworkAlarmOffset::lastByte] = 0;
}

void Alarming::go(uint32_t g, const ConstAlarmRecord &record, uint32_t i, uint32_t now)
{
    GroupState &state = groups[g];
    state.active &= ~(1u << i);
    state.cameOrWent = true;
    // The entry may have been discarded from a full log. The active bit is cleared all the same,
    // so the condition can come again.
    if (AlarmEntry *entry = newestWithId(state.lastId[i])) {
        entry->goTime = now;
        // Clearing the mark lets the next report list the entry again, now with its reset time.
        entry->reported = false;
        // An acknowledged entry is passed over by barEntry, so such an alarm leaves the bar's
        // choice as soon as it goes.
        if (record.alarmOptions(i) & AlarmOption::acknowledgeOnGo)
            entry->acknowledgeTime = now;
    }
    if ((record.alarmOptions(i) & AlarmOption::networkOutput) && lonTransport())
        announceGo(record, i, now);
    traceEvent("alarm go " + std::to_string(g) + " " + std::to_string(i));
}

// The alarm went: its output record is cleared but for the counter and the time.
void Alarming::announceGo(const ConstAlarmRecord &record, uint32_t i, uint32_t now)
{
    const uint64_t address = record.outputAddress(i);
    if (!recordInside(address))
        return;
    uint8_t *out = systemBlock.data() + address;
    // The count is read before the fills and written back afterwards, so clearing the record
    // cannot restart it.
    const uint32_t counter = readField<uint32_t>(out, NetworkAlarmOffset::updateCounter, 1, 0);
    std::fill(out, out + 16, uint8_t(0));
    std::fill(out + 20, out + networkAlarmSize, uint8_t(0));
    writeField<uint32_t>(out, NetworkAlarmOffset::updateCounter, 1, 0, counter + 1);
    writeField<uint32_t>(out, NetworkAlarmOffset::time, 1, 0, uint32_t(now - networkTimeBase));
}

AlarmEntry *Alarming::newestWithId(uint32_t id)
{
    // The pointer returned is into the log vector and is good only until the next come.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

// A group in the report is written when an alarm of it came or went, or
// while its report is pending and a class's period has passed.
void Alarming::reportGroup(uint32_t g, const ConstAlarmRecord &record, uint32_t now)
{
    GroupState &state = groups[g];
    if (!(record.groupOptions() & AlarmGroupOption::report) || !(settings.panelFlags() & PanelFlag::alarmOption))
        return;
    bool due = state.cameOrWent;
    // Here the period must be exceeded: with a period of 60, 60 seconds are not enough but 61 are.
    // A period of 0 never makes a report due by itself.
    for (size_t c = 0; c < 3 && state.reportPending && !due; ++c) {
        const uint32_t period = record.reportPeriods(unsigned(c));
        due = period != 0 && period < now - state.lastReport[c];
    }
    if (!due)
        return;
    bool written = false;
    std::array<bool, 3> classWrote{};
    // The limit is the new text's: until its first entry, `report` still
    // holds the previous report.
    for (auto it = log.rbegin(); it != log.rend() && (!written || report.size() <= reportLimit); ++it) {
        if (it->group != g || it->reported)
            continue;
        const size_t c = priorityClass(it->priority);
        // A class still within its period is held back, even when another class made the report
        // due. Only the highest class, 0, asks for a later report by period; the others wait for
        // the next due one.
        if (now - state.lastReport[c] < record.reportPeriods(unsigned(c))) {
            if (c == 0)
                state.reportPending = true;
            continue;
        }
        // The old text is replaced only once there is an entry to write, so a pass that holds
        // everything back keeps the previous report.
        if (!written)
            report = "VelaPanel Alarmlist generated " + formatTimeStamp(now, record.groupOptions(), clock);
        appendReport(record, *it);
        it->reported = true;
        written = true;
        classWrote[c] = true;
    }
    if (!written)
        return;
    state.reportPending = false;
    // The times are stored after the walk. Stored inside it, the first entry of a class would
    // bring its elapsed time to 0 and hold back the rest of that class.
    for (size_t c = 0; c < 3; ++c)
        if (classWrote[c])
            state.lastReport[c] = now;
}

void Alarming::appendReport(const ConstAlarmRecord &record, const AlarmEntry &entry)
{
    const uint32_t dates = record.groupOptions();
    char priority[4];
    // Three digits and a NUL fill the buffer exactly: 7 becomes "007" and 255 is the largest
    // value.
    std::snprintf(priority, sizeof priority, "%03u", unsigned(entry.priority));
    report += "\r\n\r\nAlarm: ";
    report += entry.text.data();
    report += "\r\nTime: " + formatTimeStamp(entry.comeTime, dates, clock);
    // A time of 0 means the event has not happened, so its line is left out.
    if (entry.acknowledgeTime)
        report += "\r\nAck Time: " + formatTimeStamp(entry.acknowledgeTime, dates, clock);
    if (entry.goTime)
        report += "\r\nReset Time: " + formatTimeStamp(entry.goTime, dates, clock);
    report += "\r\nPriority: ";
    report += priority;
    report += "\r\nValue: " + formatCompactValue(record.condition(entry.condition).valueType(), entry.value);
}

int64_t Alarming::barEntry() const
{
    int64_t best = -1;
    for (int64_t k = int64_t(log.size()) - 1; k >= 0; --k) {
        const AlarmEntry &entry = log[size_t(k)];
        // The strict comparison lets the newest of equal priorities win: with 5, 3, 3 from oldest
        // to newest, position 2 is chosen and position 1 does not replace it.
        if (entry.acknowledgeTime == 0 && (best < 0 || entry.priority < log[size_t(best)].priority))
            best = k;
    }
    return best;
}

size_t Alarming::entryCount(uint32_t group) const
{
    return size_t(std::count_if(log.begin(), log.end(), [group](const AlarmEntry &e) { return e.group == group; }));
}

bool Alarming::countBeep()
{
    // The count before the increment runs from 0 to 32, so the 33rd call returns true and starts
    // over.
    const uint8_t before = beepCount++;
    if (before != 32)
        return false;
    beepCount = 0;
    return true;
}

void Alarming::acknowledge(AlarmEntry &entry, uint32_t now)
{
    entry.acknowledgeTime = now;
    // The entry will be listed again with its acknowledge time, but this does not make a report
    // due: that still takes a come, a go or a pending period.
    entry.reported = false;
    traceEvent("alarm ack " + std::to_string(entry.id));
}

void Alarming::acknowledgeEntry(uint32_t id)
{
    if (AlarmEntry *entry = newestWithId(id))
        acknowledge(*entry, uint32_t(clock.now()));
}

void Alarming::acknowledgeGroup(uint32_t group)
{
    const uint32_t now = uint32_t(clock.now());
    // Entries acknowledged earlier are included and get the new time too.
    for (AlarmEntry &entry : log)
        if (entry.group == group)
            acknowledge(entry, now);
}

void Alarming::setEnableBits(uint32_t group, uint32_t bits)
{
    // Active bits are left alone, so disabling a condition does not make its alarm go.
    if (group < groups.size())
        groups[group].enable = bits;
}

void Alarming::traceEvent(const std::string &event)
{
    // Trace output is optional; callers may pass events without checking for a trace first.
    if (trace)
        trace->traceEvent(TraceKind::alarms, event);
}

} // namespace vela
