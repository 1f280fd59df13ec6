// The screenshot key (F3): the panel's last finished frame and the device
// view as PNG files.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vela {

class DrawViewClass;

// Where the shots of a package taken at `time` go: beside the package file
// (the built-in package's in the user's Pictures folder, made when missing),
// named after the package and the time, without the "-frame.png" or
// "-device.png" that follows.
QString shotBaseOf(const QString &packagePath, const QDateTime &time);

// Writes BASE-frame.png (the frame the view paints, in panel pixels, opaque)
// and BASE-device.png (what the view shows at zoom 1: the device picture
// with the frame in its display). Returns the files written; an error names
// the file that could not be written.
QStringList savePanelShots(const DrawViewClass &view, const QString &base, QString *error);

} // namespace vela
