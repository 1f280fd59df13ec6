// The pictures of the demo project (demo/demo.json): its logo, the clock
// dial, room and status icons, the navigation icons and a colour strip.
//
// The panel copies picture words as they are, alpha included, without
// blending (a semi-transparent pixel shows at full strength). So every
// picture is drawn opaque onto the very colour it is shown on; the colours
// below are the demo's palette and must match those of demo.json
// (docs/demo.md lists them).
#include "Pictures.h"
#include "StrokeFont.h"
#include "Surface.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <functional>

namespace resgen {
namespace {

// The demo palette.
const QColor headerColour(0x15, 0x1d, 0x27);
// The colours from here to tileColour are backgrounds. Each picture must be filled with the one it
// is shown on, because its antialiased edges are mixed with that colour once and for all when it
// is drawn.
const QColor cardColour(0x1a, 0x24, 0x30);
const QColor navColour(0x12, 0x19, 0x22);
const QColor navActiveColour(0x17, 0x36, 0x40);
const QColor tileColour(0x1f, 0x3a, 0x46);
const QColor teal(0x2e, 0xc4, 0xd6);
const QColor textColour(0xe6, 0xed, 0xf3);
const QColor mutedColour(0x8f, 0xa1, 0xb3);
const QColor faintColour(0x5b, 0x6b, 0x7d);
const QColor orange(0xf2, 0xa3, 0x3a);
const QColor blue(0x4a, 0x9e, 0xf0);

// Line icons are designed on a 24-unit grid and scaled to their picture.
using IconShape = std::function<void(QPainter &)>;

// The width is in units of the 24-unit grid, since the pen is scaled along with the painter. At
// 1.9 units a 20-pixel icon without margin gets lines of 1.9 * 20 / 24, about 1.6 pixels, and a
// 28-pixel icon with margin 1 gets about 2.1.
QPen iconPen(const QColor &colour, double width = 1.9)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An opaque picture of `size` pixels: `background`, then the icon drawn
// with `colour` over the middle `size` - 2 * `margin` pixels.
QImage lineIcon(int size, int margin, const QColor &background, const QColor &colour, const IconShape &shape)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    // The fill covers the margin too and comes before any drawing, so every soft edge blends with
    // the background and no pixel stays transparent.
    picture.fill(background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin is in pixels, so the translation must come before the scaling. With size 28 and
    // margin 1 the grid's 0..24 lands on pixels 1..27; in the other order the margin itself would
    // be scaled by 26 / 24.
    painter.translate(margin, margin);
    painter.scale((size - 2.0 * margin) / 24.0, (size - 2.0 * margin) / 24.0);
    painter.setPen(iconPen(colour));
    painter.setBrush(Qt::NoBrush);
    // A shape finds the pen set and no brush, so its paths are outlines unless it sets a brush
    // itself. It takes its colour from the pen, which lets one shape serve for several pictures.
    shape(painter);
    // The painter must finish before the picture is passed on, so that all drawing is in it and
    // nothing is still painting on the image.
    painter.end();
    return storedForm(picture);
}

// A room icon: the line icon in teal on a rounded tile of the card.
QImage roomIcon(const IconShape &shape)
{
    constexpr int size = 44;
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    // The card colour stays visible in the four corners outside the rounded tile.
    picture.fill(cardColour);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tileColour);
    // The tile is drawn in pixels, before the painter is moved and scaled for the icon.
    painter.drawPath(roundedBox(QRectF(0, 0, size, size), 11));
    // The icon takes the middle 26 pixels of the tile: 9 + 26 + 9 = 44. A change of size needs a
    // change of these two lines as well.
    painter.translate(9, 9);
    painter.scale(26.0 / 24.0, 26.0 / 24.0);
    painter.setPen(iconPen(teal, 1.8));
    painter.setBrush(Qt::NoBrush);
    shape(painter);
    painter.end();
    return storedForm(picture);
}

// --- icon shapes, 24 x 24 units ---

void sofa(QPainter &p)
{
    p.drawPath(roundedBox(QRectF(5, 6, 14, 7), 2));          // back
    p.drawPath(roundedBox(QRectF(2, 10, 20, 7), 2.5));       // seat and arms
    p.drawLine(QPointF(6, 13), QPointF(18, 13));
    p.drawLine(QPointF(4.5, 17), QPointF(4.5, 19.5));         // legs
    p.drawLine(QPointF(19.5, 17), QPointF(19.5, 19.5));
}

void pot(QPainter &p)
{
    p.drawPath(roundedBox(QRectF(4, 10, 16, 10), 2.5));
    p.drawLine(QPointF(1.5, 12), QPointF(4, 12));             // handles
    p.drawLine(QPointF(20, 12), QPointF(22.5, 12));
    p.drawLine(QPointF(3, 10), QPointF(21, 10));              // lid
    p.drawLine(QPointF(10.5, 8), QPointF(13.5, 8));
    QPainterPath steam;
    // Each wisp starts with its own moveTo, so the three stay separate strokes in one path. The
    // control points lean 1.5 units left, then right, which bends the line into an S.
    for (double x : {8.0, 12.0, 16.0}) {
        steam.moveTo(x, 6);
        steam.cubicTo(x - 1.5, 4.8, x + 1.5, 3.2, x, 2);
    }
    p.drawPath(steam);
}

void bed(QPainter &p)
{
    p.drawLine(QPointF(3, 5), QPointF(3, 20));                // head board
    p.drawPath(roundedBox(QRectF(3, 12, 18, 5), 1.5));       // mattress
    p.drawLine(QPointF(21, 17), QPointF(21, 20));
    // The pillow's lower edge, 8.5 + 3.5 = 12, lies on the top of the mattress.
    p.drawPath(roundedBox(QRectF(5.5, 8.5, 5.5, 3.5), 1.5)); // pillow
    p.drawLine(QPointF(12.5, 12), QPointF(12.5, 10));         // blanket
    p.drawLine(QPointF(12.5, 10), QPointF(19, 10));
    p.drawLine(QPointF(19, 10), QPointF(21, 12));
}

void bath(QPainter &p)
{
    QPainterPath tub;
    tub.moveTo(2, 12);
    tub.lineTo(22, 12);
    tub.lineTo(20.5, 17);
    tub.quadTo(20, 19, 18, 19);
    tub.lineTo(6, 19);
    tub.quadTo(4, 19, 3.5, 17);
    tub.closeSubpath();
    p.drawPath(tub);
    p.drawLine(QPointF(7, 19), QPointF(6, 21.5));             // feet
    p.drawLine(QPointF(17, 19), QPointF(18, 21.5));
    p.drawLine(QPointF(5, 12), QPointF(5, 4.5));              // shower pipe
    // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock. This quarter
    // runs from the top (7.5, 2.5) to the left (5, 4.5) and so joins the pipe to the horizontal
    // arm.
    p.drawArc(QRectF(5, 2.5, 5, 4), 90 * 16, 90 * 16);
    p.drawLine(QPointF(7.5, 2.5), QPointF(9.5, 2.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 5));
    // The round pen cap turns each point into a dot. The dots slope down to the right: (8.3, 7.6),
    // (10.3, 8.6), (12.3, 9.6).
    for (double x : {8.0, 10.0, 12.0})
        p.drawPoint(QPointF(x + 0.3, 7.6 + (x - 8.0) * 0.5));
}

void monitor(QPainter &p)
{
    p.drawPath(roundedBox(QRectF(2.5, 3.5, 19, 13), 2));
    p.drawLine(QPointF(12, 16.5), QPointF(12, 20));
    p.drawLine(QPointF(7.5, 20.5), QPointF(16.5, 20.5));
    p.drawLine(QPointF(6, 13), QPointF(9.5, 9.5));            // a curve on the screen
    p.drawLine(QPointF(9.5, 9.5), QPointF(12.5, 11.5));
    p.drawLine(QPointF(12.5, 11.5), QPointF(17.5, 7));
}

void door(QPainter &p)
{
    p.drawLine(QPointF(3, 21), QPointF(21, 21));
    p.drawPath(roundedBox(QRectF(6, 2.5, 12, 18.5), 1.2));
    // The knob is filled with the pen's colour to follow the caller's choice. The brush is taken
    // off again afterwards so that later paths stay outlines.
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(15, 12), 0.9, 0.9);
    p.setBrush(Qt::NoBrush);
}

void thermometer(QPainter &p)
{
    // A tube of 5 units ending in a bulb of radius 4.2 centred at (12, 17.5);
    // the tube's sides meet the bulb at 53 degrees from its horizontal.
    QPainterPath tube;
    // The height follows from the bulb: at 2.5 units beside its centre the circle is sqrt(4.2² -
    // 2.5²), about 3.4, above the centre, so near 17.5 - 3.4 = 14.1. A new tube width or bulb
    // radius changes this value and the angles below.
    tube.moveTo(9.5, 14.15);
    tube.lineTo(9.5, 5);
    // A negative sweep runs clockwise, here from the left side over the top to (14.5, 5).
    tube.arcTo(QRectF(9.5, 2.5, 5, 5), 180, -180);
    tube.lineTo(14.5, 14.15);
    // The sweep goes clockwise round the bottom from 53 degrees to 127, the mirrored point on the
    // left: 53 - 286 = -233, which is 127. The gap of 74 degrees at the top is the mouth of the
    // tube.
    tube.arcTo(QRectF(7.8, 13.3, 8.4, 8.4), 53, -286);
    p.drawPath(tube);
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(12, 17.5), 1.8, 1.8);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, 16), QPointF(12, 8));
}

void droplet(QPainter &p)
{
    QPainterPath drop;
    drop.moveTo(12, 2.5);
    drop.cubicTo(15, 7, 19, 11, 19, 15);
    // The lower half of a circle of radius 7 round (12, 15), from (19, 15) to (5, 15). The two
    // curves end and start at just these points, so the outline has no gap.
    drop.arcTo(QRectF(5, 8, 14, 14), 0, -180);
    drop.cubicTo(5, 11, 9, 7, 12, 2.5);
    p.drawPath(drop);
    // A highlight inside the lower left of the drop, from 200 to 270 degrees, on the same centre
    // as the round bottom.
    p.drawArc(QRectF(8.5, 11.5, 7, 7), 200 * 16, 70 * 16);
}

void network(QPainter &p)
{
    p.drawPath(roundedBox(QRectF(9, 2.5, 6, 5), 1));
    p.drawPath(roundedBox(QRectF(2.5, 16.5, 6, 5), 1));
    p.drawPath(roundedBox(QRectF(15.5, 16.5, 6, 5), 1));
    p.drawLine(QPointF(12, 7.5), QPointF(12, 12));
    p.drawLine(QPointF(5.5, 12), QPointF(18.5, 12));
    p.drawLine(QPointF(5.5, 12), QPointF(5.5, 16.5));
    p.drawLine(QPointF(18.5, 12), QPointF(18.5, 16.5));
}

void chip(QPainter &p)
{
    p.drawPath(roundedBox(QRectF(6, 6, 12, 12), 2));
    p.drawRect(QRectF(9.5, 9.5, 5, 5));
    // The chip is symmetric, so one offset serves as x for the pins above and below and as y for
    // those at the sides.
    for (double t : {9.0, 12.0, 15.0}) {
        p.drawLine(QPointF(t, 2.5), QPointF(t, 6));
        p.drawLine(QPointF(t, 18), QPointF(t, 21.5));
        p.drawLine(QPointF(2.5, t), QPointF(6, t));
        p.drawLine(QPointF(18, t), QPointF(21.5, t));
    }
}

void tag(QPainter &p)
{
    QPainterPath label;
    label.moveTo(3, 4.5);
    label.lineTo(3, 11.5);
    label.lineTo(12.5, 21);
    label.lineTo(21, 12.5);
    label.lineTo(11.5, 3);
    label.lineTo(4.5, 3);
    label.closeSubpath();
    p.drawPath(label);
    p.drawEllipse(QPointF(7.8, 7.8), 1.6, 1.6);
}

void layers(QPainter &p)
{
    QPainterPath top;
    top.moveTo(12, 3);
    top.lineTo(21.5, 8);
    top.lineTo(12, 13);
    top.lineTo(2.5, 8);
    top.closeSubpath();
    p.drawPath(top);
    // Two open chevrons in one path. Each lies 4 units below the sheet above it, so only the front
    // edges of the lower sheets show.
    QPainterPath lower;
    lower.moveTo(2.5, 12);
    lower.lineTo(12, 17);
    lower.lineTo(21.5, 12);
    lower.moveTo(2.5, 16);
    lower.lineTo(12, 21);
    lower.lineTo(21.5, 16);
    p.drawPath(lower);
}

void shield(QPainter &p)
{
    QPainterPath outline;
    outline.moveTo(12, 2.5);
    outline.lineTo(20, 5.5);
    outline.lineTo(20, 11);
    outline.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
    outline.cubicTo(7.5, 19.5, 4, 16, 4, 11);
    outline.lineTo(4, 5.5);
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawLine(QPointF(8.5, 12), QPointF(11, 14.5));
    p.drawLine(QPointF(11, 14.5), QPointF(15.5, 9.5));
}

void info(QPainter &p)
{
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    p.drawLine(QPointF(12, 11), QPointF(12, 17));
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(12, 7.4), 0.6, 0.6);
    p.setBrush(Qt::NoBrush);
}

void gauge(QPainter &p)
{
    // The arc runs counter-clockwise from -30 to 210 degrees over the top, which leaves 120
    // degrees open at the bottom. Its centre is (12, 14), where the needle starts.
    p.drawArc(QRectF(2.5, 4.5, 19, 19), -30 * 16, 240 * 16);
    p.drawLine(QPointF(12, 14), QPointF(16.5, 9));
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(12, 14), 1.4, 1.4);
    p.setBrush(Qt::NoBrush);
}

void openWindow(QPainter &p)
{
    p.drawRect(QRectF(3, 3, 18, 18));
    p.drawLine(QPointF(12, 3), QPointF(12, 21));
    QPainterPath sash;   // the right sash, swung into the room
    sash.moveTo(12, 3);
    sash.lineTo(18, 6.5);
    sash.lineTo(18, 17.5);
    sash.lineTo(12, 21);
    sash.closeSubpath();
    // The sash is filled, so it must be drawn after the frame and the middle bar, which it partly
    // covers. Its fill is a fixed dark orange, not derived from the pen, and matches only an icon
    // drawn in orange.
    p.setBrush(orange.darker(260));
    p.drawPath(sash);
    p.setBrush(Qt::NoBrush);
}

void flame(QPainter &p)
{
    // The last curve returns to the starting point (12, 2), so the outline is closed without
    // closeSubpath. The inner flame does the same at (12, 13).
    QPainterPath outer;
    outer.moveTo(12, 2);
    outer.cubicTo(13, 7, 19, 9, 19, 15);
    outer.cubicTo(19, 19, 16, 22, 12, 22);
    outer.cubicTo(8, 22, 5, 19, 5, 15);
    outer.cubicTo(5, 11, 8, 10, 9, 6.5);
    outer.cubicTo(10.5, 8.5, 11, 9.5, 10.5, 11);
    outer.cubicTo(12.5, 9, 12.5, 5, 12, 2);
    p.drawPath(outer);
    QPainterPath inner;
    inner.moveTo(12, 13);
    inner.cubicTo(14.5, 15, 15, 16.5, 15, 18);
    inner.cubicTo(15, 20, 13.5, 21, 12, 21);
    inner.cubicTo(10.5, 21, 9, 20, 9, 18);
    inner.cubicTo(9, 16.5, 10.5, 15.5, 12, 13);
    p.drawPath(inner);
}

// A wall calendar: the page with its two rings and a row of day marks.
void calendar(QPainter &p)
{
    p.drawPath(roundedBox(QRectF(3, 4.5, 18, 17), 2));
    p.drawLine(QPointF(3, 9.5), QPointF(21, 9.5));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 6.5));
    p.drawLine(QPointF(16, 2.5), QPointF(16, 6.5));
    p.setBrush(p.pen().color());
    for (double x : {8.0, 12.0, 16.0})
        p.drawEllipse(QPointF(x, 14), 0.8, 0.8);
    p.drawEllipse(QPointF(8, 17.5), 0.8, 0.8);
    p.setBrush(Qt::NoBrush);
}

// A clock face showing ten past ten.
void wallClock(QPainter &p)
{
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    p.drawLine(QPointF(12, 12), QPointF(12, 6));
    p.drawLine(QPointF(12, 12), QPointF(16, 14.5));
}

void house(QPainter &p)
{
    QPainterPath outline;
    outline.moveTo(3, 11);
    outline.lineTo(12, 3);
    outline.lineTo(21, 11);
    outline.moveTo(5.5, 9);
    outline.lineTo(5.5, 21);
    outline.lineTo(18.5, 21);
    outline.lineTo(18.5, 9);
    p.drawPath(outline);
    p.drawPath(roundedBox(QRectF(10, 14, 4, 7), 0.8));
}

void grid(QPainter &p)
{
    // The squares span 3..10.5 and 13.5..21, which leaves 3 units between them and at the grid's
    // edges.
    for (double x : {3.0, 13.5})
        for (double y : {3.0, 13.5})
            p.drawPath(roundedBox(QRectF(x, y, 7.5, 7.5), 1.8));
}

void gear(QPainter &p)
{
    QPainterPath wheel;
    constexpr int teeth = 8;
    for (int k = 0; k < teeth * 4; ++k) {
        // Each tooth: two points on the outer radius, two on the inner.
        const double angle = (k - 0.5) * M_PI / (teeth * 2);
        const double radius = (k % 4 == 0 || k % 4 == 1) ? 10 : 7.6;
        const QPointF at(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (k == 0)
            wheel.moveTo(at);
        else
            wheel.lineTo(at);
    }
    wheel.closeSubpath();
    p.drawPath(wheel);
    p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

// --- larger pictures ---

// The project logo: a house whose roof line runs on as a wave, white on a
// teal-to-blue tile.
QImage logo(int size, const QColor &background)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The logo is designed on 40 units, so unit is 1 for the 40-pixel picture and 2.4 for the
    // 96-pixel one.
    const double unit = size / 40.0;
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0.0, QColor(0x35, 0xd0, 0xc8));
    fill.setColorAt(1.0, QColor(0x2a, 0x78, 0xd8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Tile and gradient are given in pixels and so come before the scaling, with the corner radius
    // multiplied by hand. From the scale call on, coordinates and pen widths are in units.
    painter.drawPath(roundedBox(QRectF(0, 0, size, size), 10 * unit));
    painter.scale(unit, unit);
    painter.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath roof;
    roof.moveTo(8, 20);
    roof.lineTo(20, 9.5);
    roof.lineTo(32, 20);
    painter.drawPath(roof);
    QPainterPath walls;
    // The walls start 1.5 units below the roof line, which is at y = 16.5 for x = 12. The round
    // cap of the 3-unit pen fills that distance.
    walls.moveTo(12, 18);
    walls.lineTo(12, 30);
    walls.lineTo(28, 30);
    walls.lineTo(28, 18);
    painter.drawPath(walls);
    QPainterPath wave;
    wave.moveTo(15.5, 25);
    wave.cubicTo(17.5, 21.5, 19.5, 21.5, 20, 24);
    // The first control point continues the direction in which the previous curve arrives at (20,
    // 24), by (0.5, 2.5), so the wave passes through without a kink.
    wave.cubicTo(20.5, 26.5, 22.5, 26.5, 24.5, 23);
    painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(wave);
    painter.end();
    return storedForm(picture);
}

// The dial behind the analog clock object: 201 x 201 pixels, centre at pixel
// (100, 100). The panel draws the hands (up to 70 pixels long) over it.
QImage clockDial()
{
    constexpr int size = 201;
    // The half pixel addresses the middle of pixel (100, 100); the odd size leaves 100 pixels on
    // each side of it.
    const QPointF centre(100.5, 100.5);
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(cardColour);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focal point is moved up and to the left, so the lightest spot lies there and the dial
    // looks lit from that side.
    QRadialGradient dial(centre, 99, centre - QPointF(24, 30));
    dial.setColorAt(0.0, QColor(0x22, 0x2f, 0x3d));
    dial.setColorAt(1.0, QColor(0x12, 0x19, 0x22));
    painter.setPen(QPen(QColor(0x2c, 0x3b, 0x4c), 2));
    painter.setBrush(dial);
    // The 2-pixel pen reaches 1 pixel beyond the radius, to 99, which keeps the rim inside the
    // picture, 100.5 from centre to edge.
    painter.drawEllipse(centre, 98, 98);
    // Minute 0 points up and the angle grows clockwise; the cosine is negated because y grows
    // downwards. Minute 15 gives 90 degrees, a point straight to the right.
    auto onDial = [&](double minute, double radius) {
        const double angle = minute * 6.0 * M_PI / 180.0;
        return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
    };
    for (int minute = 0; minute < 60; ++minute) {
        const bool hour = minute % 5 == 0;
        // Minute 0 is an hour mark too, so it has to be tested first to get its own colour.
        const QColor colour = minute == 0 ? teal : hour ? textColour : faintColour;
        painter.setPen(QPen(colour, hour ? 3.0 : 1.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(onDial(minute, hour ? 80 : 85), onDial(minute, 90));
    }
    Lettering style;
    style.capHeight = 12;
    style.gap = 0.18;
    for (int hour : {12, 3, 6, 9}) {
        const QString text = QString::number(hour);
        // An hour is five minutes of angle: 3 becomes minute 15, and 12 becomes minute 60, a full
        // turn that points up again.
        const QPointF at = onDial(hour * 5, 67);
        // Moving left by half the text's width and down by half the capital height centres the
        // numeral on its point, whether it has one digit or two.
        const QPointF origin(at.x() - letteringWidth(text, style) / 2, at.y() + style.capHeight / 2);
        strokeLettering(painter, letteringPath(text, style).translated(origin), 1.8, mutedColour);
    }
    painter.end();
    return storedForm(picture);
}

// A strip of hues over a grey ramp, for the display test screen.
QImage colourStrip()
{
    constexpr int width = 432, height = 40;
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(cardColour);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient hues(0, 0, width, 0);
    // Seven stops carry six hues: k = 6 wraps to hue 0, so the strip ends in the red it starts
    // with.
    for (int k = 0; k <= 6; ++k)
        hues.setColorAt(k / 6.0, QColor::fromHsvF(k % 6 / 6.0, 0.75, 0.95));
    // The hues take rows 0..25 and the grey steps rows 30..39; the card colour shows in the 4 rows
    // between.
    QPainterPath top = roundedBox(QRectF(0, 0, width, 26), 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hues);
    painter.drawPath(top);
    // Sixteen grey steps from black to white.
    for (int k = 0; k < 16; ++k) {
        // 255 / 15 is 17, so the levels 0, 17, 34 up to 255 are exact and evenly spaced.
        const int level = k * 255 / 15;
        painter.setBrush(QColor(level, level, level));
        // Each step is 432 / 16 = 27 pixels wide. The extra half pixel runs under the next step,
        // which is drawn over it; at the last step it falls outside the picture.
        painter.drawRect(QRectF(k * width / 16.0, 30, width / 16.0 + 0.5, 10));
    }
    painter.end();
    return storedForm(picture);
}

} // namespace

// Draws every picture anew on each call and pairs it with its file name. The navigation icons come
// in pairs, since the active entry has another background as well as another line colour. A
// picture moved to a place of another colour needs its background argument changed here.
std::vector<NamedPicture> demoPictures()
{
    const QColor iconMuted = mutedColour;
    return {
        {"logo.png", logo(40, headerColour)},
        {"logo-large.png", logo(96, QColor(0, 0, 0))},
        {"dial.png", clockDial()},
        {"strip.png", colourStrip()},
        {"room-living.png", roomIcon(sofa)},
        {"room-kitchen.png", roomIcon(pot)},
        {"room-bedroom.png", roomIcon(bed)},
        {"room-bath.png", roomIcon(bath)},
        {"room-office.png", roomIcon(monitor)},
        {"room-hall.png", roomIcon(door)},
        {"thermometer.png", lineIcon(20, 0, cardColour, orange, thermometer)},
        {"droplet.png", lineIcon(20, 0, cardColour, blue, droplet)},
        {"network.png", lineIcon(20, 0, cardColour, iconMuted, network)},
        {"chip.png", lineIcon(20, 0, cardColour, iconMuted, chip)},
        {"tag.png", lineIcon(20, 0, cardColour, iconMuted, tag)},
        {"layers.png", lineIcon(20, 0, cardColour, iconMuted, layers)},
        {"info.png", lineIcon(20, 0, cardColour, iconMuted, info)},
        {"gauge.png", lineIcon(20, 0, cardColour, iconMuted, gauge)},
        {"shield.png", lineIcon(20, 0, cardColour, QColor(0x49, 0xc7, 0x7f), shield)},
        {"window-open.png", lineIcon(20, 0, cardColour, orange, openWindow)},
        {"flame.png", lineIcon(20, 0, cardColour, orange, flame)},
        {"nav-home.png", lineIcon(28, 1, navColour, iconMuted, house)},
        {"nav-home-active.png", lineIcon(28, 1, navActiveColour, teal, house)},
        {"nav-rooms.png", lineIcon(28, 1, navColour, iconMuted, grid)},
        {"nav-rooms-active.png", lineIcon(28, 1, navActiveColour, teal, grid)},
        {"nav-service.png", lineIcon(28, 1, navColour, iconMuted, gear)},
        {"nav-service-active.png", lineIcon(28, 1, navActiveColour, teal, gear)},
        {"calendar.png", lineIcon(20, 0, cardColour, iconMuted, calendar)},
        {"clock.png", lineIcon(20, 0, cardColour, iconMuted, wallClock)},
    };
}

} // namespace resgen
