#include "PackageWatcher.h"

#include <QFileInfo>

namespace vela {

PackageWatcher::PackageWatcher(const QString &path, QObject *parent)
    : QObject(parent), path(QFileInfo(path).absoluteFilePath())
{
    quiet.setSingleShot(true);
    quiet.setInterval(quietMs);
    connect(&quiet, &QTimer::timeout, this, &PackageWatcher::m_changed);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &PackageWatcher::s_touched);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &PackageWatcher::s_touched);
    watcher.addPath(QFileInfo(this->path).absolutePath());
    watcher.addPath(this->path);
}

void PackageWatcher::s_touched()
{
    // A file renamed over the watched one ends that watch: take the new one.
    if (!watcher.files().contains(path) && QFileInfo::exists(path))
        watcher.addPath(path);
    quiet.start();
}

} // namespace vela
