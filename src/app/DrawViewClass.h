// The panel view: the device picture with the panel's frame buffer drawn into
// its display opening, both scaled by the zoom. It is also the panel's touch
// screen: every mouse press, release and move goes out unchanged as a signal;
// the touch slots (PanelDriver) convert the position to panel pixels with the
// zoom and the display offset that the view paints with.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

class QMouseEvent;

namespace vela {

class DrawViewClass : public QWidget {
    Q_OBJECT

public:
    // Neither image is owned; both outlive the view's use of them.
    DrawViewClass(const QImage *frameImage, const QImage *devicePicture, double zoom,
                  int32_t displayOffsetX, int32_t displayOffsetY, QWidget *parent = nullptr);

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
    // Repaints the whole view when the frame buffer differs from the frame of
    // the last such request. The redraw task asks after every pass, also
    // when nothing changed; an unchanged frame costs a compare, not a paint.
    void updateIfFrameChanged();

    const QImage *frameImage;       // the runtime's image over the frame buffer
    const QImage *devicePicture;    // the main window's device picture
    double zoom;                    // scale of the painting
    int32_t displayOffsetX;         // frame buffer position in the device picture [px, unzoomed]
    int32_t displayOffsetY;

private:
    std::vector<uchar> requestedFrame;   // the frame of the last update request
};

} // namespace vela
