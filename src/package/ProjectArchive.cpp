/*
 * Reads and writes the project archive: a fixed header, the members one after another, then an end
 * word. readPackage unpacks the file and hands it to parse, which walks it with a bounds-checked
 * cursor and fills the member table that findMember searches. The other member readers go through
 * findMember, apart from readMember's resource paths. writeArchive lays out the same format from a
 * member list and leaves the result unpacked.
 */
#include "package/ProjectArchive.h"

#include "package/BlockCodec.h"

#include <QFile>
#include <QtEndian>

namespace vela {
namespace {

// Sequential reader over the unpacked archive that refuses to run past its end.
class ArchiveCursor {
public:
    explicit ArchiveCursor(const QByteArray &bytes) : bytes_(bytes) {}

    bool readU32(uint32_t *value)
    {
        if (remaining() < 4)
            return false;
        *value = qFromLittleEndian<uint32_t>(bytes_.constData() + pos_);
        pos_ += 4;
        return true;
    }

    bool readBytes(size_t count, QByteArray *out)
    {
        // The count is compared with what is left, not added to the position, so a huge count
        // cannot overflow the test. On failure the position and the output stay as they were.
        if (remaining() < count)
            return false;
        *out = bytes_.mid(int(pos_), int(count));
        pos_ += count;
        return true;
    }

    void seek(size_t pos) { pos_ = pos; }

private:
    // A position past the end, possible after seek, counts as nothing left; the plain subtraction
    // would wrap to a huge size.
    size_t remaining() const { return pos_ < size_t(bytes_.size()) ? size_t(bytes_.size()) - pos_ : 0; }

    // Held by reference, so the array must outlive the cursor.
    const QByteArray &bytes_;
    size_t pos_ = 0;
};

void appendU32(QByteArray *out, uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out->append(bytes, 4);
}

// The header in place at the start of an archive (see BasicRecord).
template <typename Byte>
class BasicArchiveHeaderRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_ARCHIVE_HEADER_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_ARCHIVE_HEADER_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

} // namespace

// Fills the outputs only when the length and the magic word fit. The member count is passed on
// unchecked; parse tests its range.
bool readArchiveHeader(const QByteArray &archive, ArchiveHeader *header, uint32_t *memberCount)
{
    if (size_t(archive.size()) < archiveHeaderSize)
        return false;
    const BasicArchiveHeaderRecord<const uint8_t> record(reinterpret_cast<const uint8_t *>(archive.constData()));
    if (record.magic() != archiveMagic)
        return false;
    *header = {record.width(), record.height(), record.modelCode(), record.reserved()};
    *memberCount = record.memberCount();
    return true;
}

QByteArray archiveHeaderBytes(const ArchiveHeader &header, uint32_t memberCount)
{
    QByteArray bytes(int(archiveHeaderSize), '\0');
    const BasicArchiveHeaderRecord<uint8_t> record(reinterpret_cast<uint8_t *>(bytes.data()));
    record.setMagic(archiveMagic);
    record.setWidth(header.width);
    record.setHeight(header.height);
    record.setModelCode(header.modelCode);
    record.setReserved(header.reserved);
    record.setMemberCount(memberCount);
    return bytes;
}

QString packageStatusText(PackageStatus status)
{
    // NoEndMarker gives no text, like Loaded, because parse has filled the table in both cases.
    switch (status) {
    case PackageStatus::NotFound:
        return QStringLiteral("Project file not found!");
    case PackageStatus::Broken:
        return QStringLiteral("Project broken!");
    case PackageStatus::Loaded:
    case PackageStatus::NoEndMarker:
        break;
    }
    return QString();
}

QByteArray ProjectArchive::readPackedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return BlockCodec::unpackBlock(file.readAll());
}

PackageStatus ProjectArchive::readPackage(const QString &path)
{
    const QByteArray archive = readPackedFile(path);
    if (archive.isNull())
        return PackageStatus::NotFound;   // unreadable or not unpackable; an empty archive is broken
    return parse(archive);
}

// A broken archive leaves the table empty: the player does not start on it,
// and no reader sees a table whose count disagrees with its members. The
// members are collected apart and only then become the table.
PackageStatus ProjectArchive::parse(const QByteArray &archive)
{
    memberNames.clear();
    memberData.clear();
    memberCount = 0;

    ArchiveHeader header;
    uint32_t count = 0;
    if (!readArchiveHeader(archive, &header, &count) || count < 1 || count > maxMemberCount)
        return PackageStatus::Broken;
    ArchiveCursor cursor(archive);
    cursor.seek(archiveHeaderSize);

    QStringList names;
    QList<QByteArray> contents;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t nameLength = 0, dataSize = 0;
        QByteArray name, data;
        // A member is a name length, the name, a data size and the data: "a.dat" with 10 bytes of
        // data takes 4 + 5 + 4 + 10 = 23 bytes. Each length is held against its limit before it is
        // used, and the chain stops at the first failure, so nothing is read from a wrong
        // position.
        if (!cursor.readU32(&nameLength) || nameLength > maxMemberNameLength
            || !cursor.readBytes(nameLength, &name) || !cursor.readU32(&dataSize) || dataSize > maxMemberSize
            || !cursor.readBytes(dataSize, &data))
            return PackageStatus::Broken;
        names.append(QString::fromLatin1(name));
        contents.append(data);
    }
    memberNames = names;
    memberData = contents;
    memberCount = count;
    // The table is already set here, so an archive cut off right after its last member keeps its
    // members. Bytes behind the end word are not looked at.
    uint32_t end = 0;
    if (!cursor.readU32(&end) || end != archiveEnd)
        return PackageStatus::NoEndMarker;
    return PackageStatus::Loaded;
}

// The view points into the table's own bytes, so it must not be used after parse runs again. The
// first of several equal names wins.
MemberView ProjectArchive::findMember(const QString &name) const
{
    const int index = memberNames.indexOf(name);
    if (index < 0 || index >= memberData.size())
        return {};
    const QByteArray &data = memberData.at(index);
    return {reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())};
}

QByteArray ProjectArchive::readPackedMember(const QString &name) const
{
    const MemberView member = findMember(name);
    if (!member.found())
        return {};
    return BlockCodec::unpackBlock(member.data, member.size);
}

QByteArray ProjectArchive::readMember(const QString &name) const
{
    // A leading colon marks a Qt resource path, which is read from the program's resources and not
    // from the archive.
    if (name.startsWith(QLatin1Char(':'))) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    const MemberView member = findMember(name);
    // A missing and an empty member both come back as a null array; otherwise the bytes are
    // copied, so the result outlives the table.
    if (member.size == 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(member.data), int(member.size));
}

QByteArray writeArchive(const ArchiveHeader &header, const QList<ArchiveMember> &members,
                        QString *error)
{
    // parse reports a count outside this range as broken, so such an archive is not written.
    if (members.isEmpty() || uint32_t(members.size()) > maxMemberCount) {
        *error = QStringLiteral("an archive holds 1 to %1 members, not %2")
                     .arg(maxMemberCount).arg(members.size());
        return {};
    }
    QByteArray out = archiveHeaderBytes(header, uint32_t(members.size()));
    for (const ArchiveMember &member : members) {
        const QByteArray name = member.name.toLatin1();
        // toLatin1 replaces characters it cannot hold, so converting back shows whether the name
        // survives; parse reads names as Latin-1.
        if (QString::fromLatin1(name) != member.name || uint32_t(name.size()) > maxMemberNameLength) {
            *error = QStringLiteral("member name \"%1\" is not 0..31 Latin-1 characters")
                         .arg(member.name);
            return {};
        }
        if (uint32_t(member.data.size()) > maxMemberSize) {
            *error = QStringLiteral("member \"%1\" has %2 bytes, more than %3")
                         .arg(member.name).arg(member.data.size()).arg(maxMemberSize);
            return {};
        }
        appendU32(&out, uint32_t(name.size()));
        out.append(name);
        appendU32(&out, uint32_t(member.data.size()));
        out.append(member.data);
    }
    appendU32(&out, archiveEnd);
    return out;
}

} // namespace vela
