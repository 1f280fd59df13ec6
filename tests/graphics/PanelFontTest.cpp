/*
 * Checks the way from .qvf bytes to glyphs on a canvas. Files built in memory go straight to
 * decodeFont or through an archive to loadFont, and loadFontSlot adds the fallback to the system
 * font. That font comes from the compiled-in Qt resources, which have to be registered before it
 * is loaded. A failed decode or load must leave an empty font, and a failed slot must draw just as
 * the system font does.
 */
#include "CanvasTestSupport.h"
#include "FontFixture.h"

#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"

#include <gtest/gtest.h>

// Outside any namespace: the macro declares the resource's init function.
static void initResources()
{
    // Qt needs this explicit call when the resources are linked in from a static library.
    Q_INIT_RESOURCE(vela);
}

using namespace vela;

namespace {

bool decode(const QByteArray &file, PanelFont *font)
{
    return decodeFont(reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()), font);
}

// The archive is empty, so the font can only come from the resource path. The result of loadFont
// is dropped; a failure shows as an empty font.
PanelFont systemFont()
{
    initResources();
    PanelFont font;
    loadFont(ProjectArchive(), QString::fromLatin1(systemFontPath), &font);
    return font;
}

// Reads all rows of the glyph without checking the pointer, so the code must lie in the font's
// range.
bool glyphHasInk(const PanelFont &font, uint8_t code)
{
    const uint8_t *rows = font.glyph(code);
    for (size_t k = 0; k < size_t(font.glyphHeight) * glyphRowBytes; ++k)
        if (rows[k] != 0)
            return true;
    return false;
}

} // namespace

TEST(PanelFont, DecodesHeaderAndGlyphs)
{
    PanelFont font;
    ASSERT_TRUE(decode(textTestFontFile(), &font));
    EXPECT_EQ(font.glyphWidth, 10);
    EXPECT_EQ(font.glyphHeight, 18);
    EXPECT_EQ(font.firstCode, 32);
    EXPECT_EQ(font.lastCode, 90);
    // A row takes 8 bytes whatever the glyph width, so 59 glyphs of 18 rows make 8496 bytes.
    EXPECT_EQ(font.glyphs.size(), (90 - 32 + 1) * 18 * 8);
    // 'D': row 0 has column 0, row 1 column 2.
    EXPECT_EQ(qFromLittleEndian<uint64_t>(font.glyph('D')), 1u);
    // Row 1 starts 8 bytes in, and bit j stands for column j, so column 2 gives 1 << 2 = 4.
    EXPECT_EQ(qFromLittleEndian<uint64_t>(font.glyph('D') + 8), 4u);
    EXPECT_TRUE(font.isDrawable());
}

// A row is a 64-bit word, which makes 64 the widest glyph. The width does not enter the data size,
// so the cases with width 0 and 65 keep a matching size field of 64 and must be refused for the
// width itself. The header is 4 bytes of magic, 4 one-byte fields and a 4-byte size, 12 in all.
TEST(PanelFont, RefusesBrokenFiles)
{
    const auto ink = [](int, int, int) { return true; };
    const QByteArray glyphs = glyphData(8, 4, 32, 33, ink);   // 64 bytes
    const QByteArray good = qvfFile(8, 4, 32, 33, 64, glyphs);
    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"size field above the glyphs", qvfFile(8, 4, 32, 33, 72, glyphs)},
        {"size field below the glyphs", qvfFile(8, 4, 32, 33, 56, glyphs)},
        {"stream longer than the size field", qvfFile(8, 4, 32, 33, 64, glyphs + QByteArray(8, '\0'))},
        {"stream shorter than the size field", qvfFile(8, 4, 32, 33, 64, glyphs.left(56))},
        {"width 0", qvfFile(0, 4, 32, 33, 64, glyphs)},
        {"width 65", qvfFile(65, 4, 32, 33, 64, glyphs)},
        {"height 0", qvfFile(8, 0, 32, 33, 0, QByteArray(8, '\0'))},
        {"last code below first", qvfFile(8, 4, 33, 32, 64, glyphs)},
        {"stream cut short", good.left(good.size() - 1)},
        {"header only", good.left(12)},
        {"short header", good.left(11)},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        PanelFont font;
        // A leftover value, so the test sees whether a refused file resets the font.
        font.glyphWidth = 99;
        EXPECT_FALSE(decode(c.file, &font)) << c.what;
        EXPECT_TRUE(font.isEmpty()) << c.what;
        EXPECT_EQ(font.glyphWidth, 0) << c.what;
    }
    // The unchanged file decodes, so the refusals above come from what each case altered.
    PanelFont font;
    EXPECT_TRUE(decode(good, &font));
}

TEST(PanelFont, LoadsArchiveMembers)
{
    ProjectArchive archive;
    buildArchive(&archive, {{"text.qvf", textTestFontFile()}});
    PanelFont font;
    EXPECT_TRUE(loadFont(archive, "text.qvf", &font));
    EXPECT_EQ(font.glyphHeight, 18);
    // The font still holds text.qvf here; a failed load must empty it, not keep the old glyphs.
    EXPECT_FALSE(loadFont(archive, "missing.qvf", &font));
    EXPECT_TRUE(font.isEmpty());
    EXPECT_FALSE(loadFont(archive, "", &font));
    EXPECT_FALSE(loadFont(archive, ":/vela/resources/missing.qvf", &font));
}

TEST(PanelFont, SystemFontCoversWindows1252)
{
    const PanelFont font = systemFont();
    ASSERT_FALSE(font.isEmpty());
    EXPECT_EQ(font.glyphWidth, 8);
    EXPECT_EQ(font.glyphHeight, 16);
    EXPECT_EQ(font.firstCode, 32);
    EXPECT_EQ(font.lastCode, 255);
    EXPECT_FALSE(glyphHasInk(font, ' '));
    for (uint8_t code : {uint8_t('A'), uint8_t(0x80) /* euro */, uint8_t(0xB0) /* degree */, uint8_t(0xE4)})
        EXPECT_TRUE(glyphHasInk(font, code)) << int(code);
    // 0x81 lies within 32..255, so the font has a glyph for it, and that glyph must be blank.
    EXPECT_FALSE(glyphHasInk(font, 0x81));   // unassigned in Windows-1252
}

// A member whose size field disagrees with its stream is refused, and its
// slot then draws with the system font.
TEST(PanelFont, FailedSlotFallsBackToSystemFont)
{
    const PanelFont system = systemFont();
    const QByteArray glyphs = glyphData(10, 18, 32, 90, textTestInk);
    ProjectArchive archive;
    buildArchive(&archive, {{"good.qvf", textTestFontFile()},
                            {"bad.qvf", qvfFile(10, 18, 32, 90, uint32_t(glyphs.size()) + 8, glyphs)}});

    PanelFont slot;
    EXPECT_TRUE(loadFontSlot(archive, "good.qvf", system, &slot));
    EXPECT_EQ(slot.glyphWidth, 10);
    // The slot still holds the 10 x 18 font from the load before, so the next checks show that it
    // was replaced.
    EXPECT_FALSE(loadFontSlot(archive, "bad.qvf", system, &slot));
    EXPECT_EQ(slot.glyphWidth, system.glyphWidth);
    EXPECT_EQ(slot.glyphHeight, system.glyphHeight);
    // Compares the two data pointers, not the bytes.
    EXPECT_EQ(slot.glyphs.constData(), system.glyphs.constData());   // shared, not copied

    PanelCanvas viaSlot(120, 40, nullptr), viaSystem(120, 40, nullptr);
    viaSlot.font = &slot;
    viaSystem.font = &system;
    viaSlot.drawText(2, 2, "Slot 1");
    viaSystem.drawText(2, 2, "Slot 1");
    EXPECT_EQ(frameCopy(viaSlot), frameCopy(viaSystem));
    // Two blank frames would be equal as well, so this makes sure that something was drawn.
    EXPECT_GT(changedPixels(viaSlot, std::vector<uint32_t>(120 * 40, 0)), 0);
}
