/*
 * Checks the conversion of BDF text into a panel font by going through both halves: the text is
 * converted to font bytes, these are decoded again, and the decoded glyph rows are compared with
 * hand-worked bit patterns. One small font serves the conversion tests, while the error test
 * builds a broken text for each case. The mapping from panel codes to Unicode is tested on its
 * own, since it decides which glyph each code receives.
 */
#include "graphics/BdfFont.h"
#include "graphics/PanelFont.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace vela;

namespace {

// A 6 x 8 cell whose baseline is 2 rows above the bottom. 'A' sits inside
// the cell at an offset; 'B' sticks out on both sides and is clipped; the
// euro and degree signs live at their Unicode code points; a second 'A' is
// ignored (the first glyph of a code point wins); 'C' is missing.
const char tinyBdf[] =
    "STARTFONT 2.1\n"
    "FONT -test-tiny\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 6 8 0 -2\n"
    "STARTPROPERTIES 1\n"
    "FONT_ASCENT 6\n"
    "ENDPROPERTIES\n"
    "CHARS 5\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 500 0\n"
    "DWIDTH 6 0\n"
    "BBX 4 5 1 0\n"
    "BITMAP\n"
    "60\n90\nF0\n90\n90\n"
    "ENDCHAR\n"
    "STARTCHAR B\n"
    "ENCODING 66\n"
    "BBX 8 1 -1 -2\n"
    "BITMAP\n"
    "FF\n"
    "ENDCHAR\n"
    "STARTCHAR Euro\n"
    "ENCODING 8364\n"
    "BBX 6 8 0 -2\n"
    "BITMAP\n"
    "00\n3C\n40\nF8\n40\nF8\n40\n3C\n"
    "ENDCHAR\n"
    "STARTCHAR degree\r\n"
    "ENCODING 176\r\n"
    "BBX 3 3 0 3\r\n"
    "BITMAP\r\n"
    "E0\r\nA0\r\nE0\r\n"
    "ENDCHAR\r\n"
    "STARTCHAR A2\n"
    "ENCODING 65\n"
    "BBX 6 8 0 -2\n"
    "BITMAP\n"
    "FC\nFC\nFC\nFC\nFC\nFC\nFC\nFC\n"
    "ENDCHAR\n"
    "ENDFONT\n";

// Gives the glyph's rows from top to bottom, one number each. Reading the row bytes as
// little-endian makes bit 0 the leftmost column on any host, so an expected value reads mirrored
// against the BDF hex: F8 in the font becomes 0x1F here.
std::vector<uint64_t> rows(const PanelFont &font, uint8_t code)
{
    std::vector<uint64_t> result;
    for (int r = 0; r < font.glyphHeight; ++r)
        result.push_back(qFromLittleEndian<uint64_t>(font.glyph(code) + r * glyphRowBytes));
    return result;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void; after a failure the
// test therefore goes on with whatever `font` holds.
PanelFont convert(const QByteArray &bdf, uint8_t first, uint8_t last)
{
    QString error;
    const QByteArray qvf = convertBdfFont(bdf, "tiny.bdf", first, last, &error);
    EXPECT_FALSE(qvf.isNull()) << qPrintable(error);
    PanelFont font;
    EXPECT_TRUE(decodeFont(reinterpret_cast<const uint8_t *>(qvf.constData()), size_t(qvf.size()), &font));
    return font;
}

} // namespace

// The codes 0x80 to 0x9F are where Windows-1252 departs from Latin-1, so both ends of that range
// are checked along with codes outside it that map to themselves. The five codes without a
// character give -1.
TEST(BdfFont, Windows1252Mapping)
{
    EXPECT_EQ(unicodeForPanelCode('A'), 'A');
    EXPECT_EQ(unicodeForPanelCode(0x80), 0x20AC);   // euro sign
    EXPECT_EQ(unicodeForPanelCode(0x9F), 0x0178);
    EXPECT_EQ(unicodeForPanelCode(0xB0), 0xB0);     // degree sign
    EXPECT_EQ(unicodeForPanelCode(0xFF), 0xFF);
    // The cast to int makes a failure print the code as a number, since a uint8_t would be
    // streamed as a character.
    for (uint8_t unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(unicodeForPanelCode(unassigned), -1) << int(unassigned);
}

TEST(BdfFont, ConvertsGlyphsIntoTheCell)
{
    // The range takes in codes the font has no glyph for, which must come out as blank cells and
    // not as errors.
    const PanelFont font = convert(tinyBdf, 32, 255);
    EXPECT_EQ(font.glyphWidth, 6);
    EXPECT_EQ(font.glyphHeight, 8);
    EXPECT_EQ(font.firstCode, 32);
    EXPECT_EQ(font.lastCode, 255);
    // 'A': 5 rows from cell row 1, one column in (bit j = column j).
    EXPECT_EQ(rows(font, 'A'), (std::vector<uint64_t>{0, 0x0C, 0x12, 0x1E, 0x12, 0x12, 0, 0}));
    // 'B': the bottom row, its outer columns clipped.
    EXPECT_EQ(rows(font, 'B'), (std::vector<uint64_t>{0, 0, 0, 0, 0, 0, 0, 0x3F}));
    // The euro is found through its code point 8364 (0x20AC) but stored at panel code 0x80. Its
    // box equals the cell, so nothing is shifted: 3C sets columns 2 to 5, which is 0x3C again.
    EXPECT_EQ(rows(font, 0x80), (std::vector<uint64_t>{0, 0x3C, 0x02, 0x1F, 0x02, 0x1F, 0x02, 0x3C}));
    // The box is 3 rows high and starts 3 above the baseline, so it fills rows 0 to 2 of the cell.
    // This glyph's lines end in CR LF, which must not disturb the parsing.
    EXPECT_EQ(rows(font, 0xB0), (std::vector<uint64_t>{7, 5, 7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rows(font, 'C'), std::vector<uint64_t>(8, 0));
    // 0x81 has no Unicode character, so no glyph can be looked up for it and the cell stays blank.
    EXPECT_EQ(rows(font, 0x81), std::vector<uint64_t>(8, 0));
    EXPECT_EQ(rows(font, 0xFF), std::vector<uint64_t>(8, 0));   // the second 'A' went nowhere
}

TEST(BdfFont, ConvertsTheRangeAsked)
{
    const PanelFont font = convert(tinyBdf, 'A', 'B');
    EXPECT_EQ(font.firstCode, 'A');
    EXPECT_EQ(font.lastCode, 'B');
    // Two glyphs of 8 rows at 8 bytes a row, 128 bytes in all: a row takes 8 bytes even though the
    // cell is only 6 pixels wide.
    EXPECT_EQ(font.glyphs.size(), 2 * 8 * 8);
    // 'B' is now the second glyph stored, so this also checks that lookup counts from the first
    // code of the range.
    EXPECT_EQ(rows(font, 'B').back(), 0x3Fu);
}

TEST(BdfFont, ReportsBadInputWithItsLine)
{
    const QByteArray head = "STARTFONT 2.1\nFONTBOUNDINGBOX 6 8 0 -2\n";
    const struct {
        QByteArray bdf;
        const char *where;   // the error's start
        const char *what;    // a piece of its text
    } cases[] = {
        {"FONT x\n", "tiny.bdf:1: ", "STARTFONT"},
        {"", "tiny.bdf:1: ", "STARTFONT"},
        {"STARTFONT 2.1\nFONTBOUNDINGBOX 65 8 0 0\n", "tiny.bdf:2: ", "65 pixels wide"},
        {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 256 0 0\n", "tiny.bdf:2: ", "256 pixels high"},
        {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 8 0\n", "tiny.bdf:2: ", "four numbers"},
        {head + "FONTBOUNDINGBOX 6 8 0 -2\n", "tiny.bdf:3: ", "second"},
        {"STARTFONT 2.1\nSTARTCHAR A\n", "tiny.bdf:2: ", "before FONTBOUNDINGBOX"},
        {"STARTFONT 2.1\nENDFONT\n", "tiny.bdf:2: ", "no FONTBOUNDINGBOX"},
        {head + "STARTCHAR A\nENCODING x\n", "tiny.bdf:4: ", "ENCODING"},
        {head + "STARTCHAR A\nBBX 4 -1 0 0\n", "tiny.bdf:4: ", "BBX"},
        {head + "STARTCHAR A\nBBX 4 1 0 0\nBITMAP\nG0\nENDCHAR\n", "tiny.bdf:6: ", "hex"},
        {head + "STARTCHAR A\nBBX 12 1 0 0\nBITMAP\nF0\nENDCHAR\n", "tiny.bdf:6: ", "needs 4 hex digits"},
        {head + "STARTCHAR A\nBBX 4 2 0 0\nBITMAP\nF0\nENDCHAR\n", "tiny.bdf:7: ", "1 bitmap rows"},
        {head + "STARTCHAR A\nBBX 4 1 0 0\nBITMAP\nF0\nF0\nENDCHAR\n", "tiny.bdf:7: ", "more bitmap rows"},
        {head + "STARTCHAR A\nSTARTCHAR B\n", "tiny.bdf:4: ", "ENDCHAR missing"},
        {head + "STARTCHAR A\nBBX 4 1 0 0\nBITMAP\n", "tiny.bdf:5: ", "ends inside a glyph"},
    };
    // Each text must give a null result as well as a message that starts with the file name and
    // line; only a piece of the wording is compared, so the rest of it may change freely.
    for (const auto &c : cases) {
        QString error;
        EXPECT_TRUE(convertBdfFont(c.bdf, "tiny.bdf", 32, 255, &error).isNull()) << c.bdf.constData();
        EXPECT_TRUE(error.startsWith(QLatin1String(c.where))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QLatin1String(c.what))) << qPrintable(error);
    }
}
