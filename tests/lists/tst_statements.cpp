// The statement text each lookup catalogue builds, object by object: every row
// shape, every optional and always-written condition, and the name matching rules.

#include "lists/SysLoadCommon.h"
#include "lists/SysLoadData.h"
#include "StatementCases.h"
#include "support/TestContext.h"

#include <QtTest>

using namespace qmr;

using lists_test::TillBranch;
using lists_test::TillCO;

class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void statement_data();
    void statement();
    void catalogueNames();
};

void TestStatements::statement_data()
{
    QTest::addColumn<bool>("common");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("filter1");
    QTest::addColumn<QString>("filter2");
    QTest::addColumn<QString>("filter3");
    QTest::addColumn<QString>("workCO");
    QTest::addColumn<QString>("workBranch");
    QTest::addColumn<QString>("expected");
    for (const lists_test::StatementCase &c : lists_test::statementCases())
        QTest::newRow(c.tag) << c.common << c.object << c.filter1 << c.filter2 << c.filter3 << c.workCO
                             << c.workBranch << c.expected;
}

void TestStatements::statement()
{
    QFETCH(bool, common);
    QFETCH(QString, object);
    QFETCH(QString, filter1);
    QFETCH(QString, filter2);
    QFETCH(QString, filter3);
    QFETCH(QString, workCO);
    QFETCH(QString, workBranch);
    QFETCH(QString, expected);

    if (common) {
        QCOMPARE(slc_BuildSQL(object, filter1, filter2, QStringLiteral("QUORVEX")), expected);
        return;
    }
    // Through the settings record, as the loader builds it.
    test::TestContext context(false);
    context.settings().WorkCO = workCO;
    context.settings().WorkBranch = workBranch;
    context.settings().TillCO = TillCO;
    context.settings().TillBranch = TillBranch;
    QCOMPARE(sld_BuildSQL(object, filter1, filter2, filter3), expected);
    // Building never changes the record.
    QCOMPARE(context.settings().WorkCO, workCO);
}

void TestStatements::catalogueNames()
{
    // Every name of the two catalogues builds a statement; the table above shows what it reads.
    const QStringList common = slc_ObjectNames();
    QCOMPARE(common.size(), 20);
    for (const QString &name : common)
        QVERIFY2(!slc_BuildSQL(name, {}, {}, QStringLiteral("QUORVEX")).isEmpty(), qPrintable(name));

    const QStringList company = sld_ObjectNames();
    QCOMPARE(company.size(), 111);
    QCOMPARE(QSet<QString>(company.begin(), company.end()).size(), 111);
    const ListCompany co{QStringLiteral("01"), QStringLiteral("B1"), TillCO, TillBranch};
    for (const QString &name : company)
        QVERIFY2(!sld_BuildSQL(co, name, {}, {}, {}).isEmpty(), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
