#include "FrameHandOver.h"

#include <cstring>

namespace vela {

namespace {

bool sameLayout(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.format() == b.format() && a.bytesPerLine() == b.bytesPerLine();
}

// Whether the two frames (of the same layout) hold the same pixels in `part`.
bool samePixels(const QImage &a, const QImage &b, const QRect &part)
{
    const int bytesPerPixel = a.depth() / 8;
    const size_t rowBytes = size_t(part.width()) * size_t(bytesPerPixel);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const uchar *rowA = a.constScanLine(y) + part.left() * bytesPerPixel;
        const uchar *rowB = b.constScanLine(y) + part.left() * bytesPerPixel;
        if (std::memcmp(rowA, rowB, rowBytes) != 0)
            return false;
    }
    return true;
}

// Copies `part` of `from` into `to` (of the same layout).
void copyPixels(const QImage &from, QImage &to, const QRect &part)
{
    const int bytesPerPixel = from.depth() / 8;
    const size_t rowBytes = size_t(part.width()) * size_t(bytesPerPixel);
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(to.scanLine(y) + part.left() * bytesPerPixel, from.constScanLine(y) + part.left() * bytesPerPixel,
                    rowBytes);
}

} // namespace

QRegion FrameHandOver::publish(const QImage &drawn, const QRegion &changed)
{
    // Only the publishing thread writes `front`, so it reads it here without
    // the lock; the view only reads it too.
    QRegion differing;
    if (!sameLayout(drawn, front)) {
        differing = drawn.rect();
    } else {
        for (const QRect &part : changed & drawn.rect())
            if (!samePixels(drawn, front, part))
                differing += part;
        if (differing.isEmpty())
            return differing;
        const std::lock_guard<std::mutex> hold(lock);
        if (front.isDetached()) {   // no painter shares it: patch it in place (scanLine does not copy)
            for (const QRect &part : differing)
                copyPixels(drawn, front, part);
            return differing;
        }
    }
    QImage copy = drawn.copy();   // the deep copy is made outside the lock
    {
        const std::lock_guard<std::mutex> hold(lock);
        front.swap(copy);
    }
    return differing;   // the frame before goes with `copy`, or with the last painter that shares it
}

QImage FrameHandOver::latest() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return front;
}

} // namespace vela
