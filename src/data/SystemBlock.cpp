#include "data/SystemBlock.h"

#include <cstring>

namespace vela {
namespace {

// Width in bytes of a numeric type code; 0 for codes without a typed access.
uint32_t widthOf(int type)
{
    switch (type) {
    case ValueType::unsigned8: case ValueType::hex8: case ValueType::unsigned8Alt:
    case ValueType::signed8: case ValueType::signed8Alt:
        return 1;
    case ValueType::unsigned16: case ValueType::hex16: case ValueType::signed16:
        return 2;
    case ValueType::unsigned32: case ValueType::signed32: case ValueType::float32:
    case ValueType::hex32:
        return 4;
    default:
        return 0;
    }
}

bool isSigned(int type)
{
    return type == ValueType::signed8 || type == ValueType::signed8Alt
        || type == ValueType::signed16;
}

} // namespace

SystemBlock::SystemBlock() : bytes_(new uint8_t[size]())
{
    bytes_[SystemAddress::settingsCopy60] = 255;
}

int32_t SystemBlock::readValue(uint32_t address, int type, uint32_t bit) const
{
    if (type == ValueType::singleBit) {
        const uint64_t byte = uint64_t(address) + bit / 8;
        return byte < size ? (bytes_[byte] >> (bit % 8)) & 1 : 0;
    }
    const uint32_t width = widthOf(type);
    if (width == 0)
        return 0;
    const uint32_t aligned = address & ~(width - 1);   // misaligned words round down
    if (aligned > size - width)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, bytes_.get() + aligned, width);
    if (isSigned(type)) {
        const uint32_t signBit = 1u << (8 * width - 1);
        return int32_t((value ^ signBit) - signBit);
    }
    return int32_t(value);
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
    const uint32_t width = widthOf(type);
    if (width == 0)
        return;
    const uint32_t aligned = address & ~(width - 1);
    if (aligned > size - width)
        return;
    std::memcpy(bytes_.get() + aligned, &value, width);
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
    for (size_t k = 0; k < length && text[k]; ++k, ++address)
        setU8(address, uint8_t(text[k]));
    setU8(address, 0);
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
