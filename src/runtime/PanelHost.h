// What the runtime asks of the program that hosts it: the desktop player
// answers with widgets, the headless runner with stderr and no-ops. The core
// never touches a widget, a message box or the wall clock itself.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

namespace vela {

// The title of every message box the player shows.
inline QString errorTitle()
{
    return QStringLiteral("VELAPlay Error");
}

class PanelHost {
public:
    virtual ~PanelHost() = default;

    // A critical message with one OK button (or a line on stderr). Callable
    // from any thread; the worker never waits for the message box.
    virtual void reportError(const QString &title, const QString &text) = 0;
    // The package did not load: `text` is the box's text (empty when the
    // player ends without a message), `reason` says why in a few words. By
    // default the text goes to reportError; the desktop player reports it
    // itself, with the file's path.
    virtual void reportLoadProblem(const QString &text, const QString &reason)
    {
        Q_UNUSED(reason);
        if (!text.isEmpty())
            reportError(errorTitle(), text);
    }
    virtual void setWindowTitle(const QString &title) = 0;
    // The available area of the screen that holds the main window.
    virtual QSize availableArea() const = 0;
    // Gives the main window this geometry as its fixed size and shows it.
    virtual void showWindow(const QRect &geometry) = 0;
    // Creates the panel view over `frame` at the display offset, sized
    // `viewSize`, and makes it the main window's central widget. Touches come
    // back through the host program, which turns the view's mouse positions
    // into panel pixels.
    virtual void createView(const QImage *frame, const QPoint &displayOffset, const QSize &viewSize) = 0;
    // Gives the main window and then the view the fixed size `size` and the
    // view the zoom `zoom`.
    virtual void resizeView(const QSize &size, double zoom) = 0;
    // A pass has finished drawing: called by the thread that drew (the
    // worker, or the GUI thread during start-up) while the frame is whole.
    // `changed` holds every pixel drawn since the request before (in frame
    // pixels; empty when nothing was drawn). The host takes the frame as it
    // is now; the view shows it by a deferred repaint, never the buffer that
    // a later pass draws into.
    virtual void requestViewUpdate(const QRegion &changed) = 0;
};

} // namespace vela
