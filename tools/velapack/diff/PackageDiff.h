// What a new project package changes against an old one: its members (added,
// removed, changed with their sizes) and, member by member, its records field
// by field, its strings as texts, its script commands by opcode name and its
// pictures by their sizes and changed pixels.
#pragma once

#include "Alignment.h"
#include "RecordDiff.h"
#include "package/ProjectArchive.h"

#include <QList>
#include <QString>

namespace velapack {

struct PackageDiff {
    QList<Change> changes;        // in report order
    QList<RecordPair> layers;     // which old layer became which new one
    bool playerReadsChange = false;   // a change in a member that the player reads
};

// The differences between two loaded archives.
PackageDiff diffArchives(const vela::ProjectArchive &oldArchive, const vela::ProjectArchive &newArchive);

// A package file, or a project JSON compiled in memory as `velapack build`
// compiles it (by its ".json" ending): its package bytes and their archive.
// False, with one line in `error`, when it does not load.
bool loadPackage(const QString &path, QByteArray *package, vela::ProjectArchive *archive, QString *error);

// The archive of package bytes; false, with one line in `error` naming the
// package by `name`, when it does not load.
bool readArchive(const QByteArray &package, const QString &name, vela::ProjectArchive *archive, QString *error);

} // namespace velapack
