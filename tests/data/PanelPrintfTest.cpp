/*
 * Checks panelPrintf, which formats text from a list of typed arguments, against the C library and
 * against fixed strings. Where a conversion fits its argument, the cPrintf helpers supply the
 * expected text through snprintf. Fixed strings cover what must differ or cannot be handed to
 * snprintf: 32-bit longs, mismatched or missing arguments, and output cut to a maximum length. A
 * last test feeds random formats and checks only that bound.
 */
#include "data/PanelPrintf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

using namespace vela;

namespace {

// Both values are passed even if the format uses one or none, as printf ignores surplus arguments.
// The result is built from a C string, so it ends at the first zero byte.
std::string cPrintf(const char *format, uint32_t a, uint32_t b)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The buffer must hold the longest case uncut: 1e300 with %f has 301 digits before the point.
std::string cPrintf(const char *format, double value)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The value must end in a zero byte here, which panelPrintf does not ask of its own text
// arguments.
std::string cPrintf(const char *format, const char *value)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// Every well-formed conversion that fits its argument prints what printf prints.
TEST(PanelPrintf, IntegersMatchPrintf)
{
    const char *formats[] = {
        "%d", "%i", "%u", "%x", "%X", "%o", "%c", "%5d", "%-5d|", "%05d", "%+d", "% d",
        "%.3d", "%8.3d", "%-8.3u|", "%#x", "%#o", "%#08X", "%+05i", "%.0d", "%hd", "%hu",
        "%hhd", "%hhu", "%hx", "%hhX", "%u.%u", "%i.%02i", "value: %d, %x%%", "%3c|",
        "no conversions", "%%d %d", "%-+ 0#6d", "%010.4x",
    };
    // The values sit on sign and size borders: 0x80 is -128 under %hhd, and 0xFFFFFFFF is -1 under
    // %d. A 0 given to %c ends the text on both sides, so "%3c|" yields two spaces and no bar.
    const uint32_t values[][2] = {
        {0, 0}, {1234, 5}, {uint32_t(-5), 7}, {0x7FFFFFFF, 0x80000000}, {0xFFFFFFFF, 65},
        {0x12345678, 0xABCD}, {0x80, 0x1FF}, {'A', 'z'},
    };
    for (const char *format : formats) {
        for (const auto &v : values) {
            EXPECT_EQ(panelPrintf(format, {PrintfArg::integer(v[0]), PrintfArg::integer(v[1])}),
                      cPrintf(format, v[0], v[1]))
                << format << " with " << v[0] << ", " << v[1];
        }
    }
}

TEST(PanelPrintf, RealsMatchPrintf)
{
    const char *formats[] = {
        "%f", "%.2f", "%10.3f", "%-10.1f|", "%+f", "% f", "%08.3f", "%.0f", "%#.0f", "%F",
        "%e", "%.3E", "%g", "%G", "%#g", "%.10g", "%a", "%A", "%lf", "%5.1f%%", "%14.5f",
    };
    // Negative zero must keep its sign, and infinity and NaN must not be padded with zeros under
    // %08.3f.
    const double values[] = {
        0.0, -0.0, 1.5, -2.25, 123456.789, 1e-7, 1e300, -3.4028234663852886e38,
        std::numeric_limits<double>::infinity(), std::nan(""),
    };
    for (const char *format : formats) {
        for (double v : values)
            EXPECT_EQ(panelPrintf(format, {PrintfArg::real(v)}), cPrintf(format, v)) << format << " with " << v;
    }
}

TEST(PanelPrintf, TextsMatchPrintf)
{
    const char *formats[] = {"%s", "%10s|", "%-10s|", "%.3s", "%5.2s|", "[%s]", "%.0s", "%.20s"};
    // Width and precision count bytes, so the single bytes \xC4 and \xB0 take one column each.
    const char *values[] = {"", "Hello", "\xC4pfel \xB0", "a longer text of thirty bytes."};
    for (const char *format : formats) {
        for (const char *v : values)
            EXPECT_EQ(panelPrintf(format, {PrintfArg::text(v)}), cPrintf(format, v)) << format << " with " << v;
    }
}

TEST(PanelPrintf, LongIsThirtyTwoBits)
{
    // The expected text is written out because long may have 64 bits on the host, where snprintf
    // would need other arguments. -2 as unsigned 32 bits is 4294967294.
    EXPECT_EQ(panelPrintf("%ld %lu %lx", {PrintfArg::integer(uint32_t(-2)), PrintfArg::integer(uint32_t(-2)),
                                          PrintfArg::integer(255)}),
              "-2 4294967294 ff");
}

// Conversions that do not fit, or have no argument, are printed as they stand.
TEST(PanelPrintf, HostileFormats)
{
    const PrintfArg five = PrintfArg::integer(5);
    const PrintfArg seven = PrintfArg::integer(7);
    const PrintfArg real = PrintfArg::real(2.5);
    const PrintfArg text = PrintfArg::text("abc");
    struct Case {
        const char *format;
        // The arrays behind these lists live as long as `cases` because they are initialised in
        // place. A Case copied to somewhere that outlives it would refer to dead arguments.
        std::initializer_list<PrintfArg> args;
        // A refused conversion that printf knows still uses up its argument, so "%s=%d" with 5 and
        // 7 gives "%s=7". An unknown letter uses none, so "%y%d" with 5 gives "%y5".
        const char *expected;
    } cases[] = {
        {"%n", {five}, "%n"},
        {"a%nb%d", {five, seven}, "a%nb7"},      // %n uses up its argument
        {"%s", {five}, "%s"},
        {"%s=%d", {five, seven}, "%s=7"},
        {"%d", {text}, "%d"},
        {"%f", {five}, "%f"},
        {"%d", {real}, "%d"},
        {"%p", {five}, "%p"},
        {"%lld %d", {five, seven}, "%lld 7"},
        {"%Lf", {real}, "%Lf"},
        {"%hhc", {five}, "%hhc"},
        {"%ls", {text}, "%ls"},
        {"%*d", {five, seven}, "%*d"},         // '*' would read an argument as a width
        {"%.*f", {five, real}, "%.*f"},
        {"%1$d", {five}, "%1$d"},
        {"%'d", {five}, "%'d"},
        {"%y%d", {five}, "%y5"},              // not a conversion: no argument used
        {"%5%", {}, "%5%"},
        {"100%", {}, "100%"},
        {"%", {five}, "%"},
        {"%d %d %d", {five}, "5 %d %d"},
        {"%d", {}, "%d"},
        {"a%cb", {PrintfArg::integer(0)}, "a"},   // a %c of 0 ends the text
    };
    for (const Case &c : cases)
        EXPECT_EQ(panelPrintf(c.format, c.args), c.expected) << c.format;
}

// Two arguments serve the first two conversions; the other 38 must stay as written instead of
// reading past the list.
TEST(PanelPrintf, FortyConversionsTakeOnlyTheGivenArguments)
{
    std::string format;
    std::string expected = "1 2";
    for (int k = 0; k < 40; ++k)
        format += k ? " %d" : "%d";
    for (int k = 2; k < 40; ++k)
        expected += " %d";
    EXPECT_EQ(panelPrintf(format, {PrintfArg::integer(1), PrintfArg::integer(2)}), expected);
}

TEST(PanelPrintf, HugeWidthsAndPrecisionsStayInTheBuffer)
{
    const PrintfArg value = PrintfArg::integer(12345);
    const std::string wide = panelPrintf("%99999d", {value});
    // An ASSERT, because substr below throws if the text is shorter than its start position.
    ASSERT_EQ(wide.size(), printfMaxLength);
    EXPECT_EQ(wide.substr(printfMaxLength - 6), " 12345");

    // The width is cut to the room left, not the output to its first columns: after "ab" 7 of 9
    // columns remain, so 12345 gets two spaces and stays visible.
    EXPECT_EQ(panelPrintf("ab%99999d", {value}, 9), "ab  12345");
    EXPECT_EQ(panelPrintf("%-99999d|", {value}, 8), "12345   ");
    EXPECT_EQ(panelPrintf("%.99999d", {value}, 8), "00012345");
    EXPECT_EQ(panelPrintf("%.99999f", {PrintfArg::real(1.5)}, 6), "1.5000");
    // This width does not fit in 64 bits, so reading it must not overflow into a small or negative
    // number.
    EXPECT_EQ(panelPrintf("%99999999999999999999s", {PrintfArg::text("x")}, 4), "   x");
    // Digits of the value itself are cut at the right end when there is no room.
    EXPECT_EQ(panelPrintf("%f", {PrintfArg::real(1e300)}, 3), "100");
    EXPECT_EQ(panelPrintf("%d", {value}, 0), "");
    EXPECT_EQ(panelPrintf(std::string(2000, 'a'), {}).size(), printfMaxLength);
}

TEST(PanelPrintf, ViewsNeedNoNul)
{
    const char format[] = {'%', 'd', '%', 'd'};
    // The array goes on with a second "%d" after the view ends; reading past it would give "49".
    EXPECT_EQ(panelPrintf(std::string_view(format, 2), {PrintfArg::integer(4), PrintfArg::integer(9)}), "4");
    // A zero byte inside the view ends the format, although the view has 5 characters.
    EXPECT_EQ(panelPrintf(std::string_view("%d\0%d", 5), {PrintfArg::integer(4), PrintfArg::integer(9)}), "4");
    const char text[] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(panelPrintf("%s|", {PrintfArg::text(std::string_view(text, 3))}), "abc|");
    EXPECT_EQ(panelPrintf("%8s|", {PrintfArg::text(std::string_view(text, 3))}), "     abc|");
    // A default view has a null data pointer and must count as empty text.
    EXPECT_EQ(panelPrintf("%s|", {PrintfArg::text(std::string_view())}), "|");
}

// Random formats made of conversion pieces never crash (the sanitizer build
// watches the reads) and never exceed the length asked for.
TEST(PanelPrintf, RandomFormatsStayBounded)
{
    // The fixed seed makes each run produce the same formats, so a failure can be repeated.
    const uint32_t seed = 20240611;
    std::mt19937 random(seed);
    // The repeated percent signs make conversions frequent; the index below leaves out the closing
    // zero byte.
    const char pieces[] = "%%%%%dusifeEgGxXocnpaA.-+ #0123456789hlLjzt*$'Q";
    for (int round = 0; round < 20000; ++round) {
        std::string format;
        const size_t length = random() % 40;
        for (size_t k = 0; k < length; ++k)
            format += pieces[random() % (sizeof pieces - 1)];
        const PrintfArg choices[] = {PrintfArg::integer(uint32_t(random())), PrintfArg::real(double(int32_t(random())) * 1e-3),
                                     PrintfArg::text("text"), PrintfArg::real(1e300)};
        // Lengths run from 0 to 79, so empty output is tried too.
        const size_t maxLength = random() % 80;
        const std::string text = panelPrintf(format, {choices[random() % 4], choices[random() % 4]}, maxLength);
        ASSERT_LE(text.size(), maxLength) << "seed " << seed << " format " << format;
    }
}
