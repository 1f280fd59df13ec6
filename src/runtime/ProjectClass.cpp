#include "runtime/ProjectClass.h"

#include "package/BlockCodec.h"
#include "package/PreloadList.h"

#include <algorithm>

namespace vela {

const char defaultPackagePath[] = ":/vela/resources/VELAPlay.dat";
const char clickSoundPath[] = ":/vela/resources/click.ogg";
const char workingSamplingFile[] = "sampling.dat";

namespace {

constexpr uint32_t startColour = 0xFF000080;        // the frame's first colour, under the progress lines
constexpr int progressX = 2;
constexpr int progressY = 26;
constexpr int progressNameWidth = 31;               // preload names are padded to this [characters]
constexpr int32_t bytesPerPixel = 4;

// The fixed status figures: utilisation, temperature and the storage areas.
constexpr uint32_t utilisationTenthsValue = 5;
constexpr uint32_t temperatureValue = 53;
constexpr uint32_t storageFigureValues[12] = {1031168, 216064, 815104, 1007, 211, 796,
                                              219136, 23552, 195584, 214, 23, 191};

QByteArray paddedName(const QByteArray &name)
{
    return name.leftJustified(progressNameWidth, ' ', true);
}

} // namespace

LoadProblem openPackage(const QByteArray &package, ProjectArchive *archive, PanelSettings *settings)
{
    const QString broken = packageStatusText(PackageStatus::Broken);
    if (package.isEmpty())
        return {packageStatusText(PackageStatus::NotFound), QStringLiteral("the file is empty")};
    const QByteArray unpacked = BlockCodec::unpackBlock(package);
    // Only a block that does not unpack is "not found"; one that unpacks to
    // nothing lacks the archive's magic and is broken.
    if (unpacked.isNull())
        return {packageStatusText(PackageStatus::NotFound),
                QStringLiteral("not a project package (no packed block that unpacks)")};
    switch (archive->parse(unpacked)) {
    case PackageStatus::Loaded:
        break;
    case PackageStatus::NoEndMarker:
        return {QString(), QStringLiteral("the archive has no end marker")};
    default:
        return {broken, QStringLiteral("the archive is broken (its header or member table runs past its end "
                                       "or breaks a limit)")};
    }
    const MemberView member = archive->findMember(QStringLiteral("settings.dat"));
    if (!settings->load(member.data, member.size))
        return {QString(), QStringLiteral("settings.dat is missing or not %1 bytes").arg(settingsMemberSize)};
    // A frame that no panel has, or that memory cannot hold, is a broken
    // package.
    if (!panelSizeAllowed(*settings))
        return {broken, QStringLiteral("the panel is %1 x %2 pixels; the player takes 1 to %3 a side and at "
                                       "most %4 in all")
                            .arg(settings->panelWidth()).arg(settings->panelHeight())
                            .arg(maxPanelSide).arg(maxPanelPixels)};
    return {};
}

ProjectClass::ProjectClass(PanelHost *host, const HostClock *clock, QSize devicePictureSize,
                           const QByteArray &package)
    : host(host), clock(clock), devicePictureSize(devicePictureSize)
{
    PanelSettings settings;
    loadProblem_ = openPackage(package, &archive, &settings);
    if (!loadProblem_.none()) {
        // Checked before the window shows.
        host->reportLoadProblem(loadProblem_.text, loadProblem_.reason);
        return;
    }
    const DeviceModel model = chooseModel(settings);
    if (model.modelIndex >= 0)
        host->setWindowTitle(model.title);
    offsetX = model.displayOffsetX;
    offsetY = model.displayOffsetY;
    host->showWindow(placeWindow(host->availableArea(), devicePictureSize));
    packageLoaded = true;
}

ProjectClass::~ProjectClass() = default;

void ProjectClass::start(std::optional<uint32_t> firstLayer)
{
    if (!packageLoaded || running())
        return;
    if (!buildPanel())
        return;
    PanelContext &panel = *context_;
    host->createView(&frame, QPoint(offsetX, offsetY), zoomedSize());
    panel.canvas.clear(startColour);
    createTouchUnits();

    loadFont(archive, QString::fromLatin1(systemFontPath), &graphics_->systemFont);
    const QByteArray click = readMember(QString::fromLatin1(clickSoundPath));
    sound_->loadClick(click);
    panel.canvas.font = &graphics_->systemFont;
    drawProgress(progressX, 2, "Please wait while loading firmware... ");

    preload();
    tables_->countMembers(archive.memberNames);
    savers_ = std::make_unique<ScreenSavers>(panel, idle, tables_->saverFileCount());
    loadScreenDefinitions();
    loadBackground(archive, panel.settings.backgroundNumber(), panel.settings.backgroundCount(),
                   &panel.backgroundPicture);
    loadScripts();
    loadAlarms();

    datapoints_->loadDatapoints(archive);
    drawProgress(progressX, progressY, "Created Datapoints                   ");
    loadTimePrograms();
    samplings_->loadSamplings(readMember(QStringLiteral("sampling.dat")));
    drawProgress(progressX, progressY, "Created Samplings                    ");

    panel.systemBlock.setClock(clock->localNow());
    panel.projectReady = true;
    datapoints_->applyRawDefaults();
    scripts_->primeScripts();

    // With both LON bits the priming runs twice; the second run counts only.
    const uint32_t protocolFlags = panel.settings.protocolFlags();
    drawProgress(progressX, progressY, "Starting LON FT                          ");
    if (protocolFlags & ProtocolFlag::lonFt)
        datapoints_->primeLonDatapoints();
    drawProgress(progressX, progressY, "Starting LON IP                          ");
    if (protocolFlags & ProtocolFlag::lonIp)
        datapoints_->primeLonDatapoints();
    drawProgress(progressX, progressY, "Running VelaPanel Screens                 ");

    scheduler.reset();
    createPanelTasks();
    if (tables_->alarmCount() != 0)
        alarming_->initAlarms();
    const bool resumes = firstLayer && *firstLayer < tables_->screens().layerCount();
    panel.redrawQueue.post(resumes ? *firstLayer : panel.settings.startScreen(), DrawMode::full);
    copySettingsToSystemBlock();
}

// The settings block (read again, as the constructor did), the context with
// its system block and canvas, the touch maps, the (empty) project tables
// and graphics, the mixer (the alarm bar beeps with it), the alarming unit
// and its views, the navigator, the datapoints, the event performer, the
// (empty) time programs and samplings, the trend views, the renderer, and
// the handlers of the task types.
bool ProjectClass::buildPanel()
{
    const MemberView member = findMember(QStringLiteral("settings.dat"));
    PanelSettings settings;
    if (!settings.load(member.data, member.size))
        return false;
    try {
        context_ = std::make_unique<PanelContext>(archive, *clock, settings);
        touch_ = std::make_unique<TouchMaps>(context_->systemBlock, context_->panelWidth, context_->panelHeight);
    } catch (const std::bad_alloc &) {
        touch_.reset();
        context_.reset();
        host->reportError(errorTitle(), packageStatusText(PackageStatus::Broken));
        return false;
    }
    tables_ = std::make_unique<ProjectTables>();
    graphics_ = std::make_unique<PreloadedGraphics>();
    idle = IdleState();
    createSound();
    alarming_ = std::make_unique<Alarming>(*tables_, context_->systemBlock, context_->settings, *clock, trace);
    alarmViews_ = std::make_unique<AlarmViews>(*context_, *graphics_, *touch_, *alarming_, *tables_, *sound_);
    navigator_ = std::make_unique<ScreenNavigator>(*context_, *tables_, *touch_);
    datapoints_ = std::make_unique<Datapoints>(context_->systemBlock, context_->settings, trace);
    eventPerformer_ = std::make_unique<EventPerformer>(context_->systemBlock, *tables_, *navigator_, *datapoints_,
                                                       idle);
    timePrograms_ = std::make_unique<TimePrograms>(context_->systemBlock, *tables_, *datapoints_, *eventPerformer_, trace);
    samplings_ = std::make_unique<Samplings>(context_->systemBlock, *clock, QString::fromLatin1(workingSamplingFile),
                                             trace);
    trends_ = std::make_unique<TrendViews>(*context_, *tables_, graphics_->systemFont, *touch_, samplings_->states());
    renderer_ = std::make_unique<Renderer>(*context_, *tables_, *graphics_, *timePrograms_, *touch_, *navigator_,
                                           *alarming_, *alarmViews_, idle, *trends_);
    navigator_->drawWith(*renderer_);
    setTaskHandlers();
    context_->requestViewUpdate = [this] { requestViewUpdate(); };
    context_->trace = trace;
    frame = QImage(reinterpret_cast<uchar *>(context_->canvas.frameBuffer()), context_->panelWidth,
                   context_->panelHeight, context_->panelWidth * bytesPerPixel, QImage::Format_RGB32);
    return true;
}

void ProjectClass::createSound()
{
    sound_ = std::make_unique<SoundClass>(context_->systemBlock, trace,
                                          [this](const QString &text) { host->reportError(errorTitle(), text); });
}

// The screen actions and the touch task, once the mixer they click with is
// there. The touch maps, the pressed and lock bits, the delayed actions and
// the touch task's bookkeeping all start clear: they are new.
void ProjectClass::createTouchUnits()
{
    alarmKeys_ = std::make_unique<AlarmKeys>(*context_, *tables_, *navigator_, *renderer_, *alarming_);
    editorKeys_ = std::make_unique<EditorKeys>(*context_, *tables_, *timePrograms_, *navigator_, *renderer_);
    screenActions_ = std::make_unique<ScreenActions>(*context_, *tables_, *navigator_, *datapoints_, *eventPerformer_,
                                                     *sound_, *alarmKeys_, *editorKeys_, *samplings_);
    touchTask_ = std::make_unique<TouchTask>(*context_, *tables_, *touch_, *renderer_, *navigator_, *screenActions_,
                                             *datapoints_, *sound_, idle, alarming_->barState(), *trends_);
    TickWakeUps &wakeUps = *this;
    tick_ = std::make_unique<SystemTick>(*context_, *tables_, *navigator_, idle, alarming_->barState(), wakeUps);
    delayedTask_ = std::make_unique<DelayedActionTask>(*context_, *tables_, *touchTask_, *datapoints_);
}

// The schedules run half a second after the minute turns, when the project
// has them; after a jump of the host clock they catch up.
void ProjectClass::minuteTurned(bool clockJumped)
{
    if (clockJumped)
        timePrograms_->requestCatchUp();
    setTaskTiming(scheduleTaskHandle, 500, 0);
}

void ProjectClass::delayedActionsWaiting()
{
    setTaskTiming(delayedTaskHandle, 10, 0);
}

// Once the saver has ended (and freed its buffers), its task stops and the
// redraw task runs every 150 ms again.
void ProjectClass::runScreenSaverTask()
{
    if (savers_->runScreenSaver())
        return;
    stopTask(periodicTaskHandle);
    setTaskTiming(redrawTaskHandle, 150, 150);
}

void ProjectClass::preload()
{
    PreloadedGraphics &graphics = *graphics_;
    const PreloadList list = readPreloadList(findMember(QStringLiteral("preload.dat")));
    for (int i = 0; i < list.fonts.size(); ++i) {
        const QByteArray &name = list.fonts[i];
        if (loadFontSlot(archive, QString::fromLatin1(name), graphics.systemFont, &graphics.fontTable[size_t(i)]))
            drawProgress(progressX, progressY, paddedName(name).constData());
    }
    for (int i = 0; i < list.pictures.size(); ++i) {
        const QByteArray &name = list.pictures[i];
        loadPicture(archive, QString::fromLatin1(name), &(*graphics.pictureTable)[size_t(i)]);
        drawProgress(progressX, progressY, paddedName(name).constData());
    }
    for (int i = 0; i < list.sounds.size(); ++i) {
        const QByteArray &name = list.sounds[i];
        if (name.isEmpty())
            continue;   // a name too long for the list: no member, as for fonts and pictures
        const MemberView member = findMember(QString::fromLatin1(name));
        if (sound_->loadSound(reinterpret_cast<const char *>(member.data), int64_t(member.size), i) == 0)
            drawProgress(progressX, progressY, paddedName(name).constData());
    }
}

void ProjectClass::loadScreenDefinitions()
{
    tables_->loadStrings(readPackedMember(QStringLiteral("strings.dat")));
    drawProgress(progressX, progressY, "String definitions");
    tables_->loadObjects(readPackedMember(QStringLiteral("objects.dat")));
    drawProgress(progressX, progressY, "Object definitions");
    tables_->loadLayers(readMember(QStringLiteral("layers.dat")));
    drawProgress(progressX, progressY, "Layer definitions ");
}

void ProjectClass::loadScripts()
{
    tables_->loadScripts(readPackedMember(QStringLiteral("script.dat")),
                         readPackedMember(QStringLiteral("scriptcmd.dat")));
    // The engine keeps pointers into both tables, which are not loaded again
    // until shutdown.
    scriptEffects_ = std::make_unique<PanelScriptEffects>(*context_, *navigator_, *sound_);
    const ScriptBytes scripts = tables_->runtimeScripts();
    scripts_ = std::make_unique<ScriptEngine>(scripts.headers, scripts.headerBytes, scripts.commands,
                                              scripts.commandBytes, context_->systemBlock, *scriptEffects_, trace);
    drawProgress(progressX, progressY, "Script definitions ");
}

void ProjectClass::loadAlarms()
{
    tables_->loadAlarms(readPackedMember(QStringLiteral("alarming.dat")));
    drawProgress(progressX, progressY, "Alarming definitions ");
}

// Calendars, events and schedules, in this order (calendar.dat and
// schedule.dat are stored as they are, events.dat packed).
void ProjectClass::loadTimePrograms()
{
    timePrograms_->loadCalendars(readMember(QStringLiteral("calendar.dat")));
    tables_->loadEvents(readPackedMember(QStringLiteral("events.dat")));
    timePrograms_->loadSchedules(readMember(QStringLiteral("schedule.dat")));
    drawProgress(progressX, progressY, "Created Schedules                   ");
}

// The touch task re-arms itself with the one-shot delay each run returns.
// A redraw pass that starts a screen saver has the saver task run every
// 50 ms, 10 ms from now, and slows itself to 250 ms meanwhile.
void ProjectClass::setTaskHandlers()
{
    taskHandlers = {};
    taskHandlers[size_t(TaskType::touch)] = [this] { setTaskTiming(touchTaskHandle, touchTask_->run(), 0); };
    taskHandlers[size_t(TaskType::redraw)] = [this] {
        if (skipRepeats && renderer_->passRepeats()) {
            renderer_->repeatPass();
            return;
        }
        if (renderer_->runRedrawQueue(*scripts_)) {
            setTaskTiming(periodicTaskHandle, 10, 50);
            setTaskTiming(redrawTaskHandle, 250, 250);
        }
    };
    taskHandlers[size_t(TaskType::periodic)] = [this] { runScreenSaverTask(); };
    taskHandlers[size_t(TaskType::tick)] = [this] { tick_->run(); };
    taskHandlers[size_t(TaskType::delayedActions)] = [this] { delayedTask_->run(); };
    taskHandlers[size_t(TaskType::schedules)] = [this] { timePrograms_->runSchedules(); };
    taskHandlers[size_t(TaskType::sampling)] = [this] {
        if (samplings_->runSamplings())
            panelChanged();
    };
}

void ProjectClass::createPanelTasks()
{
    touchTaskHandle = createTask(TaskType::touch, 255, false);
    setTaskTiming(touchTaskHandle, 500, 0);
    tickTaskHandle = createTask(TaskType::tick, 255, true);
    setTaskTiming(tickTaskHandle, 1000, 1000);
    redrawTaskHandle = createTask(TaskType::redraw, 128, false);
    setTaskTiming(redrawTaskHandle, 150, 150);
    if (context_->projectReady) {
        periodicTaskHandle = createTask(TaskType::periodic, 80, false);
        if (timePrograms_->scheduleCount() != 0) {
            scheduleTaskHandle = createTask(TaskType::schedules, 128, true);
            setTaskTiming(scheduleTaskHandle, 1000, 0);
        }
        delayedTaskHandle = createTask(TaskType::delayedActions, 160, true);
        if (samplings_->samplingCount() != 0)
            setTaskTiming(createTask(TaskType::sampling, 128, false), 5000, 750);
    }
}

void ProjectClass::copySettingsToSystemBlock()
{
    const PanelSettings &settings = context_->settings;
    SystemBlock &block = context_->systemBlock;
    block.setU32(SystemAddress::selectedBackground, settings.backgroundNumber());
    block.setU32(SystemAddress::runState, settings.runState());
    block.setU32(SystemAddress::level1, settings.level1());
    block.setU32(SystemAddress::standbyLevel, settings.standbyLevel());
    block.setU32(SystemAddress::statusSetting, settings.statusSetting());
    if (settings.panelFlags() & PanelFlag::soundEnabled)
        block.setU32(SystemAddress::statusFlags, block.u32(SystemAddress::statusFlags) | StatusFlag::soundEnabled);
    block.setU32(SystemAddress::utilisationTenths, utilisationTenthsValue);
    block.setU32(SystemAddress::temperature, temperatureValue);
    for (uint32_t k = 0; k < 12; ++k)
        block.setU32(SystemAddress::storageFigures + 4 * k, storageFigureValues[k]);
}

int32_t ProjectClass::sweepsUntilNeeded() const
{
    TaskTypes resting;
    if (touchTask_ && touchTask_->resting())
        resting.set(size_t(TaskType::touch));
    if (redrawRests())
        resting.set(size_t(TaskType::redraw));
    if (samplings_ && samplings_->restingFor(samplingRestMargin))
        resting.set(size_t(TaskType::sampling));
    if (!skipRepeats)
        return scheduler.sweepsUntilDue(resting);
    // What the tick, the schedules and the samplings change shows at the
    // next redraw pass: their runs wait for it, and the host wakes once.
    const TaskTypes waiting =
        TaskTypes().set(size_t(TaskType::tick)).set(size_t(TaskType::schedules)).set(size_t(TaskType::sampling))
        & ~resting;
    const int32_t prompt = scheduler.sweepsUntilDue(resting | waiting);
    const int32_t waited = atNextRedraw(scheduler.sweepsUntilDue(~waiting));
    return prompt < 0 || (waited >= 0 && waited < prompt) ? waited : prompt;
}

// The first run of the redraw task at or after `sweeps` (-1: none), in
// sweeps from now; `sweeps` itself while the redraw task is not periodic.
int32_t ProjectClass::atNextRedraw(int32_t sweeps) const
{
    const TaskSlot redraw = scheduler.slotByHandle(redrawTaskHandle);
    const int32_t next = scheduler.sweepsUntilDue(~TaskTypes().set(size_t(TaskType::redraw)));
    if (sweeps < 0 || next < 0 || redraw.period <= 0)
        return sweeps;
    if (sweeps <= next)
        return next;
    const int32_t period = std::max(1, redraw.period / TaskScheduler::tickMs);
    return next + (sweeps - next + period - 1) / period * period;
}

// While a sound plays, its end changes the status word at a task run: the
// passes then run in time to show it.
bool ProjectClass::redrawRests() const
{
    return skipRepeats && renderer_ && renderer_->passRepeats()
        && !(context_->systemBlock.u32(SystemAddress::statusFlags) & StatusFlag::soundActive);
}

void ProjectClass::panelChanged()
{
    if (renderer_)
        renderer_->forgetPass();
}

void ProjectClass::runTask(TaskType type)
{
    if (!running())
        return;
    // The output's thread never writes the system block. A resting touch
    // task's run only re-arms it, and the sampling task tells when it stored
    // a row; any other run may change what a redraw pass shows.
    const bool mirrored = sound_->mirrorSoundActive();
    const bool touchResting = type == TaskType::touch && touchTask_ && touchTask_->resting();
    if (mirrored || (type != TaskType::redraw && type != TaskType::sampling && !touchResting))
        panelChanged();
    const size_t index = size_t(type);
    if (index < taskHandlers.size() && taskHandlers[index])
        taskHandlers[index]();
}

void ProjectClass::shutdown()
{
    scheduler.reset();
    taskHandlers = {};
    // Each unit goes before those it was handed.
    savers_.reset();
    scripts_.reset();
    scriptEffects_.reset();
    delayedTask_.reset();
    tick_.reset();
    touchTask_.reset();
    screenActions_.reset();
    editorKeys_.reset();
    alarmKeys_.reset();
    renderer_.reset();
    trends_.reset();
    samplings_.reset();
    timePrograms_.reset();
    eventPerformer_.reset();
    alarmViews_.reset();
    alarming_.reset();
    sound_.reset();
    navigator_.reset();
    graphics_.reset();
    tables_.reset();
    touch_.reset();
    frame = QImage();    // before the canvas frees the buffer it wraps
    datapoints_.reset();
    context_.reset();
}

void ProjectClass::drawProgress(int x, int y, const char *text)
{
    context_->canvas.drawText(x, y, text);
    requestViewUpdate();
}

void ProjectClass::requestViewUpdate()
{
    QRegion changed;
    for (const PanelCanvas::Changed &band : context_->canvas.takeChanged())
        changed += QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom));
    host->requestViewUpdate(changed);
}

QSize ProjectClass::zoomedSize() const
{
    return QSize(int(devicePictureSize.width() * zoom), int(devicePictureSize.height() * zoom));
}

void ProjectClass::zoomIn()
{
    const auto next = std::find_if(std::begin(zoomSteps), std::end(zoomSteps), [this](double step) { return step > zoom; });
    applyZoom(next == std::end(zoomSteps) ? zoom : *next);
}

void ProjectClass::zoomOut()
{
    const auto below = std::find_if(std::rbegin(zoomSteps), std::rend(zoomSteps), [this](double step) { return step < zoom; });
    applyZoom(below == std::rend(zoomSteps) ? zoom : *below);
}

void ProjectClass::setZoom(double newZoom)
{
    const double bounded = std::clamp(newZoom, minZoom, std::end(zoomSteps)[-1]);
    if (running()) {
        applyZoom(bounded);
    } else if (packageLoaded) {
        // Before start: the window the constructor showed is placed anew at
        // its zoomed size, and start makes the view at that size.
        zoom = bounded;
        host->showWindow(placeWindow(host->availableArea(), zoomedSize()));
    }
}

void ProjectClass::applyZoom(double newZoom)
{
    zoom = newZoom;
    host->resizeView(zoomedSize(), zoom);
}

} // namespace vela
