#include "runtime/ProjectClass.h"

#include "package/BlockCodec.h"
#include "package/PreloadList.h"
#include "package/ScriptRecords.h"

#include <algorithm>

namespace vela {

const char defaultPackagePath[] = ":/vela/resources/VELAPlay.dat";
const char clickSoundPath[] = ":/vela/resources/click.ogg";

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

bool panelSizeAllowed(const PanelSettings &settings)
{
    const int64_t width = settings.panelWidth(), height = settings.panelHeight();
    return width >= 1 && width <= maxPanelSide && height >= 1 && height <= maxPanelSide
        && width * height <= maxPanelPixels;
}

} // namespace

ProjectClass::ProjectClass(PanelHost *host, const HostClock *clock, QSize devicePictureSize,
                           const QByteArray &package)
    : host(host), clock(clock), devicePictureSize(devicePictureSize)
{
    const QByteArray unpacked = BlockCodec::unpackBlock(package);
    const PackageStatus status = unpacked.isEmpty() ? PackageStatus::NotFound : archive.parse(unpacked);
    if (status != PackageStatus::Loaded) {
        const QString text = packageStatusText(status);
        if (!text.isEmpty())
            host->reportError(errorTitle(), text);
        return;
    }
    const MemberView member = findMember(QStringLiteral("settings.dat"));
    PanelSettings settings;
    if (!settings.load(member.data, member.size))
        return;
    // Checked before the window shows: a frame that no panel has, or that
    // memory cannot hold, is a broken package.
    if (!panelSizeAllowed(settings)) {
        host->reportError(errorTitle(), packageStatusText(PackageStatus::Broken));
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

void ProjectClass::start()
{
    if (!packageLoaded || running())
        return;
    if (!buildPanel())
        return;
    PanelContext &panel = *context_;
    host->createView(&frame, QPoint(offsetX, offsetY), zoomedSize());
    panel.canvas.clear(startColour);
    createSound();

    loadFont(archive, QString::fromLatin1(systemFontPath), &panel.systemFont);
    const QByteArray click = readMember(QString::fromLatin1(clickSoundPath));
    sound_->loadSound(click.constData(), click.size(), SoundClass::clickSlot);
    panel.canvas.font = &panel.systemFont;
    drawProgress(progressX, 2, "Please wait while loading firmware... ");

    preload();
    countMembers();
    loadScreenDefinitions();
    loadBackground(archive, panel.settings.backgroundNumber(), panel.settings.backgroundCount(),
                   &panel.backgroundPicture);
    loadScripts();
    loadAlarms();

    datapoints_->loadDatapoints(archive);
    drawProgress(progressX, progressY, "Created Datapoints                   ");
    panel.eventTable = readPackedMember(QStringLiteral("events.dat"));
    drawProgress(progressX, progressY, "Created Schedules                   ");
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
    panel.redrawQueue.post(panel.settings.startScreen(), DrawMode::full);
    copySettingsToSystemBlock();
}

// The settings block (read again, as the constructor did), the context with
// its system block, canvas and tables, the touch maps and the renderer.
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
    // The touch maps, the pressed and lock bits, the delayed actions and the
    // touch task's bookkeeping all start clear: they are new.
    renderer_ = std::make_unique<Renderer>(*context_, *touch_);
    screenActions_ = std::make_unique<ScreenActions>(*context_, *renderer_, *touch_);
    touchTask_ = std::make_unique<TouchTask>(*context_, *touch_, *renderer_, *screenActions_);
    context_->requestViewUpdate = [this] { host->requestViewUpdate(); };
    context_->trace = trace;
    datapoints_ = std::make_unique<Datapoints>(context_->systemBlock, context_->settings, trace);
    context_->datapoints = datapoints_.get();
    frame = QImage(reinterpret_cast<uchar *>(context_->canvas.frameBuffer()), context_->panelWidth,
                   context_->panelHeight, context_->panelWidth * bytesPerPixel, QImage::Format_RGB32);
    return true;
}

void ProjectClass::createSound()
{
    sound_ = std::make_unique<SoundClass>(context_->systemBlock, trace,
                                          [this](const QString &text) { host->reportError(errorTitle(), text); });
    context_->sound = sound_.get();
}

void ProjectClass::preload()
{
    PanelContext &panel = *context_;
    const PreloadList list = readPreloadList(findMember(QStringLiteral("preload.dat")));
    for (int i = 0; i < list.fonts.size(); ++i) {
        const QByteArray &name = list.fonts[i];
        if (loadFontSlot(archive, QString::fromLatin1(name), panel.systemFont, &panel.fontTable[size_t(i)]))
            drawProgress(progressX, progressY, paddedName(name).constData());
    }
    for (int i = 0; i < list.pictures.size(); ++i) {
        const QByteArray &name = list.pictures[i];
        loadPicture(archive, QString::fromLatin1(name), &(*panel.pictureTable)[size_t(i)]);
        drawProgress(progressX, progressY, paddedName(name).constData());
    }
    for (int i = 0; i < list.sounds.size(); ++i) {
        const QByteArray &name = list.sounds[i];
        const MemberView member = findMember(QString::fromLatin1(name));
        if (sound_->loadSound(reinterpret_cast<const char *>(member.data), int64_t(member.size), i) == 0)
            drawProgress(progressX, progressY, paddedName(name).constData());
    }
}

void ProjectClass::loadScreenDefinitions()
{
    PanelContext &panel = *context_;
    panel.stringTable = readPackedMember(QStringLiteral("strings.dat"));
    panel.stringCount = int32_t(panel.stringTable.count('\0'));
    drawProgress(progressX, progressY, "String definitions");
    panel.objectTable = readPackedMember(QStringLiteral("objects.dat"));
    drawProgress(progressX, progressY, "Object definitions");
    panel.layerTable = readMember(QStringLiteral("layers.dat"));
    panel.lastLayer = int32_t(lastLayerFor(size_t(panel.layerTable.size())));
    drawProgress(progressX, progressY, "Layer definitions ");
}

void ProjectClass::loadScripts()
{
    PanelContext &panel = *context_;
    panel.scriptTable = readPackedMember(QStringLiteral("script.dat"));
    panel.scriptCount = int32_t(size_t(panel.scriptTable.size()) / scriptRecordSize);
    panel.scriptCommands = readPackedMember(QStringLiteral("scriptcmd.dat"));
    // The engine keeps pointers into both tables, which stay unchanged (and
    // unshared, so data() does not move them) until shutdown.
    scriptEffects_ = std::make_unique<PanelScriptEffects>(panel, *renderer_);
    scripts_ = std::make_unique<ScriptEngine>(
        reinterpret_cast<uint8_t *>(panel.scriptTable.data()), size_t(panel.scriptTable.size()),
        reinterpret_cast<const uint8_t *>(panel.scriptCommands.constData()), size_t(panel.scriptCommands.size()),
        panel.systemBlock, *scriptEffects_, trace);
    panel.scripts = scripts_.get();
    drawProgress(progressX, progressY, "Script definitions ");
}

void ProjectClass::loadAlarms()
{
    PanelContext &panel = *context_;
    panel.alarmTable = readPackedMember(QStringLiteral("alarming.dat"));
    panel.alarmCount = int32_t(size_t(panel.alarmTable.size()) / alarmRecordSize);
    drawProgress(progressX, progressY, "Alarming definitions ");
}

void ProjectClass::countMembers()
{
    PanelContext &panel = *context_;
    for (const QString &name : archive.memberNames) {
        if (name.contains(QLatin1String(".qvp")))
            ++panel.pictureFileCount;
        else if (name.contains(QLatin1String(".qvf")))
            ++panel.fontFileCount;
        else if (name.contains(QLatin1String(".tsc")))
            ++panel.saverFileCount;
    }
}

void ProjectClass::createPanelTasks()
{
    touchTaskHandle = createTask(1, 255, false);
    setTaskTiming(touchTaskHandle, 500, 0);
    tickTaskHandle = createTask(2, 255, true);
    setTaskTiming(tickTaskHandle, 1000, 1000);
    redrawTaskHandle = createTask(3, 128, false);
    setTaskTiming(redrawTaskHandle, 150, 150);
    if (context_->projectReady) {
        periodicTaskHandle = createTask(4, 80, false);
        delayedTaskHandle = createTask(7, 160, true);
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

void ProjectClass::runTask(int32_t taskType)
{
    // Each panel task's handler is added here by its subsystem; a task whose
    // handler is not built yet runs nothing.
    if (!running())
        return;
    switch (taskType) {
    case 1:
        setTaskTiming(touchTaskHandle, touchTask_->run(), 0);
        break;
    case 3:
        renderer_->runRedrawQueue();
        break;
    default:
        break;
    }
}

void ProjectClass::shutdown()
{
    scheduler.reset();
    if (context_) {
        context_->sound = nullptr;
        context_->scripts = nullptr;
    }
    scripts_.reset();
    scriptEffects_.reset();
    sound_.reset();
    touchTask_.reset();
    screenActions_.reset();
    renderer_.reset();
    touch_.reset();
    frame = QImage();    // before the canvas frees the buffer it wraps
    datapoints_.reset();
    context_.reset();
}

void ProjectClass::drawProgress(int x, int y, const char *text)
{
    context_->canvas.drawText(x, y, text);
    host->requestViewUpdate();
}

QSize ProjectClass::zoomedSize() const
{
    return QSize(int(devicePictureSize.width() * zoom), int(devicePictureSize.height() * zoom));
}

void ProjectClass::zoomIn()
{
    const double steps[] = {0.5, 1, 2, 4};
    const double below[] = {0.5, 1, 2, 4.5};
    for (int k = 0; k < 4; ++k)
        if (zoom < below[k]) {
            applyZoom(steps[k]);
            return;
        }
    applyZoom(zoom);
}

void ProjectClass::zoomOut()
{
    const double steps[] = {2, 1, 0.5, 0.25};
    for (double step : steps)
        if (zoom > step) {
            applyZoom(step);
            return;
        }
    applyZoom(zoom);
}

void ProjectClass::applyZoom(double newZoom)
{
    zoom = newZoom;
    // The view's own zoom stays within 0.25 .. 4.
    host->resizeView(zoomedSize(), zoom < 0.2 ? 0.25 : std::min(zoom, 4.0));
}

} // namespace vela
