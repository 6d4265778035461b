#include "registration/ConsoleReaders.h"

#include "core/PickList.h"
#include "core/TextRoutines.h"
#include "db/ConnectString.h"
#include "db/SqlClient.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qmr {

namespace {

// Every read failure of the console's lists is one System Error, numbered as
// the other database failures, naming the table and the console routine, with
// the server's or driver's reason on its own line as the lookup lists give it.
void reportReadFailure(const SystemErrorReport &report, const char *table, const char *routine, const SqlError &cause)
{
    QString message = QStringLiteral("SQL Error Reading ") + QString::fromLatin1(table);
    const QString reason = cause.text().trimmed();
    message += QLatin1Char('\r') + (reason.isEmpty() ? QStringLiteral("No reason was given.") : reason);
    report(QStringLiteral("900001"), message, QString::fromLatin1(QueryModuleName), QString::fromLatin1(routine));
}

std::unique_ptr<SqlRows> openRows(const LookupRowSource &source, const QString &sql)
{
    std::unique_ptr<SqlRows> rows = source(sql);
    if (!rows)
        throw SqlError(QStringLiteral("No result set"));
    return rows;
}

// The columns of the log-in database list's statement, found on the first row.
struct DatabaseColumns {
    int name = -1;
    int database = -1;
    int company = -1;
    int branch = -1;
    int host = -1;

    void find(const SqlRows &rows)
    {
        name = rows.columnIndex(QStringLiteral("DisplayName"));
        database = rows.columnIndex(QStringLiteral("DBDbase"));
        company = rows.columnIndex(QStringLiteral("DefCO"));
        branch = rows.columnIndex(QStringLiteral("DefBranch"));
        host = rows.columnIndex(QStringLiteral("DBHost"));
    }
};

// "<DisplayName> [<DefCO>-<DefBranch>]" of the current row, built from views
// of the fields (lists of thousands: one string per entry, no more).
QString databaseDisplay(const SqlRows &rows, const DatabaseColumns &c)
{
    QString held[3];
    const QStringView nameText = FieldView(rows, c.name, held[0]);
    const QStringView companyText = FieldView(rows, c.company, held[1]);
    const QStringView branchText = FieldView(rows, c.branch, held[2]);
    // One allocation of the exact size, filled in place.
    QString display(nameText.size() + companyText.size() + branchText.size() + 4, Qt::Uninitialized);
    QChar *out = display.data();
    out = std::copy(nameText.begin(), nameText.end(), out);
    *out++ = u' ';
    *out++ = u'[';
    out = std::copy(companyText.begin(), companyText.end(), out);
    *out++ = u'-';
    out = std::copy(branchText.begin(), branchText.end(), out);
    *out = u']';
    return display;
}

// The field's text as FieldText gives it, shared with `previous` when it
// reads the same: a host named row after row is kept once.
QString repeatedText(const SqlRows &rows, int column, const QString &previous)
{
    QString held;
    const QStringView text = FieldView(rows, column, held);
    if (text.isNull())
        return QString();
    if (!previous.isNull() && text == previous)
        return previous;
    return text.toString();
}

// Selects the entry of that database on that host (blanks around either ignored).
void selectDatabase(PickList &list, const QString &host, const QString &database)
{
    if (TrimBlanks(database).isEmpty())
        return;
    for (int i = 0; i < list.count(); ++i) {
        if (TrimBlanks(list.columnText(i, 1)) == TrimBlanks(database)
            && TrimBlanks(list.columnText(i, 2)) == TrimBlanks(host)) {
            list.setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

bool ReadSQLDrivers(const LookupRowSource &source, const SystemErrorReport &report, std::span<PickList *const> lists)
{
    return ReadSQLDrivers(EachRowOf(source), report, lists);
}

bool ReadSQLDrivers(const LookupRowStream &rows, const SystemErrorReport &report, std::span<PickList *const> lists)
{
    // An entry read again unchanged keeps its text, shared, so that a reload
    // never holds two copies of a long list's texts.
    const QStringList shown = lists.empty() ? QStringList() : lists.front()->texts();
    QStringList entries{QStringLiteral("*NONE* - No Provider")};
    bool handed = false;
    std::optional<SqlError> failure;
    try {
        int driver = -1;
        int description = -1;
        rows(QStringLiteral("SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers WITH (NOLOCK) "
                            "\r\n ORDER BY [SQLDriver]"),
             [&](const SqlRows &row) {
                 handed = true;
                 if (driver < 0) {
                     driver = row.columnIndex(QStringLiteral("SQLDriver"));
                     description = row.columnIndex(QStringLiteral("Description"));
                 }
                 QString held[2];
                 const QStringView code = FieldView(row, driver, held[0]);
                 const QStringView text = FieldView(row, description, held[1]);
                 const qsizetype at = entries.size();
                 entries.append(at < shown.size() ? CodeAndText(code, text, shown.at(at)) : CodeAndText(code, text));
             });
    } catch (const SqlError &e) {
        failure = e;
    }
    // A statement that could not run leaves the lists as they were; a read
    // that fails part-way is reported as a failed read, the lists keeping the
    // entries read before it. The lists get the same entries, each in one
    // step (and may share them).
    if (handed || !failure) {
        for (PickList *list : lists)
            list->clear();
        for (PickList *list : lists)
            list->addTexts(entries);
    }
    if (failure) {
        reportReadFailure(report, "vcSysSQLDrivers", "LoadSQLDrivers", *failure);
        return false;
    }
    return true;
}

bool ReadDatabases(const LookupRowSource &source, const SystemErrorReport &report, PickList &list,
                   const QString &tillHost, const QString &tillDBName)
{
    return ReadDatabases(EachRowOf(source), report, list, tillHost, tillDBName);
}

bool ReadDatabases(const LookupRowStream &rows, const SystemErrorReport &report, PickList &list,
                   const QString &tillHost, const QString &tillDBName)
{
    QString rememberedHost;
    QString rememberedDatabase;
    // The entries go into the list in one step, those read before a failure too.
    std::vector<PickEntry> entries;
    bool handed = false;
    std::optional<SqlError> failure;
    try {
        DatabaseColumns columns;
        QString previousHost;
        rows(QStringLiteral("SELECT [DisplayName], [DBDbase], [DefCO], [DefBranch], [DBHost] "
                            "\r\n FROM vcSettings WITH (NOLOCK)\r\n ORDER BY [DisplaySeq]"),
             [&](const SqlRows &row) {
                 handed = true;
                 if (columns.name < 0)
                     columns.find(row);
                 QString host = repeatedText(row, columns.host, previousHost);
                 previousHost = host;
                 QString database = FieldText(row, columns.database);
                 if (host == tillHost && database == tillDBName) {
                     rememberedHost = host;
                     rememberedDatabase = database;
                 }
                 QString display = databaseDisplay(row, columns);
                 entries.push_back({display, {display, std::move(database), std::move(host)}});
             });
    } catch (const SqlError &e) {
        failure = e;
    }
    if (failure && !handed) {
        // The statement could not run: the list stays as it was.
        reportReadFailure(report, "vcMachines", "LoadDatabases", *failure);
        return false;
    }
    list.clear();
    list.addItems(std::move(entries));
    // Only a stored host and name pick an entry; the list itself picks none.
    list.setCurrentIndex(-1);
    if (failure) {
        reportReadFailure(report, "vcMachines", "LoadDatabases", *failure);
        return false;
    }
    selectDatabase(list, rememberedHost, rememberedDatabase);
    return true;
}

QString MachineRecordStatement(const QString &tillDBName)
{
    return QStringLiteral("SELECT * FROM vcSettings WITH (NOLOCK)\r\n") + QStringLiteral(" WHERE [Suite] = ")
        + QuotedSql(QStringLiteral("QUORVEX")) + QStringLiteral("\r\n") + QStringLiteral("   AND [DBDBase] = ")
        + QuotedSql(tillDBName);
}

bool ReadMachineRecord(const LookupRowSource &source, const SystemErrorReport &report, const QString &tillDBName,
                       std::optional<MachineRecord> &record)
{
    record.reset();
    try {
        std::unique_ptr<SqlRows> rows = openRows(source, MachineRecordStatement(tillDBName));
        if (rows->next()) {
            const auto text = [&rows](const char *column) {
                return rows->value(QString::fromLatin1(column)).toString();
            };
            MachineRecord found;
            found.connector = text("DBConnector");
            found.host = text("DBHost");
            found.user = text("DBUser");
            found.password = text("DBPswd");
            found.company = text("DefCO");
            found.branch = text("DefBranch");
            record = std::move(found);
        }
    } catch (const SqlError &e) {
        reportReadFailure(report, "vcMachines", "GetMachineInfo", e);
        return false;
    }
    return true;
}

} // namespace qmr
