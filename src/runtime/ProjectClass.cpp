#include "runtime/ProjectClass.h"

#include <QTimer>
#include <algorithm>
#include <cstring>

namespace vela {

const char defaultPackagePath[] = ":/vela/resources/VELAPlay.dat";

namespace {

constexpr uint32_t startColour = 0xFF000080;        // the frame's first colour, under the progress lines
constexpr int progressX = 2;
constexpr int progressY = 26;
constexpr size_t maxPreloadFonts = 256;
constexpr size_t maxPreloadPictures = 2047;         // slot 2047 is the on-demand scratch slot
constexpr int progressNameWidth = 31;               // preload names are padded to this [characters]
constexpr int maxPanelSide = 8192;                  // [px]; larger frames cannot be genuine

// The fixed status figures: utilisation, temperature and the storage areas.
constexpr uint32_t utilisationTenthsValue = 5;
constexpr uint32_t temperatureValue = 53;
constexpr uint32_t storageFigureValues[12] = {1031168, 216064, 815104, 1007, 211, 796,
                                              219136, 23552, 195584, 214, 23, 191};

// Reads the zero-terminated names of the preload list one after the other.
class PreloadNames {
public:
    PreloadNames(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return pos_ >= size_; }
    // The next name; a name of 32 characters or more reads as empty.
    QByteArray next()
    {
        const uint8_t *start = data_ + pos_;
        const uint8_t *end = std::find(start, data_ + size_, uint8_t(0));
        pos_ += size_t(end - start) + 1;
        if (end - start >= 32)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char *>(start), int(end - start));
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 12;   // after the three counts
};

QByteArray paddedName(const QByteArray &name)
{
    return name.leftJustified(progressNameWidth, ' ', true);
}

} // namespace

ProjectClass::ProjectClass(PanelHost *host, const QImage *devicePicture, const HostClock *clock,
                           Drive drive, const QString &packagePath)
    : host(host), devicePicture(devicePicture), clock(clock), drive(drive)
{
    const PackageStatus status = archive.readPackage(packagePath);
    if (status != PackageStatus::Loaded) {
        const QString text = packageStatusText(status);
        if (!text.isEmpty())
            host->reportError(QStringLiteral("VELAPlay Error"), text);
        return;
    }
    const MemberView member = findMember(QStringLiteral("settings.dat"));
    PanelSettings firstRead;
    if (!firstRead.load(member.data, member.size))
        return;
    const DeviceModel model = chooseModel(firstRead);
    if (model.modelIndex >= 0)
        host->setWindowTitle(model.title);
    displayOffsetX = model.displayOffsetX;
    displayOffsetY = model.displayOffsetY;
    host->showWindow(placeWindow(host->availableArea(), devicePicture->size()));
    packageLoaded = true;
}

ProjectClass::~ProjectClass()
{
    if (schedulerThread)
        shutdown();
}

bool ProjectClass::readSettings()
{
    const MemberView member = findMember(QStringLiteral("settings.dat"));
    if (!settings.load(member.data, member.size))
        return false;
    if (settings.panelWidth() < 1 || settings.panelWidth() > maxPanelSide
        || settings.panelHeight() < 1 || settings.panelHeight() > maxPanelSide) {
        host->reportError(QStringLiteral("VELAPlay Error"), packageStatusText(PackageStatus::Broken));
        return false;
    }
    panelWidth = int32_t(settings.panelWidth());
    panelHeight = int32_t(settings.panelHeight());
    bytesPerPixel = 4;
    currentLayer = 0;
    grantedAccessLevel = 0;
    return true;
}

void ProjectClass::start()
{
    systemBlock = std::make_unique<SystemBlock>();
    if (!readSettings())
        return;
    const size_t pixels = size_t(panelWidth) * size_t(panelHeight);
    hitMap.assign(pixels, 0);
    releaseMap.assign(pixels, 0);

    canvas = std::make_unique<PanelCanvas>(uint32_t(panelWidth), uint32_t(panelHeight), systemBlock->data());
    frameImage = QImage(reinterpret_cast<uchar *>(canvas->frameBuffer()), panelWidth, panelHeight,
                        panelWidth * bytesPerPixel, QImage::Format_RGB32);
    host->createView(&frameImage, QPoint(displayOffsetX, displayOffsetY), zoomedSize());
    canvas->clear(startColour);

    loadFont(archive, QString::fromLatin1(systemFontPath), &systemFont);
    canvas->font = &systemFont;
    drawProgress(progressX, 2, "Please wait while loading firmware... ");

    fontTable.assign(fontSlotCount, PanelFont());
    pictureTable = std::make_unique<PictureTable>();
    preload();
    countMembers();
    loadScreenDefinitions();

    loadBackground(archive, settings.backgroundNumber(), settings.backgroundCount(), &backgroundPicture);

    constexpr int scriptRecordSize = 192;
    scriptTable = readPackedMember(QStringLiteral("script.dat"));
    scriptCount = scriptTable.size() / scriptRecordSize;
    scriptCommands = readPackedMember(QStringLiteral("scriptcmd.dat"));
    drawProgress(progressX, progressY, "Script definitions ");

    writeDatapointFigures();
    drawProgress(progressX, progressY, "Created Datapoints                   ");
    drawProgress(progressX, progressY, "Created Schedules                   ");
    drawProgress(progressX, progressY, "Created Samplings                    ");

    systemBlock->setClock(clock->localNow());
    projectReady = true;

    drawProgress(progressX, progressY, "Starting LON FT                          ");
    drawProgress(progressX, progressY, "Starting LON IP                          ");
    drawProgress(progressX, progressY, "Running VelaPanel Screens                 ");

    if (drive == Drive::Threaded) {
        schedulerThread = new VELAThread(this, this, &scheduler);
        schedulerThread->start(QThread::InheritPriority);
    } else {
        scheduler.reset();
    }
    createPanelTasks();
    redrawQueue.post(settings.startScreen(), DrawMode::full);
    copySettingsToSystemBlock();
}

void ProjectClass::preload()
{
    const MemberView list = findMember(QStringLiteral("preload.dat"));
    if (!list.found() || list.size < 12)
        return;
    uint32_t counts[3];
    std::memcpy(counts, list.data, sizeof counts);
    // A list that ends before its counts say simply ends: the names that are
    // there are loaded, the rest are skipped.
    PreloadNames names(list.data, list.size);
    for (uint32_t i = 0; i < counts[0] && !names.atEnd(); ++i) {
        const QByteArray name = names.next();
        if (i < maxPreloadFonts
            && loadFontSlot(archive, QString::fromLatin1(name), systemFont, &fontTable[i]))
            drawProgress(progressX, progressY, paddedName(name).constData());
    }
    for (uint32_t i = 0; i < counts[1] && !names.atEnd(); ++i) {
        const QByteArray name = names.next();
        if (i >= maxPreloadPictures)
            continue;
        loadPicture(archive, QString::fromLatin1(name), &(*pictureTable)[i]);
        drawProgress(progressX, progressY, paddedName(name).constData());
    }
}

void ProjectClass::loadScreenDefinitions()
{
    stringTable = readPackedMember(QStringLiteral("strings.dat"));
    stringCount = int32_t(stringTable.count('\0'));
    drawProgress(progressX, progressY, "String definitions");
    objectTable = readPackedMember(QStringLiteral("objects.dat"));
    drawProgress(progressX, progressY, "Object definitions");
    layerTable = readMember(QStringLiteral("layers.dat"));
    lastLayer = int32_t(lastLayerFor(size_t(layerTable.size())));
    drawProgress(progressX, progressY, "Layer definitions ");
}

void ProjectClass::countMembers()
{
    for (const QString &name : archive.memberNames) {
        if (name.contains(QLatin1String(".qvp")))
            ++pictureFileCount;
        else if (name.contains(QLatin1String(".qvf")))
            ++fontFileCount;
        else if (name.contains(QLatin1String(".tsc")))
            ++saverFileCount;
    }
}

void ProjectClass::writeDatapointFigures()
{
    systemBlock->setU32(SystemAddress::settingsCopy516, settings.u32(516));
    systemBlock->setU32(SystemAddress::settingsCopy520, settings.u32(520));
    const bool lonFt = settings.protocolFlags() & ProtocolFlag::lonFt;
    const char *transceiver = lonFt ? "FTT-10A" : "ETHERNET PHY";
    systemBlock->setText(SystemAddress::transceiverName, transceiver, 12);
    systemBlock->setU8(SystemAddress::settingsCopy2568, settings.u8(2568));
    systemBlock->setU8(SystemAddress::settingsCopy2696, settings.u8(2696));
}

void ProjectClass::createPanelTasks()
{
    touchTaskHandle = createTask(1, 255, false);
    setTaskTiming(touchTaskHandle, 500, 0);
    tickTaskHandle = createTask(2, 255, true);
    setTaskTiming(tickTaskHandle, 1000, 1000);
    redrawTaskHandle = createTask(3, 128, false);
    setTaskTiming(redrawTaskHandle, 150, 150);
    if (projectReady) {
        periodicTaskHandle = createTask(4, 80, false);
        delayedTaskHandle = createTask(7, 160, true);
    }
}

void ProjectClass::copySettingsToSystemBlock()
{
    SystemBlock &block = *systemBlock;
    block.setU32(SystemAddress::selectedBackground, settings.backgroundNumber());
    block.setU32(SystemAddress::settingsCopy60, settings.u32(60));
    block.setU32(SystemAddress::settingsCopy56, settings.u32(56));
    block.setU32(SystemAddress::settingsCopy64, settings.u32(64));
    block.setU32(SystemAddress::settingsCopy88, settings.u32(88));
    if (settings.panelFlags() & PanelFlag::soundEnabled)
        block.setU32(SystemAddress::statusFlags, block.u32(SystemAddress::statusFlags) | StatusFlag::soundEnabled);
    block.setU32(SystemAddress::utilisationTenths, utilisationTenthsValue);
    block.setU32(SystemAddress::temperature, temperatureValue);
    for (uint32_t k = 0; k < 12; ++k)
        block.setU32(SystemAddress::storageFigures + 4 * k, storageFigureValues[k]);
}

int32_t ProjectClass::createTask(int32_t type, int32_t priority, bool accumulate)
{
    const int32_t handle = scheduler.createTask(type, priority, accumulate);
    if (!timerStarted && drive == Drive::Threaded) {
        sysTimer = new QTimer(this);
        connect(sysTimer, SIGNAL(timeout()), this, SLOT(s_sysThread()));
        sysTimer->setInterval(TaskScheduler::tickMs);
        sysTimer->setSingleShot(false);
        sysTimer->start();
        timerStarted = true;
    }
    return handle;
}

void ProjectClass::runTask(int32_t taskType)
{
    // Each panel task's handler is added here by its subsystem; a task whose
    // handler is not built yet runs nothing.
    switch (taskType) {
    case 3:
        runRedrawQueue();
        break;
    default:
        break;
    }
}

void ProjectClass::s_sysThread()
{
    scheduler.timerTick();
}

void ProjectClass::shutdown()
{
    scheduler.stopRequest = true;
    delete sysTimer;
    sysTimer = nullptr;
    timerStarted = false;
    if (schedulerThread) {
        while (scheduler.stopRequest && schedulerThread->isRunning())
            QThread::msleep(10);
        schedulerThread->wait();
        delete schedulerThread;
        schedulerThread = nullptr;
    }
    pictureTable.reset();
    fontTable.clear();
    systemFont = PanelFont();
    backgroundPicture = PanelPicture();
    hitMap = {};
    releaseMap = {};
    scriptCommands.clear();
    scriptTable.clear();
    redrawQueue.clear();
    conditionList.clear();
    layerTable.clear();
    objectTable.clear();
    stringTable.clear();
    frameImage = QImage();    // before the canvas frees the buffer it wraps
    canvas.reset();
    systemBlock.reset();
}

void ProjectClass::requestViewUpdate()
{
    host->requestViewUpdate();
}

void ProjectClass::drawProgress(int x, int y, const char *text)
{
    canvas->drawText(x, y, text);
    requestViewUpdate();
}

QSize ProjectClass::zoomedSize() const
{
    return QSize(int(devicePicture->width() * zoomFactor), int(devicePicture->height() * zoomFactor));
}

void ProjectClass::zoomIn()
{
    const double steps[] = {0.5, 1, 2, 4};
    const double below[] = {0.5, 1, 2, 4.5};
    for (int k = 0; k < 4; ++k)
        if (zoomFactor < below[k]) {
            applyZoom(steps[k]);
            return;
        }
    applyZoom(zoomFactor);
}

void ProjectClass::zoomOut()
{
    const double steps[] = {2, 1, 0.5, 0.25};
    for (double step : steps)
        if (zoomFactor > step) {
            applyZoom(step);
            return;
        }
    applyZoom(zoomFactor);
}

void ProjectClass::applyZoom(double zoom)
{
    zoomFactor = zoom;
    // The view's own zoom stays within 0.25 .. 4.
    host->resizeView(zoomedSize(), zoomFactor < 0.2 ? 0.25 : std::min(zoomFactor, 4.0));
}

} // namespace vela
