// The sandbox through unixODBC and the FreeTDS ODBC driver, called directly: column types and NULLs
// as the driver reports them, transaction-manager requests (autocommit off, SQLEndTran), a read
// cancelled half-way (ATTENTION), a query time-out during an injected delay, bound parameters,
// and the fault rules that the connection-lost tests of the database layer rely on.

#include "support/SandboxServer.h"

#include <QtTest>

#include <sql.h>
#include <sqlext.h>

using qmr::test::SandboxServer;

namespace {

// Gathers every diagnostic record of the handle, one line each, as "[SQLSTATE/native] message".
// For example, SQLSTATE 42S02 with native 208 gives "[42S02/208] …". The tests match on pieces
// such as "/208]" or "08S01". The loop begins at record 1 and stops at the first return other than
// SQL_SUCCESS. That is SQL_NO_DATA after the last record, but also SQL_SUCCESS_WITH_INFO when a
// message does not fit in the buffer.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QString all;
    // Five SQLSTATE characters plus the terminating null.
    SQLCHAR state[6], text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    for (SQLSMALLINT i = 1; SQLGetDiagRecA(type, handle, i, state, &native, text, sizeof(text), &len) == SQL_SUCCESS; ++i)
        all += QStringLiteral("[%1/%2] %3\n").arg(QString::fromLatin1(reinterpret_cast<char *>(state))).arg(native).arg(QString::fromUtf8(reinterpret_cast<char *>(text)));
    return all;
}

// One ODBC connection with RAII for its handles.
class Odbc {
public:
    // Frees the statement, the connection and the environment, children before parents, so a test
    // can leave a connection open when it returns or fails.
    ~Odbc() { disconnect(); }
    // Allocates a new environment and connection handle on each call. On failure the handles stay
    // allocated and lastError holds the connection's diagnostics; disconnect() or the destructor
    // frees them.
    bool connect(const QString &connectionString, bool autoCommit = true)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC version must be set on the environment before a connection handle is allocated
        // from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // Set before connecting, so autocommit is already off for the first statement of the
        // session.
        if (!autoCommit)
            SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        const QByteArray cs = connectionString.toUtf8();
        // SQL_DRIVER_NOPROMPT means no dialog is shown, so the connection string must be complete.
        // SQL_NTS marks it as null-terminated, and cs keeps the bytes alive during the call.
        const SQLRETURN rc = SQLDriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(cs.constData())),
                                               SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // SQL_SUCCEEDED accepts both SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
        if (!SQL_SUCCEEDED(rc)) {
            lastError = diagnostics(SQL_HANDLE_DBC, dbc);
            return false;
        }
        // Only a completed login sets this, so disconnect() calls SQLDisconnect only for a live
        // session and otherwise just frees the handles.
        connected = true;
        return true;
    }
    // Each handle is reset to null after being freed, so a second call frees nothing twice.
    void disconnect()
    {
        freeStatement();
        if (connected)
            SQLDisconnect(dbc);
        connected = false;
        if (dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        dbc = env = nullptr;
    }
    // Freeing the statement handle also discards any result still pending on it.
    void freeStatement()
    {
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        stmt = nullptr;
    }
    // Runs a statement; false with lastError on failure. The statement stays open for fetching.
    bool exec(const QString &sql)
    {
        // Each exec starts on a fresh statement handle, so the previous result can no longer be
        // fetched.
        freeStatement();
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        const QByteArray s = sql.toUtf8();
        const SQLRETURN rc = SQLExecDirectA(stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(s.constData())), SQL_NTS);
        // SQL_NO_DATA is what ODBC returns for a searched UPDATE or DELETE that touched no rows,
        // so it counts as success.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            lastError = diagnostics(SQL_HANDLE_STMT, stmt);
            return false;
        }
        return true;
    }
    // The list is empty both at the end of the result and when the fetch fails, so callers cannot
    // tell the two apart. Tests that need the failure call SQLFetch themselves. Columns are read
    // in ascending order, as SQLGetData requires unless the driver allows any order.
    QStringList row() // next row as texts ("<NULL>" for NULL); empty at the end
    {
        QStringList values;
        if (!SQL_SUCCEEDED(SQLFetch(stmt)))
            return values;
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            // Every value is fetched as text, so a value longer than this buffer comes back
            // truncated.
            char buf[8192];
            SQLLEN ind = 0;
            SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof(buf), &ind);
            // Checking the indicator keeps a NULL distinct from an empty string.
            values << (ind == SQL_NULL_DATA ? QStringLiteral("<NULL>") : QString::fromUtf8(buf));
        }
        return values;
    }
    // Returns the first column of the first row. It gives "<error> " followed by the diagnostics
    // if the statement fails, and an empty string when the first result has no row. An INSERT
    // followed by a SELECT in one batch therefore yields "".
    QString scalar(const QString &sql)
    {
        if (!exec(sql))
            return QStringLiteral("<error> ") + lastError;
        const QStringList r = row();
        return r.value(0);
    }
    // Reports the SQL data type the driver describes for a 1-based column of the open result. The
    // type stays 0 if the description call fails.
    SQLSMALLINT columnType(SQLUSMALLINT column)
    {
        SQLCHAR name[256];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColA(stmt, column, name, sizeof(name), &nameLen, &type, &size, &digits, &nullable);
        return type;
    }
    // Ends the current transaction on the connection. It only has an effect when the connection
    // was opened with autocommit off.
    bool endTran(bool commit) { return SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK)); }

    // The handles are public so tests can call ODBC directly, for example SQLCloseCursor or
    // SQLSetStmtAttr on stmt.
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;
    bool connected = false;
    // Never cleared on success; it holds the diagnostics of the most recent failed connect or
    // exec.
    QString lastError;
};

} // namespace

// Every test opens its own Odbc connections against one sandbox server, which is started once for
// the whole run.
class TestSandboxOdbc : public QObject {
    Q_OBJECT

private:
    SandboxServer server_;

    // Builds the sandbox's ODBC connection string for a database, QVXCompany01 unless another is
    // given.
    QString cs(const QString &db = QStringLiteral("QVXCompany01")) const { return server_.odbcConnectionString(db); }

private slots:
    void initTestCase() { QVERIFY(server_.start()); }
    // Fault rules are cleared before each test, so a rule that a test added never reaches the next
    // one.
    void init() { QVERIFY(server_.clearFaults()); }

    // Column 4 (ToDate) gets no type check here; the row below only shows that it is NULL.
    void typedColumnsAndNulls()
    {
        Odbc c;
        QVERIFY2(c.connect(cs()), qPrintable(c.lastError));
        QVERIFY2(c.exec(QStringLiteral("SELECT [TaxCode], [TaxRate], [FromDate], [ToDate], [SeqNo], "
                                       "CAST(1 AS bit) AS B, CAST(2.5 AS float) AS F, 3000000000 AS Big, NULL AS N "
                                       "FROM SysTax WITH (NOLOCK) WHERE [TaxCode] = 'L'")),
                 qPrintable(c.lastError));
        // Column types come from the driver's description of the result, before any row is
        // fetched.
        QCOMPARE(c.columnType(1), SQLSMALLINT(SQL_WVARCHAR));
        QVERIFY(c.columnType(2) == SQL_DECIMAL || c.columnType(2) == SQL_NUMERIC);
        QCOMPARE(c.columnType(3), SQLSMALLINT(SQL_TYPE_TIMESTAMP));
        QCOMPARE(c.columnType(5), SQLSMALLINT(SQL_INTEGER));
        QCOMPARE(c.columnType(6), SQLSMALLINT(SQL_BIT));
        QVERIFY(c.columnType(7) == SQL_FLOAT || c.columnType(7) == SQL_DOUBLE);
        // 3000000000 is beyond the 32-bit integer range, so the literal is typed bigint.
        QCOMPARE(c.columnType(8), SQLSMALLINT(SQL_BIGINT));
        const QStringList r = c.row();
        // "12.5000" shows the decimal's scale carried into the text. Both the NULL literal N and
        // the NULL ToDate read back as "<NULL>".
        QCOMPARE(r, QStringList({QStringLiteral("L"), QStringLiteral("12.5000"), QStringLiteral("2020-03-01 00:00:00.000"),
                                 QStringLiteral("<NULL>"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2.5"),
                                 QStringLiteral("3000000000"), QStringLiteral("<NULL>")}));
    }

    // The row tags are only labels. The expected native number is in the text: the "102" row
    // expects 156, because parsing stops at the keyword ORDER.
    void errorsCarrySqlServerNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("208") << "SELECT * FROM NoSuchTable" << "[42S02/208] [FreeTDS][SQL Server]Invalid object name 'NoSuchTable'.";
        QTest::newRow("207") << "SELECT [Nope] FROM SYSWH" << "[42S22/207] [FreeTDS][SQL Server]Invalid column name 'Nope'.";
        QTest::newRow("102") << "SELECT [WH] FROM SYSWH WHERE [CO] = '01' AND ORDER BY [WH]"
                             << "[42000/156] [FreeTDS][SQL Server]Incorrect syntax near the keyword 'ORDER'.";
        QTest::newRow("102 plain") << "SELECT [WH] FROM SYSWH WHERE = 1" << "[42000/102] [FreeTDS][SQL Server]Incorrect syntax near '='.";
        QTest::newRow("unclosed quote") << "SELECT 'abc" << "[42000/105] [FreeTDS][SQL Server]Unclosed quotation mark after the character string 'abc'.";
    }
    // startsWith is used because further diagnostic records may follow the first one.
    void errorsCarrySqlServerNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Odbc c;
        QVERIFY2(c.connect(cs()), qPrintable(c.lastError));
        QVERIFY(!c.exec(sql));
        QVERIFY2(c.lastError.startsWith(expected), qPrintable(c.lastError));
        QCOMPARE(c.scalar(QStringLiteral("SELECT 1")), QStringLiteral("1")); // the connection lives on
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "QVXCommon" << "wrong" << "Login failed for user 'qmrtest'.";
        QTest::newRow("unknown database") << "NoSuchDb" << SandboxServer::password()
                                          << "Cannot open database \"NoSuchDb\" requested by the login. The login failed.";
    }
    // An unknown database must carry native 4060 and a wrong password native 18456. The expected
    // number is chosen from the row's database name.
    void loginFailures()
    {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        Odbc c;
        QVERIFY(!c.connect(server_.odbcConnectionString(database, SandboxServer::user(), password)));
        QVERIFY2(c.lastError.contains(expected), qPrintable(c.lastError));
        QVERIFY2(c.lastError.contains(database == QLatin1String("NoSuchDb") ? QStringLiteral("/4060]") : QStringLiteral("/18456]")),
                 qPrintable(c.lastError));
    }

    // The user name is upper-cased and the database and table names are written in lower case, yet
    // the login and the query both resolve.
    void demoLoginAndCaseInsensitiveNames()
    {
        Odbc c;
        QVERIFY2(c.connect(server_.odbcConnectionString(QStringLiteral("qvxcommon"), SandboxServer::demoUser().toUpper(),
                                                        SandboxServer::demoPassword())),
                 qPrintable(c.lastError));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM vcsettings WHERE [suite] = 'quorvex'")), QStringLiteral("3"));
    }

    // Autocommit off: with TDS 7.2+ FreeTDS sends transaction-manager requests (BEGIN at once,
    // COMMIT/ROLLBACK with a new BEGIN on SQLEndTran); with 7.1 the same as T-SQL text
    // ("IF @@TRANCOUNT > 0 COMMIT BEGIN TRANSACTION").
    void commitAndRollback_data()
    {
        QTest::addColumn<QString>("tdsVersion");
        QTest::newRow("7.4 transaction manager") << "7.4";
        QTest::newRow("7.1 T-SQL text") << "7.1";
    }
    // The table name is built from the version, so "7.4" gives TmTest74 and each data row works on
    // its own table.
    void commitAndRollback()
    {
        QFETCH(QString, tdsVersion);
        const QString table = QStringLiteral("TmTest") + QString(tdsVersion).remove(QLatin1Char('.'));
        QVERIFY(server_.execSqlite(QStringLiteral("QVXTill"), QStringLiteral("CREATE TABLE %1 (Id INT, Name NVARCHAR(20))").arg(table)));
        // Swaps the TDS version inside the sandbox connection string. For the 7.4 row this
        // replacement changes nothing.
        const QString writerCs = cs(QStringLiteral("QVXTill")).replace(QLatin1String("TDS_Version=7.4"), QLatin1String("TDS_Version=") + tdsVersion);
        Odbc writer, reader;
        // Only the writer has autocommit off; the reader commits each statement itself and sees
        // only committed rows.
        QVERIFY2(writer.connect(writerCs, false), qPrintable(writer.lastError));
        QVERIFY2(reader.connect(cs(QStringLiteral("QVXTill"))), qPrintable(reader.lastError));
        QVERIFY2(writer.exec(QStringLiteral("INSERT INTO %1 (Id, Name) VALUES (1, N'kept')").arg(table)), qPrintable(writer.lastError));
        QVERIFY(writer.endTran(true));
        QVERIFY2(writer.exec(QStringLiteral("INSERT INTO %1 (Id, Name) VALUES (2, N'lost')").arg(table)), qPrintable(writer.lastError));
        QCOMPARE(writer.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), QStringLiteral("2")); // own writes
        QVERIFY(writer.endTran(false));
        // The reader sees one row: the rollback discarded the second insert while the commit kept
        // the first.
        QCOMPARE(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), QStringLiteral("1"));
        QCOMPARE(reader.scalar(QStringLiteral("SELECT Name FROM %1").arg(table)), QStringLiteral("kept"));
        QCOMPARE(writer.scalar(QStringLiteral("SELECT @@TRANCOUNT")), QStringLiteral("1")); // a new one was begun
        // Two inserts reached the server, so the rolled-back row was really sent and then undone,
        // not held back by the driver.
        QCOMPARE(server_.statementCount(QStringLiteral("INSERT INTO ") + table), 2);
    }

    // Reads in an open transaction see rows committed by others since (SQL Server's READ COMMITTED).
    void readsInTransactionSeeLaterCommits()
    {
        // Autocommit is off, so both counts below run inside one open transaction.
        Odbc session;
        QVERIFY2(session.connect(cs(), false), qPrintable(session.lastError));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM SYSWH WITH (NOLOCK) WHERE [CO] = '09'");
        QCOMPARE(session.scalar(count), QStringLiteral("0"));
        // The row is written straight into the sandbox store, outside any ODBC session.
        QVERIFY(server_.execSqlite(QStringLiteral("QVXCompany01"),
                                   QStringLiteral("INSERT INTO SYSWH (CO, Branch, WH, WHName, WHStatus) VALUES ('09','X','W1','Seeded','A')")));
        QCOMPARE(session.scalar(count), QStringLiteral("1"));
    }

    // SQLCloseCursor with rows still unread sends ATTENTION; the connection then goes on normally,
    // whether the result was small enough to be kept whole or was being sent as it was read.
    void cancelledRead_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("kept whole") << 20000;
        QTest::newRow("sent as read") << 2000000;
    }
    // A recursive CTE yields 1..rows, and the two data-row sizes set how large the result is. Only
    // the first row is read before the cursor is closed.
    void cancelledRead()
    {
        QFETCH(int, rows);
        Odbc c;
        QVERIFY2(c.connect(cs()), qPrintable(c.lastError));
        QVERIFY(c.exec(QStringLiteral("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "SELECT i, 'row number ' + CAST(i AS nvarchar(10)) AS Label FROM n")
                           .arg(rows)));
        QCOMPARE(c.row().value(0), QStringLiteral("1"));
        // Closes the cursor but keeps the handle, leaving the unread rows to be cancelled on the
        // same connection.
        QVERIFY(SQL_SUCCEEDED(SQLCloseCursor(c.stmt)));
        // A known value coming back shows that the cancelled result left nothing behind on the
        // connection.
        QCOMPARE(c.scalar(QStringLiteral("SELECT [WHName] FROM SYSWH WHERE [WH] = 'HO1'")), QStringLiteral("Head Office Main Store"));
    }

    // A query time-out during an injected delay cancels the statement; the connection stays usable.
    void queryTimeoutCancelsDelayedStatement()
    {
        QVERIFY(server_.addFault(QStringLiteral("delay=5000*1|SELECT 'slow'")));
        Odbc c;
        QVERIFY2(c.connect(cs()), qPrintable(c.lastError));
        // The statement is allocated by hand because exec() would allocate a new handle without
        // the time-out.
        c.freeStatement();
        SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &c.stmt);
        // Sets a time-out of one second before the statement is executed.
        SQLSetStmtAttr(c.stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0);
        QElapsedTimer timer;
        timer.start();
        const SQLRETURN rc = SQLExecDirectA(c.stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>("SELECT 'slow'")), SQL_NTS);
        QVERIFY(!SQL_SUCCEEDED(rc));
        // HYT00 is the ODBC SQLSTATE for an expired time-out.
        QVERIFY2(diagnostics(SQL_HANDLE_STMT, c.stmt).contains(QLatin1String("HYT00")), qPrintable(diagnostics(SQL_HANDLE_STMT, c.stmt)));
        // Ending well under the injected delay shows the statement was cancelled, not waited out.
        QVERIFY(timer.elapsed() < 4500);
        QCOMPARE(c.scalar(QStringLiteral("SELECT 'fast'")), QStringLiteral("fast"));
    }

    void boundParameters()
    {
        Odbc c;
        QVERIFY2(c.connect(cs()), qPrintable(c.lastError));
        // connect() leaves stmt null, so the handle is allocated here for the binding calls.
        SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &c.stmt);
        char co[] = "01";
        char branch[] = "HO";
        // SQL_NTS tells the driver that each bound value is null-terminated. The buffers and
        // lengths must stay alive until the execute call reads them.
        SQLLEN nts = SQL_NTS, nts2 = SQL_NTS;
        SQLBindParameter(c.stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 5, 0, co, 0, &nts);
        SQLBindParameter(c.stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 5, 0, branch, 0, &nts2);
        SQLRETURN rc = SQLExecDirectA(c.stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(
                                                  "SELECT COUNT(*) FROM SYSWH WHERE [CO] = ? AND [Branch] = ?")),
                                      SQL_NTS);
        QVERIFY2(SQL_SUCCEEDED(rc), qPrintable(diagnostics(SQL_HANDLE_STMT, c.stmt)));
        QCOMPARE(c.row().value(0), QStringLiteral("3"));
        // prepared once, executed twice (sp_prepexec, then sp_execute)
        c.freeStatement();
        SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &c.stmt);
        // The integer is bound by address, so changing seq before the second SQLExecute changes
        // the value sent without binding again. With no length pointer, the driver treats the
        // value as non-NULL.
        SQLINTEGER seq = 2;
        SQLBindParameter(c.stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &seq, 0, nullptr);
        QVERIFY(SQL_SUCCEEDED(SQLPrepareA(c.stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>("SELECT [TaxCode] FROM SysTax WHERE [SeqNo] = ?")), SQL_NTS)));
        QVERIFY2(SQL_SUCCEEDED(SQLExecute(c.stmt)), qPrintable(diagnostics(SQL_HANDLE_STMT, c.stmt)));
        QCOMPARE(c.row().value(0), QStringLiteral("Z"));
        // The open cursor must be closed before the prepared statement can run again on the same
        // handle.
        SQLCloseCursor(c.stmt);
        seq = 4;
        QVERIFY2(SQL_SUCCEEDED(SQLExecute(c.stmt)), qPrintable(diagnostics(SQL_HANDLE_STMT, c.stmt)));
        QCOMPARE(c.row().value(0), QStringLiteral("I"));
    }

    // Faults as the connection-lost policy sees them: a dropped link is SQLSTATE 08S01; a rule
    // applied once lets the statement's second run succeed.
    void dropOnceThenRunAgain()
    {
        // The rule drops the link once, for the first statement matching its text.
        QVERIFY(server_.addFault(QStringLiteral("drop*1|FROM vcSysSQLDrivers")));
        const QString sql = QStringLiteral("SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers WITH (NOLOCK)  ORDER BY [SQLDriver]");
        Odbc first;
        QVERIFY2(first.connect(cs(QStringLiteral("QVXCommon"))), qPrintable(first.lastError));
        // On this connection the link is lost. The next statement fails with 08S01 because the
        // session is gone.
        QVERIFY(!first.exec(sql));
        // FreeTDS reports the lost link as "Unexpected EOF from the server" (20017), then 08S01.
        QVERIFY2(first.lastError.contains(QLatin1String("/20017]")), qPrintable(first.lastError));
        QVERIFY(!first.exec(QStringLiteral("SELECT 1")));
        QVERIFY2(first.lastError.contains(QLatin1String("08S01")), qPrintable(first.lastError));
        // A new connection runs the same statement successfully, as a connection-lost retry would.
        Odbc second;
        QVERIFY2(second.connect(cs(QStringLiteral("QVXCommon"))), qPrintable(second.lastError));
        QVERIFY2(second.exec(sql), qPrintable(second.lastError));
        QCOMPARE(second.row().value(0), QStringLiteral("ADO"));
        // The server saw the statement twice: the dropped run and the retry.
        QCOMPARE(server_.statementCount(QStringLiteral("from vcSysSQLDrivers with (nolock) order by")), 2);
    }

    void errorRuleAnswersWithItsNumber()
    {
        // The rule answers the first two matching statements with native 1205 and the given
        // message.
        QVERIFY(server_.addFault(QStringLiteral("error=1205*2|FROM SYSWH|Transaction was deadlocked.")));
        Odbc c;
        QVERIFY2(c.connect(cs()), qPrintable(c.lastError));
        // Both failures happen on one connection, and the third run below succeeds on it, so an
        // error answer leaves the session open.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!c.exec(QStringLiteral("SELECT [WH] FROM SYSWH")));
            QVERIFY2(c.lastError.contains(QLatin1String("/1205] [FreeTDS][SQL Server]Transaction was deadlocked.")), qPrintable(c.lastError));
        }
        QVERIFY2(c.exec(QStringLiteral("SELECT [WH] FROM SYSWH")), qPrintable(c.lastError));
    }

    void loginFaults()
    {
        // Only the first login to QVXTill is dropped. A second connect on the same object then
        // succeeds.
        QVERIFY(server_.addFault(QStringLiteral("drop*1|@login QVXTill")));
        Odbc c;
        QVERIFY(!c.connect(cs(QStringLiteral("QVXTill"))));
        QVERIFY2(c.connect(cs(QStringLiteral("QVXTill"))), qPrintable(c.lastError));
    }

    // An identity table through the driver: keys numbered by the server, SCOPE_IDENTITY() in the
    // inserting batch, @@IDENTITY afterwards (what Qt's lastInsertId() asks), 544 for an explicit key.
    void identityThroughOdbc()
    {
        Odbc c;
        QVERIFY2(c.connect(cs(QStringLiteral("QVXTill"))), qPrintable(c.lastError));
        // IDENTITY(10, 10) numbers the keys 10, 20 and so on.
        QVERIFY2(c.exec(QStringLiteral("CREATE TABLE OdbcIds (Id INTEGER IDENTITY(10, 10) PRIMARY KEY, Note NVARCHAR(10))")),
                 qPrintable(c.lastError));
        // The batch's first result is the INSERT's row count, which has no row, so scalar()
        // returns "". SQLMoreResults then moves to the SELECT, which reports 10.
        QCOMPARE(c.scalar(QStringLiteral("INSERT INTO OdbcIds (Note) VALUES ('a'); SELECT SCOPE_IDENTITY()")), QString());
        SQLMoreResults(c.stmt);
        QCOMPARE(c.row().value(0), QStringLiteral("10"));
        QVERIFY2(c.exec(QStringLiteral("INSERT INTO OdbcIds (Note) VALUES ('b')")), qPrintable(c.lastError));
        // @@IDENTITY still reports 20 in a later batch. SCOPE_IDENTITY() is NULL there because the
        // inserting scope has ended.
        QCOMPARE(c.scalar(QStringLiteral("SELECT @@IDENTITY")), QStringLiteral("20"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT SCOPE_IDENTITY()")), QStringLiteral("<NULL>"));
        // An explicit key for an identity column is refused with native 544, and the count that
        // follows shows only keys 10 and 20 exist.
        QVERIFY(!c.exec(QStringLiteral("INSERT INTO OdbcIds (Id, Note) VALUES (5, 'c')")));
        QVERIFY2(c.lastError.contains(QLatin1String("/544]")), qPrintable(c.lastError));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM OdbcIds WHERE Id IN (10, 20)")), QStringLiteral("2"));
    }

    // rows=N: the first N rows arrive, then the fetch fails with the rule's error; the connection
    // goes on. The same for a result too large to be kept whole, which is sent as it is read.
    void resultSetEndsPartWay_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("firstRows");
        QTest::newRow("kept whole") << "rows=2:1205*1|FROM SYSWH|Transaction was deadlocked."
                                    << "SELECT [WH] FROM SYSWH ORDER BY [WH]" << QStringList{"C01", "C02"};
        // 100000 rows of "W" plus the number plus 40 dashes make a result large enough to be sent
        // as it is read.
        QTest::newRow("sent as read") << "rows=2:1205*1|AS WH FROM n|Transaction was deadlocked."
                                      << "WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                         "SELECT 'W' + CAST(i AS nvarchar(10)) + REPLICATE('-', 40) AS WH FROM n"
                                      << QStringList{"W1" + QString(40, QLatin1Char('-')),
                                                     "W2" + QString(40, QLatin1Char('-'))};
    }
    // The first two rows come through row(). The third fetch calls SQLFetch directly, because
    // row() would turn the error into an empty list.
    void resultSetEndsPartWay()
    {
        QFETCH(QString, rule);
        QFETCH(QString, sql);
        QFETCH(QStringList, firstRows);
        QVERIFY(server_.addFault(rule));
        Odbc c;
        QVERIFY2(c.connect(cs()), qPrintable(c.lastError));
        QVERIFY2(c.exec(sql), qPrintable(c.lastError));
        QCOMPARE(c.row().value(0), firstRows.value(0));
        QCOMPARE(c.row().value(0), firstRows.value(1));
        const SQLRETURN rc = SQLFetch(c.stmt);
        QVERIFY(rc == SQL_ERROR);
        const QString why = diagnostics(SQL_HANDLE_STMT, c.stmt);
        QVERIFY2(why.contains(QLatin1String("/1205] [FreeTDS][SQL Server]Transaction was deadlocked.")), qPrintable(why));
        // A known value coming back shows that the connection still works after the failed fetch.
        QCOMPARE(c.scalar(QStringLiteral("SELECT [WHName] FROM SYSWH WHERE [WH] = 'HO1'")), QStringLiteral("Head Office Main Store"));
    }

    // Each malformed rule makes addFault return false.
    void badFaultRulesAreRefused()
    {
        QVERIFY(!server_.addFault(QStringLiteral("rows=x|y")));
        QVERIFY(!server_.addFault(QStringLiteral("rows=2:z|y")));
        QVERIFY(!server_.addFault(QStringLiteral("explode|x")));
        QVERIFY(!server_.addFault(QStringLiteral("drop")));
        QVERIFY(!server_.addFault(QStringLiteral("drop*0|x")));
    }
};

// The tests run with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestSandboxOdbc)
#include "tst_odbc.moc"
