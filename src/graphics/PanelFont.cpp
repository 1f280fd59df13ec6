/*
 * Turns .qvf bytes into font records that drawing can index without further size checks.
 * loadFontSlot calls loadFont, which finds the bytes in a resource or an archive member and hands
 * them to decodeFont. The record is emptied first and filled only after every check has passed, so
 * a failed load leaves no half-filled font.
 */
#include "graphics/PanelFont.h"

#include "package/BlockCodec.h"
#include "package/ProjectArchive.h"

#include <QFile>
#include <QtEndian>

namespace vela {

const char fontMagic[4] = {'Q', 'V', 'F', char(0x89)};
const char systemFontPath[] = ":/vela/resources/system.qvf";

size_t glyphDataSizeFor(unsigned glyphHeight, unsigned firstCode, unsigned lastCode)
{
    if (lastCode < firstCode)
        return 0;
    // Codes 32 to 126 at height 16 need 95 * 16 * 8 = 12160 bytes; the width plays no part, as
    // each row takes 8 bytes.
    return size_t(lastCode - firstCode + 1) * glyphHeight * glyphRowBytes;
}

bool PanelFont::isDrawable() const
{
    // The code range needs its own test: for a reversed range glyphDataSizeFor returns 0, which
    // even empty glyph data would satisfy.
    return glyphWidth >= 1 && glyphWidth <= maxGlyphWidth && glyphHeight >= 1 && lastCode >= firstCode
        && size_t(glyphs.size()) >= glyphDataSizeFor(glyphHeight, firstCode, lastCode);
}

bool decodeFont(const uint8_t *data, size_t size, PanelFont *font)
{
    *font = PanelFont();
    // The header plus at least the first byte of the stream header.
    if (data == nullptr || size <= fontHeaderSize)
        return false;
    const unsigned width = data[FontOffset::glyphWidth];
    const unsigned height = data[FontOffset::glyphHeight];
    const unsigned first = data[FontOffset::firstCode];
    const unsigned last = data[FontOffset::lastCode];
    const uint32_t dataSize = qFromLittleEndian<uint32_t>(data + FontOffset::glyphDataSize);
    // Cells wider than a 64-bit row or without rows, and a size field that
    // does not describe the header's glyphs, would make drawing read past
    // the glyph data: such a font is refused.
    if (width == 0 || width > maxGlyphWidth || height == 0 || last < first
        || dataSize != glyphDataSizeFor(height, first, last))
        return false;
    const uint8_t *stream = data + fontHeaderSize;
    const size_t available = size - fontHeaderSize;
    // The whole stream header must be present before decompressedSize reads the size from it.
    if (available < BlockCodec::headerSize(stream)
        || BlockCodec::decompressedSize(stream) != dataSize)
        return false;
    // The cast cannot overflow: dataSize matched the header's fields, so it is at most 256 * 255 *
    // 8 = 522240.
    QByteArray glyphs(int(dataSize), Qt::Uninitialized);
    if (BlockCodec::decompress(stream, available, reinterpret_cast<uint8_t *>(glyphs.data()), dataSize)
        != dataSize)
        return false;
    font->glyphWidth = uint8_t(width);
    font->glyphHeight = uint8_t(height);
    font->firstCode = uint8_t(first);
    font->lastCode = uint8_t(last);
    font->glyphs = glyphs;
    return true;
}

bool loadFont(const ProjectArchive &archive, const QString &name, PanelFont *font)
{
    *font = PanelFont();
    if (name.isEmpty())
        return false;
    if (name.startsWith(QLatin1Char(':'))) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // These bytes may go when the function returns, because decodeFont decompresses into a
        // buffer of its own.
        const QByteArray bytes = file.readAll();
        return decodeFont(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), font);
    }
    const MemberView member = archive.findMember(name);
    return decodeFont(member.data, member.size, font);
}

bool loadFontSlot(const ProjectArchive &archive, const QString &name, const PanelFont &systemFont,
                  PanelFont *slot)
{
    // On failure the slot is already empty, and the copy below replaces it; false still tells the
    // caller that the named font is not there.
    if (loadFont(archive, name, slot))
        return true;
    *slot = systemFont;
    return false;
}

} // namespace vela
