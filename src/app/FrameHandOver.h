// The hand-over of finished frames from the thread that draws the panel to
// the view that paints it. The drawing thread (the worker; the GUI thread
// during start-up) publishes the frame buffer when a pass has finished
// drawing; the view paints the last frame published, never the buffer that
// a task may be drawing into.
#pragma once

#include <QImage>
#include <mutex>

namespace vela {

class FrameHandOver {
public:
    // On the drawing thread, with the frame it has just finished: copies it
    // when it differs from the frame published last, which it then replaces.
    // Returns whether it did, i.e. whether the view has something new to
    // paint. Only one thread at a time publishes (the worker starts after
    // start-up and has ended before shutdown).
    bool publish(const QImage &drawn);

    // On any thread: the frame published last (a null image before the
    // first). The copy is shared, not deep: a painter keeps its frame while
    // a newer one is published.
    QImage latest() const;

private:
    mutable std::mutex lock;   // guards `front`; held only to swap or share it
    QImage front;
};

} // namespace vela
