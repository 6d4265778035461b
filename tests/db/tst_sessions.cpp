// The session modules against the sandbox server through the real FreeTDS ODBC
// driver: connects and their failure texts, the string copies, executors with
// their transactions, logs and reports, the connection-lost policy, the SPID.

#include "db/ConnectString.h"
#include "db/ErrorLog.h"
#include "db/OdbcClient.h"
#include "db/Sessions.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>

using namespace qmr;
using qmr::test::SandboxServer;
using qmr::test::TestContext;

namespace {

// A real ODBC connection that notes the calls the session makes on it.
class RecordingConnection : public SqlConnection {
public:
    // Wraps an OdbcConnection built with the "FreeTDS" argument. The event list is held by
    // reference, so it must outlive the connection; here it is the test object's own events_.
    explicit RecordingConnection(QStringList &events) : real_(QStringLiteral("FreeTDS")), events_(events) {}
    void connect(const SqlConnectParams &p) override
    {
        // The event is noted before the real connect, so a connect that then fails still appears
        // in the list.
        events_ << "connect " + p.database;
        real_.connect(p);
    }
    void close() override
    {
        // "close" is noted only when a link was actually open, so reconnectClosesFirst sees
        // exactly one close between its two connects.
        if (real_.isConnected())
            events_ << "close";
        real_.close();
    }
    bool isConnected() const override { return real_.isConnected(); }
    // The transaction calls are noted so that noTransDoesNotRollBack can show that none of them
    // happened.
    void startTransaction() override { events_ << "start"; real_.startTransaction(); }
    void commit() override { events_ << "commit"; real_.commit(); }
    void rollback() override { events_ << "rollback"; real_.rollback(); }
    bool inTransaction() const override { return real_.inTransaction(); }
    std::unique_ptr<SqlRows> open(const QString &sql) override { return real_.open(sql); }
    long long execute(const QString &sql) override { return real_.execute(sql); }

private:
    OdbcConnection real_;
    QStringList &events_;
};

// Uses the same "<missing>" marker as tst_errorlog, so an absent log never matches expected bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Runs the session modules of one TestContext against a sandbox server that starts once for the
// whole class. Each test gets a fresh context and application folder, and cleanup undoes any
// connection factory, pending server faults and probe rows it left.
class TestSessions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectsAndKeepsTheString();
    void connectFailureTexts_data();
    void connectFailureTexts();
    void reconnectClosesFirst();
    void closeOperations();
    void oddCredentialsReachTheServer_data();
    void oddCredentialsReachTheServer();
    void unrepresentablePasswordRefused();

    void emptyBufferTouchesNothing();
    void cmnExecSqlRunsEmptyBuffer();
    void memoNumberSelectsBuffer_data();
    void memoNumberSelectsBuffer();
    void failedBatchRollsBackLogsAndReports();
    void noTransDoesNotRollBack();
    void otherExecutorsLogWhereTheirTableSays();
    void unwritableLogRaisesInsteadOfReport();
    void tilExecSqlConnectsFirst();

    void droppedLinkPolicy();
    void resultFailingPartWay_data();
    void resultFailingPartWay();
    void textOfEverySize_data();
    void textOfEverySize();
    void spid();
    void afterConnectNotifies();

private:
    int probeRows(const QString &database);
    void setCommon(const QString &db = "QVXCommon");
    void setLocal(const QString &password = SandboxServer::password());

    // Started once in initTestCase and shared by every test; test_, folder_ and events_ are
    // rebuilt or cleared in init.
    SandboxServer server_;
    std::unique_ptr<TestContext> test_;
    std::unique_ptr<QTemporaryDir> folder_;
    QStringList events_;
};

// Each extra log-in is given as user:password. The data rows of oddCredentialsReachTheServer use
// the same pairs: "semi" with "a;b=c", and "o'brien;{x}" with "pw".
void TestSessions::initTestCase()
{
    // Extra log-ins whose names and passwords hold the characters a connection
    // string treats specially.
    QVERIFY(server_.start({"--login", "semi:a;b=c", "--login", "brace:{x}y}", "--login", "quote:it's \"q\"",
                           "--login", "tail:end}", "--login", QString::fromUtf8("uni:P\u00e4ssw\u00f6rd\u20ac"),
                           "--login", "o'brien;{x}:pw"}));
    // The probe table is created in all three databases that tests write to. cleanup only empties
    // it, so the table persists for the whole run.
    for (const char *db : {"QVXCommon", "QVXCompany01", "QVXTill"})
        QVERIFY(server_.execSqlite(db, "CREATE TABLE IF NOT EXISTS qmr_probe (id INTEGER, note TEXT)"));
}

// Every test starts from a new context and a new temporary application folder. SQLFolder is a
// subfolder of AppFolder and is created here because several executors write their logs there;
// unwritableLogRaisesInsteadOfReport removes it again.
void TestSessions::init()
{
    events_.clear();
    test_ = std::make_unique<TestContext>();
    folder_ = std::make_unique<QTemporaryDir>();
    WorkstationSettings &s = test_->settings();
    s.SystemCode = "QUORVEX";
    s.AppFolder = folder_->path() + "/";
    s.SQLFolder = s.AppFolder + "SQL/";
    s.DefConnector = "SQLOLEDB.1";
    QVERIFY(QDir().mkdir(s.SQLFolder));
}

void TestSessions::cleanup()
{
    test_.reset();
    // Restores the default connection factory that reconnectClosesFirst and noTransDoesNotRollBack
    // replace with RecordingConnection.
    DbSession::setConnectionFactory({});
    // Drops any injected server fault that the test added but did not trigger, so it cannot hit a
    // later test.
    server_.clearFaults();
    for (const char *db : {"QVXCommon", "QVXCompany01", "QVXTill"})
        server_.execSqlite(db, "DELETE FROM qmr_probe");
}

// Counts the rows through a session of its own, not the one under test, and returns -1 if the
// count query yields no row.
int TestSessions::probeRows(const QString &database)
{
    DbSession reader("reader");
    reader.connect(server_.server(), database, SandboxServer::user(), SandboxServer::password());
    auto rows = reader.open("SELECT COUNT(*) AS N FROM qmr_probe");
    return rows->next() ? rows->value("N").toInt() : -1;
}

// Fills the Common* settings that ConnectDB_Common reads, since that call takes no arguments. Some
// tests pass "QVXCompany01", so that the common session writes where probeRows and the company
// session look.
void TestSessions::setCommon(const QString &db)
{
    WorkstationSettings &s = test_->settings();
    s.CommonHost = server_.server();
    s.CommonDBName = db;
    s.CommonUser = SandboxServer::user();
    s.CommonPswd = SandboxServer::password();
    s.CommonConnector = "SQLOLEDB.1";
    s.CommonOnAzure = "N";
}

// Fills the Local* settings that ConnectDB_TIL and til_ExecSQL connect with. The password argument
// lets a test force a failed log-in.
void TestSessions::setLocal(const QString &password)
{
    WorkstationSettings &s = test_->settings();
    s.LocalHost = server_.server();
    s.LocalDBName = "QVXTill";
    s.LocalUser = SandboxServer::user();
    s.LocalPswd = password;
    s.LocalOnAzure = "N";
}

void TestSessions::connectsAndKeepsTheString()
{
    AppContext &app = test_->context();
    setCommon();
    setLocal();
    const QString host = server_.server(), user = SandboxServer::user(), pw = SandboxServer::password();

    QVERIFY(app.cData()->ConnectDB_Common());
    QVERIFY(app.cData()->isConnected());
    // The stored copy is built from the settings, including their connector and Azure flag.
    QCOMPARE(test_->settings().CommonConnString, BuildConnectString(host, "QVXCommon", user, pw, "SQLOLEDB.1", "N"));
    QVERIFY(app.mData()->ConnectDB_MST("SQLOLEDB.1", host, "master", user, pw, "N"));
    QVERIFY(app.gData()->ConnectDB_QVX("SQLOLEDB.1", host, "QVXCompany01", user, pw, "N"));
    // Although "SQLOLEDB.1" and "N" were passed, the expected copy is built with empty connector
    // and Azure arguments, so those two values do not shape TillConnString.
    QCOMPARE(test_->settings().TillConnString, BuildConnectString(host, "QVXCompany01", user, pw, "", ""));
    QVERIFY(app.gData()->ConnectDB_Remote("", host, "QVXCompany02", user, pw, "N"));
    QVERIFY(app.tData()->ConnectDB_TIL());
    QCOMPARE(test_->settings().LocalConnString, BuildConnectString(host, "QVXTill", user, pw, "", ""));
    QVERIFY(app.cfgData()->ConnectDB_CON("", host, "QVXCommon", user, pw, "N"));
    QVERIFY(app.cfgData()->ConnectDB_CFG("", host, "QVXCommon", user, pw, "N"));

    // Rows come back as text, NULL as a null value.
    auto rows = app.cData()->open("SELECT 'a' AS T, NULL AS N, 42 AS I");
    QVERIFY(rows->next());
    // Column "T" is found as "t", so lookup by name ignores case.
    QCOMPARE(rows->value("t").toString(), QString("a"));
    QVERIFY(rows->value("N").isNull());
    // By index the integer 42 still reads back as the text "42".
    QCOMPARE(rows->value(2).toString(), QString("42"));
    QVERIFY(!rows->next());
    QVERIFY_THROWS_EXCEPTION(SqlError, rows->value("missing"));
}

// The expected start of each failure text. "remote" shares the "qvx" prefix, and "control" and
// "config" share the DataUCFG prefix. "till" has its own form, with "\r: " in place of ". Reason:
// ".
void TestSessions::connectFailureTexts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("common") << "common" << "DataUCMN.CommonConnect - Failed to connect to database [QVXCommon]. Reason: ";
    QTest::newRow("qvx") << "qvx" << "DataUQVX.QuorvexConnect - Failed to connect to database [QVXCompany01]. Reason: ";
    QTest::newRow("remote") << "remote" << "DataUQVX.QuorvexConnect - Failed to connect to database [QVXCompany01]. Reason: ";
    QTest::newRow("master") << "master" << "DataUMST.QuorvexConnect - Failed to connect to database [master]. Reason: ";
    QTest::newRow("control") << "control" << "DataUCFG.QuorvexConnect - Failed to connect to database [QVXCompany01]. Reason: ";
    QTest::newRow("config") << "config" << "DataUCFG.QuorvexConnect - Failed to connect to database [QVXCompany01]. Reason: ";
    QTest::newRow("till") << "till" << "DataUTIL.ConnectDB_TIL - Failed to connect to database [QVXTill].\r: ";
}

void TestSessions::connectFailureTexts()
{
    QFETCH(QString, operation);
    QFETCH(QString, prefix);
    AppContext &app = test_->context();
    WorkstationSettings &s = test_->settings();
    const QString host = server_.server(), user = SandboxServer::user();
    setCommon();
    s.CommonPswd = "wrong";
    setLocal("wrong");
    // Sets the "before" marker in all three copies, so the checks below can tell which of them the
    // attempt overwrote.
    s.CommonConnString = s.TillConnString = s.LocalConnString = "before";

    QString text;
    try {
        if (operation == "common")
            app.cData()->ConnectDB_Common();
        else if (operation == "qvx")
            app.gData()->ConnectDB_QVX("", host, "QVXCompany01", user, "wrong", "N");
        else if (operation == "remote")
            app.gData()->ConnectDB_Remote("", host, "QVXCompany01", user, "wrong", "N");
        else if (operation == "master")
            app.mData()->ConnectDB_MST("", host, "master", user, "wrong", "N");
        else if (operation == "control")
            app.cfgData()->ConnectDB_CON("", host, "QVXCompany01", user, "wrong", "N");
        else if (operation == "config")
            app.cfgData()->ConnectDB_CFG("", host, "QVXCompany01", user, "wrong", "N");
        else
            app.tData()->ConnectDB_TIL();
        QFAIL("connected with a wrong password");
    } catch (const SqlError &error) {
        text = error.text();
        QVERIFY(!error.records().isEmpty());
    }
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(text.contains("Login failed for user 'qmrtest'."), qPrintable(text));
    // The wrong password itself must not appear anywhere in the failure text.
    QVERIFY(!text.contains("wrong"));

    // The copy shows what was tried, failed or not; the others are untouched.
    const QString tried = BuildConnectString(host, operation == "common" ? "QVXCommon" : "QVXTill", user, "wrong", "", "");
    QCOMPARE(s.CommonConnString, operation == "common" ? tried : QString("before"));
    QCOMPARE(s.LocalConnString, operation == "till" ? tried : QString("before"));
    QCOMPARE(s.TillConnString, operation == "qvx" ? BuildConnectString(host, "QVXCompany01", user, "wrong", "", "")
                                                  : QString("before"));
}

void TestSessions::reconnectClosesFirst()
{
    // Every session the context creates from here on gets a RecordingConnection, so the calls made
    // on it land in events_.
    DbSession::setConnectionFactory([this] { return std::make_unique<RecordingConnection>(events_); });
    AppContext &app = test_->context();
    const QString host = server_.server(), user = SandboxServer::user(), pw = SandboxServer::password();
    QVERIFY(app.gData()->ConnectDB_QVX("", host, "QVXCompany01", user, pw, "N"));
    const QString firstSpid = app.gData()->QVX_GetSPID();
    QVERIFY(app.gData()->ConnectDB_QVX("", host, "QVXCompany01", user, pw, "N"));
    // Connecting an open session again closes its link first: exactly connect, close, connect. The
    // new SPID shows the second connect reached a new server connection.
    QCOMPARE(events_, (QStringList{"connect QVXCompany01", "close", "connect QVXCompany01"}));
    QVERIFY(app.gData()->QVX_GetSPID() != firstSpid);

    // A failed reconnect leaves the session closed.
    QVERIFY_THROWS_EXCEPTION(SqlError, app.gData()->ConnectDB_QVX("", host, "QVXCompany01", user, "wrong", "N"));
    QVERIFY(!app.gData()->isConnected());
}

void TestSessions::closeOperations()
{
    AppContext &app = test_->context();
    // Closing what was never opened does nothing.
    app.cData()->CloseDB_Common();
    app.gData()->CloseDB_QVX();
    app.gData()->Disconnect_QVX();
    app.gData()->CloseDB_Remote();
    app.mData()->Disconnect_MST();
    app.tData()->Disconnect_TIL();
    app.tData()->CloseDB_TIL();

    setCommon();
    setLocal();
    QVERIFY(app.cData()->ConnectDB_Common());
    QVERIFY(app.tData()->ConnectDB_TIL());
    app.cData()->CloseDB_Common();
    app.tData()->CloseDB_TIL();
    QVERIFY(!app.cData()->isConnected());
    QVERIFY(!app.tData()->isConnected());
    // Once closed, the session refuses to run a query and raises SqlError.
    QVERIFY_THROWS_EXCEPTION(SqlError, app.cData()->open("SELECT 1 AS X"));
}

void TestSessions::oddCredentialsReachTheServer_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("semicolon and equals") << "semi" << "a;b=c";
    QTest::newRow("braces") << "brace" << "{x}y}";
    QTest::newRow("quotes") << "quote" << "it's \"q\"";
    QTest::newRow("closing brace last") << "tail" << "end}";
    QTest::newRow("non-ASCII") << "uni" << QString::fromUtf8("P\u00e4ssw\u00f6rd\u20ac");
    QTest::newRow("odd user name") << "o'brien;{x}" << "pw";
}

// Each pair from initTestCase must log in. The very next attempt, with one extra character, must
// be refused, which shows the password arrived complete and was not cut short at a ';', '}' or
// quote.
void TestSessions::oddCredentialsReachTheServer()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    AppContext &app = test_->context();
    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", user, password, "N"));
    // A near miss is refused, so the exact value is what arrived.
    QVERIFY_THROWS_EXCEPTION(SqlError, app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", user,
                                                                  password + "x", "N"));
}

void TestSessions::unrepresentablePasswordRefused()
{
    AppContext &app = test_->context();
    try {
        // This password holds "};", and the attempt must be refused before any log-in, with a
        // message that names those characters.
        app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", "semi", "a};PWD={a;b=c", "N");
        QFAIL("connected");
    } catch (const SqlError &error) {
        QVERIFY2(error.text().startsWith("DataUQVX.QuorvexConnect - Failed to connect to database [QVXCompany01]. "
                                         "Reason: The password holds the characters \"};\""),
                 qPrintable(error.text()));
    }
    QVERIFY(!app.gData()->isConnected());
    // The string copy still shows what was asked for.
    QVERIFY(test_->settings().TillConnString.contains("Password=a};PWD={a;b=c;"));
}

// With no session connected and both memo buffers empty, each executor must return true without
// touching a connection. The test also expects no message box and no log written. Memo numbers 0,
// 1 and 2 are all tried.
void TestSessions::emptyBufferTouchesNothing()
{
    AppContext &app = test_->context();
    WorkstationSettings &s = test_->settings();
    // Nothing is connected: any use of a connection would fail.
    s.ErrorMessage = "old";
    QVERIFY(app.gData()->qvx_ExecSQL(1));
    // qvx_ExecSQL clears ErrorMessage even when it has nothing to run.
    QCOMPARE(s.ErrorMessage, QString());
    QVERIFY(app.gData()->qvx_ExecSQL_NoTrans(2));
    QVERIFY(app.gData()->rem_ExecSQL(0));
    QVERIFY(app.mData()->mst_ExecSQL());
    QVERIFY(app.tData()->til_ExecSQL(1));
    QVERIFY(app.cfgData()->con_ExecSQL(1));
    QVERIFY(app.cfgData()->cfg_ExecSQL(2));
    QVERIFY(test_->dialogs.messageBoxes.isEmpty());
    QVERIFY(QDir(s.SQLFolder).isEmpty());
}

// Unlike the other executors, cmn_ExecSQL reaches its session even when the buffer is empty. On a
// closed session it therefore raises; once connected, it succeeds, writes no log and leaves
// ErrorMessage untouched.
void TestSessions::cmnExecSqlRunsEmptyBuffer()
{
    AppContext &app = test_->context();
    // cmn_ExecSQL has no empty-buffer test: on a closed session it fails.
    QVERIFY_THROWS_EXCEPTION(SqlError, app.cData()->cmn_ExecSQL());
    setCommon();
    QVERIFY(app.cData()->ConnectDB_Common());
    test_->settings().ErrorMessage = "kept";
    // The empty batch has nothing to run and succeeds.
    QVERIFY(app.cData()->cmn_ExecSQL());
    QVERIFY(!QFile::exists(test_->settings().AppFolder + "CMNSQLError.TXT"));
    QCOMPARE(test_->settings().ErrorMessage, QString("kept"));
}

// As the checks below encode, memo number 1 selects SQLMemo1, and every other value selects
// SQLMemo2: 0, 2 and -1 here.
void TestSessions::memoNumberSelectsBuffer_data()
{
    QTest::addColumn<int>("memoNo");
    QTest::newRow("1") << 1;
    QTest::newRow("0") << 0;
    QTest::newRow("2") << 2;
    QTest::newRow("-1") << -1;
}

void TestSessions::memoNumberSelectsBuffer()
{
    QFETCH(int, memoNo);
    AppContext &app = test_->context();
    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", SandboxServer::user(),
                                       SandboxServer::password(), "N"));
    // The first buffer splits one INSERT over two list entries. The server still counts one
    // statement holding 'memo 1', so the entries are joined into a single batch.
    app.SQLMemo1 = QStringList{"INSERT INTO qmr_probe (id, note)", " VALUES (1, 'memo 1')"};
    app.SQLMemo2 = QStringList{"INSERT INTO qmr_probe (id, note) VALUES (2, 'memo 2')"};
    const QString sent = memoNo == 1 ? "'memo 1'" : "'memo 2'";
    const int before = server_.statementCount(sent);
    QVERIFY(app.gData()->qvx_ExecSQL(memoNo));
    // Only the buffer that ran is emptied; the other keeps its lines.
    QCOMPARE(app.SQLMemo1.isEmpty(), memoNo == 1);
    QCOMPARE(app.SQLMemo2.isEmpty(), memoNo != 1);
    QCOMPARE(server_.statementCount(sent) - before, 1);
    // The row is visible to probeRows' own session, so the batch was committed.
    QCOMPARE(probeRows("QVXCompany01"), 1); // committed
}

void TestSessions::failedBatchRollsBackLogsAndReports()
{
    AppContext &app = test_->context();
    WorkstationSettings &s = test_->settings();
    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", SandboxServer::user(),
                                       SandboxServer::password(), "N"));
    // The first statement succeeds and the second fails. The trailing "-- end" line shows that the
    // log holds the whole buffer, not just the statement that failed.
    app.SQLMemo2 = QStringList{"INSERT INTO qmr_probe (id, note) VALUES (1, 'caf\u00e9')",
                               "INSERT INTO qmr_no_such_table (id) VALUES (2)", "-- end"};
    s.ErrorMessage = "old";
    QVERIFY(!app.gData()->qvx_ExecSQL(2));
    QVERIFY(app.SQLMemo2.isEmpty());
    QCOMPARE(s.ErrorMessage, QString());
    // The rollback removed the first statement's row. The buffer is still emptied and ErrorMessage
    // cleared, and exactly one message box starting "SQL Error\r" names the failing table.
    QCOMPARE(probeRows("QVXCompany01"), 0);
    QCOMPARE(test_->dialogs.messageBoxes.size(), 1);
    QVERIFY2(test_->dialogs.messageBoxes[0].startsWith("SQL Error\r"), qPrintable(test_->dialogs.messageBoxes[0]));
    QVERIFY(test_->dialogs.messageBoxes[0].contains("qmr_no_such_table"));
    const QString log = s.AppFolder + "SQL/SQLError-Quorvex.TXT";
    // The log sits under SQL/ and uses CRLF lines and Windows-1252. For example, the é in 'café'
    // is written as the single byte \xe9.
    QCOMPARE(readFile(log), QByteArray("INSERT INTO qmr_probe (id, note) VALUES (1, 'caf\xe9')\r\n"
                                       "INSERT INTO qmr_no_such_table (id) VALUES (2)\r\n-- end\r\n"));

    // The session is usable afterwards, and a second failure replaces the log.
    app.SQLMemo1 = QStringList{"UPDATE qmr_no_such_table SET id = 3"};
    // The session still works after the rollback, and its next failure rewrites the log with only
    // the new batch.
    QVERIFY(!app.gData()->qvx_ExecSQL(1));
    QCOMPARE(readFile(log), QByteArray("UPDATE qmr_no_such_table SET id = 3\r\n"));
}

void TestSessions::noTransDoesNotRollBack()
{
    DbSession::setConnectionFactory([this] { return std::make_unique<RecordingConnection>(events_); });
    AppContext &app = test_->context();
    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", SandboxServer::user(),
                                       SandboxServer::password(), "N"));
    app.SQLMemo1 = QStringList{"INSERT INTO qmr_probe (id) VALUES (1)", "INSERT INTO qmr_no_such_table (id) VALUES (2)"};
    QVERIFY(!app.gData()->qvx_ExecSQL_NoTrans(1));
    // Neither a transaction start nor a rollback reached the connection.
    QVERIFY(!events_.contains("rollback"));
    QVERIFY(!events_.contains("start"));
    // The first statement's row is still there for this session.
    auto rows = app.gData()->open("SELECT COUNT(*) AS N FROM qmr_probe");
    QVERIFY(rows->next());
    QCOMPARE(rows->value("N").toInt(), 1);
    // The failure is still logged and reported in one message box, just as with the transactional
    // executor.
    QCOMPARE(readFile(test_->settings().AppFolder + "SQL/SQLError-Quorvex.TXT"),
             QByteArray("INSERT INTO qmr_probe (id) VALUES (1)\r\nINSERT INTO qmr_no_such_table (id) VALUES (2)\r\n"));
    QCOMPARE(test_->dialogs.messageBoxes.size(), 1);
    app.gData()->CloseDB_QVX();
}

void TestSessions::otherExecutorsLogWhereTheirTableSays()
{
    AppContext &app = test_->context();
    WorkstationSettings &s = test_->settings();
    const QString host = server_.server(), user = SandboxServer::user(), pw = SandboxServer::password();
    setCommon();
    QVERIFY(app.cData()->ConnectDB_Common());
    QVERIFY(app.mData()->ConnectDB_MST("", host, "master", user, pw, "N"));
    QVERIFY(app.gData()->ConnectDB_Remote("", host, "QVXCompany01", user, pw, "N"));
    QVERIFY(app.cfgData()->ConnectDB_CON("", host, "QVXCompany01", user, pw, "N"));
    QVERIFY(app.cfgData()->ConnectDB_CFG("", host, "QVXCompany01", user, pw, "N"));

    // Loads SQLMemo1 with a query on a missing table. The tag makes each log's line show which
    // executor wrote it.
    const auto fail = [&](const QString &tag) { app.SQLMemo1 = QStringList{"SELECT * FROM qmr_missing_" + tag}; };
    s.ErrorMessage = "kept";
    fail("cmn");
    QVERIFY(!app.cData()->cmn_ExecSQL());
    // cmn_ExecSQL leaves ErrorMessage alone on failure, while mst_ExecSQL clears it. ErrorMessage
    // is reset before con and cfg, so rem_ExecSQL's effect on it is not checked.
    QCOMPARE(s.ErrorMessage, QString("kept"));
    fail("mst");
    QVERIFY(!app.mData()->mst_ExecSQL());
    QCOMPARE(s.ErrorMessage, QString());
    fail("rem");
    QVERIFY(!app.gData()->rem_ExecSQL(1));
    s.ErrorMessage = "kept";
    fail("con");
    QVERIFY(!app.cfgData()->con_ExecSQL(1));
    fail("cfg");
    QVERIFY(!app.cfgData()->cfg_ExecSQL(1));
    QCOMPARE(s.ErrorMessage, QString("kept"));

    // Where each executor logs: common and master logs go in AppFolder, while the remote and
    // config logs go in SQLFolder.
    QCOMPARE(readFile(s.AppFolder + "CMNSQLError.TXT"), QByteArray("SELECT * FROM qmr_missing_cmn\r\n"));
    QCOMPARE(readFile(s.AppFolder + "MasterDBError.TXT"), QByteArray("SELECT * FROM qmr_missing_mst\r\n"));
    QCOMPARE(readFile(s.SQLFolder + "SQLError-RemoteDB.TXT"), QByteArray("SELECT * FROM qmr_missing_rem\r\n"));
    // con and cfg share one log: the later failure replaced the earlier.
    QCOMPARE(readFile(s.SQLFolder + "SQLError-Config.TXT"), QByteArray("SELECT * FROM qmr_missing_cfg\r\n"));
    // Only rem_ExecSQL of these shows a message box.
    QCOMPARE(test_->dialogs.messageBoxes.size(), 1);
}

void TestSessions::unwritableLogRaisesInsteadOfReport()
{
    AppContext &app = test_->context();
    WorkstationSettings &s = test_->settings();
    // Without SQLFolder, the log cannot be created, as missingFolderRaises shows. The failing
    // batch therefore raises FileError, and no message box appears.
    QVERIFY(QDir(s.SQLFolder).removeRecursively());
    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", SandboxServer::user(),
                                       SandboxServer::password(), "N"));
    app.SQLMemo1 = QStringList{"INSERT INTO qmr_no_such_table (id) VALUES (1)"};
    QVERIFY_THROWS_EXCEPTION(FileError, app.gData()->qvx_ExecSQL(1));
    QVERIFY(test_->dialogs.messageBoxes.isEmpty());

    // til_ExecSQL connects from the Local settings itself, so they must be set even though nothing
    // was connected.
    setLocal();
    app.SQLMemo2 = QStringList{"INSERT INTO qmr_no_such_table (id) VALUES (1)"};
    QVERIFY_THROWS_EXCEPTION(FileError, app.tData()->til_ExecSQL(2));
    // The failure text that til_ExecSQL would otherwise leave in ErrorMessage (see
    // tilExecSqlConnectsFirst) is not there after the FileError.
    QCOMPARE(s.ErrorMessage, QString());
}

void TestSessions::tilExecSqlConnectsFirst()
{
    AppContext &app = test_->context();
    WorkstationSettings &s = test_->settings();
    // A connect that fails raises through and leaves the buffer as it was.
    setLocal("wrong");
    app.SQLMemo2 = QStringList{"INSERT INTO qmr_probe (id) VALUES (7)"};
    try {
        app.tData()->til_ExecSQL(2);
        QFAIL("no error");
    } catch (const SqlError &error) {
        QVERIFY(error.text().startsWith("DataUTIL.ConnectDB_TIL - Failed to connect to database [QVXTill].\r: "));
    }
    // The failed connect happens before the buffer is used, so its one line is still there.
    QCOMPARE(app.SQLMemo2.size(), 1);

    setLocal();
    // With good settings, til_ExecSQL connects, runs and commits the statement, and the session
    // stays connected afterwards.
    QVERIFY(app.tData()->til_ExecSQL(2));
    QVERIFY(app.tData()->isConnected());
    QCOMPARE(probeRows("QVXTill"), 1);
    QCOMPARE(s.LocalConnString, BuildConnectString(server_.server(), "QVXTill", SandboxServer::user(),
                                                   SandboxServer::password(), "", ""));

    app.SQLMemo1 = QStringList{"INSERT INTO qmr_no_such_table (id) VALUES (8)"};
    // A failed til batch returns false without a message box. The report goes into ErrorMessage,
    // prefixed with QueryModuleName and the routine, and the batch goes to SQLError-TILL.log in
    // SQLFolder.
    QVERIFY(!app.tData()->til_ExecSQL(1));
    QVERIFY2(s.ErrorMessage.startsWith(QString(QueryModuleName) + ".til_ExecSQL - Error Executing SQL Command. Reason: "),
             qPrintable(s.ErrorMessage));
    QVERIFY(s.ErrorMessage.contains("qmr_no_such_table"));
    QCOMPARE(readFile(s.SQLFolder + "SQLError-TILL.log"), QByteArray("INSERT INTO qmr_no_such_table (id) VALUES (8)\r\n"));
    QVERIFY(test_->dialogs.messageBoxes.isEmpty());
}

void TestSessions::droppedLinkPolicy()
{
    AppContext &app = test_->context();
    // Both sessions use QVXCompany01, so probeRows counts what either of them wrote.
    setCommon("QVXCompany01");
    QVERIFY(app.cData()->ConnectDB_Common());
    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", SandboxServer::user(),
                                       SandboxServer::password(), "N"));

    // Common session, statement: reconnect and run it once more.
    QVERIFY(server_.addFault("drop*1|VALUES (11, 'common')"));
    app.SQLMemo1 = QStringList{"INSERT INTO qmr_probe (id, note) VALUES (11, 'common')"};
    QVERIFY(app.cData()->cmn_ExecSQL());
    // The server saw the statement twice: once before the drop and once after the reconnect. One
    // probe row shows that the first attempt left no row behind.
    QCOMPARE(server_.statementCount("VALUES (11, 'common')"), 2);
    QCOMPARE(probeRows("QVXCompany01"), 1);
    QVERIFY(app.cData()->isConnected());

    // Common session, result set: reconnect and open it once more.
    QVERIFY(server_.addFault("drop*1|SELECT 'reopen'"));
    auto rows = app.cData()->open("SELECT 'reopen' AS R");
    QVERIFY(rows->next());
    QCOMPARE(server_.statementCount("SELECT 'reopen'"), 2);

    // A transaction that already did work is not replayed by running only the
    // interrupted statement again: the loss is raised.
    DbSession &common = app.cData()->QuorvexCommon();
    common.startTransaction();
    common.execute("INSERT INTO qmr_probe (id, note) VALUES (13, 'first half')");
    QVERIFY(server_.addFault("drop*1|VALUES (14, 'second half')"));
    try {
        common.execute("INSERT INTO qmr_probe (id, note) VALUES (14, 'second half')");
        QFAIL("no error");
    } catch (const SqlError &error) {
        QVERIFY(error.linkLost());
    }
    // Row 14 was sent only once, and the only probe row is still 11: row 13, inside the lost
    // transaction, did not survive.
    QCOMPARE(server_.statementCount("VALUES (14, 'second half')"), 1);
    QCOMPARE(probeRows("QVXCompany01"), 1);

    // Company session: the same loss is an error at once.
    QVERIFY(server_.addFault("drop*1|VALUES (12, 'company')"));
    app.SQLMemo1 = QStringList{"INSERT INTO qmr_probe (id, note) VALUES (12, 'company')"};
    QVERIFY(!app.gData()->qvx_ExecSQL(1));
    QCOMPARE(server_.statementCount("VALUES (12, 'company')"), 1);
    // A lost link on the company session is reported like any failed batch: one message box and a
    // written log.
    QCOMPARE(test_->dialogs.messageBoxes.size(), 1);
    QVERIFY(QFile::exists(test_->settings().SQLFolder + "SQLError-Quorvex.TXT"));

    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", SandboxServer::user(),
                                       SandboxServer::password(), "N"));
    QVERIFY(server_.addFault("drop*1|SELECT 'company open'"));
    try {
        app.gData()->open("SELECT 'company open' AS R");
        QFAIL("no error");
    } catch (const SqlError &error) {
        QVERIFY2(error.linkLost(), qPrintable(error.text()));
    }
    // The company session does not reopen a query either: it was sent once, and the loss reached
    // the caller.
    QCOMPARE(server_.statementCount("SELECT 'company open'"), 1);
    QCOMPARE(probeRows("QVXCompany01"), 1);
}

// A result the server ends with an error after some rows: the rows read before
// the failure reach the caller, then the failure (the same statement is not
// run again: its first rows were already delivered).
void TestSessions::resultFailingPartWay_data()
{
    QTest::addColumn<int>("delivered");
    QTest::newRow("no row") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("four of five rows") << 4;
}

void TestSessions::resultFailingPartWay()
{
    // Five rows are stored. For example, with delivered = 4 the caller must read ids 1 to 4 and
    // then get the error.
    QFETCH(int, delivered);
    QVERIFY(server_.execSqlite("QVXCompany01", "INSERT INTO qmr_probe (id, note) VALUES (1,'a'),(2,'b'),(3,'c'),"
                                               "(4,'d'),(5,'e')"));
    AppContext &app = test_->context();
    setCommon("QVXCompany01");
    QVERIFY(app.cData()->ConnectDB_Common()); // reconnecting session: a lost open would be repeated
    const int before = server_.statementCount("FROM qmr_probe ORDER");
    // The checks below expect this fault to end the result after `delivered` rows with native
    // error 1205 and the text "Deadlock victim.".
    QVERIFY(server_.addFault(QString("rows=%1:1205*1|FROM qmr_probe ORDER|Deadlock victim.").arg(delivered)));

    const QString sql = "SELECT id, note FROM qmr_probe ORDER BY id";
    QList<int> ids;
    QString failure;
    QList<SqlDiagnostic> records;
    try {
        auto rows = app.cData()->open(sql);
        while (rows->next())
            ids << rows->value("id").toInt();
    } catch (const SqlError &error) {
        failure = error.text();
        records = error.records();
        // A failing result is not a lost link, so even the reconnecting common session does not
        // repeat it. The count below confirms a single send.
        QVERIFY(!error.linkLost());
    }
    QList<int> expected;
    for (int id = 1; id <= delivered; ++id)
        expected << id;
    QCOMPARE(ids, expected);
    QCOMPARE(failure, QString("Deadlock victim."));
    QVERIFY(std::any_of(records.cbegin(), records.cend(), [](const SqlDiagnostic &r) { return r.nativeError == 1205; }));
    QCOMPARE(server_.statementCount("FROM qmr_probe ORDER") - before, 1);

    // The connection is free for the next statement.
    auto again = app.cData()->open(sql);
    int count = 0;
    while (again->next())
        ++count;
    QCOMPARE(count, 5);
}

void TestSessions::textOfEverySize_data()
{
    // Values are read in pieces of 1,023 UTF-16 units into one buffer per
    // result: sizes around a piece, many pieces, and characters of two units
    // that may straddle a piece boundary.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("repeat");
    QTest::newRow("empty") << "x" << 0;
    QTest::newRow("one") << "x" << 1;
    // 1,023 units fill exactly one piece, and 1,024 spill a single unit into a second piece. The
    // "many pieces" row gives 7 × 10,000 = 70,000 units, which takes 69 pieces.
    QTest::newRow("fills a piece") << "x" << 1023;
    QTest::newRow("one over a piece") << "x" << 1024;
    QTest::newRow("many pieces") << "abcdefg" << 10000;
    QTest::newRow("two-unit characters") << QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << 700;
}

void TestSessions::textOfEverySize()
{
    QFETCH(QString, unit);
    QFETCH(int, repeat);
    const QString text = unit.repeated(repeat);
    // Enough rows that the result's buffer grows several times.
    QString insert = "INSERT INTO qmr_probe (id, note) VALUES ";
    // Forty rows each carry the same text inline as a literal; a comma comes before every row but
    // the first.
    for (int id = 1; id <= 40; ++id)
        insert += QString("%1(%2,'%3')").arg(id > 1 ? "," : "").arg(id).arg(text);
    QVERIFY(server_.execSqlite("QVXCompany01", insert));
    AppContext &app = test_->context();
    setCommon("QVXCompany01");
    QVERIFY(app.cData()->ConnectDB_Common());

    std::unique_ptr<SqlRows> rows;
    try {
        rows = app.cData()->open("SELECT id, note, NULL AS absent, '' AS blanktext FROM qmr_probe ORDER BY id");
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.text()));
    }
    int count = 0;
    while (rows->next()) {
        ++count;
        QCOMPARE(rows->value("id").toInt(), count);
        const QVariant note = rows->value(1);
        // The note column is non-null both as a QVariant and through isNull(1), and matches in
        // length and content. It reads the same through FieldText and FieldView.
        QVERIFY(!note.isNull() && !rows->isNull(1));
        QCOMPARE(note.toString().size(), text.size());
        QCOMPARE(note.toString(), text);
        QCOMPARE(FieldText(*rows, 1), text);
        QString holder;
        QCOMPARE(FieldView(*rows, 1, holder), text);
        QVERIFY(holder.isNull()); // a view of the result's own text, no copy
        // NULL and empty stay apart.
        QVERIFY(rows->isNull(2) && rows->value(2).isNull() && FieldText(*rows, 2).isNull());
        QVERIFY(FieldView(*rows, 2, holder).isNull());
        // The empty-text column is neither NULL nor null as a QVariant, and FieldText returns an
        // empty string that is not null.
        QVERIFY(!rows->isNull(3) && !rows->value(3).isNull() && rows->value(3).toString().isEmpty());
        QVERIFY(!FieldText(*rows, 3).isNull());
    }
    QCOMPARE(count, 40);
}

void TestSessions::spid()
{
    AppContext &app = test_->context();
    QVERIFY(app.gData()->ConnectDB_QVX("", server_.server(), "QVXCompany01", SandboxServer::user(),
                                       SandboxServer::password(), "N"));
    bool ok = false;
    const int before = server_.statementCount("SELECT @@SPID AS SPID");
    // Each call sends one SELECT @@SPID and returns the number as text; here it must parse as a
    // positive integer.
    QVERIFY(app.gData()->QVX_GetSPID().toInt(&ok) > 0 && ok);
    QCOMPARE(server_.statementCount("SELECT @@SPID AS SPID") - before, 1);

    QVERIFY(server_.addFault("error=50000|@@SPID|SPID unavailable."));
    QString errorNo, prgName, routine, message;
    // The handler is queued before the call that opens the dialog. It reads the dialog's fields by
    // object name and then accepts it.
    test_->dialogs.queue([&](QDialog &window) {
        errorNo = window.findChild<QLabel *>("lblErrorNo")->text();
        prgName = window.findChild<QLabel *>("lblPrgName")->text();
        routine = window.findChild<QLabel *>("lblRoutine")->text();
        message = window.findChild<QTextEdit *>("edMessage")->toPlainText();
        return int(QDialog::Accepted);
    });
    // A server error while reading the SPID first shows the error dialog and then still raises
    // SqlError. The dialog shows number 999999, the module and routine names, and the server text
    // after a "SQL Error on Table: SPID" line.
    QVERIFY_THROWS_EXCEPTION(SqlError, app.gData()->QVX_GetSPID());
    QCOMPARE(errorNo, QString("999999"));
    QCOMPARE(prgName, QString(QueryModuleName));
    QCOMPARE(routine, QString("QVX_GetSPID"));
    QCOMPARE(message, QString("\nSQL Error on Table: SPID :-\nSPID unavailable."));
}

void TestSessions::afterConnectNotifies()
{
    AppContext &app = test_->context();
    setLocal();
    QList<TtData *> senders;
    // The callback receives the TtData that connected; each connect adds one entry.
    app.tData()->OnConnectionResult = [&](TtData &sender) { senders << &sender; };
    QVERIFY(app.tData()->ConnectDB_TIL());
    QCOMPARE(senders, QList<TtData *>{app.tData()});
    // A reconnect by the connection-lost policy is a connect too.
    QVERIFY(server_.addFault("drop*1|SELECT 'till'"));
    // This open is not wrapped in a try: the till session must reconnect after the drop and reopen
    // the query, and that reconnect fires the callback a second time.
    app.tData()->QuorvexTILL().open("SELECT 'till' AS T");
    QCOMPARE(senders.size(), 2);
}

QTEST_MAIN(TestSessions)
#include "tst_sessions.moc"
