// Drawing helpers shared by the generated pictures: seeded noise, brushed
// metal, soft shadows, and the conversion of a finished picture to the stored
// form. Everything is deterministic: the same build gives the same pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <cstdint>
#include <vector>

namespace resgen {

// A small seeded generator (xorshift32), so that textures never depend on
// the library's or the system's random source.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    // Uniform in -1 .. 1.
    float next();

private:
    uint32_t state;
};

// A blank picture of `width` x `height` pixels, fully transparent.
QImage blankPicture(int width, int height);

// `a` blended towards `b` by `t` (0..1), alpha included.
QColor mix(const QColor &a, const QColor &b, double t);

// A rounded rectangle path; radius in pixels.
QPainterPath roundedBox(const QRectF &box, double radius);

// A circle path.
QPainterPath disc(QPointF centre, double radius);

// Brushed-metal face: `top` and `bottom` colours blended from the top row to
// the bottom row, with horizontal grain of about `grain` colour levels (of
// 255) smeared `smear` pixels along each row. Opaque.
QImage brushedMetal(int width, int height, QColor top, QColor bottom, double grain, int smear,
                    uint32_t seed);

// Draws a soft shadow of `shape` into `picture`: the shape moved by `offset`,
// blurred by about `blur` pixels, in black of opacity `opacity` (0..1).
void dropShadow(QImage &picture, const QPainterPath &shape, QPointF offset, int blur,
                double opacity);

// The picture as 0xAARRGGBB, not premultiplied, ready for saving.
QImage storedForm(const QImage &picture);

} // namespace resgen
