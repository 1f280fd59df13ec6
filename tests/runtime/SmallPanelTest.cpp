// The start-up fuzz targets' package preparation (tests/support/PanelRun):
// the stored block the runtime reads back, and the panel cut down to the
// small fuzz panel.
#include "PanelRun.h"

#include "package/BlockCodec.h"

#include <gtest/gtest.h>

namespace vela {
namespace {

// Only the two sides are set on an otherwise default settings block, so the cases differ in
// nothing else. The second member, other.bin, lets settingsOf show that cutting the panel keeps
// the rest of the archive.
QByteArray archiveWithPanel(uint32_t width, uint32_t height)
{
    PanelSettings settings;
    settings.setPanelWidth(width);
    settings.setPanelHeight(height);
    QString error;
    return writeArchive({}, {{"settings.dat", QByteArray(reinterpret_cast<const char *>(settings.data()),
                                                         int(settingsMemberSize))},
                             {"other.bin", "kept"}},
                        &error);
}

// Every case that goes through here also tests the repacking: the archive must still parse, the
// settings must load, and other.bin must keep its bytes.
PanelSettings settingsOf(const QByteArray &archive)
{
    ProjectArchive parsed;
    EXPECT_EQ(parsed.parse(archive), PackageStatus::Loaded);
    const MemberView member = parsed.findMember(QStringLiteral("settings.dat"));
    PanelSettings settings;
    EXPECT_TRUE(settings.load(member.data, member.size));
    EXPECT_EQ(parsed.readMember(QStringLiteral("other.bin")), "kept");
    return settings;
}

TEST(SmallPanel, StoredBlockUnpacksToItsContent)
{
    // The 17 extra bytes are a fixed cost, the same for 0, 1 and 70000 bytes of content, so even
    // the empty block is 17 bytes long.
    for (const QByteArray &content : {QByteArray(), QByteArray("x"), QByteArray(70000, 'q')}) {
        const QByteArray block = storedBlock(content);
        EXPECT_EQ(block.size(), content.size() + 17);
        const QByteArray unpacked = BlockCodec::unpackBlock(block);
        EXPECT_EQ(unpacked, content);
    }
}

TEST(SmallPanel, CutsEachSideThatTheRuntimeWouldAllow)
{
    struct Case {
        uint32_t width, height, cutWidth, cutHeight;
    };
    // Each side is judged by itself. A side that is already small (64, 48), zero, or as large as
    // 9000 stays as it is, while its neighbour can still be cut: 1024 x 9000 loses only its width.
    const Case cases[] = {{480, 800, smallPanelWidth, smallPanelHeight},
                          {64, 800, 64, smallPanelHeight},
                          {480, 48, smallPanelWidth, 48},
                          {0, 1000, 0, smallPanelHeight},
                          {9000, 0xFFFFFFFFu, 9000, 0xFFFFFFFFu},
                          {1024, 9000, smallPanelWidth, 9000}};
    for (const Case &c : cases) {
        const PanelSettings settings = settingsOf(withSmallPanel(archiveWithPanel(c.width, c.height)));
        EXPECT_EQ(settings.panelWidth(), c.cutWidth) << c.width << " x " << c.height;
        EXPECT_EQ(settings.panelHeight(), c.cutHeight) << c.width << " x " << c.height;
    }
}

TEST(SmallPanel, LeavesWhatItCannotReadAlone)
{
    // Whole archives are compared, so the input must come back byte for byte and not merely
    // repacked with equal settings.
    const QByteArray small = archiveWithPanel(60, 40);
    EXPECT_EQ(withSmallPanel(small), small);
    const QByteArray broken = archiveWithPanel(480, 800).chopped(1);
    EXPECT_EQ(withSmallPanel(broken), broken);
    QString error;
    const QByteArray shortSettings = writeArchive({}, {{"settings.dat", QByteArray(100, '\x7f')}}, &error);
    EXPECT_EQ(withSmallPanel(shortSettings), shortSettings);
}

} // namespace
} // namespace vela
