// The tools window's events: the panel's trace events as they come, each
// with its panel time, filtered by kind and by a piece of text.
#pragma once

#include "data/PanelTrace.h"

#include <QWidget>
#include <map>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vela {

struct LoggedEvent;

class EventsTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxShown = 10000;   // the list keeps the latest

    explicit EventsTab(QWidget *parent = nullptr);

    void addEvents(const std::vector<LoggedEvent> &events);

    std::map<TraceKind, QCheckBox *> kindBoxes;
    QLineEdit *textFilter;
    QPushButton *clearButton;
    QListWidget *list;            // item data: the kind

private slots:
    void s_refilter();

private:
    bool passes(const QListWidgetItem *item) const;
};

} // namespace vela
