// Event records: the 4160-byte records of "events.dat" (a packed member).
// Little-endian. An event is a short list of actions that a schedule or an
// event trigger performs; each action is an object record (type 19) kept in
// the event record itself:
//   eventName    name, zero-padded
//   actionCount  actions that follow, 0..32 (more are not read)
//   eventGroup   the schedule editor offers only events of a schedule's group
//   action j     an object record at eventActionOffset + 128 j
// The bytes 36..39 and 44..63 are not read.
#pragma once

#include "package/RecordFields.h"
#include "package/ScreenRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Event record: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_EVENT_FIELDS(F, T) \
    T(eventName, 0, 32) \
    F(actionCount, ActionCount, 32, uint32_t, 1, Number) \
    F(eventGroup,  EventGroup,  40, uint32_t, 1, Number)

namespace vela {

constexpr size_t eventRecordSize = 4160;
constexpr size_t eventActionOffset = 64;
constexpr uint32_t maxEventActions = 32;
static_assert(eventActionOffset + maxEventActions * objectRecordSize == eventRecordSize, "32 actions fill the record");

inline constexpr RecordField eventFieldList[] = {VELA_EVENT_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable eventFields(eventFieldList, eventRecordSize);
static_assert(eventFields.fitsRecord(), "event fields lie inside the 4160-byte record");

namespace EventOffset {
VELA_EVENT_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace EventOffset

// An event record in place in the loaded events.dat (see BasicRecord); the
// actions are only read, so the units get ConstEventRecord.
template <typename Byte>
class BasicEventRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_EVENT_FIELDS(VELA_GETTER, VELA_NO_TEXT)

    // The actions that exist: the stored count cut at 32.
    uint32_t actions() const { return std::min(actionCount(), maxEventActions); }
    BasicObjectRecord<Byte> action(uint32_t j) const
    {
        return BasicObjectRecord<Byte>(this->data() + eventActionOffset + j * objectRecordSize);
    }
};

using EventRecord = BasicEventRecord<uint8_t>;
using ConstEventRecord = BasicEventRecord<const uint8_t>;

} // namespace vela
