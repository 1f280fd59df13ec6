// The computation of action objects: a destination variable combined with an
// operand (a constant of the record or a second variable) by one of 14
// operation codes and written back with the destination's type. Touch
// actions, schedules, events and delayed actions all compute through it.
#pragma once

#include "data/SystemBlock.h"
#include "package/ScreenRecords.h"

#include <cstdint>

namespace vela {

// The operation code of an object record (its `operation` byte).
namespace OperationCode {
constexpr uint8_t assign = 0;            // operand
constexpr uint8_t add = 1;               // destination + operand
constexpr uint8_t subtract = 2;          // destination - operand
constexpr uint8_t subtractFrom = 3;      // operand - destination
constexpr uint8_t multiply = 4;
constexpr uint8_t divide = 5;            // destination / operand, 0 for a 0 divisor
constexpr uint8_t divideInto = 6;        // operand / destination, 0 for a 0 divisor
constexpr uint8_t modulo = 7;            // destination mod operand, 0 for a 0 divisor
constexpr uint8_t bitAnd = 8;
constexpr uint8_t bitOr = 9;
constexpr uint8_t bitXor = 10;
constexpr uint8_t bitNot = 11;           // NOT operand
constexpr uint8_t shiftLeft = 12;        // count modulo 32
constexpr uint8_t shiftRight = 13;       // arithmetic for a signed destination
} // namespace OperationCode

// Flag bit of the record's flags: the operand is the constant word at 112.
constexpr uint32_t constantOperandFlag = 0x10000;

// Reads the destination (valueAddress, valueType, bitNumber) and the operand,
// computes and writes the result with the destination's type. Codes above 13
// and destination types outside the operand types (bit, 8/16/32-bit integers,
// hex 8/16/32, float) write nothing; every access is bounded by the block.
void applyValueOperation(SystemBlock &block, const ConstObjectRecord &record);

// 32-bit integer division as the panel computes it (also for scripts): a
// divisor of 0 gives 0, and the one signed overflow, INT32_MIN / -1, wraps to
// INT32_MIN with remainder 0 instead of trapping.
uint32_t integerQuotient(uint32_t a, uint32_t b, bool isSigned);
uint32_t integerRemainder(uint32_t a, uint32_t b, bool isSigned);

} // namespace vela
