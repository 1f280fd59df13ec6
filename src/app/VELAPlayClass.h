// The main window: loads the package and the device picture of its model
// (DeviceFrames.h), creates the panel runtime, shows the about dialog, starts the panel and drives it; "+"
// and "-" zoom, Escape closes.
#pragma once

#include "DesktopHost.h"
#include "PanelDriver.h"
#include "SoundOutput.h"
#include "data/HostClock.h"
#include "runtime/ProjectClass.h"

#include <QImage>
#include <QMainWindow>
#include <memory>

class QGridLayout;
class QTimer;

namespace vela {

class VELAPlayClass : public QMainWindow {
    Q_OBJECT

public:
    // `packagePath` names the project package file; empty means the one built
    // into the program's resources.
    explicit VELAPlayClass(const QString &packagePath = QString(), QWidget *parent = nullptr);
    ~VELAPlayClass() override;

    // The start flow: package, device picture, runtime (which shows this
    // window when the project loads), about dialog, panel start, driver.
    // After a failed load the window stays hidden and the program ends 200 ms
    // later.
    void start();

public slots:
    void s_exit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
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

private:
    void setupUi();
    void retranslateUi();

    QWidget *centralwidget;            // the form's placeholder until the panel view replaces it
    QGridLayout *gridLayout;
    QString packagePath;
    SystemClock clock;
    DesktopHost host;
};

} // namespace vela
