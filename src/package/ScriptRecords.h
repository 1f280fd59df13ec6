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
//
// Script commands: the 32-byte records of "scriptcmd.dat" (a packed member).
//   opcode         ScriptOpcode code
//   commandFlags   CommandFlag bits (signed, float arithmetic)
//   immediateA..C  the constants of operands A, B, C; A is also the fill
//                  byte, copy length, layer, selector and sound code, B the
//                  fill count
//   addressA..C    the 16-bit addresses (or register numbers) of A, B, C
//   kindA..C       the operand kinds (OperandKind)
//   bitA..C        the bit numbers of bit operands
//   textLength     bytes copied at most when A is a text
//   jumpDistance   addressC read signed: the jump of opcodes 3 and 44
//   elseDistance   kindC read signed: the jump of opcode 44 when B is 0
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

// Script command: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_SCRIPT_COMMAND_FIELDS(F, T) \
    F(opcode,       Opcode,       0,  uint16_t, 1, Number) \
    F(commandFlags, CommandFlags, 2,  uint16_t, 1, Number) \
    F(immediateA,   ImmediateA,   4,  uint32_t, 1, Number) \
    F(immediateB,   ImmediateB,   8,  uint32_t, 1, Number) \
    F(immediateC,   ImmediateC,   12, uint32_t, 1, Number) \
    F(addressA,     AddressA,     16, uint16_t, 1, Number) \
    F(addressB,     AddressB,     18, uint16_t, 1, Number) \
    F(addressC,     AddressC,     20, uint16_t, 1, Number) \
    F(kindA,        KindA,        22, uint16_t, 1, Number) \
    F(kindB,        KindB,        24, uint16_t, 1, Number) \
    F(kindC,        KindC,        26, uint16_t, 1, Number) \
    F(bitA,         BitA,         28, uint8_t,  1, Number) \
    F(bitB,         BitB,         29, uint8_t,  1, Number) \
    F(bitC,         BitC,         30, uint8_t,  1, Number) \
    F(textLength,   TextLength,   31, uint8_t,  1, Number) \
    F(jumpDistance, JumpDistance, 20, int16_t,  1, Number) \
    F(elseDistance, ElseDistance, 26, int16_t,  1, Number)

namespace vela {

constexpr size_t scriptRecordSize = 192;
constexpr size_t scriptCommandSize = 32;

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

// A script header in place in the loaded script.dat (see BasicRecord).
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

inline constexpr RecordField scriptCommandFieldList[] = {VELA_SCRIPT_COMMAND_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable scriptCommandFields(scriptCommandFieldList, scriptCommandSize);
static_assert(scriptCommandFields.fitsRecord(), "command fields lie inside the 32-byte record");

namespace CommandOffset {
VELA_SCRIPT_COMMAND_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace CommandOffset

namespace CommandFlag {
constexpr uint16_t signedArithmetic = 0x40;
constexpr uint16_t floatArithmetic = 0x80;
} // namespace CommandFlag

// Operand kinds: the value type codes 1..11 and 13 (a text: the operand is
// its address), or one of these.
namespace OperandKind {
constexpr uint16_t text = 13;
constexpr uint16_t immediate = 0x2000;
constexpr uint16_t registerNumber = 0x4000;
constexpr uint16_t indirect = 0x8000;   // plus a value type code 1..11
} // namespace OperandKind

namespace ScriptOpcode {
constexpr uint16_t fill = 1;
constexpr uint16_t copy = 2;
constexpr uint16_t jump = 3;
constexpr uint16_t move = 6;
constexpr uint16_t tone = 7;
constexpr uint16_t end = 8;
constexpr uint16_t showLayer = 9;
constexpr uint16_t setLevel = 10;
constexpr uint16_t equal = 16;
constexpr uint16_t less = 17;
constexpr uint16_t lessEqual = 18;
constexpr uint16_t greater = 19;
constexpr uint16_t greaterEqual = 20;
constexpr uint16_t notEqual = 21;
constexpr uint16_t bitNot = 22;
constexpr uint16_t add = 32;
constexpr uint16_t sub = 33;
constexpr uint16_t mul = 34;
constexpr uint16_t div = 35;
constexpr uint16_t mod = 36;
constexpr uint16_t bitAnd = 37;
constexpr uint16_t bitOr = 38;
constexpr uint16_t bitXor = 39;
constexpr uint16_t shiftLeft = 40;
constexpr uint16_t shiftRight = 41;
constexpr uint16_t logicalOr = 42;
constexpr uint16_t logicalAnd = 43;
constexpr uint16_t branch = 44;
constexpr uint16_t floatToInt = 46;
constexpr uint16_t intToFloat = 47;
constexpr uint16_t background = 80;
constexpr uint16_t store = 81;
constexpr uint16_t sound = 82;
constexpr uint16_t stopSounds = 83;
} // namespace ScriptOpcode

// A command in place in the loaded scriptcmd.dat (see BasicRecord).
template <typename Byte>
class BasicScriptCommand : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_SCRIPT_COMMAND_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_SCRIPT_COMMAND_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

using ScriptCommand = BasicScriptCommand<uint8_t>;
using ConstScriptCommand = BasicScriptCommand<const uint8_t>;

} // namespace vela
