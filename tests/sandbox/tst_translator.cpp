// The T-SQL translation on its own: a statement goes in, SQLite SQL comes out, and the result of
// running it on SQLite (with the sandbox's functions) is what SQL Server would have returned.

#include "sandbox/SqlTranslator.h"
#include "sandbox/SqliteFunctions.h"

#include <QtTest>
#include <sqlite3.h>

using namespace qmr::sandbox;

// Data-driven QtTest suite. statements() runs each T-SQL row through translateSql and then SQLite,
// and compares the first value. identityColumns() checks the translated CREATE TABLE text and its
// identity data without running it. splitting() checks how lexSql and splitStatements cut a batch.
// Only statements() touches the database.
class TestSandboxTranslator : public QObject {
    Q_OBJECT

private:
    // Opened in initTestCase and closed in cleanupTestCase. Every row of statements() runs on this
    // one connection, so the rows read table T as initTestCase left it.
    sqlite3 *db_ = nullptr;

    // First column of the first row, as text ("NULL" for NULL, "error: ..." on failure).
    QString run(const QString &tsql)
    {
        // The context supplies session values that some rows expect back. Spid 57 is what the
        // @@SPID row returns. Database "main" is what DB_NAME() gives ("main!") and the name the
        // three-part-name row uses, which is also the name SQLite gives its open database.
        TranslateContext ctx;
        ctx.spid = 57;
        ctx.database = QStringLiteral("main");
        const Translation t = translateSql(tsql, ctx);
        // A non-zero failure number means the translator refused the statement before SQLite saw
        // it. Such results read "error 137: ..." while SQLite failures read "error: ...", so a
        // row's expected text shows which stage failed.
        if (t.failure.number)
            return QStringLiteral("error %1: %2").arg(t.failure.number).arg(t.failure.text);
        sqlite3_stmt *st = nullptr;
        // Length -1 makes SQLite read up to the terminating NUL of the UTF-8 copy. On failure the
        // translated SQL is appended, so a mismatching row shows what the translator produced;
        // SQLite leaves st null then, so nothing needs finalizing.
        if (sqlite3_prepare_v2(db_, t.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("error: %1 in %2").arg(QString::fromUtf8(sqlite3_errmsg(db_)), t.sql);
        QString out;
        // A single step: later rows of the result are never read, and a statement that yields no
        // row leaves out empty.
        const int rc = sqlite3_step(st);
        // NULL is spelled "NULL" so it differs from an empty string. The "+ with NULL" row expects
        // "NULL", while the CONCAT row expects text with empty parts.
        if (rc == SQLITE_ROW)
            out = sqlite3_column_type(st, 0) == SQLITE_NULL ? QStringLiteral("NULL")
                                                             : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else if (rc != SQLITE_DONE)
            out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db_));
        // Reached after any step result, errors included, so the prepared statement is always
        // finalized.
        sqlite3_finalize(st);
        return out;
    }

private slots:
    void initTestCase()
    {
        // A fresh in-memory database for each run of the suite; nothing is read from or left on
        // disk.
        QCOMPARE(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // Registered before any row runs. The "CAST bad int" row expects its "#245#" message with
        // the "error: " prefix and no " in" suffix, so it comes from SQLite's step, not from the
        // translator.
        QCOMPARE(registerTsqlFunctions(db_), SQLITE_OK);
        // Code is COLLATE NOCASE, so 'a' and N'b' in the rows find 'A' and 'B'. Row A holds NULL
        // in FromAP and ToAP for the NULL cases. Row C holds numeric text ('1', '2') for the
        // number-plus-text case.
        QCOMPARE(sqlite3_exec(db_,
                              "CREATE TABLE T (Code NVARCHAR(10) COLLATE NOCASE, Name NVARCHAR(40), N INT, FromAP NVARCHAR(6), ToAP NVARCHAR(6));"
                              "INSERT INTO T VALUES ('B', 'Beta', 2, '202403', '202502'), ('A', 'Alpha', 1, NULL, NULL), ('C', 'Gamma', 3, '1', '2');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    void cleanupTestCase() { sqlite3_close(db_); }

    void statements_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("brackets, hint, dbo") << "SELECT [Name] FROM dbo.[T] WITH (NOLOCK) WHERE [Code] = 'a'" << "Alpha";
        QTest::newRow("old-style hint") << "SELECT Name FROM T (NOLOCK) WHERE Code = N'b'" << "Beta";
        QTest::newRow("three-part name of the same database") << "SELECT Name FROM main.dbo.T WHERE N = 3" << "Gamma";
        QTest::newRow("@@SPID") << "SELECT @@SPID AS SPID" << "57";
        // N is 2, 1 and 3, so TOP 1 in descending order is the row with 3, Gamma.
        QTest::newRow("TOP n with ORDER BY DESC") << "SELECT TOP 1 [Name] FROM T ORDER BY [N] DESC" << "Gamma";
        QTest::newRow("TOP (n) in a subquery") << "SELECT (SELECT TOP (1) Name FROM T ORDER BY Name) + '!'" << "Alpha!";
        QTest::newRow("string +") << "SELECT [FromAP] + ' to ' + [ToAP] FROM T WHERE Code = 'B'" << "202403 to 202502";
        QTest::newRow("+ with NULL is NULL") << "SELECT [FromAP] + ' to ' + [ToAP] FROM T WHERE Code = 'A'" << "NULL";
        // For row C, 3 + 1 * 2 is 3 + 2 = 5. Multiplication goes first, and the + stays arithmetic
        // because both sides are numbers.
        QTest::newRow("numeric + stays numeric") << "SELECT N + 1 * 2 FROM T WHERE Code = 'C'" << "5";
        // For row C, 3 + '1' gives 4: a number plus numeric text adds instead of concatenating to
        // "31".
        QTest::newRow("number + numeric text adds") << "SELECT N + [FromAP] FROM T WHERE Code = 'C'" << "4";
        // Left to right, (10 - 2) + 1 = 9; grouping the + first would give 10 - 3 = 7.
        QTest::newRow("minus then plus") << "SELECT 10 - 2 + 1" << "9";
        QTest::newRow("+ in CASE") << "SELECT CASE WHEN N > 1 THEN 'x' + Name ELSE Name END FROM T WHERE Code = 'B'" << "xBeta";
        QTest::newRow("CAST to nvarchar(n) cuts") << "SELECT CAST(Name AS nvarchar(3)) FROM T WHERE Code = 'C'" << "Gam";
        QTest::newRow("CAST + CAST") << "SELECT CAST([N] as nvarchar(6)) + ' - '+ CAST([N] * 10 as nvarchar(6)) FROM T WHERE Code = 'C'" << "3 - 30";
        QTest::newRow("CAST to char pads") << "SELECT CAST(N AS char(3)) + '|' FROM T WHERE Code = 'A'" << "1  |";
        QTest::newRow("CAST to int") << "SELECT CAST('42' AS int) + 1" << "43";
        QTest::newRow("CAST bad int") << "SELECT CAST('4x' AS int)" << "error: #245#Conversion failed when converting the nvarchar value '4x' to data type int.";
        QTest::newRow("CONVERT") << "SELECT CONVERT(varchar(2), 'abcdef')" << "ab";
        QTest::newRow("CONCAT skips NULL") << "SELECT CONCAT('FROM ', [FromAP], ' TO ', [ToAP]) FROM T WHERE Code = 'A'" << "FROM  TO ";
        // STR rounds 12.6 to 13 and pads it on the left, and TRIM removes the padding. In the next
        // row, width 4 gives three blanks before "5".
        QTest::newRow("TRIM(STR(x))") << "SELECT TRIM(STR(12.6))" << "13";
        QTest::newRow("STR width") << "SELECT STR(5, 4)" << "   5";
        // Row A has NULL FromAP, so ISNULL takes its second argument: "xy" + "c" + "2". The 2 is
        // LEN('ab  '), which does not count trailing blanks.
        QTest::newRow("ISNULL, LEN, LEFT, RIGHT") << "SELECT ISNULL(FromAP, LEFT('xyz', 2) + RIGHT('abc', 1) + CAST(LEN('ab  ') AS varchar)) FROM T WHERE Code = 'A'" << "xyc2";
        // The parentheses after Distinct are a plain column expression, so all three codes come
        // back.
        QTest::newRow("DISTINCT(col)") << "SELECT COUNT(*) FROM (SELECT Distinct(Code) FROM T)" << "3";
        // The anchor is N = 1 (Alpha), and each recursive step joins the row with the next N. That
        // gives "Alpha", "Alpha -> Beta" and "Alpha -> Beta -> Gamma". Each is a prefix of the
        // next, so descending order puts the longest first. [path] and [Path] differ only in
        // letter case.
        QTest::newRow("recursive CTE with + and CAST")
            << "WITH c AS ( SELECT Code, CAST((Name) AS VARCHAR(1000)) AS [path] FROM T WHERE N = 1 UNION ALL "
               "SELECT T0.Code, CAST((T1.path + ' -> ' + T0.Name) AS VARCHAR(1000)) AS [Path] FROM T T0 JOIN c AS T1 ON T0.N = "
               "(SELECT N FROM T WHERE Code = T1.Code) + 1) SELECT [Path] FROM c ORDER BY [path] DESC"
            << "Alpha -> Beta -> Gamma";
        QTest::newRow("unknown variable") << "SELECT @x" << "error 137: Must declare the scalar variable \"@x\".";
        QTest::newRow("comment and N literal") << "SELECT /* c */ N'it''s' -- tail" << "it's";
        QTest::newRow("DB_NAME() is the session's database") << "SELECT DB_NAME() + '!'" << "main!";
        // Both CREATE TABLE rows fail in translation, so neither reaches SQLite or changes the
        // database.
        QTest::newRow("IDENTITY needs a non-zero increment") << "CREATE TABLE Z (Id INT IDENTITY(1, 0))"
                                                             << "error 2726: The increment of an identity column cannot be zero.";
        QTest::newRow("one identity column per table") << "CREATE TABLE Z (A INT IDENTITY, B INT IDENTITY(1,1))"
                                                       << "error 2744: Multiple identity columns specified for table 'Z'. Only one identity column per table is allowed.";
    }
    void statements()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, expected);
        // run() returns text on every outcome, so errors are compared as expected strings rather
        // than stopping the row.
        QCOMPARE(run(tsql), expected);
    }

    // An identity column comes out as a plain column SQLite does not number itself (INT, not
    // INTEGER, and without NOT NULL: the trigger fills it in after the row is stored), with its
    // seed and increment for the session.
    void identityColumns_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("seedIncrementColumn");
        // IDENTITY(100, 5) vanishes from the column text while PRIMARY KEY stays, and the "dbo."
        // prefix is dropped from the table name.
        QTest::newRow("seed and increment") << "CREATE TABLE dbo.T1 (Id INT IDENTITY(100, 5) PRIMARY KEY, V INT)"
                                            << "CREATE TABLE T1 (Id INT PRIMARY KEY, V INT)" << "100 5 T1.Id";
        // Bracketed names come out double-quoted and INTEGER becomes INT. The identity column
        // loses NOT NULL, while V keeps its NOT NULL.
        QTest::newRow("NOT NULL and INTEGER") << "CREATE TABLE [T2] ([Key] INTEGER NOT NULL IDENTITY(-1,-1), V INT NOT NULL)"
                                              << "CREATE TABLE \"T2\" (\"Key\" INT, V INT NOT NULL)" << "-1 -1 T2.Key";
        // IDENTITY without arguments gives seed 1 and increment 1.
        QTest::newRow("default seed") << "CREATE TABLE T3 (V NVARCHAR(5), Id BIGINT IDENTITY NOT NULL)"
                                      << "CREATE TABLE T3 (V NVARCHAR(5), Id BIGINT)" << "1 1 T3.Id";
    }
    void identityColumns()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, sql);
        QFETCH(QString, seedIncrementColumn);
        const Translation t = translateSql(tsql);
        QCOMPARE(t.failure.text, QString());
        QCOMPARE(t.sql, sql);
        // Each row declares exactly one identity column, so exactly one entry is expected.
        QCOMPARE(t.identity.size(), 1);
        // Formats as "seed increment table.column", e.g. "100 5 T1.Id" for the first row.
        QCOMPARE(QStringLiteral("%1 %2 %3.%4").arg(t.identity[0].seed).arg(t.identity[0].increment).arg(t.identity[0].table, t.identity[0].column),
                 seedIncrementColumn);
    }

    void splitting_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("semicolons") << "SELECT 1; SELECT 2;" << QStringList{"SELECT 1", "SELECT 2"};
        // With no semicolons, statements still split where a new one begins, here one per line.
        QTest::newRow("newlines only") << "set ansi_nulls on\nset quoted_identifier on\nSELECT 1"
                                       << QStringList{"set ansi_nulls on", "set quoted_identifier on", "SELECT 1"};
        // A keyword that can start a statement ends the previous one even mid-line: INSERT, UPDATE
        // and COMMIT each open a new statement.
        QTest::newRow("transaction") << "BEGIN TRAN INSERT INTO T VALUES (1) UPDATE T SET N = 2 COMMIT"
                                     << QStringList{"BEGIN TRAN", "INSERT INTO T VALUES (1)", "UPDATE T SET N = 2", "COMMIT"};
        QTest::newRow("UNION and subquery stay") << "SELECT a FROM t UNION ALL SELECT (SELECT 1) FROM u"
                                                 << QStringList{"SELECT a FROM t UNION ALL SELECT (SELECT 1) FROM u"};
        QTest::newRow("CTE and hint stay") << "WITH x AS (SELECT 1 AS a) SELECT a FROM x WITH (NOLOCK)"
                                           << QStringList{"WITH x AS (SELECT 1 AS a) SELECT a FROM x WITH (NOLOCK)"};
        // The SELECT right after INSERT INTO t is its source query, yet the SELECT after that
        // starts a new statement.
        QTest::newRow("INSERT ... SELECT stays") << "INSERT INTO t SELECT * FROM u SELECT 2"
                                                 << QStringList{"INSERT INTO t SELECT * FROM u", "SELECT 2"};
        QTest::newRow("INSERT ... VALUES then SELECT") << "INSERT INTO t VALUES (1) SELECT 2"
                                                       << QStringList{"INSERT INTO t VALUES (1)", "SELECT 2"};
        // The IF takes only ROLLBACK as its body, and BEGIN TRANSACTION starts the next statement.
        QTest::newRow("IF body is one statement") << "IF @@TRANCOUNT > 0 ROLLBACK BEGIN TRANSACTION"
                                                  << QStringList{"IF @@TRANCOUNT > 0 ROLLBACK", "BEGIN TRANSACTION"};
        QTest::newRow("semicolon in a string") << "SELECT ';' SELECT 'x'" << QStringList{"SELECT ';'", "SELECT 'x'"};
        QTest::newRow("DROP TABLE IF EXISTS is one statement") << "DROP TABLE IF EXISTS t CREATE TABLE t (a INT)"
                                                               << QStringList{"DROP TABLE IF EXISTS t", "CREATE TABLE t (a INT)"};
        QTest::newRow("RAISERROR starts a statement") << "RAISERROR('x', 16, 1) SELECT 1"
                                                      << QStringList{"RAISERROR('x', 16, 1)", "SELECT 1"};
    }
    void splitting()
    {
        QFETCH(QString, batch);
        QFETCH(QStringList, statements);
        const LexResult lex = lexSql(batch);
        // Lexing must succeed before splitting is checked; splitStatements works on the tokens of
        // the same batch text.
        QCOMPARE(lex.failure.number, 0);
        QStringList got;
        for (const StatementRange &r : splitStatements(batch, lex.tokens))
            got << r.text;
        QCOMPARE(got, statements);
    }
};

QTEST_GUILESS_MAIN(TestSandboxTranslator)
#include "tst_translator.moc"
