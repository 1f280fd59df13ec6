// The device picture that frames the panel: the model's picture that
// chooseModel picks by the panel's size (package/PanelSettings.h lists them),
// or, for a panel that no picture holds, a plain bezel drawn here around it.
//
// Header only: velarun includes it to frame its device shots as the player
// does.
#pragma once

#include "package/BlockCodec.h"
#include "package/PanelSettings.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

namespace vela {

// A dark bezel plainBezelWidth wide on every side of a black opening of
// `panel`'s size, with a lighter rim around the opening.
inline QImage plainBezel(QSize panel)
{
    constexpr QRgb body = 0xFF2F343A, rim = 0xFF5A636D;
    QImage picture(panel + QSize(2 * plainBezelWidth, 2 * plainBezelWidth), QImage::Format_ARGB32_Premultiplied);
    picture.fill(body);
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(plainBezelWidth - 2, plainBezelWidth - 2), panel + QSize(4, 4)), QColor(rim));
    painter.fillRect(QRect(QPoint(plainBezelWidth, plainBezelWidth), panel), Qt::black);
    return picture;
}

// The picture for a settings block, as chooseModel frames its panel.
inline QImage devicePictureFor(const PanelSettings &settings)
{
    const DeviceModel model = chooseModel(settings);
    if (model.frameIndex < 0)
        return plainBezel(QSize(int(settings.panelWidth()), int(settings.panelHeight())));
    return QImage(QString::fromLatin1(deviceFrames[model.frameIndex].resource));
}

// The picture for the package file (the packed block as read), chosen before
// the runtime reads the package: the window is sized by the picture. A
// package that does not load gets the original picture; the runtime reports
// why.
inline QImage devicePictureOf(const QByteArray &package)
{
    ProjectArchive archive;
    PanelSettings settings;
    if (archive.parse(BlockCodec::unpackBlock(package)) == PackageStatus::Loaded) {
        const MemberView member = archive.findMember(QStringLiteral("settings.dat"));
        if (settings.load(member.data, member.size))
            return devicePictureFor(settings);
    }
    return QImage(QString::fromLatin1(deviceFrames[0].resource));
}

} // namespace vela
