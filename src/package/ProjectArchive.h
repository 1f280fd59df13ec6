// The project archive: the unpacked package, a flat list of named members.
//
// Archive layout (all integers little-endian u32):
//   the header (the table below gives offsets and types):
//     magic        archiveMagic 0x54530100 (bytes 00 01 53 54)
//     width, height, modelCode, reserved: copies of the settings block
//                  (panelWidth, panelHeight, modelCode and the word at 16),
//                  written by the packer, never read by the player
//     memberCount  1..4096
//   memberCount entries, back to back:
//     u32 name length (0..31), the name (Latin-1, no zero byte),
//     u32 data size (0..0x7FFFFF), the data
//   then archiveEnd 0x5453FEFF (bytes FF FE 53 54)
#pragma once

#include "package/RecordFields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// Archive header: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_ARCHIVE_HEADER_FIELDS(F, T) \
    F(magic,       Magic,       0,  uint32_t, 1, Number) \
    F(width,       Width,       4,  uint32_t, 1, Coordinate) \
    F(height,      Height,      8,  uint32_t, 1, Coordinate) \
    F(modelCode,   ModelCode,   12, uint32_t, 1, Number) \
    F(reserved,    Reserved,    16, uint32_t, 1, Number) \
    F(memberCount, MemberCount, 20, uint32_t, 1, Number)

namespace vela {

constexpr uint32_t archiveMagic = 0x54530100;
constexpr uint32_t archiveEnd = 0x5453FEFF;
constexpr size_t archiveHeaderSize = 24;

inline constexpr RecordField archiveHeaderFieldList[] = {VELA_ARCHIVE_HEADER_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable archiveHeaderFields(archiveHeaderFieldList, archiveHeaderSize);
static_assert(archiveHeaderFields.fitsRecord(), "header fields lie inside the 24-byte header");
constexpr uint32_t maxMemberCount = 4096;
constexpr uint32_t maxMemberNameLength = 31;
constexpr uint32_t maxMemberSize = 0x7FFFFF;

// Why a package did not load. The texts are what the user is shown.
enum class PackageStatus {
    Loaded,
    NotFound,        // "Project file not found!"
    Broken,          // "Project broken!"
    NoEndMarker,     // no message: the program just ends
};
QString packageStatusText(PackageStatus status);

// Read-only view of a member's bytes inside the member table.
struct MemberView {
    const uint8_t *data = nullptr;   // null when the member does not exist
    size_t size = 0;
    bool found() const { return data != nullptr; }
};

class ProjectArchive {
public:
    // Reads a packed block from a file or ":" resource path and builds the
    // member table from its content.
    PackageStatus readPackage(const QString &path);
    // Builds the member table from an unpacked archive.
    PackageStatus parse(const QByteArray &archive);

    // Exact, case-sensitive, first match in archive order. The pointer stays
    // valid while this object lives.
    MemberView findMember(const QString &name) const;
    // The member unpacked as a packed block; null when missing or damaged.
    QByteArray readPackedMember(const QString &name) const;
    // A copy of the member, or of a ":" resource; null when missing or empty.
    QByteArray readMember(const QString &name) const;

    // A file or ":" resource read whole and unpacked as a packed block.
    static QByteArray readPackedFile(const QString &path);

    QStringList memberNames;
    QList<QByteArray> memberData;
    uint32_t memberCount = 0;   // always memberNames.size(); 0 after a broken archive
};

// Writing archives (for the package tools).
struct ArchiveMember {
    QString name;
    QByteArray data;
};

// The header words a packer chooses; the magic and the member count follow
// from the archive.
struct ArchiveHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t modelCode = 0;
    uint32_t reserved = 0;
};

// The header at the start of `archive`: false when the archive is shorter
// than the header or does not begin with archiveMagic. The member count is
// returned as stored (not checked against its limits).
bool readArchiveHeader(const QByteArray &archive, ArchiveHeader *header, uint32_t *memberCount);
// The 24 header bytes: the magic, `header` and `memberCount`.
QByteArray archiveHeaderBytes(const ArchiveHeader &header, uint32_t memberCount);

// Builds an archive, or returns a null array and sets `error` when a member
// breaks a limit the reader enforces (count, name length or characters, size).
QByteArray writeArchive(const ArchiveHeader &header, const QList<ArchiveMember> &members,
                        QString *error);

} // namespace vela
