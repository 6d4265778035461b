// The two loaders over an in-memory result set: lead items, drop-down sizes,
// item formats, NULL values, failures part-way, unknown names and the
// working-company defaulting.

#include "app/ComboPickList.h"
#include "core/TextRoutines.h"
#include "db/SqlClient.h"
#include "lists/SysLoadCommon.h"
#include "lists/SysLoadData.h"
#include "support/FakePickList.h"
#include "support/FakeRows.h"
#include "support/TestContext.h"

#include <QComboBox>
#include <QDate>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace qmr;
using qmr::test::FakePickList;
using qmr::test::FakeRows;

namespace {

// What a loader reads: the rows to return and what it asked for.
struct Server {
    QStringList names{QStringLiteral("Code"), QStringLiteral("Description")};
    QList<QVariantList> rows;
    // Tests set this to show how far a read gets: with 15 rows and failAfter 10, ten rows reach
    // the list before the read error, so a blank lead item plus ten rows gives eleven items.
    int failAfter = -1;      // fail when moving past this many rows
    QString openFailure;     // non-empty: the statement itself is refused
    QStringList statements;  // statements received

    // Codes are zero-padded to two digits and descriptions are not, so i = 3 gives "C03" and "Row
    // 3"; n of zero or less adds nothing.
    void addRows(int n)
    {
        for (int i = 1; i <= n; ++i)
            rows.append({QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Row %1").arg(i)});
    }
    // The lambda captures this, so the Server must outlive every loader call that uses the source.
    // Each statement is recorded before the refusal check, which is why a refused statement still
    // counts as opened.
    LookupRowSource source()
    {
        return [this](const QString &sql) -> std::unique_ptr<SqlRows> {
            statements.append(sql);
            if (!openFailure.isEmpty())
                throw SqlError(openFailure);
            return std::make_unique<FakeRows>(names, rows, failAfter);
        };
    }
};

// Holds the four arguments one call to the error reporter received, in the order they were passed.
struct Report {
    QString errorNo, message, prgName, routine;
};

} // namespace

class TestLoaders : public QObject {
    Q_OBJECT

private:
    QList<Report> reports;
    // Appends each reported error to reports instead of showing it, so a test can count and
    // inspect the calls.
    SystemErrorReport reporter()
    {
        return [this](const QString &n, const QString &m, const QString &p, const QString &r) {
            reports.append({n, m, p, r});
        };
    }

private slots:
    // Clears the reports so each test function sees only its own.
    void init() { reports.clear(); }
    // Restores the C locale because namedFormats switches the default to German; without this,
    // later number texts would use a decimal comma.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void leadItemsAndDropDown_data();
    void leadItemsAndDropDown();
    void commonFailureKeepsRowsRead();
    void commonReadAgainShowsTheNewRows();
    void commonFailureCases_data();
    void commonFailureCases();
    void companyFailureKeepsRowsRead();
    void companyFailureCases_data();
    void companyFailureCases();
    void companyUnknownNameLeavesList();
    void companyDefaultsWorkingCompany();
    void taxItems_data();
    void taxItems();
    void namedFormats();
    void valueTexts();
    void plainNumber_data();
    void plainNumber();
    void comboAdapter();
    void comboAdapterColumns();
};

// Every case runs once for each loader. The visible count is the lead items plus rows, capped at
// 20: 19 rows under *BLANK* gives 20, and 20 rows under *NEW* gives 22, capped to 20. Only the
// exact upper-case *BLANK* and *NEW* are modes, and blanks around them are ignored, as " N\t"
// shows. Any other text, even empty or lower-case, becomes an "*ALL* - " caption with its blanks
// kept.
void TestLoaders::leadItemsAndDropDown_data()
{
    QTest::addColumn<bool>("common");
    QTest::addColumn<QString>("firstItem");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("lead");
    QTest::addColumn<int>("visible");

    for (bool common : {true, false}) {
        const char *c = common ? "common " : "company ";
        auto tag = [&](const char *name) { return QByteArray(c) + name; };
        QTest::newRow(tag("N empty")) << common << "N" << 0 << QStringList{} << 0;
        QTest::newRow(tag("N between blanks")) << common << " N\t" << 2 << QStringList{} << 2;
        QTest::newRow(tag("BLANK 3 rows")) << common << "*BLANK*" << 3 << QStringList{" "} << 4;
        QTest::newRow(tag("BLANK no rows")) << common << "*BLANK*" << 0 << QStringList{" "} << 1;
        QTest::newRow(tag("NEW")) << common << "*NEW*" << 1 << QStringList{" ", "<Add New>"} << 3;
        QTest::newRow(tag("caption")) << common << "All banks" << 1 << QStringList{"*ALL* - All banks"} << 2;
        QTest::newRow(tag("caption keeps its blanks")) << common << "  All" << 0 << QStringList{"*ALL* -   All"} << 1;
        QTest::newRow(tag("empty caption")) << common << "" << 0 << QStringList{"*ALL* - "} << 1;
        QTest::newRow(tag("lower-case mode is a caption")) << common << "*blank*" << 0
                                                           << QStringList{"*ALL* - *blank*"} << 1;
        QTest::newRow(tag("25 rows cap at 20")) << common << "N" << 25 << QStringList{} << 20;
        QTest::newRow(tag("19 rows and BLANK")) << common << "*BLANK*" << 19 << QStringList{" "} << 20;
        QTest::newRow(tag("20 rows and NEW")) << common << "*NEW*" << 20 << QStringList{" ", "<Add New>"} << 20;
    }
}

// The list starts with one old entry selected, so the checks show that loading replaces every item
// and clears the selection.
void TestLoaders::leadItemsAndDropDown()
{
    QFETCH(bool, common);
    QFETCH(QString, firstItem);
    QFETCH(int, rows);
    QFETCH(QStringList, lead);
    QFETCH(int, visible);

    test::TestContext context(false);
    Server server;
    server.addRows(rows);
    FakePickList list;
    list.items = {QStringLiteral("old entry")};
    list.columns = {{}};
    list.current = 0;
    if (common)
        slc_LoadComboFrom(server.source(), reporter(), QStringLiteral("QUORVEX"), QStringLiteral("vcSvrCategory"),
                          list, firstItem, {}, {});
    else
        sld_LoadComboFrom(server.source(), context.settings(), QStringLiteral("SysWH"), list, firstItem, {}, {}, {});

    QVERIFY(reports.isEmpty());
    // One statement per load, whatever lead items are added.
    QCOMPARE(server.statements.size(), 1);
    // The count leaves no room for the old entry, so it must have been removed.
    QCOMPARE(list.items.size(), lead.size() + rows);
    QCOMPARE(list.items.mid(0, lead.size()), lead);
    if (rows > 0) {
        // Rows show as "Code - Description", and the lead items come before the first row.
        QCOMPARE(list.items.at(lead.size()), QStringLiteral("C01 - Row 1"));
        QCOMPARE(list.items.last(), QStringLiteral("C%1 - Row %2").arg(rows, 2, 10, QLatin1Char('0')).arg(rows));
    }
    QCOMPARE(list.rows, visible);
    // Loading selects nothing; the caller chooses.
    QCOMPARE(list.current, -1);
}

// The common loader reports a read failure through the reporter and does not throw. It keeps the
// items read so far and sizes the drop-down to them, here a blank plus ten rows, 11 in all.
void TestLoaders::commonFailureKeepsRowsRead()
{
    test::TestContext context(false);
    Server server;
    server.addRows(15);
    server.failAfter = 10;
    FakePickList list;
    slc_LoadComboFrom(server.source(), reporter(), QStringLiteral("QUORVEX"), QStringLiteral("vcSvrCategory"), list,
                      QStringLiteral("*BLANK*"), {}, {});

    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].errorNo, QStringLiteral("SLC-001"));
    // The message is the header naming the object, a carriage return, then the driver's text.
    QCOMPARE(reports[0].message, QStringLiteral("SQL Error Reading vcSvrCategory\r"
                                                "[FreeTDS][SQL Server]Read from the server failed"));
    QCOMPARE(reports[0].prgName, QString::fromLatin1(QueryModuleName));
    QCOMPARE(reports[0].routine, QStringLiteral("slc_LoadCombo"));
    QCOMPARE(list.items.size(), 11);
    QCOMPARE(list.items.last(), QStringLiteral("C10 - Row 10"));
    QCOMPARE(list.rows, 11);
}

// A list read again shows what the rows say now, whether an entry it showed
// reads the same, differs a little or stands where the lead item now does.
void TestLoaders::commonReadAgainShowsTheNewRows()
{
    // Six prepared entries, including a duplicate, one with a trailing blank, one with a short
    // code and one beyond the new rows, must all give way to exactly the lead item plus the four
    // rows now returned.
    test::TestContext context(false);
    Server server;
    server.addRows(4);
    FakePickList list;
    list.items = {QStringLiteral("C01 - Row 1"), QStringLiteral("C01 - Row 1"), QStringLiteral("C02 - Row 2 "),
                  QStringLiteral("C03 - Row 3"), QStringLiteral("C4 - Row 4"),  QStringLiteral("C05 - Row 5")};
    // One empty column list per item, so the fake's items and columns start the same length.
    list.columns = QList<QStringList>(list.items.size());
    slc_LoadComboFrom(server.source(), reporter(), QStringLiteral("QUORVEX"), QStringLiteral("vcSvrCategory"), list,
                      QStringLiteral("*BLANK*"), {}, {});

    QVERIFY(reports.isEmpty());
    QCOMPARE(list.items,
             QStringList({QStringLiteral(" "), QStringLiteral("C01 - Row 1"), QStringLiteral("C02 - Row 2"),
                          QStringLiteral("C03 - Row 3"), QStringLiteral("C04 - Row 4")}));
}

// An opened count of 0 means no statement was sent: the upper-case spelling and the unknown name
// both fail before any read. The blank lead item stays in every case. A NULL code or description
// stops the read at that row, so later rows, such as FNB, are never shown.
void TestLoaders::commonFailureCases_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("openFailure");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("message");

    QTest::newRow("name served only in exact case") << "VCSYSCURRENCYMST" << QList<QVariantList>{} << QString() << 0
                                                    << QStringList{" "}
                                                    << "SQL Error Reading VCSYSCURRENCYMST\rNo SQL statement provided";
    QTest::newRow("unknown name") << "NOSUCHLIST" << QList<QVariantList>{{"A", "B"}} << QString() << 0
                                  << QStringList{" "} << "SQL Error Reading NOSUCHLIST\rNo SQL statement provided";
    QTest::newRow("statement refused") << "vcSysCountryMst" << QList<QVariantList>{} << "Invalid object name 'x'."
                                       << 1 << QStringList{" "}
                                       << "SQL Error Reading vcSysCountryMst\rInvalid object name 'x'.";
    QTest::newRow("NULL code after one row")
        << "VCBANKMASTER" << QList<QVariantList>{{"ABS", "Absa"}, {QVariant(), "Nobody"}, {"FNB", "First"}}
        << QString() << 1 << QStringList{" ", "ABS - Absa"}
        << "SQL Error Reading VCBANKMASTER\rCould not convert the NULL value of column Code to text";
    QTest::newRow("NULL description") << "VCBANKMASTER" << QList<QVariantList>{{"ABS", QVariant()}} << QString() << 1
                                      << QStringList{" "}
                                      << "SQL Error Reading VCBANKMASTER\rCould not convert the NULL value of "
                                         "column Description to text";
}

// The drop-down is sized to the items actually shown, even after a failure.
void TestLoaders::commonFailureCases()
{
    QFETCH(QString, object);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, openFailure);
    QFETCH(int, opened);
    QFETCH(QStringList, items);
    QFETCH(QString, message);

    test::TestContext context(false);
    Server server;
    server.rows = rows;
    server.openFailure = openFailure;
    FakePickList list;
    slc_LoadComboFrom(server.source(), reporter(), QStringLiteral("QUORVEX"), object, list,
                      QStringLiteral("*BLANK*"), {}, {});
    QCOMPARE(server.statements.size(), opened);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message, message);
    QCOMPARE(list.items, items);
    QCOMPARE(list.rows, items.size());
}

// The company loader throws LookupListError instead of reporting. The items read so far, a blank
// and three rows, are kept, while the drop-down size keeps its earlier value of 7.
void TestLoaders::companyFailureKeepsRowsRead()
{
    test::TestContext context(false);
    Server server;
    server.addRows(5);
    server.failAfter = 3;
    FakePickList list;
    list.rows = 7;
    try {
        sld_LoadComboFrom(server.source(), context.settings(), QStringLiteral("SysWH"), list,
                          QStringLiteral("*BLANK*"), {}, {}, {});
        QFAIL("no error raised");
    } catch (const LookupListError &error) {
        QCOMPARE(error.text(), QStringLiteral("[SysLoadData.sld_LoadCombo] SQL Error reading object \"SysWH\".\r"
                                              "[FreeTDS][SQL Server]Read from the server failed"));
        // what() must carry the same text as text(), encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), error.text());
    }
    QCOMPARE(list.items, (QStringList{" ", "C01 - Row 1", "C02 - Row 2", "C03 - Row 3"}));
    // The drop-down size is the one from before the call.
    QCOMPARE(list.rows, 7);
}

// The caption "Banks" becomes the lead item in every case. The expected size of 8 is the list's
// untouched value, since a failure leaves the size as it was before the call. SYSBANK shows its
// columns in the order returned, here Name then Code. For POSVIPPROGRESS without a Y filter, the
// single column is an error. For SYSTAX with filter I, the bad rate stops the read before the
// customs item is added.
void TestLoaders::companyFailureCases_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("filter1");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("failure");

    const QStringList two{"Code", "Description"};
    QTest::newRow("NULL name") << "SYSBANK" << "" << QStringList{"Name", "Code"}
                               << QList<QVariantList>{{"Absa", "ABS"}, {QVariant(), "X"}}
                               << QStringList{"*ALL* - Banks", "Absa - ABS"}
                               << "Could not convert the NULL value of column Name to text";
    QTest::newRow("progress without Y has one column")
        << "POSVIPPROGRESS" << "" << QStringList{"Code"} << QList<QVariantList>{{"G1"}}
        << QStringList{"*ALL* - Banks"} << "The statement returns no column 2 to show";
    QTest::newRow("tax customs item skipped on failure")
        << "SYSTAX" << "I" << QStringList{"TaxCode", "TaxDesc", "TaxRate"}
        << QList<QVariantList>{{"V", "VAT", 15}, {"Z", "Zero", "abc"}} << QStringList{"*ALL* - Banks", "V - VAT (15)"}
        << "The value \"abc\" of column TaxRate is not a number";
}

void TestLoaders::companyFailureCases()
{
    QFETCH(QString, object);
    QFETCH(QString, filter1);
    QFETCH(QStringList, names);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QStringList, items);
    QFETCH(QString, failure);

    test::TestContext context(false);
    Server server;
    server.names = names;
    server.rows = rows;
    FakePickList list;
    QString raised;
    try {
        // filter1 is passed as the sixth argument; the remaining filters are left empty.
        sld_LoadComboFrom(server.source(), context.settings(), object, list, QStringLiteral("Banks"), filter1, {},
                          {});
    } catch (const LookupListError &error) {
        raised = error.text();
    }
    QCOMPARE(raised, QStringLiteral("[SysLoadData.sld_LoadCombo] SQL Error reading object \"") + object
                         + QStringLiteral("\".\r") + failure);
    QCOMPARE(list.items, items);
    QCOMPARE(list.rows, 8);
}

// The names include an upper-case name the common loader reads in a different case, a lower-case
// one, and an empty string. For each of them no statement is sent, and the items, selection and
// size all stay as set.
void TestLoaders::companyUnknownNameLeavesList()
{
    test::TestContext context(false);
    for (const char *name : {"NOSUCHLIST", "woocategories", "VCSVRCATEGORY", ""}) {
        Server server;
        server.addRows(2);
        FakePickList list;
        list.items = {QStringLiteral("A - kept"), QStringLiteral("B - kept")};
        list.columns = {{}, {}};
        list.current = 1;
        list.rows = 2;
        sld_LoadComboFrom(server.source(), context.settings(), QString::fromLatin1(name), list,
                          QStringLiteral("*BLANK*"), {}, {}, {});
        QVERIFY2(server.statements.isEmpty(), name);
        QCOMPARE(list.items, (QStringList{"A - kept", "B - kept"}));
        QCOMPARE(list.current, 1);
        QCOMPARE(list.rows, 2);
    }
}

// A working company made only of whitespace counts as unset and an empty branch as unset; both
// take the till values, are written back to the settings and appear in the statement, which is
// compared as exact text.
void TestLoaders::companyDefaultsWorkingCompany()
{
    test::TestContext context(false);
    WorkstationSettings &s = context.settings();
    s.TillCO = QStringLiteral("02");
    s.TillBranch = QStringLiteral("HO");
    s.WorkCO = QStringLiteral(" \t");
    s.WorkBranch = QString();
    Server server;
    FakePickList list;
    sld_LoadComboFrom(server.source(), s, QStringLiteral("SysWH"), list, QStringLiteral("*BLANK*"), {}, {}, {});
    QCOMPARE(server.statements.value(0),
             QStringLiteral("SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK) WHERE [CO] = '02'   AND [Branch] = 'HO' "
                            "ORDER BY [WH]"));
    QCOMPARE(s.WorkCO, QStringLiteral("02"));
    QCOMPARE(s.WorkBranch, QStringLiteral("HO"));

    // A set working company stays; so does the defaulted one when an unknown name is asked for.
    s.WorkCO = QStringLiteral("01");
    s.WorkBranch = QString();
    s.TillBranch = QStringLiteral("B9");
    // Even for a name that is not known, the empty branch is filled from the till branch, and the
    // working company already set is left alone.
    sld_LoadComboFrom(server.source(), s, QStringLiteral("NOSUCHLIST"), list, QStringLiteral("N"), {}, {}, {});
    QCOMPARE(s.WorkCO, QStringLiteral("01"));
    QCOMPARE(s.WorkBranch, QStringLiteral("B9"));
}

void TestLoaders::taxItems_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("filter1");
    QTest::addColumn<QStringList>("items");

    // Tax rows read "Code - Desc (Rate)". A NULL rate shows 0, and a NULL description leaves
    // nothing between the dash and the bracket. The text "0.1250" shows as 0.125.
    const QStringList rows{"B1 - Standard (15)", "I1 - Import (12.5)", "N - Nil (0)", "X -  (0.125)"};
    QTest::newRow("I adds customs") << "SYSTAX" << "I" << (rows + QStringList{"C - Customs VAT Rate"});
    QTest::newRow("O adds customs") << "systax" << "O" << (rows + QStringList{"C - Customs VAT Rate"});
    QTest::newRow("B no customs") << "SysTax" << "B" << rows;
    QTest::newRow("blank no customs") << "SYSTAX" << "" << rows;
    QTest::newRow("i is not I") << "SYSTAX" << "i" << rows;
}

// With mode N there is no lead item, so the drop-down size equals the item count.
void TestLoaders::taxItems()
{
    QFETCH(QString, object);
    QFETCH(QString, filter1);
    QFETCH(QStringList, items);

    test::TestContext context(false);
    Server server;
    // Only the first three columns appear in the text; dates and usage do not.
    server.names = {"TaxCode", "TaxDesc", "TaxRate", "FromDate", "ToDate", "Usage"};
    // Rates as the driver may hand them over: integer, double, decimal text, NULL.
    server.rows = {{"B1", "Standard", 15, QDate(2020, 1, 1), QVariant(), "B"},
                   {"I1", "Import", 12.5, QVariant(), QVariant(), "I"},
                   {"N", "Nil", QVariant(), QVariant(), QVariant(), "B"},
                   {"X", QVariant(), QStringLiteral("0.1250"), QVariant(), QVariant(), "O"}};
    FakePickList list;
    sld_LoadComboFrom(server.source(), context.settings(), object, list, QStringLiteral("N"), filter1, {}, {});
    QCOMPARE(list.items, items);
    QCOMPARE(list.rows, items.size());
}

// glgcbtxtp shows "TxTp - Description (DrCr)" with NULLs as empty text. GLGCALENDAR shows "GLYear
// - Period", where a NULL year shows 0 and a NULL period shows nothing.
void TestLoaders::namedFormats()
{
    test::TestContext context(false);
    {
        Server server;
        server.names = {"TxTp", "Description", "DrCr"};
        server.rows = {{"RC", "Receipt", "D"}, {"PM", QVariant(), QVariant()}};
        FakePickList list;
        sld_LoadComboFrom(server.source(), context.settings(), QStringLiteral("glgcbtxtp"), list,
                          QStringLiteral("N"), {}, {}, {});
        QCOMPARE(list.items, (QStringList{"RC - Receipt (D)", "PM -  ()"}));
    }
    {
        Server server;
        server.names = {"GLYear", "Period"};
        server.rows = {{2024, "1 - 12"}, {QStringLiteral("2023"), QVariant()}, {QVariant(), "1 - 6"}};
        FakePickList list;
        sld_LoadComboFrom(server.source(), context.settings(), QStringLiteral("GLGCALENDAR"), list,
                          QStringLiteral("N"), {}, {}, {});
        QCOMPARE(list.items, (QStringList{"2024 - 1 - 12", "2023 - ", "0 - 1 - 6"}));
    }
    {
        // Other objects show the first two columns only.
        Server server;
        // The third column is not used for this object, even with a filter given.
        server.names = {"FieldName", "Description", "TxTp"};
        server.rows = {{"F1", "Field one", "INV"}};
        FakePickList list;
        sld_LoadComboFrom(server.source(), context.settings(), QStringLiteral("SysMstMetaData"), list,
                          QStringLiteral("N"), QStringLiteral("1"), {}, {});
        QCOMPARE(list.items, QStringList{"F1 - Field one"});
    }
    {
        // The decimal separator follows the locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Server server;
        server.names = {"TaxCode", "TaxDesc", "TaxRate"};
        server.rows = {{"I1", "Import", 12.5}, {"B", "Big", 1234567.5}};
        FakePickList list;
        sld_LoadComboFrom(server.source(), context.settings(), QStringLiteral("SYSTAX"), list, QStringLiteral("N"),
                          {}, {}, {});
        QCOMPARE(list.items, (QStringList{"I1 - Import (12,5)", "B - Big (1234567,5)"}));
    }
}

// Two-column objects turn values into text: integers plain, 2.50 as "2.5", dates as ISO, a
// date-time at midnight as its date only, other times as "yyyy-MM-dd hh:mm:ss", booleans as
// "True", and an empty code as nothing before " - ".
void TestLoaders::valueTexts()
{
    // Non-text values in the two-column format.
    test::TestContext context(false);
    Server server;
    server.names = {"Code", "Description"};
    server.rows = {{7, 2.50},
                   {QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                   {QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9)), true},
                   {QString(), QStringLiteral("empty code")}};
    FakePickList list;
    sld_LoadComboFrom(server.source(), context.settings(), QStringLiteral("SYSCOMPANY"), list, QStringLiteral("N"),
                      {}, {}, {});
    QCOMPARE(list.items, (QStringList{"7 - 2.5", "2024-02-29 - 2024-03-01", "2024-03-01 13:05:09 - True",
                                      " - empty code"}));
}

// PlainNumber keeps at most 15 significant digits, so 0.1 + 0.2 becomes "0.3" and
// 123456789.123456789 becomes "123456789.123457". It drops trailing zeros and writes very large
// and very small values in full, with no exponent and no group separators.
void TestLoaders::plainNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 15.0 << "15";
    QTest::newRow("half") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -3.25 << "-3.25";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("15 digits") << 123456789.123456789 << "123456789.123457";
    QTest::newRow("small") << 0.0000001 << "0.0000001";
    QTest::newRow("large") << 1e20 << "100000000000000000000";
    QTest::newRow("no separator") << 1234567.0 << "1234567";
}

void TestLoaders::plainNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(PlainNumber(value), text);
}

// Twenty-three rows under *NEW* make 25 items, with the first row at index 2. The visible count is
// capped at 20 and nothing is selected.
void TestLoaders::comboAdapter()
{
    test::TestContext context(false);
    QComboBox combo;
    ComboPickList list(&combo);
    Server server;
    server.addRows(23);
    slc_LoadComboFrom(server.source(), reporter(), QStringLiteral("QUORVEX"), QStringLiteral("vcSvrCategory"), list,
                      QStringLiteral("*NEW*"), {}, {});
    QCOMPARE(combo.count(), 25);
    QCOMPARE(combo.itemText(1), QStringLiteral("<Add New>"));
    QCOMPARE(combo.itemText(2), QStringLiteral("C01 - Row 1"));
    QCOMPARE(combo.maxVisibleItems(), 20);
    QCOMPARE(combo.currentIndex(), -1);
    // In this one-column adapter, column 0 gives the item text and any other column is empty.
    QCOMPARE(list.columnText(2, 0), QStringLiteral("C01 - Row 1"));
    QCOMPARE(list.columnText(2, 1), QString());

    // C05 is found at index 6: two lead items, then the fifth row.
    QCOMPARE(FindComboItem(QStringLiteral("C05"), list, 1), 6);
    list.setCurrentIndex(6);
    QCOMPARE(combo.currentText(), QStringLiteral("C05 - Row 5"));
    // An index past the end leaves nothing selected.
    list.setCurrentIndex(99);
    QCOMPARE(list.currentIndex(), -1);

    // An empty result under mode N empties the combo and sets the visible count to zero, and it is
    // not reported as an error.
    server.rows.clear();
    slc_LoadComboFrom(server.source(), reporter(), QStringLiteral("QUORVEX"), QStringLiteral("vcSvrCategory"), list,
                      QStringLiteral("N"), {}, {});
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.visibleRows(), 0);
    QVERIFY(reports.isEmpty());
}

// Asking for more than one column replaces the drop-down view with a table whose column count and
// widths follow the arguments.
void TestLoaders::comboAdapterColumns()
{
    QComboBox combo;
    ComboPickList list(&combo, 3, {250, 100, 100});
    QVERIFY(qobject_cast<QTableView *>(combo.view()));
    QCOMPARE(combo.model()->columnCount(), 3);

    list.addItem(QStringLiteral("Head office [01-HO]"),
                 {QStringLiteral("Head office [01-HO]"), QStringLiteral("QVXCompany01"), QStringLiteral("srv,1433")});
    list.addItem(QStringLiteral("Training [01-TR]"),
                 {QStringLiteral("Training [01-TR]"), QStringLiteral("QVXTraining"), QStringLiteral("srv")});
    QCOMPARE(list.count(), 2);
    QCOMPARE(combo.currentIndex(), -1);
    // With nothing selected, the column text of the current item is empty.
    QCOMPARE(ComboColumnText(list, 1), QString());
    list.setCurrentIndex(1);
    QCOMPARE(combo.currentText(), QStringLiteral("Training [01-TR]"));
    QCOMPARE(ComboColumnText(list, 1), QStringLiteral("QVXTraining"));
    QCOMPARE(ComboColumnText(list, 2), QStringLiteral("srv"));
    // The columns are in the model for the drop-down table to show.
    QCOMPARE(combo.model()->index(0, 1).data().toString(), QStringLiteral("QVXCompany01"));
    // The first width given, 250, applies to column 0.
    QCOMPARE(static_cast<QTableView *>(combo.view())->columnWidth(0), 250);

    // Clearing removes the items but keeps the three model columns.
    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(combo.model()->columnCount(), 3);
    // An item given fewer column texts than there are columns leaves the rest empty.
    list.addItem(QStringLiteral("Again"), {QStringLiteral("Again"), QStringLiteral("DB")});
    QCOMPARE(list.columnText(0, 1), QStringLiteral("DB"));
    QCOMPARE(list.columnText(0, 2), QString());
}

QTEST_MAIN(TestLoaders)
#include "tst_loaders.moc"
