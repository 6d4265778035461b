#pragma once
// A pick list as the loaders and text routines see it: a list of entries,
// optionally with columns, one of which may be selected.

#include <QString>
#include <QStringList>

#include <vector>

namespace qmr {

// One entry for a whole-list load: its text and, for a column pick list, its
// column texts.
struct PickEntry {
    QString text;
    QStringList columns;
};

class PickList {
public:
    virtual ~PickList() = default;

    virtual void clear() = 0;
    // Appends one entry; `columns` are the entry's column texts for a column pick list.
    virtual void addItem(const QString &text, const QStringList &columns = {}) = 0;
    // Appends many entries in one step, in order. Lists of thousands load this
    // way; a list on screen then updates once rather than once per entry.
    virtual void addItems(std::vector<PickEntry> entries)
    {
        for (const PickEntry &entry : entries)
            addItem(entry.text, entry.columns);
    }
    // Appends entries without columns in one step. A list may keep `texts`
    // itself (shared, not copied): lists loaded with the same entries then
    // hold them once.
    virtual void addTexts(const QStringList &texts)
    {
        for (const QString &text : texts)
            addItem(text);
    }
    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    // Every entry's text, in order. A list that keeps its texts as one string
    // list hands that over (shared, not copied): searches and snapshots of
    // lists of thousands then cost no copy of each entry.
    virtual QStringList texts() const
    {
        QStringList all;
        all.reserve(count());
        for (int i = 0; i < count(); ++i)
            all.append(itemText(i));
        return all;
    }
    // Column text of one entry (column 0 is the entry text when no columns were given).
    virtual QString columnText(int index, int column) const = 0;
    // Selected entry, -1 when none.
    virtual int currentIndex() const = 0;
    virtual void setCurrentIndex(int index) = 0;
    // Number of rows the drop-down shows at once.
    virtual int visibleRows() const = 0;
    virtual void setVisibleRows(int rows) = 0;
};

} // namespace qmr
