// The hand-over of finished frames from the thread that draws the panel to
// the view that paints it. The drawing thread (the worker; the GUI thread
// during start-up) publishes the frame buffer when a pass has finished
// drawing; the view paints the last frame published, never the buffer that
// a task may be drawing into.
#pragma once

#include <QImage>
#include <QRegion>
#include <mutex>

namespace vela {

class FrameHandOver {
public:
    // On the drawing thread, with the frame it has just finished and the
    // part of it drawn since the last call (frame pixels): when a rectangle
    // of that part differs from the frame published last, the frame
    // published replaces it: the differing rectangles are copied into it
    // when no painter holds it, else the whole frame is copied. Returns the part the view must paint anew: the
    // rectangles that differ, empty when none does. A frame of another size
    // or format is new as a whole. Only one thread at a time publishes (the
    // worker starts after start-up and has ended before shutdown).
    QRegion publish(const QImage &drawn, const QRegion &changed);

    // On any thread: the frame published last (a null image before the
    // first). The copy is shared, not deep: a painter keeps its frame while
    // a newer one is published.
    QImage latest() const;

private:
    mutable std::mutex lock;   // guards `front`; held only to swap, share or patch it
    QImage front;
};

} // namespace vela
