// The main window: loads the package and the device picture of its model
// (DeviceFrames.h), creates the panel runtime, shows the about dialog, starts
// the panel and drives it; "+" and "-" (also with Ctrl, and Ctrl with the
// wheel) zoom through zoomSteps, Ctrl+0 is zoom 1, Ctrl+F fits the screen,
// Ctrl+O opens a package (so does a package dropped on the window, and the
// recent ones in the context menu), Escape closes, F12 opens and closes the
// tools window, F3 saves the frame and the device view. With a watch it runs
// the package anew in the same window whenever the file changes.
//
// The window is exactly the device picture at its zoom: no menu bar or
// status bar; the right button (never the finger) opens the context menu.
#pragma once

#include "DesktopHost.h"
#include "EventLog.h"
#include "PanelClock.h"
#include "PanelDriver.h"
#include "SoundOutput.h"
#include "ValueExchange.h"
#include "runtime/ProjectClass.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QMessageBox;
class QTimer;

namespace vela {

class PackageWatcher;
class ToolsWindow;

class VELAPlayClass : public QMainWindow {
    Q_OBJECT

public:
    // `packagePath` names the project package file; empty means the one built
    // into the program's resources.
    explicit VELAPlayClass(const QString &packagePath = QString(), QWidget *parent = nullptr);
    ~VELAPlayClass() override;

    // Where a reloaded package starts: at the layer that was shown, when the
    // new package has it, or afresh at its start screen (velaplay --fresh).
    enum class ReloadStart { shownLayer, startScreen };
    // Reload the package whenever its file changes, once the panel runs
    // (velaplay --watch). Called before start().
    void watchPackage(ReloadStart start = ReloadStart::shownLayer)
    {
        watching = true;
        reloadStart = start;
    }
    // There is no display to show a box on (Qt's offscreen or minimal
    // platform): a failed load is only the line on stderr, and the about
    // dialog, which nobody could close, is left out. Called before start().
    void runWithoutDisplay() { withoutDisplay = true; }
    // Take the user's settings (velaplay does; the tests choose): open at
    // the zoom and place last used for the device picture, else at the
    // largest zoom step that fits the screen's available area; remember
    // them, and the recent packages; show the about dialog at start unless
    // the user turned it off. Called before start().
    void useSettings() { usingSettings = true; }
    // No about dialog at this start (velaplay --no-about).
    void skipAbout() { aboutAtStart = false; }

    // The settings' keys (QSettings, organisation and application
    // "velaplay": ~/.config/velaplay/velaplay.conf).
    static constexpr const char *showAboutKey = "showAbout";
    static constexpr const char *recentKey = "recentPackages";
    static constexpr int maxRecent = 8;
    // The largest zoom step at which `picture` fits `available` with the
    // window's frame, or the zoom that fits when not even the smallest
    // step does.
    static double fittingZoom(const QSize &available, const QSize &picture);

    // The start flow: package, device picture, runtime (which shows this
    // window when the project loads), about dialog, panel start, driver.
    // After a failed load the line `velaplay: FILE: REASON` goes to stderr,
    // the box (with the path and reason as its detail) shows, the window stays
    // hidden and the program ends 200 ms later with status 1.
    void start();

public slots:
    void s_exit();
    // Runs the package file anew when its bytes changed: the running panel
    // stops and the new one starts in this window. A file that does not load
    // leaves the running panel alone and says why (reloadProblem).
    void s_reload();
    // F12: opens the tools window (made on first use), or closes it.
    void s_toggleTools();
    // Runs the package file `path` in this window instead of the one that
    // runs; a file that does not load leaves the running panel and says why.
    // True when it runs.
    bool openPackage(const QString &path);
    // Ctrl+O: a file dialog, then openPackage.
    void s_open();
    void s_fitToScreen();
    // F3: the panel's frame and the device view as PNG files beside the
    // package (PanelShots.h); the status line (and the tools window) tells
    // where.
    void s_shot();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    QImage devicePicture;                   // the model's picture (DeviceFrames.h)
    std::unique_ptr<ProjectClass> project;
    // The panel's audio output, while the panel runs; it goes after the
    // driver, whose worker may still start sounds.
    std::unique_ptr<SoundOutput> soundOutput;
    // From the panel's start until the window closes. Declared after the
    // project, so that it stops driving before the project goes.
    std::unique_ptr<PanelDriver> driver;
    QTimer *exitTimer = nullptr;            // a child, made only after a failed load
    QPointer<QMessageBox> reloadProblem;    // why the last reload failed, while shown
    ToolsWindow *tools = nullptr;           // from the first F12; deleted before the clock and logs
    QLabel *statusLine = nullptr;           // a child over the view's foot, while it says something
    QTimer *statusTimer = nullptr;          // hides the status line

    // A line over the foot of the window for a few seconds.
    void showStatus(const QString &text);

private:
    void setupUi();
    void retranslateUi();
    // Device picture and runtime for `package`; the runtime shows the window
    // when the package loads.
    void createProject(const QByteArray &package);
    // Starts the panel (at `firstLayer` when it has that layer) and what
    // drives it, and the watch when asked for.
    void startPanel(std::optional<uint32_t> firstLayer = std::nullopt);
    // Stops driving and shuts the panel down; the runtime stays. Returns the
    // layer that was shown, when the panel ran.
    std::optional<uint32_t> stopPanel();
    void showReloadProblem(const QString &text);
    // Zoom keys: runs `change` on a ready project and remembers the zoom.
    void zoomBy(void (ProjectClass::*change)());
    void setZoom(double zoom);
    // The remembered zoom and place of the device picture (or the fitting
    // zoom), when using the settings.
    void applyRememberedPlace();
    void rememberPlace() const;
    QString placeKey() const;
    void addRecent(const QString &path) const;
    void reportLoadProblem(const LoadProblem &problem);

    QWidget *centralwidget;            // the form's placeholder until the panel view replaces it
    QGridLayout *gridLayout;
    QString packagePath;
    QByteArray loadedPackage;          // the bytes the panel runs, to skip reloads that change nothing
    bool watching = false;
    ReloadStart reloadStart = ReloadStart::shownLayer;
    bool withoutDisplay = false;
    bool usingSettings = false;
    bool aboutAtStart = true;
    QString deviceKey;                 // the device picture's name: the settings' key of zoom and place
    int exitStatus = 0;                // of the event loop that s_exit ends
    PackageWatcher *watcher = nullptr; // a child, from the first start of the panel
    // The host clock (the computer's until the tools take hold of it), the
    // trace events, and the watch list's way to the system block.
    PanelClock clock;
    EventLog events{&clock};
    ValueExchange values;
    DesktopHost host;
};

} // namespace vela
