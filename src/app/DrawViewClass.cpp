#include "DrawViewClass.h"

#include "FrameHandOver.h"

#include <QMouseEvent>
#include <QPainter>

namespace vela {

DrawViewClass::DrawViewClass(const FrameHandOver *frames, const QImage *devicePicture, double zoom,
                             int32_t displayOffsetX, int32_t displayOffsetY, QWidget *parent)
    : QWidget(parent),
      frames(frames),
      devicePicture(devicePicture),
      zoom(zoom),
      displayOffsetX(displayOffsetX),
      displayOffsetY(displayOffsetY)
{
}

void DrawViewClass::paintEvent(QPaintEvent *)
{
    // No render hints: the zoomed panel shows whole pixels, unsmoothed. The
    // frame is the last one handed over, shared for the time of the paint.
    const QImage frame = frames->latest();
    QPainter painter(this);
    painter.scale(zoom, zoom);
    painter.drawImage(0, 0, *devicePicture);
    painter.drawImage(displayOffsetX, displayOffsetY, frame);
}

void DrawViewClass::updateFramePart(const QRect &framePart)
{
    // A pixel more on each side: the scaled painting may round a border
    // pixel into its neighbour.
    const QRectF shown(QPointF(displayOffsetX + framePart.x(), displayOffsetY + framePart.y()) * zoom,
                       QSizeF(framePart.size()) * zoom);
    update(shown.toAlignedRect().adjusted(-1, -1, 1, 1));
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
