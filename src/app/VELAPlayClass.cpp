#include "VELAPlayClass.h"

#include "AboutDialogClass.h"
#include "runtime/ProjectClass.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

namespace vela {

namespace {
constexpr int exitDelayMs = 200;   // after a failed load, until the program ends
}

VELAPlayClass::VELAPlayClass(const QString &packagePath, QWidget *parent)
    : QMainWindow(parent),
      devicePicture(new QImage),
      packagePath(packagePath.isEmpty() ? QString::fromLatin1(defaultPackagePath) : packagePath),
      host(this, devicePicture)
{
    setupUi();
}

VELAPlayClass::~VELAPlayClass()
{
    delete project;
    delete devicePicture;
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
    // Premultiplied once here, so that each paint of the view copies the
    // picture without converting it.
    *devicePicture = QImage(QStringLiteral(":/new/prefix1/resources/velaframe.png"))
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    project = new ProjectClass(&host, devicePicture, &clock, ProjectClass::Drive::Threaded, packagePath);
    host.setTouchReceiver(project);
    if (project->isReady()) {
        AboutDialogClass *about = new AboutDialogClass(this);   // runs modally
        about->deleteLater();
        project->start();
        return;
    }
    // The runtime has shown its message, or stayed silent; either way the
    // window stays hidden and the program ends once the event loop runs.
    exitTimer = new QTimer(this);
    connect(exitTimer, SIGNAL(timeout()), this, SLOT(s_exit()));
    exitTimer->start(exitDelayMs);
}

void VELAPlayClass::s_exit()
{
    QCoreApplication::quit();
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
    default:
        break;   // other keys do not reach the panel
    }
    event->accept();
}

void VELAPlayClass::closeEvent(QCloseEvent *event)
{
    if (project && project->isReady())
        project->shutdown();
    event->accept();
}

} // namespace vela
