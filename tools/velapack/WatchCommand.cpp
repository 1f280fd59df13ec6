// velapack build --watch PROJECT.json PACKAGE: the build command, run again
// whenever the project or one of its files changes, so that a player started
// with --watch on PACKAGE shows each edit.
//
// What a project reads lies under its folder (files are named relative to
// it), so the watch covers that folder, its subfolders and every file in
// them, taken anew after each build as files come and go. A build that fails
// prints why, writes it to PACKAGE.error for the player's tools window and
// leaves the package as it was; a build that gives the bytes
// already written does not write them again, so a package inside the
// project's folder does not set off builds of its own.
#include "Commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

namespace velapack {
namespace {

constexpr int quietMs = 250;   // how long the files must rest before a build [ms]

class BuildWatch {
public:
    BuildWatch(const QString &projectPath, const QString &packagePath)
        : projectPath(projectPath), packagePath(packagePath)
    {
        quiet.setSingleShot(true);
        quiet.setInterval(quietMs);
        QObject::connect(&quiet, &QTimer::timeout, [this] { build(); });
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, [this] { quiet.start(); });
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [this] { quiet.start(); });
    }

    // False when PACKAGE is one of the project's own files: then nothing is
    // written.
    bool build()
    {
        watchProjectFiles();
        QString error;
        QStringList inputs;
        const QByteArray package = buildPackage(projectPath, &error, &inputs);
        if (refusesOverwrite(packagePath, inputs))
            return false;
        if (package.isNull())
            reportFailure(error);
        else if (package != written)
            writeChecked(package);
        std::fflush(stdout);
        return true;
    }

private:
    // Writes the package when the player would load it (check's checks;
    // what it would skip are warnings).
    void writeChecked(const QByteArray &package)
    {
        bool loads = false;
        reviewPackage(projectPath, package, QStringLiteral("warning: "), &loads);
        QString error;
        if (!loads) {
            reportFailure(QStringLiteral("%1: the player would not load it").arg(projectPath));
        } else if (!writePackage(packagePath, package, &error)) {
            std::fprintf(stderr, "velapack: %s\n", qPrintable(error));
        } else {
            written = package;
            if (QFile::exists(errorPath()))
                QFile::remove(errorPath());
            std::printf("velapack: built %s\n", qPrintable(packagePath));
        }
    }

    // PACKAGE.error: the last failed build's line, for the player's tools
    // window; a good build removes it.
    QString errorPath() const { return packagePath + QStringLiteral(".error"); }

    void reportFailure(const QString &error)
    {
        std::fprintf(stderr, "velapack: %s (the package stays as it was)\n", qPrintable(error));
        const QByteArray line = error.toUtf8() + '\n';
        // Written only when it changes: the file may lie in the watched
        // folder, and each write would start another build.
        QFile old(errorPath());
        if (old.open(QIODevice::ReadOnly) && old.readAll() == line)
            return;
        QSaveFile file(errorPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size() || !file.commit())
            std::fprintf(stderr, "velapack: %s: cannot write the file\n", qPrintable(errorPath()));
    }

    // The project's folder, its subfolders and their files, as they are now.
    void watchProjectFiles()
    {
        const QString folder = QFileInfo(projectPath).absolutePath();
        QStringList paths{folder, QFileInfo(projectPath).absoluteFilePath()};
        QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (entries.hasNext())
            paths << entries.next();
        const QStringList watched = watcher.files() + watcher.directories();
        QStringList added;
        for (const QString &path : paths)
            if (!watched.contains(path) && QFileInfo::exists(path))
                added << path;
        if (!added.isEmpty())
            watcher.addPaths(added);
    }

    const QString projectPath;
    const QString packagePath;
    QFileSystemWatcher watcher;
    QTimer quiet;
    QByteArray written;   // the package bytes last written
};

} // namespace

int watchBuildCommand(const QStringList &args)
{
    BuildWatch watch(args[0], args[1]);
    if (!watch.build())
        return UsageError;
    return QCoreApplication::exec();
}

} // namespace velapack
