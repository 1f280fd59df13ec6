#include "data/Conditions.h"

#include <cstring>

namespace vela {
namespace {

// Conditions read the operand types of the value-type table; any other type
// is the value 0.
uint32_t readOperand(const SystemBlock &block, uint32_t address, uint8_t type, uint8_t bit)
{
    return valueTypeInfo(type).isOperand ? uint32_t(block.readValue(address, type, bit)) : 0;
}

// The constant as a value of the left operand's type (kept whole for a type
// that is no operand).
uint32_t cutToType(uint32_t constant, uint8_t type)
{
    const ValueTypeInfo info = valueTypeInfo(type);
    return info.isOperand ? extendValue(constant, info) : constant;
}

// A float operand is taken as its bit pattern; an integer beside a float
// operand is converted as a signed 32-bit integer.
float asFloat(uint32_t value, bool isFloat)
{
    return isFloat ? floatFromBits(value) : float(int32_t(value));
}

template <typename T>
bool ordered(uint8_t op, T left, T right)
{
    switch (op) {
    case ConditionOperator::less: return left < right;
    case ConditionOperator::greater: return left > right;
    case ConditionOperator::lessOrEqual: return left <= right;
    case ConditionOperator::greaterOrEqual: return left >= right;
    default: return false;
    }
}

// Operators 0..7 on the two operands of `c`; a constant has the left type.
bool compareOperands(ConstObjectRecord c, const SystemBlock &block)
{
    const uint8_t leftType = c.valueType();
    const bool constant = c.flags() & ConditionFlag::compareConstant;
    const uint32_t left = readOperand(block, c.valueAddress(), leftType, c.bitNumber());
    if (constant)
        return compareValues(c.conditionOperator(), left, leftType, cutToType(c.compareValue(), leftType), leftType);
    const uint32_t right = readOperand(block, c.valueAddress2(), c.valueType2(), c.bitNumber2());
    return compareValues(c.conditionOperator(), left, leftType, right, c.valueType2());
}

// The group operator: none of the `count` records before `position` has a
// non-zero state. Records before the start of the list do not exist.
bool groupIsClear(ConditionList &list, uint32_t position, uint32_t count)
{
    for (uint32_t k = 1; k <= count && k <= position; ++k) {
        if (list.record(position - k)->conditionState() != 0)
            return false;
    }
    return true;
}

// The value of the condition at `position` of `list`, or of a record outside
// any list when `list` is null (its group sees no records).
bool conditionValue(ConstObjectRecord c, const SystemBlock &block, ConditionList *list,
                    uint32_t position)
{
    if (c.type() == 0)
        return true;
    if (c.conditionOperator() == ConditionOperator::group)
        return !list || groupIsClear(*list, position, c.count());
    return compareOperands(c, block);
}

void setState(ConditionList &list, int64_t position, uint8_t state)
{
    if (position < 0)
        return;
    if (std::optional<ObjectRecord> record = list.record(uint32_t(position)))
        record->setConditionState(state);
}

// Touch identifier `id` gets bit id mod 32 of 32-bit word id / 32 of
// lockBits; in little-endian words that is bit id mod 8 of byte id / 8, so a
// single-bit write from the array's start reaches it. A 16-bit id stays
// inside the array's 8192 bytes.
void setLockBit(SystemBlock &block, uint16_t id, bool locked)
{
    block.writeValue(SystemAddress::lockBits, ValueType::singleBit, locked, id);
}

// Flag resetGroupOnFalse: the `count` - 1 records before become 0 and the one
// `count` places before (the record itself for 0) becomes unknown, so that
// group reports afresh.
void resetGroup(ConditionList &list, int64_t position, uint32_t count)
{
    for (uint32_t k = 1; k < count; ++k)
        setState(list, position - k, 0);
    setState(list, position - int64_t(count), conditionStateUnknown);
}

} // namespace

bool compareValues(uint8_t op, uint32_t left, uint8_t leftType, uint32_t right, uint8_t rightType)
{
    switch (op) {
    case ConditionOperator::equal: return left == right;
    case ConditionOperator::notEqual: return left != right;
    case ConditionOperator::anyBits: return (left & right) != 0;
    case ConditionOperator::noBits: return (left & right) == 0;
    default: break;
    }
    const bool leftFloat = leftType == ValueType::float32;
    const bool rightFloat = rightType == ValueType::float32;
    if (leftFloat || rightFloat)
        return ordered(op, asFloat(left, leftFloat), asFloat(right, rightFloat));
    if (valueTypeInfo(leftType).isSigned)
        return ordered(op, int32_t(left), int32_t(right));
    return ordered(op, left, right);
}

ConditionList::ConditionList() : bytes_(new uint8_t[byteSize]()) {}

void ConditionList::clear()
{
    std::memset(bytes_.get(), 0, byteSize);
    size_ = 0;
}

std::optional<ObjectRecord> ConditionList::append(const uint8_t *record)
{
    if (size_ >= capacity)
        return std::nullopt;
    uint8_t *copy = bytes_.get() + size_t(size_) * objectRecordSize;
    std::memcpy(copy, record, objectRecordSize);
    ++size_;
    return ObjectRecord(copy);
}

std::optional<ObjectRecord> ConditionList::record(uint32_t position)
{
    if (position >= capacity)
        return std::nullopt;
    return ObjectRecord(bytes_.get() + size_t(position) * objectRecordSize);
}

int evaluateCondition(uint8_t *record, SystemBlock &systemBlock)
{
    const ObjectRecord c(record);
    const bool result = conditionValue(ConstObjectRecord(record), systemBlock, nullptr, 0);
    if (c.flags() & ConditionFlag::plainResult)
        c.setConditionState(result);
    return result;
}

int evaluateCondition(ConditionList &list, SystemBlock &systemBlock, uint32_t index,
                      uint32_t nextIndex)
{
    if (index == 0 || index > ConditionList::capacity)
        return 0;
    const int64_t position = index - 1;
    const ObjectRecord c = *list.record(uint32_t(position));
    const uint32_t flags = c.flags();
    const bool result = conditionValue(ConstObjectRecord(c.data()), systemBlock, &list,
                                       uint32_t(position));

    if (flags & ConditionFlag::plainResult) {
        c.setConditionState(result);
        return result;
    }
    if (c.conditionState() == uint8_t(result))
        return 0;   // no change to report, true or not
    // Objects that share a condition and follow each other all see the
    // change; the last of them stores it.
    if (index != nextIndex)
        c.setConditionState(result);

    if (result) {
        if (flags & ConditionFlag::clearNextOnTrue)
            setState(list, position + 1, 0);
        if (flags & ConditionFlag::reportWhileTrue)
            c.setConditionState(conditionStateUnknown);
        if (c.lockBit() != 0)
            setLockBit(systemBlock, c.lockBit(), true);
        return 1;
    }

    if (flags & ConditionFlag::resetGroupOnFalse)
        resetGroup(list, position, c.count());
    if (c.lockBit() != 0) {
        setLockBit(systemBlock, c.lockBit(), false);
        if (!(flags & ConditionFlag::keepNeighbours)) {
            setState(list, position + 1, 0);
            const std::optional<ObjectRecord> next = list.record(uint32_t(position + 1));
            if (next && next->conditionOperator() == ConditionOperator::group
                && !(flags & ConditionFlag::keepPrevious))
                setState(list, position - 1, 0);
        }
    }
    return 0;
}

} // namespace vela
