/*
 * Keeps a pick list's items, their column texts, the selection and the visible row count in public
 * fields that a test can set or read directly.
 */
#pragma once
// A plain in-memory pick list.

#include "core/PickList.h"

namespace qmr::test {

class FakePickList : public PickList {
public:
    QStringList items;
    // Runs parallel to items, with one entry per added item; the entry is empty when the item was
    // added without columns.
    QList<QStringList> columns;
    // -1 means no selection; clear() and any out-of-range index both set it back to -1.
    int current = -1;
    int rows = 8;

    void clear() override { items.clear(); columns.clear(); current = -1; }
    void addItem(const QString &text, const QStringList &cols = {}) override
    {
        items.append(text);
        columns.append(cols);
    }
    int count() const override { return int(items.size()); }
    QString itemText(int index) const override { return items.value(index); }
    QString columnText(int index, int column) const override
    {
        if (index < 0 || index >= items.size())
            return {};
        const QStringList &cols = columns.at(index);
        // An item added without columns shows its own text as column 0 and nothing elsewhere:
        // after addItem("A"), columnText(0, 0) is "A" and columnText(0, 1) is empty.
        if (cols.isEmpty())
            return column == 0 ? items.at(index) : QString();
        return cols.value(column);
    }
    int currentIndex() const override { return current; }
    void setCurrentIndex(int index) override { current = (index >= 0 && index < items.size()) ? index : -1; }
    int visibleRows() const override { return rows; }
    void setVisibleRows(int value) override { rows = value; }
};

} // namespace qmr::test
