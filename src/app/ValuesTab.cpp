/*
 * Keeps a table of watched addresses in step with the watch file and the exchange with the worker.
 * Table row n and entry n of watchList stand for the same address, so adding and removing change
 * both. A change to the list goes through changed(), which hands the addresses to the worker and
 * saves them; a typed value goes to the exchange alone and is not saved. Values come back only
 * when refresh() is called. Code that fills cells blocks the table's signals, because
 * s_itemChanged takes a changed cell for the user's edit.
 */
#include "ValuesTab.h"

#include "EventLog.h"
#include "ValueExchange.h"
#include "ValueWords.h"
#include "data/SystemBlock.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <set>

namespace vela {

namespace {

constexpr int maxMarks = 1000;   // the marks list keeps the latest

// The value types the tools read and write, with a short name each.
const struct {
    int type;
    const char *name;
} typeNames[] = {
    {ValueType::singleBit, "bit"},        {ValueType::unsigned8, "unsigned 8"},
    {ValueType::signed8, "signed 8"},     {ValueType::unsigned16, "unsigned 16"},
    {ValueType::signed16, "signed 16"},   {ValueType::unsigned32, "unsigned 32"},
    {ValueType::signed32, "signed 32"},   {ValueType::float32, "float bits"},
    {ValueType::hex8, "hex 8"},           {ValueType::hex16, "hex 16"},
    {ValueType::hex32, "hex 32"},         {ValueType::signed8Alt, "signed 8"},
    {ValueType::unsigned8Alt, "unsigned 8"},
};

// The code comes first because two codes can share a short name, as signed8 and signed8Alt do. A
// type without a name is shown as its bare number.
QString typeText(int type)
{
    for (const auto &named : typeNames)
        if (named.type == type)
            return QStringLiteral("%1 %2").arg(type).arg(QLatin1String(named.name));
    return QString::number(type);
}

// For the address, type and bit cells: s_itemChanged handles only names and values, so an edit
// here would change the text but not the entry.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

ValuesTab::ValuesTab(ValueExchange *values, const QString &watchPath, QWidget *parent)
    : QWidget(parent), values(values), watchPath(watchPath)
{
    addressEdit = new QLineEdit(this);
    addressEdit->setPlaceholderText(tr("address (decimal or 0x)"));
    typeBox = new QComboBox(this);
    for (const auto &named : typeNames)
        typeBox->addItem(typeText(named.type), named.type);
    bitBox = new QSpinBox(this);
    // The bit counts on past the first byte, so the range covers the block's bits: a block of 100
    // bytes would give 0 to 799.
    bitBox->setRange(0, int(8 * SystemBlock::size - 1));
    bitBox->setToolTip(tr("The bit of a single-bit value, counted from the address"));
    nameEdit = new QLineEdit(this);
    nameEdit->setPlaceholderText(tr("name"));
    addButton = new QPushButton(tr("Add"), this);
    auto *addRowLayout = new QHBoxLayout;
    addRowLayout->addWidget(addressEdit, 2);
    addRowLayout->addWidget(typeBox, 2);
    addRowLayout->addWidget(new QLabel(tr("bit"), this));
    addRowLayout->addWidget(bitBox, 1);
    addRowLayout->addWidget(nameEdit, 2);
    addRowLayout->addWidget(addButton);

    table = new WatchTable(0, 5, this);
    table->setHorizontalHeaderLabels({tr("Name"), tr("Address"), tr("Type"), tr("Bit"), tr("Value")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->setToolTip(tr("Double-click a value to write it; numbers are decimal or 0x hex"));
    removeButton = new QPushButton(tr("Remove"), this);
    problem = new QLabel(this);
    problem->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(removeButton);
    buttons->addWidget(problem, 1);

    marks = new QListWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(addRowLayout);
    layout->addWidget(table, 3);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(tr("Datapoints marked for sending (panel ms, network, record):"), this));
    layout->addWidget(marks, 1);

    connect(addButton, &QPushButton::clicked, this, &ValuesTab::s_add);
    connect(addressEdit, &QLineEdit::returnPressed, this, &ValuesTab::s_add);
    connect(removeButton, &QPushButton::clicked, this, &ValuesTab::removeSelected);
    connect(table, &QTableWidget::itemChanged, this, &ValuesTab::s_itemChanged);

    QString error;
    if (!watchList.load(watchPath, &error))
        problem->setText(error);
    for (const WatchEntry &entry : watchList.entries)
        addRow(entry);
    // Calls watch() directly, since changed() would also save the list just loaded and replace a
    // load error in the label.
    values->watch(watchList.addresses());
}

void ValuesTab::addRow(const WatchEntry &entry)
{
    // Setting items emits itemChanged, which is already connected. Unblocked, the new name would
    // count as a rename and the empty value cell as a bad number.
    const QSignalBlocker quiet(table);
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, nameColumn, new QTableWidgetItem(entry.name));
    table->setItem(row, addressColumn, fixedItem(QString::number(entry.where.address)));
    table->setItem(row, typeColumn, fixedItem(typeText(entry.where.type)));
    table->setItem(row, bitColumn, fixedItem(QString::number(entry.where.bit)));
    table->setItem(row, valueColumn, new QTableWidgetItem());
}

// Both checks come before the first change, so a refused entry leaves the list, table and file as
// they were.
bool ValuesTab::addEntry(const QString &name, const QString &address, int type, uint32_t bit, QString *error)
{
    int64_t number = 0;
    // The range is tested on the 64-bit number, before the cast to 32 bits could wrap a negative
    // or huge address into a valid one.
    if (!parseWholeNumber(address.trimmed(), &number) || number < 0 || number >= SystemBlock::size) {
        *error = tr("The address must be a number from 0 to %1.").arg(SystemBlock::size - 1);
        return false;
    }
    if (!watchableType(type)) {
        *error = tr("The tools cannot read value type %1.").arg(type);
        return false;
    }
    // Only a single-bit value uses the bit; for other types it is stored as 0, whatever the spin
    // box holds.
    const WatchEntry entry{name, {uint32_t(number), type, type == ValueType::singleBit ? bit : 0}};
    watchList.entries.push_back(entry);
    addRow(entry);
    changed();
    return true;
}

void ValuesTab::s_add()
{
    QString error;
    if (addEntry(nameEdit->text(), addressEdit->text(), typeBox->currentData().toInt(), uint32_t(bitBox->value()),
                 &error)) {
        // Cleared only on success, so that a refused address can be corrected in place.
        addressEdit->clear();
        nameEdit->clear();
    } else {
        problem->setText(error);
    }
}

void ValuesTab::removeSelected()
{
    // A selected row yields one item per cell, so the set reduces them to one row number.
    // Descending order keeps the remaining numbers valid: with rows 1 and 3 selected, 3 goes first
    // and 1 still names the same entry.
    std::set<int, std::greater<int>> rows;
    for (const QTableWidgetItem *item : table->selectedItems())
        rows.insert(item->row());
    for (const int row : rows) {
        table->removeRow(row);
        watchList.entries.erase(watchList.entries.begin() + row);
    }
    if (!rows.empty())
        changed();
}

void ValuesTab::changed()
{
    // This also empties the values read so far, even after a mere rename, so refresh() leaves the
    // cells alone until the worker has read again. The worker gets the list even if saving fails.
    values->watch(watchList.addresses());
    problem->setText(watchList.save(watchPath) ? QString()
                                               : tr("Cannot write %1.").arg(QDir::toNativeSeparators(watchPath)));
}

void ValuesTab::s_itemChanged(QTableWidgetItem *item)
{
    const int row = item->row();
    if (row < 0 || size_t(row) >= watchList.entries.size())
        return;
    WatchEntry &entry = watchList.entries[size_t(row)];
    if (item->column() == nameColumn) {
        entry.name = item->text();
        changed();
        return;
    }
    if (item->column() != valueColumn)
        return;
    int64_t value = 0;
    if (!parseWholeNumber(item->text().trimmed(), &value)) {
        problem->setText(tr("\"%1\" is not a whole number.").arg(item->text()));
        // Nothing is sent; the rejected text stays in the cell until a refresh puts the value read
        // there.
        return;
    }
    // The cast keeps the low 32 bits, so -1 is handed over as 4294967295.
    values->write(entry.where, uint32_t(value));
    problem->clear();
    emit m_written(entry.where, uint32_t(value));
}

void ValuesTab::refresh()
{
    const std::vector<int32_t> read = values->values();
    // After a change the exchange holds no values, so a list with entries stops here and the index
    // below stays within `read`.
    if (read.size() != watchList.entries.size())
        return;   // the worker has not read the list given last
    // Without this, each value shown would reach s_itemChanged and be written back to the system
    // block as if typed.
    const QSignalBlocker quiet(table);
    // The cell with the open editor is skipped, so that a refresh does not disturb what the user
    // is typing.
    const QTableWidgetItem *editing = table->editing() ? table->currentItem() : nullptr;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *item = table->item(row, valueColumn);
        if (item != editing)
            item->setText(formatValue(read[size_t(row)], watchList.entries[size_t(row)].where.type));
    }
}

void ValuesTab::addMarks(const std::vector<LoggedEvent> &events)
{
    for (const LoggedEvent &event : events)
        if (event.kind == TraceKind::marks)
            marks->addItem(QStringLiteral("@%1 %2").arg(event.ms).arg(event.text));
    // The oldest marks are at the top. takeItem() gives up ownership of the item, so it must be
    // deleted here.
    while (marks->count() > maxMarks)
        delete marks->takeItem(0);
    marks->scrollToBottom();
}

} // namespace vela
