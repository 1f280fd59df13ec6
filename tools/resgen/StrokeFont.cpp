#include "StrokeFont.h"

#include <QPainter>
#include <QPen>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace resgen {
namespace {

// Glyph units: capitals and digits are 100 high, lower case 68 (x-height),
// descenders reach 30 below the baseline; y grows downwards. Commands:
//   M x,y                  start a stroke
//   L x,y                  straight line to
//   A cx,cy,r,start,sweep  circular arc, joined to the stroke by a line
//   B cx,cy,r,start,sweep  circular arc that starts a stroke
//   O cx,cy,rx,ry          closed ellipse
// Angles are in degrees, 0 pointing right, positive counter-clockwise as seen.
struct Glyph {
    char ch;
    int advance;  // width of the glyph box
    const char *strokes;
};

const Glyph glyphs[] = {
    {' ', 30, ""},
    {'0', 64, "O32,-50,32,50"},
    {'1', 30, "M0,-76 L30,-100 L30,0"},
    {'2', 62, "B31,-69,31,160,-205 L0,0 L62,0"},
    {'3', 58, "B30,-77,23,160,-250 A30,-27,27,90,-250"},
    {'4', 64, "M46,0 L46,-100 L0,-32 L64,-32"},
    {'5', 60, "M56,-100 L10,-100 L6,-56 A30,-30,30,135,-265"},
    {'6', 62, "O31,-31,31,31 M50,-100 L2,-40"},
    {'7', 60, "M0,-100 L60,-100 L18,0"},
    {'8', 60, "O30,-76,22,24 O30,-26,28,26"},
    {'9', 62, "O31,-69,31,31 M60,-60 L12,0"},
    {'A', 84, "M0,0 L42,-100 L84,0 M14,-34 L70,-34"},
    {'E', 60, "M60,-100 L0,-100 L0,0 L60,0 M0,-50 L52,-50"},
    {'L', 56, "M0,-100 L0,0 L56,0"},
    {'P', 62, "M0,0 L0,-100 L34,-100 A34,-73,27,90,-180 L0,-46"},
    {'Q', 100, "O50,-50,50,50 M64,-28 L98,4"},
    {'V', 84, "M0,-100 L42,0 L84,-100"},
    {'a', 68, "O34,-34,34,34 M68,-68 L68,0"},
    {'b', 68, "M0,-100 L0,0 O34,-34,34,34"},
    {'h', 62, "M0,-100 L0,0 B31,-38,31,180,-180 L62,0"},
    {'i', 0, "M0,-68 L0,0 O0,-96,1,1"},
    {'l', 0, "M0,-100 L0,0"},
    {'t', 40, "M14,-96 L14,-14 A28,-14,14,180,90 L40,0 M0,-68 L38,-68"},
    {'u', 62, "M0,-68 L0,-31 A31,-31,31,180,180 L62,-68 M62,-68 L62,0"},
    {'w', 100, "M0,-68 L24,0 L50,-68 L76,0 L100,-68"},
    {'y', 66, "M0,-68 L36,-2 M66,-68 L20,30"},
};

const Glyph &glyphFor(QChar ch)
{
    for (const Glyph &glyph : glyphs) {
        if (QChar(glyph.ch) == ch)
            return glyph;
    }
    // A missing glyph is a mistake in the generator, not in its input.
    std::fprintf(stderr, "resgen: no glyph for '%c'\n", ch.toLatin1());
    std::abort();
}

QRectF circleBox(double cx, double cy, double rx, double ry)
{
    return QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry);
}

// Appends the glyph's strokes, in glyph units, shifted right by `x`.
void addGlyph(QPainterPath &path, const Glyph &glyph, double x)
{
    const QStringList commands = QString::fromLatin1(glyph.strokes).split(' ', Qt::SkipEmptyParts);
    for (const QString &command : commands) {
        const QStringList fields = command.mid(1).split(',');
        double v[5] = {};
        for (int i = 0; i < fields.size() && i < 5; ++i)
            v[i] = fields[i].toDouble();
        switch (command[0].toLatin1()) {
        case 'M': path.moveTo(x + v[0], v[1]); break;
        case 'L': path.lineTo(x + v[0], v[1]); break;
        case 'B': path.arcMoveTo(circleBox(x + v[0], v[1], v[2], v[2]), v[3]); [[fallthrough]];
        case 'A': path.arcTo(circleBox(x + v[0], v[1], v[2], v[2]), v[3], v[4]); break;
        case 'O': path.addEllipse(circleBox(x + v[0], v[1], v[2], v[3])); break;
        default: std::fprintf(stderr, "resgen: bad glyph command\n"); std::abort();
        }
    }
}

} // namespace

QPainterPath letteringPath(const QString &text, const Lettering &style)
{
    QPainterPath path;
    double x = 0;  // in glyph units
    for (QChar ch : text) {
        const Glyph &glyph = glyphFor(ch);
        addGlyph(path, glyph, x);
        x += glyph.advance + style.gap * 100;
    }
    const double scale = style.capHeight / 100;
    return QTransform::fromScale(scale, scale).map(path);
}

double letteringWidth(const QString &text, const Lettering &style)
{
    double width = 0;
    for (QChar ch : text)
        width += glyphFor(ch).advance;
    if (text.size() > 1)
        width += (text.size() - 1) * style.gap * 100;
    return width * style.capHeight / 100;
}

void strokeLettering(QPainter &painter, const QPainterPath &path, double weight,
                     const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace resgen
