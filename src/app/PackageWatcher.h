// Watches a package file for velaplay --watch: tells when the file has
// changed and then stayed unchanged for a moment, so that a file still being
// written is not read half-way. Tools that write a new file and rename it
// over the old one end the watch on that file; the watch on its folder sees
// the new file and takes it up again.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vela {

class PackageWatcher : public QObject {
    Q_OBJECT

public:
    explicit PackageWatcher(const QString &path, QObject *parent = nullptr);

signals:
    // The file has changed (or appeared again) and has been quiet since.
    void m_changed();

private slots:
    void s_touched();

private:
    static constexpr int quietMs = 250;   // how long a change must rest before it counts
    const QString path;
    QFileSystemWatcher watcher;
    QTimer quiet;
};

} // namespace vela
