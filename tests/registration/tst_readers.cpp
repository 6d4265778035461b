// The console's three reads of the common database over in-memory rows and
// plain pick lists: the entries and record they give, what they select, and
// how a failed read is reported. No window and no server.

#include "registration/ConsoleReaders.h"
#include "support/FakePickList.h"
#include "support/FakeRows.h"

#include <QtTest>

using namespace qmr;
using qmr::test::FakePickList;
using qmr::test::FakeRows;

namespace {

// The rows the reader gets and what it did with the source and the report.
struct Source {
    // Column names FakeRows hands out with the rows; each test sets them to the columns the reader
    // it calls asks for.
    QStringList names;
    QList<QVariantList> rows;
    // With failAfter 1 over two rows the reader gets the first row and then the error, as the
    // "fails part-way" row shows.
    int failAfter = -1;      // fail when moving past this many rows
    bool refuse = false;     // the statement itself fails
    // Every SQL text the reader ran, in order, so each test can compare the exact statement and
    // see it was run once.
    QStringList statements;
    QStringList reports;     // "number|message|program|routine"

    // The returned function captures this, so the Source must outlive the reader call. A refused
    // statement throws SqlError before any rows exist; the tests expect the reader to turn it into
    // a report and a false result rather than let it escape.
    LookupRowSource rowSource()
    {
        return [this](const QString &sql) -> std::unique_ptr<SqlRows> {
            statements.append(sql);
            if (refuse)
                throw SqlError(QStringLiteral("[FreeTDS][SQL Server]Invalid object name"));
            return std::make_unique<FakeRows>(names, rows, failAfter);
        };
    }
    SystemErrorReport report()
    {
        // The four parts are joined with '|' so a whole report compares as one string.
        return [this](const QString &number, const QString &message, const QString &program, const QString &routine) {
            reports.append(QStringList{number, message, program, routine}.join(QLatin1Char('|')));
        };
    }
};

// The text of one column for every item, in item order, so a list's hidden columns can be compared
// like its shown text.
QStringList columnsOf(const FakePickList &list, int column)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.columnText(i, column));
    return texts;
}

} // namespace

class TestReaders : public QObject {
    Q_OBJECT

private slots:
    void driversFillEveryList_data()
    {
        QTest::addColumn<int>("failAfter");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("report");
        const QString none = QStringLiteral("*NONE* - No Provider");
        // On success every list gets the "*NONE*" entry first, then one "code - description" entry
        // per row in the order the statement sorts them.
        QTest::newRow("all rows") << -1 << false
                                  << QStringList{none, "MSOLEDBSQL - Microsoft Driver", "SQLOLEDB.1 - OLE DB"}
                                  << QString();
        // The System Error carries the server's or driver's reason.
        QTest::newRow("fails part-way") << 1 << false << QStringList{none, "MSOLEDBSQL - Microsoft Driver"}
                                        << "900001|SQL Error Reading vcSysSQLDrivers\r[FreeTDS][SQL Server]Read from "
                                           "the server failed|OdbcClient|LoadSQLDrivers";
        // A refused statement leaves each list with its old "kept" entry, unlike a failure
        // part-way through, which has already replaced it with the rows read so far.
        QTest::newRow("statement refused") << -1 << true << QStringList{"kept"}
                                           << "900001|SQL Error Reading vcSysSQLDrivers\r[FreeTDS][SQL Server]Invalid "
                                              "object name|OdbcClient|LoadSQLDrivers";
    }
    void driversFillEveryList()
    {
        QFETCH(int, failAfter);
        QFETCH(bool, refuse);
        QFETCH(QStringList, expected);
        QFETCH(QString, report);
        Source source;
        source.names = QStringList{"SQLDriver", "Description"};
        source.rows = {{"MSOLEDBSQL", "Microsoft Driver"}, {"SQLOLEDB.1", "OLE DB"}};
        source.failAfter = failAfter;
        source.refuse = refuse;
        // Each list starts with an entry of its own so the test shows a read replaces what was
        // there rather than appending.
        FakePickList lists[3];
        for (FakePickList &list : lists)
            list.addItem(QStringLiteral("kept"));
        PickList *const targets[] = {&lists[0], &lists[1], &lists[2]};

        // The result is true exactly in the rows that expect no report.
        QCOMPARE(ReadSQLDrivers(source.rowSource(), source.report(), targets), report.isEmpty());
        for (const FakePickList &list : lists)
            QCOMPARE(list.items, expected);
        QCOMPARE(source.reports, report.isEmpty() ? QStringList{} : QStringList{report});
        // One statement fills all three lists, and it is the same whether the read succeeds, fails
        // part-way or is refused.
        QCOMPARE(source.statements,
                 QStringList{"SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers WITH (NOLOCK) \r\n ORDER BY [SQLDriver]"});
    }

    // A list read again shows the new entries whatever it showed before:
    // the same ones, ones that differ only in their code, text or separator,
    // or ones moved along by an entry added ahead of them.
    void driversReadAgain_data()
    {
        QTest::addColumn<QStringList>("shown");
        const QString none = QStringLiteral("*NONE* - No Provider");
        QTest::newRow("the same entries") << QStringList{none, "MSOLEDBSQL - Microsoft Driver", "SQLOLEDB.1 - OLE DB"};
        QTest::newRow("text changed") << QStringList{none, "MSOLEDBSQL - Microsoft Drive", "SQLOLEDB.1 - OLE DB2"};
        QTest::newRow("code changed") << QStringList{none, "MSOLEDBSQ - Microsoft Driver", "SQLOLEDB.2 - OLE DB"};
        QTest::newRow("separator changed")
            << QStringList{none, "MSOLEDBSQL = Microsoft Driver", "SQLOLEDB.1 -  OLE DB"};
        QTest::newRow("an entry added ahead") << QStringList{none, "ADSQL - Added", "MSOLEDBSQL - Microsoft Driver"};
        // The old list had a fourth entry; after the read it is gone, so entries beyond the new
        // ones are removed.
        QTest::newRow("longer before") << QStringList{none, "MSOLEDBSQL - Microsoft Driver", "SQLOLEDB.1 - OLE DB",
                                                      "ZZ - Gone"};
    }
    void driversReadAgain()
    {
        QFETCH(QStringList, shown);
        Source source;
        source.names = QStringList{"SQLDriver", "Description"};
        source.rows = {{"MSOLEDBSQL", "Microsoft Driver"}, {"SQLOLEDB.1", "OLE DB"}};
        FakePickList lists[3];
        for (FakePickList &list : lists)
            list.addTexts(shown);
        PickList *const targets[] = {&lists[0], &lists[1], &lists[2]};

        QVERIFY(ReadSQLDrivers(source.rowSource(), source.report(), targets));
        for (const FakePickList &list : lists)
            QCOMPARE(list.items,
                     QStringList({"*NONE* - No Provider", "MSOLEDBSQL - Microsoft Driver", "SQLOLEDB.1 - OLE DB"}));
    }

    void databasesListAndSelectTheStoredOne_data()
    {
        QTest::addColumn<QString>("tillHost");
        QTest::addColumn<QString>("tillDBName");
        QTest::addColumn<int>("failAfter");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("count");
        // Selection needs the stored host and the stored name to match one row: DB2 on hostB picks
        // index 1, while DB2 with hostA picks nothing (-1).
        QTest::newRow("stored host and name") << "hostB" << "DB2" << -1 << 1 << 3;
        QTest::newRow("name on another host") << "hostA" << "DB2" << -1 << -1 << 3;
        QTest::newRow("nothing stored") << "" << "" << -1 << -1 << 3;
        // Failing after two rows leaves those two entries and no selection, even though hostA and
        // DB1 match the first of them.
        QTest::newRow("fails part-way") << "hostA" << "DB1" << 2 << -1 << 2;
    }
    void databasesListAndSelectTheStoredOne()
    {
        QFETCH(QString, tillHost);
        QFETCH(QString, tillDBName);
        QFETCH(int, failAfter);
        QFETCH(int, selected);
        QFETCH(int, count);
        Source source;
        source.names = QStringList{"DisplayName", "DBDbase", "DefCO", "DefBranch", "DBHost"};
        source.rows = {{"Company One", "DB1", "01", "HO", "hostA"},
                       {"Company Two", "DB2", "02", "JHB", "hostB"},
                       {"Training", "DB3", QVariant(), "T", "hostB"}};
        source.failAfter = failAfter;
        FakePickList list;
        list.addItem(QStringLiteral("old entry"));

        QCOMPARE(ReadDatabases(source.rowSource(), source.report(), list, tillHost, tillDBName), failAfter < 0);
        // Display text is the name followed by company and branch in brackets; column 1 holds the
        // database and column 2 the host of the same row.
        const QStringList display{"Company One [01-HO]", "Company Two [02-JHB]", "Training [-T]"};
        QCOMPARE(list.items, display.mid(0, count));
        QCOMPARE(columnsOf(list, 0), display.mid(0, count));
        QCOMPARE(columnsOf(list, 1), QStringList({"DB1", "DB2", "DB3"}).mid(0, count));
        QCOMPARE(columnsOf(list, 2), QStringList({"hostA", "hostB", "hostB"}).mid(0, count));
        QCOMPARE(list.currentIndex(), selected);
        QCOMPARE(source.reports,
                 failAfter < 0 ? QStringList{}
                               : QStringList{"900001|SQL Error Reading vcMachines\r[FreeTDS][SQL Server]Read from the "
                                             "server failed|OdbcClient|LoadDatabases"});
    }

    void databasesStatementRefusedLeavesTheList()
    {
        Source source;
        source.refuse = true;
        FakePickList list;
        list.addItem(QStringLiteral("old entry"));
        // A refused statement returns false and leaves the old entry in place.
        QVERIFY(!ReadDatabases(source.rowSource(), source.report(), list, QString(), QString()));
        QCOMPARE(list.items, QStringList{"old entry"});
        QCOMPARE(source.reports,
                 QStringList{"900001|SQL Error Reading vcMachines\r[FreeTDS][SQL Server]Invalid object "
                             "name|OdbcClient|LoadDatabases"});
    }

    void machineRecord_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("found");
        // A password holding ';' and '=' must come back unchanged.
        QTest::newRow("found") << QList<QVariantList>{{"MSOLEDBSQL", "hostB", "sa", "pw;=x", "02", "JHB"}} << false
                               << true << true;
        QTest::newRow("no row") << QList<QVariantList>{} << false << true << false;
        QTest::newRow("refused") << QList<QVariantList>{} << true << false << false;
    }
    void machineRecord()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(bool, refuse);
        QFETCH(bool, read);
        QFETCH(bool, found);
        Source source;
        source.names = QStringList{"DBConnector", "DBHost", "DBUser", "DBPswd", "DefCO", "DefBranch"};
        source.rows = rows;
        source.refuse = refuse;
        // The record starts filled so the "no row" and "refused" rows show the reader empties it;
        // only a found row leaves a value.
        std::optional<MachineRecord> record = MachineRecord{};

        // The name contains an apostrophe, which the expected statement carries doubled inside the
        // quotes.
        QCOMPARE(ReadMachineRecord(source.rowSource(), source.report(), QStringLiteral("O'Brien"), record), read);
        QCOMPARE(record.has_value(), found);
        if (found) {
            QCOMPARE(record->connector, QStringLiteral("MSOLEDBSQL"));
            QCOMPARE(record->host, QStringLiteral("hostB"));
            QCOMPARE(record->user, QStringLiteral("sa"));
            QCOMPARE(record->password, QStringLiteral("pw;=x"));
            QCOMPARE(record->company, QStringLiteral("02"));
            QCOMPARE(record->branch, QStringLiteral("JHB"));
        }
        QCOMPARE(source.statements, QStringList{"SELECT * FROM vcSettings WITH (NOLOCK)\r\n WHERE [Suite] = 'QUORVEX'\r\n"
                                                "   AND [DBDBase] = 'O''Brien'"});
        // Only the refused statement reports; a query that finds no row still counts as read.
        QCOMPARE(source.reports,
                 read ? QStringList{}
                      : QStringList{"900001|SQL Error Reading vcMachines\r[FreeTDS][SQL Server]Invalid object "
                                    "name|OdbcClient|GetMachineInfo"});
    }
};

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
