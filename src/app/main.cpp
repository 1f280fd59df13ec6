// velaplay: the desktop player of the project package in its resources. It
// reads no options of its own; Qt's standard options pass to QApplication.
#include "VELAPlayClass.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The resources live in a static library and register only when asked.
    Q_INIT_RESOURCE(vela);
    QApplication app(argc, argv);
    vela::VELAPlayClass window;
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    window.start();
    app.exec();
    return 0;
}
