// The computation of action objects: the 14 operation codes over the value
// types (unsigned, signed, float, bit), the constant and the variable operand,
// the divisions by 0, the truncation to the destination's width, float to
// integer outside the signed 32-bit range, and addresses outside the block.
#include "data/ValueOperation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace vela {
namespace {

constexpr uint32_t destination = 100;
constexpr uint32_t operandAddress = 200;
constexpr uint32_t noOperand = 0xFFFFFFFF;   // the row's operand is the constant

// An object record computing `code` on (destination, type) with either a
// constant or the variable at operandAddress of `operandType`.
struct Operation {
    uint8_t code;
    int type;
    uint32_t initial;       // destination before, written with its type
    int operandType;        // ValueType of the variable, or 0 with a constant
    uint32_t operand;       // constant word, or the variable's value
    uint32_t expected;      // destination after, read as a 32-bit word of its bytes
    const char *what;
};

class ValueOperationTest : public ::testing::Test {
protected:
    // Runs `operation`; returns the destination's bytes as a word (its width
    // only: the bytes above are zero in a fresh block).
    uint32_t run(const Operation &operation, uint32_t address = destination, uint8_t bit = 0)
    {
        record.fill(0);
        const ObjectRecord object(record.data());
        object.setOperation(operation.code);
        object.setValueType(uint8_t(operation.type));
        object.setValueAddress(address);
        object.setBitNumber(bit);
        block.writeValue(address, operation.type, operation.initial, bit);
        if (operation.operandType == 0) {
            object.setFlags(constantOperandFlag);
            object.setOperand(operation.operand);
        } else {
            object.setValueAddress2(operandAddress);
            object.setValueType2(uint8_t(operation.operandType));
            block.writeValue(operandAddress, operation.operandType, operation.operand);
        }
        applyValueOperation(block, ConstObjectRecord(record.data()));
        return block.u32(address & ~3u);
    }

    SystemBlock block;
    std::array<uint8_t, objectRecordSize> record{};
};

TEST_F(ValueOperationTest, CodesOverTheValueTypes)
{
    using namespace ValueType;
    const Operation operations[] = {
        {0, unsigned16, 7, 0, 0x12345, 0x2345, "assignment keeps the low 16 bits"},
        {1, unsigned8, 250, 0, 10, 4, "8-bit sum wraps"},
        {2, unsigned8, 3, 0, 5, 254, "3 - 5 on an unsigned byte"},
        {3, signed16, 10, signed8, uint32_t(-3), 0xFFF3, "operand - destination, signed"},
        {4, signed32, uint32_t(-4), 0, 5, uint32_t(-20), "signed product"},
        {5, signed32, uint32_t(-7), 0, 2, uint32_t(-3), "signed division truncates toward zero"},
        {5, unsigned32, 0xFFFFFFF9, 0, 2, 0x7FFFFFFC, "unsigned division"},
        {5, unsigned16, 77, 0, 0, 0, "division by 0 stores 0"},
        {6, unsigned16, 0, 0, 77, 0, "operand / destination 0 stores 0"},
        {6, unsigned16, 4, unsigned16, 77, 19, "operand / destination"},
        {7, signed32, uint32_t(-7), 0, 3, uint32_t(-1), "signed remainder"},
        {7, unsigned8, 9, 0, 0, 0, "modulo 0 stores 0"},
        {5, signed32, 0x80000000, 0, uint32_t(-1), 0x80000000, "the one signed overflow wraps"},
        {7, signed32, 0x80000000, 0, uint32_t(-1), 0, "and its remainder is 0"},
        {8, hex16, 0xF0F0, 0, 0xFF00, 0xF000, "and"},
        {9, hex8, 0x0F, 0, 0x30, 0x3F, "or"},
        {10, unsigned32, 0xFF00FF00, unsigned32, 0x0FF00FF0, 0xF0F0F0F0, "xor"},
        {11, unsigned8, 0, 0, 0x0F, 0xF0, "not operand, truncated"},
        {12, unsigned32, 1, 0, 33, 2, "left shift count modulo 32"},
        {13, signed16, uint32_t(-64), 0, 3, 0xFFF8, "right shift of a signed destination is arithmetic"},
        {13, unsigned16, 0x8000, 0, 3, 0x1000, "right shift of an unsigned destination"},
        {14, unsigned16, 5, 0, 1, 5, "codes above 13 write nothing"},
        {1, signed8, 1, 0, 0x1FF, 0, "constant read with the destination's type: 0x1FF is -1"},
        {0, unsigned8, 9, text, 5, 0, "operand of a type without a number reads 0"},
        {1, float32, bitsFromFloat(1.5f), 0, bitsFromFloat(2.25f), bitsFromFloat(3.75f), "float + float constant"},
        {6, float32, bitsFromFloat(4.0f), signed16, uint32_t(-10), bitsFromFloat(-2.5f), "signed operand into float"},
        {5, float32, bitsFromFloat(3.0f), 0, bitsFromFloat(0.0f), 0, "float division by 0 stores 0"},
        {0, signed16, 0, float32, bitsFromFloat(-2.7f), 0xFFFE, "float into an integer truncates toward zero"},
        {4, signed32, 70000, float32, bitsFromFloat(1e6f), 0x80000000, "beyond the signed range: 0x80000000"},
        {4, unsigned32, 3, float32, bitsFromFloat(-1.5f), uint32_t(-4), "float arithmetic for an unsigned destination"},
        {9, float32, bitsFromFloat(4.0f), 0, bitsFromFloat(1.0f), bitsFromFloat(5.0f), "bitwise codes take floats as integers"},
    };
    for (const Operation &operation : operations) {
        block = SystemBlock();
        EXPECT_EQ(run(operation), operation.expected) << operation.what;
    }
}

TEST_F(ValueOperationTest, BitDestinationsTakeBitZero)
{
    using namespace ValueType;
    const struct {
        Operation operation;
        uint8_t bit;
    } rows[] = {
        {{0, singleBit, 0, 0, 0xFE, 0, "constant's bit 0 is 0"}, 9},
        {{1, singleBit, 1, 0, 1, 0, "1 + 1 keeps bit 0"}, 3},
        {{11, singleBit, 0, 0, 0, 1, "not 0"}, 12},
        {{0, singleBit, 0, unsigned8, 3, 1, "a variable operand reads its whole byte"}, 0},
    };
    for (const auto &row : rows) {
        block = SystemBlock();
        run(row.operation, destination, row.bit);
        EXPECT_EQ(block.readValue(destination, singleBit, row.bit), int32_t(row.operation.expected))
            << row.operation.what;
        // The bits beside it stay clear.
        EXPECT_EQ(block.u32(destination + row.bit / 8 / 4 * 4) & ~(1u << (row.bit % 32)), 0u) << row.operation.what;
    }
}

TEST_F(ValueOperationTest, AddressesRoundDownAndStayInsideTheBlock)
{
    using namespace ValueType;
    EXPECT_EQ(run({0, unsigned32, 0, 0, 0xA1B2C3D4, 0xA1B2C3D4, ""}, 103), 0xA1B2C3D4u)
        << "a 32-bit address rounds down to a multiple of 4";
    EXPECT_EQ(block.u32(100), 0xA1B2C3D4u);
    run({0, unsigned16, 0, 0, 0xBEEF, 0, ""}, 301);
    EXPECT_EQ(block.u32(300), 0xBEEFu) << "a 16-bit address rounds down to even";

    // The last word of the block is written; addresses past it write nothing.
    run({0, unsigned32, 0, 0, 0x11223344, 0, ""}, SystemBlock::size - 1);
    EXPECT_EQ(block.u32(SystemBlock::size - 4), 0x11223344u);
    const SystemBlock before = [&] {
        SystemBlock copy;
        std::memcpy(copy.data(), block.data(), SystemBlock::size);
        return copy;
    }();
    for (uint32_t address : {SystemBlock::size, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        run({1, unsigned32, 0, 0, 5, 0, ""}, address);
        run({1, singleBit, 0, 0, 1, 0, ""}, address, 255);
    }
    EXPECT_EQ(std::memcmp(before.data(), block.data(), SystemBlock::size), 0);
}

} // namespace
} // namespace vela
