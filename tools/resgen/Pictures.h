// The built-in pictures and the licence page, each made by one function.
// Pictures come back in the stored form (0xAARRGGBB, not premultiplied).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <vector>

namespace resgen {

// The sizes, in pixels, of the desktop icons that `resgen --icons` draws.
inline constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Device picture: the metal front frame with the black display opening that
// the panel's frame buffer covers exactly (`display`, in picture pixels). The
// body is centred on the opening, so the picture's size follows from it: for
// 480 x 800 at (120, 121) it is 715 x 1042.
QImage devicePicture(const QRect &display);

// Clock face of the clock screen saver, 320 x 320. Its top-left word is the
// transparent colour key; edge pixels are already shaded against black.
QImage clockFace();

// Dialog pictures.
// The program's icon, `size` x `size`: at 64 the window icon and about
// picture, at the other sizes the installed desktop icons.
QImage programIcon(int size = 64);
QImage aboutIcon();     // 64 x 64, window icon of the about dialog
QImage builtWithQt();   // 64 x 64 badge
QImage makerLogo();     // 256 x 40
QImage screwHead();     // 32 x 32, the hidden corner buttons
QImage bugPicture();    // 128 x 128, the hidden dialog

// The licence page: `page` (HTML) with its "@LICENSE_TEXTS@" line replaced
// by one section per licence text file, in the order given. Empty when a
// file cannot be read.
QByteArray licensePage(const QString &pagePath, const QStringList &textPaths);

// The pictures of the demo project (demo/demo.json), by file name. Each is
// opaque, drawn onto the colour it is shown on: the panel copies picture
// words without blending.
struct NamedPicture {
    const char *name;
    QImage picture;
};
std::vector<NamedPicture> demoPictures();

} // namespace resgen
