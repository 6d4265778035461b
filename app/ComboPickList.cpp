#include "app/ComboPickList.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

namespace qmr {

namespace {
// The column texts of an entry, kept with the entry in column 0.
constexpr int ColumnsRole = Qt::UserRole + 1;
} // namespace

ComboPickList::ComboPickList(QComboBox *combo) : combo_(combo)
{
}

ComboPickList::ComboPickList(QComboBox *combo, int columns, const QList<int> &widths) : combo_(combo)
{
    if (!combo_ || columns < 1)
        return;
    columnModel_ = new QStandardItemModel(0, columns, combo_);
    combo_->setModel(columnModel_);
    combo_->setModelColumn(0);

    auto *view = new QTableView(combo_);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->horizontalHeader()->setVisible(false);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // setView() takes ownership and hands the model over to the view.
    combo_->setView(view);
    int total = 0;
    for (int c = 0; c < widths.size() && c < columns; ++c) {
        view->setColumnWidth(c, widths.at(c));
        total += widths.at(c);
    }
    if (total > 0)
        view->setMinimumWidth(total + view->verticalScrollBar()->sizeHint().width());
}

void ComboPickList::clear()
{
    if (combo_)
        combo_->clear();
}

void ComboPickList::addItem(const QString &text, const QStringList &columns)
{
    if (!combo_)
        return;
    // A list does not choose an entry by itself: adding the first entry leaves
    // the list with no selection, as before.
    const bool noneSelected = combo_->currentIndex() < 0;
    const QSignalBlocker blocker(combo_);
    if (columnModel_) {
        QList<QStandardItem *> row;
        auto *first = new QStandardItem(text);
        first->setData(columns, ColumnsRole);
        row.append(first);
        for (int c = 1; c < columnModel_->columnCount(); ++c)
            row.append(new QStandardItem(columns.value(c)));
        columnModel_->appendRow(row);
    } else {
        combo_->addItem(text);
        if (!columns.isEmpty())
            combo_->setItemData(combo_->count() - 1, columns, ColumnsRole);
    }
    if (noneSelected && combo_->currentIndex() >= 0)
        combo_->setCurrentIndex(-1);
}

int ComboPickList::count() const
{
    return combo_ ? combo_->count() : 0;
}

QString ComboPickList::itemText(int index) const
{
    return combo_ ? combo_->itemText(index) : QString();
}

QString ComboPickList::columnText(int index, int column) const
{
    if (!combo_ || index < 0 || index >= combo_->count())
        return {};
    const QStringList columns = combo_->itemData(index, ColumnsRole).toStringList();
    if (columns.isEmpty())
        return column == 0 ? combo_->itemText(index) : QString();
    return columns.value(column);
}

int ComboPickList::currentIndex() const
{
    return combo_ ? combo_->currentIndex() : -1;
}

void ComboPickList::setCurrentIndex(int index)
{
    if (combo_)
        combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
}

int ComboPickList::visibleRows() const
{
    return combo_ ? combo_->maxVisibleItems() : 0;
}

void ComboPickList::setVisibleRows(int rows)
{
    // QComboBox refuses a negative count; an empty list shows no rows.
    if (combo_)
        combo_->setMaxVisibleItems(std::max(rows, 0));
}

} // namespace qmr
