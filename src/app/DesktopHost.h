// The desktop player's answer to what the runtime asks of its host: message
// boxes, the main window's title and geometry, and the panel view. The view's
// mouse signals go to the touch slots of the panel's driver (PanelDriver),
// which connects them itself.
//
// Threads: the host lives on the GUI thread, and only that thread touches a
// widget. Errors, warnings and repaint requests may also come from the
// worker: a message from there waits in a queue for the GUI thread, which
// shows it when its event loop runs (the worker goes on at once), and a
// repaint request hands the finished frame over (FrameHandOver) and queues
// the view's update.
#pragma once

#include "FrameHandOver.h"
#include "runtime/PanelHost.h"

#include <QMessageBox>
#include <QObject>
#include <deque>
#include <mutex>

class QMainWindow;

namespace vela {

class DrawViewClass;

class DesktopHost : public QObject, public PanelHost {
    Q_OBJECT

public:
    // `devicePicture` is the picture the view frames the panel with; neither
    // pointer is owned.
    DesktopHost(QMainWindow *mainWindow, const QImage *devicePicture);

    DrawViewClass *panelView() const { return view; }

    // A critical box with one OK button: modal at once on the GUI thread,
    // queued from any other.
    void reportError(const QString &title, const QString &text) override;
    // Nothing: the main window reports a package that did not load itself,
    // with the file's path (VELAPlayClass::start).
    void reportLoadProblem(const QString &, const QString &) override {}
    // The same as a warning box ("Audio output not supported!").
    void reportWarning(const QString &title, const QString &text);
    void setWindowTitle(const QString &title) override;
    QSize availableArea() const override;
    void showWindow(const QRect &geometry) override;
    void createView(const QImage *frame, const QPoint &displayOffset, const QSize &viewSize) override;
    void resizeView(const QSize &size, double zoom) override;
    // Called by the thread that drew the frame, once a pass is complete.
    void requestViewUpdate(const QRegion &changed) override;

private slots:
    // Shows the queued messages one after the other, each modal.
    void s_showQueuedMessages();
    // Repaints the part of the view whose frame pixels changed.
    void s_repaint();

private:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        bool operator==(const Message &other) const
        {
            return icon == other.icon && title == other.title && text == other.text;
        }
    };
    void report(const Message &message);
    void showBox(const Message &message);

    QMainWindow *mainWindow;
    const QImage *devicePicture;
    const QImage *frame = nullptr;   // the runtime's image over the frame buffer
    DrawViewClass *view = nullptr;   // owned by the main window as its central widget
    FrameHandOver handOver;
    // The frame pixels handed over and not yet repainted; written by the
    // drawing thread, taken by the GUI thread.
    std::mutex repaintLock;
    QRegion toRepaint;

    // Messages from other threads, not yet shown. A message that is already
    // waiting is not queued twice, so a sound that fails at every redraw pass
    // cannot pile up boxes while one is open.
    std::mutex queueLock;
    std::deque<Message> queued;
    bool showingQueued = false;      // GUI thread only: a queued box is open
};

} // namespace vela
