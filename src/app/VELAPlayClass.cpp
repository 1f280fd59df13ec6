#include "VELAPlayClass.h"

#include "AboutDialogClass.h"
#include "DeviceFrames.h"
#include "PackageWatcher.h"
#include "PanelShots.h"
#include "ToolsWindow.h"
#include "runtime/HeadlessHost.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace vela {

namespace {

constexpr int exitDelayMs = 200;   // after a failed load, until the program ends

constexpr int loadFailedStatus = 1;   // the program's exit status after a failed load
// The organisation and application of the player's settings:
// ~/.config/velaplay/velaplay.conf.
const QString settingsScope = QStringLiteral("velaplay");

// The package as it lies in the file; a null array when it cannot be read,
// and then `error` says why (the runtime reports it as a missing file).
QByteArray readPackage(const QString &path, QString *error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

VELAPlayClass::VELAPlayClass(const QString &packagePath, QWidget *parent)
    : QMainWindow(parent),
      packagePath(packagePath.isEmpty() ? QString::fromLatin1(defaultPackagePath) : packagePath),
      host(this, &devicePicture)
{
    setupUi();
}

VELAPlayClass::~VELAPlayClass()
{
    // The worker may still ask the host for a repaint: it ends before the
    // host and the clock, which are declared later, go.
    driver.reset();
    // The tools window is a child, but it reads the clock and the logs,
    // which go before the children.
    delete tools;
}

void VELAPlayClass::setupUi()
{
    setObjectName(QStringLiteral("MainClass"));
    resize(1261, 700);
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
    setMinimumSize(QSize(700, 450));
    setMouseTracking(false);
    setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/resources/VELAPlay.png")));
    setAcceptDrops(true);

    centralwidget = new QWidget(this);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setMouseTracking(false);
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    setCentralWidget(centralwidget);

    retranslateUi();
}

void VELAPlayClass::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("MainClass", "VELAPlay"));
}

void VELAPlayClass::start()
{
    QString readError;
    loadedPackage = readPackage(packagePath, &readError);
    createProject(loadedPackage);
    if (project->isReady()) {
        if (usingSettings) {
            applyRememberedPlace();
            addRecent(packagePath);
            const QSettings settings(settingsScope, settingsScope);
            aboutAtStart = aboutAtStart && settings.value(QLatin1String(showAboutKey), true).toBool();
        }
        // Without a display nobody could close it, and the panel would wait.
        if (!withoutDisplay && aboutAtStart)
            AboutDialogClass about(this);   // runs modally until it is closed
        startPanel();
        return;
    }
    reportLoadProblem(readError.isEmpty() ? project->loadProblem()
                                          : LoadProblem{packageStatusText(PackageStatus::NotFound), readError});
    // The window stays hidden and the program ends once the event loop runs.
    exitStatus = loadFailedStatus;
    exitTimer = new QTimer(this);
    connect(exitTimer, &QTimer::timeout, this, &VELAPlayClass::s_exit);
    exitTimer->start(exitDelayMs);
}

void VELAPlayClass::reportLoadProblem(const LoadProblem &problem)
{
    const QString where = QDir::toNativeSeparators(packagePath);
    std::fprintf(stderr, "velaplay: %s: %s\n", qPrintable(where), qPrintable(problem.reason));
    // A package that ends the player without a message still ends it so.
    if (withoutDisplay || problem.text.isEmpty())
        return;
    QMessageBox box(QMessageBox::Critical, errorTitle(), problem.text, QMessageBox::Ok, this);
    box.setDetailedText(QStringLiteral("%1: %2").arg(where, problem.reason));
    box.exec();
}

void VELAPlayClass::createProject(const QByteArray &package)
{
    // The runtime titles the window by the package's model; a model outside
    // the table keeps the plain title, not the last package's.
    retranslateUi();
    // Premultiplied once here, so that each paint of the view copies the
    // picture without converting it.
    devicePicture = devicePictureOf(package).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The picture stands for the model and its orientation (or the plain
    // bezel for the panel's size): the zoom and place are remembered by it.
    deviceKey = QStringLiteral("device-%1x%2").arg(devicePicture.width()).arg(devicePicture.height());
    project = std::make_unique<ProjectClass>(&host, &clock, devicePicture.size(), package);
    project->setTrace(&events);
}

void VELAPlayClass::startPanel(std::optional<uint32_t> firstLayer)
{
    clock.restart();
    events.clear();
    project->start(firstLayer);
    // A package whose panel does not fit in memory has been reported as
    // broken; then there is nothing to drive.
    if (project->running()) {
        soundOutput = std::make_unique<SoundOutput>(&project->sound(), [this](const QString &text) {
            host.reportWarning(errorTitle(), text);
        });
        driver = std::make_unique<PanelDriver>(project.get(), host.panelView(), &clock, &values);
        if (tools)
            tools->attach(driver.get());
        driver->start();
    }
    if (watching && !watcher) {
        watcher = new PackageWatcher(packagePath, this);
        connect(watcher, &PackageWatcher::m_changed, this, &VELAPlayClass::s_reload);
    }
}

std::optional<uint32_t> VELAPlayClass::stopPanel()
{
    // Time and touches stop reaching the panel (the driver's destructor
    // stops the timer and waits for the worker) before its buffers go; the
    // navigator is the GUI thread's to read from then on.
    driver.reset();
    soundOutput.reset();
    std::optional<uint32_t> shown;
    if (project && project->running())
        shown = project->navigator().currentLayer();
    if (project && project->isReady())
        project->shutdown();
    return shown;
}

void VELAPlayClass::s_reload()
{
    const QByteArray package = readPackage(packagePath);
    if (package == loadedPackage) {
        // The file came back as it runs: nothing to reload, nothing wrong.
        if (reloadProblem)
            reloadProblem->close();
        return;
    }
    // Tried on a host without a window first, so that a package that does
    // not load leaves the running panel and this window alone.
    HeadlessHost trialHost;
    const ProjectClass trial(&trialHost, &clock, QSize(), package);
    if (!trial.isReady()) {
        const LoadProblem &problem = trial.loadProblem();
        showReloadProblem(problem.text.isEmpty() ? problem.reason
                                                 : QStringLiteral("%1 (%2)").arg(problem.text, problem.reason));
        return;
    }
    if (reloadProblem)
        reloadProblem->close();
    loadedPackage = package;
    const QPoint place = pos();
    const std::optional<uint32_t> shown = stopPanel();
    project.reset();
    createProject(package);
    if (usingSettings)
        applyRememberedPlace();   // the zoom of the (maybe other) device picture
    move(place);   // the runtime centres the window; a reload keeps it where it was
    startPanel(reloadStart == ReloadStart::shownLayer ? shown : std::nullopt);
}

void VELAPlayClass::showReloadProblem(const QString &text)
{
    // Not modal: the panel runs on while the box is open, and the next
    // change of the file may mend it.
    if (!reloadProblem) {
        reloadProblem = new QMessageBox(QMessageBox::Warning, errorTitle(), QString(), QMessageBox::Ok, this);
        reloadProblem->setAttribute(Qt::WA_DeleteOnClose);
        reloadProblem->setModal(false);
    }
    reloadProblem->setText(QStringLiteral("%1 did not reload: %2\nThe panel runs on with the package "
                                          "loaded before.").arg(QDir::toNativeSeparators(packagePath), text));
    reloadProblem->show();
}

void VELAPlayClass::s_exit()
{
    QCoreApplication::exit(exitStatus);
}

double VELAPlayClass::fittingZoom(const QSize &available, const QSize &picture)
{
    // Room for the window's title bar and frame [px].
    constexpr int frameWidth = 8, frameHeight = 30;
    const auto fits = [&](double zoom) {
        return int(picture.width() * zoom) + frameWidth <= available.width()
            && int(picture.height() * zoom) + frameHeight <= available.height();
    };
    const auto step = std::find_if(std::rbegin(zoomSteps), std::rend(zoomSteps), fits);
    if (step != std::rend(zoomSteps))
        return *step;
    const double across = double(available.width() - frameWidth) / std::max(picture.width(), 1);
    const double down = double(available.height() - frameHeight) / std::max(picture.height(), 1);
    return std::max(std::min(across, down), minZoom);
}

QString VELAPlayClass::placeKey() const
{
    return QStringLiteral("window/") + deviceKey;
}

void VELAPlayClass::applyRememberedPlace()
{
    const QSettings settings(settingsScope, settingsScope);
    const double remembered = settings.value(placeKey() + QStringLiteral("/zoom")).toDouble();
    project->setZoom(remembered > 0 ? remembered : fittingZoom(host.availableArea(), devicePicture.size()));
    const QPoint place = settings.value(placeKey() + QStringLiteral("/position")).toPoint();
    if (settings.contains(placeKey() + QStringLiteral("/position")) && QGuiApplication::screenAt(place))
        move(place);
}

void VELAPlayClass::rememberPlace() const
{
    if (!usingSettings || !project || !project->isReady())
        return;
    QSettings settings(settingsScope, settingsScope);
    settings.setValue(placeKey() + QStringLiteral("/zoom"), project->zoomFactor());
    settings.setValue(placeKey() + QStringLiteral("/position"), pos());
}

void VELAPlayClass::addRecent(const QString &path) const
{
    if (path.startsWith(QLatin1Char(':')))
        return;   // the built-in package is always at hand
    QSettings settings(settingsScope, settingsScope);
    QStringList recent = settings.value(QLatin1String(recentKey)).toStringList();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    settings.setValue(QLatin1String(recentKey), QStringList(recent.mid(0, maxRecent)));
}

void VELAPlayClass::zoomBy(void (ProjectClass::*change)())
{
    if (!project || !project->isReady())
        return;
    (project.get()->*change)();
    rememberPlace();
}

void VELAPlayClass::setZoom(double zoom)
{
    if (!project || !project->isReady())
        return;
    project->setZoom(zoom);
    rememberPlace();
}

void VELAPlayClass::s_fitToScreen()
{
    setZoom(fittingZoom(host.availableArea(), devicePicture.size()));
}

void VELAPlayClass::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    zoomBy(event->angleDelta().y() > 0 ? &ProjectClass::zoomIn : &ProjectClass::zoomOut);
    event->accept();
}

void VELAPlayClass::keyPressEvent(QKeyEvent *event)
{
    const bool ready = project && project->isReady();
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:   // Ctrl+= is Ctrl and the + key without Shift
        if (event->key() == Qt::Key_Plus || control)
            zoomBy(&ProjectClass::zoomIn);
        break;
    case Qt::Key_Minus:
        zoomBy(&ProjectClass::zoomOut);
        break;
    case Qt::Key_0:
        if (control)
            setZoom(1);
        break;
    case Qt::Key_F:
        if (control)
            s_fitToScreen();
        break;
    case Qt::Key_O:
        if (control)
            s_open();
        break;
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_F12:
        s_toggleTools();
        break;
    case Qt::Key_F3:
        if (ready)
            s_shot();
        break;
    default:
        break;   // other keys do not reach the panel
    }
    event->accept();
}

void VELAPlayClass::s_toggleTools()
{
    if (!tools) {
        tools = new ToolsWindow(&clock, &events, &values, packagePath, this);
        connect(tools, &ToolsWindow::m_shotRequested, this, &VELAPlayClass::s_shot);
        if (driver)
            tools->attach(driver.get());
    }
    if (tools->isVisible()) {
        tools->close();
        return;
    }
    tools->show();
    tools->raise();
    tools->activateWindow();
}

void VELAPlayClass::s_shot()
{
    DrawViewClass *view = host.panelView();
    if (!view)
        return;
    QString error;
    const QStringList written = savePanelShots(*view, shotBaseOf(packagePath, QDateTime::currentDateTime()), &error);
    const QString text = error.isEmpty()
        ? tr("Saved %1").arg(QDir::toNativeSeparators(written.join(QStringLiteral(", "))))
        : tr("No screenshot: %1").arg(error);
    showStatus(text);
    if (tools)
        tools->showStatus(text);
}

void VELAPlayClass::showStatus(const QString &text)
{
    constexpr int shownMs = 5000;
    if (!statusLine) {
        statusLine = new QLabel(this);
        statusLine->setObjectName(QStringLiteral("statusLine"));
        statusLine->setWordWrap(true);
        statusLine->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 190); color: white; padding: 4px;"));
        statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        statusTimer = new QTimer(this);
        statusTimer->setSingleShot(true);
        connect(statusTimer, &QTimer::timeout, statusLine, &QWidget::hide);
    }
    statusLine->setText(text);
    // Over the foot of the window: the window is the device picture's size,
    // and a status bar would make it taller.
    const int height = statusLine->heightForWidth(width());
    statusLine->setGeometry(0, this->height() - height, width(), height);
    statusLine->show();
    statusLine->raise();
    statusTimer->start(shownMs);
}

bool VELAPlayClass::openPackage(const QString &path)
{
    QString readError;
    const QByteArray package = readPackage(path, &readError);
    HeadlessHost trialHost;
    const ProjectClass trial(&trialHost, &clock, QSize(), package);
    if (!trial.isReady()) {
        const LoadProblem &problem = trial.loadProblem();
        const QString reason = readError.isEmpty() ? problem.reason : readError;
        QMessageBox::warning(this, errorTitle(), tr("%1 did not open: %2\nThe panel runs on with the package "
                                                    "loaded before.")
                                                     .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    // The tools window belongs to the package it was opened for (its watch
    // list, the recorder's command); F12 makes a new one.
    if (tools) {
        tools->close();
        tools->deleteLater();
        tools = nullptr;
    }
    delete watcher;
    watcher = nullptr;
    if (reloadProblem)
        reloadProblem->close();
    rememberPlace();
    stopPanel();
    project.reset();
    packagePath = path;
    loadedPackage = package;
    createProject(package);
    if (usingSettings) {
        applyRememberedPlace();
        addRecent(path);
    }
    startPanel();
    return true;
}

void VELAPlayClass::s_open()
{
    const QString folder = packagePath.startsWith(QLatin1Char(':')) ? QDir::homePath()
                                                                    : QFileInfo(packagePath).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, tr("Open a project package"), folder,
                                                      tr("Project packages (*.dat);;All files (*)"));
    if (!path.isEmpty())
        openPackage(path);
}

void VELAPlayClass::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // An entry with the shortcut that the keys give it (keyPressEvent).
    const auto entry = [this](QMenu *into, const QString &text, const QKeySequence &keys, std::function<void()> run) {
        QAction *action = into->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    entry(&menu, tr("Open package..."), QKeySequence(QStringLiteral("Ctrl+O")), [this] { s_open(); });
    QMenu *recentMenu = menu.addMenu(tr("Recent packages"));
    const QSettings settings(settingsScope, settingsScope);
    const QStringList recent = settings.value(QLatin1String(recentKey)).toStringList();
    for (const QString &path : recent)
        entry(recentMenu, QDir::toNativeSeparators(path), QKeySequence(), [this, path] { openPackage(path); });
    recentMenu->setEnabled(usingSettings && !recent.isEmpty());
    menu.addSeparator();
    entry(&menu, tr("Zoom in"), QKeySequence(QStringLiteral("Ctrl+=")), [this] { zoomBy(&ProjectClass::zoomIn); });
    entry(&menu, tr("Zoom out"), QKeySequence(QStringLiteral("Ctrl+-")), [this] { zoomBy(&ProjectClass::zoomOut); });
    entry(&menu, tr("Actual size"), QKeySequence(QStringLiteral("Ctrl+0")), [this] { setZoom(1); });
    entry(&menu, tr("Fit to screen"), QKeySequence(QStringLiteral("Ctrl+F")), [this] { s_fitToScreen(); });
    menu.addSeparator();
    entry(&menu, tr("Tools window"), QKeySequence(Qt::Key_F12), [this] { s_toggleTools(); });
    entry(&menu, tr("Screenshot"), QKeySequence(Qt::Key_F3), [this] { s_shot(); });
    QAction *about = menu.addAction(tr("About box at start"));
    about->setCheckable(true);
    about->setChecked(settings.value(QLatin1String(showAboutKey), true).toBool());
    about->setEnabled(usingSettings);
    connect(about, &QAction::toggled, this,
            [](bool shown) { QSettings(settingsScope, settingsScope).setValue(QLatin1String(showAboutKey), shown); });
    menu.exec(event->globalPos());
}

// A single local file dropped on the window is opened as a package.
void VELAPlayClass::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void VELAPlayClass::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    // After the drop has finished: opening runs a modal box when the file
    // does not load.
    const QString path = urls.first().toLocalFile();
    QTimer::singleShot(0, this, [this, path] { openPackage(path); });
}

void VELAPlayClass::closeEvent(QCloseEvent *event)
{
    rememberPlace();
    if (tools)
        tools->close();
    stopPanel();
    event->accept();
}

} // namespace vela
