#include "app/ComboPickList.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QListView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <iterator>
#include <vector>

namespace qmr {

namespace {
// The column texts of an entry, kept with the entry in column 0.
constexpr int ColumnsRole = Qt::UserRole + 1;

// The window style's own, except that a list drops down as a list of its
// drop-down rows: styles that open a list as a menu over its current entry
// (Fusion among them) ignore the rows and open it the height of the screen.
class DropDownRowsStyle : public QProxyStyle {
public:
    // No base style given: the application's style, whichever it is.
    DropDownRowsStyle() = default;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *dropDownRowsStyle()
{
    // One for every list, living as long as the application (a widget does
    // not own the style it is given).
    static QPointer<DropDownRowsStyle> style;
    if (!style) {
        style = new DropDownRowsStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
} // namespace

// The entries of a list as plain texts: a row is its text and its column
// texts, where an item model would make an object per cell. Lists of
// thousands of drivers or log-in databases are loaded in one step.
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
        const PickEntry &row = rows_[size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return index.column() == 0 ? row.text : row.columns.value(index.column());
        if (role == ColumnsRole && index.column() == 0 && !row.columns.isEmpty())
            return row.columns;
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!valid(index))
            return false;
        PickEntry &row = rows_[size_t(index.row())];
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() == 0) {
            row.text = value.toString();
        } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
            while (row.columns.size() <= index.column())
                row.columns.append(QString());
            row.columns[index.column()] = value.toString();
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
        rows_.insert(rows_.begin() + row, size_t(count), PickEntry());
        endInsertRows();
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || count < 1 || row + count > int(rows_.size()))
            return false;
        if (row == 0 && count == int(rows_.size())) {
            beginResetModel();
            // The room goes too: a list is emptied to be loaded anew, and the
            // new entries come in a vector of their own.
            rows_ = std::vector<PickEntry>();
            endResetModel();
            return true;
        }
        beginRemoveRows(parent, row, row + count - 1);
        rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
        endRemoveRows();
        return true;
    }

    // An entry's text (column 0); empty outside the list.
    QString text(int row) const
    {
        return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].text : QString();
    }

    // Entries at the end, in one insertion.
    void append(std::vector<PickEntry> entries)
    {
        if (entries.empty())
            return;
        const int first = int(rows_.size());
        beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
        if (rows_.empty()) {
            rows_ = std::move(entries);
        } else {
            // The vector's own growth: reserving the exact size on every call
            // would move the whole list for each entry added one at a time.
            rows_.insert(rows_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        }
        endInsertRows();
    }

private:
    bool valid(const QModelIndex &index) const
    {
        return index.isValid() && !index.parent().isValid() && index.row() < int(rows_.size())
            && index.column() < columns_;
    }

    int columns_;
    std::vector<PickEntry> rows_;
};

ComboPickList::ComboPickList(QComboBox *combo) : combo_(combo)
{
}

ComboPickList::ComboPickList(QComboBox *combo, int columns, const QList<int> &widths) : combo_(combo)
{
    if (!combo_ || columns < 1)
        return;
    // The entries the combo was given at design time move to the new model.
    std::vector<PickEntry> existing;
    for (int i = 0; i < combo_->count(); ++i)
        existing.push_back({combo_->itemText(i), combo_->itemData(i, ColumnsRole).toStringList()});
    const int current = combo_->currentIndex();
    model_ = new PickListModel(columns, combo_);
    columns_ = columns;
    // A loaded list drops down its rows (setVisibleRows) at every screen size.
    combo_->setStyle(dropDownRowsStyle());
    model_->append(std::move(existing));
    {
        const QSignalBlocker blocker(combo_);
        // The combo shows column 0 by default; setting it again would build the
        // drop-down before anyone opens it.
        combo_->setModel(model_);
        combo_->setCurrentIndex(current);
    }
    if (columns == 1)
        return;

    auto *view = new QTableView(combo_);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->horizontalHeader()->setVisible(false);
    view->verticalHeader()->setVisible(false);
    // Rows of one text line: a fixed height, where sizing each row to its
    // contents would measure every cell of a list of thousands.
    view->verticalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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

void ComboPickList::widenPopup(const std::vector<PickEntry> &entries)
{
    // The drop-down is made wide enough for the longest entry of each column
    // (longest in characters: measuring every entry of a list of thousands
    // would cost more than loading it), so that entries that differ only at
    // their end can be told apart. It only ever widens.
    // Asking a combo for its view builds its drop-down: done when a list is
    // loaded, never when the window is built.
    QAbstractItemView *view = combo_->view();
    // Rows of one text line each: the view lays out a list of 100,000 from
    // one row's size rather than measuring every entry on the window thread.
    if (auto *list = qobject_cast<QListView *>(view); list && !list->uniformItemSizes())
        list->setUniformItemSizes(true);
    const QFontMetrics metrics(view->font());
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    auto *table = qobject_cast<QTableView *>(view);
    int total = 0;
    for (int c = 0; c < columns_; ++c) {
        const QString *longest = nullptr;
        for (const PickEntry &entry : entries) {
            if (c > 0 && c >= entry.columns.size())
                continue;
            const QString &text = c == 0 ? entry.text : entry.columns.at(c);
            if (!longest || text.size() > longest->size())
                longest = &text;
        }
        const int needed = longest ? metrics.horizontalAdvance(*longest) + 16 : 0;
        if (table) {
            const int width = std::max(table->columnWidth(c), needed);
            table->setColumnWidth(c, width);
            total += width;
        } else {
            total = std::max(total, needed);
        }
    }
    if (total > 0)
        view->setMinimumWidth(std::max(view->minimumWidth(), total + scrollBar + 4));
}

void ComboPickList::clear()
{
    if (combo_)
        combo_->clear();
}

void ComboPickList::addItem(const QString &text, const QStringList &columns)
{
    std::vector<PickEntry> entry;
    entry.push_back({text, columns});
    addItems(std::move(entry));
}

void ComboPickList::addItems(std::vector<PickEntry> entries)
{
    if (!combo_ || entries.empty())
        return;
    // A list does not choose an entry by itself: adding to a list with no
    // selection leaves it with none, as before.
    const bool noneSelected = combo_->currentIndex() < 0;
    const QSignalBlocker blocker(combo_);
    if (model_) {
        widenPopup(entries);
        model_->append(std::move(entries));
    } else {
        for (const PickEntry &entry : entries) {
            combo_->addItem(entry.text);
            if (!entry.columns.isEmpty())
                combo_->setItemData(combo_->count() - 1, entry.columns, ColumnsRole);
        }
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
    // Straight from the light model: searches run over lists of thousands.
    if (model_ && combo_ && combo_->model() == model_)
        return model_->text(index);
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
