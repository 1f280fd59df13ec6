/*
 * Exercises evaluateCondition() in its two forms: on a single record against the block, and by
 * number within a ConditionList, where stored states decide what is reported. The tests describe a
 * condition with a small builder, turn it into record bytes and pass these on directly or append
 * them to the list. In the list form the order of calls matters, because an evaluation can change
 * the state of its own record and of neighbours, which later calls read. Condition numbers count
 * from 1, while the state helpers take positions from 0.
 */
#include "data/Conditions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace vela;

namespace {

using Bytes = std::array<uint8_t, objectRecordSize>;

// The condition fields of a record; everything else stays zero.
struct Condition {
    // The default matters: a record with type 0 counts as true without looking at its operator or
    // values.
    uint8_t type = ObjectType::condition;
    uint32_t flags = 0;
    uint32_t valueAddress = 0;
    uint32_t valueAddress2 = 0;
    uint8_t bitNumber = 0;
    uint8_t bitNumber2 = 0;
    uint8_t valueType = 0;
    uint8_t valueType2 = 0;
    uint8_t count = 0;
    uint8_t op = ConditionOperator::equal;
    uint8_t state = 0;
    uint32_t compareValue = 0;
    uint16_t lockBit = 0;

    Bytes bytes() const
    {
        Bytes b{};
        b[ObjectOffset::type] = type;
        // The type of the struct field decides how many bytes are written: four for the uint32_t
        // fields, two for lockBit. A wider field here would spill into the bytes after its offset.
        qToLittleEndian(flags, b.data() + ObjectOffset::flags);
        qToLittleEndian(valueAddress, b.data() + ObjectOffset::valueAddress);
        qToLittleEndian(valueAddress2, b.data() + ObjectOffset::valueAddress2);
        b[ObjectOffset::bitNumber] = bitNumber;
        b[ObjectOffset::bitNumber2] = bitNumber2;
        b[ObjectOffset::valueType] = valueType;
        b[ObjectOffset::valueType2] = valueType2;
        b[ObjectOffset::count] = count;
        b[ObjectOffset::conditionOperator] = op;
        b[ObjectOffset::conditionState] = state;
        qToLittleEndian(compareValue, b.data() + ObjectOffset::compareValue);
        qToLittleEndian(lockBit, b.data() + ObjectOffset::lockBit);
        return b;
    }
};

// "Byte at `address` equals `constant`".
Condition byteEquals(uint32_t address, uint32_t constant)
{
    Condition c;
    // Without this flag the right operand would be read from the block at valueAddress2. On a
    // zeroed block the constant 0 gives true and the constant 1 gives false, so a test can start
    // from either result.
    c.flags = ConditionFlag::compareConstant;
    c.valueAddress = address;
    c.valueType = ValueType::unsigned8;
    c.compareValue = constant;
    return c;
}

// A group compares no value. It looks at the stored states of the `count` records before it and is
// true while none of them is set.
Condition group(uint8_t count)
{
    Condition c;
    c.op = ConditionOperator::group;
    c.count = count;
    return c;
}

bool lockBitSet(const SystemBlock &block, uint16_t id)
{
    // The bits lie in 32-bit words. Id 1000 is in word 1000 / 32 = 31, at byte offset 124, as bit
    // 1000 % 32 = 8. The shift binds tighter than the &, so the result is that single bit.
    return block.u32(SystemAddress::lockBits + 4 * (id / 32u)) >> (id % 32) & 1;
}

class ConditionListTest : public ::testing::Test {
protected:
    // Appends the records in order: condition number k is records[k - 1].
    void build(const std::vector<Condition> &records)
    {
        // Clearing zeroes the stored states too, so a test may build several lists in turn. The
        // block is not touched and keeps its values and lock bits.
        list.clear();
        for (const Condition &c : records)
            list.append(c.bytes().data());
    }
    // The result of record() is dereferenced unchecked, so the position must be below
    // ConditionList::capacity. It need not have been appended, since unused records exist as
    // zeros.
    uint8_t stateOf(uint32_t position) { return list.record(position)->conditionState(); }
    void setState(uint32_t position, uint8_t state) { list.record(position)->setConditionState(state); }
    // `index` is the number of the condition to evaluate and `nextIndex` the number used by the
    // object after it, with 0 for no further condition. The pair decides whether the new state is
    // stored yet.
    int evaluate(uint32_t index, uint32_t nextIndex)
    {
        return evaluateCondition(list, block, index, nextIndex);
    }

    ConditionList list;
    SystemBlock block;
};

} // namespace

TEST(Condition, LeftTypeDecidesSignedness)
{
    SystemBlock block;
    // The bytes stay the same for both checks; the type in the record alone turns 0xFFFF from -1
    // into 65535.
    block.writeValue(100, ValueType::signed16, 0xFFFF);
    Condition c;
    c.flags = ConditionFlag::compareConstant;
    c.valueAddress = 100;
    c.op = ConditionOperator::less;
    c.compareValue = 0;

    c.valueType = ValueType::signed16;   // -1 < 0
    Bytes record = c.bytes();
    EXPECT_EQ(evaluateCondition(record.data(), block), 1);
    c.valueType = ValueType::unsigned16;   // 0xFFFF < 0
    record = c.bytes();
    EXPECT_EQ(evaluateCondition(record.data(), block), 0);
}

TEST(Condition, Operators)
{
    SystemBlock block;
    block.writeValue(100, ValueType::unsigned8, 5);
    // Read as signed8 this byte is -1, so the same address serves the signed and the two-operand
    // cases.
    block.writeValue(101, ValueType::unsigned8, 0xFF);
    block.writeValue(104, ValueType::unsigned32, 0xFFFFFFFF);
    block.writeValue(108, ValueType::float32, bitsFromFloat(1.5f));
    block.writeValue(112, ValueType::signed32, uint32_t(-2));
    block.writeValue(116, ValueType::float32, bitsFromFloat(2.5f));
    block.writeValue(120, ValueType::signed32, 3);
    block.writeValue(124, ValueType::unsigned32, 1);
    block.writeValue(128, ValueType::float32, bitsFromFloat(1.0f));
    block.writeValue(132, ValueType::unsigned8, 0x08);   // bit 3
    // The 7 is there to be ignored. If one of the types said to read 0 did read it, 7 == 0 would
    // fail, and so would 5 > 7 for the right operand.
    block.writeValue(136, ValueType::unsigned8, 7);      // read as type 34 / 13

    constexpr bool constant = true, fromBlock = false;
    // Here the right operand from the block has its own type, so -1 at 101 as signed8 is less than
    // 5 at 100 as unsigned8. Ordering an integer against a float compares numbers, while equality
    // compares bit patterns: 1.0f is 0x3F800000 and the integer 1 is 0x00000001, so >= holds and
    // == does not.
    struct Case {
        const char *name;
        uint8_t type;
        uint32_t address;
        uint8_t op;
        bool useConstant;
        uint32_t right;         // the constant, or the right address
        uint8_t rightType;      // for a right operand from the block
        int expected;
        uint8_t bit = 0;
    } cases[] = {
        {"5 == 5", ValueType::unsigned8, 100, 0, constant, 5, 0, 1},
        {"constant cut to a byte", ValueType::unsigned8, 100, 0, constant, 0x105, 0, 1},
        {"5 != 5", ValueType::unsigned8, 100, 1, constant, 5, 0, 0},
        {"5 != 6", ValueType::unsigned8, 100, 1, constant, 6, 0, 1},
        {"5 < 6", ValueType::unsigned8, 100, 2, constant, 6, 0, 1},
        {"5 < 5", ValueType::unsigned8, 100, 2, constant, 5, 0, 0},
        {"5 > 4", ValueType::unsigned8, 100, 3, constant, 4, 0, 1},
        {"5 > 5", ValueType::unsigned8, 100, 3, constant, 5, 0, 0},
        {"5 <= 5", ValueType::unsigned8, 100, 4, constant, 5, 0, 1},
        {"5 <= 4", ValueType::unsigned8, 100, 4, constant, 4, 0, 0},
        {"5 >= 5", ValueType::unsigned8, 100, 5, constant, 5, 0, 1},
        {"5 >= 6", ValueType::unsigned8, 100, 5, constant, 6, 0, 0},
        {"5 AND 4", ValueType::unsigned8, 100, 6, constant, 4, 0, 1},
        {"5 AND 2", ValueType::unsigned8, 100, 6, constant, 2, 0, 0},
        {"5 AND 2 is zero", ValueType::unsigned8, 100, 7, constant, 2, 0, 1},
        {"5 AND 1 is zero", ValueType::unsigned8, 100, 7, constant, 1, 0, 0},
        {"operator 8", ValueType::unsigned8, 100, 8, constant, 5, 0, 0},
        {"operator 126", ValueType::unsigned8, 100, 126, constant, 5, 0, 0},
        {"operator 255", ValueType::unsigned8, 100, 255, constant, 5, 0, 0},
        {"signed byte -1 == 0xFF cut and extended", ValueType::signed8, 101, 0, constant, 0xFF, 0, 1},
        {"type 32 is signed", ValueType::signed8Alt, 101, 2, constant, 0, 0, 1},
        {"hex 16 is unsigned", ValueType::hex16, 104, 2, constant, 0, 0, 0},
        {"unsigned 32 max > 1", ValueType::unsigned32, 104, 3, constant, 1, 0, 1},
        {"signed 32 -1 > 1", ValueType::signed32, 104, 3, constant, 1, 0, 0},
        {"float 1.5 < 2.0", ValueType::float32, 108, 2, constant, bitsFromFloat(2.0f), 0, 1},
        {"float 1.5 > integer -2", ValueType::float32, 108, 3, fromBlock, 112, ValueType::signed32, 1},
        {"integer 3 > float 2.5", ValueType::signed32, 120, 3, fromBlock, 116, ValueType::float32, 1},
        {"unsigned max beside a float is -1", ValueType::unsigned32, 104, 2, fromBlock, 116, ValueType::float32, 1},
        {"float 1.0 == integer 1 compares patterns", ValueType::float32, 128, 0, fromBlock, 124, ValueType::unsigned32, 0},
        {"float 1.0 >= integer 1", ValueType::float32, 128, 5, fromBlock, 124, ValueType::unsigned32, 1},
        {"two bytes from the block", ValueType::unsigned8, 100, 2, fromBlock, 101, ValueType::unsigned8, 1},
        {"signed left, unsigned right", ValueType::signed8, 101, 2, fromBlock, 100, ValueType::unsigned8, 1},
        {"bit 3 is set", ValueType::singleBit, 132, 0, constant, 1, 0, 1, 3},
        {"bit 2 is clear", ValueType::singleBit, 132, 0, constant, 0, 0, 1, 2},
        {"type 34 reads 0", ValueType::unsigned8Alt, 136, 0, constant, 0, 0, 1},
        {"type 13 reads 0", ValueType::text, 136, 0, constant, 0, 0, 1},
        {"right type 12 reads 0", ValueType::unsigned8, 100, 3, fromBlock, 136, ValueType::hexArray, 1},
    };
    for (const Case &t : cases) {
        Condition c;
        c.valueType = t.type;
        c.valueAddress = t.address;
        c.bitNumber = t.bit;
        c.op = t.op;
        if (t.useConstant) {
            c.flags = ConditionFlag::compareConstant;
            c.compareValue = t.right;
        } else {
            c.valueAddress2 = t.right;
            c.valueType2 = t.rightType;
        }
        Bytes record = c.bytes();
        // The whole record is compared afterwards, so a write to a byte other than the state would
        // show as well.
        const Bytes before = record;
        EXPECT_EQ(evaluateCondition(record.data(), block), t.expected) << t.name;
        EXPECT_EQ(record, before) << t.name << ": the record form keeps no state";
    }
}

TEST(Condition, TypeZeroIsAlwaysTrue)
{
    SystemBlock block;
    Condition c = byteEquals(100, 1);   // false on a zero block
    c.type = 0;
    // Both the comparison and this operator would give 0 for a real condition, so the 1 can come
    // only from the type.
    c.op = 200;
    Bytes record = c.bytes();
    EXPECT_EQ(evaluateCondition(record.data(), block), 1);
}

TEST(Condition, RecordFormStoresOnlyWithPlainResult)
{
    SystemBlock block;
    Condition c = byteEquals(100, 1);
    c.flags |= ConditionFlag::plainResult;
    // Starting from the unknown state makes the stored 0 visible; with a start value of 0, storing
    // and leaving alone would look the same.
    c.state = conditionStateUnknown;
    c.lockBit = 9;
    Bytes record = c.bytes();
    EXPECT_EQ(evaluateCondition(record.data(), block), 0);
    EXPECT_EQ(record[ObjectOffset::conditionState], 0);
    block.setU8(100, 1);
    EXPECT_EQ(evaluateCondition(record.data(), block), 1);
    EXPECT_EQ(evaluateCondition(record.data(), block), 1);
    EXPECT_EQ(record[ObjectOffset::conditionState], 1);
    EXPECT_FALSE(lockBitSet(block, 9));
}

TEST(Condition, RecordFormGroupSeesNoNeighbours)
{
    SystemBlock block;
    // A record inside a bigger table: the bytes before it are no conditions.
    std::vector<uint8_t> table(3 * objectRecordSize, 0xFF);
    // The two records before the group are filled with 0xFF, state bytes included. Had the group
    // of 2 looked back at them, it would find set states and give 0.
    const Bytes g = group(2).bytes();
    std::copy(g.begin(), g.end(), table.begin() + 2 * objectRecordSize);
    EXPECT_EQ(evaluateCondition(table.data() + 2 * objectRecordSize, block), 1);
}

TEST_F(ConditionListTest, TrueIsReportedOnceUnlessReportWhileTrue)
{
    block.setU8(100, 1);
    build({byteEquals(100, 1)});
    EXPECT_EQ(evaluate(1, 0), 1);
    EXPECT_EQ(stateOf(0), 1);
    EXPECT_EQ(evaluate(1, 0), 0);
    EXPECT_EQ(evaluate(1, 0), 0);

    block.setU8(100, 0);   // the change to false is stored, never reported
    // The call returns 0 both for a change to false and for no change. Storing the 0 is still
    // needed: without it the next true would match the old state and not be reported.
    EXPECT_EQ(evaluate(1, 0), 0);
    EXPECT_EQ(stateOf(0), 0);
    block.setU8(100, 1);
    EXPECT_EQ(evaluate(1, 0), 1);

    Condition repeating = byteEquals(100, 1);
    // With this flag a reported true leaves the state unknown instead of 1, so the next evaluation
    // sees a change again. A false result is stored as 0 in the usual way.
    repeating.flags |= ConditionFlag::reportWhileTrue;
    build({repeating});
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(evaluate(1, 0), 1) << k;
        EXPECT_EQ(stateOf(0), conditionStateUnknown);
    }
    block.setU8(100, 0);
    EXPECT_EQ(evaluate(1, 0), 0);
    EXPECT_EQ(stateOf(0), 0);
}

TEST_F(ConditionListTest, FalseFromTheStartIsNeverReported)
{
    // A new record has state 0, which already matches the false result, so there is no change to
    // act on.
    build({byteEquals(100, 1)});
    EXPECT_EQ(evaluate(1, 0), 0);
    EXPECT_EQ(stateOf(0), 0);
}

TEST_F(ConditionListTest, ObjectsSharingAConditionAllSeeTheChange)
{
    block.setU8(100, 1);
    build({byteEquals(100, 1)});
    // While nextIndex equals index the state stays 0, and each object in the run sees the same
    // change from 0 to 1. Storing it at the first object would hide the change from the others.
    EXPECT_EQ(evaluate(1, 1), 1);   // the next object has the same condition
    EXPECT_EQ(stateOf(0), 0);
    EXPECT_EQ(evaluate(1, 1), 1);
    EXPECT_EQ(evaluate(1, 0), 1);   // the last of the run stores the state
    EXPECT_EQ(stateOf(0), 1);
    EXPECT_EQ(evaluate(1, 1), 0);
}

TEST_F(ConditionListTest, GroupIsTrueWhileNoMemberIs)
{
    build({byteEquals(100, 1), byteEquals(101, 1), group(2)});
    // Objects with conditions 1, 2, 3 in this order.
    auto pass = [this] {
        // Members go first because the group reads their stored states, not their values. Each
        // call names a different next condition, so the state is stored before the group looks at
        // it.
        evaluate(1, 2);
        evaluate(2, 3);
        return evaluate(3, 0);
    };
    // The group starts with state 0 and finds no member set, so its first pass is a change to true
    // and is reported.
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(stateOf(2), 1);

    for (uint32_t address : {100u, 101u}) {
        block.setU8(address, 1);
        EXPECT_EQ(pass(), 0) << address;
        EXPECT_EQ(stateOf(2), 0) << address;
        block.setU8(address, 0);
        EXPECT_EQ(pass(), 1) << address;
        EXPECT_EQ(stateOf(2), 1) << address;
    }
}

TEST_F(ConditionListTest, GroupSizeIsClampedAtTheStart)
{
    // plainResult reports the value itself.
    Condition empty = group(0), wide = group(5);
    empty.flags = wide.flags = ConditionFlag::plainResult;
    build({empty, wide});
    setState(0, 1);
    EXPECT_EQ(evaluate(1, 0), 1);   // count 0: nothing to look at
    EXPECT_EQ(evaluate(2, 0), 0);   // record 0 has a state
    // Needed because plainResult stored a 1 in record 0 when condition 1 was evaluated. The wide
    // group reaches five records back but has just this one before it.
    setState(0, 0);
    EXPECT_EQ(evaluate(2, 0), 1);   // and it is the only record before
}

TEST_F(ConditionListTest, BecomingTrueClearsTheNextState)
{
    Condition first = byteEquals(100, 1);
    first.flags |= ConditionFlag::clearNextOnTrue;
    build({first, byteEquals(101, 1), byteEquals(102, 1)});
    // Both following records start set, so the check can tell that the clearing stops after the
    // next one. A cleared condition that is still true would be reported again at its next
    // evaluation.
    setState(1, 1);
    setState(2, 1);
    block.setU8(100, 1);
    EXPECT_EQ(evaluate(1, 0), 1);
    EXPECT_EQ(stateOf(1), 0);
    EXPECT_EQ(stateOf(2), 1);
}

TEST_F(ConditionListTest, BecomingFalseResetsTheGroupBefore)
{
    // Going false marks the record `count` places back as unknown and zeroes the ones after it, up
    // to and including the condition itself. For count 2 at position 3, record 1 becomes unknown
    // and records 2 and 3 become 0. If the start lies before record 0, the zeroing begins at 0 and
    // no record is marked.
    struct Case {
        uint8_t count;
        std::array<uint8_t, 4> states;   // of records 0..3 afterwards
    } cases[] = {
        {0, {1, 1, 1, conditionStateUnknown}},
        {1, {1, 1, conditionStateUnknown, 0}},
        {2, {1, conditionStateUnknown, 0, 0}},
        {3, {conditionStateUnknown, 0, 0, 0}},
        {9, {0, 0, 0, 0}},   // reaches before record 0: clamped
    };
    for (const Case &t : cases) {
        Condition resetting = byteEquals(100, 1);
        resetting.flags |= ConditionFlag::resetGroupOnFalse;
        resetting.count = t.count;
        build({Condition{}, Condition{}, Condition{}, resetting});
        for (uint32_t k = 0; k < 4; ++k)
            setState(k, 1);
        EXPECT_EQ(evaluate(4, 0), 0);
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(stateOf(k), t.states[k]) << "count " << int(t.count) << " record " << k;
    }
}

TEST_F(ConditionListTest, LockBitFollowsTheResult)
{
    // Each id is checked together with the bit below it, so an offset of one would show. Id 0 is
    // left out because a lockBit of 0 means that the condition has no lock bit.
    for (uint16_t id : {uint16_t(1), uint16_t(1000), uint16_t(0xFFFF)}) {
        Condition locking = byteEquals(100, 1);
        locking.lockBit = id;
        build({locking});
        block.setU8(100, 1);
        EXPECT_EQ(evaluate(1, 0), 1);
        EXPECT_TRUE(lockBitSet(block, id)) << id;
        EXPECT_FALSE(lockBitSet(block, uint16_t(id - 1))) << id;
        block.setU8(100, 0);
        EXPECT_EQ(evaluate(1, 0), 0);
        EXPECT_FALSE(lockBitSet(block, id)) << id;
    }
    // Bit 0xFFFF is the top bit of the last word of lockBits.
    block.setU8(100, 1);
    evaluate(1, 0);
    // 0xFFFF / 32 is 2047, which gives byte offset 8188, and 0xFFFF % 32 is 31. The next word must
    // stay 0.
    EXPECT_EQ(block.u32(SystemAddress::lockBits + 8188), 0x80000000u);
    EXPECT_EQ(block.u32(SystemAddress::lockBits + 8192), 0u);
}

TEST_F(ConditionListTest, LockConditionBecomingFalseClearsNeighbours)
{
    // When a condition with a lock bit goes false, the next state is cleared, and the previous one
    // too if the next record is a group. keepPrevious spares the previous state; keepNeighbours
    // spares both.
    struct Case {
        uint32_t flags;
        uint8_t nextOperator;
        uint8_t previousState, nextState;
    } cases[] = {
        {0, ConditionOperator::equal, 1, 0},
        {0, ConditionOperator::group, 0, 0},
        {ConditionFlag::keepPrevious, ConditionOperator::group, 1, 0},
        {ConditionFlag::keepNeighbours, ConditionOperator::group, 1, 1},
    };
    for (const Case &t : cases) {
        Condition locking = byteEquals(100, 1);
        locking.flags |= t.flags;
        locking.lockBit = 7;
        Condition next;
        next.op = t.nextOperator;
        build({Condition{}, locking, next});
        setState(0, 1);
        // The condition needs a stored 1 of its own, because the neighbour rules act on the change
        // to false and not on false itself.
        setState(1, 1);
        setState(2, 1);
        EXPECT_EQ(evaluate(2, 0), 0);
        EXPECT_EQ(stateOf(0), t.previousState) << t.flags << " " << int(t.nextOperator);
        EXPECT_EQ(stateOf(2), t.nextState) << t.flags << " " << int(t.nextOperator);
    }

    // Without a lock bit the neighbours stay.
    Condition next;
    next.op = ConditionOperator::group;
    // The next record is a group, the case that clears both neighbours above, so the missing lock
    // bit is what makes the difference.
    build({Condition{}, byteEquals(100, 1), next});
    for (uint32_t k = 0; k < 3; ++k)
        setState(k, 1);
    evaluate(2, 0);
    EXPECT_EQ(stateOf(0), 1);
    EXPECT_EQ(stateOf(2), 1);
}

TEST_F(ConditionListTest, PlainResultIsReportedEveryTime)
{
    // The other flags and the lock bit are set on purpose: plainResult overrides them. The state
    // stays 1 instead of becoming unknown, and the next record keeps its own.
    Condition plain = byteEquals(100, 1);
    plain.flags |= ConditionFlag::plainResult | ConditionFlag::reportWhileTrue
        | ConditionFlag::clearNextOnTrue;
    plain.lockBit = 3;
    build({plain, byteEquals(101, 0)});
    setState(1, 1);
    block.setU8(100, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(evaluate(1, 0), 1);
        EXPECT_EQ(stateOf(0), 1);
    }
    block.setU8(100, 0);
    EXPECT_EQ(evaluate(1, 0), 0);
    EXPECT_EQ(evaluate(1, 0), 0);
    EXPECT_EQ(stateOf(0), 0);
    EXPECT_EQ(stateOf(1), 1);   // no neighbour rules, no lock bit
    EXPECT_FALSE(lockBitSet(block, 3));
}

TEST_F(ConditionListTest, NumbersOutsideTheListChangeNothing)
{
    // The condition would be true and has two side effects, so a number wrongly mapped onto record
    // 0 would show in the result, the state or the lock bit. 4097 is the first number above the
    // capacity.
    Condition everything = byteEquals(100, 0);   // true on a zero block
    everything.flags |= ConditionFlag::clearNextOnTrue;
    everything.lockBit = 5;
    build({everything});
    for (uint32_t index : {0u, 4097u, 0xFFFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(evaluate(index, 1), 0) << index;
        EXPECT_EQ(stateOf(0), 0) << index;
    }
    EXPECT_FALSE(lockBitSet(block, 5));
}

TEST_F(ConditionListTest, RecordsNotAppendedAreZeroAndTrue)
{
    build({});
    // Condition 50 is the zero record at position 49. It behaves like an appended one: the change
    // to true is reported once and its state is stored.
    EXPECT_EQ(evaluate(50, 0), 1);   // type 0
    EXPECT_EQ(evaluate(50, 0), 0);
    EXPECT_EQ(stateOf(49), 1);
}

TEST_F(ConditionListTest, NeighboursPastTheEndsAreSkipped)
{
    build({});
    Condition last = byteEquals(100, 0);
    last.flags |= ConditionFlag::clearNextOnTrue;
    last.lockBit = 2;
    const Bytes lastBytes = last.bytes();
    // Writes the last record in place, which avoids appending 4095 others. The size stays 0, so
    // this also relies on evaluation reaching records that were not appended.
    std::memcpy(list.record(4095)->data(), lastBytes.data(), objectRecordSize);
    EXPECT_EQ(evaluate(4096, 0), 1);   // no record after 4095
    block.setU8(100, 1);
    // Going false with a lock bit would clear the state after position 4095, which does not exist.
    // The lock bit itself must still be cleared.
    EXPECT_EQ(evaluate(4096, 0), 0);
    EXPECT_FALSE(lockBitSet(block, 2));

    Condition first = byteEquals(100, 0);
    first.lockBit = 2;
    // A group as the next record asks for the previous state to be cleared as well, but position 0
    // has none before it. The group's own state is still cleared.
    build({first, group(1)});
    setState(0, 1);
    setState(1, 1);
    EXPECT_EQ(evaluate(1, 0), 0);      // next is a group, no record before 0
    EXPECT_EQ(stateOf(0), 0);
    EXPECT_EQ(stateOf(1), 0);
}

TEST(ConditionListAppend, StopsAtTheCapacityAndClears)
{
    ConditionList list;
    Bytes record = byteEquals(100, 1).bytes();
    for (uint32_t k = 0; k < ConditionList::capacity; ++k) {
        // Marks each record with the low byte of its position, so the last one can be recognised:
        // 4095 gives 255.
        record[ObjectOffset::count] = uint8_t(k);
        ASSERT_TRUE(list.append(record.data())) << k;
    }
    EXPECT_FALSE(list.append(record.data()));
    EXPECT_EQ(list.size(), ConditionList::capacity);
    EXPECT_EQ(list.record(4095)->count(), uint8_t(4095));
    EXPECT_FALSE(list.record(4096));

    std::optional<ObjectRecord> copy = list.append(record.data());
    EXPECT_FALSE(copy);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    // Clearing must wipe the records and not just reset the size, since positions beyond the size
    // can still be evaluated. A leftover would act as a live condition.
    for (uint32_t k = 0; k < ConditionList::capacity; ++k)
        ASSERT_EQ(list.record(k)->valueType(), 0) << k;
    copy = list.append(record.data());
    ASSERT_TRUE(copy);
    // The returned view points into the list's own storage, at its start again after clear(), and
    // not at the caller's bytes.
    EXPECT_EQ(copy->data(), list.data());
    EXPECT_EQ(copy->valueType(), ValueType::unsigned8);
}
