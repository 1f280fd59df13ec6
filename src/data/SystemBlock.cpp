/*
 * Reads and writes the panel's variables in one zero-filled byte array, turning addresses, type
 * codes and bit numbers into checked offsets. Typed access takes its width from the type code and
 * rounds the address down, while plain words and text use the address as given. Values move by
 * memcpy in the host's byte order, so the little-endian layout needs a little-endian host.
 */
#include "data/SystemBlock.h"

#include <cstring>

namespace vela {
SystemBlock::SystemBlock() : bytes_(new uint8_t[size]())
{
    bytes_[SystemAddress::runState] = 255;
}

int32_t SystemBlock::readValue(uint32_t address, int type, uint32_t bit) const
{
    if (type == ValueType::singleBit) {
        // Bit numbers may run past the first byte: bit 19 at address 65536 is bit 3 of byte 65538.
        // The 64-bit sum keeps a high address from wrapping back into the block.
        const uint64_t byte = uint64_t(address) + bit / 8;
        return byte < size ? (bytes_[byte] >> (bit % 8)) & 1 : 0;
    }
    const ValueTypeInfo info = valueTypeInfo(type);
    if (!info.typedAccess)
        return 0;
    const uint32_t aligned = address & ~(info.width - 1u);   // misaligned words round down
    // Comparing with size - width avoids the sum address + width, which could wrap. A 32-bit read
    // at 1003 uses 1000.
    if (aligned > size - info.width)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, bytes_.get() + aligned, info.width);
    return int32_t(extendValue(value, info));
}

void SystemBlock::writeValue(uint32_t address, int type, uint32_t value, uint32_t bit)
{
    if (type == ValueType::singleBit) {
        const uint64_t byte = uint64_t(address) + bit / 8;
        if (byte >= size)
            return;
        const uint8_t mask = uint8_t(1u << (bit % 8));
        bytes_[byte] = value ? (bytes_[byte] | mask) : (bytes_[byte] & ~mask);
        return;
    }
    const ValueTypeInfo info = valueTypeInfo(type);
    if (!info.typedAccess)
        return;
    const uint32_t aligned = address & ~(info.width - 1u);
    if (aligned > size - info.width)
        return;
    // Only the low bytes go in: 0x12345 written as a 16-bit value stores 0x2345.
    std::memcpy(bytes_.get() + aligned, &value, info.width);
}

uint32_t SystemBlock::u32(uint32_t address) const
{
    if (address > size - 4)
        return 0;
    uint32_t value;
    std::memcpy(&value, bytes_.get() + address, 4);
    return value;
}

void SystemBlock::setU32(uint32_t address, uint32_t value)
{
    if (address <= size - 4)
        std::memcpy(bytes_.get() + address, &value, 4);
}

void SystemBlock::setU8(uint32_t address, uint8_t value)
{
    if (address < size)
        bytes_[address] = value;
}

void SystemBlock::setText(uint32_t address, const char *text, size_t length)
{
    // A two-letter text at 131070 would end at 131073 with its NUL and is dropped whole; one
    // letter just fits.
    const size_t count = strnlen(text, length);
    // 64-bit end: the text and its NUL must fit, and the address must not wrap.
    if (uint64_t(address) + count + 1 > size)
        return;
    std::memcpy(bytes_.get() + address, text, count);
    bytes_[address + count] = 0;
}

void SystemBlock::copyBytes(uint32_t from, uint32_t to, uint64_t length)
{
    if (uint64_t(from) + length > size || uint64_t(to) + length > size)
        return;
    std::memmove(bytes_.get() + to, bytes_.get() + from, size_t(length));
}

void SystemBlock::setClock(const LocalTime &time)
{
    setU32(SystemAddress::clockSecond, uint32_t(time.second));
    setU32(SystemAddress::clockMinute, uint32_t(time.minute));
    setU32(SystemAddress::clockHour, uint32_t(time.hour));
    setU32(SystemAddress::clockDay, uint32_t(time.day));
    setU32(SystemAddress::clockMonth, uint32_t(time.month));
    setU32(SystemAddress::clockYear, uint32_t(time.year));
    setU32(SystemAddress::clockWeekday, uint32_t(time.weekday));
}

} // namespace vela
