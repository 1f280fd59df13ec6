// The about dialog, shown once at every start before the panel runs: the
// program's name, the key help, the licence, and four screw-head buttons in
// the corners that open the hidden dialog when clicked clockwise from the top
// left.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QMainWindow;
class QPushButton;

namespace vela {

class AboutDialogClass : public QDialog {
    Q_OBJECT

public:
    // Builds the form and runs the dialog modally; returns when it closes.
    explicit AboutDialogClass(QWidget *parent);

public slots:
    void s_licence();
    void s_hiddenA();
    void s_hiddenB();
    void s_hiddenC();
    void s_hiddenD();

public:
    QMainWindow *licenceWindow = nullptr;   // made on first use, a child of the dialog
    // Progress of the secret sequence: 0 at the start, 1..3 after that many
    // right clicks, -1 for good after a wrong one.
    int32_t hiddenStep = 0;

private:
    void setupUi();
    void retranslateUi();

    QLabel *labelAbout;
    QLabel *label;
    QLabel *label_3;
    QLabel *label_2;
    QPushButton *buttonLicence;
    QPushButton *buttonOK;
    QPushButton *hiddenButtonA;
    QPushButton *hiddenButtonB;
    QPushButton *hiddenButtonC;
    QPushButton *hiddenButtonD;
};

} // namespace vela
