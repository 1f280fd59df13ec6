// The panel runtime: one object that owns the whole simulated panel (member
// table, settings, system block, canvas, fonts, pictures, tasks). The host
// program constructs it, starts it, drives it and shuts it down; the
// subsystems add their members and operations here.
#pragma once

#include "data/SystemBlock.h"
#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"
#include "graphics/PanelPicture.h"
#include "graphics/RedrawQueue.h"
#include "package/ScreenRecords.h"
#include "data/Conditions.h"
#include "package/PanelSettings.h"
#include "package/ProjectArchive.h"
#include "data/HostClock.h"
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

    // The renderer. Modes: an object index, DrawMode::refresh, or a full mode.
    void drawLayer(uint32_t layerIndex, uint32_t mode);
    void registerTouchArea(int x1, int y1, int x2, int y2, uint16_t pressId, uint16_t releaseId);
    void clearTouchIds(uint16_t id);
    void clearTouchRect(int x1, int y1, int x2, int y2);
    void cancelTouch();
    // The redraw task's body, and the script entries of a full draw.
    void runRedrawQueue();
    void queueLayerScripts(uint32_t layerIndex);
    // Bounded views of the screen definitions.
    ScreenTables screenTables();
    // The text a value display or system text object shows.
    std::string objectText(const ObjectRecord &record);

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

    // Screen definitions and what the renderer keeps.
    QByteArray stringTable;
    int32_t stringCount = 0;
    QByteArray objectTable;
    QByteArray layerTable;
    int32_t lastLayer = 0;
    QByteArray scriptTable;
    int32_t scriptCount = 0;
    QByteArray scriptCommands;
    RedrawQueue redrawQueue;
    ConditionList conditionList;
    uint8_t popupShown = 0;
    int32_t sampleX = 0;              // the touch task's last touch point [panel px]
    int32_t sampleY = 0;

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
    struct DrawContext;
    struct ObjectBox {
        int x1, y1, x2, y2;   // absolute corners [panel px]
    };
    struct ObjectStep {
        uint32_t records;     // records the object takes (an animation owns its children)
        bool stop;            // the layer loop ends here
    };
    void enterLayer(uint32_t layerIndex, const LayerRecord &layer, uint32_t mode);
    bool showPinPopupFor(uint32_t layerIndex, const LayerRecord &layer);
    void clearFrame(const LayerRecord &layer);
    void centrePopup(const LayerRecord &layer);
    void refreshLayer(uint32_t layerIndex, const LayerRecord &layer);
    void drawRange(uint32_t layer, uint32_t first, uint32_t last);
    void drawObjects(const DrawContext &context);
    ObjectStep drawObject(const DrawContext &context, uint32_t i);
    bool drawByType(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box, uint32_t i,
                    bool shown);
    void drawShape(const ObjectRecord &record, const ObjectBox &box, uint8_t style);
    void setTextLayout(const ObjectRecord &record);
    void drawTextObject(const ObjectRecord &record, const ObjectBox &box);
    void drawValueDisplay(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    void drawClockObject(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    bool regionControl(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box);
    void drawAnimation(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box, uint32_t i,
                       bool shown);
    void appendAnimationCopy(const ObjectRecord &record);
    void stepAnimation(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    void drawAnimationFrame(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box,
                            uint32_t i, uint32_t frame);
    ObjectBox saveRectBox(const DrawContext &context, const ObjectRecord &record) const;
    void restoreSaveRect(const DrawContext &context, const ObjectRecord &record);
    bool touchBox(int x1, int y1, int x2, int y2, ObjectBox *box) const;
    void fillTouchMap(std::vector<uint16_t> &map, const ObjectBox &box, uint16_t id);

    void loadScreenDefinitions();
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
