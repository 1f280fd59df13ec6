#include "DrawViewClass.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

namespace vela {

DrawViewClass::DrawViewClass(const QImage *frameImage, const QImage *devicePicture, double zoom,
                             int32_t displayOffsetX, int32_t displayOffsetY, QWidget *parent)
    : QWidget(parent),
      frameImage(frameImage),
      devicePicture(devicePicture),
      zoom(zoom),
      displayOffsetX(displayOffsetX),
      displayOffsetY(displayOffsetY)
{
}

void DrawViewClass::paintEvent(QPaintEvent *)
{
    // No render hints: the zoomed panel shows whole pixels, unsmoothed. The
    // frame buffer is read while a task may be drawing into it; a partly
    // drawn frame is followed by the update request of the task that drew it.
    QPainter painter(this);
    painter.scale(zoom, zoom);
    painter.drawImage(0, 0, *devicePicture);
    painter.drawImage(displayOffsetX, displayOffsetY, *frameImage);
}

void DrawViewClass::updateIfFrameChanged()
{
    const uchar *frame = frameImage->constBits();
    const size_t bytes = frame ? size_t(frameImage->sizeInBytes()) : 0;
    if (bytes == requestedFrame.size() && std::equal(frame, frame + bytes, requestedFrame.begin()))
        return;
    requestedFrame.assign(frame, frame + bytes);
    update();
}

void DrawViewClass::mousePressEvent(QMouseEvent *event)
{
    emit m_mousePressed(event);
    event->accept();
}

void DrawViewClass::mouseReleaseEvent(QMouseEvent *event)
{
    emit m_mouseReleased(event);
    event->accept();
}

void DrawViewClass::mouseMoveEvent(QMouseEvent *event)
{
    emit m_mouseMoved(event);
    event->accept();
}

} // namespace vela
