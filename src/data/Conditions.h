// Conditions: an object record of type 14 compares two values of the system
// block, or a value and a constant. The renderer asks them whether an object
// is shown, they lock and unlock touch identifiers, and script triggers use
// them. docs/conditions.md describes the rules.
//
// Condition record: the 128-byte object record (ScreenRecords.h); the fields
// read here:
//   0   u8   type            0: always true
//   24  u32  flags           ConditionFlag bits
//   40  u32  valueAddress    left operand
//   44  u32  valueAddress2   right operand (without compareConstant)
//   58  u8   bitNumber       59  u8   bitNumber2   (type 1 operands)
//   64  u8   valueType       65  u8   valueType2
//   66  u8   count           group size (operator 127, resetGroupOnFalse)
//   68  u8   operator        ConditionOperator
//   69  u8   conditionState  last reported state: 0, 1 or 255 (written)
//   112 u32  compareValue    right operand with compareConstant
//   116 u16  lockBit         touch identifier whose lockBits bit follows the result; 0 = none
//
// The condition list: the renderer copies the condition-bearing records of
// the layer it draws into 4096 records of 128 bytes; condition number k of an
// object is record k - 1, and the records beside it are its neighbours.
#pragma once

#include "data/SystemBlock.h"
#include "package/ScreenRecords.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vela {

namespace ConditionFlag {
constexpr uint32_t clearNextOnTrue = 1u << 0;     // becoming true: the next record's state = 0
constexpr uint32_t resetGroupOnFalse = 1u << 1;   // becoming false: reset the group before it
constexpr uint32_t reportWhileTrue = 1u << 3;     // report true at every evaluation while true
constexpr uint32_t keepNeighbours = 1u << 4;      // becoming false: leave the neighbours alone
constexpr uint32_t keepPrevious = 1u << 5;        // becoming false: keep the previous record's state
constexpr uint32_t compareConstant = 1u << 16;    // the right operand is compareValue
constexpr uint32_t plainResult = 1u << 21;        // store and report the result as it is
} // namespace ConditionFlag

namespace ConditionOperator {
constexpr uint8_t equal = 0;
constexpr uint8_t notEqual = 1;
constexpr uint8_t less = 2;
constexpr uint8_t greater = 3;
constexpr uint8_t lessOrEqual = 4;
constexpr uint8_t greaterOrEqual = 5;
constexpr uint8_t anyBits = 6;    // (L AND R) != 0
constexpr uint8_t noBits = 7;     // (L AND R) == 0
constexpr uint8_t group = 127;    // none of the `count` records before has a non-zero state
} // namespace ConditionOperator

// conditionState that equals no result, so the next evaluation reports again.
constexpr uint8_t conditionStateUnknown = 255;

class ConditionList {
public:
    static constexpr uint32_t capacity = 4096;   // records
    static constexpr size_t byteSize = capacity * objectRecordSize;
    static_assert(byteSize == 0x80000, "condition list is 512 KiB");

    // All records zero, nothing appended.
    ConditionList();

    // Zero every record and start appending at record 0 again (full draw).
    void clear();
    // Copy the 128-byte `record` to the next free record and return the copy
    // (the renderer edits some copies); none when all 4096 are taken.
    std::optional<ObjectRecord> append(const uint8_t *record);
    // Records appended since the last clear.
    uint32_t size() const { return size_; }

    // Record `position` (0-based), appended or not; none past the capacity.
    std::optional<ObjectRecord> record(uint32_t position);
    uint8_t *data() { return bytes_.get(); }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    uint32_t size_ = 0;
};

// Operator `op` (0..7) on two operand values and their value types, the one
// comparison of conditions and the alarm test: equality and the bit tests
// compare the 32-bit patterns; the order operators compare as floats when
// either type is the float type (an integer beside a float as a signed 32-bit
// integer), else signed when the left type is signed, else unsigned. Any
// other operator is false.
bool compareValues(uint8_t op, uint32_t left, uint8_t leftType, uint32_t right, uint8_t rightType);

// Evaluates the condition `record` (128 bytes) on its own: 1 true, 0 false.
// Nothing is written except conditionState when flags has plainResult. A group
// operator sees no neighbours here and is true.
int evaluateCondition(uint8_t *record, SystemBlock &systemBlock);

// Evaluates condition number `index` of the list (record index - 1) and keeps
// its state: returns 1 when it became true (or is true and reportWhileTrue or
// plainResult is set), 0 otherwise. `nextIndex` is the condition number of the
// object drawn next; when it equals `index` the state is left for that object
// to store, so both see the change. Numbers 0 and above 4096 name no record:
// 0 and nothing is written.
int evaluateCondition(ConditionList &list, SystemBlock &systemBlock, uint32_t index,
                      uint32_t nextIndex);

} // namespace vela
