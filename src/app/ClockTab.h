// The tools window's clock: the panel's date and time and its pace (the
// computer's clock, paused, or running x1, x10 or x60), pause and resume,
// steps of 10 ms and 1 s while paused, setting the date and time, and the way
// back to the computer's clock.
#pragma once

#include <QWidget>

class QButtonGroup;
class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace vela {

class PanelClock;

class ClockTab : public QWidget {
    Q_OBJECT

public:
    explicit ClockTab(PanelClock *clock, QWidget *parent = nullptr);

    // Shows the clock as it is now.
    void refresh();

    QLabel *timeLabel;
    QLabel *paceLabel;
    QPushButton *pauseButton;      // "Pause" or "Resume"
    QPushButton *step10msButton;
    QPushButton *step1sButton;
    QButtonGroup *speeds;          // ids 1, 10, 60
    QDateTimeEdit *timeEdit;
    QPushButton *setButton;
    QPushButton *followButton;

signals:
    // The clock was set to `seconds` since 1970: a date and time set, or the
    // computer's clock taken up again.
    void m_timeSet(qint64 seconds);

private slots:
    void s_pauseOrResume();
    void s_speedChosen(int speed);
    void s_setTime();
    void s_follow();

private:
    PanelClock *const clock;
};

} // namespace vela
