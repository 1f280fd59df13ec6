// The script engine on headers and commands built in memory: triggers,
// opcodes, operand kinds, the sounds and background it asks for, and the
// safe forms for hostile scripts.
#include "data/ScriptEngine.h"

#include "TraceRecorder.h"
#include "data/Conditions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vela;

namespace {

// How the engine uses these fields depends on kind: registers and block values use address,
// constants use immediate, and bit picks a bit for singleBit. appendCommand writes all four fields
// whatever the kind, so a test can also fill a field the kind does not suggest, as the fill and
// copy commands do.
struct Operand {
    uint16_t kind = 0;
    uint16_t address = 0;
    uint32_t immediate = 0;
    uint8_t bit = 0;
};

// The register number travels in the address field, so reg(0xFFFF) is a valid encoding of a
// register that does not exist.
Operand reg(uint16_t n) { return {OperandKind::registerNumber, n, 0, 0}; }
Operand constant(uint32_t v) { return {OperandKind::immediate, 0, v, 0}; }
// The value type is itself the operand kind, so reading or storing through the block needs no
// further type field.
Operand at(uint16_t address, uint16_t type, uint8_t bit = 0) { return {type, address, 0, bit}; }
// The address is where the pointer lies, not where the value lies; the type, joined to the
// indirect flag, describes the value the pointer leads to.
Operand indirect(uint16_t address, uint16_t type) { return {uint16_t(OperandKind::indirect | type), address, 0, 0}; }
// As a destination this names the place a string is copied to; as a source it yields the address
// number itself, so text(1234) reads as 1234.
Operand text(uint16_t address) { return {OperandKind::text, address, 0, 0}; }
// The C operand of jump (3) and branch (44): addressC the jump, kindC the other one.
Operand distances(int16_t jump, int16_t otherwise = 0) { return {uint16_t(otherwise), uint16_t(jump), 0, 0}; }

struct Cmd {
    // The constructor is implicit on purpose of use: brace lists such as {ScriptOpcode::end} turn
    // into commands, and operands left out are all zero.
    Cmd(uint16_t opcode, Operand a = {}, Operand b = {}, Operand c = {}, uint16_t flags = 0)
        : opcode(opcode), a(a), b(b), c(c), flags(flags)
    {
    }
    uint16_t opcode;
    Operand a, b, c;
    uint16_t flags;
    // Not a constructor argument; a test that stores text sets it afterwards, and appendCommand
    // copies it into the command.
    uint8_t textLength = 0;
};

// A is the destination and B the source.
Cmd move(Operand a, Operand b) { return {ScriptOpcode::move, a, b, {}}; }

// Records what the engine asks of the panel.
struct RecordingEffects : ScriptEffects {
    // The duration is printed as signed, so a request for uint32_t(-1) ms is recorded as "tone
    // 4000 -1".
    void playTone(uint32_t hz, uint32_t ms) override { calls.push_back("tone " + std::to_string(hz) + ' ' + std::to_string(int32_t(ms))); }
    void playProjectSound(uint32_t slot) override { calls.push_back("project " + std::to_string(slot)); }
    void playMemberSound(const std::string &name) override { calls.push_back("member " + name); }
    void stopAllSounds() override { calls.push_back("stop"); }
    // The engine passes the value returned here on as the result of the script, which ends at that
    // command.
    int32_t selectBackground(uint8_t number) override
    {
        calls.push_back("background " + std::to_string(number));
        return backgroundResult;
    }
    std::vector<std::string> calls;
    // Differs from the background number the tests ask for (3), so a result of 0x10000007 can only
    // have come from selectBackground.
    int32_t backgroundResult = 0x10000007;
};

// Scripts are added first, then engine() is built over them, then primeScripts runs before the
// first runScript. A test that loops over cases must clear headers and commands and reset engine_
// each round, since the engine was given pointers into the old buffers.
class ScriptEngineTest : public ::testing::Test {
protected:
    // Appends a script of `kind` over `cmds` (stored after the commands so far).
    ScriptRecord addScript(uint32_t kind, const std::vector<Cmd> &cmds)
    {
        // Growing the vector may move its storage, so a ScriptRecord returned by an earlier call
        // must not be used after this one. Tests finish changing a record before they add the
        // next.
        headers.resize(headers.size() + scriptRecordSize, 0);
        const ScriptRecord script(headers.data() + headers.size() - scriptRecordSize);
        script.setTriggerKind(kind);
        // An index in commands, not a byte offset, taken before this script's own commands are
        // appended: after a script of two commands the next one starts at 2.
        script.setFirstCommand(uint32_t(commands.size() / scriptCommandSize));
        script.setCommandCount(uint32_t(cmds.size()));
        for (const Cmd &c : cmds)
            appendCommand(c);
        return script;
    }

    void appendCommand(const Cmd &c)
    {
        commands.resize(commands.size() + scriptCommandSize, 0);
        const ScriptCommand command(commands.data() + commands.size() - scriptCommandSize);
        command.setOpcode(c.opcode);
        command.setCommandFlags(c.flags);
        command.setTextLength(c.textLength);
        // Fields of one sort lie side by side for A, B and C, so operand k is reached by a stride:
        // 4 bytes for immediates, 2 for addresses and kinds, 1 for bits. Operand B, with k = 1,
        // has its address at addressA + 2.
        const Operand *operands[3] = {&c.a, &c.b, &c.c};
        for (unsigned k = 0; k < 3; ++k) {
            writeField<uint32_t>(command.data(), CommandOffset::immediateA + 4 * k, 1, 0, operands[k]->immediate);
            writeField<uint16_t>(command.data(), CommandOffset::addressA + 2 * k, 1, 0, operands[k]->address);
            writeField<uint16_t>(command.data(), CommandOffset::kindA + 2 * k, 1, 0, operands[k]->kind);
            command.data()[CommandOffset::bitA + k] = operands[k]->bit;
        }
    }

    ScriptRecord script(uint32_t index) { return ScriptRecord(headers.data() + index * scriptRecordSize); }

    // Built on first use, after the scripts are in place.
    ScriptEngine &engine()
    {
        // Pointers and sizes are taken at this moment. A script added later would lie past the
        // sizes given here, and the resize could leave the pointers dangling.
        if (!engine_)
            engine_ = std::make_unique<ScriptEngine>(headers.data(), headers.size(), commands.data(), commands.size(),
                                                     block, effects, &trace);
        return *engine_;
    }

    // Runs a single always-script over `cmds` once and returns its result.
    int32_t runOnce(const std::vector<Cmd> &cmds)
    {
        // The script must land at index 0, because that is the one run below; callers that use
        // this in a loop empty headers first.
        addScript(TriggerKind::always, cmds);
        engine().primeScripts();
        return engine().runScript(0);
    }

    // The engine keeps run state in these records as well as reading them: priming stores a
    // trigger's last value here.
    std::vector<uint8_t> headers;
    std::vector<uint8_t> commands;
    // Outlives engine_.reset(), so bytes written by one case are still there in the next; tests
    // that expect a zero clear or preset the address first.
    SystemBlock block;
    RecordingEffects effects;
    TraceRecorder trace{TraceKind::scripts};
    // Declared last so that it is destroyed first, before the buffers, block, effects and trace it
    // was given.
    std::unique_ptr<ScriptEngine> engine_;
};

TEST_F(ScriptEngineTest, PeriodicScriptRunsAtFirstOfferThenEveryFifthNewSecond)
{
    addScript(TriggerKind::periodic, {{ScriptOpcode::end}}).setRunPeriod(5);
    block.setU32(SystemAddress::clockSecond, 10);
    engine().primeScripts();
    std::vector<int> ranAt;
    // Second 10 fires at the first offer; 11 to 15 are then five new seconds, so 15 fires, and
    // likewise 20. Of the 36 offers only three return 0.
    for (uint32_t second = 10; second < 22; ++second) {
        block.setU32(SystemAddress::clockSecond, second % 60);
        for (int offer = 0; offer < 3; ++offer)   // several offers within one second count once
            if (engine().runScript(0) == 0)
                ranAt.push_back(int(second));
    }
    EXPECT_EQ(ranAt, (std::vector<int>{10, 15, 20}));
}

TEST_F(ScriptEngineTest, TriggerKindsFireAsTheirRulesSay)
{
    struct Case {
        uint32_t kind;
        uint32_t startValue;                       // at address 100 before priming
        std::vector<std::pair<uint32_t, int32_t>> offers;   // value, then the expected result
    };
    // The condition is value > 20, so 30 and 31 hold while 5 and 10 do not. The kinds once and
    // always fire at 10 and so ignore it, valueChange fires on any difference, and onBecomingTrue
    // fires on its first offer even though the value was already 30 at priming. Kind 6 fires
    // neither for 10 nor for 30.
    const Case cases[] = {
        {TriggerKind::valueChange, 5, {{5, -1}, {6, 0}, {6, -1}, {7, 0}, {5, 0}}},
        {TriggerKind::whileTrue, 10, {{10, -1}, {30, 0}, {30, 0}, {10, -1}}},
        {TriggerKind::once, 10, {{10, 0}, {30, -1}, {10, -1}}},
        {TriggerKind::always, 10, {{10, 0}, {10, 0}}},
        {TriggerKind::onBecomingTrue, 30, {{30, 0}, {30, -1}, {10, -1}, {30, 0}, {31, -1}}},
        {6, 10, {{10, -1}, {30, -1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        headers.clear();
        commands.clear();
        engine_.reset();
        const ScriptRecord s = addScript(c.kind, {{ScriptOpcode::end}});
        // A view into the script's own record, so these setters must come before priming.
        const ObjectRecord trigger = s.trigger();
        trigger.setType(ObjectType::condition);
        trigger.setValueAddress(100);
        trigger.setValueType(ValueType::unsigned32);
        trigger.setConditionOperator(ConditionOperator::greater);
        trigger.setCompareValue(20);
        trigger.setFlags(ConditionFlag::compareConstant);
        // Set before priming, which remembers the value: valueChange starts from 5 and so does not
        // fire when offered 5 again.
        block.setU32(100, c.startValue);
        engine().primeScripts();
        for (const auto &[value, expected] : c.offers) {
            block.setU32(100, value);
            EXPECT_EQ(engine().runScript(0), expected) << "value " << value;
        }
    }
}

TEST_F(ScriptEngineTest, ValueChangeTriggerReadsBytesSignExtended)
{
    const ScriptRecord s = addScript(TriggerKind::valueChange, {{ScriptOpcode::end}});
    s.trigger().setValueAddress(101);
    s.trigger().setValueType(ValueType::unsigned8);
    block.setU8(101, 0xFF);
    engine().primeScripts();
    // The byte is declared unsigned8, yet the trigger widens 0xFF to 0xFFFFFFFF. Operands differ:
    // there an unsigned8 byte 0x80 reads as 0x80.
    EXPECT_EQ(s.lastValue(), 0xFFFFFFFFu);
    block.setU8(100, 0x12);   // a neighbouring byte is not watched
    EXPECT_EQ(engine().runScript(0), -1);
}

// Each row: RA is loaded, the opcode runs with B as a constant, then RA (for
// arithmetic) or RC (for comparisons) is checked.
TEST_F(ScriptEngineTest, RegisterOpcodesFollowTheirModes)
{
    constexpr uint16_t S = CommandFlag::signedArithmetic;
    constexpr uint16_t F = CommandFlag::floatArithmetic;
    // The quotient of this value and -1 does not fit in 32 signed bits, and the C++ operation
    // would be undefined. Division is expected to leave RA alone and the remainder to be 0.
    const uint32_t minInt = 0x80000000;
    struct Case {
        uint16_t opcode;
        uint16_t flags;
        uint32_t ra;
        uint32_t b;
        uint32_t expected;
    };
    // Signed division cuts toward zero: -7 / 2 is -3 and -7 mod 3 is -1. Without the signed flag
    // 0xFFFFFFFE / 2 is 0x7FFFFFFF. The bitwise opcodes ignore the mode flags, and bitNot inverts
    // B, so the 99 in RA plays no part.
    const Case cases[] = {
        {ScriptOpcode::equal, 0, 5, 5, 1},
        {ScriptOpcode::equal, F, bitsFromFloat(-0.0f), 0, 0},       // bit patterns, not float equality
        {ScriptOpcode::notEqual, F, bitsFromFloat(-0.0f), 0, 1},
        {ScriptOpcode::less, 0, 0xFFFFFFFF, 1, 0},
        {ScriptOpcode::less, S, 0xFFFFFFFF, 1, 1},
        {ScriptOpcode::less, F, bitsFromFloat(-1.0f), bitsFromFloat(0.5f), 1},
        {ScriptOpcode::lessEqual, 0, 3, 3, 1},
        {ScriptOpcode::lessEqual, S, 4, 3, 0},
        {ScriptOpcode::greater, S, 0xFFFFFFFF, 1, 0},
        {ScriptOpcode::greater, 0, 0xFFFFFFFF, 1, 1},
        {ScriptOpcode::greaterEqual, F, bitsFromFloat(2.0f), bitsFromFloat(2.5f), 0},
        {ScriptOpcode::greaterEqual, F, bitsFromFloat(2.5f), bitsFromFloat(2.5f), 1},
        {ScriptOpcode::bitNot, F, 99, 0x0F0F0000, 0xF0F0FFFF},
        {ScriptOpcode::add, 0, 7, 5, 12},
        {ScriptOpcode::add, F, bitsFromFloat(1.5f), bitsFromFloat(2.25f), bitsFromFloat(3.75f)},
        {ScriptOpcode::sub, 0, 5, 7, 0xFFFFFFFE},
        {ScriptOpcode::sub, F, bitsFromFloat(1.0f), bitsFromFloat(3.0f), bitsFromFloat(-2.0f)},
        {ScriptOpcode::mul, 0, 6, 7, 42},
        {ScriptOpcode::mul, F, bitsFromFloat(1.5f), bitsFromFloat(4.0f), bitsFromFloat(6.0f)},
        {ScriptOpcode::div, 0, 0xFFFFFFFE, 2, 0x7FFFFFFF},
        {ScriptOpcode::div, S, uint32_t(-7), 2, uint32_t(-3)},
        {ScriptOpcode::div, S, 9, 0, 9},                          // division by 0 leaves RA
        {ScriptOpcode::div, S, minInt, uint32_t(-1), minInt},      // would overflow
        {ScriptOpcode::div, F, bitsFromFloat(7.0f), bitsFromFloat(2.0f), bitsFromFloat(3.5f)},
        {ScriptOpcode::div, F, bitsFromFloat(7.0f), 0, bitsFromFloat(7.0f)},
        {ScriptOpcode::mod, S, uint32_t(-7), 3, uint32_t(-1)},
        {ScriptOpcode::mod, 0, uint32_t(-7), 3, 0xFFFFFFF9u % 3},
        {ScriptOpcode::mod, 0, 8, 0, 8},
        {ScriptOpcode::mod, S, minInt, uint32_t(-1), 0},
        {ScriptOpcode::mod, F, bitsFromFloat(7.5f), bitsFromFloat(2.0f), bitsFromFloat(1.5f)},
        {ScriptOpcode::bitAnd, F, 0xFF00FF00, 0x0FF00FF0, 0x0F000F00},
        {ScriptOpcode::bitOr, S, 0xF0, 0x0F, 0xFF},
        {ScriptOpcode::bitXor, 0, 0xFF, 0x0F, 0xF0},
        {ScriptOpcode::shiftLeft, 0, 1, 33, 2},                   // by B mod 32
        {ScriptOpcode::shiftRight, S, minInt, 4, 0xF8000000},
        {ScriptOpcode::shiftRight, 0, minInt, 4, 0x08000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "opcode " << c.opcode << " flags " << c.flags << " ra " << c.ra);
        headers.clear();
        commands.clear();
        engine_.reset();
        // Every opcode gets both a register A and a register C, and the script stores both, so one
        // script serves comparisons (result in register 2, address 204) and arithmetic (result in
        // register 1, address 200).
        Cmd op{c.opcode, reg(1), constant(c.b), reg(2), c.flags};
        ASSERT_EQ(runOnce({move(reg(1), constant(c.ra)), op, move(at(200, 6), reg(1)), move(at(204, 6), reg(2))}), 0);
        // bitNot is excluded by name because its result goes to RA, although the range test alone
        // could take it for a comparison.
        const bool comparison = c.opcode <= ScriptOpcode::notEqual && c.opcode != ScriptOpcode::bitNot;
        EXPECT_EQ(block.u32(comparison ? 204 : 200), c.expected);
    }
}

TEST_F(ScriptEngineTest, LogicalOpcodesReadTwoRegisters)
{
    struct Case {
        uint16_t opcode;
        uint32_t ra, rb, expected;
    };
    // The result is a truth value, not a mask: 3 and 7 give 1, where a bitwise and would give 3.
    const Case cases[] = {{ScriptOpcode::logicalOr, 0, 7, 1}, {ScriptOpcode::logicalOr, 0, 0, 0},
                          {ScriptOpcode::logicalAnd, 3, 7, 1}, {ScriptOpcode::logicalAnd, 3, 0, 0}};
    for (const Case &c : cases) {
        headers.clear();
        commands.clear();
        engine_.reset();
        // Preset to a value no case expects, so an expected 0 proves that the store took place.
        block.setU32(204, 99);
        runOnce({move(reg(1), constant(c.ra)), move(reg(2), constant(c.rb)), {c.opcode, reg(1), reg(2), reg(3)},
                 move(at(204, 6), reg(3))});
        EXPECT_EQ(block.u32(204), c.expected) << c.opcode << ' ' << c.ra << ' ' << c.rb;
    }
}

TEST_F(ScriptEngineTest, BranchTakesItsElseDistanceWhenBIsZero)
{
    for (uint32_t b : {0u, 1u}) {
        headers.clear();
        commands.clear();
        engine_.reset();
        // Clears addresses 200 to 203 in one go, removing the bytes the previous round wrote.
        block.setU32(200, 0);
        EXPECT_EQ(runOnce({{ScriptOpcode::branch, {}, constant(b), distances(0, 2)}, move(at(200, 2), constant(1)),
                           move(at(201, 2), constant(2)), move(at(202, 2), constant(3))}),
                  0);
        // B = 0 skips the next two commands; B != 0 goes on with the next (addressC 0).
        EXPECT_EQ(block.u8(200), b ? 1 : 0);
        EXPECT_EQ(block.u8(201), b ? 2 : 0);
        EXPECT_EQ(block.u8(202), 3);
    }
}

TEST_F(ScriptEngineTest, SoundAndToneCommandsReachTheEffects)
{
    struct Case {
        Cmd command;
        std::vector<std::string> calls;
    };
    // The last four hex digits become the file name by adding each to '0', so A, B and F turn into
    // ':', ';' and '?'. Project slots end at 31. Tones pass from 20 to 4000 Hz; durations 9 and
    // 15001 are dropped, while 0 and -1 pass. A dropped request does not stop the script, which
    // still returns 0.
    const Case cases[] = {
        {{ScriptOpcode::sound, constant(0x46490001)}, {"member snd0001.qvs"}},
        {{ScriptOpcode::sound, constant(0x46490000)}, {"member snd0000.qvs"}},
        {{ScriptOpcode::sound, constant(0x4649A0BF)}, {"member snd:0;?.qvs"}},
        {{ScriptOpcode::sound, constant(31)}, {"project 31"}},
        {{ScriptOpcode::sound, constant(32)}, {}},
        {{ScriptOpcode::stopSounds}, {"stop"}},
        {{ScriptOpcode::tone, constant(440), constant(100)}, {"tone 440 100"}},
        {{ScriptOpcode::tone, constant(4000), constant(uint32_t(-1))}, {"tone 4000 -1"}},
        {{ScriptOpcode::tone, constant(20), constant(0)}, {"tone 20 0"}},
        {{ScriptOpcode::tone, constant(19), constant(100)}, {}},
        {{ScriptOpcode::tone, constant(4001), constant(100)}, {}},
        {{ScriptOpcode::tone, constant(440), constant(9)}, {}},
        {{ScriptOpcode::tone, constant(440), constant(15001)}, {}},
    };
    for (const Case &c : cases) {
        headers.clear();
        commands.clear();
        engine_.reset();
        // The effects object is shared by all cases, so the calls of the previous one must go.
        effects.calls.clear();
        EXPECT_EQ(runOnce({c.command}), 0);
        EXPECT_EQ(effects.calls, c.calls) << "opcode " << c.command.opcode << " A " << c.command.a.immediate;
    }
}

TEST_F(ScriptEngineTest, LayerBackgroundAndLevelCommands)
{
    // The result is 0x10000000 plus the layer: 12 gives 0x1000000C.
    EXPECT_EQ(runOnce({{ScriptOpcode::showLayer, constant(12)}, move(at(200, 2), constant(1))}), 0x1000000C);
    EXPECT_EQ(block.u8(200), 0);   // the script ended at the request

    headers.clear();
    commands.clear();
    engine_.reset();
    // Only low bytes count here: level 0x1234 is stored as 0x34, selector 0x302 acts as 2 and sets
    // the standby level, and background 0x103 is number 3. The level commands let the script go
    // on; the background command ends it.
    const int32_t result = runOnce({{ScriptOpcode::setLevel, constant(1), constant(0x1234)},
                                    {ScriptOpcode::setLevel, constant(0x302), constant(0x56)},
                                    {ScriptOpcode::background, constant(0x103)},
                                    move(at(200, 2), constant(1))});
    EXPECT_EQ(result, 0x10000007);
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"background 3"}));
    // Written by the engine itself, since the recording effects never touch the block.
    EXPECT_EQ(block.u32(SystemAddress::selectedBackground), 3u);
    EXPECT_EQ(block.u32(SystemAddress::level1), 0x34u);
    EXPECT_EQ(block.u32(SystemAddress::standbyLevel), 0x56u);
    EXPECT_EQ(block.u8(200), 0);
}

TEST_F(ScriptEngineTest, IndirectOperandsFollowTheirPointer)
{
    block.setU32(300, 208);        // a pointer
    block.setU32(304, 0x10000);    // a pointer above 0xFFFF
    block.setU32(208, 0x1234);
    block.setU32(500, 0x5555);
    runOnce({move(at(400, 6), indirect(302, ValueType::unsigned16)),   // 302 rounds down to the pointer at 300
             move(at(404, 6), indirect(304, ValueType::unsigned16)),   // reads as 2
             move(indirect(304, ValueType::unsigned32), constant(77)),  // does nothing
             move(indirect(300, ValueType::unsigned8), constant(0x99)),
             move(at(408, 6), indirect(300, ValueType::text))});       // not a type 1..11: 0
    EXPECT_EQ(block.u32(400), 0x1234u);
    EXPECT_EQ(block.u32(404), 2u);
    // Only the low byte changed, because the store went through an unsigned8 type. The first
    // command had already read 0x1234, so the order of the moves matters.
    EXPECT_EQ(block.u32(208), 0x1299u);
    EXPECT_EQ(block.u32(408), 0u);
    // A store through a pointer above 0xFFFF is dropped, not carried out at the address it names.
    EXPECT_EQ(block.u32(0x10000), 0u);
}

TEST_F(ScriptEngineTest, OperandKindsReadAndStore)
{
    block.setU8(100, 0x80);
    runOnce({move(at(200, ValueType::signed32), at(100, ValueType::signed8)),
             move(at(204, ValueType::signed32), at(100, ValueType::unsigned8)),
             move(at(208, ValueType::signed32), at(100, ValueType::singleBit, 7)),
             move(at(212, ValueType::unsigned32), text(1234)),
             move(at(216, ValueType::singleBit, 9), constant(5)),   // bit 9: byte 217 bit 1
             move(at(220, ValueType::unsigned32), {0x1000, 100, 0, 0})});   // an unknown kind reads 0
    // The same byte 0x80 is widened with its sign for signed8 and with zeros for unsigned8, and
    // its bit 7 alone reads as 1.
    EXPECT_EQ(block.u32(200), 0xFFFFFF80u);
    EXPECT_EQ(block.u32(204), 0x80u);
    EXPECT_EQ(block.u32(208), 1u);
    EXPECT_EQ(block.u32(212), 1234u);
    EXPECT_EQ(block.u8(217), 2);
    EXPECT_EQ(block.u32(220), 0u);
}

TEST_F(ScriptEngineTest, TextStoreIsABoundedStringCopy)
{
    std::memcpy(block.data() + 500, "Hi", 3);
    // Filler that shows how far the copy reaches: the 8 bytes of textLength are overwritten, with
    // zeros after "Hi", and the ninth must still be 'x'.
    std::memset(block.data() + 600, 'x', 16);
    block.setU8(SystemBlock::size - 2, 'A');
    block.setU8(SystemBlock::size - 1, 'B');
    Cmd copyText = move(text(600), constant(500));
    copyText.textLength = 8;
    // Only two source bytes are left before the end of the block, so the other two of the four are
    // filled with zeros.
    Cmd fromEnd = move(text(700), constant(SystemBlock::size - 2));
    fromEnd.textLength = 4;
    runOnce({copyText, fromEnd});
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(block.data() + 600), 9), std::string("Hi\0\0\0\0\0\0x", 9));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(block.data() + 700), 4), std::string("AB\0\0", 4));
}

TEST_F(ScriptEngineTest, FloatConversionsStoreToRegisterZero)
{
    constexpr uint16_t S = CommandFlag::signedArithmetic;
    struct Case {
        uint16_t opcode;
        uint16_t flags;
        uint32_t b;
        uint32_t expected;
    };
    // Conversion to an integer cuts toward zero and clamps to the range of the target: -3.7 gives
    // -3 signed but 0 unsigned, and 1e20 gives 0x7FFFFFFF. 0xFFFFFFFF has no exact float, so it
    // rounds up to 4294967296.
    const Case cases[] = {
        {ScriptOpcode::floatToInt, S, bitsFromFloat(-3.7f), uint32_t(-3)},
        {ScriptOpcode::floatToInt, 0, bitsFromFloat(3.7f), 3},
        {ScriptOpcode::floatToInt, 0, bitsFromFloat(-3.7f), 0},            // saturates
        {ScriptOpcode::floatToInt, S, bitsFromFloat(1e20f), 0x7FFFFFFF},
        {ScriptOpcode::floatToInt, S, 0x7FC00000, 0},                  // NaN
        {ScriptOpcode::intToFloat, S, uint32_t(-2), bitsFromFloat(-2.0f)},
        {ScriptOpcode::intToFloat, 0, 0xFFFFFFFF, bitsFromFloat(4294967296.0f)},
    };
    for (const Case &c : cases) {
        headers.clear();
        commands.clear();
        engine_.reset();
        // A register destination is register 0, whatever addressA says.
        runOnce({{c.opcode, reg(5), constant(c.b), {}, c.flags}, move(at(200, 6), reg(0)), move(at(204, 6), reg(5))});
        EXPECT_EQ(block.u32(200), c.expected) << c.opcode << " " << c.b;
        // Register 5 still reads 0, so the conversion did not write it.
        EXPECT_EQ(block.u32(204), 0u);
    }
    // Store (81) writes C, also to register 0.
    headers.clear();
    commands.clear();
    engine_.reset();
    runOnce({{ScriptOpcode::store, reg(5), {}, constant(66)}, move(at(200, 6), reg(0)),
             {ScriptOpcode::store, at(204, 6), {}, constant(67)}});
    EXPECT_EQ(block.u32(200), 66u);
    EXPECT_EQ(block.u32(204), 67u);
}

TEST_F(ScriptEngineTest, FillAndCopyStayInsideTheBlock)
{
    block.setU32(300, 0xFFFF);   // a pointer to the last 16-bit address
    block.setU32(304, 0x10000);  // a pointer too large
    std::memcpy(block.data() + 100, "abcdef", 6);
    // Fill: the low byte of A's immediate, B's immediate bytes; copy: A's immediate bytes.
    Cmd fillEnd{ScriptOpcode::fill, at(0xFFFF, ValueType::unsigned8), constant(0xFFFFFFFF)};
    // A's address is the destination while its immediate carries a second argument, which at()
    // leaves 0; hence the assignment after construction.
    fillEnd.a.immediate = 0x5A;
    Cmd copyShort{ScriptOpcode::copy, at(400, ValueType::signed8), at(100, 2)};
    copyShort.a.immediate = 4;
    // The length reaches far beyond the block, so the copy has to stop at the last byte.
    Cmd copyToEnd{ScriptOpcode::copy, indirect(300, ValueType::unsigned8), at(100, 2)};
    copyToEnd.a.immediate = 0xFFFFFFFF;
    Cmd fillSkipped{ScriptOpcode::fill, indirect(304, ValueType::unsigned8), constant(8)};
    fillSkipped.a.immediate = 0x77;
    Cmd fillWord{ScriptOpcode::fill, at(200, ValueType::unsigned16), constant(8)};   // not a byte kind
    fillWord.a.immediate = 0x77;
    // The order matters: copyToEnd and fillEnd both write from 0xFFFF on, so the fill must come
    // second for its 0x5A to remain. fillSkipped comes after both, so a store through its pointer
    // would show as 0x77 at 0x10000.
    runOnce({copyShort, copyToEnd, fillEnd, fillSkipped, fillWord});
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(block.data() + 400), 5), std::string("abcd\0", 5));
    EXPECT_EQ(block.u8(0xFFFE), 0);
    EXPECT_EQ(block.u8(0xFFFF), 0x5A);
    EXPECT_EQ(block.u8(SystemBlock::size - 1), 0x5A);
    EXPECT_EQ(block.u8(0x10000), 0x5A);
    EXPECT_EQ(block.u8(200), 0);
}

TEST_F(ScriptEngineTest, EndlessLoopEndsAtTheInstructionLimit)
{
    // add, move, jump back: 100 000 commands are 33 333 rounds and one add.
    const int32_t result = runOnce({{ScriptOpcode::add, reg(1), constant(1)}, move(at(200, 6), reg(1)),
                                    {ScriptOpcode::jump, {}, {}, distances(-3)}});
    // Distances count from the command after the jump, so -3 at index 2 leads back to index 0. 100
    // 000 is 3 x 33 333 + 1, and the last add is never stored, which leaves 33 333 at address 200.
    // Reaching the limit gives the same result 0 as a normal end.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(block.u32(200), 33333u);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"script 0 0"}));
    EXPECT_EQ(engine().lastRunCommands(), ScriptEngine::instructionLimit);
}

// What the redraw pass adds up: the commands a run performed, its ending
// command included; 0 when the trigger did not fire.
TEST_F(ScriptEngineTest, LastRunCountsTheCommandsPerformed)
{
    addScript(TriggerKind::always, {move(at(200, 2), constant(1)), move(at(201, 2), constant(1))});
    addScript(TriggerKind::always, {move(at(200, 2), constant(1)), {ScriptOpcode::end}, move(at(201, 2), constant(1))});
    addScript(TriggerKind::always, {{ScriptOpcode::jump, {}, {}, distances(5)}, move(at(201, 2), constant(1))});
    addScript(TriggerKind::once, {move(at(200, 2), constant(1))});
    engine().primeScripts();
    // Script 3 fires only once, so its second offer must report 0 and not the 1 of the run before;
    // index 9 is outside the table and also reports 0.
    const struct {
        uint32_t script;
        uint32_t commands;
    } runs[] = {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {3, 0}, {9, 0}};
    for (const auto &run : runs) {
        engine().runScript(run.script);
        EXPECT_EQ(engine().lastRunCommands(), run.commands) << "script " << run.script;
    }
}

TEST_F(ScriptEngineTest, JumpsOutOfTheScriptEndIt)
{
    addScript(TriggerKind::always, {move(at(200, 2), constant(1))});                       // script 0
    addScript(TriggerKind::always, {move(at(201, 2), constant(1)),                         // script 1
                                    {ScriptOpcode::jump, {}, {}, distances(-2)}, move(at(202, 2), constant(1))});
    // A distance of 1 skips one command, counted from the one after the jump, so 203 stays empty
    // and 204 is written.
    addScript(TriggerKind::always, {{ScriptOpcode::jump, {}, {}, distances(1)},            // script 2
                                    move(at(203, 2), constant(1)), move(at(204, 2), constant(1))});
    addScript(TriggerKind::always, {{ScriptOpcode::branch, {}, constant(1), distances(5)}});   // script 3
    // Follows script 3 directly in the command buffer, whose count is 1, so running on past the
    // end of that script would show at 205.
    appendCommand(move(at(205, 2), constant(1)));   // belongs to no script
    engine().primeScripts();
    for (uint32_t k = 1; k < 4; ++k)
        EXPECT_EQ(engine().runScript(k), 0);
    EXPECT_EQ(block.u8(200), 0);   // the backward jump did not reach script 0
    EXPECT_EQ(block.u8(201), 1);
    EXPECT_EQ(block.u8(202), 0);
    EXPECT_EQ(block.u8(203), 0);   // jumped over
    EXPECT_EQ(block.u8(204), 1);
    EXPECT_EQ(block.u8(205), 0);
}

TEST_F(ScriptEngineTest, RegistersAbove34ReadZeroAndDropStores)
{
    // Preset so that the 0 read from register 35 is seen to be stored; register 34 is the last
    // that keeps its value.
    block.setU32(200, 99);
    runOnce({move(reg(35), constant(7)), move(reg(34), constant(8)), {ScriptOpcode::add, reg(35), constant(1)},
             move(at(200, 6), reg(35)), move(at(204, 6), reg(34)), move(at(208, 6), reg(0xFFFF))});
    EXPECT_EQ(block.u32(200), 0u);
    EXPECT_EQ(block.u32(204), 8u);
    EXPECT_EQ(block.u32(208), 0u);
}

TEST_F(ScriptEngineTest, RegistersStartAtZeroInEveryRun)
{
    addScript(TriggerKind::always, {{ScriptOpcode::add, reg(1), constant(1)}, move(at(200, 6), reg(1))});
    engine().primeScripts();
    engine().runScript(0);
    // Overwrites the first run's result, so the final 1 must come from the second run; a register
    // kept between runs would give 2.
    block.setU32(200, 50);
    engine().runScript(0);
    EXPECT_EQ(block.u32(200), 1u);
}

TEST_F(ScriptEngineTest, CommandsPastTheFileAreNeverRead)
{
    const ScriptRecord s = addScript(TriggerKind::always, {move(at(200, 2), constant(1)), move(at(201, 2), constant(1))});
    // Must be done before the next addScript, which may move the record. Of the two commands in
    // the file only index 1 is left to run, so 201 is written and 200 is not.
    s.setFirstCommand(1);
    s.setCommandCount(1000);   // runs past the two commands of the file
    const ScriptRecord huge = addScript(TriggerKind::always, {});
    // First index and count add up past 32 bits, so a plain sum would wrap to 0xFFFFFFFE. The
    // script still fires and returns 0 without performing a command.
    huge.setFirstCommand(0xFFFFFFFF);
    huge.setCommandCount(0xFFFFFFFF);
    engine().primeScripts();
    EXPECT_EQ(engine().runScript(0), 0);
    EXPECT_EQ(engine().runScript(1), 0);
    EXPECT_EQ(block.u8(200), 0);
    EXPECT_EQ(block.u8(201), 1);
}

TEST_F(ScriptEngineTest, IndexOutsideTheTableDoesNotFire)
{
    addScript(TriggerKind::always, {});
    headers.resize(headers.size() + 100, 0);   // a partial record is no script
    engine().primeScripts();
    EXPECT_EQ(engine().scriptCount(), 1u);
    // A script without commands fires like any other; -1 is kept for offers that do not fire, and
    // those leave nothing in the trace.
    EXPECT_EQ(engine().runScript(0), 0);
    EXPECT_EQ(engine().runScript(1), -1);
    EXPECT_EQ(engine().runScript(0xFFFFFFFF), -1);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"script 0 0"}));
}

} // namespace
