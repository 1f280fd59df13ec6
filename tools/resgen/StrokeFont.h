// Monoline lettering of our own for the generated pictures.
//
// Each glyph is a centre line (straight strokes, circular arcs and ellipses)
// that is stroked with a round pen, so one table serves every weight. Only the
// characters the pictures need exist; any other character is an error. The
// pictures depend on no installed font, which keeps them the same on every
// build machine.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace resgen {

struct Lettering {
    double capHeight = 10;  // height of capitals and digits, in pixels
    double gap = 0.22;      // space between glyph boxes, in cap heights
};

// The centre line of `text` with its baseline starting at (0, 0); y grows
// downwards, so capitals reach up to y = -capHeight.
QPainterPath letteringPath(const QString &text, const Lettering &style);

// Distance from the first glyph's origin to the end of the last glyph's box,
// in pixels, without the pen's own width.
double letteringWidth(const QString &text, const Lettering &style);

// Strokes `path` with a round pen `weight` pixels wide.
void strokeLettering(QPainter &painter, const QPainterPath &path, double weight,
                     const QColor &colour);

} // namespace resgen
