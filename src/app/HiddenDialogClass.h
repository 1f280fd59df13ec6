// The hidden dialog: a joke behind the about dialog's screw heads.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vela {

class HiddenDialogClass : public QDialog {
    Q_OBJECT

public:
    // Builds the form and runs the dialog modally; returns when it closes.
    explicit HiddenDialogClass(QWidget *parent);

private:
    void setupUi();
    void retranslateUi();

    QLabel *label;
    QLabel *label_2;
    QPushButton *buttonOK;
};

} // namespace vela
