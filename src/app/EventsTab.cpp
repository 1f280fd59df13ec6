/*
 * Turns logged events into list rows and hides those that the kind boxes or the text filter
 * reject. Filtering never removes a row, so it comes back when the filter is loosened, and hidden
 * rows count towards maxShown too. Each row carries its kind as item data, so that passes() can
 * judge it again whenever a filter changes.
 */
#include "EventsTab.h"

#include "EventLog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace vela {

EventsTab::EventsTab(QWidget *parent) : QWidget(parent)
{
    auto *kinds = new QHBoxLayout;
    for (const TraceKindName &named : traceKindNames) {
        auto *box = new QCheckBox(QLatin1String(named.name), this);
        box->setChecked(true);
        kindBoxes[named.kind] = box;
        kinds->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &EventsTab::s_refilter);
    }
    kinds->addStretch();
    textFilter = new QLineEdit(this);
    textFilter->setPlaceholderText(tr("only events containing this text"));
    textFilter->setClearButtonEnabled(true);
    clearButton = new QPushButton(tr("Clear"), this);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(textFilter, 1);
    filterRow->addWidget(clearButton);
    list = new QListWidget(this);
    list->setUniformItemSizes(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(filterRow);
    layout->addWidget(list);
    connect(textFilter, &QLineEdit::textChanged, this, &EventsTab::s_refilter);
    connect(clearButton, &QPushButton::clicked, list, &QListWidget::clear);
}

bool EventsTab::passes(const QListWidgetItem *item) const
{
    const auto box = kindBoxes.find(TraceKind(item->data(Qt::UserRole).toInt()));
    // A kind without a box of its own is not filtered by kind, only by text.
    return (box == kindBoxes.end() || box->second->isChecked())
        && item->text().contains(textFilter->text(), Qt::CaseInsensitive);
}

void EventsTab::addEvents(const std::vector<LoggedEvent> &events)
{
    if (events.empty())
        return;
    QScrollBar *bar = list->verticalScrollBar();
    // Read before the rows go in, since they move the maximum; a user who has scrolled up keeps
    // their place.
    const bool following = bar->value() == bar->maximum();
    for (const LoggedEvent &event : events) {
        auto *item = new QListWidgetItem(QStringLiteral("@%1 %2").arg(event.ms).arg(event.text));
        item->setData(Qt::UserRole, int(event.kind));
        list->addItem(item);
        // Hiding comes after addItem, as an item that is in no list ignores setHidden.
        item->setHidden(!passes(item));
    }
    // takeItem gives up ownership of the row, so it is deleted here.
    while (list->count() > maxShown)
        delete list->takeItem(0);
    if (following)
        list->scrollToBottom();
}

void EventsTab::s_refilter()
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setHidden(!passes(list->item(row)));
}

} // namespace vela
