// The project compiler behind `velapack build`: a project description in
// JSON (docs/project-json.md) becomes the members of a project package:
// settings.dat, preload.dat, the fonts, pictures and backgrounds, and the
// screen definitions strings.dat, objects.dat and layers.dat.
#pragma once

#include "package/ProjectArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vela {

struct CompiledProject {
    ArchiveHeader header;             // the words it repeats from the settings (archiveHeaderFor)
    QList<ArchiveMember> members;     // in archive order
    QStringList inputFiles;           // every file the project read, its own file not among them
};

// Compiles the text of a project file. `fileName` names the file in messages;
// file paths inside it are relative to `baseDir`. On bad input returns false
// and sets `error` to one line "fileName: where: what", where is the JSON path
// of the value at fault (for example layers[2].objects[5].colr).
bool compileProject(const QByteArray &json, const QString &fileName, const QString &baseDir,
                    CompiledProject *project, QString *error);

// The package file of a compiled project: its archive as a packed block. A
// null array, with `error` set, when the archive breaks a limit.
QByteArray packageFile(const CompiledProject &project, QString *error);

// The panel's 8-bit (Windows-1252) bytes of a text. Returns false, with the
// code point that has no panel code (or is NUL) in `unmappable`, when there
// is one.
bool toPanelText(const QString &text, QByteArray *bytes, uint *unmappable);

// The name that a command's `op` gives an opcode, or null for one without a
// name.
const char *opcodeName(uint16_t opcode);

} // namespace vela
