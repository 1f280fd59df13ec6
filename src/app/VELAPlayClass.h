// The main window: loads the device picture, creates the panel runtime, shows
// the about dialog and starts the panel; "+" and "-" zoom, Escape closes.
#pragma once

#include "DesktopHost.h"
#include "data/HostClock.h"

#include <QMainWindow>

class QGridLayout;
class QImage;
class QTimer;

namespace vela {

class ProjectClass;

class VELAPlayClass : public QMainWindow {
    Q_OBJECT

public:
    // `packagePath` names the project package; empty means the one built into
    // the program's resources (the program itself always uses that one).
    explicit VELAPlayClass(const QString &packagePath = QString(), QWidget *parent = nullptr);
    ~VELAPlayClass() override;

    // The start flow: device picture, runtime (which shows this window when
    // the project loads), about dialog, panel start. After a failed load the
    // window stays hidden and the program ends 200 ms later.
    void start();

public slots:
    void s_exit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    QImage *devicePicture = nullptr;   // ":/new/prefix1/resources/velaframe.png", owned
    ProjectClass *project = nullptr;   // owned
    QTimer *exitTimer = nullptr;       // made only after a failed load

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
