// The tools window's values: the watch list (named system-block addresses
// with their value types, each value read as velarun's `read` prints it and
// written in place as its `write` does), kept in the package's watch file,
// and the datapoints marked for sending, as the panel marks them.
#pragma once

#include "WatchList.h"

#include <QTableWidget>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace vela {

struct LoggedEvent;
class ValueExchange;

// The watch table, which tells whether a cell is being edited (a refresh
// leaves that cell alone).
class WatchTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    bool editing() const { return state() == EditingState; }
};

class ValuesTab : public QWidget {
    Q_OBJECT

public:
    enum Column { nameColumn, addressColumn, typeColumn, bitColumn, valueColumn };

    // Loads the list from `watchPath` and hands it to `values`.
    ValuesTab(ValueExchange *values, const QString &watchPath, QWidget *parent = nullptr);

    // Adds an entry, saves the list; false (and a reason) for an address or
    // type the tools cannot read.
    bool addEntry(const QString &name, const QString &address, int type, uint32_t bit, QString *error);
    void removeSelected();
    // Shows the values the worker read last.
    void refresh();
    // Lists the datapoint marks among `events`.
    void addMarks(const std::vector<LoggedEvent> &events);

    const WatchList &list() const { return watchList; }

    QLineEdit *addressEdit;
    QComboBox *typeBox;            // item data: the type code
    QSpinBox *bitBox;
    QLineEdit *nameEdit;
    QPushButton *addButton;
    QPushButton *removeButton;
    WatchTable *table;
    QListWidget *marks;
    QLabel *problem;               // why the last add, edit or save failed

signals:
    // A value typed into the table, handed to the worker to write.
    void m_written(const ValueAddress &where, quint32 value);

private slots:
    void s_add();
    void s_itemChanged(QTableWidgetItem *item);

private:
    void addRow(const WatchEntry &entry);
    void changed();   // the list changed: to the worker and into the file

    ValueExchange *const values;
    const QString watchPath;
    WatchList watchList;
};

} // namespace vela
