#pragma once
// The lists of the console's pages: the entries each offers before any
// database is read (the forms are filled from here, and unattended
// registration chooses from the same entries), how a stored value is found in
// a list, and a list of plain values for a run without a window.

#include "core/PickList.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qmr {

// The entries a list of the pages offers as created, by the list's control
// name ("cmbPoleBaudRate", "cmbQVXConnector", ...); empty for a list that the
// opening or a database read fills.
QStringList DesignTimeEntries(const QString &control);

// The choose-only lists of the pages, by control name. The console hands
// over its drop-down lists, a run without a window lists of plain values; the
// opening selects in them, the connect actions fill them, and what they show
// is read into the page.
class PageLists {
public:
    virtual ~PageLists() = default;
    virtual PickList &list(const char *control) = 0;
};

// Fills `list` with its design-time entries and selects as the form does when
// created: the first entry of a connector list or the server categories,
// nothing in the others.
void FillDesignTimeList(PickList &list, const QString &control);

// The text of the entry that `value` selects (mode 0 by whole text, 1 by code
// part, as FindComboItem), or empty when none matches.
QString ChosenEntry(const QStringList &entries, const QString &value, int mode);

// The opening's rule for a stored code: a blank one leaves the list as it is;
// otherwise the entry of that code is selected, and a code the list does not
// offer (yet) stands as an entry of its own, so that a Save keeps it.
void SelectStoredCode(PickList &list, const QString &code);

// The text a list shows: its selected entry's, empty when none is.
QString ShownText(const PickList &list);

// A pick list of plain values: the console's lists without their widgets.
class ValueList : public PickList {
public:
    ValueList() = default;
    explicit ValueList(const QStringList &entries);
    void clear() override;
    void addItem(const QString &text, const QStringList &columns = {}) override;
    int count() const override { return int(items_.size()); }
    QString itemText(int index) const override;
    QString columnText(int index, int column) const override;
    int currentIndex() const override { return current_; }
    void setCurrentIndex(int index) override { current_ = index >= 0 && index < count() ? index : -1; }
    int visibleRows() const override { return rows_; }
    void setVisibleRows(int rows) override { rows_ = rows; }

private:
    QList<PickEntry> items_;
    int current_ = -1;
    int rows_ = 20;
};

} // namespace qmr
