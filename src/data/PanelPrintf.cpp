#include "data/PanelPrintf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vela {
namespace {

enum class Length { none, hh, h, l, other };

// One conversion as parsed: "%" flags width .precision length letter.
struct Conversion {
    std::string flags;          // each of "-+ #0" at most once
    bool hasWidth = false;
    bool hasPrecision = false;
    size_t width = 0;
    size_t precision = 0;
    Length length = Length::none;
    char letter = 0;            // 0: the format ended inside the conversion
};

bool isOneOf(char c, const char *set)
{
    return c != 0 && std::strchr(set, c) != nullptr;
}

// Digits from `pos`; the number saturates at 10^6, far above any room.
size_t readNumber(std::string_view format, size_t &pos)
{
    size_t number = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        number = std::min<size_t>(number * 10 + size_t(format[pos] - '0'), 1000000);
        ++pos;
    }
    return number;
}

// Parses the conversion after the '%' at `pos`; returns the index after it.
size_t parseConversion(std::string_view format, size_t pos, Conversion &c)
{
    while (pos < format.size() && isOneOf(format[pos], "-+ #0")) {
        if (c.flags.find(format[pos]) == std::string::npos)
            c.flags += format[pos];
        ++pos;
    }
    if (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        c.hasWidth = true;
        c.width = readNumber(format, pos);
    }
    if (pos < format.size() && format[pos] == '.') {
        c.hasPrecision = true;
        c.precision = readNumber(format, ++pos);
    }
    const size_t lengthStart = pos;
    while (pos < format.size() && isOneOf(format[pos], "hlLjztq"))
        ++pos;
    const std::string_view length = format.substr(lengthStart, pos - lengthStart);
    if (length.empty())
        c.length = Length::none;
    else if (length == "hh")
        c.length = Length::hh;
    else if (length == "h")
        c.length = Length::h;
    else if (length == "l")
        c.length = Length::l;
    else
        c.length = Length::other;
    c.letter = pos < format.size() ? format[pos++] : 0;
    return pos;
}

bool takesArgument(char letter)
{
    return isOneOf(letter, "diouxXcfFeEgGaAspn");
}

bool fits(const Conversion &c, const PrintfArg &arg)
{
    if (isOneOf(c.letter, "diouxX"))
        return arg.kind == PrintfArg::Kind::integer && c.length != Length::other;
    if (c.letter == 'c')
        return arg.kind == PrintfArg::Kind::integer && c.length == Length::none;
    if (isOneOf(c.letter, "fFeEgGaA"))
        return arg.kind == PrintfArg::Kind::real
            && (c.length == Length::none || c.length == Length::l);
    if (c.letter == 's')
        return arg.kind == PrintfArg::Kind::text && c.length == Length::none;
    return false;   // %n and %p never fit
}

// Prints one rebuilt conversion; width and precision travel as '*' arguments.
template <typename T>
int printOne(char *buffer, size_t size, const Conversion &c, T value)
{
    std::string format = "%" + c.flags;
    if (c.hasWidth)
        format += '*';
    if (c.hasPrecision)
        format += ".*";
    format += c.letter;
    const int width = int(c.width);
    const int precision = int(c.precision);
    if (c.hasWidth && c.hasPrecision)
        return std::snprintf(buffer, size, format.c_str(), width, precision, value);
    if (c.hasWidth)
        return std::snprintf(buffer, size, format.c_str(), width, value);
    if (c.hasPrecision)
        return std::snprintf(buffer, size, format.c_str(), precision, value);
    return std::snprintf(buffer, size, format.c_str(), value);
}

// The integer as printf would see it after the length modifier's conversion.
template <typename Signed, typename Unsigned>
int narrowed(char letter, uint32_t value)
{
    if (letter == 'd' || letter == 'i')
        return int(Signed(value));
    return int(Unsigned(value));
}

// Appends conversion `c` of `arg` to `out`, within `room` bytes.
void appendConversion(std::string &out, Conversion c, const PrintfArg &arg, size_t room)
{
    // A width or precision beyond the room would only print padding that is
    // cut off anyway; keeping them small also keeps the library's own work
    // buffers small.
    c.width = std::min(c.width, room);
    c.precision = std::min(c.precision, room);
    std::string piece(room + 1, '\0');
    int written = 0;
    switch (arg.kind) {
    case PrintfArg::Kind::integer: {
        int value = int(arg.intValue);
        if (c.length == Length::hh)
            value = narrowed<signed char, unsigned char>(c.letter, arg.intValue);
        else if (c.length == Length::h)
            value = narrowed<short, unsigned short>(c.letter, arg.intValue);
        if (isOneOf(c.letter, "dic"))
            written = printOne(&piece[0], piece.size(), c, value);
        else
            written = printOne(&piece[0], piece.size(), c, unsigned(value));
        break;
    }
    case PrintfArg::Kind::real:
        written = printOne(&piece[0], piece.size(), c, arg.realValue);
        break;
    case PrintfArg::Kind::text:
        // The text need not end with a NUL: a precision bounds what is read.
        c.precision = std::min(c.hasPrecision ? c.precision : room, arg.textValue.size());
        c.hasPrecision = true;
        written = printOne(&piece[0], piece.size(), c, arg.textValue.empty() ? "" : arg.textValue.data());
        break;
    }
    if (written > 0)
        out.append(piece.data(), std::min(size_t(written), room));
}

} // namespace

std::string panelPrintf(std::string_view format, std::initializer_list<PrintfArg> args,
                        size_t maxLength)
{
    format = format.substr(0, format.find('\0'));
    std::string out;
    const PrintfArg *nextArg = args.begin();
    size_t pos = 0;
    while (pos < format.size() && out.size() < maxLength) {
        const size_t room = maxLength - out.size();
        if (format[pos] != '%') {
            const size_t literal = std::min(format.find('%', pos), format.size()) - pos;
            out.append(format.substr(pos, std::min(literal, room)));
            pos += literal;
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            out += '%';
            pos += 2;
            continue;
        }
        Conversion c;
        const size_t start = pos;
        pos = parseConversion(format, pos + 1, c);
        const bool hasArg = takesArgument(c.letter) && nextArg != args.end();
        if (hasArg && fits(c, *nextArg))
            appendConversion(out, c, *nextArg, room);
        else
            out.append(format.substr(start, std::min(pos - start, room)));
        if (hasArg)
            ++nextArg;
    }
    const size_t nul = out.find('\0');
    if (nul != std::string::npos)
        out.resize(nul);
    return out;
}

} // namespace vela
