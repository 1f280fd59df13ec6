/*
 * Turns BDF text into a compressed panel font in one pass over the lines. A three-state machine
 * reads the header, then a glyph's fields, then its bitmap rows, and copies the wanted glyphs into
 * one array of fixed-size cells; qvfFile puts a 12-byte header before the packed array.
 * FONTBOUNDINGBOX has to come before the first glyph because it sets the size of that array. The
 * first error stops the run, its message passed up through the false returns.
 */
#include "graphics/BdfFont.h"

#include "graphics/PanelFont.h"
#include "package/BlockCodec.h"

#include <QHash>
#include <QList>
#include <QtEndian>

namespace vela {
namespace {

// Unicode code points of Windows-1252 codes 0x80..0x9F; 0 = unassigned. The
// other codes equal their code point (ASCII and Latin-1).
constexpr uint16_t highCodes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A BDF bounding box: size in pixels and the offset of its lower-left corner
// from the glyph origin (y grows upwards).
struct Box {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

bool parseInt(const QByteArray &token, int *value)
{
    bool ok = false;
    *value = token.toInt(&ok);
    return ok;
}

// Token 0 is the keyword and extra tokens are ignored. Offsets may be negative, sizes may not.
// After a failure the box can be partly overwritten, so callers give up.
bool parseBox(const QList<QByteArray> &tokens, Box *box)
{
    return tokens.size() >= 5 && parseInt(tokens[1], &box->width) && parseInt(tokens[2], &box->height)
        && parseInt(tokens[3], &box->x) && parseInt(tokens[4], &box->y) && box->width >= 0
        && box->height >= 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

class BdfConverter {
public:
    BdfConverter(const QString &fileName, uint8_t firstCode, uint8_t lastCode)
        : fileName(fileName), firstCode(firstCode), lastCode(lastCode)
    {
        // The counter is wider than a code: with lastCode 255 a uint8_t would wrap to 0 and the
        // loop would not end. Unassigned codes get no entry, so their cells stay blank.
        for (unsigned code = firstCode; code <= lastCode; ++code)
            if (unicodeForPanelCode(uint8_t(code)) >= 0)
                codeForUnicode.insert(unicodeForPanelCode(uint8_t(code)), int(code));
    }

    QByteArray convert(const QByteArray &bdf, QString *error);

private:
    enum class State { Outside, InGlyph, InBitmap };

    bool fail(const QString &what)
    {
        message = QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNumber).arg(what);
        return false;
    }
    bool line(const QList<QByteArray> &tokens);
    bool cellLine(const QList<QByteArray> &tokens);
    bool glyphLine(const QList<QByteArray> &tokens);
    bool bitmapRow(const QByteArray &hex);
    QByteArray qvfFile() const;

    const QString fileName;
    const uint8_t firstCode;
    const uint8_t lastCode;
    QHash<int, int> codeForUnicode;   // wanted code points, not yet drawn -> panel code
    QString message;
    int lineNumber = 0;
    bool started = false;
    bool haveCell = false;
    bool ended = false;
    Box cell;
    QByteArray glyphData;
    State state = State::Outside;
    Box glyphBox;
    int encoding = -1;
    int target = -1;   // panel code receiving the current bitmap, -1 = none
    int rowsRead = 0;
};

QByteArray BdfConverter::convert(const QByteArray &bdf, QString *error)
{
    QList<QByteArray> lines = bdf.split('\n');
    if (bdf.endsWith('\n'))
        lines.removeLast();   // the line break ends the last line; no line follows
    for (const QByteArray &text : lines) {
        ++lineNumber;
        // simplified() also strips the carriage return of CRLF files. A blank line still yields
        // one empty token, so line() can take the first token without a check.
        if (!line(text.simplified().split(' '))) {
            *error = message;
            return {};
        }
        if (ended)
            break;
    }
    // A missing ENDFONT is accepted as long as the last glyph is closed.
    if (!started || !haveCell || state != State::Outside) {
        fail(!started ? QStringLiteral("not a BDF font (no STARTFONT line)")
                      : !haveCell ? QStringLiteral("no FONTBOUNDINGBOX line")
                                  : QStringLiteral("the file ends inside a glyph"));
        *error = message;
        return {};
    }
    return qvfFile();
}

bool BdfConverter::line(const QList<QByteArray> &tokens)
{
    const QByteArray &keyword = tokens.first();
    if (!started) {
        if (keyword != "STARTFONT")
            return fail(QStringLiteral("not a BDF font (the first line is not STARTFONT)"));
        started = true;
        return true;
    }
    if (state == State::InBitmap) {
        if (keyword == "ENDCHAR") {
            if (rowsRead < glyphBox.height)
                return fail(QStringLiteral("the glyph has %1 bitmap rows, its BBX says %2")
                                .arg(rowsRead).arg(glyphBox.height));
            // Removed only once a glyph is complete; a later glyph with the same encoding then
            // finds no target, so the first one wins.
            if (target >= 0)
                codeForUnicode.remove(encoding);
            state = State::Outside;
            return true;
        }
        return bitmapRow(keyword);
    }
    if (state == State::InGlyph)
        return glyphLine(tokens);
    return cellLine(tokens);
}

// Lines outside glyphs: the font bounding box, the start of a glyph, the end.
// Properties, comments and the other header lines are not needed.
bool BdfConverter::cellLine(const QList<QByteArray> &tokens)
{
    const QByteArray &keyword = tokens.first();
    if (keyword == "FONTBOUNDINGBOX") {
        if (haveCell)
            return fail(QStringLiteral("a second FONTBOUNDINGBOX line"));
        if (!parseBox(tokens, &cell))
            return fail(QStringLiteral("FONTBOUNDINGBOX needs four numbers: width, height, x, y"));
        if (cell.width < 1 || cell.width > int(maxGlyphWidth))
            return fail(QStringLiteral("the font is %1 pixels wide; panel glyphs are 1 to %2 pixels wide")
                            .arg(cell.width).arg(maxGlyphWidth));
        // The limit comes from the file header, which stores the height in one byte.
        if (cell.height < 1 || cell.height > 255)
            return fail(QStringLiteral("the font is %1 pixels high; panel glyphs are 1 to 255 pixels high")
                            .arg(cell.height));
        haveCell = true;
        // Zeroed, so pixels and codes that no glyph sets are blank. The size depends on the
        // height, hence after the range checks.
        glyphData = QByteArray(int(glyphDataSizeFor(unsigned(cell.height), firstCode, lastCode)), '\0');
    } else if (keyword == "STARTCHAR") {
        if (!haveCell)
            return fail(QStringLiteral("STARTCHAR comes before FONTBOUNDINGBOX"));
        state = State::InGlyph;
        // Defaults for a glyph without its own BBX or ENCODING line: the font's box, and no
        // target. Resetting them keeps the previous glyph's values out.
        glyphBox = cell;
        encoding = -1;
    } else if (keyword == "ENDFONT") {
        ended = true;
    }
    return true;
}

bool BdfConverter::glyphLine(const QList<QByteArray> &tokens)
{
    const QByteArray &keyword = tokens.first();
    if (keyword == "ENCODING") {
        if (tokens.size() < 2 || !parseInt(tokens[1], &encoding))
            return fail(QStringLiteral("ENCODING needs a number"));
    } else if (keyword == "BBX") {
        if (!parseBox(tokens, &glyphBox))
            return fail(QStringLiteral("BBX needs four numbers: width, height (not negative), x, y"));
    } else if (keyword == "BITMAP") {
        state = State::InBitmap;
        rowsRead = 0;
        // Gives -1 for a code point that is outside the requested codes or already drawn. Such a
        // glyph's rows are still checked, just not stored.
        target = codeForUnicode.value(encoding, -1);
    } else if (keyword == "ENDCHAR") {
        state = State::Outside;   // a glyph without a bitmap is blank
    } else if (keyword == "STARTCHAR" || keyword == "ENDFONT") {
        return fail(QStringLiteral("%1 inside a glyph (ENDCHAR missing)").arg(QString::fromLatin1(keyword)));
    }
    return true;
}

// One bitmap row: hex digits, most significant bit of the first byte = the
// leftmost pixel of the glyph's box.
bool BdfConverter::bitmapRow(const QByteArray &hex)
{
    if (rowsRead >= glyphBox.height)
        return fail(QStringLiteral("more bitmap rows than the BBX height %1").arg(glyphBox.height));
    // Rows are padded to whole bytes: a width of 10 gives 2 bytes, 4 digits. A longer row passes,
    // its extra digits being checked but not used.
    const int digits = (glyphBox.width + 7) / 8 * 2;
    if (hex.size() < digits)
        return fail(QStringLiteral("a bitmap row of a %1-pixel wide glyph needs %2 hex digits")
                        .arg(glyphBox.width).arg(digits));
    for (char c : hex)
        if (hexDigit(c) < 0)
            return fail(QStringLiteral("a bitmap row holds a character that is not a hex digit"));
    // Counted before the exits below, so that the height check at ENDCHAR also holds for glyphs
    // that are skipped or clipped.
    const int row = rowsRead++;
    if (target < 0)
        return true;
    // Cell coordinates, from the top-left corner of the font bounding box.
    const int64_t cellRow = int64_t(cell.y) + cell.height - glyphBox.y - glyphBox.height + row;
    // Both boxes measure upwards from the baseline. With a cell 16 high at y -4 and a glyph 10
    // high at y 0, the tops are at 12 and 10, so row 0 lands in cell row 2.
    if (cellRow < 0 || cellRow >= cell.height)
        return true;
    char *bits = glyphData.data()
        + (size_t(target - firstCode) * size_t(cell.height) + size_t(cellRow)) * glyphRowBytes;
    for (int i = 0; i < glyphBox.width; ++i) {
        if (!((hexDigit(hex[i / 4]) >> (3 - i % 4)) & 1))
            continue;
        const int64_t column = int64_t(glyphBox.x) - cell.x + i;
        // The panel's bit order is the reverse of BDF's: the leftmost pixel is the lowest bit, so
        // column 10 sets bit 2 of byte 1.
        if (column >= 0 && column < cell.width)
            bits[column / 8] = char(bits[column / 8] | (1 << (column % 8)));
    }
    return true;
}

QByteArray BdfConverter::qvfFile() const
{
    QByteArray out(fontMagic, 4);
    out.append(char(cell.width));
    out.append(char(cell.height));
    out.append(char(firstCode));
    out.append(char(lastCode));
    char size[4];
    qToLittleEndian(uint32_t(glyphData.size()), size);
    out.append(size, 4);
    out.append(BlockCodec::compress(reinterpret_cast<const uint8_t *>(glyphData.constData()),
                                    size_t(glyphData.size())));
    return out;
}

} // namespace

int unicodeForPanelCode(uint8_t code)
{
    if (code < 0x80 || code > 0x9F)
        return code;
    // Zero marks an unassigned code only inside this table; panel code 0 itself has already
    // returned as 0 above.
    const uint16_t unicode = highCodes[code - 0x80];
    return unicode == 0 ? -1 : unicode;
}

QByteArray convertBdfFont(const QByteArray &bdf, const QString &fileName, uint8_t firstCode,
                          uint8_t lastCode, QString *error)
{
    // Checked first because a reversed range would leave the table of wanted codes empty. This
    // message has no file or line, as no line has been read.
    if (firstCode > lastCode) {
        *error = QStringLiteral("the first code %1 is above the last code %2").arg(firstCode).arg(lastCode);
        return {};
    }
    BdfConverter converter(fileName, firstCode, lastCode);
    return converter.convert(bdf, error);
}

} // namespace vela
