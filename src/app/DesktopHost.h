// The desktop player's answer to what the runtime asks of its host: message
// boxes, the main window's title and geometry, and the panel view. The view's
// mouse signals go to the touch slots of the panel's driver (PanelDriver),
// which connects them itself. A repaint request hands the finished frame over
// to the view (FrameHandOver) and queues the view's update.
#pragma once

#include "FrameHandOver.h"
#include "runtime/PanelHost.h"

class QMainWindow;

namespace vela {

class DrawViewClass;

class DesktopHost : public PanelHost {
public:
    // `devicePicture` is the picture the view frames the panel with; neither
    // pointer is owned.
    DesktopHost(QMainWindow *mainWindow, const QImage *devicePicture);

    DrawViewClass *panelView() const { return view; }

    void reportError(const QString &title, const QString &text) override;
    // A modal warning with one OK button ("Audio output not supported!").
    void reportWarning(const QString &title, const QString &text);
    void setWindowTitle(const QString &title) override;
    QSize availableArea() const override;
    void showWindow(const QRect &geometry) override;
    void createView(const QImage *frame, const QPoint &displayOffset, const QSize &viewSize) override;
    void resizeView(const QSize &size, double zoom) override;
    // Called by the thread that drew the frame, once a pass is complete.
    void requestViewUpdate() override;

private:
    QMainWindow *mainWindow;
    const QImage *devicePicture;
    const QImage *frame = nullptr;   // the runtime's image over the frame buffer
    DrawViewClass *view = nullptr;   // owned by the main window as its central widget
    FrameHandOver handOver;
};

} // namespace vela
