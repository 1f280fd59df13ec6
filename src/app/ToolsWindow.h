// The tools window (F12): the layer shown, a go to layer, the pointer and the
// last build error; the panel's clock and pace, the watch list and the
// datapoint marks, the trace events, and the session recorder. It changes
// nothing the panel does unless the user acts in it. It lives on the GUI
// thread and reaches the running panel only through the clock, the event log
// and the value exchange that the main window hands it, and through the
// touches its driver hands on.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QTabWidget;
class QTimer;

namespace vela {

class ClockTab;
class EventLog;
class EventsTab;
class PanelTab;
class PanelClock;
class PanelDriver;
class RecordTab;
class ValueExchange;
class ValuesTab;

class ToolsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int refreshMs = 200;   // how often the shown window follows the panel

    // None of the pointers is owned; all outlive the window.
    ToolsWindow(PanelClock *clock, const EventLog *events, ValueExchange *values, const QString &packagePath,
                QWidget *parent = nullptr);

    // A panel started and `driver` drives it: the recorder follows its
    // touches, the panel page its pointer, and its go-to-layer reaches it.
    void attach(PanelDriver *driver);
    // A line at the bottom of the window (where the shots went).
    void showStatus(const QString &text);

    QTabWidget *tabs;
    PanelTab *panelTab;
    ClockTab *clockTab;
    ValuesTab *valuesTab;
    EventsTab *eventsTab;
    RecordTab *recordTab;
    QLabel *status;

signals:
    // F3 in this window: the shots, as in the main window.
    void m_shotRequested();

public slots:
    // Brings the window up to date with the panel.
    void s_refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const EventLog *const events;
    QTimer *refreshTimer;
    uint64_t lastEvent = 0;   // the number of the last event shown
};

} // namespace vela
