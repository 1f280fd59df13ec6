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

void DrawViewClass::updateFramePart(const QRegion &framePart)
{
    QRegion shown;
    for (const QRect &part : framePart) {
        // A pixel more on each side: the scaled painting may round a border
        // pixel into its neighbour.
        const QRectF area(QPointF(displayOffsetX + part.x(), displayOffsetY + part.y()) * zoom,
                          QSizeF(part.size()) * zoom);
        shown += area.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    update(shown);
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
