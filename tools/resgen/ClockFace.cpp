// The clock face of the clock screen saver. The saver copies it word for word
// onto a black frame, skipping the words equal to its top-left word, and then
// draws white hands over it: the minute hand 123 px and the hour hand 76 px
// long from the centre pixel (160, 160). So the dial is dark, the corners are
// the colour key 0x00000000, and the antialiased rim is shaded against black
// already (the copy ignores alpha).
#include "Pictures.h"
#include "StrokeFont.h"
#include "Surface.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

namespace resgen {
namespace {

constexpr int faceSize = 320;
// The centre of pixel (160, 160), where the saver puts the hands.
const QPointF centre(160.5, 160.5);
constexpr double outerRadius = 158.5;  // bezel edge
constexpr double dialRadius = 149.5;   // inside the bezel
const QColor accent(0x2b, 0xc0, 0xd0);

// Point at `radius` from the centre in the direction of `minute` (0..59,
// 0 pointing up, clockwise).
QPointF onDial(double minute, double radius)
{
    const double angle = minute * 6.0 * M_PI / 180.0;
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

void drawBezel(QPainter &painter)
{
    QConicalGradient metal(centre, 135);
    metal.setColorAt(0.0, QColor(0xf2, 0xf4, 0xf6));
    metal.setColorAt(0.25, QColor(0x9a, 0x9f, 0xa6));
    metal.setColorAt(0.5, QColor(0x4a, 0x4f, 0x56));
    metal.setColorAt(0.75, QColor(0xa8, 0xad, 0xb4));
    metal.setColorAt(1.0, QColor(0xf2, 0xf4, 0xf6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(metal);
    painter.drawEllipse(centre, outerRadius, outerRadius);
    painter.setBrush(QColor(0x08, 0x0a, 0x0d));
    painter.drawEllipse(centre, dialRadius + 1.2, dialRadius + 1.2);
}

void drawDial(QPainter &painter)
{
    QRadialGradient dial(centre, dialRadius, centre - QPointF(30, 40));
    dial.setColorAt(0.0, QColor(0x33, 0x3f, 0x4c));
    dial.setColorAt(1.0, QColor(0x14, 0x1a, 0x22));
    painter.setBrush(dial);
    painter.drawEllipse(centre, dialRadius, dialRadius);
    // The bezel casts a soft shadow onto the dial's edge.
    QRadialGradient shadow(centre, dialRadius);
    shadow.setColorAt(0.86, QColor(0, 0, 0, 0));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 120));
    painter.setBrush(shadow);
    painter.drawEllipse(centre, dialRadius, dialRadius);
}

void drawTicks(QPainter &painter)
{
    for (int minute = 0; minute < 60; ++minute) {
        const bool hour = minute % 5 == 0;
        const QColor colour = minute == 0 ? accent : hour ? QColor(0xe9, 0xee, 0xf3) : QColor(0x8f, 0x9b, 0xa8);
        painter.setPen(QPen(colour, hour ? 4.2 : 1.6, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(onDial(minute, hour ? 126 : 135), onDial(minute, 143));
    }
}

void drawNumerals(QPainter &painter)
{
    Lettering style;
    style.capHeight = 20;
    style.gap = 0.16;
    for (int hour = 1; hour <= 12; ++hour) {
        const QString text = QString::number(hour);
        const QPointF at = onDial(hour * 5, 105);
        const QPointF origin(at.x() - letteringWidth(text, style) / 2, at.y() + style.capHeight / 2);
        strokeLettering(painter, letteringPath(text, style).translated(origin), 2.8,
                        QColor(0xe2, 0xe8, 0xee));
    }
    Lettering brand;
    brand.capHeight = 9;
    brand.gap = 0.6;
    const QString name = QStringLiteral("VELA");
    const QPointF origin(centre.x() - letteringWidth(name, brand) / 2, centre.y() + 52);
    strokeLettering(painter, letteringPath(name, brand).translated(origin), 1.6,
                    QColor(0x7d, 0x8a, 0x98));
}

} // namespace

QImage clockFace()
{
    // Drawn over opaque black, so that every edge pixel holds its colour as
    // seen on the saver's black frame; the disc's coverage becomes alpha.
    QImage ink(faceSize, faceSize, QImage::Format_RGB32);
    ink.fill(Qt::black);
    QPainter painter(&ink);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBezel(painter);
    drawDial(painter);
    drawTicks(painter);
    drawNumerals(painter);
    painter.end();

    QImage coverage(faceSize, faceSize, QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter mask(&coverage);
    mask.setRenderHint(QPainter::Antialiasing);
    mask.setPen(Qt::NoPen);
    mask.setBrush(Qt::black);
    mask.drawEllipse(centre, outerRadius, outerRadius);
    mask.end();

    QImage face(faceSize, faceSize, QImage::Format_ARGB32);
    for (int y = 0; y < faceSize; ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(ink.constScanLine(y));
        const uchar *alpha = coverage.constScanLine(y);
        QRgb *to = reinterpret_cast<QRgb *>(face.scanLine(y));
        for (int x = 0; x < faceSize; ++x)
            to[x] = alpha[x] ? (from[x] & 0xFFFFFFu) | (QRgb(alpha[x]) << 24) : 0u;
    }
    return face;
}

} // namespace resgen
