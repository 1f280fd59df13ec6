#include "VELAPlayClass.h"

#include "AboutDialogClass.h"
#include "DeviceFrames.h"
#include "PackageWatcher.h"
#include "PanelShots.h"
#include "ToolsWindow.h"
#include "runtime/HeadlessHost.h"

#include <QCloseEvent>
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
        // Without a display nobody could close it, and the panel would wait.
        if (!withoutDisplay)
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
    devicePicture = QImage(QString::fromLatin1(deviceFrameOf(package).resource))
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

void VELAPlayClass::keyPressEvent(QKeyEvent *event)
{
    const bool ready = project && project->isReady();
    switch (event->key()) {
    case Qt::Key_Plus:
        if (ready)
            project->zoomIn();
        break;
    case Qt::Key_Minus:
        if (ready)
            project->zoomOut();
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

void VELAPlayClass::closeEvent(QCloseEvent *event)
{
    if (tools)
        tools->close();
    stopPanel();
    event->accept();
}

} // namespace vela
