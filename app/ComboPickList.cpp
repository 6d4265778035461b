#include "app/ComboPickList.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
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

// The width of `text` in `font`. Every F9 loads the same lists again, whose
// longest entries seldom change, and laying out one text costs more than
// reading a list of dozens, so the last few widths are kept (the three
// connector lists measure the same drivers). Window thread only.
int textWidth(const QFont &font, const QString &text)
{
    struct Measured {
        QFont font;
        QString text;
        int width;
    };
    static std::vector<Measured> measured;
    for (const Measured &m : measured)
        if (m.text == text && m.font == font)
            return m.width;
    const int width = QFontMetrics(font).horizontalAdvance(text);
    constexpr size_t Kept = 32;
    if (measured.size() >= Kept)
        measured.erase(measured.begin());
    measured.push_back({font, text, width});
    return width;
}
} // namespace

// The entries of a list as plain texts: a row is its text and, in a list
// with columns, its column texts, where an item model would make an object
// per cell. A list without columns keeps its texts in one shared string
// list, so that the three connector lists loaded with the same drivers hold
// one copy of them between them. Lists of thousands load in one step.
class PickListModel : public QAbstractTableModel {
public:
    PickListModel(int columns, QObject *parent) : QAbstractTableModel(parent), columns_(columns) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(texts_.size());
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
        const size_t row = size_t(index.row());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return index.column() == 0 ? texts_.at(index.row()) : columnsOf(row).value(index.column());
        if (role == ColumnsRole && index.column() == 0 && !columnsOf(row).isEmpty())
            return columnsOf(row);
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!valid(index))
            return false;
        const size_t row = size_t(index.row());
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() == 0) {
            texts_[index.row()] = value.toString();
        } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
            QStringList &columns = ownColumns(row);
            while (columns.size() <= index.column())
                columns.append(QString());
            columns[index.column()] = value.toString();
        } else if (role == ColumnsRole && index.column() == 0) {
            ownColumns(row) = value.toStringList();
        } else {
            return false;
        }
        emit dataChanged(index, index, {role});
        return true;
    }
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || row > int(texts_.size()) || count < 1)
            return false;
        beginInsertRows(parent, row, row + count - 1);
        texts_.insert(row, count, QString());
        if (withColumns_)
            columnTexts_.insert(columnTexts_.begin() + row, size_t(count), QStringList());
        endInsertRows();
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || count < 1 || row + count > int(texts_.size()))
            return false;
        if (row == 0 && count == int(texts_.size())) {
            beginResetModel();
            // The room goes too: a list is emptied to be loaded anew.
            texts_ = QStringList();
            columnTexts_ = std::vector<QStringList>();
            withColumns_ = false;
            endResetModel();
            return true;
        }
        beginRemoveRows(parent, row, row + count - 1);
        texts_.remove(row, count);
        if (withColumns_)
            columnTexts_.erase(columnTexts_.begin() + row, columnTexts_.begin() + row + count);
        endRemoveRows();
        return true;
    }

    // Every entry's text (column 0), shared.
    const QStringList &texts() const { return texts_; }
    // An entry's text (column 0); empty outside the list.
    QString text(int row) const { return row >= 0 && row < int(texts_.size()) ? texts_.at(row) : QString(); }

    // Entries at the end, in one insertion.
    void append(std::vector<PickEntry> entries)
    {
        if (entries.empty())
            return;
        const int first = int(texts_.size());
        beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
        texts_.reserve(first + qsizetype(entries.size()));
        for (PickEntry &entry : entries) {
            if (!entry.columns.isEmpty() && !withColumns_) {
                withColumns_ = true;
                columnTexts_.resize(size_t(texts_.size()));
            }
            if (withColumns_)
                columnTexts_.push_back(std::move(entry.columns));
            texts_.append(std::move(entry.text));
        }
        endInsertRows();
    }
    // Texts without columns at the end; an empty list shares `texts`.
    void append(const QStringList &texts)
    {
        if (texts.isEmpty())
            return;
        const int first = int(texts_.size());
        beginInsertRows(QModelIndex(), first, first + int(texts.size()) - 1);
        if (texts_.isEmpty())
            texts_ = texts;
        else
            texts_.append(texts);
        if (withColumns_)
            columnTexts_.resize(size_t(texts_.size()));
        endInsertRows();
    }

private:
    bool valid(const QModelIndex &index) const
    {
        return index.isValid() && !index.parent().isValid() && index.row() < int(texts_.size())
            && index.column() < columns_;
    }

public:
    // A column text of an entry; empty outside the list or its columns.
    QString cell(size_t row, int column) const { return columnsOf(row).value(column); }
    bool hasColumns(size_t row) const { return !columnsOf(row).isEmpty(); }
    // The column texts of an entry; empty when it was given none.
    const QStringList &columnsOf(size_t row) const
    {
        static const QStringList none;
        return withColumns_ && row < columnTexts_.size() ? columnTexts_[row] : none;
    }

private:
    QStringList &ownColumns(size_t row)
    {
        if (!withColumns_) {
            withColumns_ = true;
            columnTexts_.resize(size_t(texts_.size()));
        }
        if (columnTexts_.size() < size_t(texts_.size()))
            columnTexts_.resize(size_t(texts_.size()));
        return columnTexts_[row];
    }

    int columns_;
    QStringList texts_;
    // Empty while no entry has columns; from the first that has, one per entry.
    std::vector<QStringList> columnTexts_;
    bool withColumns_ = false;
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

void ComboPickList::widenPopup(const QStringList &texts)
{
    const QString *longest = nullptr;
    for (const QString &text : texts)
        if (!longest || text.size() > longest->size())
            longest = &text;
    if (longest)
        widenPopup(std::vector<PickEntry>{{*longest, {}}});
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
    const QFont font = view->font();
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
        const int needed = longest ? textWidth(font, *longest) + 16 : 0;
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

void ComboPickList::addTexts(const QStringList &texts)
{
    if (!combo_ || texts.isEmpty())
        return;
    if (!model_) {
        PickList::addTexts(texts);
        return;
    }
    const bool noneSelected = combo_->currentIndex() < 0;
    const QSignalBlocker blocker(combo_);
    widenPopup(texts);
    model_->append(texts);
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

QStringList ComboPickList::texts() const
{
    if (model_ && combo_ && combo_->model() == model_)
        return model_->texts();
    return PickList::texts();
}

QString ComboPickList::columnText(int index, int column) const
{
    if (!combo_ || index < 0 || index >= combo_->count())
        return {};
    // Straight from the light model: the stored entry is looked up over the whole list.
    if (model_ && combo_->model() == model_) {
        if (!model_->hasColumns(size_t(index)))
            return column == 0 ? model_->text(index) : QString();
        return model_->cell(size_t(index), column);
    }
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
