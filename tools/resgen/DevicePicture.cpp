// The device pictures: a brushed-aluminium front frame of a touch panel with
// a black glass display opening, a light sensor on the top bezel, the engraved
// brand and a status LED on the bottom bezel. Every picture is built around
// its display the same way; the 7-inch model upright (480 x 800 at 120, 121)
// gives the original 715 x 1042 frame.
#include "Pictures.h"
#include "StrokeFont.h"
#include "Surface.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace resgen {
namespace {

// Outside the body, room for the shadow: left, top, right and bottom [px].
constexpr double marginLeft = 14, marginTop = 10, marginRight = 9, marginBottom = 10;
constexpr double bodyRadius = 46;
constexpr double chamfer = 6;             // width of the bevelled outer edge, px
constexpr double glassBorder = 22;        // black glass around the display, px
constexpr double glassRadius = 10;
constexpr double recess = 4;              // width of the wall around the glass, px
constexpr double bezelFeature = 45;       // sensor and brand: this far in from the body's edge, px
constexpr double ledInset = 10;           // LED centre left of the display's right edge, px

// Where everything lies, from the display's rectangle: the body is centred
// on the display (the bezels on the far sides as wide as those the offset
// leaves), the picture holds the body and its shadow margins.
struct Geometry {
    explicit Geometry(const QRect &opening)
        : display(opening),
          body(marginLeft, marginTop, 2 * (opening.x() - marginLeft) + opening.width(),
               2 * (opening.y() - marginTop) + opening.height()),
          width(int(body.right() + marginRight)),
          height(int(body.bottom() + marginBottom)),
          glass(display.adjusted(-glassBorder, -glassBorder, glassBorder, glassBorder)),
          sensorCentre(display.center().x(), body.top() + bezelFeature),
          bottomBezelY(body.bottom() - bezelFeature),
          ledCentre(display.right() - ledInset, bottomBezelY)
    {
    }
    QRectF display;
    QRectF body;
    int width, height;
    QRectF glass;
    QPointF sensorCentre;
    double bottomBezelY;      // middle of the bottom bezel
    QPointF ledCentre;
};

// Edge shading lit from the top left: `light` at 135 degrees, `dark` at 315.
QConicalGradient edgeLight(QPointF centre, QColor light, QColor dark)
{
    const QColor middle = mix(light, dark, 0.5);
    QConicalGradient gradient(centre, 135);
    gradient.setColorAt(0.0, light);
    gradient.setColorAt(0.25, middle);
    gradient.setColorAt(0.5, dark);
    gradient.setColorAt(0.75, middle.lighter(108));
    gradient.setColorAt(1.0, light);
    return gradient;
}

// The bevelled edge and the brushed face of the body.
void drawBody(QPainter &painter, const Geometry &at)
{
    const QRectF &body = at.body;
    const QPainterPath outline = roundedBox(body, bodyRadius);
    painter.fillPath(outline, edgeLight(body.center(), QColor(0xf6, 0xf7, 0xf9), QColor(0x62, 0x67, 0x6e)));
    painter.strokePath(outline, QPen(QColor(0, 0, 0, 110), 1.2));

    const QRectF faceBox = body.adjusted(chamfer, chamfer, -chamfer, -chamfer);
    const QPainterPath face = roundedBox(faceBox, bodyRadius - chamfer);
    const QImage metal = brushedMetal(at.width, at.height, QColor(0xd6, 0xda, 0xdf),
                                      QColor(0xaf, 0xb4, 0xbb), 7.0, 48, 0x56454c41);
    painter.fillPath(face, QBrush(metal));

    // Broad soft reflections across the face, as from a window to the upper left.
    QLinearGradient sheen(faceBox.topLeft(), faceBox.bottomRight());
    sheen.setColorAt(0.00, QColor(255, 255, 255, 70));
    sheen.setColorAt(0.30, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.55, QColor(255, 255, 255, 26));
    sheen.setColorAt(0.75, QColor(0, 0, 0, 0));
    sheen.setColorAt(1.00, QColor(0, 0, 0, 30));
    painter.fillPath(face, sheen);

    // A fine bright line where the face meets the bevel catches the light.
    QLinearGradient rim(faceBox.topLeft(), faceBox.bottomLeft());
    rim.setColorAt(0.0, QColor(255, 255, 255, 200));
    rim.setColorAt(1.0, QColor(255, 255, 255, 40));
    painter.strokePath(face, QPen(QBrush(rim), 1.0));
}

// The glass sits a little deeper than the face: the wall around it is in
// shadow at the top and lit at the bottom.
void drawGlass(QPainter &painter, const Geometry &at)
{
    const QRectF &glass = at.glass;
    const QRectF wallBox = glass.adjusted(-recess, -recess, recess, recess);
    QLinearGradient wall(wallBox.topLeft(), wallBox.bottomLeft());
    wall.setColorAt(0.0, QColor(0x50, 0x55, 0x5c));
    wall.setColorAt(0.5, QColor(0x8a, 0x8f, 0x96));
    wall.setColorAt(1.0, QColor(0xdc, 0xdf, 0xe3));
    painter.fillPath(roundedBox(wallBox, glassRadius + recess), wall);

    const QPainterPath pane = roundedBox(glass, glassRadius);
    QLinearGradient black(glass.topLeft(), glass.bottomLeft());
    black.setColorAt(0.0, QColor(0x10, 0x12, 0x15));
    black.setColorAt(1.0, QColor(0x07, 0x08, 0x0a));
    painter.fillPath(pane, black);

    // A faint diagonal gloss on the glass border.
    QPainterPath gloss;
    gloss.moveTo(glass.topLeft());
    gloss.lineTo(glass.left() + glass.width() * 0.75, glass.top());
    gloss.lineTo(glass.left(), glass.top() + glass.height() * 0.42);
    gloss.closeSubpath();
    QLinearGradient glossFade(glass.topLeft(), glass.topLeft() + QPointF(200, 200));
    glossFade.setColorAt(0.0, QColor(255, 255, 255, 22));
    glossFade.setColorAt(1.0, QColor(255, 255, 255, 4));
    painter.fillPath(gloss.intersected(pane), glossFade);
    painter.strokePath(pane, QPen(QColor(0, 0, 0, 200), 1.0));

    // The opening itself is plain black: whatever the frame buffer leaves
    // uncovered (smaller models) reads as an unlit display.
    painter.fillRect(at.display, Qt::black);
}

// A small recessed lens: the ambient light sensor.
void drawSensor(QPainter &painter, const Geometry &at)
{
    const QPointF sensorCentre = at.sensorCentre;
    QLinearGradient wall(sensorCentre - QPointF(0, 7), sensorCentre + QPointF(0, 7));
    wall.setColorAt(0.0, QColor(0x5a, 0x5f, 0x66));
    wall.setColorAt(1.0, QColor(0xf2, 0xf4, 0xf6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(wall);
    painter.drawEllipse(sensorCentre, 7, 7);
    QRadialGradient lens(sensorCentre, 5.5, sensorCentre - QPointF(1.5, 1.5));
    lens.setColorAt(0.0, QColor(0x3a, 0x2a, 0x30));
    lens.setColorAt(1.0, QColor(0x0b, 0x0a, 0x0c));
    painter.setBrush(lens);
    painter.drawEllipse(sensorCentre, 5.5, 5.5);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawEllipse(sensorCentre - QPointF(1.8, 1.8), 1.2, 1.2);
}

// "VELA" cut into the bottom bezel: a light edge below, a dark groove above.
void drawBrand(QPainter &painter, const Geometry &at)
{
    Lettering style;
    style.capHeight = 15;
    style.gap = 0.6;
    const double width = letteringWidth(QStringLiteral("VELA"), style);
    const QPointF origin(at.display.center().x() - width / 2, at.bottomBezelY + style.capHeight / 2);
    const QPainterPath text = letteringPath(QStringLiteral("VELA"), style).translated(origin);
    strokeLettering(painter, text.translated(0, 1.0), 2.6, QColor(255, 255, 255, 170));
    strokeLettering(painter, text, 2.6, QColor(0x5c, 0x61, 0x69));
}

// The status LED, lit green, in a small bezel hole.
void drawLed(QPainter &painter, const Geometry &at)
{
    const QPointF ledCentre = at.ledCentre;
    QRadialGradient halo(ledCentre, 13);
    halo.setColorAt(0.0, QColor(90, 255, 110, 110));
    halo.setColorAt(1.0, QColor(90, 255, 110, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(ledCentre, 13, 13);

    QLinearGradient hole(ledCentre - QPointF(0, 5), ledCentre + QPointF(0, 5));
    hole.setColorAt(0.0, QColor(0x4a, 0x50, 0x56));
    hole.setColorAt(1.0, QColor(0xee, 0xf0, 0xf2));
    painter.setBrush(hole);
    painter.drawEllipse(ledCentre, 5, 5);
    QRadialGradient lamp(ledCentre, 3.8, ledCentre - QPointF(1, 1));
    lamp.setColorAt(0.0, QColor(0xe0, 0xff, 0xd0));
    lamp.setColorAt(0.45, QColor(0x4c, 0xe0, 0x52));
    lamp.setColorAt(1.0, QColor(0x17, 0x7a, 0x2a));
    painter.setBrush(lamp);
    painter.drawEllipse(ledCentre, 3.8, 3.8);
}

} // namespace

QImage devicePicture(const QRect &display)
{
    const Geometry at(display);
    QImage picture = blankPicture(at.width, at.height);
    const QPainterPath outline = roundedBox(at.body, bodyRadius);
    dropShadow(picture, outline, QPointF(0, 6), 14, 0.45);
    dropShadow(picture, outline, QPointF(0, 1.5), 3, 0.35);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBody(painter, at);
    drawGlass(painter, at);
    drawSensor(painter, at);
    drawBrand(painter, at);
    drawLed(painter, at);
    painter.end();
    return storedForm(picture);
}

} // namespace resgen
