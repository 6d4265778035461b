#include "app/ComboPickList.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

#include <vector>

namespace qmr {

namespace {
// The column texts of an entry, kept with the entry in column 0.
constexpr int ColumnsRole = Qt::UserRole + 1;
} // namespace

// The rows of a column pick list as plain texts. Lists of thousands of log-in
// databases are loaded entry by entry; a row here is its texts only, where an
// item model would make an object per cell.
class PickListModel : public QAbstractTableModel {
public:
    PickListModel(int columns, QObject *parent) : QAbstractTableModel(parent), columns_(columns) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns_;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!valid(index))
            return {};
        const Row &row = rows_[size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.cells.value(index.column());
        if (role == ColumnsRole && index.column() == 0)
            return row.columns;
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!valid(index))
            return false;
        Row &row = rows_[size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            while (row.cells.size() <= index.column())
                row.cells.append(QString());
            row.cells[index.column()] = value.toString();
        } else if (role == ColumnsRole && index.column() == 0) {
            row.columns = value.toStringList();
        } else {
            return false;
        }
        emit dataChanged(index, index, {role});
        return true;
    }
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || row > int(rows_.size()) || count < 1)
            return false;
        beginInsertRows(parent, row, row + count - 1);
        rows_.insert(rows_.begin() + row, size_t(count), Row());
        endInsertRows();
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || count < 1 || row + count > int(rows_.size()))
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
        endRemoveRows();
        return true;
    }

    // One entry at the end: its text in column 0, the column texts after it.
    void append(const QString &text, const QStringList &columns)
    {
        const int row = int(rows_.size());
        Row entry;
        entry.cells.reserve(columns_);
        entry.cells.append(text);
        for (int c = 1; c < columns_; ++c)
            entry.cells.append(columns.value(c));
        entry.columns = columns;
        beginInsertRows(QModelIndex(), row, row);
        rows_.push_back(std::move(entry));
        endInsertRows();
    }

private:
    struct Row {
        QStringList cells;   // what each column shows
        QVariant columns;    // the entry's column texts as given (ColumnsRole)
    };
    bool valid(const QModelIndex &index) const
    {
        return index.isValid() && !index.parent().isValid() && index.row() < int(rows_.size())
            && index.column() < columns_;
    }

    int columns_;
    std::vector<Row> rows_;
};

ComboPickList::ComboPickList(QComboBox *combo) : combo_(combo)
{
}

ComboPickList::ComboPickList(QComboBox *combo, int columns, const QList<int> &widths) : combo_(combo)
{
    if (!combo_ || columns < 1)
        return;
    columnModel_ = new PickListModel(columns, combo_);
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
        columnModel_->append(text, columns);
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
