#pragma once
// The console's page as its opening leaves it, as values: the lists it offers
// before any database is connected, and the opening's steps from a settings
// record to the page's boxes, lists and ticks.

#include "core/PickList.h"
#include "fleet/ConsoleChecks.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace qmr {

struct WorkstationSettings;

// A pick list of plain values: the console's lists without their widgets.
class ValueList : public PickList {
public:
    ValueList() = default;
    explicit ValueList(std::initializer_list<const char *> entries)
    {
        for (const char *e : entries)
            items_.append({QString::fromUtf8(e), {}});
    }
    void clear() override
    {
        items_.clear();
        current_ = -1;
    }
    void addItem(const QString &text, const QStringList &columns = {}) override { items_.append({text, columns}); }
    int count() const override { return int(items_.size()); }
    QString itemText(int index) const override
    {
        return index >= 0 && index < count() ? items_[index].text : QString();
    }
    QString columnText(int index, int column) const override
    {
        if (index < 0 || index >= count())
            return {};
        const PickEntry &e = items_[index];
        if (e.columns.isEmpty())
            return column == 0 ? e.text : QString();
        return e.columns.value(column);
    }
    int currentIndex() const override { return current_; }
    void setCurrentIndex(int index) override { current_ = index >= 0 && index < count() ? index : -1; }
    int visibleRows() const override { return rows_; }
    void setVisibleRows(int rows) override { rows_ = rows; }
    QString currentText() const { return itemText(current_); }

private:
    QList<PickEntry> items_;
    int current_ = -1;
    int rows_ = 20;
};

// The text a list shows once `value` is selected in it (mode 0 by text, 1 by
// code, as FindComboItem): the matching entry's, or none.
QString ChosenEntry(const PickList &list, const QString &value, int mode);
// Selected only when the value holds something; otherwise the list keeps
// what it shows, which for every device list of the console is nothing.
QString ChosenEntryIfSet(const PickList &list, const QString &value, int mode);

// The connector each list shows before the common database is connected.
struct ConnectorChoice {
    QString common;
    QString login;
    QString local;
};

// The console's page after its opening has moved the record to it and the
// operator has chosen what the record holds: the opening's steps, in its order.
ConsoleEntries OpenedPage(const WorkstationSettings &s, const ConnectorChoice &connectors, const QStringList &printers,
                          bool registerSsl);

// The entries a list of the console offers before any database is connected,
// by the list's control name ("cmbPoleBaudRate", "cmbQVXConnector", ...);
// empty for a name the page does not choose from.
QStringList ConsoleListEntries(const QString &control);

} // namespace qmr
