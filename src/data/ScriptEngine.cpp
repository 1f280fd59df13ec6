#include "data/ScriptEngine.h"

#include "data/Conditions.h"
#include "data/ValueOperation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace vela {

namespace {

bool isSigned(uint16_t flags) { return flags & CommandFlag::signedArithmetic; }
bool isFloat(uint16_t flags) { return flags & CommandFlag::floatArithmetic; }

// Opcodes 17..20: a < b, a <= b, a > b, a >= b in the command's mode.
template <typename T>
bool ordered(uint16_t opcode, T a, T b)
{
    switch (opcode) {
    case ScriptOpcode::less: return a < b;
    case ScriptOpcode::lessEqual: return a <= b;
    case ScriptOpcode::greater: return a > b;
    default: return a >= b;
    }
}

// Opcodes 16..21. Equality compares the bit patterns whatever the flags.
bool compare(uint16_t opcode, uint32_t a, uint32_t b, uint16_t flags)
{
    if (opcode == ScriptOpcode::equal)
        return a == b;
    if (opcode == ScriptOpcode::notEqual)
        return a != b;
    if (isFloat(flags))
        return ordered(opcode, floatFromBits(a), floatFromBits(b));
    if (isSigned(flags))
        return ordered(opcode, int32_t(a), int32_t(b));
    return ordered(opcode, a, b);
}

// Opcodes 35 and 36 on integers; none (RA stays) when b is 0.
std::optional<uint32_t> divide(uint16_t opcode, uint32_t a, uint32_t b, bool signedMode)
{
    if (b == 0)
        return std::nullopt;
    return opcode == ScriptOpcode::div ? integerQuotient(a, b, signedMode) : integerRemainder(a, b, signedMode);
}

// Opcodes 32..36 in floating point; none for a division by 0 (bit pattern).
std::optional<uint32_t> floatArithmetic(uint16_t opcode, uint32_t a, uint32_t b)
{
    const float x = floatFromBits(a);
    const float y = floatFromBits(b);
    switch (opcode) {
    case ScriptOpcode::add: return bitsFromFloat(x + y);
    case ScriptOpcode::sub: return bitsFromFloat(x - y);
    case ScriptOpcode::mul: return bitsFromFloat(x * y);
    default:
        if (b == 0)
            return std::nullopt;
        return bitsFromFloat(opcode == ScriptOpcode::div ? x / y : std::fmod(x, y));
    }
}

// Opcodes 22 and 32..41: the new value of RA, or none to leave it.
std::optional<uint32_t> arithmetic(uint16_t opcode, uint32_t a, uint32_t b, uint16_t flags)
{
    if (opcode >= ScriptOpcode::add && opcode <= ScriptOpcode::mod && isFloat(flags))
        return floatArithmetic(opcode, a, b);
    switch (opcode) {
    case ScriptOpcode::bitNot: return ~b;
    case ScriptOpcode::add: return a + b;   // unsigned: wraps, the same bits as signed
    case ScriptOpcode::sub: return a - b;
    case ScriptOpcode::mul: return a * b;
    case ScriptOpcode::div:
    case ScriptOpcode::mod: return divide(opcode, a, b, isSigned(flags));
    case ScriptOpcode::bitAnd: return a & b;
    case ScriptOpcode::bitOr: return a | b;
    case ScriptOpcode::bitXor: return a ^ b;
    case ScriptOpcode::shiftLeft: return a << (b & 31);
    case ScriptOpcode::shiftRight:
        return isSigned(flags) ? uint32_t(int32_t(a) >> (b & 31)) : a >> (b & 31);
    default: return std::nullopt;
    }
}

// Opcode 46: truncation toward zero, saturated at the ends of the target
// range (the plain conversion is undefined there); NaN gives 0.
uint32_t floatToInteger(uint32_t bits, bool signedMode)
{
    const double value = floatFromBits(bits);
    if (std::isnan(value))
        return 0;
    if (signedMode) {
        if (value <= -2147483648.0)
            return uint32_t(std::numeric_limits<int32_t>::min());
        if (value >= 2147483647.0)
            return uint32_t(std::numeric_limits<int32_t>::max());
        return uint32_t(int32_t(value));
    }
    if (value <= 0.0)
        return 0;
    return value >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : uint32_t(value);
}

uint32_t integerToFloat(uint32_t value, bool signedMode)
{
    return bitsFromFloat(signedMode ? float(int32_t(value)) : float(value));
}

// "snd" + the four 4-bit groups of the low 16 bits (most significant first),
// each added to '0', + ".qvs": 0x46490001 gives "snd0001.qvs".
std::string memberSoundName(uint32_t code)
{
    std::string name = "snd";
    for (int shift = 12; shift >= 0; shift -= 4)
        name += char('0' + ((code >> shift) & 0xF));
    return name + ".qvs";
}

constexpr uint32_t memberSoundMarker = 0x4649;   // high 16 bits of a sound code naming a member
constexpr uint32_t largestIndirectAddress = 0xFFFF;
constexpr uint32_t indirectOutOfRange = 2;        // what an operand through a too-large pointer reads

// The value types an operand reads and writes in the system block.
bool isBlockType(uint16_t type)
{
    return valueTypeInfo(type).isScriptOperand;
}

bool isByteKind(uint16_t type)
{
    const ValueTypeInfo info = valueTypeInfo(type);
    return info.isScriptOperand && info.width == 1;
}

} // namespace

struct ScriptEngine::Run {
    explicit Run(const uint8_t *command) : command(command) {}

    uint32_t reg(uint32_t n) const { return n < registerCount ? registers[n] : 0; }
    void setReg(uint32_t n, uint32_t value)
    {
        if (n < registerCount)
            registers[n] = value;   // a register above 34 is dropped
    }

    std::array<uint32_t, registerCount> registers{};
    ConstScriptCommand command;
};

// What a command asks of the loop: go on (after `distance` more commands),
// or finish with `result`.
struct ScriptEngine::Step {
    bool finished = false;
    int32_t result = 0;
    int32_t distance = 0;
};

ScriptEngine::ScriptEngine(uint8_t *headers, size_t headerBytes, const uint8_t *commands, size_t commandBytes,
                           SystemBlock &systemBlock, ScriptEffects &effects, PanelTrace *trace)
    : headers(headers), count(uint32_t(std::min<size_t>(headerBytes / scriptRecordSize, UINT32_MAX))),
      commands(commands), commandBytes(commands ? commandBytes : 0), systemBlock(systemBlock), effects(effects),
      trace(trace)
{
}

void ScriptEngine::primeScripts()
{
    for (uint32_t k = 0; k < count; ++k) {
        const ScriptRecord script(headers + size_t(k) * scriptRecordSize);
        std::memset(script.data(), 0, ScriptOffset::trigger);
        switch (script.triggerKind()) {
        case TriggerKind::periodic:
            script.setSeenSecond(uint16_t(systemBlock.u32(SystemAddress::clockSecond)));
            script.setSecondCount(script.runPeriod());   // runs at its first offer
            break;
        case TriggerKind::valueChange:
            script.setLastValue(triggerValue(script));
            break;
        default:
            break;   // the condition kinds start with runFlag 0, zeroed above
        }
    }
}

int32_t ScriptEngine::runScript(uint32_t index)
{
    commandsRun = 0;
    if (index >= count)
        return notFired;
    const ScriptRecord script(headers + size_t(index) * scriptRecordSize);
    if (!triggerFires(script))
        return notFired;
    const int32_t result = execute(script);
    if (trace)
        trace->traceEvent(TraceKind::scripts, "script " + std::to_string(index) + ' ' + std::to_string(result));
    return result;
}

bool ScriptEngine::triggerFires(const ScriptRecord &script)
{
    uint8_t *const trigger = script.data() + ScriptOffset::trigger;
    switch (script.triggerKind()) {
    case TriggerKind::periodic:
        return periodDue(script);
    case TriggerKind::valueChange: {
        const uint32_t value = triggerValue(script);
        if (value == script.lastValue())
            return false;
        script.setLastValue(value);
        return true;
    }
    case TriggerKind::whileTrue: {
        const bool holds = evaluateCondition(trigger, systemBlock) != 0;
        script.setRunFlag(holds ? 0xFFFF : 0);
        return holds;
    }
    case TriggerKind::onBecomingTrue:
        if (!evaluateCondition(trigger, systemBlock)) {
            script.setRunFlag(0);
            return false;
        }
        [[fallthrough]];
    case TriggerKind::once:
        if (script.runFlag() != 0)
            return false;
        script.setRunFlag(0xFFFF);
        return true;
    case TriggerKind::always:
        return true;
    default:
        return false;
    }
}

// Counts a new clock second; due once runPeriod of them were counted.
bool ScriptEngine::periodDue(const ScriptRecord &script)
{
    const uint16_t second = uint16_t(systemBlock.u32(SystemAddress::clockSecond));
    if (second != script.seenSecond()) {
        script.setSecondCount(uint16_t(script.secondCount() + 1));
        script.setSeenSecond(second);
    }
    if (script.secondCount() < script.runPeriod())
        return false;
    script.setSecondCount(0);
    return true;
}

// The value a value-change trigger watches: a bit, the byte or 16-bit word
// of an operand type (sign-extended), or a 32-bit word.
uint32_t ScriptEngine::triggerValue(const ScriptRecord &script) const
{
    const ObjectRecord trigger = script.trigger();
    const ValueTypeInfo info = valueTypeInfo(trigger.valueType());
    int type = ValueType::signed32;
    if (trigger.valueType() == ValueType::singleBit)
        type = ValueType::singleBit;
    else if (info.isOperand && info.width == 1)
        type = ValueType::signed8;
    else if (info.isOperand && info.width == 2)
        type = ValueType::signed16;
    return uint32_t(systemBlock.readValue(trigger.valueAddress(), type, trigger.bitNumber()));
}

int32_t ScriptEngine::execute(const ScriptRecord &script)
{
    const uint64_t first = script.firstCommand();
    const uint64_t end = first + script.commandCount();
    uint64_t index = first;
    Run run(commands);   // the registers live for this run only
    while (commandsRun < instructionLimit && index < end) {
        if ((index + 1) * scriptCommandSize > commandBytes)
            return 0;   // the command would lie past the end of scriptcmd.dat
        run.command = ConstScriptCommand(commands + index * scriptCommandSize);
        ++commandsRun;
        const Step step = perform(run);
        if (step.finished)
            return step.result;
        const int64_t next = int64_t(index) + step.distance + 1;
        if (next < int64_t(first) || uint64_t(next) >= end)
            return 0;   // a jump out of the script ends it
        index = uint64_t(next);
    }
    return 0;
}

ScriptEngine::Step ScriptEngine::perform(Run &run)
{
    const uint16_t opcode = run.command.opcode();
    if (opcode >= ScriptOpcode::equal && opcode <= ScriptOpcode::logicalAnd) {
        performRegisterOp(run);
        return {};
    }
    switch (opcode) {
    case ScriptOpcode::fill:
    case ScriptOpcode::copy:
    case ScriptOpcode::move:
    case ScriptOpcode::setLevel:
    case ScriptOpcode::floatToInt:
    case ScriptOpcode::intToFloat:
    case ScriptOpcode::store:
        performMemory(run);
        return {};
    default:
        return performControl(run);
    }
}

ScriptEngine::Step ScriptEngine::performControl(Run &run)
{
    const ConstScriptCommand &command = run.command;
    switch (command.opcode()) {
    case ScriptOpcode::jump:
        return {false, 0, command.jumpDistance()};
    case ScriptOpcode::branch:
        return {false, 0, operandB(run) != 0 ? command.jumpDistance() : command.elseDistance()};
    case ScriptOpcode::tone: {
        const int32_t hz = int32_t(operandA(run));
        const int32_t ms = int32_t(operandB(run));
        if (hz >= 20 && hz <= 4000 && (ms == 0 || ms == -1 || (ms >= 10 && ms <= 15000)))
            effects.playTone(uint32_t(hz), uint32_t(ms));
        return {};
    }
    case ScriptOpcode::end:
        return {true, 0, 0};
    case ScriptOpcode::showLayer:
        return {true, int32_t(layerRequest + command.immediateA()), 0};
    case ScriptOpcode::background: {
        const uint8_t number = uint8_t(operandA(run));
        systemBlock.setU32(SystemAddress::selectedBackground, number);
        return {true, effects.selectBackground(number), 0};
    }
    case ScriptOpcode::sound:
        sound(command.immediateA());
        return {};
    case ScriptOpcode::stopSounds:
        effects.stopAllSounds();
        return {};
    default:
        return {};   // no operation
    }
}

// Opcodes 16..43: A is always register RA, whatever kindA says.
void ScriptEngine::performRegisterOp(Run &run)
{
    const ConstScriptCommand &command = run.command;
    const uint16_t opcode = command.opcode();
    const uint32_t a = run.reg(command.addressA());
    if (opcode <= ScriptOpcode::notEqual) {
        run.setReg(command.addressC(), compare(opcode, a, operandB(run), command.commandFlags()) ? 1 : 0);
        return;
    }
    if (opcode == ScriptOpcode::logicalOr || opcode == ScriptOpcode::logicalAnd) {
        const bool x = a != 0;
        const bool y = run.reg(command.addressB()) != 0;
        run.setReg(command.addressC(), (opcode == ScriptOpcode::logicalOr ? (x || y) : (x && y)) ? 1 : 0);
        return;
    }
    if (const std::optional<uint32_t> value = arithmetic(opcode, a, operandB(run), command.commandFlags()))
        run.setReg(command.addressA(), *value);
}

void ScriptEngine::performMemory(Run &run)
{
    const ConstScriptCommand &command = run.command;
    const bool signedMode = isSigned(command.commandFlags());
    switch (command.opcode()) {
    case ScriptOpcode::fill:
        return fill(run);
    case ScriptOpcode::copy:
        return copy(run);
    case ScriptOpcode::move:
        return storeA(run, operandB(run), false);
    case ScriptOpcode::setLevel: {
        const uint8_t selector = uint8_t(command.immediateA());
        const uint32_t level = operandB(run) & 0xFF;
        if (selector == 1)
            systemBlock.setU32(SystemAddress::level1, level);
        else if (selector == 2)
            systemBlock.setU32(SystemAddress::standbyLevel, level);
        return;
    }
    case ScriptOpcode::floatToInt:
        return storeA(run, floatToInteger(operandB(run), signedMode), true);
    case ScriptOpcode::intToFloat:
        return storeA(run, integerToFloat(operandB(run), signedMode), true);
    default:   // store
        return storeA(run, operandC(run), true);
    }
}

uint32_t ScriptEngine::operand(const Run &run, uint16_t kind, uint16_t address, uint8_t bit,
                               uint32_t immediate) const
{
    if (kind == OperandKind::immediate)
        return immediate;
    if (kind == OperandKind::registerNumber)
        return run.reg(address);
    if (kind == OperandKind::text)
        return address;
    const uint16_t type = kind & ~OperandKind::indirect;
    if (!isBlockType(type))
        return 0;
    uint32_t resolved = 0;
    if (!memoryAddress(kind, address, &resolved))
        return indirectOutOfRange;
    return uint32_t(systemBlock.readValue(resolved, type, bit));
}

uint32_t ScriptEngine::operandA(const Run &run) const
{
    const ConstScriptCommand &c = run.command;
    return operand(run, c.kindA(), c.addressA(), c.bitA(), c.immediateA());
}

uint32_t ScriptEngine::operandB(const Run &run) const
{
    const ConstScriptCommand &c = run.command;
    return operand(run, c.kindB(), c.addressB(), c.bitB(), c.immediateB());
}

uint32_t ScriptEngine::operandC(const Run &run) const
{
    const ConstScriptCommand &c = run.command;
    return operand(run, c.kindC(), c.addressC(), c.bitC(), c.immediateC());
}

// Stores `value` to operand A by its kind. `registerZero`: a register
// destination is register 0 (opcodes 46, 47, 81), not register addressA.
void ScriptEngine::storeA(Run &run, uint32_t value, bool registerZero)
{
    const ConstScriptCommand &command = run.command;
    const uint16_t kind = command.kindA();
    if (kind == OperandKind::registerNumber)
        return run.setReg(registerZero ? 0 : command.addressA(), value);
    if (kind == OperandKind::text)
        return storeText(command.addressA(), value, command.textLength());
    const uint16_t type = kind & ~OperandKind::indirect;
    uint32_t address = 0;
    if (isBlockType(type) && memoryAddress(kind, command.addressA(), &address))   // not through a pointer above 0xFFFF
        systemBlock.writeValue(address, type, value, command.bitA());
}

// A bounded string copy: up to `length` bytes of the text at `source`,
// stopping at its NUL, the rest of the `length` bytes zero. Source bytes
// outside the block read as NUL; destination bytes outside it are skipped.
void ScriptEngine::storeText(uint32_t address, uint32_t source, uint8_t length)
{
    uint8_t *block = systemBlock.data();
    bool ended = false;
    for (uint32_t k = 0; k < length; ++k) {
        const uint64_t from = uint64_t(source) + k;
        const uint8_t byte = ended || from >= SystemBlock::size ? 0 : block[from];
        ended = ended || byte == 0;
        if (uint64_t(address) + k < SystemBlock::size)
            block[address + k] = byte;
    }
}

bool ScriptEngine::memoryAddress(uint16_t kind, uint16_t address, uint32_t *resolved) const
{
    if (!(kind & OperandKind::indirect)) {
        *resolved = address;
        return true;
    }
    *resolved = systemBlock.u32(address & ~3u);
    return *resolved <= largestIndirectAddress;
}

// Opcode 1: immediateB bytes at A set to the low byte of immediateA, for
// byte kinds only; clipped at the end of the system block.
void ScriptEngine::fill(Run &run)
{
    const ConstScriptCommand &command = run.command;
    const uint16_t kind = command.kindA();
    uint32_t address = 0;
    if (!isByteKind(kind & ~OperandKind::indirect) || !memoryAddress(kind, command.addressA(), &address))
        return;
    const uint64_t length = std::min<uint64_t>(command.immediateB(), SystemBlock::size - address);
    std::memset(systemBlock.data() + address, int(command.immediateA() & 0xFF), size_t(length));
}

// Opcode 2: immediateA bytes from B to A, for kinds 2 and 3 of A; clipped
// so that neither run passes the end of the system block.
void ScriptEngine::copy(Run &run)
{
    const ConstScriptCommand &command = run.command;
    const uint16_t kind = command.kindA() & ~OperandKind::indirect;
    uint32_t to = 0;
    uint32_t from = 0;
    if ((kind != ValueType::unsigned8 && kind != ValueType::signed8)
        || !memoryAddress(command.kindA(), command.addressA(), &to)
        || !memoryAddress(command.kindB(), command.addressB(), &from))
        return;
    const uint64_t room = SystemBlock::size - std::max(to, from);
    const uint64_t length = std::min<uint64_t>(command.immediateA(), room);
    std::memmove(systemBlock.data() + to, systemBlock.data() + from, size_t(length));
}

void ScriptEngine::sound(uint32_t code)
{
    if ((code >> 16) == memberSoundMarker)
        effects.playMemberSound(memberSoundName(code));
    else if (code < 32)
        effects.playProjectSound(code);
}

} // namespace vela
