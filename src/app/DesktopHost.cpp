#include "DesktopHost.h"

#include "DrawViewClass.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSizePolicy>
#include <QThread>
#include <algorithm>

namespace vela {

DesktopHost::DesktopHost(QMainWindow *mainWindow, const QImage *devicePicture)
    : mainWindow(mainWindow), devicePicture(devicePicture)
{
}

void DesktopHost::reportError(const QString &title, const QString &text)
{
    report({QMessageBox::Critical, title, text});
}

void DesktopHost::reportWarning(const QString &title, const QString &text)
{
    report({QMessageBox::Warning, title, text});
}

void DesktopHost::report(const Message &message)
{
    if (QThread::currentThread() == thread()) {
        showBox(message);
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(queueLock);
        if (std::find(queued.begin(), queued.end(), message) != queued.end())
            return;
        queued.push_back(message);
    }
    // By name: the queued call carries no data of ours across the threads.
    QMetaObject::invokeMethod(this, "s_showQueuedMessages", Qt::QueuedConnection);
}

void DesktopHost::s_showQueuedMessages()
{
    // A box's modal loop runs this slot again for messages queued meanwhile;
    // the loop below shows them once the open box is closed.
    if (showingQueued)
        return;
    showingQueued = true;
    for (;;) {
        Message message;
        {
            const std::lock_guard<std::mutex> hold(queueLock);
            if (queued.empty())
                break;
            message = queued.front();
            queued.pop_front();
        }
        showBox(message);
    }
    showingQueued = false;
}

void DesktopHost::showBox(const Message &message)
{
    if (message.icon == QMessageBox::Critical)
        QMessageBox::critical(mainWindow, message.title, message.text, QMessageBox::Ok);
    else
        QMessageBox::warning(mainWindow, message.title, message.text, QMessageBox::Ok);
}

void DesktopHost::setWindowTitle(const QString &title)
{
    mainWindow->setWindowTitle(title);
}

QSize DesktopHost::availableArea() const
{
    QScreen *screen = QGuiApplication::screenAt(mainWindow->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

void DesktopHost::showWindow(const QRect &geometry)
{
    mainWindow->setGeometry(geometry);
    mainWindow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mainWindow->setFixedSize(geometry.size());
    mainWindow->show();
}

void DesktopHost::createView(const QImage *frameImage, const QPoint &displayOffset, const QSize &viewSize)
{
    frame = frameImage;
    handOver.publish(*frame, frame->rect());   // the view starts with the frame as it is now
    view = new DrawViewClass(&handOver, devicePicture, 1.0, displayOffset.x(), displayOffset.y());
    view->setMouseTracking(true);   // moves arrive with and without a pressed button
    view->setGeometry(QRect(QPoint(0, 0), viewSize));
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    view->setFixedSize(viewSize);
    // setCentralWidget hides the form's placeholder and deletes it later; the
    // main window owns the view from here.
    mainWindow->setCentralWidget(view);
}

void DesktopHost::resizeView(const QSize &size, double zoom)
{
    mainWindow->setFixedSize(size);
    if (!view)
        return;
    view->setFixedSize(size);
    view->zoom = zoom;
    view->repaint();
}

void DesktopHost::requestViewUpdate(const QRegion &changed)
{
    // The caller has drawn the frame and is its only writer, so the copy is
    // whole. The redraw task asks after every pass, also when it drew the
    // same pixels again: that costs a compare of the part drawn, not a copy
    // or a paint.
    if (!view)
        return;
    const QRegion differing = handOver.publish(*frame, changed);
    if (differing.isEmpty())
        return;
    bool queued;
    {
        const std::lock_guard<std::mutex> hold(repaintLock);
        queued = !toRepaint.isEmpty();
        toRepaint += differing;
    }
    // By name, as the messages: the part waits in `toRepaint` for the GUI
    // thread.
    if (!queued)
        QMetaObject::invokeMethod(this, "s_repaint", Qt::QueuedConnection);
}

void DesktopHost::s_repaint()
{
    QRegion part;
    {
        const std::lock_guard<std::mutex> hold(repaintLock);
        part.swap(toRepaint);
    }
    if (view)
        view->updateFramePart(part);
}

} // namespace vela
