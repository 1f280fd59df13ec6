/*
 * Checks a block of byte-addressed memory through its raw accessors, its typed reads and writes,
 * and its text and clock setters. Most tests put data in by one path and look at it by another, so
 * a typed write is confirmed by u8 or u32 and a typed read starts from raw bytes. Each test builds
 * its own block, so no state passes between them. The cases fix three rules: values are
 * little-endian, typed 16- and 32-bit accesses round their address down to a multiple of their
 * width, and an access outside the block reads 0 or writes nothing.
 */
#include "data/SystemBlock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vela;

TEST(SystemBlock, FreshBlockIsZeroBut64036)
{
    const SystemBlock block;
    // ASSERT ends the test at the first wrong byte; EXPECT could print a failure for every address
    // in the block.
    for (uint32_t address = 0; address < SystemBlock::size; ++address)
        ASSERT_EQ(block.u8(address), address == 64036 ? 255 : 0) << address;
}

TEST(SystemBlock, TypedReads)
{
    SystemBlock block;
    // Little-endian, these give the words 0xFE81 at 100 and 0x7FFF at 102, and the double words
    // 0x7FFFFE81 at 100 and 0x00008002 at 104.
    const uint8_t bytes[] = {0x81, 0xFE, 0xFF, 0x7F, 0x02, 0x80, 0x00, 0x00};
    std::copy(std::begin(bytes), std::end(bytes), block.data() + 100);
    struct Case {
        uint32_t address;
        // A plain int, so that the table can also hold 99, a type that must read as 0.
        int type;
        // Counted from bit 0 of the addressed byte and may run past it: bit 9 at 100 is bit 1 of
        // 0xFE, so 1, and bit 8 is its bit 0, so 0.
        uint32_t bit;
        // Signed types arrive sign-extended, and float32 as its raw bit pattern, not converted to
        // an integer.
        int32_t value;
    } cases[] = {
        {100, ValueType::unsigned8, 0, 0x81},
        {100, ValueType::signed8, 0, -127},
        {100, ValueType::signed8Alt, 0, -127},
        {100, ValueType::unsigned8Alt, 0, 0x81},
        {100, ValueType::hex8, 0, 0x81},
        {101, ValueType::signed16, 0, int16_t(0xFE81)},      // odd address: the word one byte lower
        {101, ValueType::unsigned16, 0, 0xFE81},
        {103, ValueType::hex16, 0, 0x7FFF},
        {103, ValueType::unsigned32, 0, int32_t(0x7FFFFE81)},  // rounds down to 100
        {104, ValueType::signed32, 0, int32_t(0x00008002)},
        {104, ValueType::float32, 0, int32_t(0x00008002)},
        {100, ValueType::singleBit, 0, 1},
        {100, ValueType::singleBit, 9, 1},                    // bit 1 of byte 101
        {100, ValueType::singleBit, 8, 0},
        {100, ValueType::text, 0, 0},                         // no numeric read
        {100, 99, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(block.readValue(c.address, c.type, c.bit), c.value)
            << "address " << c.address << " type " << c.type << " bit " << c.bit;
}

TEST(SystemBlock, TypedWritesKeepTheirWidth)
{
    SystemBlock block;
    // Rounds down to 200 and keeps the low 16 bits. Reading back 32 bits shows that bytes 202 and
    // 203 stayed 0.
    block.writeValue(201, ValueType::unsigned16, 0x12345678);
    EXPECT_EQ(block.u32(200), 0x5678u);
    // Bit 10 is bit 2 of the next byte, hence 0x04 at 301.
    block.writeValue(300, ValueType::singleBit, 1, 10);
    EXPECT_EQ(block.u8(301), 0x04);
    block.writeValue(300, ValueType::singleBit, 0, 10);
    EXPECT_EQ(block.u8(301), 0);
    block.writeValue(402, ValueType::signed32, 0xAABBCCDD);
    EXPECT_EQ(block.u32(400), 0xAABBCCDDu);
    // Only the low byte 0x80 is stored; the signed read extends it to -128.
    block.writeValue(500, ValueType::signed8, 0xFFFFFF80);
    EXPECT_EQ(block.readValue(500, ValueType::signed8), -128);
    EXPECT_EQ(block.u8(501), 0);
}

TEST(SystemBlock, AddressesOutsideTheBlockAreSkipped)
{
    SystemBlock block;
    block.writeValue(SystemBlock::size - 1, ValueType::unsigned8, 7);
    EXPECT_EQ(block.readValue(SystemBlock::size - 1, ValueType::unsigned8), 7);
    // The last word starts 4 bytes before the end; misaligned reads round down.
    block.writeValue(SystemBlock::size - 1, ValueType::unsigned32, 0x01020304);
    EXPECT_EQ(block.u32(SystemBlock::size - 4), 0x01020304u);
    // The largest address catches bounds checks that add to the address first, since the sum would
    // wrap to a small number.
    for (uint32_t address : {SystemBlock::size, SystemBlock::size + 3, 0xFFFFFFFFu}) {
        for (int type : {ValueType::unsigned8, ValueType::signed16, ValueType::unsigned32}) {
            block.writeValue(address, type, 0xFFFFFFFF);
            EXPECT_EQ(block.readValue(address, type), 0) << address;
        }
        // Bit 255 lies 31 bytes on, so from 0xFFFFFFFF a 32-bit sum would wrap to byte 30. If
        // write and read both wrapped, the read would return 1.
        block.writeValue(address, ValueType::singleBit, 1, 255);
        EXPECT_EQ(block.readValue(address, ValueType::singleBit, 255), 0);
    }
    block.writeValue(SystemBlock::size - 1, ValueType::singleBit, 1, 8);   // one byte past the end
    EXPECT_EQ(block.readValue(SystemBlock::size - 1, ValueType::singleBit, 8), 0);
    // Unlike readValue, u32 does not round down: that would return the 0x01020304 still stored in
    // the last word. Four bytes from here pass the end, so the result is 0.
    EXPECT_EQ(block.u32(SystemBlock::size - 2), 0u);
}

// A text whose bytes (with its NUL) would pass the end of the block is not
// written at all, wherever it starts: no byte at the end, none at the start.
TEST(SystemBlock, TextsPastTheEndWriteNothing)
{
    struct Case {
        uint32_t address;
        const char *text;
        size_t length;
        bool written;
    } cases[] = {
        {SystemBlock::size - 4, "ABC", 3, true},        // the NUL lands on the last byte
        {SystemBlock::size - 4, "ABCD", 4, false},      // the NUL would be one past it
        {SystemBlock::size - 4, "ABCDEF", 3, true},     // cut to 3 bytes by its length
        {SystemBlock::size - 2, "ABCDEF", 6, false},
        {SystemBlock::size, "", 0, false},
        {0xFFFFFFFEu, "ABCD", 4, false},                // the address would wrap to 0
        {0xFFFFFFFFu, "A", 1, false},
    };
    for (const Case &c : cases) {
        // A new block per case, so that bytes written by one text can't satisfy or spoil the next.
        SystemBlock block;
        block.setText(c.address, c.text, c.length);
        // The text ends at its NUL or at the given length, whichever comes first: "ABCDEF" with 3
        // counts as 3.
        const size_t length = strnlen(c.text, c.length);
        // Both ends are probed because a wrapped address would put its bytes at the start of the
        // block.
        for (uint32_t address : {0u, 1u, 2u, 3u, SystemBlock::size - 4, SystemBlock::size - 3,
                                 SystemBlock::size - 2, SystemBlock::size - 1}) {
            uint8_t expected = 0;
            if (c.written && address >= c.address && address < c.address + length)
                expected = uint8_t(c.text[address - c.address]);
            EXPECT_EQ(block.u8(address), expected) << "text at " << c.address << ", byte " << address;
        }
    }
}

TEST(SystemBlock, TextAndClock)
{
    SystemBlock block;
    // The length 12 leaves out the NUL, so the text fills 64444 to 64455 and its terminator falls
    // on 64456.
    block.setText(SystemAddress::transceiverName, "ETHERNET PHY", 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(block.data() + 64444)), "ETHERNET PHY");
    EXPECT_EQ(block.u8(64456), 0);

    LocalTime sunday;
    // All seven values differ, so two swapped clock words would fail. The weekday counts from
    // Sunday = 0.
    sunday.year = 2026; sunday.month = 12; sunday.day = 13;
    sunday.hour = 10; sunday.minute = 15; sunday.second = 42; sunday.weekday = 0;
    block.setClock(sunday);
    EXPECT_EQ(block.u32(SystemAddress::clockYear), 2026u);
    EXPECT_EQ(block.u32(SystemAddress::clockMonth), 12u);
    EXPECT_EQ(block.u32(SystemAddress::clockDay), 13u);
    EXPECT_EQ(block.u32(SystemAddress::clockHour), 10u);
    EXPECT_EQ(block.u32(SystemAddress::clockMinute), 15u);
    EXPECT_EQ(block.u32(SystemAddress::clockSecond), 42u);
    EXPECT_EQ(block.u32(SystemAddress::clockWeekday), 0u);
}
