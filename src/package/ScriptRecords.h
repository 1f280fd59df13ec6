// Script headers: the 192-byte records of "script.dat" (a packed member).
// Little-endian. The commands themselves are in "scriptcmd.dat".
//   scriptName     name, zero-padded; after start-up its first bytes hold
//                  the run state seenSecond, runFlag and lastValue
//   seenSecond     the clock second last seen (trigger kind periodic)
//   runFlag        0xFFFF after a run-once script ran, or while a condition
//                  trigger holds
//   lastValue      the trigger value last seen (trigger kind valueChange)
//   trigger        a whole condition record (the object record layout, type
//                  14) at ScriptOffset::trigger; a value-change trigger uses
//                  only its valueAddress, bitNumber and valueType
//   triggerKind    TriggerKind code
//   firstCommand, commandCount  the script's run of scriptcmd.dat records
//   scriptOptions  ScriptOption bits
//   runPeriod      periodic: run every this many new seconds
//   secondCount    new seconds counted since the last run (run state)
//   scriptLayer    the layer of a layer-bound script
// The bytes 169..171, 174, 175 and 180..183 are not read.
#pragma once

#include "package/RecordFields.h"
#include "package/ScreenRecords.h"

#include <cstddef>
#include <cstdint>

// Script header: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_SCRIPT_FIELDS(F, T) \
    T(scriptName, 0, 32) \
    F(seenSecond,    SeenSecond,    0,   uint16_t, 1, Number) \
    F(runFlag,       RunFlag,       2,   uint16_t, 1, Number) \
    F(lastValue,     LastValue,     4,   uint32_t, 1, Number) \
    F(triggerKind,   TriggerKind,   160, uint32_t, 1, Number) \
    F(firstCommand,  FirstCommand,  164, uint32_t, 1, Number) \
    F(scriptOptions, ScriptOptions, 168, uint8_t,  1, Number) \
    F(runPeriod,     RunPeriod,     172, uint16_t, 1, Number) \
    F(secondCount,   SecondCount,   176, uint16_t, 1, Number) \
    F(scriptLayer,   ScriptLayer,   178, uint16_t, 1, Layer) \
    F(commandCount,  CommandCount,  184, uint32_t, 1, Number)

namespace vela {

constexpr size_t scriptRecordSize = 192;

inline constexpr RecordField scriptFieldList[] = {VELA_SCRIPT_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable scriptFields(scriptFieldList, scriptRecordSize);
static_assert(scriptFields.fitsRecord(), "script fields lie inside the 192-byte record");

namespace ScriptOffset {
VELA_SCRIPT_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
constexpr size_t trigger = 32;   // a condition record, objectRecordSize bytes
} // namespace ScriptOffset
static_assert(ScriptOffset::trigger + objectRecordSize == ScriptOffset::triggerKind, "trigger fills 32..159");

namespace TriggerKind {
constexpr uint32_t periodic = 0;
constexpr uint32_t valueChange = 1;
constexpr uint32_t whileTrue = 2;
constexpr uint32_t once = 3;
constexpr uint32_t always = 4;
constexpr uint32_t onBecomingTrue = 5;
} // namespace TriggerKind

namespace ScriptOption {
constexpr uint8_t layerBound = 0x04;   // runs only with scriptLayer
} // namespace ScriptOption

// A script header in place in scriptTable (see BasicRecord).
template <typename Byte>
class BasicScriptRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_SCRIPT_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_SCRIPT_FIELDS(VELA_SETTER, VELA_NO_TEXT)
    BasicObjectRecord<Byte> trigger() const { return BasicObjectRecord<Byte>(this->data() + ScriptOffset::trigger); }
};

using ScriptRecord = BasicScriptRecord<uint8_t>;
using ConstScriptRecord = BasicScriptRecord<const uint8_t>;

} // namespace vela
