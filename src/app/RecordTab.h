// The tools window's recorder: Record starts, Stop ends; the touches handed
// to the panel in between are shown and saved as a velarun script.
#pragma once

#include "TouchRecorder.h"
#include "ValueExchange.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vela {

class PanelClock;

class RecordTab : public QWidget {
    Q_OBJECT

public:
    RecordTab(const PanelClock *clock, const QString &packagePath, QWidget *parent = nullptr);

    // The script as it would be saved now. Its header names the command
    // that replays it: the package's path, or for the built-in package
    // velarun's --demo.
    QString script() const;
    // Writes the script to `path`; false when it cannot.
    bool saveScript(const QString &path) const;
    // The panel (re)started: the recording, which belonged to the panel before, ends.
    void panelStarted();

    QPushButton *recordButton;    // "Record" or "Stop"
    QPushButton *saveButton;
    QPlainTextEdit *preview;
    QLabel *note;

public slots:
    // The driver's touches, at panel time `panelMs`.
    void s_pressed(qint64 panelMs, QPoint position);
    void s_moved(qint64 panelMs, QPoint position);
    void s_released(qint64 panelMs);
    // The clock set, and a watch-list write, both at the panel time of the
    // ticks made: the worker takes them before the ticks it owes.
    void s_timeSet(qint64 seconds);
    void s_written(const ValueAddress &where, quint32 value);

private slots:
    void s_recordOrStop();
    void s_save();

private:
    void showScript();

    const PanelClock *const clock;
    const QString packagePath;
    TouchRecorder recorder;
};

} // namespace vela
