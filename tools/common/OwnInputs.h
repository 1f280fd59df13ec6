// The tools never write over a file they read: an output that is one of the
// command's inputs is refused before anything is written.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

namespace vela {

// The input among `inputs` that `output` names, or an empty string. Files are
// the same by device and inode, so another spelling of the path, a symbolic
// link or a hard link counts too; an output that does not exist yet is none.
inline QString overwrittenInput(const QString &output, const QStringList &inputs)
{
    struct stat target;
    if (::stat(QFile::encodeName(output).constData(), &target) != 0)
        return QString();
    for (const QString &input : inputs) {
        struct stat source;
        if (::stat(QFile::encodeName(input).constData(), &source) == 0 && source.st_dev == target.st_dev
            && source.st_ino == target.st_ino)
            return input;
    }
    return QString();
}

} // namespace vela
