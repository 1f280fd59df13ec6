// Panel fonts built in code for the font and text tests, and a one-member
// archive to load them from.
#pragma once

#include "graphics/PanelFont.h"
#include "package/BlockCodec.h"
#include "package/ProjectArchive.h"

#include <QtEndian>
#include <functional>

namespace vela {

// ink(code, row, column) says which pixels of each glyph are ink.
using InkFunction = std::function<bool(int code, int row, int column)>;

inline QByteArray glyphData(int width, int height, int first, int last, const InkFunction &ink)
{
    QByteArray data(int(glyphDataSizeFor(height, first, last)), '\0');
    for (int code = first; code <= last; ++code)
        for (int r = 0; r < height; ++r) {
            uint64_t bits = 0;
            for (int j = 0; j < width; ++j)
                if (ink(code, r, j))
                    bits |= uint64_t(1) << j;
            qToLittleEndian(bits, data.data() + ((code - first) * height + r) * 8);
        }
    return data;
}

// A .qvf file with the given header fields around a stream of `glyphs`.
inline QByteArray qvfFile(int width, int height, int first, int last, uint32_t sizeField,
                          const QByteArray &glyphs)
{
    QByteArray file(fontMagic, 4);
    for (int field : {width, height, first, last})
        file.append(char(field));
    char size[4];
    qToLittleEndian(sizeField, size);
    file.append(size, 4);
    return file + BlockCodec::compress(reinterpret_cast<const uint8_t *>(glyphs.constData()),
                                       size_t(glyphs.size()));
}

inline QByteArray qvfFile(int width, int height, int first, int last, const InkFunction &ink)
{
    const QByteArray glyphs = glyphData(width, height, first, last, ink);
    return qvfFile(width, height, first, last, uint32_t(glyphs.size()), glyphs);
}

// The text-test font: 10 x 18 cells, codes 32..90 ('Z'). 'A' and 'B' are
// solid, 'C' is its left column, 'D' two pixels: (row 0, column 0) and
// (row 1, column 2); every other glyph is blank.
inline bool textTestInk(int code, int row, int column)
{
    switch (code) {
    case 'A':
    case 'B':
        return true;
    case 'C':
        return column == 0;
    case 'D':
        return (row == 0 && column == 0) || (row == 1 && column == 2);
    default:
        return false;
    }
}

inline QByteArray textTestFontFile()
{
    return qvfFile(10, 18, 32, 90, textTestInk);
}

inline PanelFont textTestFont()
{
    const QByteArray file = textTestFontFile();
    PanelFont font;
    decodeFont(reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()), &font);
    return font;
}

// An archive holding the given members.
inline void buildArchive(ProjectArchive *archive, const QList<ArchiveMember> &members)
{
    QString error;
    archive->parse(writeArchive(ArchiveHeader(), members, &error));
}

} // namespace vela
