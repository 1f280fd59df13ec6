#include "package/PreloadList.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace vela;

namespace {

QByteArray listOf(uint32_t fonts, uint32_t pictures, uint32_t sounds, const QList<QByteArray> &names)
{
    QByteArray bytes(12, '\0');
    qToLittleEndian(fonts, bytes.data());
    qToLittleEndian(pictures, bytes.data() + 4);
    qToLittleEndian(sounds, bytes.data() + 8);
    for (const QByteArray &name : names)
        bytes += name + '\0';
    return bytes;
}

PreloadList read(const QByteArray &bytes)
{
    return readPreloadList({reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())});
}

} // namespace

TEST(PreloadList, NamesFillTheirKindsInOrder)
{
    const PreloadList list = read(listOf(1, 2, 1, {"a.qvf", "p.qvp", QByteArray(32, 'q'), "s.qvs"}));
    EXPECT_EQ(list.fonts, QList<QByteArray>({"a.qvf"}));
    EXPECT_EQ(list.pictures, QList<QByteArray>({"p.qvp", QByteArray()})) << "32 characters read as empty";
    EXPECT_EQ(list.sounds, QList<QByteArray>({"s.qvs"}));
}

TEST(PreloadList, LimitsAndShortLists)
{
    QList<QByteArray> names;
    for (int k = 0; k < 40; ++k)
        names << "s" + QByteArray::number(k);
    const PreloadList sounds = read(listOf(0, 0, 40, names));
    ASSERT_EQ(sounds.sounds.size(), preloadSoundLimit);
    EXPECT_EQ(sounds.sounds.last(), "s31");

    // Counts far beyond the names: the list ends where its bytes end.
    const PreloadList shortList = read(listOf(0xFFFFFFFF, 5, 5, {"a", "b"}));
    EXPECT_EQ(shortList.fonts, QList<QByteArray>({"a", "b"}));
    EXPECT_TRUE(shortList.pictures.isEmpty());

    // A name without its zero byte still counts; a list shorter than its
    // counts, or missing, holds nothing.
    EXPECT_EQ(read(listOf(1, 0, 0, {}) + "tail").fonts, QList<QByteArray>({"tail"}));
    EXPECT_TRUE(read(QByteArray(11, '\0')).fonts.isEmpty());
    EXPECT_TRUE(readPreloadList(MemberView()).fonts.isEmpty());
}

// The writer puts the counts in the header the reader reads, then the names.
TEST(PreloadList, WrittenAsRead)
{
    const PreloadList list{{"a.qvf"}, {"p.qvp", "q.qvp"}, {"s.qvs"}};
    const QByteArray bytes = writePreloadList(list);
    EXPECT_EQ(bytes.toHex(), listOf(1, 2, 1, {"a.qvf", "p.qvp", "q.qvp", "s.qvs"}).toHex());
    const PreloadList back = read(bytes);
    EXPECT_EQ(back.fonts, list.fonts);
    EXPECT_EQ(back.pictures, list.pictures);
    EXPECT_EQ(back.sounds, list.sounds);
    EXPECT_EQ(writePreloadList({}), QByteArray(int(preloadHeaderSize), '\0'));
}
