// A bounded printf for project format strings. Format strings come from the
// project's string block, so they are outside input: they are never handed to
// the C library as they stand. Each conversion is checked against the argument
// it would take, rebuilt from its parsed parts and printed alone, so the
// library only ever sees a format it can read safely.
//
// What is accepted (everything else is printed as it stands):
//   flags  - + space # 0      width and precision as digits (no '*', no '$')
//   %d %i %u %o %x %X %c      with a 32-bit integer argument; length h, hh, l
//                             (the panel's long is 32 bits)
//   %f %F %e %E %g %G %a %A   with a double argument; length l
//   %s                        with a text argument
//   %%                        a percent sign, takes no argument
// A conversion that does not fit its argument (%s on a number, %n, %p, %lld,
// ...) is printed as it stands and uses up its argument, so the conversions
// after it take the same arguments as with printf. A conversion with no
// argument left is printed as it stands. A width or precision larger than the
// room left in the text is cut to that room. docs/formatting.md has the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vela {

// One argument of a format string. Integers are 32-bit words: the conversion
// decides whether they are read as signed (%d, %i) or unsigned (%u, %x, ...).
struct PrintfArg {
    enum class Kind { integer, real, text };

    Kind kind = Kind::integer;
    uint32_t intValue = 0;
    double realValue = 0.0;
    std::string_view textValue;   // the text without its NUL

    static PrintfArg integer(uint32_t value) { return {Kind::integer, value, 0.0, {}}; }
    static PrintfArg real(double value) { return {Kind::real, 0, value, {}}; }
    static PrintfArg text(std::string_view value) { return {Kind::text, 0, 0.0, value}; }
};

// Longest text a format string produces, in bytes (without the NUL).
constexpr size_t printfMaxLength = 511;

// `format` with `args`, at most `maxLength` bytes. The format ends at its
// first NUL byte or at the end of the view; the result ends at its first NUL
// (a %c of 0), as the C text a panel buffer would hold.
std::string panelPrintf(std::string_view format, std::initializer_list<PrintfArg> args,
                        size_t maxLength = printfMaxLength);

} // namespace vela
