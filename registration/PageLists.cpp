/*
 * Supplies the entries each page list starts with, keyed by control name, and the rules for
 * finding and selecting stored values in those lists. DesignTimeEntries is the one table of
 * entries. FillDesignTimeList copies it into a PickList and sets the starting selection.
 * ChosenEntry and SelectStoredCode both search through FindComboItem; ChosenEntry does so over a
 * throwaway ValueList built from plain strings. ValueList keeps its entries and selection in
 * memory, so a run without a window gets the same lookups as the console's lists.
 */
#include "registration/PageLists.h"

#include "core/TextRoutines.h"

#include <utility>

namespace qmr {

namespace {

// Eleven entries, with the no-connector entry last; otherConnectors relies on that position.
QStringList commonConnectors()
{
    return {QStringLiteral("MSOLEDBSQL - Microsoft Driver > 2025"),
            QStringLiteral("SQLNCLI11.1 - SQL Server Native Client 11.1 [ > 2014  and  < 202"),
            QStringLiteral("SQLODBC - ODBC Driver"),
            QStringLiteral("SQLOLEDB - MSSQL Server [ < 2008]"),
            QStringLiteral("SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]"),
            QStringLiteral("SQLOLEDB.1.2 - MSSQL Server [ > 2020 ]"),
            QStringLiteral("OLEDB - Legacy OLE DB"),
            QStringLiteral("SQLNCLI - SQL Server Native Client 11.0"),
            QStringLiteral("ADO - ADO.NET (commonly used with .NET apps)"),
            QStringLiteral("MYSQL- MySQL Default Driver"),
            QStringLiteral("*NONE* - No Providor")};
}

// The log-in and local lists: no connector first, then the common list's first ten.
QStringList otherConnectors()
{
    // mid(0, 10) drops the eleventh entry, the no-connector one, and prepend puts it first, so the
    // result is again eleven entries, starting with it.
    QStringList entries = commonConnectors().mid(0, 10);
    entries.prepend(QStringLiteral("*NONE* - No Providor"));
    return entries;
}

QStringList texts(std::initializer_list<const char *> entries)
{
    QStringList list;
    for (const char *e : entries)
        list.append(QString::fromLatin1(e));
    return list;
}

} // namespace

QStringList DesignTimeEntries(const QString &control)
{
    const QStringList ports = texts({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"});
    const QStringList baudRates = texts({"2400", "4800", "9600", "14400", "19200", "38400"});
    const QStringList bits = texts({"4", "5", "6", "7", "8"});
    const QStringList parities = texts({"None", "Odd", "Even", "Mark", "Space"});
    // Looked up by exact control name, and the first match wins. A name that is not listed, such
    // as cmbWH, gets an empty list.
    const std::pair<const char *, QStringList> lists[] = {
        {"cmbCmnConnector", commonConnectors()},
        {"cmbQVXConnector", otherConnectors()},
        {"cmbLocConnector", otherConnectors()},
        // One empty entry until the common database lists its categories.
        {"cmbServerCategory", {QString()}},
        {"cmbBDDevice", texts({"01 - Digital Persona Biometic Device (U4500)", "02 - ZKTeco 9500"})},
        {"cmbSignPadType", texts({"EPAD", "WACOM"})},
        {"cmbPolePort", ports},
        {"cmbScalePort", ports},
        {"cmbPoleBaudRate", baudRates},
        {"cmbScaleBaudRate", baudRates},
        {"cmbPoleByteSize", bits},
        {"cmbScaleDataBits", bits},
        {"cmbPoleStopBits", texts({"ONESTOPBIT", "ONE5STOPBITS", "TWOSTOPBITS"})},
        {"cmbScaleStopBits", texts({"1", "1.5", "2"})},
        {"cmbPoleParity", parities},
        {"cmbScaleParity", parities},
        {"cmbScaleMachine", texts({"Slitter", "Others"})},
    };
    for (const auto &[name, entries] : lists)
        if (control == QLatin1String(name))
            return entries;
    return {};
}

void FillDesignTimeList(PickList &list, const QString &control)
{
    std::vector<PickEntry> entries;
    for (const QString &text : DesignTimeEntries(control))
        entries.push_back({text, {}});
    list.addItems(std::move(entries));
    // Example: cmbLocConnector ends with Connector and gets entry 0 selected; cmbPoleParity gets
    // -1, nothing selected.
    const bool firstSelected = control.endsWith(QLatin1String("Connector")) || control == u"cmbServerCategory";
    list.setCurrentIndex(firstSelected ? 0 : -1);
}

QString ChosenEntry(const QStringList &entries, const QString &value, int mode)
{
    // The entries are wrapped in a ValueList only so FindComboItem can search them; a negative
    // index from it gives an empty result.
    const ValueList list(entries);
    const int i = FindComboItem(value, list, mode);
    return i >= 0 ? list.itemText(i) : QString();
}

void SelectStoredCode(PickList &list, const QString &code)
{
    // A blank or all-space code leaves both the entries and the selection untouched.
    if (TrimBlanks(code).isEmpty())
        return;
    int found = FindComboItem(code, list, 1);
    // Example: a list of four entries that does not find the stored code appends it trimmed as
    // entry 4 and selects it.
    if (found < 0) {
        list.addItem(TrimBlanks(code));
        found = list.count() - 1;
    }
    list.setCurrentIndex(found);
}

QString ShownText(const PickList &list)
{
    return list.itemText(list.currentIndex());
}

ValueList::ValueList(const QStringList &entries)
{
    for (const QString &e : entries)
        items_.append({e, {}});
}

void ValueList::clear()
{
    items_.clear();
    current_ = -1;
}

void ValueList::addItem(const QString &text, const QStringList &columns)
{
    items_.append({text, columns});
}

QString ValueList::itemText(int index) const
{
    // Out-of-range indexes, including the -1 of no selection, give an empty text, which ShownText
    // relies on for a ValueList.
    return index >= 0 && index < count() ? items_[index].text : QString();
}

QString ValueList::columnText(int index, int column) const
{
    if (index < 0 || index >= count())
        return {};
    const PickEntry &e = items_[index];
    // An entry added without columns answers column 0 with its text. With columns, QList::value
    // gives an empty text for a column past the end.
    if (e.columns.isEmpty())
        return column == 0 ? e.text : QString();
    return e.columns.value(column);
}

} // namespace qmr
