// guiprobe: the GUI smoke test's eyes, run as an X client beside the player.
//
//   guiprobe grab WINDOW OUT.png
//       saves the content of the X window WINDOW (a decimal id) as a PNG;
//   guiprobe check SHOT.png ZOOM X Y WIDTH HEIGHT
//       checks a shot of the player's window at ZOOM with the panel display
//       at X, Y (unzoomed pixels) of size WIDTH x HEIGHT: outside the display
//       every opaque pixel of the device picture is shown unchanged (scaled
//       without smoothing), inside it the demo project's start screen
//       shows: mostly its card and background colours, with its text colour;
//   guiprobe size SHOT.png WIDTH HEIGHT
//       checks that a shot of a window is WIDTH x HEIGHT and shows more than
//       a blank window (at least a few colours).
//
// Exit status: 0 passed, 1 failed (a line on stderr says why), 2 usage error.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <cstdio>

namespace {

// Colours of the demo's start screen (docs/demo.md): card, background, text.
constexpr QRgb cardColour = 0xFF1A2430;
constexpr QRgb screenColour = 0xFF0E141B;
constexpr QRgb textColour = 0xFFE6EDF3;

int grab(const QStringList &args)
{
    bool ok = false;
    const WId window = args[0].toULongLong(&ok);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!ok || !screen) {
        std::fprintf(stderr, "guiprobe: no window or no screen\n");
        return 2;
    }
    const QPixmap shot = screen->grabWindow(window);
    if (shot.isNull() || !shot.save(args[1], "PNG")) {
        std::fprintf(stderr, "guiprobe: cannot grab window %s into %s\n", qPrintable(args[0]), qPrintable(args[1]));
        return 1;
    }
    return 0;
}

int check(const QStringList &args)
{
    const QImage shot = QImage(args[0]).convertToFormat(QImage::Format_RGB32);
    const QImage picture = QImage(QStringLiteral(":/new/prefix1/resources/velaframe.png"))
                               .convertToFormat(QImage::Format_ARGB32);
    const double zoom = args[1].toDouble();
    const QRect display(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    if (shot.isNull() || picture.isNull() || zoom <= 0) {
        std::fprintf(stderr, "guiprobe: cannot read the shot or the device picture\n");
        return 1;
    }
    const QSize expected(int(picture.width() * zoom), int(picture.height() * zoom));
    if (shot.size() != expected) {
        std::fprintf(stderr, "guiprobe: shot is %dx%d, expected %dx%d\n", shot.width(), shot.height(),
                     expected.width(), expected.height());
        return 1;
    }
    long frameDiffs = 0, startPixels = 0, textPixels = 0, displayPixels = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // The picture pixel under this window pixel.
            const QPoint source(int(x / zoom), int(y / zoom));
            const QRgb shown = shot.pixel(x, y);
            if (display.contains(source)) {
                ++displayPixels;
                startPixels += shown == cardColour || shown == screenColour;
                textPixels += shown == textColour;
                continue;
            }
            const QRgb drawn = picture.pixel(source);
            if (qAlpha(drawn) == 255 && (shown | 0xFF000000) != drawn)
                ++frameDiffs;
        }
    }
    std::printf("frame pixels differing: %ld; display: %ld pixels, %ld card and background, %ld text\n",
                frameDiffs, displayPixels, startPixels, textPixels);
    if (frameDiffs != 0) {
        std::fprintf(stderr, "guiprobe: the device picture is not shown as it is\n");
        return 1;
    }
    if (startPixels * 2 < displayPixels || textPixels == 0) {
        std::fprintf(stderr, "guiprobe: the display does not show the demo's start screen\n");
        return 1;
    }
    return 0;
}

int size(const QStringList &args)
{
    const QImage shot(args[0]);
    const QSize expected(args[1].toInt(), args[2].toInt());
    if (shot.size() != expected) {
        std::fprintf(stderr, "guiprobe: shot is %dx%d, expected %dx%d\n", shot.width(), shot.height(),
                     expected.width(), expected.height());
        return 1;
    }
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 4; ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    if (colours.size() < 4) {
        std::fprintf(stderr, "guiprobe: the shot is nearly blank\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(vela);
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("grab") && args.size() == 2)
        return grab(args);
    if (command == QLatin1String("check") && args.size() == 6)
        return check(args);
    if (command == QLatin1String("size") && args.size() == 3)
        return size(args);
    std::fprintf(stderr, "usage: guiprobe grab WINDOW OUT.png | guiprobe check SHOT.png ZOOM X Y WIDTH HEIGHT"
                         " | guiprobe size SHOT.png WIDTH HEIGHT\n");
    return 2;
}
