// The panel runtime: one object that owns the whole simulated panel (member
// table, settings, system block, canvas, fonts, pictures, tasks). The host
// program constructs it, starts it, drives it and shuts it down; the
// subsystems add their members and operations here.
#pragma once

#include "data/SystemBlock.h"
#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"
#include "graphics/PanelPicture.h"
#include "package/PanelSettings.h"
#include "package/ProjectArchive.h"
#include "runtime/HostClock.h"
#include "runtime/PanelHost.h"
#include "runtime/TaskScheduler.h"

#include <QImage>
#include <QObject>
#include <atomic>
#include <memory>
#include <vector>

class QMouseEvent;
class QTimer;

namespace vela {

// The package the player carries in its resources.
extern const char defaultPackagePath[];   // ":/vela/resources/VELAPlay.dat"

class ProjectClass : public QObject, public TaskRunner {
    Q_OBJECT

public:
    // Threaded: start() runs the worker thread and the 10 ms timer, as the
    // desktop player needs. Lockstep: the caller drives timerTick() and
    // runPass() itself (headless runs and tests).
    enum class Drive { Threaded, Lockstep };

    // Reads the package and the settings block, titles, places and shows the
    // window through the host. Never throws; isReady() tells the result.
    ProjectClass(PanelHost *host, const QImage *devicePicture, const HostClock *clock,
                 Drive drive = Drive::Threaded, const QString &packagePath = QString::fromLatin1(defaultPackagePath));
    ~ProjectClass() override;

    bool isReady() const { return packageLoaded; }
    void start();
    void shutdown();
    void zoomIn();
    void zoomOut();

    // Member access (the member table's own operations).
    MemberView findMember(const QString &name) const { return archive.findMember(name); }
    QByteArray readPackedMember(const QString &name) const { return archive.readPackedMember(name); }
    QByteArray readMember(const QString &name) const { return archive.readMember(name); }

    // Tasks. createTask also starts the 10 ms system timer on its first call
    // when the runtime drives itself.
    int32_t createTask(int32_t type, int32_t priority, bool accumulate);
    void setTaskTiming(int32_t handle, int32_t countdown, int32_t period) { scheduler.setTaskTiming(handle, countdown, period); }
    void stopTask(int32_t handle) { scheduler.stopTask(handle); }
    // Lockstep driving: every 10 ms of panel time, timerTick() then runPass().
    void timerTick() { scheduler.timerTick(); }
    bool runPass() { return scheduler.runPass(*this); }
    void runTask(int32_t taskType) override;

    void requestViewUpdate();
    // Draws one start-up progress line with the system font.
    void drawProgress(int x, int y, const char *text);

public slots:
    void s_sysThread();
    void s_touchPressed(QMouseEvent *event);
    void s_touchReleased(QMouseEvent *event);
    void s_touchMoved(QMouseEvent *event);

public:
    PanelHost *host;
    const QImage *devicePicture;
    const HostClock *clock;
    Drive drive;

    // Construction.
    ProjectArchive archive;           // memberNames, memberData, memberCount
    bool packageLoaded = false;
    double zoomFactor = 1.0;
    int32_t displayOffsetX = 0;       // frame buffer position in the device picture [px, unzoomed]
    int32_t displayOffsetY = 0;

    // Start-up.
    std::unique_ptr<SystemBlock> systemBlock;
    PanelSettings settings;
    int32_t panelWidth = 0;
    int32_t panelHeight = 0;
    int32_t bytesPerPixel = 4;
    int32_t currentLayer = 0;
    int32_t grantedAccessLevel = 0;
    std::vector<uint16_t> hitMap;     // touch identifier per panel pixel
    std::vector<uint16_t> releaseMap;
    std::unique_ptr<PanelCanvas> canvas;
    QImage frameImage;                // over the canvas frame buffer, no copy
    PanelFont systemFont;
    std::vector<PanelFont> fontTable;          // 256 slots
    std::unique_ptr<PictureTable> pictureTable;   // 2048 slots
    PanelPicture backgroundPicture;
    int32_t pictureFileCount = 0;
    int32_t fontFileCount = 0;
    int32_t saverFileCount = 0;
    bool projectReady = false;

    // Scheduler.
    TaskScheduler scheduler;
    QTimer *sysTimer = nullptr;
    bool timerStarted = false;
    VELAThread *schedulerThread = nullptr;
    int32_t touchTaskHandle = -1;
    int32_t tickTaskHandle = -1;
    int32_t redrawTaskHandle = -1;
    int32_t periodicTaskHandle = -1;
    int32_t scheduleTaskHandle = -1;
    int32_t delayedTaskHandle = -1;
    int32_t samplingTaskHandle = -1;

    // Touch state, written on the GUI thread, read by the touch task.
    std::atomic<bool> touchDown{false};
    std::atomic<int32_t> touchX{0};
    std::atomic<int32_t> touchY{0};

private:
    bool readSettings();
    void preload();
    void countMembers();
    void createPanelTasks();
    void writeDatapointFigures();
    void copySettingsToSystemBlock();
    QSize zoomedSize() const;
    void applyZoom(double zoom);
};

} // namespace vela
