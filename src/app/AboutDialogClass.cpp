/*
 * Builds a fixed-size form by hand, wires its buttons and runs it modally, all from within the
 * constructor. The clicks therefore arrive while the constructor is still in exec(). The corner
 * buttons share hiddenStep, which moves forward only when they are clicked in the right order, and
 * the last of them opens another dialog on top. The licence window is kept in a pointer and shown
 * again on later clicks.
 */
#include "AboutDialogClass.h"

#include "HiddenDialogClass.h"
#include "LicenceWindow.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>

namespace vela {

namespace {

// A flat screw-head button in a corner of the front plate.
QPushButton *hiddenButton(QDialog *dialog, const char *name, int x, int y)
{
    QPushButton *button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(QRect(x, y, 24, 24));
    button->setIcon(QIcon(QStringLiteral(":/new/prefix1/resources/screw.png")));
    button->setIconSize(QSize(16, 16));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press one of
    // these.
    button->setAutoDefault(false);
    button->setFlat(true);
    return button;
}

} // namespace

// The widgets must exist before they are connected, and everything must be connected before
// exec(), which blocks until the dialog closes. Code after exec() would run only then.
AboutDialogClass::AboutDialogClass(QWidget *parent) : QDialog(parent)
{
    setupUi();
    hiddenStep = 0;
    connect(hiddenButtonA, &QPushButton::clicked, this, &AboutDialogClass::s_hiddenA);
    connect(hiddenButtonB, &QPushButton::clicked, this, &AboutDialogClass::s_hiddenB);
    connect(hiddenButtonC, &QPushButton::clicked, this, &AboutDialogClass::s_hiddenC);
    connect(hiddenButtonD, &QPushButton::clicked, this, &AboutDialogClass::s_hiddenD);
    connect(buttonLicence, &QPushButton::clicked, this, &AboutDialogClass::s_licence);
    exec();
}

void AboutDialogClass::setupUi()
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowModality(Qt::WindowModal);
    resize(480, 480);
    // Equal minimum and maximum sizes stop resizing. The widgets have absolute positions and no
    // layout, so they would not follow a new size.
    setMinimumSize(QSize(480, 480));
    setMaximumSize(QSize(480, 480));
    setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/resources/about.png")));
    setSizeGripEnabled(false);

    labelAbout = new QLabel(this);
    labelAbout->setObjectName(QStringLiteral("labelAbout"));
    labelAbout->setGeometry(QRect(40, 30, 311, 321));
    labelAbout->setTextFormat(Qt::PlainText);
    labelAbout->setAlignment(Qt::AlignCenter);
    labelAbout->setTextInteractionFlags(Qt::NoTextInteraction);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(370, 90, 64, 64));
    label->setPixmap(QPixmap(QStringLiteral(":/new/prefix1/resources/VELAPlay.png")));

    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setGeometry(QRect(370, 190, 64, 64));
    label_3->setPixmap(QPixmap(QStringLiteral(":/new/prefix1/resources/qtlogo.png")));

    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(QRect(117, 364, 261, 46));
    label_2->setPixmap(QPixmap(QStringLiteral(":/vela/resources/makerlogo.png")));

    buttonLicence = new QPushButton(this);
    buttonLicence->setObjectName(QStringLiteral("buttonLicence"));
    buttonLicence->setGeometry(QRect(120, 420, 91, 26));

    buttonOK = new QPushButton(this);
    buttonOK->setObjectName(QStringLiteral("buttonOK"));
    buttonOK->setGeometry(QRect(280, 420, 91, 26));

    // Each button is 24 pixels wide, so one at 445 ends at 469, 11 pixels from the edge of the
    // 480-pixel form. A new form size needs new numbers here.
    hiddenButtonA = hiddenButton(this, "hiddenButtonA", 10, 10);      // top left
    hiddenButtonB = hiddenButton(this, "hiddenButtonB", 445, 10);     // top right
    hiddenButtonC = hiddenButton(this, "hiddenButtonC", 445, 445);    // bottom right
    hiddenButtonD = hiddenButton(this, "hiddenButtonD", 10, 445);     // bottom left

    // Sets texts on the labels and buttons, so it has to come after they are all created.
    retranslateUi();
    // OK closes on press, not on release.
    connect(buttonOK, &QPushButton::pressed, this, &QWidget::close);
}

void AboutDialogClass::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("aboutDialog", "About"));
    // VELA_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
    // The whole text, version included, is the key by which a translation is found.
    labelAbout->setText(QCoreApplication::translate("aboutDialog",
        "VELAPlay " VELA_VERSION "\n"
        "VelaPanel Project Player\n"
        "\n"
        "Zoom with +/-   EXIT with ESC\n"
        "\n"
        "Made by the VELAPlay developers\n"
        "\n"
        "Orders, questions and contact:\n"
        "https://velaplay.example.org\n"
        "contact@velaplay.example.org"));
    buttonLicence->setText(QCoreApplication::translate("aboutDialog", "Licence"));
    buttonOK->setText(QCoreApplication::translate("aboutDialog", "OK"));
}

// Relies on the window outliving its own closing: a closed window is expected to be hidden, not
// deleted, so that the pointer still holds. One that is already visible and not minimized is left
// as it is.
void AboutDialogClass::s_licence()
{
    if (licenceWindow) {
        if (licenceWindow->isHidden())
            licenceWindow->show();
        else if (licenceWindow->isMinimized())
            licenceWindow->showNormal();
        return;
    }
    licenceWindow = createLicenceWindow(this);
    licenceWindow->show();
}

void AboutDialogClass::s_hiddenA()
{
    // A, B, C gives 1, 2, 3. A second A at step 1 gives -1, which no handler accepts as a starting
    // point, so only a new dialog begins again.
    hiddenStep = hiddenStep == 0 ? 1 : -1;
}

void AboutDialogClass::s_hiddenB()
{
    hiddenStep = hiddenStep == 1 ? 2 : -1;
}

void AboutDialogClass::s_hiddenC()
{
    hiddenStep = hiddenStep == 2 ? 3 : -1;
}

void AboutDialogClass::s_hiddenD()
{
    // Unlike the other three, this click never changes hiddenStep: one that comes too early costs
    // nothing, and after a full sequence each further click opens the dialog again.
    if (hiddenStep != 3)
        return;
    HiddenDialogClass hidden(this);   // runs modally until it is closed
}

} // namespace vela
