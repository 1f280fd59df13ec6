#include "FrameHandOver.h"

#include <algorithm>

namespace vela {

namespace {

bool sameFrame(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.bytesPerLine() != b.bytesPerLine())
        return false;
    const uchar *bytes = a.constBits();
    return std::equal(bytes, bytes + a.sizeInBytes(), b.constBits());
}

} // namespace

bool FrameHandOver::publish(const QImage &drawn)
{
    // Only the publishing thread writes `front`, so it reads it here without
    // the lock; the view only reads it too.
    if (sameFrame(drawn, front))
        return false;
    QImage copy = drawn.copy();   // the deep copy is made outside the lock
    {
        const std::lock_guard<std::mutex> hold(lock);
        front.swap(copy);
    }
    return true;   // the frame before goes with `copy`, or with the last painter that shares it
}

QImage FrameHandOver::latest() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return front;
}

} // namespace vela
