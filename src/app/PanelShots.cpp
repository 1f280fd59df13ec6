/*
 * Saves what the panel view holds as two PNG files that share a base name. shotBaseOf makes that
 * base from the package path and a time; savePanelShots adds the two endings and writes the
 * images.
 */
#include "PanelShots.h"

#include "DrawViewClass.h"
#include "FrameHandOver.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

namespace vela {

QString shotBaseOf(const QString &packagePath, const QDateTime &time)
{
    const QFileInfo package(packagePath);
    QDir folder = package.absoluteDir();
    if (packagePath.startsWith(QLatin1Char(':'))) {
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        folder.mkpath(QStringLiteral("."));
    }
    // Only the last suffix is dropped, so a package a.b.c gives a base starting with a.b; the
    // milliseconds keep shots within the same second apart.
    return folder.filePath(package.completeBaseName() + time.toString(QStringLiteral("-yyyyMMdd-HHmmss-zzz")));
}

QStringList savePanelShots(const DrawViewClass &view, const QString &base, QString *error)
{
    const QImage frame = view.frames->latest().convertToFormat(QImage::Format_RGB32);
    if (frame.isNull()) {
        *error = QStringLiteral("the panel has not drawn a frame yet");
        return {};
    }
    // Painting detaches this image from the view's picture, which stays as it was.
    QImage device = view.devicePicture->convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&device);
    painter.drawImage(view.displayOffsetX, view.displayOffsetY, frame);
    painter.end();
    QStringList written;
    const std::pair<QString, const QImage *> shots[] = {{QStringLiteral("-frame.png"), &frame},
                                                        {QStringLiteral("-device.png"), &device}};
    // The first failure ends the loop: if the device picture fails, the frame is already on disk
    // and is still returned.
    for (const auto &shot : shots) {
        const QString path = base + shot.first;
        if (!shot.second->save(path, "PNG")) {
            *error = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path));
            return written;
        }
        written << path;
    }
    return written;
}

} // namespace vela
