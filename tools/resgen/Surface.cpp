/*
 * Makes textures and shadows in planes of floats that become 8-bit colours at the end. One
 * running-sum box filter serves both: the metal averages seeded noise along its rows, the shadow
 * blurs a mask of its shape in both directions. The remaining helpers build the colours, paths and
 * blank pictures that callers combine with them.
 */
#include "Surface.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace resgen {
namespace {

// One pass of a running-sum box filter of radius `radius` over `count`
// values spaced `stride` apart; edges repeat the outermost value.
void boxPass(float *values, int count, int stride, int radius, std::vector<float> &scratch)
{
    // Values are overwritten while later windows still need the old ones, so the window reads this
    // copy. With radius 1 and values 3, 0, 0 the first window holds 3, 3, 0 and gives 2; the next
    // two give 1 and 0. `count` must be at least 1 for the clamp to have a range.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = values[i * stride];
    const float scale = 1.0f / float(2 * radius + 1);
    auto at = [&](int i) { return scratch[std::clamp(i, 0, count - 1)]; };
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        values[i * stride] = sum * scale;
        sum += at(i + radius + 1) - at(i - radius);
    }
}

// Three box passes in each direction approximate a Gaussian of about
// `blur` pixels.
void blurPlane(std::vector<float> &plane, int width, int height, int blur)
{
    // A blur of 6 gives radius 3, a window of 7 pixels; 0 and 1 still blur with radius 1.
    const int radius = std::max(1, blur / 2);
    std::vector<float> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxPass(plane.data() + y * width, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            boxPass(plane.data() + x, height, width, radius, scratch);
    }
}

int channel(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

float Noise::next()
{
    // Zero would stay zero through these steps; the constructor excludes it, and no other state
    // leads to it.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / float(UINT32_MAX) * 2.0f - 1.0f;
}

QImage blankPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QPainterPath roundedBox(const QRectF &box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

QPainterPath disc(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QImage brushedMetal(int width, int height, QColor top, QColor bottom, double grain, int smear,
                    uint32_t seed)
{
    // Smearing along the rows only gives the long streaks of a brushed
    // surface. The rows are made `smear` wider on each side so that the
    // edges get the same grain as the middle; the factor restores the
    // amplitude the averaging took away.
    Noise noise(seed);
    // With width 100 and smear 10 a row has 120 values; the picture uses 10 to 109, whose windows
    // reach from 0 to 119 and so need no repeated edge value.
    const int padded = width + 2 * smear;
    std::vector<float> streaks(size_t(padded) * height);
    for (float &value : streaks)
        value = noise.next();
    std::vector<float> scratch;
    for (int y = 0; y < height; ++y)
        boxPass(streaks.data() + y * padded, padded, 1, smear, scratch);
    // Averaging n independent values divides their spread by the square root of n; smear 12
    // averages 25, so the factor is 5 * 0.6 = 3.
    const float restore = std::sqrt(float(2 * smear + 1)) * 0.6f;

    QImage metal(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const double t = height > 1 ? double(y) / (height - 1) : 0;
        const double r = top.red() + (bottom.red() - top.red()) * t;
        const double g = top.green() + (bottom.green() - top.green()) * t;
        const double b = top.blue() + (bottom.blue() - top.blue()) * t;
        QRgb *row = reinterpret_cast<QRgb *>(metal.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The fine noise continues the sequence the streaks began, so the loop order is part
            // of what a seed yields.
            const double shade = grain * (streaks[size_t(y) * padded + smear + x] * restore * 0.8
                                          + noise.next() * 0.2);
            row[x] = qRgb(channel(r + shade), channel(g + shade), channel(b + shade * 1.1));
        }
    }
    return metal;
}

void dropShadow(QImage &picture, const QPainterPath &shape, QPointF offset, int blur,
                double opacity)
{
    const int width = picture.width();
    const int height = picture.height();
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape.translated(offset), QColor(0, 0, 0, 255));
    }
    std::vector<float> plane(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar *row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            plane[size_t(y) * width + x] = row[x] / 255.0f;
    }
    blurPlane(plane, width, height, blur);

    QImage shadow = blankPicture(width, height);
    for (int y = 0; y < height; ++y) {
        // Black is the same premultiplied or not, so only alpha varies: half coverage at opacity
        // 0.4 gives 0.5 * 0.4 * 255 = 51.
        QRgb *row = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, channel(plane[size_t(y) * width + x] * opacity * 255));
    }
    // The shadow covers what the picture already holds, so the shape itself is to be drawn
    // afterwards.
    QPainter painter(&picture);
    painter.drawImage(0, 0, shadow);
}

QImage storedForm(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace resgen
