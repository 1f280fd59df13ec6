// The small pictures of the main window and the dialogs: the program icon,
// the about icon, the "built with Qt" badge, the maker logo, the screw heads
// of the hidden corner buttons and the bug of the hidden dialog.
#include "Pictures.h"
#include "StrokeFont.h"
#include "Surface.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace resgen {
namespace {

// Both colours tie pictures together: the play symbol of the emblem fades to this one and the
// logo's "Play" is drawn in it, while `slate` colours "VELA".
const QColor accent(0x1f, 0xa8, 0xba);     // the program's teal
const QColor slate(0x3a, 0x44, 0x4f);

// A miniature of the device: silver frame, dark screen with a play symbol,
// green LED below. Fits `box` (portrait, about 3 : 4).
void drawPanelEmblem(QPainter &painter, const QRectF &box)
{
    // Only the width sets the scale; the height of `box` just stretches frame and screen. The 42 x
    // 58 box of the program icon gives a unit of 1, the logo's 27 x 36 box about 0.64.
    const double unit = box.width() / 42;  // the emblem is designed 42 wide
    QLinearGradient frame(box.topLeft(), box.bottomRight());
    frame.setColorAt(0.0, QColor(0xf4, 0xf6, 0xf8));
    frame.setColorAt(0.5, QColor(0xb9, 0xbe, 0xc5));
    frame.setColorAt(1.0, QColor(0x7b, 0x81, 0x89));
    painter.setPen(QPen(QColor(0x40, 0x46, 0x4e), unit * 0.9));
    painter.setBrush(frame);
    // Half the pen is 0.45 units, so the inset of 0.5 keeps the outline within `box`.
    painter.drawPath(roundedBox(box.adjusted(unit * 0.5, unit * 0.5, -unit * 0.5, -unit * 0.5), unit * 6));

    // The bottom inset is 12 units instead of 5 to leave a strip for the LED, whose centre 6 units
    // above the box's lower edge is the middle of that strip.
    const QRectF screen = box.adjusted(unit * 5, unit * 5, -unit * 5, -unit * 12);
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    glass.setColorAt(0.0, QColor(0x1d, 0x3b, 0x4e));
    glass.setColorAt(1.0, QColor(0x0a, 0x12, 0x1a));
    painter.setPen(QPen(QColor(0x2a, 0x2e, 0x33), unit * 0.8));
    painter.setBrush(glass);
    painter.drawPath(roundedBox(screen, unit * 2));

    const QPointF middle = screen.center();
    const double size = screen.width() * 0.36;
    QPainterPath play;
    // The triangle reaches further right than left because its mass lies near the flat side: the
    // centroid is at (-0.55 - 0.55 + 0.85) / 3, about -0.08 of `size`, so it looks centred on the
    // screen.
    play.moveTo(middle + QPointF(-size * 0.55, -size * 0.75));
    play.lineTo(middle + QPointF(size * 0.85, 0));
    play.lineTo(middle + QPointF(-size * 0.55, size * 0.75));
    play.closeSubpath();
    QLinearGradient bright(play.boundingRect().topLeft(), play.boundingRect().bottomRight());
    bright.setColorAt(0.0, QColor(0x9c, 0xf2, 0xfb));
    bright.setColorAt(1.0, accent);
    painter.setPen(QPen(QColor(0x9c, 0xf2, 0xfb), unit * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(bright);
    painter.drawPath(play);

    const QPointF led(box.center().x(), box.bottom() - unit * 6);
    QRadialGradient lamp(led, unit * 2.2, led - QPointF(unit * 0.6, unit * 0.6));
    lamp.setColorAt(0.0, QColor(0xe0, 0xff, 0xd0));
    lamp.setColorAt(1.0, QColor(0x2a, 0xb0, 0x3a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(lamp);
    painter.drawEllipse(led, unit * 2, unit * 2);
}

// A round button-like badge filled with a top-to-bottom gradient and a soft
// highlight on its upper half.
void drawRoundBadge(QPainter &painter, QPointF centre, double radius, QColor top, QColor bottom)
{
    QLinearGradient fill(centre - QPointF(0, radius), centre + QPointF(0, radius));
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    painter.setPen(QPen(bottom.darker(140), 1.2));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
    // The highlight has faded out at the badge's centre, while its ellipse ends slightly lower, at
    // 0.94 - 1.0 = 0.06 radii below it, so no lower edge shows.
    QLinearGradient shine(centre - QPointF(0, radius), centre);
    shine.setColorAt(0.0, QColor(255, 255, 255, 110));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shine);
    painter.drawEllipse(QRectF(centre.x() - radius * 0.78, centre.y() - radius * 0.94,
                               radius * 1.56, radius * 1.0));
}

// Text centred on `at` horizontally, its capitals centred vertically.
void drawCentred(QPainter &painter, const QString &text, QPointF at, const Lettering &style,
                 double weight, const QColor &colour)
{
    // The origin is the left end of the baseline, hence the added half capital height. With
    // capitals of 25 centred at y = 38 the baseline is 50.5 and the capitals reach up to 25.5.
    // Descenders do not count.
    const QPointF origin(at.x() - letteringWidth(text, style) / 2, at.y() + style.capHeight / 2);
    strokeLettering(painter, letteringPath(text, style).translated(origin), weight, colour);
}

} // namespace

// Drawn on a 64-unit grid and scaled to `size`.
QImage programIcon(int size)
{
    // The divisor must be floating point: 16 / 64 in integers would be 0, not 0.25.
    const double scale = size / 64.0;
    QImage picture = blankPicture(size, size);
    // The shadow goes in first so that the emblem covers it. The painter's scaling does not apply
    // here, so outline, offset and extent are scaled by hand. The box and corner radius must match
    // the emblem drawn below. The extent is a whole number of at least 1: size 16 gives 0.75,
    // rounded to 1, size 256 gives 12, and below size 11 rounding would give 0.
    dropShadow(picture, QTransform::fromScale(scale, scale).map(roundedBox(QRectF(11, 3, 42, 58), 6)),
               QPointF(0, 1.5 * scale), std::max(1, int(std::lround(3 * scale))), 0.4);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    drawPanelEmblem(painter, QRectF(11, 3, 42, 58));
    // Painting ends before the image is passed on, so no painter is still active on it when it is
    // converted.
    painter.end();
    return storedForm(picture);
}

QImage aboutIcon()
{
    QImage picture = blankPicture(64, 64);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawRoundBadge(painter, QPointF(32, 32), 29.5, QColor(0x3c, 0xc6, 0xd8), QColor(0x12, 0x6e, 0x9a));
    // The letter "i": a dot and a rounded stem.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(32, 17.5), 4.2, 4.2);
    // The stem is centred on the badge, 28.2 + 7.6 / 2 = 32. Dot and stem together run from y =
    // 13.3 to 50, which puts their middle near 32 as well.
    painter.drawPath(roundedBox(QRectF(28.2, 25, 7.6, 25), 3.2));
    painter.end();
    return storedForm(picture);
}

QImage builtWithQt()
{
    QImage picture = blankPicture(64, 64);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outline: with half of the 1.2 pen it starts at 0.9 and ends at
    // 63.1, inside the 64 pixels.
    const QRectF card(1.5, 1.5, 61, 61);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0.0, QColor(0x46, 0x4e, 0x58));
    fill.setColorAt(1.0, QColor(0x23, 0x28, 0x2e));
    painter.setPen(QPen(QColor(0x15, 0x18, 0x1c), 1.2));
    painter.setBrush(fill);
    painter.drawPath(roundedBox(card, 10));

    Lettering small;
    small.capHeight = 7.5;
    small.gap = 0.3;
    drawCentred(painter, QStringLiteral("built with"), QPointF(32, 14), small, 1.15,
                QColor(0xd4, 0xda, 0xe0));
    Lettering large;
    large.capHeight = 25;
    large.gap = 0.12;
    drawCentred(painter, QStringLiteral("Qt"), QPointF(32, 38), large, 4.6, QColor(0x6c, 0xcf, 0x55));
    painter.end();
    return storedForm(picture);
}

QImage makerLogo()
{
    QImage picture = blankPicture(256, 40);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    Lettering style;
    style.capHeight = 22;
    style.gap = 0.16;
    const QString vela = QStringLiteral("VELA");
    const QString play = QStringLiteral("Play");
    const double emblemWidth = 27;
    const double space = 12;  // between emblem and name, px
    // The name is drawn as two paths because its halves differ in colour. One letter gap, 0.16 *
    // 22 = 3.52 px, is added between them so that they still read as one word.
    const double velaWidth = letteringWidth(vela, style) + style.gap * style.capHeight;
    const double total = emblemWidth + space + velaWidth + letteringWidth(play, style);
    // Rounded so that the emblem's box starts on a whole pixel. The total has to stay within 256,
    // or the start turns negative and both ends are cut off.
    const double left = std::round((256 - total) / 2);
    drawPanelEmblem(painter, QRectF(left, 2, emblemWidth, 36));
    // On this baseline the capitals span y = 7 to 29. Their middle, 18, lines up with the emblem's
    // screen rather than with the whole emblem, whose middle is 20.
    const QPointF origin(left + emblemWidth + space, 29);
    strokeLettering(painter, letteringPath(vela, style).translated(origin), 3.6, slate);
    strokeLettering(painter, letteringPath(play, style).translated(origin + QPointF(velaWidth, 0)), 3.6,
                    accent);
    painter.end();
    return storedForm(picture);
}

QImage screwHead()
{
    QImage picture = blankPicture(32, 32);
    const QPointF centre(16, 16);
    dropShadow(picture, disc(centre, 13.5), QPointF(0, 1), 2, 0.45);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The angle counts anticlockwise from three o'clock, so the light stop points to the upper
    // left and the dark one at 0.5 to the lower right. First and last stop are equal, otherwise a
    // seam would show at 135 degrees.
    QConicalGradient edge(centre, 135);
    edge.setColorAt(0.0, QColor(0xf5, 0xf6, 0xf8));
    edge.setColorAt(0.5, QColor(0x5c, 0x61, 0x68));
    edge.setColorAt(1.0, QColor(0xf5, 0xf6, 0xf8));
    painter.setPen(QPen(QColor(0x3a, 0x3f, 0x45), 0.8));
    painter.setBrush(edge);
    painter.drawEllipse(centre, 13.5, 13.5);
    QRadialGradient dome(centre, 12, centre - QPointF(4, 4));
    dome.setColorAt(0.0, QColor(0xf2, 0xf4, 0xf6));
    dome.setColorAt(1.0, QColor(0x9b, 0xa1, 0xa9));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dome);
    // The dome is 2 px smaller in radius than the disc beneath, which leaves the shaded edge
    // visible as a ring.
    painter.drawEllipse(centre, 11.5, 11.5);

    // A cross recess, turned a little as a real screw would sit: its lit
    // lower edge first, then the dark slot.
    painter.translate(centre);
    // The rotation has to follow the translation: the bars below are laid out around (0, 0), which
    // is now the screw's centre. In the reverse order the centre itself would swing around the
    // picture's corner.
    painter.rotate(22);
    for (int pass = 0; pass < 2; ++pass) {
        const QColor colour = pass == 0 ? QColor(255, 255, 255, 200) : QColor(0x35, 0x3a, 0x41);
        // Both passes draw the same cross, so the dark one leaves only a 0.9 px sliver of the
        // light one showing. The shift is turned with the cross and points down and slightly left.
        const double shift = pass == 0 ? 0.9 : 0;
        painter.setBrush(colour);
        painter.drawPath(roundedBox(QRectF(-8, -1.7 + shift, 16, 3.4), 1.5));
        painter.drawPath(roundedBox(QRectF(-1.7, -8 + shift, 3.4, 16), 1.5));
    }
    painter.end();
    return storedForm(picture);
}

QImage bugPicture()
{
    QImage picture = blankPicture(128, 128);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x26, 0x28, 0x2c);

    // Legs and antennae first, so that the body covers their roots.
    const double legY[3] = {58, 76, 94};
    // The three tables are indexed together by leg, front to back. The front leg on the right goes
    // from (64, 58) over the knee at (106, 53.2) to the foot at (116, 46).
    const double kneeDx[3] = {12, 16, 12};
    const double footDy[3] = {-12, 2, 16};
    painter.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // `side` takes the values -1 and 1 and mirrors each x offset about the centre line x = 64; the
    // loops for feelers and eyes do the same.
    for (int side = -1; side <= 1; side += 2) {
        for (int leg = 0; leg < 3; ++leg) {
            QPainterPath path;
            path.moveTo(64, legY[leg]);
            path.lineTo(64 + side * (30 + kneeDx[leg]), legY[leg] + footDy[leg] * 0.4);
            path.lineTo(64 + side * (40 + kneeDx[leg]), legY[leg] + footDy[leg]);
            painter.drawPath(path);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath feeler;
        feeler.moveTo(64 + side * 6, 26);
        // The second control point has the same y as the end, so the feeler runs out level into
        // the ball at its tip.
        feeler.cubicTo(64 + side * 10, 14, 64 + side * 18, 8, 64 + side * 26, 8);
        painter.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(feeler);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(64 + side * 27, 8), 3.6, 3.6);
    }

    // Head with two friendly eyes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(64, 36), 17, 15);
    for (int side = -1; side <= 1; side += 2) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(64 + side * 7, 32), 4.6, 5.2);
        painter.setBrush(ink);
        // The pupils sit 0.8 further out and 1 lower than the whites but stay inside them. The
        // eyes end at y = 37.2, just above the shell, which is painted later and covers the lower
        // part of the head.
        painter.drawEllipse(QPointF(64 + side * 7.8, 33), 2.2, 2.6);
    }

    // Shell: two red wing covers with black spots and a gloss.
    const QRectF shell(28, 40, 72, 80);
    // The gradient's centre lies up and left of the shell's own centre (64, 80), which makes the
    // light seem to come from there and darkens the lower right rim.
    QRadialGradient red(QPointF(56, 62), 60);
    red.setColorAt(0.0, QColor(0xff, 0x6a, 0x55));
    red.setColorAt(0.6, QColor(0xdc, 0x2e, 0x25));
    red.setColorAt(1.0, QColor(0x8e, 0x14, 0x12));
    painter.setPen(QPen(ink, 2.2));
    painter.setBrush(red);
    painter.drawEllipse(shell);
    painter.setPen(QPen(ink, 2.6));
    painter.drawLine(QPointF(64, 41), QPointF(64, 119));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // The spots come in mirrored pairs whose x values add up to 128, twice the centre line.
    // `spotRadius` runs parallel to this list, and the loop's count of 6 must match both.
    const QPointF spots[] = {{47, 62}, {81, 62}, {42, 86}, {86, 86}, {52, 106}, {76, 106}};
    const double spotRadius[] = {6.5, 6.5, 7, 7, 5.5, 5.5};
    for (int i = 0; i < 6; ++i)
        painter.drawEllipse(spots[i], spotRadius[i], spotRadius[i]);
    // Only the y values matter, since both points share the same x. The gloss is painted last so
    // that it also lies over the black spots.
    QLinearGradient gloss(QPointF(0, 44), QPointF(0, 76));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setBrush(gloss);
    painter.drawEllipse(QRectF(38, 45, 20, 26));
    painter.end();
    return storedForm(picture);
}

} // namespace resgen
