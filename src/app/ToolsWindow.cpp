/*
 * Builds the five pages of the window and keeps them current by polling. A timer that runs only
 * while the window is shown calls s_refresh, which updates three pages and hands the events logged
 * since lastEvent to the pages that use them. The links from the clock and value pages to the
 * recorder last as long as the window, while those to a panel driver are made anew in attach for
 * each driver.
 */
#include "ToolsWindow.h"

#include "ClockTab.h"
#include "EventLog.h"
#include "EventsTab.h"
#include "PanelDriver.h"
#include "PanelTab.h"
#include "RecordTab.h"
#include "ValuesTab.h"
#include "WatchList.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vela {

ToolsWindow::ToolsWindow(PanelClock *clock, const EventLog *events, ValueExchange *values,
                         const QString &packagePath, QWidget *parent)
    : QWidget(parent, Qt::Window), events(events)
{
    setObjectName(QStringLiteral("ToolsWindow"));
    setWindowTitle(tr("VELAPlay Tools"));
    resize(640, 520);
    tabs = new QTabWidget(this);
    panelTab = new PanelTab(packagePath, tabs);
    clockTab = new ClockTab(clock, tabs);
    valuesTab = new ValuesTab(values, watchFileOf(packagePath), tabs);
    eventsTab = new EventsTab(tabs);
    recordTab = new RecordTab(clock, packagePath, tabs);
    connect(clockTab, &ClockTab::m_timeSet, recordTab, &RecordTab::s_timeSet);
    connect(valuesTab, &ValuesTab::m_written, recordTab, &RecordTab::s_written);
    tabs->addTab(panelTab, tr("Panel"));
    tabs->addTab(clockTab, tr("Clock"));
    tabs->addTab(valuesTab, tr("Values"));
    tabs->addTab(eventsTab, tr("Events"));
    tabs->addTab(recordTab, tr("Record"));
    status = new QLabel(this);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(status);

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(refreshMs);
    connect(refreshTimer, &QTimer::timeout, this, &ToolsWindow::s_refresh);
}

// Call once for each driver: a second call with the same one would double the connections, and
// each touch would be recorded twice. The old driver's connections need no disconnect, as Qt drops
// them when that object is destroyed.
void ToolsWindow::attach(PanelDriver *driver)
{
    recordTab->panelStarted();
    connect(driver, &PanelDriver::m_pressed, recordTab, &RecordTab::s_pressed);
    connect(driver, &PanelDriver::m_moved, recordTab, &RecordTab::s_moved);
    connect(driver, &PanelDriver::m_released, recordTab, &RecordTab::s_released);
    connect(driver, &PanelDriver::m_pointer, panelTab, &PanelTab::s_pointer);
    connect(panelTab, &PanelTab::m_gotoLayer, driver, &PanelDriver::requestLayer);
}

void ToolsWindow::showStatus(const QString &text)
{
    status->setText(text);
}

void ToolsWindow::s_refresh()
{
    panelTab->refresh();
    clockTab->refresh();
    valuesTab->refresh();
    const std::vector<LoggedEvent> fresh = events->since(lastEvent);
    // The return also guards back(), which is undefined on an empty vector.
    if (fresh.empty())
        return;
    lastEvent = fresh.back().number;
    eventsTab->addEvents(fresh);
    panelTab->addEvents(fresh);
    valuesTab->addMarks(fresh);
}

void ToolsWindow::keyPressEvent(QKeyEvent *event)
{
    // Closing only hides the window, so the pages and lastEvent survive until it is shown again.
    if (event->key() == Qt::Key_F12)
        close();
    else if (event->key() == Qt::Key_F3)
        emit m_shotRequested();
    else
        QWidget::keyPressEvent(event);
}

void ToolsWindow::showEvent(QShowEvent *event)
{
    // Catches up at once; the timer's first tick comes only after refreshMs.
    s_refresh();
    refreshTimer->start();
    QWidget::showEvent(event);
}

void ToolsWindow::hideEvent(QHideEvent *event)
{
    refreshTimer->stop();
    QWidget::hideEvent(event);
}

} // namespace vela
