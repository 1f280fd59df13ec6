/*
 * Builds archives byte by byte with RawArchive and feeds them to ProjectArchive, so that counts,
 * lengths and markers can be wrong in ways writeArchive refuses to produce. The layout is a
 * 24-byte header of six little-endian words, then for each member a name length, the name, a data
 * size and the data, and last an end marker. Most tests parse such bytes and check the status,
 * then look members up in the table that parse filled. The later tests go through a packed file on
 * disk, and compare the header functions and writeArchive with the handmade bytes.
 */
#include "package/BlockCodec.h"
#include "package/ProjectArchive.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace vela;

namespace {

// Appends the value as four little-endian bytes whatever the host's byte order, so 480 becomes E0
// 01 00 00.
void appendU32(QByteArray *out, uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out->append(bytes, 4);
}

// Raw archive bytes, written by hand so that the reader's limits can be broken.
struct RawArchive {
    QByteArray bytes;
    // The count goes into the header as given and is not tied to the number of member() calls; a
    // test that wants a valid archive must make the two agree.
    explicit RawArchive(uint32_t count, uint32_t magic = archiveMagic)
    {
        // Six words of 4 bytes make the 24-byte header, in the order magic, width, height, model
        // code, reserved, count.
        for (uint32_t field : {magic, 480u, 800u, 6u, 0u, count})
            appendU32(&bytes, field);
    }
    // Takes both length fields from the arrays themselves, so an entry added this way is
    // consistent even when its name or data breaks a limit.
    RawArchive &member(const QByteArray &name, const QByteArray &data)
    {
        return member(uint32_t(name.size()), name, uint32_t(data.size()), data);
    }
    // Writes the two length fields without comparing them with the arrays, which lets a test claim
    // 100 bytes of data and supply 5.
    RawArchive &member(uint32_t nameLength, const QByteArray &name, uint32_t dataSize, const QByteArray &data)
    {
        appendU32(&bytes, nameLength);
        bytes.append(name);
        appendU32(&bytes, dataSize);
        bytes.append(data);
        return *this;
    }
    // Without this call the bytes stop after the last member, which is how the tests get an
    // archive with no marker at all.
    RawArchive &end(uint32_t marker = archiveEnd)
    {
        appendU32(&bytes, marker);
        return *this;
    }
};

// Uses a new archive for each call, so no status can depend on a table left by an earlier parse.
PackageStatus parse(const QByteArray &bytes)
{
    ProjectArchive archive;
    return archive.parse(bytes);
}

} // namespace

TEST(ProjectArchive, EmptyMemberLoadsAndReadsAsNoBuffer)
{
    ProjectArchive archive;
    ASSERT_EQ(archive.parse(RawArchive(1).member("empty.dat", "").end().bytes), PackageStatus::Loaded);
    const MemberView view = archive.findMember("empty.dat");
    EXPECT_TRUE(view.found());
    EXPECT_EQ(view.size, 0u);
    // readMember gives a null array for an empty member just as for a missing one; only found() on
    // the view tells the two apart.
    EXPECT_TRUE(archive.readMember("empty.dat").isNull());
    EXPECT_EQ(archive.memberCount, 1u);
}

TEST(ProjectArchive, NameLengthLimit)
{
    // A name may have at most 31 characters; the 32nd makes the whole archive Broken, not just
    // that member.
    const QByteArray name31(31, 'a'), name32(32, 'a');
    EXPECT_EQ(parse(RawArchive(1).member(name31, "x").end().bytes), PackageStatus::Loaded);
    EXPECT_EQ(parse(RawArchive(1).member(name32, "x").end().bytes), PackageStatus::Broken);
}

TEST(ProjectArchive, MemberSizeLimit)
{
    // maxMemberSize itself is still accepted, so the limit is inclusive.
    const QByteArray largest(int(maxMemberSize), 'z');
    EXPECT_EQ(parse(RawArchive(1).member("big", largest).end().bytes), PackageStatus::Loaded);
    // The size test comes before any data is read.
    EXPECT_EQ(parse(RawArchive(1).member(3, "big", maxMemberSize + 1, largest + 'z').end().bytes),
              PackageStatus::Broken);
}

TEST(ProjectArchive, MemberCountLimits)
{
    // The count may run from 1 to 4096. Header and members agree in each archive here, so the
    // count alone decides the status.
    RawArchive full(4096);
    for (int k = 0; k < 4096; ++k)
        full.member(QByteArray::number(k), "");
    EXPECT_EQ(parse(full.end().bytes), PackageStatus::Loaded);

    RawArchive tooMany(4097);
    for (int k = 0; k < 4097; ++k)
        tooMany.member(QByteArray::number(k), "");
    EXPECT_EQ(parse(tooMany.end().bytes), PackageStatus::Broken);
    EXPECT_EQ(parse(RawArchive(0).end().bytes), PackageStatus::Broken);
}

TEST(ProjectArchive, WrongMagicOrEndMarker)
{
    EXPECT_EQ(parse(RawArchive(1, 0x54530101).member("a", "1").end().bytes), PackageStatus::Broken);
    // A wrong marker and an absent one give the same status, distinct from Broken because the
    // members themselves were read whole.
    EXPECT_EQ(parse(RawArchive(1).member("a", "1").end(0x5453FEFE).bytes), PackageStatus::NoEndMarker);
    EXPECT_EQ(parse(RawArchive(1).member("a", "1").bytes), PackageStatus::NoEndMarker);
    // The empty text means there is no message to show for a missing end marker, unlike for the
    // other two failures.
    EXPECT_TRUE(packageStatusText(PackageStatus::NoEndMarker).isEmpty());
    EXPECT_EQ(packageStatusText(PackageStatus::Broken), "Project broken!");
    EXPECT_EQ(packageStatusText(PackageStatus::NotFound), "Project file not found!");
}

TEST(ProjectArchive, EntriesRunningPastTheEndAreBroken)
{
    const QByteArray whole = RawArchive(2).member("a.dat", "12345").member("b.dat", "6789").end().bytes;
    // Every cut inside the entries must be refused without reading past the end.
    for (int cut = archiveHeaderSize; cut < whole.size() - 4; ++cut)
        EXPECT_EQ(parse(whole.left(cut)), PackageStatus::Broken) << "cut at " << cut;
    // A size field larger than what follows.
    EXPECT_EQ(parse(RawArchive(1).member(1, "a", 100, "short").end().bytes), PackageStatus::Broken);
    EXPECT_EQ(parse(QByteArray(10, '\0')), PackageStatus::Broken);
    // The magic alone, or the magic and part of the header: the count lies past the end.
    const QByteArray header = RawArchive(1).bytes;
    // The count sits at bytes 20 to 23: a cut at 20 removes it entirely and a cut at 23 leaves it
    // one byte short.
    for (int cut : {4, 12, 20, 23})
        EXPECT_EQ(parse(header.left(cut)), PackageStatus::Broken) << "header cut at " << cut;
}

// A broken archive leaves an empty member table, even when it breaks after
// some members were read or over a table that a good archive filled before.
TEST(ProjectArchive, BrokenArchivesLeaveAnEmptyTable)
{
    const QByteArray whole = RawArchive(3).member("a.dat", "12345").member("b.dat", "6789").member("c", "").end().bytes;
    for (int cut = archiveHeaderSize; cut < whole.size() - 4; ++cut) {
        ProjectArchive archive;
        // Filling the table first means that the failed parse has three old members to clear,
        // besides those it read itself before the cut.
        ASSERT_EQ(archive.parse(whole), PackageStatus::Loaded);
        ASSERT_EQ(archive.parse(whole.left(cut)), PackageStatus::Broken) << "cut at " << cut;
        EXPECT_EQ(archive.memberCount, 0u) << "cut at " << cut;
        EXPECT_TRUE(archive.memberNames.isEmpty()) << "cut at " << cut;
        EXPECT_TRUE(archive.memberData.isEmpty()) << "cut at " << cut;
        EXPECT_FALSE(archive.findMember("a.dat").found()) << "cut at " << cut;
    }
    // Without the end marker every member was read: the table keeps them all.
    ProjectArchive archive;
    // Cutting just the 4 marker bytes is the first length at which the entries are complete again.
    ASSERT_EQ(archive.parse(whole.left(whole.size() - 4)), PackageStatus::NoEndMarker);
    EXPECT_EQ(archive.memberCount, 3u);
    EXPECT_EQ(archive.memberNames, QStringList({"a.dat", "b.dat", "c"}));
    EXPECT_EQ(archive.memberData.size(), 3);
}

TEST(ProjectArchive, LookupIsExactAndFindsTheFirst)
{
    ProjectArchive archive;
    ASSERT_EQ(archive.parse(RawArchive(3)
                                .member("Objects.dat", "upper")
                                .member("objects.dat", "first")
                                .member("objects.dat", "second")
                                .end()
                                .bytes),
              PackageStatus::Loaded);
    // With two members of the same name the earlier one wins; the later one stays in the table but
    // cannot be reached by name.
    EXPECT_EQ(archive.readMember("objects.dat"), "first");
    EXPECT_EQ(archive.readMember("Objects.dat"), "upper");
    EXPECT_FALSE(archive.findMember("OBJECTS.DAT").found());
    EXPECT_TRUE(archive.readMember("missing").isNull());
}

TEST(ProjectArchive, PackedMembersUnpack)
{
    const QByteArray content("strings of the project, strings of the project");
    QByteArray damaged = BlockCodec::packBlock(content);
    // The content is 46 bytes long, so raising this byte makes the block claim 47 and needs no
    // carry into the next byte.
    damaged[4] = char(damaged[4] + 1);   // unpackedSize one more than the stream's size
    ProjectArchive archive;
    // Parsing succeeds with damaged packed data inside, because members are unpacked only when
    // readPackedMember asks for them.
    ASSERT_EQ(archive.parse(RawArchive(3)
                                .member("strings.dat", BlockCodec::packBlock(content))
                                .member("damaged.dat", damaged)
                                .member("short.dat", "QVO")
                                .end()
                                .bytes),
              PackageStatus::Loaded);
    EXPECT_EQ(archive.readPackedMember("strings.dat"), content);
    EXPECT_TRUE(archive.readPackedMember("damaged.dat").isNull());
    EXPECT_TRUE(archive.readPackedMember("short.dat").isNull());
    EXPECT_TRUE(archive.readPackedMember("missing.dat").isNull());
}

TEST(ProjectArchive, ReadPackageFromFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProjectArchive archive;
    EXPECT_EQ(archive.readPackage(dir.filePath("absent.dat")), PackageStatus::NotFound);

    QString error;
    const QByteArray bytes = writeArchive({}, {{"settings.dat", "abc"}, {"b", "de"}}, &error);
    ASSERT_FALSE(bytes.isNull()) << error.toStdString();
    QFile file(dir.filePath("package.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds the archive as one packed block, so readPackage has to unpack it before it
    // can parse the members.
    file.write(BlockCodec::packBlock(bytes));
    // Closing flushes the buffered bytes to disk; without it readPackage could see a file that is
    // still short.
    file.close();
    ASSERT_EQ(archive.readPackage(file.fileName()), PackageStatus::Loaded);
    EXPECT_EQ(archive.memberNames, QStringList({"settings.dat", "b"}));
    EXPECT_EQ(archive.readMember("b"), "de");

    QFile empty(dir.filePath("empty.dat"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A file that exists but has no bytes is reported like an absent one, not as Broken.
    EXPECT_EQ(archive.readPackage(empty.fileName()), PackageStatus::NotFound);
}

TEST(ProjectArchive, WriterRefusesWhatTheReaderWould)
{
    QString error;
    EXPECT_TRUE(writeArchive({}, {}, &error).isNull());
    EXPECT_TRUE(writeArchive({}, {{QString(32, 'n'), "x"}}, &error).isNull());
    // These three bytes are one character, U+20AC, which lies outside Latin-1, so the name is
    // refused for its character and not for its length.
    EXPECT_TRUE(writeArchive({}, {{QString::fromUtf8("\xe2\x82\xac"), "x"}}, &error).isNull());
    EXPECT_TRUE(writeArchive({}, {{"big", QByteArray(int(maxMemberSize) + 1, 0)}}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

// The one header reader and writer against a header written by hand.
TEST(ProjectArchive, HeaderReadAndWritten)
{
    const QByteArray raw = RawArchive(2).member("a", "1").member("b", "").end().bytes;
    ArchiveHeader header;
    uint32_t count = 0;
    ASSERT_TRUE(readArchiveHeader(raw, &header, &count));
    EXPECT_EQ(header.width, 480u);
    EXPECT_EQ(header.height, 800u);
    EXPECT_EQ(header.modelCode, 6u);
    EXPECT_EQ(header.reserved, 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(archiveHeaderBytes(header, count).toHex(), raw.left(int(archiveHeaderSize)).toHex());

    QString error;
    // Besides the header this covers the entries and the end marker, with the count taken from the
    // member list and an empty member written as a zero size.
    EXPECT_EQ(writeArchive(header, {{"a", "1"}, {"b", ""}}, &error).toHex(), raw.toHex()) << error.toStdString();

    // Short of its 24 bytes, or another magic: no header.
    EXPECT_FALSE(readArchiveHeader(raw.left(int(archiveHeaderSize) - 1), &header, &count));
    EXPECT_FALSE(readArchiveHeader(RawArchive(2, 0x54530101).bytes, &header, &count));
    // The count is returned as stored; the archive reader bounds it.
    ASSERT_TRUE(readArchiveHeader(RawArchive(0xFFFFFFFF).bytes, &header, &count));
    EXPECT_EQ(count, 0xFFFFFFFFu);
}
