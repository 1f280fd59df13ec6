/*
 * Checks how a fixed-size settings member is loaded and what is derived from it: the device model,
 * title, frame picture, project name and access codes. Most tests build a little-endian byte
 * image, overwrite a few fields, load it and compare the result with expected values. Window
 * placement and the archive header bypass the loaded object: one takes two sizes, the other the
 * raw member bytes. Each test builds its own data, so their order does not matter.
 */
#include "package/PanelSettings.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace vela;

namespace {

// Fields not written here stay zero, which also ends a short name. The name is copied whole with
// no length check, so one over 48 bytes runs on into the bytes after its field.
std::vector<uint8_t> settingsBytes(uint32_t modelCode, uint32_t panelFlags, const QByteArray &name)
{
    std::vector<uint8_t> bytes(settingsMemberSize, 0);
    qToLittleEndian<uint32_t>(modelCode, bytes.data() + SettingsOffset::modelCode);
    qToLittleEndian<uint32_t>(panelFlags, bytes.data() + SettingsOffset::panelFlags);
    std::copy(name.begin(), name.end(), bytes.begin() + SettingsOffset::projectName);
    return bytes;
}

// EXPECT_TRUE does not stop the test, so after a refused load the caller still gets the settings
// object and its own checks run too.
PanelSettings load(const std::vector<uint8_t> &bytes)
{
    PanelSettings settings;
    EXPECT_TRUE(settings.load(bytes.data(), bytes.size()));
    return settings;
}

} // namespace

TEST(PanelSettings, OnlyExactly5120BytesLoad)
{
    PanelSettings settings;
    for (size_t size : {size_t(5119), size_t(5121), size_t(0)}) {
        std::vector<uint8_t> bytes(size, 1);
        EXPECT_FALSE(settings.load(bytes.data(), bytes.size())) << size;
    }
    // The right size alone is not enough: a null pointer is refused.
    EXPECT_FALSE(settings.load(nullptr, 5120));
    std::vector<uint8_t> bytes(5120, 1);
    EXPECT_TRUE(settings.load(bytes.data(), bytes.size()));
    // With every byte 1 the value is the same in either byte order, so this shows that the bytes
    // arrived, not how they are ordered.
    EXPECT_EQ(settings.startScreen(), 0x01010101u);
    // The source bytes are all 1, so zeros here show that the copy stopped at the member's end.
    for (size_t k = settingsMemberSize; k < settingsBlockSize; ++k)
        EXPECT_EQ(settings.bytes[k], 0) << "the 4 bytes after the member are never filled";
}

// Panel width and height stay zero here, so code and flags alone vary. The swap flag exchanges the
// offsets: code 6 goes from 120, 121 to 121, 120. The last row sets every bit but that one and
// must match flags 0.
TEST(PanelSettings, ModelTable)
{
    struct Case {
        uint32_t code, flags;
        int index, x, y;
        const char *title;
    } cases[] = {
        {8, 0, 0, 218, 164, "VELAPlay - VELA-035 - Hall"},
        {4, 0, 1, 143, 131, "VELAPlay - VELA-057 - Hall"},
        {6, 0, 2, 120, 121, "VELAPlay - VELA-070 - Hall"},
        {6, PanelFlag::swapOffsets, 2, 121, 120, "VELAPlay - VELA-070 - Hall"},
        {2, PanelFlag::swapOffsets, 3, 107, 103, "VELAPlay - VELA-150 - Hall"},
        {0, 0, 4, 118, 118, "VELAPlay - Hall"},
        {5, 0, -1, 0, 0, ""},
        {6, ~PanelFlag::swapOffsets, 2, 120, 121, "VELAPlay - VELA-070 - Hall"},
    };
    for (const Case &c : cases) {
        const DeviceModel model = chooseModel(load(settingsBytes(c.code, c.flags, "Hall")));
        EXPECT_EQ(model.modelIndex, c.index) << c.code;
        EXPECT_EQ(model.displayOffsetX, c.x) << c.code;
        EXPECT_EQ(model.displayOffsetY, c.y) << c.code;
        EXPECT_EQ(model.title.toStdString(), c.title) << c.code;
    }
}

// The picture is the one whose opening holds the panel, bit 6's orientation
// first; its opening gives the offsets. Code 0 and unknown codes keep the
// original picture while it holds the panel; other sizes get the plain bezel,
// unless the size is past the limits.
TEST(PanelSettings, TheFrameHoldsThePanel)
{
    // With this frame index both offsets equal the bezel width. Code 6 fits 480 x 800 into picture
    // 0, but 600 x 1000 fits neither orientation and gets the bezel.
    constexpr int bezel = -1;
    struct Case {
        uint32_t code, flags, width, height;
        int frame, x, y;
    } cases[] = {
        {6, 0, 480, 800, 0, 120, 121},
        {6, PanelFlag::swapOffsets, 800, 480, 1, 121, 120},
        {6, PanelFlag::swapOffsets, 480, 800, 0, 120, 121},   // the size decides
        {2, 0, 1024, 768, 7, 107, 103},
        {2, PanelFlag::swapOffsets, 768, 1024, 6, 103, 107},
        {2, 0, 600, 1000, 6, 103, 107},                       // smaller than the opening
        {8, 0, 200, 200, 2, 218, 164},                        // both hold it: bit 6's first
        {8, PanelFlag::swapOffsets, 200, 200, 3, 164, 218},
        {6, 0, 600, 1000, bezel, plainBezelWidth, plainBezelWidth},
        {0, 0, 480, 800, 0, 118, 118},
        {5, 0, 480, 800, 0, 0, 0},
        {5, 0, 1024, 768, bezel, plainBezelWidth, plainBezelWidth},
        {8, 0, 8193, 100, 0, 218, 164},                       // refused later: the original picture
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = settingsBytes(c.code, c.flags, "Hall");
        qToLittleEndian<uint32_t>(c.width, bytes.data() + SettingsOffset::panelWidth);
        qToLittleEndian<uint32_t>(c.height, bytes.data() + SettingsOffset::panelHeight);
        const DeviceModel model = chooseModel(load(bytes));
        // Several rows share a code, so the label needs flags and size as well to identify the
        // failing one.
        const std::string name = std::to_string(c.code) + " " + std::to_string(c.flags) + " " + std::to_string(c.width)
            + " x " + std::to_string(c.height);
        EXPECT_EQ(model.frameIndex, c.frame) << name;
        EXPECT_EQ(model.displayOffsetX, c.x) << name;
        EXPECT_EQ(model.displayOffsetY, c.y) << name;
    }
}

TEST(PanelSettings, ProjectNameEndsAtZeroOr48Bytes)
{
    const QByteArray full(48, 'N');
    // The 48 letters leave no room for a terminator and "tail" follows directly, so reading has to
    // stop by length.
    std::vector<uint8_t> bytes = settingsBytes(6, 0, full + "tail");
    EXPECT_EQ(load(bytes).projectName(), QString(full));
    EXPECT_EQ(load(settingsBytes(6, 0, "Caf\xc3\xa9")).projectName(), QString::fromUtf8("Caf\xc3\xa9"));
}

TEST(PanelSettings, AccessCodesByLevel)
{
    std::vector<uint8_t> bytes = settingsBytes(6, 0, "");
    // Level n is stored at 104 + 4n: level 1 at byte 108, level 8 at byte 136.
    for (int level = 1; level <= 8; ++level)
        qToLittleEndian<uint32_t>(1000 + level, bytes.data() + 104 + 4 * level);
    const PanelSettings settings = load(bytes);
    EXPECT_EQ(settings.accessCode(1), 1001u);
    EXPECT_EQ(settings.accessCode(8), 1008u);
    EXPECT_EQ(settings.accessCode(0), 0u);
    EXPECT_EQ(settings.accessCode(9), 0u);
}

// A window that fits is centred, with the half pixel dropped: (1920 - 715) / 2 = 602.5 gives 602.
// On an axis where it is larger than the screen it starts at 32, and its size is kept.
TEST(PanelSettings, WindowPlacement)
{
    EXPECT_EQ(placeWindow({1920, 1040}, {715, 1042}), QRect(602, 32, 715, 1042));
    EXPECT_EQ(placeWindow({2560, 1400}, {715, 1042}), QRect(922, 179, 715, 1042));
    EXPECT_EQ(placeWindow({640, 480}, {715, 1042}), QRect(32, 32, 715, 1042));
}

// The archive header words a packer copies: panelWidth, panelHeight,
// modelCode and reserved, from any member long enough to hold them.
TEST(PanelSettings, ArchiveHeaderFromTheSettings)
{
    std::vector<uint8_t> bytes = settingsBytes(6, 0, "Hall");
    qToLittleEndian<uint32_t>(800, bytes.data() + 4);
    qToLittleEndian<uint32_t>(480, bytes.data() + 8);
    qToLittleEndian<uint32_t>(0xABCD, bytes.data() + 16);
    const QByteArray member(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    for (int size : {5120, 5200, 20}) {
        // The last argument lets leftJustified cut as well as pad: 5200 adds 80 zero bytes, 20
        // keeps just the bytes up to the end of the word at 16.
        const std::optional<ArchiveHeader> header = archiveHeaderFor(member.leftJustified(size, '\0', true));
        // ASSERT leaves the test here, because the lines below dereference the optional.
        ASSERT_TRUE(header) << size;
        EXPECT_EQ(header->width, 800u) << size;
        EXPECT_EQ(header->height, 480u) << size;
        EXPECT_EQ(header->modelCode, 6u) << size;
        EXPECT_EQ(header->reserved, 0xABCDu) << size;
    }
    // One byte less cuts into the word at 16 to 19, so no header comes back.
    EXPECT_FALSE(archiveHeaderFor(member.left(19)));
}
