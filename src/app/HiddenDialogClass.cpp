/*
 * Builds a small form in code and runs it from within its own constructor, so construction alone
 * is the whole use of the class.
 */
#include "HiddenDialogClass.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace vela {

HiddenDialogClass::HiddenDialogClass(QWidget *parent) : QDialog(parent)
{
    setupUi();
    // exec() runs its own event loop, so the form must be complete before it. Closing only hides
    // the dialog; the object lives on until its owner or parent deletes it.
    exec();
}

void HiddenDialogClass::setupUi()
{
    setObjectName(QStringLiteral("hiddenDialog"));
    setWindowModality(Qt::WindowModal);
    resize(360, 192);
    // Equal minimum and maximum sizes fix the window at 360 x 192; the children below have
    // absolute positions and no layout to move them.
    setMinimumSize(QSize(360, 192));
    setMaximumSize(QSize(360, 192));
    setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/resources/bug.png")));
    setSizeGripEnabled(false);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(10, 15, 211, 131));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);

    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(QRect(220, 10, 136, 151));
    label_2->setPixmap(QPixmap(QStringLiteral(":/new/prefix1/resources/bug.png")));

    buttonOK = new QPushButton(this);
    buttonOK->setObjectName(QStringLiteral("buttonOK"));
    buttonOK->setGeometry(QRect(70, 150, 91, 26));

    // Comes after the widgets are made, because it sets texts through their pointers.
    retranslateUi();
    // OK closes on press, not on release.
    connect(buttonOK, &QPushButton::pressed, this, &QWidget::close);
}

void HiddenDialogClass::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("hiddenDialog", "You found a secret..."));
    label->setText(QCoreApplication::translate("hiddenDialog",
        "There are 10 kinds of people.\n"
        "\n"
        "Those who understand binaries\n"
        "and those who do not.\n"
        "\n"
        "Watch out for the bugs !"));
    buttonOK->setText(QCoreApplication::translate("hiddenDialog", "OK"));
}

} // namespace vela
