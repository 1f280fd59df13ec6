/*
 * Shows the panel's clock and turns button clicks into calls on it. The tab keeps no clock state
 * of its own except the chosen speed, which lives in the checked radio button and is read back
 * when the clock is set running. Each handler changes the clock first and then calls refresh(),
 * which rereads the clock and updates the texts and the buttons. Setting the time or returning to
 * the computer's clock also emits m_timeSet.
 */
#include "ClockTab.h"

#include "PanelClock.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vela {

namespace {

// Panel time since the start as H:MM:SS.mmm.
QString panelTimeText(int64_t ms)
{
    // 3723004 ms gives 1:02:03.004. Hours are neither padded nor wrapped at 24.
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000)
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

// The clock is already read by refresh() at the end of the constructor, so it must not be null,
// and it has to outlive the tab.
ClockTab::ClockTab(PanelClock *clock, QWidget *parent) : QWidget(parent), clock(clock)
{
    timeLabel = new QLabel(this);
    timeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont large = timeLabel->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    timeLabel->setFont(large);
    paceLabel = new QLabel(this);

    pauseButton = new QPushButton(tr("Pause"), this);
    step10msButton = new QPushButton(tr("+10 ms"), this);
    step1sButton = new QPushButton(tr("+1 s"), this);
    step10msButton->setToolTip(tr("While paused: one 10 ms sweep of the task timer"));
    step1sButton->setToolTip(tr("While paused: one second of panel time, a sweep every 10 ms"));
    auto *steps = new QHBoxLayout;
    steps->addWidget(pauseButton);
    steps->addWidget(step10msButton);
    steps->addWidget(step1sButton);
    steps->addStretch();

    speeds = new QButtonGroup(this);
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(tr("Speed:"), this));
    for (const int speed : {1, 10, 60}) {
        auto *button = new QRadioButton(QStringLiteral("x%1").arg(speed), this);
        // The speed itself is the button's id, so checkedId() can be passed straight to run().
        speeds->addButton(button, speed);
        speedRow->addWidget(button);
    }
    // One button must be checked from the start, since checkedId() gives -1 when none is.
    speeds->button(1)->setChecked(true);
    speedRow->addStretch();

    timeEdit = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    timeEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    timeEdit->setCalendarPopup(true);
    setButton = new QPushButton(tr("Set"), this);
    followButton = new QPushButton(tr("Computer's clock"), this);
    followButton->setToolTip(tr("Back to the computer's time and the normal pace"));
    auto *setRow = new QHBoxLayout;
    setRow->addWidget(timeEdit);
    setRow->addWidget(setButton);
    setRow->addWidget(followButton);
    setRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(timeLabel);
    layout->addWidget(paceLabel);
    layout->addLayout(steps);
    layout->addLayout(speedRow);
    layout->addLayout(setRow);
    layout->addStretch();

    connect(pauseButton, &QPushButton::clicked, this, &ClockTab::s_pauseOrResume);
    connect(step10msButton, &QPushButton::clicked, this, [this] {
        // Without this-> the name would mean the constructor's parameter, which the lambda does
        // not capture.
        this->clock->step(10);
        refresh();
    });
    connect(step1sButton, &QPushButton::clicked, this, [this] {
        this->clock->step(1000);
        refresh();
    });
    // idClicked comes from user clicks only, so the setChecked() in s_follow() does not start the
    // clock running again.
    connect(speeds, &QButtonGroup::idClicked, this, &ClockTab::s_speedChosen);
    connect(setButton, &QPushButton::clicked, this, &ClockTab::s_setTime);
    connect(followButton, &QPushButton::clicked, this, &ClockTab::s_follow);
    refresh();
}

void ClockTab::refresh()
{
    const QDateTime shown = QDateTime::fromSecsSinceEpoch(clock->now());
    timeLabel->setText(shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QString pace;
    // held() is asked first, since a pause or a speed is only worth showing when the clock is not
    // following the computer's.
    if (!clock->held())
        pace = tr("the computer's clock");
    else if (clock->paused())
        pace = clock->owedMs() > 0 ? tr("paused, stepping (%1 ms to go)").arg(clock->owedMs()) : tr("paused");
    else
        pace = tr("running x%1").arg(clock->speed());
    // Both texts go into one arg() call, so a percent sign inside the pace text is not taken for a
    // place marker.
    paceLabel->setText(tr("Panel time %1 since the start; %2").arg(panelTimeText(clock->elapsedMs()), pace));
    pauseButton->setText(clock->paused() ? tr("Resume") : tr("Pause"));
    step10msButton->setEnabled(clock->paused());
    step1sButton->setEnabled(clock->paused());
}

void ClockTab::s_pauseOrResume()
{
    // Resuming picks up a speed chosen during the pause: pause, click x10, resume calls run(10).
    if (clock->paused())
        clock->run(speeds->checkedId());
    else
        clock->pause();
    refresh();
}

// While paused, the choice only stays in the radio button until the clock is resumed.
void ClockTab::s_speedChosen(int speed)
{
    // x1 on the computer's clock is its own pace already.
    if (!clock->paused() && (clock->held() || speed != 1))
        clock->run(speed);
    refresh();
}

// A paused clock stays paused at the new time; otherwise it runs on from there at the checked
// speed. The entered time is read as local time.
void ClockTab::s_setTime()
{
    clock->setTime(timeEdit->dateTime().toSecsSinceEpoch());
    if (!clock->paused())
        clock->run(speeds->checkedId());
    refresh();
    // Sent after the refresh, with the clock's own reading rather than the entered value.
    emit m_timeSet(clock->now());
}

void ClockTab::s_follow()
{
    clock->follow();
    // Puts the choice back to x1, so that a later pause and resume does not bring back an old
    // speed.
    speeds->button(1)->setChecked(true);
    refresh();
    emit m_timeSet(clock->now());
}

} // namespace vela
