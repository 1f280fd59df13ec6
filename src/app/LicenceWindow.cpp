/*
 * Builds a main window whose centre is filled by a text browser showing an HTML page from the
 * program's resources. The widgets are created as descendants of the window, so deleting the
 * window frees them as well. The window is returned without being shown, which is left to the
 * caller.
 */
#include "LicenceWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextBrowser>

namespace vela {

namespace {

// The page's bytes up to the first zero byte, or all of them.
QString licencePage()
{
    QFile file(QStringLiteral(":/new/prefix1/resources/license.html"));
    // If the resource cannot be opened, the window still comes up, with an empty page and no
    // message.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // indexOf gives -1 when there is no zero byte, and all is kept; a zero byte at index 500 keeps
    // bytes 0 to 499.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

} // namespace

QMainWindow *createLicenceWindow(QWidget *parent)
{
    // A parent, if given, owns the window; without one the caller has to delete it.
    QMainWindow *window = new QMainWindow(parent);
    window->setObjectName(QStringLiteral("licenceWindow"));
    window->resize(800, 600);
    window->setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/resources/VELAPlay.png")));

    QWidget *centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    QGridLayout *gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    QTextBrowser *textBrowser = new QTextBrowser(centralwidget);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    textBrowser->setOpenLinks(false);   // the page is read, its links are not followed
    gridLayout->addWidget(textBrowser, 0, 0, 1, 1);
    window->setCentralWidget(centralwidget);

    QMenuBar *menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 800, 22));
    window->setMenuBar(menubar);
    QStatusBar *statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);

    window->setWindowTitle(QCoreApplication::translate("licenceWindow", "VELAPlay Licence"));
    textBrowser->setHtml(licencePage());
    return window;
}

} // namespace vela
