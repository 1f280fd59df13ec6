// The panel view: the device picture with the panel's last finished frame
// drawn into its display opening, both scaled by the zoom. It paints the frame
// that the drawing thread handed over (FrameHandOver), never the frame buffer
// itself, so it never shows a frame that a task is still drawing. It is also
// the panel's touch screen: every mouse press, release and move goes out
// unchanged as a signal; the touch slots (PanelDriver) convert the position to
// panel pixels with the zoom and the display offset that the view paints with.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

class QMouseEvent;

namespace vela {

class FrameHandOver;

class DrawViewClass : public QWidget {
    Q_OBJECT

public:
    // Neither the frames nor the picture are owned; both outlive the view's
    // use of them.
    DrawViewClass(const FrameHandOver *frames, const QImage *devicePicture, double zoom,
                  int32_t displayOffsetX, int32_t displayOffsetY, QWidget *parent = nullptr);

    // Repaints the part of the display that shows `framePart` (frame pixels),
    // at the zoom of the moment. GUI thread.
    void updateFramePart(const QRegion &framePart);

signals:
    void m_mousePressed(QMouseEvent *event);
    void m_mouseReleased(QMouseEvent *event);
    void m_mouseMoved(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Double clicks are left to QWidget, which passes the second press on to
    // mousePressEvent: a quick second tap is a press like any other.

public:
    const FrameHandOver *frames;    // the finished frames, handed over by the drawing thread
    const QImage *devicePicture;    // the main window's device picture
    double zoom;                    // scale of the painting
    int32_t displayOffsetX;         // frame buffer position in the device picture [px, unzoomed]
    int32_t displayOffsetY;
};

} // namespace vela
