// The panel runtime: the façade that composes the panel's units. It reads
// the package and the settings block (construction), builds the context and
// the units and loads the project in a fixed order (start), dispatches the
// task types to their units, and releases everything again (shutdown). The
// host gives it the package bytes, panel-pixel touches and time, and drives
// timerTick and runPass; it never creates a thread or a timer itself.
#pragma once

#include "audio/SoundClass.h"
#include "data/Alarming.h"
#include "data/Datapoints.h"
#include "data/HostClock.h"
#include "data/IdleState.h"
#include "data/Samplings.h"
#include "data/ScriptEngine.h"
#include "graphics/AlarmViews.h"
#include "data/TimePrograms.h"
#include "graphics/PanelContext.h"
#include "graphics/PanelScriptEffects.h"
#include "graphics/PreloadedGraphics.h"
#include "graphics/Renderer.h"
#include "graphics/ScreenSavers.h"
#include "graphics/TrendViews.h"
#include "package/ProjectArchive.h"
#include "package/ProjectTables.h"
#include "runtime/PanelHost.h"
#include "runtime/TaskScheduler.h"
#include "touch/AlarmKeys.h"
#include "touch/DelayedActionTask.h"
#include "touch/EditorKeys.h"
#include "touch/EventPerformer.h"
#include "touch/ScreenActions.h"
#include "touch/ScreenNavigator.h"
#include "touch/SystemTick.h"
#include "touch/TouchMaps.h"
#include "touch/TouchTask.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vela {

// The package the player carries in its resources.
extern const char defaultPackagePath[];   // ":/vela/resources/VELAPlay.dat"
extern const char clickSoundPath[];       // ":/vela/resources/click.ogg"
// The samplings' definitions that the panel rewrites when its periods change
// (in the working directory, when it is there).
extern const char workingSamplingFile[];  // "sampling.dat"

// Why a package does not load in the player: the text its box shows (empty
// when the player ends without one) and the reason in words. An empty reason
// means the package loads.
struct LoadProblem {
    QString text;
    QString reason;
    bool none() const { return reason.isEmpty(); }
};

// The player's own load of a package (`package` the packed block as read
// from the file): unpacks it, reads its archive and settings block and
// checks the panel size. velapack check runs it too.
LoadProblem openPackage(const QByteArray &package, ProjectArchive *archive, PanelSettings *settings);

// The zoom steps of the window, as a user expects them.
inline constexpr double zoomSteps[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4};
// The smallest zoom fitting a large panel into a small screen may take.
constexpr double minZoom = 0.1;

class ProjectClass : public TaskRunner, private TickWakeUps {
public:
    // Reads the package (`package` holds the packed block as the host read
    // it; a null array means the file could not be read) and the settings
    // block, then titles, places and shows the window through the host.
    // Never throws; isReady() tells the result.
    ProjectClass(PanelHost *host, const HostClock *clock, QSize devicePictureSize, const QByteArray &package);
    ~ProjectClass() override;

    bool isReady() const { return packageLoaded; }
    // Why the package did not load; none() once it did.
    const LoadProblem &loadProblem() const { return loadProblem_; }
    // Attaches a trace (before start) that the units report events to.
    void setTrace(PanelTrace *panelTrace) { trace = panelTrace; }
    // Builds the panel and creates its tasks. A frame too large for memory
    // is a broken package: then running() stays false. The first screen is
    // `firstLayer` when the project has that layer (a reload returns to the
    // layer that was shown), else the settings' start screen.
    void start(std::optional<uint32_t> firstLayer = std::nullopt);
    bool running() const { return context_ != nullptr; }
    // Releases what start built. The host stops driving first (the worker
    // thread has ended).
    void shutdown();
    // The zoom steps of the keys: to the next of zoomSteps above or below
    // the zoom, staying at the ends.
    void zoomIn();
    void zoomOut();
    // Any zoom from minZoom to the last step (fit to screen, a remembered
    // zoom); before start, the window is placed anew at it.
    void setZoom(double newZoom);
    double zoomFactor() const { return zoom; }
    int32_t displayOffsetX() const { return offsetX; }   // [px, unzoomed]
    int32_t displayOffsetY() const { return offsetY; }

    // Driving: every 10 ms of panel time, timerTick() (the system timer) and
    // then runPass() (the worker). runPass returns false once requestStop()
    // was called, and clears the request.
    void timerTick() { scheduler.timerTick(); }
    bool runPass() { return scheduler.runPass(*this); }
    // A host that sleeps between due tasks: one tick of `sweeps` sweeps and
    // the pass it makes due, and how many sweeps make the next task due
    // (TaskScheduler::tick and sweepsUntilDue).
    bool tick(int sweeps) { return scheduler.tick(sweeps, *this); }
    int32_t sweepsUntilDue() const { return scheduler.sweepsUntilDue(); }
    // The same, leaving out the touch task while it rests: its runs then only
    // re-arm it, so a host may make them late, together with the next run
    // that can change something; a touch must wake the host. After
    // skipRepeatedPasses() the redraw task rests as well while a pass would
    // repeat the last one exactly (Renderer::passRepeats), and the tick,
    // schedule and sampling runs wait for the redraw task's next run, which
    // shows what they change. The sampling task rests while no row can be
    // due within samplingRestMargin seconds: a host that sleeps at most
    // 1.5 s at a time makes late runs that store what runs in time would.
    int32_t sweepsUntilNeeded() const;
    static constexpr int64_t samplingRestMargin = 3;   // [s]
    // From now on a redraw pass that would repeat the last one is not run
    // but only counted (Renderer::repeatPass). The caller promises to call
    // panelChanged() after every change it makes to the running panel
    // (touches, written values); the tasks' own runs are seen here.
    void skipRepeatedPasses() { skipRepeats = true; }
    void panelChanged();
    void requestStop() { scheduler.stopRequest = true; }
    // Runs the handler of `type`; a type without one runs nothing.
    void runTask(TaskType type) override;

    // Member access (the member table's own operations).
    MemberView findMember(const QString &name) const { return archive.findMember(name); }
    QByteArray readPackedMember(const QString &name) const { return archive.readPackedMember(name); }
    QByteArray readMember(const QString &name) const { return archive.readMember(name); }

    // Tasks.
    int32_t createTask(TaskType type, int32_t priority, bool accumulate)
    {
        return scheduler.createTask(type, priority, accumulate);
    }
    void setTaskTiming(int32_t handle, int32_t countdown, int32_t period) { scheduler.setTaskTiming(handle, countdown, period); }
    void stopTask(int32_t handle) { scheduler.stopTask(handle); }
    TaskSlot taskSlot(int index) const { return scheduler.slot(index); }
    int taskCount() const { return scheduler.taskCount(); }

    // The units, from start to shutdown (only while running()).
    PanelContext &context() { return *context_; }
    ProjectTables &tables() { return *tables_; }
    const PreloadedGraphics &graphics() { return *graphics_; }
    Renderer &renderer() { return *renderer_; }
    TouchMaps &touch() { return *touch_; }
    ScreenNavigator &navigator() { return *navigator_; }
    TouchTask &touchTask() { return *touchTask_; }
    SystemTick &systemTick() { return *tick_; }
    DelayedActionTask &delayedActionTask() { return *delayedTask_; }
    IdleState &idleState() { return idle; }
    Datapoints &datapoints() { return *datapoints_; }
    SoundClass &sound() { return *sound_; }
    ScriptEngine &scripts() { return *scripts_; }
    Alarming &alarming() { return *alarming_; }
    AlarmViews &alarmViews() { return *alarmViews_; }
    AlarmKeys &alarmKeys() { return *alarmKeys_; }
    EditorKeys &editorKeys() { return *editorKeys_; }
    TimePrograms &timePrograms() { return *timePrograms_; }
    Samplings &samplings() { return *samplings_; }
    EventPerformer &eventPerformer() { return *eventPerformer_; }
    ScreenSavers &screenSavers() { return *savers_; }
    TrendViews &trendViews() { return *trends_; }
    // The run state of the samplings, for scenes that lay out rows directly.
    std::vector<SamplingState> &samplingStates() { return samplings_->sceneStates(); }
    // The frame buffer as an image, without a copy.
    const QImage &frameImage() const { return frame; }

private:
    bool buildPanel();
    void setTaskHandlers();
    void createSound();
    void createTouchUnits();
    void minuteTurned(bool clockJumped) override;
    void delayedActionsWaiting() override;
    void runScreenSaverTask();
    void preload();
    void loadScreenDefinitions();
    void loadScripts();
    void loadAlarms();
    void loadTimePrograms();
    void createPanelTasks();
    void copySettingsToSystemBlock();
    void drawProgress(int x, int y, const char *text);
    // Hands the frame to the host with the part drawn since the last time.
    void requestViewUpdate();
    QSize zoomedSize() const;
    void applyZoom(double newZoom);
    bool redrawRests() const;
    int32_t atNextRedraw(int32_t sweeps) const;

    PanelHost *host;
    const HostClock *clock;
    PanelTrace *trace = nullptr;
    const QSize devicePictureSize;
    ProjectArchive archive;           // memberNames, memberData, memberCount
    bool packageLoaded = false;
    LoadProblem loadProblem_;
    double zoom = 1.0;                // zoomFactor
    int32_t offsetX = 0;              // displayOffsetX, displayOffsetY [px, unzoomed]
    int32_t offsetY = 0;

    TaskScheduler scheduler;
    int32_t touchTaskHandle = -1;
    int32_t tickTaskHandle = -1;
    int32_t redrawTaskHandle = -1;
    int32_t periodicTaskHandle = -1;
    int32_t scheduleTaskHandle = -1;  // -1: the project has no schedules
    int32_t delayedTaskHandle = -1;
    // The handler of each task type, by type; filled where the units are
    // built. A type whose unit does not exist yet has none.
    std::array<std::function<void()>, size_t(lastTaskType) + 1> taskHandlers;
    bool skipRepeats = false;   // skipRepeatedPasses()

    std::unique_ptr<PanelContext> context_;
    std::unique_ptr<ProjectTables> tables_;
    std::unique_ptr<PreloadedGraphics> graphics_;
    std::unique_ptr<Datapoints> datapoints_;
    std::unique_ptr<SoundClass> sound_;
    std::unique_ptr<Alarming> alarming_;
    std::unique_ptr<AlarmViews> alarmViews_;
    std::unique_ptr<AlarmKeys> alarmKeys_;
    std::unique_ptr<EditorKeys> editorKeys_;
    std::unique_ptr<PanelScriptEffects> scriptEffects_;
    std::unique_ptr<ScriptEngine> scripts_;
    std::unique_ptr<EventPerformer> eventPerformer_;
    std::unique_ptr<TimePrograms> timePrograms_;
    std::unique_ptr<Samplings> samplings_;
    std::unique_ptr<TouchMaps> touch_;
    std::unique_ptr<ScreenNavigator> navigator_;
    std::unique_ptr<TrendViews> trends_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<ScreenActions> screenActions_;
    std::unique_ptr<TouchTask> touchTask_;
    std::unique_ptr<SystemTick> tick_;
    std::unique_ptr<DelayedActionTask> delayedTask_;
    std::unique_ptr<ScreenSavers> savers_;
    IdleState idle;                   // counted by the tick, restarted by touches and events
    QImage frame;                     // frameImage, over the canvas frame buffer
};

} // namespace vela
