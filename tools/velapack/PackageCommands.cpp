// The package commands: compress, decompress, list, unpack, pack, check.
#include "Commands.h"
#include "OwnInputs.h"
#include "ReferenceCheck.h"

#include "package/BlockCodec.h"
#include "package/PanelSettings.h"
#include "package/ProjectArchive.h"
#include "runtime/ProjectClass.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <QtEndian>
#include <cstdio>
#include <optional>

namespace velapack {
namespace {

// Prints nothing: callers word the message, since packCommand also names the line of members.txt.
// An empty file is a success with empty bytes.
bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

// The target is replaced at commit(), after every byte was accepted; on failure a file already at
// `path` keeps its old content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Loads a package file into an archive; on failure prints why and returns false.
bool loadPackage(const QString &path, vela::ProjectArchive *archive)
{
    QByteArray block;
    if (!readFile(path, &block)) {
        fail(QStringLiteral("%1: cannot read the file").arg(path));
        return false;
    }
    const QByteArray content = vela::BlockCodec::unpackBlock(block);
    // Tests for empty and not just null: a block that unpacks to no bytes cannot hold an archive.
    // decompressCommand tests for null, because there empty content is a valid result.
    if (content.isEmpty()) {
        fail(QStringLiteral("%1: not a packed block, or it does not unpack").arg(path));
        return false;
    }
    switch (archive->parse(content)) {
    case vela::PackageStatus::Loaded:
        return true;
    case vela::PackageStatus::NoEndMarker:
        fail(QStringLiteral("%1: the archive end marker is missing after the last member").arg(path));
        return false;
    default:
        fail(QStringLiteral("%1: not a valid project archive (magic, member count, a name or a size)").arg(path));
        return false;
    }
}

// The three-letter prefix is a cheap first test; the trial unpacking then rules out data that
// merely begins with those letters. It costs a full unpacking per candidate member.
bool isPackedBlock(const QByteArray &data)
{
    return data.startsWith("QVO") && !vela::BlockCodec::unpackBlock(data).isNull();
}

// Member names are outside input: a name that could leave the folder it is
// unpacked into, or that no file can carry, is refused.
bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // Control characters are refused also because members.txt holds one name per line: a name with
    // a newline in it would come back from packCommand as two names.
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace

// Returns BadInput so that a command can write "return fail(...)". Helpers that return bool call
// it for the message alone and drop the status.
int fail(const QString &message)
{
    std::fprintf(stderr, "velapack: %s\n", qPrintable(message));
    return BadInput;
}

// True when the command must stop, with the message already printed. Commands call it before their
// first write, so a refusal leaves the disk untouched.
bool refusesOverwrite(const QString &output, const QStringList &inputs)
{
    const QString input = vela::overwrittenInput(output, inputs);
    if (input.isEmpty())
        return false;
    std::fprintf(stderr, "velapack: %s is an input of this command (%s); it is not written over\n",
                 qPrintable(output), qPrintable(input));
    return true;
}

// args[0] is the input and args[1] the output; both are indexed without a size test here, so the
// caller must have checked the number of arguments. The same holds for the other commands below.
int compressCommand(const QStringList &args)
{
    if (refusesOverwrite(args[1], {args[0]}))
        return UsageError;
    QByteArray input;
    if (!readFile(args[0], &input))
        return fail(QStringLiteral("%1: cannot read the file").arg(args[0]));
    if (!writeFile(args[1], vela::BlockCodec::packBlock(input)))
        return fail(QStringLiteral("%1: cannot write the file").arg(args[1]));
    return Success;
}

int decompressCommand(const QStringList &args)
{
    if (refusesOverwrite(args[1], {args[0]}))
        return UsageError;
    QByteArray block;
    if (!readFile(args[0], &block))
        return fail(QStringLiteral("%1: cannot read the file").arg(args[0]));
    const QByteArray content = vela::BlockCodec::unpackBlock(block);
    // A null result means failure; a block of empty content gives an empty but non-null array and
    // is written out as an empty file.
    if (content.isNull())
        return fail(QStringLiteral("%1: damaged packed block").arg(args[0]));
    if (!writeFile(args[1], content))
        return fail(QStringLiteral("%1: cannot write the file").arg(args[1]));
    return Success;
}

int listCommand(const QStringList &args)
{
    vela::ProjectArchive archive;
    if (!loadPackage(args[0], &archive))
        return BadInput;
    QTextStream out(stdout);
    for (int k = 0; k < archive.memberNames.size(); ++k) {
        const QByteArray &data = archive.memberData.at(k);
        out << k << ' ' << archive.memberNames.at(k) << ' ' << data.size();
        // The number at offset 4 is read only after isPackedBlock has unpacked the member
        // successfully, so plain data is listed with its stored size alone.
        if (isPackedBlock(data))
            out << " packed " << qFromLittleEndian<uint32_t>(data.constData() + 4);
        out << '\n';
    }
    return Success;
}

// All names are checked, for form, repeats and clashes with the input, before the folder is
// created or a member written, so a refused package leaves no partly filled folder.
int unpackCommand(const QStringList &args)
{
    vela::ProjectArchive archive;
    if (!loadPackage(args[0], &archive))
        return BadInput;
    // Two members of one name would land in one file, and the later would replace the earlier
    // without notice.
    QSet<QString> seen;
    for (int k = 0; k < archive.memberNames.size(); ++k) {
        const QString &name = archive.memberNames.at(k);
        if (!isSafeFileName(name))
            return fail(QStringLiteral("%1: member %2 has the name \"%3\", which is not a plain file name")
                            .arg(args[0]).arg(k).arg(name));
        if (seen.contains(name))
            return fail(QStringLiteral("%1: member %2 repeats the name \"%3\"").arg(args[0]).arg(k).arg(name));
        seen.insert(name);
    }
    QDir dir(args[1]);
    // members.txt joins the list because this command writes it too, after the members.
    for (const QString &name : archive.memberNames + QStringList{QStringLiteral("members.txt")})
        if (refusesOverwrite(dir.filePath(name), {args[0]}))
            return UsageError;
    if (!dir.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("%1: cannot create the folder").arg(args[1]));
    for (int k = 0; k < archive.memberNames.size(); ++k) {
        const QString path = dir.filePath(archive.memberNames.at(k));
        if (!writeFile(path, archive.memberData.at(k)))
            return fail(QStringLiteral("%1: cannot write the file").arg(path));
    }
    // The list keeps the archive order, one Latin-1 name per line; packCommand reads it back in
    // that order, so a round trip keeps the member indexes.
    const QByteArray list = archive.memberNames.join(QLatin1Char('\n')).toLatin1() + '\n';
    if (!writeFile(dir.filePath(QStringLiteral("members.txt")), list))
        return fail(QStringLiteral("%1: cannot write members.txt").arg(args[1]));
    return Success;
}

int packCommand(const QStringList &args)
{
    const QDir dir(args[0]);
    const QString listPath = dir.filePath(QStringLiteral("members.txt"));
    QByteArray list;
    if (!readFile(listPath, &list))
        return fail(QStringLiteral("%1: cannot read the file").arg(listPath));
    QList<vela::ArchiveMember> members;
    QStringList inputs{listPath};
    int lineNumber = 0;
    // Empty lines are skipped but still counted, so that messages give the true line number. The
    // final newline yields one such empty piece, and removing "\r" lets a list saved with Windows
    // line ends work.
    for (const QByteArray &line : list.split('\n')) {
        ++lineNumber;
        const QString name = QString::fromLatin1(line).remove(QLatin1Char('\r'));
        if (name.isEmpty())
            continue;
        if (!isSafeFileName(name))
            return fail(QStringLiteral("%1:%2: \"%3\" is not a plain file name").arg(listPath).arg(lineNumber).arg(name));
        vela::ArchiveMember member{name, {}};
        inputs << dir.filePath(name);
        if (!readFile(dir.filePath(name), &member.data))
            return fail(QStringLiteral("%1:%2: cannot read the member file \"%3\"").arg(listPath).arg(lineNumber).arg(name));
        members.append(member);
    }
    // The inputs are the list file and each member file it names; the output may be none of them.
    // The test waits until the loop has collected them all.
    if (refusesOverwrite(args[1], inputs))
        return UsageError;
    // The archive header repeats a few settings fields when settings.dat is there.
    vela::ArchiveHeader header;
    // Stops at the first member named settings.dat that yields a header; with none, the default
    // header is written.
    for (const vela::ArchiveMember &member : members) {
        const std::optional<vela::ArchiveHeader> copied = vela::archiveHeaderFor(member.data);
        if (member.name == QLatin1String("settings.dat") && copied) {
            header = *copied;
            break;
        }
    }
    QString error;
    const QByteArray archive = vela::writeArchive(header, members, &error);
    if (archive.isNull())
        return fail(QStringLiteral("%1: %2").arg(listPath, error));
    if (!writeFile(args[1], vela::BlockCodec::packBlock(archive)))
        return fail(QStringLiteral("%1: cannot write the file").arg(args[1]));
    return Success;
}

// Prints each problem and returns how many there were. A package that does not load counts as one
// problem and sets `loads` to false; one that loads can still return more than zero, so callers
// must look at both values.
int reviewPackage(const QString &name, const QByteArray &package, const QString &skippedLabel, bool *loads)
{
    vela::ProjectArchive archive;
    vela::PanelSettings settings;
    const vela::LoadProblem load = vela::openPackage(package, &archive, &settings);
    *loads = load.none();
    if (!*loads) {
        // An empty text stands for a load that ends without a message on the screen, so the
        // wording differs.
        const QString player = load.text.isEmpty() ? QStringLiteral("the player ends without a message")
                                                   : QStringLiteral("the player says \"%1\"").arg(load.text);
        fail(QStringLiteral("%1: %2; %3").arg(name, load.reason, player));
        return 1;
    }
    QStringList problems;
    if (vela::chooseModel(settings).modelIndex < 0)
        problems << QStringLiteral("settings.dat: model code %1 is not a known device model")
                        .arg(settings.modelCode());
    problems << vela::skippedReferences(archive);
    for (const QString &problem : problems)
        std::fprintf(stderr, "velapack: %s: %s%s\n", qPrintable(name), qPrintable(skippedLabel), qPrintable(problem));
    return problems.size();
}

int checkCommand(const QStringList &args)
{
    QByteArray package;
    if (!readFile(args[0], &package))
        return fail(QStringLiteral("%1: cannot read the file").arg(args[0]));
    bool loads = false;
    if (reviewPackage(args[0], package, QString(), &loads) != 0)
        return BadInput;
    vela::ProjectArchive archive;
    vela::PanelSettings settings;
    // reviewPackage keeps its archive to itself, so the package is opened again for the member
    // count. The result needs no test, because the same bytes have just loaded.
    vela::openPackage(package, &archive, &settings);
    std::printf("%s: ok, %u members\n", qPrintable(args[0]), archive.memberCount);
    return Success;
}

} // namespace velapack
