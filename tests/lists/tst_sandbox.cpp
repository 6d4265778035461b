// The lookup lists against the sandbox SQL Server through the real FreeTDS ODBC
// driver: every statement the two catalogues build runs, the console's two lists
// fill from the demo databases, and failures (refused statement, lost link, a
// NULL part-way through the rows) end the load as the loaders promise.

#include "StatementCases.h"
#include "core/AppContext.h"
#include "app/TfrmCMN001.h"
#include "db/Sessions.h"
#include "lists/SysLoadCommon.h"
#include "lists/SysLoadData.h"
#include "support/FakePickList.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QSet>
#include <QtTest>

using namespace qmr;
using qmr::test::FakePickList;
using qmr::test::SandboxServer;
using qmr::test::TestContext;

namespace {
// The two demo databases: init connects the common session to CommonDB and the company session to
// CompanyDB, and the tests that seed rows with execSqlite write into the same names.
const QString CommonDB = QStringLiteral("QVXCommon");
const QString CompanyDB = QStringLiteral("QVXCompany01");

// What one answered System Error window carried. Tests compare these four fields, and count the
// entries in shown_ to prove that exactly one window appeared.
struct ShownError {
    QString errorNo, message, prgName, routine;
};
// Loads the warehouse list with its blank lead item; the loader's failure
// text, or empty when it did not raise.
QString warehousesFailure(FakePickList &list)
{
    // Only LookupListError is caught, so any other exception escapes to the test framework and
    // fails the test. The "*BLANK*" lead item puts " " first in the list.
    try {
        sld_LoadCombo(QStringLiteral("SysWH"), list, QStringLiteral("*BLANK*"), {}, {}, {});
    } catch (const LookupListError &error) {
        return error.text();
    }
    // Callers compare this against a non-empty expected text, so a load that succeeds shows up as
    // a mismatch.
    return {};
}

} // namespace

// initTestCase starts the sandbox server once for the whole run. init builds a fresh TestContext
// for each test, with both sessions connected. Error windows are answered through queued handlers,
// so no test blocks on a dialog.
class TestListsOnSandbox : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase. cleanup clears its faults after every test so that a fault
    // added by one test cannot reach the next.
    SandboxServer server_;
    // Recreated in init and destroyed in cleanup, so settings a test changes (WorkCO, WorkBranch,
    // TillCO) never carry over to the next test.
    std::unique_ptr<TestContext> test_;
    // Emptied in init. Filled only by handlers queued through expectSystemError.
    QList<ShownError> shown_;

    // Answers the next System Error window, keeping what it was asked to show.
    void expectSystemError()
    {
        // The handler records the window only when it is a TfrmCMN001. Any other window type is
        // still rejected but leaves shown_ unchanged, which makes the tests' size checks fail.
        test_->dialogs.queue([this](QDialog &window) {
            auto *error = qobject_cast<TfrmCMN001 *>(&window);
            // The window puts its message on a line of its own: drop that leading break.
            if (error)
                shown_.append({error->xErrorNo, error->xMessage.mid(error->xMessage.startsWith(u'\r') ? 1 : 0),
                               error->xPrgName, error->xRoutine});
            // The rejected result is what the loader gets back from the window it raised.
            return int(QDialog::Rejected);
        });
    }
    // Rows of a statement on one of the two sessions, every column of every row read.
    int runStatement(bool common, const QString &sql)
    {
        // A true common picks the cData session (CommonDB); otherwise gData (CompanyDB) is used. A
        // SqlError thrown by open or next propagates to the caller, and everyStatementRuns relies
        // on that.
        std::unique_ptr<SqlRows> rows = common ? test_->context().cData()->open(sql)
                                               : test_->context().gData()->open(sql);
        int count = 0;
        while (rows->next()) {
            // The values are thrown away; the reads exist so that a failure raised while
            // converting a column fails here too, not only failures raised at open or fetch.
            for (int c = 0; c < rows->columnCount(); ++c)
                rows->value(c);
            ++count;
        }
        return count;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyStatementRuns_data();
    void everyStatementRuns();
    void consoleServerCategories();
    void consoleWarehouses_data();
    void consoleWarehouses();
    void unknownNamesSendNothing();
    void commonRefusedStatement();
    void commonNullAfterRows();
    void companyRefusedStatement_data();
    void companyRefusedStatement();
    void companyNullAfterRows();
    void commonErrorAfterRows();
    void companyErrorAfterRows();
    void taxAndCalendarItems();
};

void TestListsOnSandbox::initTestCase()
{
    // If this fails, QtTest runs none of the test functions, since every one of them needs the
    // server.
    QVERIFY(server_.start());
}

void TestListsOnSandbox::init()
{
    shown_.clear();
    test_ = std::make_unique<TestContext>();
    WorkstationSettings &s = test_->settings();
    // The same system code that everyStatementRuns_data passes straight to slc_BuildSQL.
    s.SystemCode = QStringLiteral("QUORVEX");
    s.CommonHost = server_.server();
    s.CommonDBName = CommonDB;
    s.CommonUser = SandboxServer::user();
    s.CommonPswd = SandboxServer::password();
    // ConnectDB_Common takes no arguments, so the common fields of the settings above must be
    // filled before it is called.
    QVERIFY(test_->context().cData()->ConnectDB_Common());
    QVERIFY(test_->context().gData()->ConnectDB_QVX(QString(), server_.server(), CompanyDB, SandboxServer::user(),
                                                    SandboxServer::password(), QStringLiteral("N")));
}

void TestListsOnSandbox::cleanup()
{
    // Faults are removed before the context goes, so nothing left from this test applies to the
    // next one.
    server_.clearFaults();
    test_.reset();
}

void TestListsOnSandbox::everyStatementRuns_data()
{
    QTest::addColumn<bool>("common");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");

    // Duplicate and empty statements are dropped, so each distinct text runs once. For example, if
    // a name builds the same text with and without filters, only its unfiltered row is added.
    QSet<QString> seen;
    auto add = [&](const QByteArray &tag, bool common, const QString &sql, bool refused) {
        if (sql.isEmpty() || seen.contains(sql))
            return;
        seen.insert(sql);
        QTest::newRow(tag.constData()) << common << sql << refused;
    };
    // Every call of the statement table (all row shapes and conditional pieces) ...
    for (const lists_test::StatementCase &c : lists_test::statementCases())
        add(QByteArray(c.tag), c.common, c.expected, c.refusedByServer);
    // ... and every name with the demo company and no filters, then with filters.
    const ListCompany demo{QStringLiteral("01"), QStringLiteral("HO"), QStringLiteral("01"), QStringLiteral("HO")};
    // No common statement is expected to be refused, filtered or not.
    for (const QString &name : slc_ObjectNames()) {
        add("common " + name.toLatin1(), true, slc_BuildSQL(name, {}, {}, QStringLiteral("QUORVEX")), false);
        add("common filtered " + name.toLatin1(), true,
            slc_BuildSQL(name, QStringLiteral("M"), QStringLiteral("1"), QStringLiteral("QUORVEX")), false);
    }
    for (const QString &name : sld_ObjectNames()) {
        add("demo " + name.toLatin1(), false, sld_BuildSQL(demo, name, {}, {}, {}), false);
        // Only the filtered builds (filters Y, 1, A) of these three names are expected to be
        // refused by the server. Their unfiltered builds must run.
        add("demo filtered " + name.toLatin1(), false,
            sld_BuildSQL(demo, name, QStringLiteral("Y"), QStringLiteral("1"), QStringLiteral("A")),
            name.compare(QStringLiteral("SYSCODEMASTER"), Qt::CaseInsensitive) == 0
                || name.compare(QStringLiteral("SVMTECHBILLCODES"), Qt::CaseInsensitive) == 0
                || name.compare(QStringLiteral("SVMLINEOFBUSMST"), Qt::CaseInsensitive) == 0);
    }
}

void TestListsOnSandbox::everyStatementRuns()
{
    QFETCH(bool, common);
    QFETCH(QString, sql);
    QFETCH(bool, refused);

    // Both outcomes are checked. A statement that runs must not be marked refused. A SqlError must
    // come from a row marked refused, and its failure message shows the server's text and the SQL.
    try {
        runStatement(common, sql);
        QVERIFY2(!refused, "the server accepted a statement it must refuse");
    } catch (const SqlError &error) {
        QVERIFY2(refused, qPrintable(error.text() + QStringLiteral("\n") + sql));
    }
}

void TestListsOnSandbox::consoleServerCategories()
{
    FakePickList list;
    // The "N" lead item adds no lead entry, so the list holds exactly the four category rows.
    slc_LoadCombo(QStringLiteral("vcSvrCategory"), list, QStringLiteral("N"), QString(), QString());
    // The load shows no window at all.
    QCOMPARE(test_->dialogs.windows, QStringList{});
    // The suite's categories in code order, none of another suite.
    QCOMPARE(list.items, (QStringList{"HO - Head Office Server", "PRD - Production Server", "STR - Store Server",
                                      "TST - Test and Training Server"}));
    QCOMPARE(list.rows, 4);
    // No item is selected after the load.
    QCOMPARE(list.current, -1);
}

void TestListsOnSandbox::consoleWarehouses_data()
{
    QTest::addColumn<QString>("workCO");
    QTest::addColumn<QString>("filter2");
    QTest::addColumn<QString>("filter3");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("console call") << "01" << "" << ""
                                  << QStringList{" ", "HO1 - Head Office Main Store", "HO2 - Head Office Returns",
                                                 "HOX - Head Office Quarantine"};
    // A blank WorkCO makes the loader use TillCO "01". That gives the same warehouses as the
    // console call, and consoleWarehouses then finds WorkCO set to "01".
    QTest::newRow("blank company falls back to the till's") << "  " << "" << ""
                                  << QStringList{" ", "HO1 - Head Office Main Store", "HO2 - Head Office Returns",
                                                 "HOX - Head Office Quarantine"};
    // The branch in filter2 and the status in filter3 narrow the list to the two JHB warehouses.
    QTest::newRow("branch and status") << "01" << "JHB" << "A"
                                       << QStringList{" ", "J01 - Johannesburg Floor", "J02 - Johannesburg Back Store"};
    // No warehouse matches, so only the blank lead item remains.
    QTest::newRow("no rows") << "01" << "NONE" << "" << QStringList{" "};
}

void TestListsOnSandbox::consoleWarehouses()
{
    QFETCH(QString, workCO);
    QFETCH(QString, filter2);
    QFETCH(QString, filter3);
    QFETCH(QStringList, items);

    WorkstationSettings &s = test_->settings();
    s.TillCO = QStringLiteral("01");
    s.TillBranch = QStringLiteral("HO");
    s.WorkCO = workCO;
    s.WorkBranch = QStringLiteral("HO");
    FakePickList list;
    sld_LoadCombo(QStringLiteral("SysWH"), list, QStringLiteral("*BLANK*"), QString(), filter2, filter3);
    QCOMPARE(list.items, items);
    // rows follows the item count when the load succeeds, unlike the failure cases further down.
    QCOMPARE(list.rows, items.size());
    QCOMPARE(s.WorkCO, workCO.trimmed().isEmpty() ? QStringLiteral("01") : workCO);
}

void TestListsOnSandbox::unknownNamesSendNothing()
{
    // The count is taken before and after the loads to show that no new statement reached the
    // server.
    const int before = server_.statementCount(QStringLiteral("SELECT"));
    FakePickList list;
    // The list is pre-filled so that a loader which cleared or refilled it would be caught.
    list.items = {QStringLiteral("kept")};
    list.columns = {{}};
    sld_LoadCombo(QStringLiteral("NOSUCHLIST"), list, QStringLiteral("*BLANK*"), {}, {}, {});
    // An unknown company name also returns quietly, whatever the filter, and leaves the list
    // untouched.
    sld_LoadCombo(QStringLiteral("woocategories"), list, QStringLiteral("*BLANK*"), QStringLiteral("1"), {}, {});
    QCOMPARE(list.items, QStringList{"kept"});
    QCOMPARE(server_.statementCount(QStringLiteral("SELECT")), before);

    // The common loader reports a name it does not serve, without asking the server.
    expectSystemError();
    // The common loader behaves differently for a name it does not serve: it shows SLC-001 and
    // resets the list to its blank lead item, without sending a statement.
    slc_LoadCombo(QStringLiteral("VCSYSCURRENCYMST"), list, QStringLiteral("*BLANK*"), {}, {});
    QCOMPARE(server_.statementCount(QStringLiteral("SELECT")), before);
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(shown_[0].errorNo, QStringLiteral("SLC-001"));
    QVERIFY(shown_[0].message.startsWith(QStringLiteral("SQL Error Reading VCSYSCURRENCYMST\r")));
    QCOMPARE(list.items, QStringList{" "});
    QCOMPARE(list.rows, 1);
}

void TestListsOnSandbox::commonRefusedStatement()
{
    // The fault makes the server refuse the category statement with this message, which must then
    // appear in the shown error text.
    QVERIFY(server_.addFault(QStringLiteral("error=208*1|FROM vcSvrCategory|Invalid object name 'vcSvrCategory'.")));
    expectSystemError();
    FakePickList list;
    // The name is given in lower case yet still matches the catalogue. The message echoes the name
    // exactly as passed.
    slc_LoadCombo(QStringLiteral("vcsvrcategory"), list, QStringLiteral("All"), {}, {});
    QCOMPARE(test_->dialogs.windows.size(), 1);
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(shown_[0].errorNo, QStringLiteral("SLC-001"));
    QVERIFY2(shown_[0].message.startsWith(QStringLiteral("SQL Error Reading vcsvrcategory\r")),
             qPrintable(shown_[0].message));
    QVERIFY2(shown_[0].message.contains(QStringLiteral("Invalid object name 'vcSvrCategory'.")),
             qPrintable(shown_[0].message));
    QCOMPARE(shown_[0].prgName, QString::fromLatin1(QueryModuleName));
    QCOMPARE(shown_[0].routine, QStringLiteral("slc_LoadCombo"));
    // After a failure, the "All" lead item is the only entry left.
    QCOMPARE(list.items, QStringList{"*ALL* - All"});
    QCOMPARE(list.rows, 1);

    // The next call reads normally.
    slc_LoadCombo(QStringLiteral("vcsvrcategory"), list, QStringLiteral("N"), {}, {});
    QCOMPARE(list.items.size(), 4);
    QCOMPARE(shown_.size(), 1);
}

void TestListsOnSandbox::commonNullAfterRows()
{
    // Ten banks, then one whose name is missing, then more.
    QString insert = QStringLiteral("INSERT INTO vcBankMaster (BankCode, BankName) VALUES ");
    // Builds twelve value groups. For example, i=1 gives "('ZB01', 'Bank 1')", i=2 gives
    // ",('ZB02', 'Bank 2')" and i=11 gives ",('ZB11', NULL)".
    for (int i = 1; i <= 12; ++i)
        insert += QStringLiteral("%1('ZB%2', %3)")
                      .arg(i > 1 ? QStringLiteral(",") : QString())
                      .arg(i, 2, 10, QLatin1Char('0'))
                      .arg(i == 11 ? QStringLiteral("NULL") : QStringLiteral("'Bank %1'").arg(i));
    // The existing banks are removed first, so the list holds only these rows.
    QVERIFY(server_.execSqlite(CommonDB, QStringLiteral("DELETE FROM vcBankMaster")));
    QVERIFY(server_.execSqlite(CommonDB, insert));

    expectSystemError();
    FakePickList list;
    slc_LoadCombo(QStringLiteral("VCBANKMASTER"), list, QStringLiteral("*BLANK*"), {}, {});
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(shown_[0].message, QStringLiteral("SQL Error Reading VCBANKMASTER\r"
                                               "Could not convert the NULL value of column BankName to text"));
    // Eleven items: the blank lead item plus ZB01 to ZB10. The load stops at ZB11, so ZB12 is
    // never added.
    QCOMPARE(list.items.size(), 11);
    QCOMPARE(list.items.at(10), QStringLiteral("ZB10 - Bank 10"));
    QCOMPARE(list.rows, 11);
}

void TestListsOnSandbox::companyRefusedStatement_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failure");
    QTest::newRow("refused") << "error=1205*1|FROM SYSWH|Deadlock victim." << "Deadlock victim.";
    // The failure text is empty, so only the prefix check and the own-text length check constrain
    // the error here.
    QTest::newRow("link lost") << "drop*1|FROM SYSWH" << "";
}

void TestListsOnSandbox::companyRefusedStatement()
{
    QFETCH(QString, fault);
    QFETCH(QString, failure);

    WorkstationSettings &s = test_->settings();
    s.WorkCO = QStringLiteral("01");
    s.WorkBranch = QStringLiteral("HO");
    FakePickList list;
    // rows is preset to show that a failing company load leaves it unchanged.
    list.rows = 5;
    QVERIFY(server_.addFault(fault));
    try {
        sld_LoadCombo(QStringLiteral("SYSWH"), list, QStringLiteral("*NEW*"), {}, {}, {});
        // Reached only if the loader returned without raising.
        QFAIL("no error raised");
    } catch (const LookupListError &error) {
        const QString prefix = QStringLiteral("[SysLoadData.sld_LoadCombo] SQL Error reading object \"SYSWH\".\r");
        QVERIFY2(error.text().startsWith(prefix), qPrintable(error.text()));
        QVERIFY2(error.text().size() > prefix.size(), "the failure's own text is missing");
        QVERIFY2(error.text().contains(failure), qPrintable(error.text()));
    }
    // The "*NEW*" lead gives both a blank and an "<Add New>" entry, and both survive the failure.
    QCOMPARE(list.items, (QStringList{" ", "<Add New>"}));
    QCOMPARE(list.rows, 5);
    // The company loader raises LookupListError and shows no window, unlike slc_LoadCombo.
    QCOMPARE(test_->dialogs.windows, QStringList{});
}

void TestListsOnSandbox::companyNullAfterRows()
{
    // Five ZZ/B warehouses, where W4 has no name.
    QVERIFY(server_.execSqlite(CompanyDB, QStringLiteral("INSERT INTO SYSWH (CO, Branch, WH, WHName, WHStatus) VALUES "
                                                         "('ZZ','B','W1','One','A'),('ZZ','B','W2','Two','A'),"
                                                         "('ZZ','B','W3','Three','A'),('ZZ','B','W4',NULL,'A'),"
                                                         "('ZZ','B','W5','Five','A')")));
    WorkstationSettings &s = test_->settings();
    s.WorkCO = QStringLiteral("ZZ");
    s.WorkBranch = QStringLiteral("B");
    FakePickList list;
    const QString raised = warehousesFailure(list);
    QCOMPARE(raised, QStringLiteral("[SysLoadData.sld_LoadCombo] SQL Error reading object \"SysWH\".\r"
                                    "Could not convert the NULL value of column WHName to text"));
    // Only the rows before W4 arrive, so W5 is never added.
    QCOMPARE(list.items, (QStringList{" ", "W1 - One", "W2 - Two", "W3 - Three"}));
    QCOMPARE(list.rows, 8);

    // The session is still usable afterwards.
    s.WorkCO = QStringLiteral("01");
    s.WorkBranch = QStringLiteral("JHB");
    // The "N" lead drops the blank. The earlier items are replaced, not appended to.
    sld_LoadCombo(QStringLiteral("SysWH"), list, QStringLiteral("N"), {}, {}, {});
    QCOMPARE(list.items, (QStringList{"J01 - Johannesburg Floor", "J02 - Johannesburg Back Store"}));
}

// The server ends the result with an error after some rows: the list keeps
// its lead item and the rows that arrived, and the failure is reported.
void TestListsOnSandbox::commonErrorAfterRows()
{
    FakePickList full;
    // A clean load first sets the expected items, with the "All" lead.
    slc_LoadCombo(QStringLiteral("vcsvrcategory"), full, QStringLiteral("All"), {}, {});
    QVERIFY2(full.items.size() > 3, "the demo category list is too short to fail part-way");

    const int before = server_.statementCount(QStringLiteral("FROM vcSvrCategory"));
    // The fault makes the server end the category result with an error after some rows, with this
    // message.
    QVERIFY(server_.addFault(QStringLiteral("rows=2:50000*1|FROM vcSvrCategory|Category list unavailable.")));
    expectSystemError();
    FakePickList list;
    slc_LoadCombo(QStringLiteral("vcsvrcategory"), list, QStringLiteral("All"), {}, {});
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(shown_[0].errorNo, QStringLiteral("SLC-001"));
    QCOMPARE(shown_[0].message, QStringLiteral("SQL Error Reading vcsvrcategory\rCategory list unavailable."));
    // The expected list is the "*ALL* - All" lead plus the first two categories of the clean load.
    QCOMPARE(list.items, full.items.mid(0, 3));
    // The loader sends the statement once and does not retry after the error.
    QCOMPARE(server_.statementCount(QStringLiteral("FROM vcSvrCategory")) - before, 1);
}

void TestListsOnSandbox::companyErrorAfterRows()
{
    WorkstationSettings &s = test_->settings();
    s.WorkCO = QStringLiteral("01");
    s.WorkBranch = QStringLiteral("JHB");
    QVERIFY(server_.addFault(QStringLiteral("rows=1:1205*1|FROM SYSWH|Deadlock victim.")));
    FakePickList list;
    const QString raised = warehousesFailure(list);
    QCOMPARE(raised, QStringLiteral("[SysLoadData.sld_LoadCombo] SQL Error reading object \"SysWH\".\r"
                                    "Deadlock victim."));
    // The blank lead item plus J01, the only row that arrived before the error.
    QCOMPARE(list.items, (QStringList{" ", "J01 - Johannesburg Floor"}));

    // The session is still usable afterwards.
    sld_LoadCombo(QStringLiteral("SysWH"), list, QStringLiteral("N"), {}, {}, {});
    QCOMPARE(list.items, (QStringList{"J01 - Johannesburg Floor", "J02 - Johannesburg Back Store"}));
}

void TestListsOnSandbox::taxAndCalendarItems()
{
    // The tax list through the driver: rates as plain numbers, customs item last.
    FakePickList list;
    // Filter1 "I" selects the tax list variant checked below.
    sld_LoadCombo(QStringLiteral("systax"), list, QStringLiteral("N"), QStringLiteral("I"), {}, {});
    QVERIFY(list.items.size() >= 2);
    QCOMPARE(list.items.last(), QStringLiteral("C - Customs VAT Rate"));
    // Every item except the customs one ends in a bracketed number, for example "A - Name (15.5)"
    // or "A - Name (-2)".
    for (const QString &item : list.items.mid(0, list.items.size() - 1))
        QVERIFY2(QRegularExpression(QStringLiteral("^.+ - .* \\(-?[0-9]+(\\.[0-9]+)?\\)$")).match(item).hasMatch(),
                 qPrintable(item));

    // TillCO is set before the calendar load. Each item must read "number - text - text".
    test_->settings().TillCO = QStringLiteral("01");
    sld_LoadCombo(QStringLiteral("GLGCALENDAR"), list, QStringLiteral("N"), {}, {}, {});
    for (const QString &item : list.items)
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+ - .+ - .+$")).match(item).hasMatch(), qPrintable(item));
}

// QTEST_MAIN rather than the GUI-less form, since the loaders raise dialog windows.
QTEST_MAIN(TestListsOnSandbox)
#include "tst_sandbox.moc"
