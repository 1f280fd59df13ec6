// The value-type table's consumer columns over every type code: each column
// against the list its consumers wrote out for themselves before the column
// existed (conditions, value operations, scripts, level bars, sliders), and
// the conditions, value operations and value-change triggers read through
// the table as they read before.
#include "data/Conditions.h"
#include "data/ScriptEffects.h"
#include "data/ScriptEngine.h"
#include "data/SystemBlock.h"
#include "data/ValueOperation.h"
#include "data/ValueTypes.h"
#include "package/ScriptRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace vela {
namespace {

// What each consumer accepted before the table had its columns, as they
// listed it.
namespace before {

bool conditionReads(int t)
{
    return (t >= ValueType::singleBit && t <= ValueType::hex32) || t == ValueType::signed8Alt;
}

uint32_t conditionCut(uint32_t constant, int t)
{
    switch (t) {
    case ValueType::unsigned8: case ValueType::hex8: return uint8_t(constant);
    case ValueType::signed8: case ValueType::signed8Alt: return uint32_t(int32_t(int8_t(constant)));
    case ValueType::unsigned16: case ValueType::hex16: return uint16_t(constant);
    case ValueType::signed16: return uint32_t(int32_t(int16_t(constant)));
    default: return constant;
    }
}

bool conditionSigned(int t)
{
    return t == ValueType::signed8 || t == ValueType::signed16 || t == ValueType::signed32
        || t == ValueType::signed8Alt;
}

enum class Kind { none, unsignedInt, signedInt, floating };

Kind operationKind(int t)
{
    using namespace ValueType;
    switch (t) {
    case singleBit: case unsigned8: case hex8: case unsigned16: case hex16: case unsigned32: case hex32:
        return Kind::unsignedInt;
    case signed8: case signed8Alt: case signed16: case signed32:
        return Kind::signedInt;
    case float32:
        return Kind::floating;
    default:
        return Kind::none;
    }
}

bool scriptOperand(int t)
{
    return t >= ValueType::singleBit && t <= ValueType::hex32;
}

bool scriptFillKind(int t)
{
    return t == ValueType::unsigned8 || t == ValueType::signed8 || t == ValueType::hex8;
}

// The type a value-change trigger reads with.
int triggerType(int t)
{
    switch (t) {
    case ValueType::singleBit: return ValueType::singleBit;
    case ValueType::unsigned8: case ValueType::signed8: case ValueType::hex8: case ValueType::signed8Alt:
        return ValueType::signed8;
    case ValueType::unsigned16: case ValueType::signed16: case ValueType::hex16: return ValueType::signed16;
    default: return ValueType::signed32;
    }
}

// Width and signedness of a level bar's read.
ValueTypeInfo barRead(int t)
{
    switch (t) {
    case ValueType::singleBit: case ValueType::unsigned8: case ValueType::hex8: return {1, false};
    case ValueType::signed8: return {1, true};
    case ValueType::unsigned16: case ValueType::hex16: return {2, false};
    case ValueType::signed16: return {2, true};
    default: return {4, true};
    }
}

// Bytes a slider stores (a float is a 32-bit word).
int sliderStore(int t)
{
    switch (t) {
    case ValueType::unsigned16: case ValueType::signed16: case ValueType::hex16: return 2;
    case ValueType::singleBit: case ValueType::unsigned8: case ValueType::signed8: case ValueType::hex8: return 1;
    default: return 4;
    }
}

} // namespace before

constexpr uint32_t valueAddress = 100;
constexpr uint32_t valueWord = 0x84838281;   // a non-zero byte, word and half in every width

std::vector<int> everyCode()
{
    std::vector<int> codes;
    for (int t = 0; t < 256; ++t)
        codes.push_back(t);
    return codes;
}

TEST(ValueTypes, ColumnsKeepWhatEachConsumerAccepted)
{
    for (int t : everyCode()) {
        const ValueTypeInfo info = valueTypeInfo(t);
        EXPECT_EQ(info.isOperand, before::conditionReads(t)) << t;
        EXPECT_EQ(info.isOperand, before::operationKind(t) != before::Kind::none) << t;
        EXPECT_EQ(info.isSigned, before::conditionSigned(t)) << t;
        EXPECT_EQ(info.isScriptOperand, before::scriptOperand(t)) << t;
        EXPECT_EQ(info.isScriptOperand && info.width == 1, before::scriptFillKind(t)) << t;
        EXPECT_EQ(info.levelWidth, before::barRead(t).width) << t;
        EXPECT_EQ(info.levelWidth, before::sliderStore(t)) << t;
        if (info.levelWidth < 4) {
            EXPECT_EQ(info.isSigned, before::barRead(t).isSigned) << t;
        }
    }
}

// A condition record comparing the value at valueAddress, of type t, with
// `constant` by `op`.
std::vector<uint8_t> condition(int t, uint8_t op, uint32_t constant)
{
    std::vector<uint8_t> bytes(objectRecordSize, 0);
    const ObjectRecord record(bytes.data());
    record.setType(ObjectType::condition);
    record.setValueAddress(valueAddress);
    record.setValueType(uint8_t(t));
    record.setConditionOperator(op);
    record.setFlags(ConditionFlag::compareConstant);
    record.setCompareValue(constant);
    return bytes;
}

template <typename T>
bool less(T left, T right)
{
    return left < right;
}

TEST(ValueTypes, ConditionsReadEveryCodeAsBefore)
{
    SystemBlock block;
    block.setU32(valueAddress, valueWord);
    for (int t : everyCode()) {
        const uint32_t left = before::conditionReads(t) ? uint32_t(block.readValue(valueAddress, t)) : 0;
        for (uint32_t constant : {valueWord, 0u, 0x81u, 1u, 0xFFFFFF81u, 0x7FFFFFFFu}) {
            const uint32_t right = before::conditionCut(constant, t);
            std::vector<uint8_t> equal = condition(t, ConditionOperator::equal, constant);
            EXPECT_EQ(evaluateCondition(equal.data(), block), left == right ? 1 : 0) << t << " " << constant;
            const bool expectLess = t == ValueType::float32 ? less(floatFromBits(left), floatFromBits(right))
                                  : before::conditionSigned(t) ? less(int32_t(left), int32_t(right))
                                                               : less(left, right);
            std::vector<uint8_t> ordered = condition(t, ConditionOperator::less, constant);
            EXPECT_EQ(evaluateCondition(ordered.data(), block), expectLess ? 1 : 0) << t << " " << constant;
        }
    }
}

// Assigning a constant of all ones writes only destinations the value
// operations computed with before.
TEST(ValueTypes, ValueOperationsWriteEveryCodeAsBefore)
{
    for (int t : everyCode()) {
        SystemBlock block;
        std::vector<uint8_t> bytes(objectRecordSize, 0);
        const ObjectRecord record(bytes.data());
        record.setValueAddress(valueAddress);
        record.setValueType(uint8_t(t));
        record.setOperation(OperationCode::assign);
        record.setFlags(constantOperandFlag);
        record.setOperand(0xFFFFFFFF);
        applyValueOperation(block, ConstObjectRecord(bytes.data()));
        EXPECT_EQ(block.u32(valueAddress) != 0, before::operationKind(t) != before::Kind::none) << t;
    }
}

struct NoEffects : ScriptEffects {
    void playTone(uint32_t, uint32_t) override {}
    void playProjectSound(uint32_t) override {}
    void playMemberSound(const std::string &) override {}
    void stopAllSounds() override {}
    int32_t selectBackground(uint8_t) override { return 0; }
};

// A value-change trigger starts from the value it watches, read as before.
TEST(ValueTypes, TriggersReadEveryCodeAsBefore)
{
    SystemBlock block;
    block.setU32(valueAddress, valueWord);
    NoEffects effects;
    for (int t : everyCode()) {
        std::vector<uint8_t> header(scriptRecordSize, 0);
        const ScriptRecord script(header.data());
        script.setTriggerKind(TriggerKind::valueChange);
        script.trigger().setValueAddress(valueAddress);
        script.trigger().setValueType(uint8_t(t));
        ScriptEngine engine(header.data(), header.size(), nullptr, 0, block, effects, nullptr);
        engine.primeScripts();
        EXPECT_EQ(script.lastValue(), uint32_t(block.readValue(valueAddress, before::triggerType(t)))) << t;
    }
}

} // namespace
} // namespace vela
