// The sandbox driven by SQL Server clients that nobody here wrote: FreeTDS `tsql` and unixODBC
// `isql` with the FreeTDS driver. Log-ins, types and NULLs, SQL Server's error numbers, T-SQL
// transactions, many clients at once, 512-byte packets, a statement of every catalogue shape, and
// hostile packets that must end only their own connection.

#include "support/SandboxServer.h"
#include "tests/sandbox/RawTdsClient.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

#include <cerrno>

using qmr::test::SandboxServer;
using namespace qmr::test::rawtds;

namespace {

// Outcome of one client run: the exit code plus all it wrote to standard output and standard
// error, decoded as UTF-8; exitCode stays -1 only until finish or isql fill it in.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts from the test's own environment and sets TDSVER to 7.4, which FreeTDS reads to pick its
// protocol version, so tsql and the FreeTDS ODBC driver speak the same TDS 7.4 as the raw LOGIN7
// payloads.
QProcessEnvironment clientEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TDSVER"), QStringLiteral("7.4"));
    return env;
}

// tsql reads "go"-separated batches from its input; -o q keeps prompts out of the output.
QProcess *startTsql(const SandboxServer &s, const QString &database, const QString &batches,
                    const QString &user = SandboxServer::user(), const QString &password = SandboxServer::password())
{
    // The process has no parent: the caller owns it, and finish is what deletes it, so each
    // pointer returned here must go through finish once.
    auto *p = new QProcess;
    p->setProcessEnvironment(clientEnvironment());
    p->start(QStringLiteral("tsql"), {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(s.port()),
                                      QStringLiteral("-U"), user, QStringLiteral("-P"), password, QStringLiteral("-D"), database,
                                      QStringLiteral("-o"), QStringLiteral("q")});
    // tsql runs a batch only when it reads "go", so a trailing "go" sends the last batch and
    // "exit" ends the session; "SELECT 1" becomes "SELECT 1\ngo\nexit\n".
    p->write((batches + QStringLiteral("\ngo\nexit\n")).toUtf8());
    // Closing the write channel gives tsql end of input after the last line, so it never waits on
    // the test for more.
    p->closeWriteChannel();
    return p;
}

// Collects a started client: waits up to 60 seconds, kills it if it is still running, reads both
// output channels and deletes the process.
Run finish(QProcess *p)
{
    Run r;
    if (!p->waitForFinished(60000))
        p->kill();
    r.exitCode = p->exitCode();
    r.out = QString::fromUtf8(p->readAllStandardOutput());
    r.err = QString::fromUtf8(p->readAllStandardError());
    // Frees the QProcess made by startTsql; the Run holds its own copies of the output, so nothing
    // refers to the process afterwards.
    delete p;
    return r;
}

// Runs one tsql session to its end; manyClientsAtOnce calls startTsql and finish apart so that its
// clients overlap.
Run tsql(const SandboxServer &s, const QString &database, const QString &batches,
         const QString &user = SandboxServer::user(), const QString &password = SandboxServer::password())
{
    return finish(startTsql(s, database, batches, user, password));
}

// isql, DSN-less through the FreeTDS driver; one statement per input line; rows as "a|b|c" with
// a header line first; -v puts the driver's diagnostics on stdout.
Run isql(const SandboxServer &s, const QString &database, const QString &lines)
{
    // Unlike tsql, the process lives on the stack and goes away when the function returns.
    QProcess p;
    p.setProcessEnvironment(clientEnvironment());
    // -b reads statements from standard input without prompts, -d| makes '|' the column delimiter,
    // -c prints the column names first, and -k passes the whole string to the driver as a
    // connection string instead of a DSN name.
    p.start(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-d|"), QStringLiteral("-c"),
                                     QStringLiteral("-k"), s.odbcConnectionString(database)});
    // One newline ends the last statement; input with several lines runs as several statements.
    p.write((lines + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(60000))
        p.kill();
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Keeps only isql's header and data rows: blank lines, "SQLRowCount" lines and the "rows fetched"
// summary are dropped and each kept line is trimmed, so "  HO|Head Office Server  " compares as
// "HO|Head Office Server".
QStringList dataLines(const QString &out)
{
    QStringList lines;
    for (const QString &l : out.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty() && !l.startsWith(QLatin1String("SQLRowCount")) && !l.contains(QLatin1String("rows fetched")))
            lines << l.trimmed();
    return lines;
}

// True when the server closed the connection within the time.
bool closedByServer(int fd, int ms = 5000)
{
    // Unlike receiveFor, it stops at the first sign of a close instead of collecting data; bytes
    // that arrive are read and dropped, so a server that is still talking does not count as
    // closed.
    QElapsedTimer t;
    t.start();
    char buf[4096];
    while (t.elapsed() < ms) {
        pollfd pfd{fd, POLLIN, 0};
        // Each poll waits at most 100 ms, so the deadline is checked about ten times a second and
        // the call returns at most about 100 ms after ms has passed.
        if (::poll(&pfd, 1, 100) > 0) {
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            // recv gives 0 on an orderly close and a negative value on a reset or other error;
            // both count as closed by the server.
            if (n <= 0)
                return true;
        }
    }
    // Still open after the whole wait; callers use this both to prove a close and, with a short
    // wait, to prove a connection survived.
    return false;
}

// Resident memory of a process in KiB (VmRSS), -1 when unknown.
qint64 residentKiB(qint64 pid)
{
    // Reads Linux's /proc status file for that pid; a process that has gone or a file that cannot
    // be opened gives -1.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A TDS 7.4 LOGIN7 payload for the sandbox's test login.
QByteArray login7(const QString &database)
{
    // The same layout as login7Payload, filled with the credentials SandboxServer gives for its
    // test login.
    return login7Payload(database, SandboxServer::user(), SandboxServer::password());
}

// A raw connection logged in to the test login, or -1.
int loggedIn(int port, const QString &database = QStringLiteral("QVXCommon"))
{
    // A -1 from rawConnect skips the send; the || then short-circuits, so no reply is awaited
    // after a failed send.
    const int fd = rawConnect(port);
    // A send that fails, or a reply that does not end within 5 seconds or lacks byte 0xAD, closes
    // the socket and gives -1, so callers close only descriptors they get back non-negative.
    if (fd >= 0 && (!sendAll(fd, packet(0x10, login7(database))) || !replyMessage(fd, 5000).contains(char(0xAD)))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One figure of the server's own count of what it holds ("requests", "working", "replies").
qint64 heldBy(SandboxServer &s, const QString &what)
{
    // The control reply has the form "OK requests=0 working=0 replies=0", as the cases below
    // compare it whole.
    const QString reply = s.control(QStringLiteral("memory"));
    // For what = "working", the part after "working=" is "0 replies=0" and its first
    // space-separated field "0" gives 0; a name the reply lacks leaves an empty section, which
    // also converts to 0.
    return reply.section(what + QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0).toLongLong();
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order; a case with a _data companion
// runs once per data row.
class TestSandboxClients : public QObject {
    Q_OBJECT

private:
    // Shared sandbox with default options, started once in initTestCase; cases that need other
    // limits start their own SandboxServer so those limits stay out of the other cases.
    SandboxServer server_;

private slots:
    void initTestCase()
    {
        // Both external clients must be found on PATH; if either is missing the whole class is
        // skipped instead of failed.
        if (QStandardPaths::findExecutable(QStringLiteral("tsql")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("isql")).isEmpty())
            QSKIP("tsql (freetds-bin) and isql (unixodbc) are needed");
        // Every later case that uses server_ relies on this start succeeding.
        QVERIFY(server_.start());
    }

    // Each row gives a database, credentials and a fragment expected somewhere in tsql's output;
    // "SPID" is the column header of a successful SELECT, the other fragments are login error
    // messages.
    void loginAcceptedAndRefused_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("test login") << "QVXCommon" << SandboxServer::user() << SandboxServer::password() << "SPID";
        QTest::newRow("demo login") << "QVXTill" << SandboxServer::demoUser() << SandboxServer::demoPassword() << "SPID";
        // Only the user name is upper-cased and the row expects success, so user names match
        // without regard to case.
        QTest::newRow("user name case") << "master" << SandboxServer::user().toUpper() << SandboxServer::password() << "SPID";
        // The right password upper-cased must fail with 18456, so passwords are compared with
        // case.
        QTest::newRow("password case matters") << "QVXCommon" << SandboxServer::user() << SandboxServer::password().toUpper()
                                               << "Msg 18456 (severity 14";
        QTest::newRow("unknown user") << "QVXCommon" << "nobody" << "x" << "Login failed for user 'nobody'.";
        QTest::newRow("unknown database") << "QVXNope" << SandboxServer::user() << SandboxServer::password()
                                          << "Cannot open database \"QVXNope\" requested by the login. The login failed.";
        // A relative path as database name must be refused with 4060, like an unknown database,
        // and not lead to QVXCommon.
        QTest::newRow("path in database name") << "../QVXCommon" << SandboxServer::user() << SandboxServer::password() << "Msg 4060";
    }
    void loginAcceptedAndRefused()
    {
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // The SPID select only runs once the log-in has succeeded; on refusal tsql prints the
        // login error instead.
        const Run r = tsql(server_, database, QStringLiteral("SELECT @@SPID AS SPID"), user, password);
        // Output and error text are searched together, so a row passes whichever stream carries
        // its expected fragment.
        QVERIFY2((r.out + r.err).contains(expected), qPrintable(r.out + r.err));
    }

    void rowsWithTypesAndNulls()
    {
        const Run r = isql(server_, QStringLiteral("QVXCompany01"),
                           QStringLiteral("SELECT [TaxCode], [TaxRate], [FromDate], [ToDate], [SeqNo] FROM SysTax WITH (NOLOCK) "
                                          "WHERE [SeqNo] >= 4 ORDER BY SeqNo"));
        // isql's text form of each type: TaxRate with four decimals, dates with milliseconds, and
        // the NULL ToDate of SeqNo 5 as nothing between two delimiters.
        QCOMPARE(dataLines(r.out), QStringList({QStringLiteral("TaxCode|TaxRate|FromDate|ToDate|SeqNo"),
                                                QStringLiteral("I|15.0000|2018-04-01 00:00:00.000|2099-12-31 00:00:00.000|4"),
                                                QStringLiteral("L|12.5000|2020-03-01 00:00:00.000||5")}));
        const Run t = tsql(server_, QStringLiteral("QVXCommon"),
                           QStringLiteral("SELECT [ErrorNo], [Comment] FROM vcErrorMessages WITH (NOLOCK) WHERE [Suite] = 'QUORVEX' "
                                          "AND [ErrorNo] IN ('1002', '1003') ORDER BY [ErrorNo]"));
        // tsql separates columns with a tab; the expected text tells an empty Comment for 1002
        // ("1002\t" then a newline) apart from a NULL one for 1003, printed as NULL.
        QVERIFY2(t.out.contains(QLatin1String("1002\t\n1003\tNULL")), qPrintable(t.out));
    }

    // Each row is one failing statement and the exact message tsql prints to standard error:
    // number, severity, state, server name, line and text.
    void sqlServerErrorNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("208") << "SELECT * FROM vcNothing" << "Msg 208 (severity 16, state 1) from QMR-SANDBOX Line 1:\n\t\"Invalid object name 'vcNothing'.\"";
        QTest::newRow("207") << "SELECT [NoColumn] FROM vcSettings" << "Msg 207 (severity 16, state 1) from QMR-SANDBOX Line 1:\n\t\"Invalid column name 'NoColumn'.\"";
        QTest::newRow("102") << "SELECT [Suite] FROM vcSettings WHERE [Suite] = 'X' AND ) ORDER BY [Suite]"
                             << "Msg 102 (severity 15, state 1) from QMR-SANDBOX Line 1:\n\t\"Incorrect syntax near ')'.\"";
        // A WHERE ending in AND with nothing after it must give 156 near the keyword ORDER, unlike
        // 102 for the stray ')' in the row above.
        QTest::newRow("dangling AND, as a catalogue filter out of range gives")
            << "SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND  ORDER BY [TxTp]"
            << "Msg 156 (severity 15, state 1) from QMR-SANDBOX Line 1:\n\t\"Incorrect syntax near the keyword 'ORDER'.\"";
        // COMMIT with no open transaction must give 3902; only the start of the message is
        // checked.
        QTest::newRow("COMMIT without BEGIN") << "COMMIT" << "Msg 3902 (severity 16";
        QTest::newRow("stored procedure") << "EXEC sp_who" << "Could not find stored procedure 'sp_who'.";
    }
    void sqlServerErrorNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // A second batch after "go" tests whether the session outlives the error; tsql's own
        // trailing "go" sends it.
        const Run r = tsql(server_, QStringLiteral("QVXCommon"), sql + QStringLiteral("\ngo\nSELECT 'still here'"));
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        // The later batch's output shows the failing statement ended only itself, not the
        // connection.
        QVERIFY2(r.out.contains(QLatin1String("still here")), qPrintable(r.out));
    }

    // TxnTest is created in QVXTill on the shared server and never dropped, so it must not exist
    // yet when the case starts.
    void transactionsCommittedAndRolledBack()
    {
        // Created through execSqlite, not over TDS, so the batches below start from an empty
        // table.
        QVERIFY(server_.execSqlite(QStringLiteral("QVXTill"), QStringLiteral("CREATE TABLE TxnTest (Id INT PRIMARY KEY, Note NVARCHAR(20))")));
        // Three batches: the first inserts Id 1 and commits, reporting @@TRANCOUNT 1 inside; the
        // second inserts Id 2 and renames Id 1, then rolls both back; the third must see 0 open
        // transactions, 1 row and Note 'committed'.
        const Run r = tsql(server_, QStringLiteral("QVXTill"),
                           QStringLiteral("BEGIN TRAN\nINSERT INTO TxnTest (Id, Note) VALUES (1, 'committed')\n"
                                          "SELECT @@TRANCOUNT AS InTran\nCOMMIT TRAN\ngo\n"
                                          "BEGIN TRANSACTION; INSERT INTO [dbo].[TxnTest] (Id, Note) VALUES (2, N'rolled back'); "
                                          "UPDATE TxnTest SET Note = 'changed' WHERE Id = 1; ROLLBACK\ngo\n"
                                          "SELECT @@TRANCOUNT AS AfterTran, COUNT(*) AS Rows, MAX(Note) AS Note FROM TxnTest"));
        // Nothing at all may reach standard error, so neither COMMIT nor ROLLBACK may print a
        // message here.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(r.out.contains(QLatin1String("InTran\n1\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("AfterTran\tRows\tNote\n0\t1\tcommitted")), qPrintable(r.out));
        // a duplicate key ends that statement only, as SQL Server does
        const Run dup = tsql(server_, QStringLiteral("QVXTill"),
                             QStringLiteral("INSERT INTO TxnTest VALUES (1, 'again') SELECT COUNT(*) AS N FROM TxnTest"));
        QVERIFY2(dup.err.contains(QLatin1String("Msg 2627")), qPrintable(dup.err));
        QVERIFY2(dup.out.contains(QLatin1String("N\n1")), qPrintable(dup.out));
    }

    // All tsql processes start before any is collected, so their sessions overlap; each WAITFOR
    // holds its connection busy for 300 ms.
    void manyClientsAtOnce()
    {
        // i % 2 alternates the databases: even i use QVXCommon and odd i QVXCompany01, so 12
        // clients go to each.
        const int clients = 24;
        QList<QProcess *> running;
        for (int i = 0; i < clients; ++i)
            running << startTsql(server_, i % 2 ? QStringLiteral("QVXCompany01") : QStringLiteral("QVXCommon"),
                                 QStringLiteral("SELECT @@SPID AS SPID\nWAITFOR DELAY '00:00:00.300'\nSELECT 'done' AS Status"));
        QSet<int> spids;
        for (QProcess *p : running) {
            const Run r = finish(p);
            QVERIFY2(r.out.contains(QLatin1String("Status\ndone")), qPrintable(r.out + r.err));
            const QStringList lines = r.out.split(QLatin1Char('\n'));
            // The SPID is the line after the "SPID" header; with no header, indexOf gives -1, the
            // first line is read instead, and a line that is not a number converts to 0.
            spids.insert(lines.value(lines.indexOf(QStringLiteral("SPID")) + 1).toInt());
        }
        // 24 distinct SPIDs means no two concurrent sessions shared an id.
        QCOMPARE(spids.size(), clients);
        // Rejects the 0 that a missing or non-numeric SPID line converts to.
        QVERIFY(!spids.contains(0));
    }

    // Replies cut into 512-byte packets and requests arriving in 512-byte packets.
    void packetSize512()
    {
        // A server of its own, so the 512-byte packet size does not touch server_.
        SandboxServer small;
        QVERIFY(small.start({QStringLiteral("--packet-size"), QStringLiteral("512")}));
        // 1500 characters are 3000 bytes as UTF-16, so the last batch alone spans several 512-byte
        // request packets.
        const QString marker = QString(1500, QLatin1Char('q'));
        // Three batches: 3000 recursive rows with a string as long as the counter, 400 rows each
        // with 100 copies of a non-ASCII character, and the long literal built from marker.
        const Run r = tsql(small, QStringLiteral("QVXCompany01"),
                           QStringLiteral("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                          "SELECT COUNT(*) AS Rows, MAX(LEN(REPLICATE('x', i))) AS Longest FROM n\ngo\n"
                                          "WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                          "SELECT i, REPLICATE(N'é', 100) AS Filler FROM n\ngo\n"
                                          "SELECT LEN('%1') AS Sent")
                               .arg(marker));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // Only the start of the output is printed on failure, as the 400 wide rows make it long.
        QVERIFY2(r.out.contains(QLatin1String("Rows\tLongest\n3000\t3000")), qPrintable(r.out.left(300)));
        // QChar 0xE9 is the é of the query; row 400 followed by all 100 of them shows the wide
        // rows were joined across 512-byte reply packets without loss or bad decoding.
        QVERIFY2(r.out.contains(QLatin1String("400\t") + QString(100, QChar(0xE9))), "the last of 400 wide rows arrived whole");
        // LEN must give 1500, so the request packets were put together whole and in order.
        QVERIFY2(r.out.contains(QLatin1String("Sent\n1500")), qPrintable(r.out.right(200)));
    }

    // One statement of every shape the two lookup catalogues build, through isql.
    void catalogueShapes_data()
    {
        // Each row runs one statement through isql in the named database and compares the exact
        // lines dataLines keeps: header first, then data.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        const QString common = QStringLiteral("QVXCommon"), company = QStringLiteral("QVXCompany01");
        QTest::newRow("common plain, suite filter") << common
            << "SELECT [SvrCatCode], [SvrCatDesc] FROM vcSvrCategory WITH (NOLOCK) WHERE [Suite] = 'QUORVEX' ORDER BY [SvrCatCode] "
            << QStringList{"SvrCatCode|SvrCatDesc", "HO|Head Office Server", "PRD|Production Server", "STR|Store Server", "TST|Test and Training Server"};
        QTest::newRow("common, two-space hint, multi-column order") << common
            << "SELECT [VatBoxNo], [Description] FROM vcVATForm  WITH (NOLOCK) WHERE [SectionTotal] <> 'Y' ORDER BY [VATBoxNo] "
            << QStringList{"VatBoxNo|Description", "1|Standard rated supplies", "14|Capital goods imported", "1A|Standard rated capital goods", "2|Zero rated supplies"};
        // DBHost holds the running sandbox's own server name, so these rows are built from
        // server_.server() as the data are made, after initTestCase has started it.
        QTest::newRow("log-in databases") << common
            << "SELECT [DisplayName], [DBDbase], [DefCO], [DefBranch], [DBHost]  FROM vcSettings WITH (NOLOCK) ORDER BY [DisplaySeq]"
            << QStringList{"DisplayName|DBDbase|DefCO|DefBranch|DBHost",
                           QStringLiteral("Quorvex Retail|QVXCompany01|01|HO|%1").arg(server_.server()),
                           QStringLiteral("Quorvex Wholesale|QVXCompany02|02|CPT|%1").arg(server_.server()),
                           QStringLiteral("Quorvex Training|QVXTraining|01|JHB|%1").arg(server_.server())};
        // The extra spaces around FROM, WHERE and AND are part of the shape under test and must
        // not change the result.
        QTest::newRow("error catalogue") << common
            << "SELECT [ErrorNo], [Message], [Comment]   FROM vcErrorMessages WITH (NOLOCK)   WHERE [Suite] = 'QUORVEX'  AND [ErrorNo] = '1004'"
            << QStringList{"ErrorNo|Message|Comment", "1004|The operator's session has expired.|Log in again; the operator's open sale is kept."};
        QTest::newRow("warehouses of company and branch") << company
            << "SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'HO' ORDER BY [WH]"
            << QStringList{"WH|WHName", "HO1|Head Office Main Store", "HO2|Head Office Returns", "HOX|Head Office Quarantine"};
        QTest::newRow("tax with IN and numeric order") << company
            << "SELECT [TaxCode], [TaxDesc], [TaxRate], [FromDate], [ToDate], [Usage]   FROM SysTax WITH (NOLOCK) WHERE [Usage] IN ( 'B','O') ORDER BY SeqNo"
            << QStringList{"TaxCode|TaxDesc|TaxRate|FromDate|ToDate|Usage", "S|Standard Rate|15.0000|2018-04-01 00:00:00.000|2099-12-31 00:00:00.000|B",
                           "Z|Zero Rated|0.0000|2000-01-01 00:00:00.000|2099-12-31 00:00:00.000|B", "E|Exempt|0.0000|2000-01-01 00:00:00.000|2099-12-31 00:00:00.000|O"};
        QTest::newRow("join with aliases") << company
            << "SELECT T0.TxTp, T1.TxTpDesc, T0.MsgType   FROM SysTxanSMS T0  WITH (NOLOCK) INNER JOIN SysTxTp T1    ON T0.TxTp = T1.TxTp WHERE T0.MsgType IN ('U','O') ORDER BY T0.TxTp"
            << QStringList{"TxTp|TxTpDesc|MsgType", "CRN|Credit Note|O", "INV|Tax Invoice|U"};
        QTest::newRow("string + string") << company
            << "SELECT [BudYear], [FromAP] + ' to ' + [ToAP] AS [Period]  FROM SYSBudgetPeriods WITH (NOLOCK) WHERE [CO] = '01'   AND [ModCode] = 'GLG' ORDER BY [BudYear]"
            << QStringList{"BudYear|Period", "2024|202403 to 202502", "2025|202503 to 202602"};
        QTest::newRow("CAST + CAST, DESC") << company
            << "SELECT [GLYear], CAST([FromAP] as nvarchar(6)) + ' - '+ CAST([ToAP] as nvarchar(6)) AS Period FROM GLGCALENDAR WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [GLYear] DESC"
            << QStringList{"GLYear|Period", "2025|202503 - 202602", "2024|202403 - 202502", "2023|202303 - 202402"};
        QTest::newRow("join on code master, own closing clause") << company
            << "SELECT T0.BillCode, T1.Description   FROM SVMTechBillCodes T0 WITH (NOLOCK) INNER JOIN SysCodeMaster T1     ON T1.CO = T0.CO    AND T1.CodeType = 'SVMBIL'   AND T1.Code = T0.BillCode  WHERE T0.CO = '01'   AND T0.Branch = 'HO'   AND T0.TechCode = 'TECH01' ORDER BY T1.Description"
            << QStringList{"BillCode|Description", "CALL|Call-out fee", "LAB|Labour per hour"};
        QTest::newRow("DISTINCT without hint") << company
            << "SELECT DISTINCT [BusLineCode], [Description] FROM SVMLineOfBusMst WHERE [CO] = '01' ORDER BY [BusLineCode]"
            << QStringList{"BusLineCode|Description", "INS|Installations", "REP|Repairs"};
        // The TRIM(STR()) column has no alias, so its header is empty and the line starts with the
        // delimiter; 10 sorts after 2, so SplitCode orders as a number.
        QTest::newRow("TRIM(STR())") << company
            << "SELECT TRIM(STR([SplitCode])), [Description1] FROM STKMstSplitCodes WITH (NOLOCK) WHERE [CO] = '01'   AND [StockCode] = 'MEAT001'   AND [LinkCode] = 'PACK' ORDER BY [SplitCode]"
            << QStringList{"|Description1", "1|Whole carcass", "2|Quarter", "10|Mince 1kg"};
        QTest::newRow("CONCAT") << company
            << "SELECT [ConversionID], CONCAT('FROM ', [FromUnitID], ' TO ', [ToUnitID]) AS [ConversionPath]  FROM STKUOMConversion WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [ConversionID]"
            << QStringList{"ConversionID|ConversionPath", "1|FROM CASE TO EACH", "2|FROM KG TO G"};
        QTest::newRow("DISTINCT(col)") << company
            << "SELECT DISTINCT(CO), [COName] FROM GSMVIPStores WITH (NOLOCK) ORDER BY [CO]"
            << QStringList{"CO|COName", "01|Quorvex Retail (Pty) Ltd", "02|Quorvex Wholesale (Pty) Ltd"};
        QTest::newRow("Distinct(Code), quoted number filter") << company
            << "SELECT [FieldName], [Description], [TxTp]   FROM SysMstMetaData WITH (NOLOCK) WHERE [AppID] = '1' AND [TxTp] = 'STK' ORDER BY [FieldName]"
            << QStringList{"FieldName|Description|TxTp", "regular_price|Selling price|STK", "sku|Stock code|STK"};
        // Without ORDER BY the comparison still demands R1 before R2.
        QTest::newRow("no ORDER BY") << company
            << "SELECT [RuleCode], [Description] FROM PURCARDRULE WITH (NOLOCK) WHERE [CO] = '01'"
            << QStringList{"RuleCode|Description", "R1|Match order to invoice", "R2|Three-way match"};
        QTest::newRow("CO without brackets") << company
            << "SELECT BankCode, BankName FROM GLGBankMaster WITH (NOLOCK) WHERE CO = '01' ORDER BY BankCode"
            << QStringList{"BankCode|BankName", "FNB|First National Bank", "STD|Standard Bank"};
        // The header is "path", the anchor's alias, though the outer select writes [Path]; rows
        // sort by that text, so each child follows its parent.
        QTest::newRow("recursive category paths") << company
            << "WITH nopC AS( SELECT [AppID], [CategoryId], [Name], [Parent], CAST((Name) AS VARCHAR(1000)) AS [path]   FROM WooCategories  WHERE [AppID] = '1'    AND [Parent] = 0 UNION ALL SELECT T0.AppID, T0.CategoryId, T0.Name, T0.Parent, CAST((T1.path + ' -> ' + T0.Name) AS VARCHAR(1000)) AS [Path]   FROM WooCategories T0   JOIN nopC AS T1     ON T0.Parent = T1.CategoryId) SELECT [CategoryId], [Path] FROM nopC  WHERE [AppID] = '1' ORDER BY [path]"
            << QStringList{"CategoryId|path", "1|Groceries", "3|Groceries -> Dairy", "4|Groceries -> Dairy -> Cheese", "2|Hardware", "5|Hardware -> Tools"};
        // SELECT * must return all twelve columns in table order; DBUser and DBPswd hold the demo
        // credentials, filled in as the data are made, like the host.
        QTest::newRow("workstation record") << common
            << "SELECT * FROM vcSettings WITH (NOLOCK) WHERE [Suite] = 'QUORVEX'   AND [DBDBase] = 'QVXCompany02'"
            << QStringList{"Suite|DisplayName|DBType|SvrCatCode|DisplaySeq|DBDbase|DefCO|DefBranch|DBHost|DBConnector|DBUser|DBPswd",
                           QStringLiteral("QUORVEX|Quorvex Wholesale|LIVE|PRD|2|QVXCompany02|02|CPT|%1|SQLOLEDB.1|%2|%3")
                               .arg(server_.server(), SandboxServer::demoUser(), SandboxServer::demoPassword())};
    }
    // Whole lines are compared, so any extra column or row, or a change of spacing, fails the row.
    void catalogueShapes()
    {
        QFETCH(QString, database);
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        const Run r = isql(server_, database, sql);
        QCOMPARE(dataLines(r.out), rows);
    }

    // Malformed and hostile input ends that connection only; the server keeps serving.
    void hostilePackets_data()
    {
        // Each row is raw bytes sent as the first thing on a fresh TCP connection.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        // The length field says 3, less than the 8 bytes the header itself takes.
        QTest::newRow("length below header") << packet(0x12, QByteArray(), 0x01, 3);
        QTest::newRow("prelogin option past the end") << packet(0x12, QByteArray::fromHex("000fff0006ff"));
        // A bare 94-byte LOGIN7 fixed part: byte 0 is the total length 94 and byte 7 the top byte
        // of the 0x74000004 version that login7Payload writes at offset 4.
        QByteArray login(94, '\0');
        login[0] = 94;
        login[7] = 0x74;
        login[40] = char(0xF0); // user name offset far past the end
        login[41] = char(0xFF);
        // A user name length of 10 characters, 20 bytes, at the offset bytes 40 and 41 give
        // little-endian, 0xFFF0 = 65520, in a message of 94 bytes.
        login[42] = 10;
        QTest::newRow("login with offsets out of range") << packet(0x10, login);
        // A SQL batch packet with no log-in before it.
        QTest::newRow("batch before login") << packet(0x01, QByteArray(30, 'A'));
        QTest::newRow("unknown packet type") << packet(0x42, QByteArray(10, '\0'));
        // The first packet's status 0x00 leaves a PRELOGIN message open, then a LOGIN7 packet
        // arrives before it has ended.
        QTest::newRow("message type changes mid-way") << packet(0x12, QByteArray(20, '\0'), 0x00) + packet(0x10, QByteArray(20, '\0'));
        // One non-final PRELOGIN packet of 9000 payload bytes, past the cap the row name refers
        // to.
        QTest::newRow("pre-log-in message past its cap") << packet(0x12, QByteArray(9000, '\0'), 0x00);
    }
    // Each row checks that the bad connection is closed, an idle bystander is not, a fresh tsql
    // session works, and the server process is still running.
    void hostilePackets()
    {
        QFETCH(QByteArray, bytes);
        // Opened before the bad connection, so a server that dropped every connection on bad input
        // would close this one as well.
        const int bystander = rawConnect(server_.port()); // an idle connection that must survive
        QVERIFY(bystander >= 0);
        const int fd = rawConnect(server_.port());
        QVERIFY(fd >= 0);
        // The whole row must go out in one send, so a short send fails before the close is
        // checked.
        QCOMPARE(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), ssize_t(bytes.size()));
        // Up to the default 5 seconds for the server to close the bad connection.
        QVERIFY(closedByServer(fd));
        ::close(fd);
        // Within 200 ms the bystander must not be closed.
        QVERIFY(!closedByServer(bystander, 200));
        ::close(bystander);
        const Run r = tsql(server_, QStringLiteral("QVXCommon"), QStringLiteral("SELECT 'alive' AS State"));
        QVERIFY2(r.out.contains(QLatin1String("State\nalive")), qPrintable(r.out + r.err));
        // Checked after the tsql run, so a server that stopped after answering still fails the
        // row.
        QVERIFY(server_.isRunning());
    }

    // T-SQL that the suite and its tools send, through tsql: what comes back and which messages.
    void tsqlStatements_data()
    {
        // Each row: batches fed to tsql in QVXTill, fragments required in standard output, and
        // fragments required in standard error; an empty error list means standard error must be
        // empty.
        QTest::addColumn<QString>("batches");
        QTest::addColumn<QStringList>("inOutput");
        QTest::addColumn<QStringList>("inErrors");
        // With IDENTITY(100, 5) the two inserted rows get 100 and 105, and both SCOPE_IDENTITY and
        // @@IDENTITY report the last, 105.
        QTest::newRow("identity numbered from seed by increment, SCOPE_IDENTITY and @@IDENTITY")
            << "CREATE TABLE IdSeed (Id INT IDENTITY(100, 5) NOT NULL PRIMARY KEY, V INT)\n"
               "INSERT INTO IdSeed (V) VALUES (1), (2)\nSELECT SCOPE_IDENTITY() AS S, @@IDENTITY AS I\ngo\n"
               "SELECT Id, V FROM IdSeed ORDER BY Id"
            << QStringList{"S\tI\n105\t105", "Id\tV\n100\t1\n105\t2\n"} << QStringList{};
        // The refused insert leaves the table empty; with IDENTITY_INSERT on, the explicit 50 is
        // kept and moves the counter, so the next generated Id is 51, not 1.
        QTest::newRow("explicit identity refused (544) unless IDENTITY_INSERT is on, which moves the counter")
            << "CREATE TABLE IdExplicit (Id INT IDENTITY(1,1) PRIMARY KEY, V INT)\ngo\n"
               "INSERT INTO IdExplicit (Id, V) VALUES (7, 0)\nSELECT COUNT(*) AS AfterRefusal FROM IdExplicit\ngo\n"
               "SET IDENTITY_INSERT dbo.IdExplicit ON\nINSERT INTO IdExplicit (Id, V) VALUES (50, 1)\n"
               "SET IDENTITY_INSERT IdExplicit OFF\nINSERT INTO IdExplicit (V) VALUES (2)\n"
               "SELECT Id, V FROM IdExplicit ORDER BY Id"
            << QStringList{"AfterRefusal\n0\n", "Id\tV\n50\t1\n51\t2\n"}
            << QStringList{"Msg 544 (severity 16, state 1) from QMR-SANDBOX Line 1:\n\t\"Cannot insert explicit value for identity "
                           "column in table 'IdExplicit' when IDENTITY_INSERT is set to OFF.\""};
        // Dropping and re-creating IdAgain without IDENTITY must clear its identity, so SET
        // IDENTITY_INSERT gives 8106 while a plain insert still works; SYSWH gives the same
        // message.
        QTest::newRow("IDENTITY_INSERT on a table without identity, also one that had it before")
            << "CREATE TABLE IdAgain (Id INT IDENTITY, V INT)\nDROP TABLE IdAgain\nCREATE TABLE IdAgain (Id INT, V INT)\ngo\n"
               "SET IDENTITY_INSERT IdAgain ON\ngo\nINSERT INTO IdAgain (Id, V) VALUES (3, 4)\nSELECT Id AS Plain FROM IdAgain\ngo\n"
               "SET IDENTITY_INSERT SYSWH ON"
            << QStringList{"Plain\n3\n"} << QStringList{"Msg 8106 (severity 16, state 1) from QMR-SANDBOX Line 1:\n\t\"Table 'IdAgain' does not have",
                                                          "\"Table 'SYSWH' does not have the identity property. Cannot perform SET operation.\""};
        // Without a column list the values fill V and W and Id is generated as 1 and 2; with
        // IDENTITY_INSERT on, three values without a list are refused with 8101, leaving 2 rows.
        QTest::newRow("INSERT without a column list skips the identity column; with IDENTITY_INSERT on it is 8101")
            << "CREATE TABLE IdNoList (Id INT IDENTITY(1,1) PRIMARY KEY, V INT, W NVARCHAR(5))\n"
               "INSERT INTO IdNoList VALUES (10, 'a')\nINSERT IdNoList SELECT 20, 'b'\n"
               "SELECT Id, V, W FROM IdNoList ORDER BY Id\ngo\n"
               "SET IDENTITY_INSERT IdNoList ON\nINSERT INTO IdNoList VALUES (9, 30, 'c')\ngo\n"
               "SELECT COUNT(*) AS Rows3 FROM IdNoList"
            << QStringList{"Id\tV\tW\n1\t10\ta\n2\t20\tb\n", "Rows3\n2\n"}
            << QStringList{
                   "Msg 8101 (severity 16, state 1) from QMR-SANDBOX Line 1:\n\t\"An explicit value for the identity "
                   "column in table 'IdNoList' can only be specified when a column list is used and IDENTITY_INSERT is "
                   "ON.\""};
        // The first insert sets @@IDENTITY to the seed, 5; an insert into a table without identity
        // then makes it NULL.
        QTest::newRow("@@IDENTITY is NULL after an insert into a table without identity")
            << "CREATE TABLE IdHas (Id INT IDENTITY(5,1), V INT)\nCREATE TABLE IdHasNot (V INT)\n"
               "INSERT INTO IdHas (V) VALUES (1)\nSELECT @@IDENTITY AS Before\n"
               "INSERT INTO IdHasNot (V) VALUES (2)\nSELECT @@IDENTITY AS After"
            << QStringList{"Before\n5\n", "After\nNULL\n"} << QStringList{};
        // Two DROP TABLE IF EXISTS in a row pass silently; only the plain DROP of the missing
        // table gives 3701, and the batch goes on.
        QTest::newRow("DROP TABLE IF EXISTS, then dropping a missing table (3701)")
            << "CREATE TABLE Gone (X INT)\nDROP TABLE IF EXISTS Gone\nDROP TABLE IF EXISTS Gone\nDROP TABLE Gone\n"
               "SELECT 'batch went on' AS Went"
            << QStringList{"Went\nbatch went on"}
            << QStringList{"Msg 3701 (severity 11, state 5) from QMR-SANDBOX Line 1:\n\t\"Cannot drop the table 'Gone', because it "
                           "does not exist or you do not have permission.\""};
        // %d gives 42, %s the N'store' argument, %5.2s the first 2 characters of 'abc'
        // right-aligned in 5 columns as "   ab", and %% a percent sign; severity 10 prints as the
        // bare text "note -7".
        QTest::newRow("RAISERROR with arguments, error and informational")
            << "RAISERROR('Till %d of %s: %5.2s|%%', 16, 3, 42, N'store', 'abc')\nRAISERROR('note %i', 10, 1, -7)\n"
               "SELECT 'after' AS Went"
            << QStringList{"Went\nafter"}
            << QStringList{"Msg 50000 (severity 16, state 3) from QMR-SANDBOX Line 1:\n\t\"Till 42 of store:    ab|%\"", "note -7"};
        // A message number in place of text gives 18054, which repeats the number, severity and
        // state that were raised.
        QTest::newRow("RAISERROR with a message number") << "RAISERROR(50001, 16, 1)"
            << QStringList{} << QStringList{"Msg 18054 (severity 16, state 1)", "Error 50001, severity 16, state 1 was raised"};
        // Only the first SELECT's output is compared; the second must merely run without any
        // message, since standard error must stay empty.
        QTest::newRow("DB_NAME() and GETDATE() as datetime")
            << "SELECT DB_NAME() AS Db, CASE WHEN GETDATE() > '2000-01-01' THEN 'y' END AS Recent\n"
               "SELECT GETDATE() AS Now, CAST(GETDATE() AS date) AS Today"
            << QStringList{"Db\tRecent\nQVXTill\ty"} << QStringList{};
    }
    // Every row runs in QVXTill on the shared server, so tables made by one row stay for later
    // rows; each row uses its own table names.
    void tsqlStatements()
    {
        QFETCH(QString, batches);
        QFETCH(QStringList, inOutput);
        QFETCH(QStringList, inErrors);
        const Run r = tsql(server_, QStringLiteral("QVXTill"), batches);
        // Each fragment is a substring found anywhere in the output; their order is not checked.
        for (const QString &expected : inOutput)
            QVERIFY2(r.out.contains(expected), qPrintable(QStringLiteral("%1 not in:\n%2").arg(expected, r.out)));
        for (const QString &expected : inErrors)
            QVERIFY2(r.err.contains(expected), qPrintable(QStringLiteral("%1 not in:\n%2").arg(expected, r.err)));
        // A row listing no errors also demands that nothing reached standard error.
        if (inErrors.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // tsql prints a datetime column in its own date format, a text column as the text itself.
    void getdateIsDatetime()
    {
        // Only the printed form of the date is checked, not its value.
        const Run r = tsql(server_, QStringLiteral("QVXTill"), QStringLiteral("SELECT GETDATE() AS Now"));
        // Takes the line right after the "Now" header.
        const QString value = r.out.section(QStringLiteral("Now\n"), 1).section(QLatin1Char('\n'), 0, 0);
        // A three-letter month, the day, a four-digit year, then hours:minutes with AM or PM; an
        // ISO date held as text would not match.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} +\\d+ \\d{4} +\\d+:\\d\\d[AP]M$")).match(value).hasMatch(),
                 qPrintable(r.out + r.err));
    }

    // Past --max-connections the next client is told why at log-in (17809) instead of hanging or
    // seeing the link drop; a freed slot lets the next one in.
    void connectionCapRefusesPolitely()
    {
        // Two connection slots on a server of its own.
        SandboxServer small;
        QVERIFY(small.start({QStringLiteral("--max-connections"), QStringLiteral("2")}));
        // Two raw connections that never log in fill both slots.
        const int first = rawConnect(small.port()), second = rawConnect(small.port());
        QVERIFY(first >= 0 && second >= 0);
        // The third client is tsql, so the refusal must reach it as a proper login error.
        const Run refused = tsql(small, QStringLiteral("QVXCommon"), QStringLiteral("SELECT 'in' AS State"));
        QVERIFY2(refused.err.contains(QLatin1String("Msg 17809")) && refused.err.contains(QLatin1String("maximum number of '2' user connections")),
                 qPrintable(refused.out + refused.err));
        // The refused session must also have run no query.
        QVERIFY(!refused.out.contains(QLatin1String("State\nin")));
        ::close(first);
        // The server sees the close on its own time, so tsql is retried for up to 10 seconds until
        // one gets the freed slot; second is closed only afterwards, so one slot frees at a time.
        QTRY_VERIFY_WITH_TIMEOUT(tsql(small, QStringLiteral("QVXCommon"), QStringLiteral("SELECT 'in' AS State")).out.contains(QLatin1String("State\nin")), 10000);
        ::close(second);
    }

    // 200 idle connections and 8 that flood PRELOGIN packets keep the server small, and what a
    // large request made the server hold is given back when its connection ends.
    void memoryBoundedUnderPreLoginAbuse()
    {
        // 300 slots, above the 208 connections the case opens at once, so the connection cap turns
        // none away.
        SandboxServer s;
        QVERIFY(s.start({QStringLiteral("--max-connections"), QStringLiteral("300")}));
        // The pid is the second space-separated field of the control reply, needed to read the
        // server's resident size from /proc.
        const qint64 pid = s.control(QStringLiteral("pid")).section(QLatin1Char(' '), 1).toLongLong();
        QVERIFY(pid > 0);
        // Baseline resident size, before any client connects.
        const qint64 atStart = residentKiB(pid);
        QVector<int> idle;
        for (int i = 0; i < 200; ++i) {
            idle << rawConnect(s.port());
            QVERIFY(idle.last() >= 0);
        }
        // Flooders: endless non-final PRELOGIN packets of the largest size; reconnect when cut off.
        const QByteArray flood = packet(0x12, QByteArray(32000, 'F'), 0x00);
        // Eight flooding sockets; a -1 from rawConnect is tried again on the next pass.
        int flooders[8];
        for (int &fd : flooders)
            fd = rawConnect(s.port());
        // Counts sends that failed for a reason other than a full buffer, each taken as the server
        // cutting a flooder off.
        int cutOff = 0;
        qint64 peak = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000) {
            for (int &fd : flooders) {
                // MSG_DONTWAIT keeps a full send buffer from blocking the loop: EAGAIN or
                // EWOULDBLOCK only means the server has not read yet, while other errors close the
                // socket and count one cut-off; MSG_NOSIGNAL avoids SIGPIPE on a closed peer.
                if (fd >= 0 && ::send(fd, flood.constData(), size_t(flood.size()), MSG_NOSIGNAL | MSG_DONTWAIT) < 0
                    && errno != EAGAIN && errno != EWOULDBLOCK) {
                    ::close(fd);
                    fd = -1;
                    ++cutOff;
                }
                // A closed or never-connected flooder reconnects at once, so eight flooders press
                // on the server for the whole three seconds.
                if (fd < 0)
                    fd = rawConnect(s.port());
            }
            // The resident size is sampled on every pass, about every 5 ms plus the sends, so
            // short peaks are caught.
            peak = qMax(peak, residentKiB(pid));
            // Lets the event loop run and paces the passes.
            QTest::qWait(5);
        }
        for (int fd : flooders)
            ::close(fd);
        // Read after the flooders are closed and while the 200 idle connections are still open.
        const qint64 underAbuse = residentKiB(pid);
        for (int fd : idle)
            ::close(fd);
        qInfo("resident: %lld KiB at start, %lld KiB peak and %lld KiB with 200 idle + 8 flooding connections "
              "(%d floods cut off)", atStart, peak, underAbuse, cutOff);
        // AddressSanitizer's shadow memory and quarantine roughly double what a
        // server holds; the bound is for the real build.
#if defined(__SANITIZE_ADDRESS__)
        const qint64 boundKiB = 160 * 1024;
#else
        // 64 MiB in KiB, the bound the message below names; the sanitizer build allows 160 MiB.
        const qint64 boundKiB = 64 * 1024;
#endif
        QVERIFY2(peak < boundKiB, "the server stays under 64 MB resident (160 MB under AddressSanitizer)");
        // At least 8 cut-offs in three seconds, one per flooder on average, shows the pre-log-in
        // cap at work.
        QVERIFY2(cutOff >= 8, "flooding connections are cut off at the pre-log-in cap");

        // A logged-in client's 6 MB batch: the memory it took is returned once it disconnects.
        const Run big = tsql(s, QStringLiteral("QVXCommon"),
                             QStringLiteral("SELECT LEN('%1') AS Sent").arg(QString(3 * 1024 * 1024, QLatin1Char('m'))));
        // 3 * 1024 * 1024 = 3145728 characters, 6 MiB as UTF-16, must reach the server whole; only
        // the start of standard error is printed on failure.
        QVERIFY2(big.out.contains(QLatin1String("Sent\n3145728")), qPrintable(big.err.left(300)));
        qint64 after = 0;
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed memory in quarantine on purpose: nothing
        // is handed back, so only the real build can show it.
        after = residentKiB(pid);
#else
        // The resident size must come back within 16 MiB of the starting figure, retried for up to
        // 5 seconds; after keeps the last figure read for the log line.
        QTRY_VERIFY_WITH_TIMEOUT((after = residentKiB(pid)) < atStart + 16 * 1024, 5000);
#endif
        qInfo("resident: %lld KiB after all connections ended", after);
    }

    // A client may not hold a slot by sending its log-in a byte at a time, nor by falling silent:
    // both are cut off at the log-in deadline, counted from connecting, and the next client gets in.
    void tricklingAndStalledBeforeLogIn()
    {
        // Two slots and a 2-second pre-log-in deadline on a server of its own.
        SandboxServer s;
        QVERIFY(s.start({QStringLiteral("--max-connections"), QStringLiteral("2"), QStringLiteral("--prelogin-timeout"),
                         QStringLiteral("2")}));
        // Both connections take the two slots without logging in.
        const int trickler = rawConnect(s.port()), silent = rawConnect(s.port());
        QVERIFY(trickler >= 0 && silent >= 0);
        // A PRELOGIN packet that announces 4000 bytes and then brings them one by one.
        const QByteArray header = packet(0x12, QByteArray(), 0x01, 4000);
        // Cut-off times count from just after connecting, where the deadline starts.
        QElapsedTimer t;
        t.start();
        qint64 tricklerCut = -1, silentCut = -1;
        int sent = 0;
        char buf[256];
        // Runs until both are cut off or 8 seconds have passed, well past the deadline, in steps
        // of about 100 ms.
        while (t.elapsed() < 8000 && (tricklerCut < 0 || silentCut < 0)) {
            if (tricklerCut < 0) {
                // The first 8 bytes are the PRELOGIN header, then one 'x' per step, so the 4000
                // bytes announced never arrive in time.
                const char byte = sent < header.size() ? header[sent] : 'x';
                if (::send(trickler, &byte, 1, MSG_NOSIGNAL) == 1)
                    ++sent;
            }
            for (int fd : {trickler, silent}) {
                pollfd pfd{fd, POLLIN, 0};
                qint64 &cut = fd == trickler ? tricklerCut : silentCut;
                // A zero-timeout poll keeps the check from blocking; readable with recv giving 0
                // or less is a close, and that pass's elapsed time is kept.
                if (cut < 0 && ::poll(&pfd, 1, 0) > 0 && ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0)
                    cut = t.elapsed();
            }
            QTest::qWait(100);
        }
        qInfo("trickling client (%d bytes sent) cut off after %lld ms, silent one after %lld ms", sent, tricklerCut,
              silentCut);
        // The deadline is 2 seconds; the window from 1500 to 6000 ms allows for the 100 ms steps.
        QVERIFY2(tricklerCut >= 1500 && tricklerCut < 6000, "the trickling client is cut off at the deadline");
        QVERIFY2(silentCut >= 1500 && silentCut < 6000, "the silent client is cut off at the deadline");
        // More than 15 bytes means the trickler went on sending past its 8-byte header for most of
        // the deadline, so a connection that keeps talking is still cut off.
        QVERIFY(sent > 15);
        // The cut-offs freed both slots, so a normal client must now get in.
        const Run next = tsql(s, QStringLiteral("QVXCommon"), QStringLiteral("SELECT 'in' AS State"));
        QVERIFY2(next.out.contains(QLatin1String("State\nin")), qPrintable(next.out + next.err));
        ::close(trickler);
        ::close(silent);
    }

    // After log-in a request that has begun must keep coming: a client that sends half a batch and
    // falls silent is cut off after the idle time-out and its slot goes to the next client. Between
    // requests a client may stay idle as long as it likes.
    void stalledRequestAfterLogIn()
    {
        // Two slots and a 2-second idle time-out for a request that has begun.
        SandboxServer s;
        QVERIFY(s.start({QStringLiteral("--max-connections"), QStringLiteral("2"),
                         QStringLiteral("--request-idle-timeout"), QStringLiteral("2")}));
        // Both clients log in with raw LOGIN7 packets, filling the two slots.
        int clients[2];
        for (int &fd : clients) {
            fd = rawConnect(s.port());
            QVERIFY(fd >= 0);
            const QByteArray login = packet(0x10, login7(QStringLiteral("QVXCommon")));
            QCOMPARE(::send(fd, login.constData(), size_t(login.size()), MSG_NOSIGNAL), ssize_t(login.size()));
            // receiveFor waits the whole second, then the collected bytes are searched for 0xAD.
            QVERIFY2(receiveFor(fd, 1000).contains(char(0xAD)), "logged in");
        }
        // Idle between requests for longer than the time-out: still served.
        QTest::qWait(2500);
        // A whole batch in one packet with the default final status 0x01.
        const QByteArray select = packet(0x01, allHeaders() + utf16(QStringLiteral("SELECT 1 AS One")));
        QCOMPARE(::send(clients[0], select.constData(), size_t(select.size()), MSG_NOSIGNAL), ssize_t(select.size()));
        // After 2.5 seconds idle, past the 2-second time-out, the first client must still get a
        // reply.
        QVERIFY2(!receiveFor(clients[0], 1000).isEmpty(), "an idle client is still answered");

        // Both now begin a batch and stall: the first after a whole packet, the second inside a header.
        const QByteArray half = packet(0x01, allHeaders() + utf16(QStringLiteral("SELECT 2 AS ")), 0x00);
        // Status 0x00 marks the packet as not the last, so the batch stays open on the server.
        QCOMPARE(::send(clients[0], half.constData(), size_t(half.size()), MSG_NOSIGNAL), ssize_t(half.size()));
        // Three bytes are fewer than the 8-byte header, so the second client stalls inside it.
        QCOMPARE(::send(clients[1], select.constData(), 3, MSG_NOSIGNAL), ssize_t(3));
        QElapsedTimer t;
        t.start();
        // Checked one after the other, up to 8 seconds each; the elapsed time covers both.
        for (int fd : clients) {
            QVERIFY2(closedByServer(fd, 8000), "a stalled request is cut off");
            ::close(fd);
        }
        const qint64 took = t.elapsed();
        qInfo("stalled requests cut off after %lld ms", took);
        // Only a lower bound, 500 ms short of the 2-second time-out.
        QVERIFY2(took >= 1500, "not before the idle time-out");
        const Run next = tsql(s, QStringLiteral("QVXCommon"), QStringLiteral("SELECT 'in' AS State"));
        QVERIFY2(next.out.contains(QLatin1String("State\nin")), qPrintable(next.out + next.err));
    }

    // A request past the size limit, or one that would take the unfinished requests of all
    // connections past their common bound, is read to its end and answered with SQL Server's
    // error 701; the connection stays usable and the other requests go through.
    void requestMemoryBounded()
    {
        // One request may hold at most 65536 bytes, and all unfinished requests together at most
        // 100000.
        SandboxServer s;
        QVERIFY(s.start({QStringLiteral("--max-request-bytes"), QStringLiteral("65536"),
                         QStringLiteral("--max-pending-bytes"), QStringLiteral("100000")}));
        int clients[2];
        for (int &fd : clients) {
            fd = rawConnect(s.port());
            QVERIFY(fd >= 0);
            const QByteArray login = packet(0x10, login7(QStringLiteral("QVXCommon")));
            QCOMPARE(::send(fd, login.constData(), size_t(login.size()), MSG_NOSIGNAL), ssize_t(login.size()));
            QVERIFY2(receiveFor(fd, 1000).contains(char(0xAD)), "logged in");
        }
        // A batch's text, cut into packets of at most 4096 bytes; the last one ends the request.
        const auto packets = [](const QString &sql) {
            // The 22-byte ALL_HEADERS, then the text as UTF-16; each packet carries 4088 payload
            // bytes, 4096 with its header, and only the last has status 0x01.
            const QByteArray payload = allHeaders() + utf16(sql);
            QList<QByteArray> list;
            for (qsizetype at = 0; at < payload.size(); at += 4088)
                list << packet(0x01, payload.mid(at, 4088), at + 4088 >= payload.size() ? 0x01 : 0x00);
            return list;
        };
        // Sends packet by packet so a case can hold back the last one; gives false at the first
        // short or failed send.
        const auto sendAll = [](int fd, const QList<QByteArray> &list) {
            for (const QByteArray &bytes : list) {
                if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != ssize_t(bytes.size()))
                    return false;
            }
            return true;
        };
        // 40019 characters, 80060 bytes with headers, above the 65536 limit.
        const QString big = QStringLiteral("SELECT LEN('%1') AS N").arg(QString(40000, QLatin1Char('b')));
        QVERIFY(sendAll(clients[0], packets(big)));
        // The oversized request is read to its end before the answer, so the reply can be awaited
        // on the same connection.
        QByteArray reply = receiveFor(clients[0], 1500);
        QVERIFY2(hasError(reply, 701), "a request over the size limit gets error 701");
        QVERIFY(sendAll(clients[0], packets(QStringLiteral("SELECT 'still' AS Here"))));
        // A normal batch on the same connection must get its text back, as UTF-16 the way the
        // server sends it.
        QVERIFY2(receiveFor(clients[0], 1500).contains(utf16(QStringLiteral("still"))), "the connection stays usable");

        // 60 KB held unfinished by the first client; the second's 60 KB would pass the bound.
        const QList<QByteArray> part =
            packets(QStringLiteral("SELECT LEN('%1') AS N").arg(QString(30000, QLatin1Char('p'))));
        // The SQL is 30019 characters, 60060 payload bytes with headers, so 15 packets; sending
        // all but the last leaves 57232 bytes held as an unfinished request.
        QVERIFY(sendAll(clients[0], part.mid(0, part.size() - 1)));
        // Gives the server time to take in the first client's packets before the second sends.
        QTest::qWait(300);
        // The second client's 60060 bytes on top of the first's 57232 make 117292, past 100000, so
        // its request gets 701.
        QVERIFY(sendAll(clients[1], part));
        reply = receiveFor(clients[1], 1500);
        QVERIFY2(hasError(reply, 701), "the request past the common bound gets error 701");
        // The held last packet completes the first client's request, which must run and send a
        // 0xD1 ROW token.
        QVERIFY(sendAll(clients[0], part.mid(part.size() - 1)));
        reply = receiveFor(clients[0], 1500);
        QVERIFY2(!hasError(reply, 701) && reply.contains(char(0xD1)), "the request within the bound is run");
        // Once it has run, the second client's request fits again.
        QVERIFY(sendAll(clients[1], part));
        reply = receiveFor(clients[1], 1500);
        QVERIFY2(!hasError(reply, 701) && reply.contains(char(0xD1)), "the bound is given back");
        for (int fd : clients)
            ::close(fd);
    }

    // 200,000 rows of about 190 bytes that their client does not read: the server holds a part
    // of them at a time, by its own count, while it serves others; read afterwards they arrive
    // whole, with the column type that their last row asks for.
    void unreadResultIsNotHeld()
    {
        // Default options: this case reads the server's reply count, not a limit.
        SandboxServer s;
        QVERIFY(s.start());
        const int fd = loggedIn(s.port());
        QVERIFY(fd >= 0);
        // 200000 rows; the last Number, 3000000000, is past INT's 2147483647, so the column must
        // take its type from that row; each label carries 80 'x' characters.
        QVERIFY(sendAll(
            fd,
            batchRequest(QStringLiteral("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                        "SELECT CASE WHEN i = 200000 THEN 3000000000 ELSE i END AS Number, "
                                        "'row ' + CAST(i AS nvarchar(10)) + ' %1' AS Label FROM n")
                             .arg(QString(80, QLatin1Char('x'))))));
        // Rows arriving means the server has begun to send; from here the client reads nothing
        // until the end.
        pollfd pfd{fd, POLLIN, 0};
        QVERIFY2(::poll(&pfd, 1, 30000) == 1, "the rows begin to arrive");
        qint64 most = 0;
        // Ten samples about 100 ms apart of the reply bytes the server counts as held.
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(100);
            most = qMax(most, heldBy(s, QStringLiteral("replies")));
        }
        qInfo("a 38 MB result not read: the server holds at most %lld bytes of it", most);
        // Above 0 shows the reply is under way; under 2 MiB of a result of about 38 MB shows it is
        // held a part at a time.
        QVERIFY2(most > 0 && most < 2 * 1024 * 1024, "the server holds no more than a part of the result");
        // Another client is served while the first reply stays unread.
        const Run other = tsql(s, QStringLiteral("QVXCommon"), QStringLiteral("SELECT 'in' AS State"));
        QVERIFY2(other.out.contains(QLatin1String("State\nin")), qPrintable(other.out + other.err));

        // Now the whole reply is read, up to 60 seconds, joined across packets.
        const QByteArray reply = replyMessage(fd, 60000);
        QVERIFY2(reply.size() > 30 * 1024 * 1024, "the whole result arrives");
        // The two bytes at offset 9 are compared with the type the comment names, which the
        // 3000000000 of the last row needs in place of a 4-byte INT.
        QCOMPARE(reply.mid(9, 2), QByteArray("\x26\x08")); // BIGINT, for the value in the last row
        QVERIFY(reply.contains(utf16(QStringLiteral("row 200000 ") + QString(80, QLatin1Char('x')))));
        // The message must end in this 13-byte DONE token, which is why the failure text prints
        // the last 13 bytes in hex.
        QByteArray done(1, char(0xFD));
        // 200000 is 0x030D40, written little-endian as 40 0d 03 and then zeros.
        done += QByteArray::fromHex("1000c100") + QByteArray::fromHex("400d030000000000"); // COUNT, SELECT, 200000
        QVERIFY2(reply.endsWith(done), qPrintable(reply.right(13).toHex()));
        ::close(fd);
    }

    // A reply its client stops reading for --request-idle-timeout ends the connection, so that the
    // server keeps neither a thread nor rows for it.
    void unreadReplyTimesOut()
    {
        // A 2-second idle time-out on a server of its own.
        SandboxServer s;
        QVERIFY(s.start({QStringLiteral("--request-idle-timeout"), QStringLiteral("2")}));
        const int fd = loggedIn(s.port());
        QVERIFY(fd >= 0);
        // 200000 rows with 100-character filler, far more than fits in the socket buffers, so the
        // server must wait on the client.
        QVERIFY(sendAll(
            fd,
            batchRequest(QStringLiteral("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                        "SELECT i, REPLICATE('u', 100) AS Filler FROM n"))));
        pollfd pfd{fd, POLLIN, 0};
        QVERIFY2(::poll(&pfd, 1, 30000) == 1, "the rows begin to arrive");
        // All three counts must fall back to 0 within 15 seconds, so the unread reply and its
        // request are dropped.
        QTRY_COMPARE_WITH_TIMEOUT(s.control(QStringLiteral("memory")),
                                  QStringLiteral("OK requests=0 working=0 replies=0"), 15000);
        // After the cut-off the final packet never comes, so replyMessage gives an empty array.
        QVERIFY2(replyMessage(fd, 5000).isEmpty(), "the reply breaks off before its last packet");
        ::close(fd);
    }

    // A large result is read twice, first to choose its column types: a value that changed in
    // between so that it no longer fits them (here the time, in milliseconds) ends the result with
    // an error that says so rather than with wrong bytes, and the connection goes on.
    void valueChangedBetweenTheTwoReads()
    {
        // On the shared server_, with default options.
        const int fd = loggedIn(server_.port());
        QVERIFY(fd >= 0);
        // Ms is the current time in milliseconds, worked out again on each read, and 200000 rows
        // make the result large enough to be read twice, so the two reads disagree.
        QVERIFY(sendAll(
            fd,
            batchRequest(QStringLiteral("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                        "SELECT CAST((julianday('now') - 2460000) * 86400000 AS INTEGER) AS Ms "
                                        "FROM n"))));
        // The reply is read to its end, up to 30 seconds.
        const QByteArray reply = replyMessage(fd, 30000);
        // Error 50000 must carry the text, as UTF-16; on failure the last 300 bytes are printed in
        // hex.
        QVERIFY2(hasError(reply, 50000)
                     && reply.contains(utf16(QStringLiteral("a value changed between the two reads"))),
                 qPrintable(reply.right(300).toHex()));
        // A new batch on the same connection must be answered normally.
        QVERIFY(sendAll(fd, batchRequest(QStringLiteral("SELECT 'still' AS Here"))));
        QVERIFY2(replyMessage(fd, 5000).contains(utf16(QStringLiteral("still"))), "the connection goes on");
        ::close(fd);
    }

    // Connections that have not logged in hold at most --max-prelogin-connections places: a new
    // one closes the oldest of them, one that has sent nothing whole before one that has, and a
    // client that logs in at once gets in however many others wait.
    void preLogInCapClosesTheOldest()
    {
        // At most 3 connections may wait at once without having logged in.
        SandboxServer s;
        QVERIFY(s.start({QStringLiteral("--max-prelogin-connections"), QStringLiteral("3")}));
        // Opened in this order, so first is the oldest and talking the second oldest.
        const int first = rawConnect(s.port()), talking = rawConnect(s.port()), third = rawConnect(s.port());
        QVERIFY(first >= 0 && talking >= 0 && third >= 0);
        // Only talking sends a whole message.
        QVERIFY(sendAll(talking, packet(0x12, QByteArray(1, char(0xFF))))); // a PRELOGIN without options
        QVERIFY2(!receiveFor(talking, 1000).isEmpty(), "the PRELOGIN is answered");
        // A fourth waiting connection against a cap of 3 must push out first, the oldest and
        // silent.
        const int fourth = rawConnect(s.port());
        QVERIFY2(closedByServer(first), "the oldest makes room");
        // Now talking, third and fourth wait; the fifth must push out third, the oldest silent
        // one, though talking is older.
        const int fifth = rawConnect(s.port());
        QVERIFY2(closedByServer(third), "then the oldest that has not sent a whole message");
        // Only a short 500 ms check that talking stays open.
        QVERIFY2(!closedByServer(talking, 500), "not the one that has");
        // tsql logs in at once and gets in while three connections still wait.
        const Run in = tsql(s, QStringLiteral("QVXCommon"), QStringLiteral("SELECT 'in' AS State"));
        QVERIFY2(in.out.contains(QLatin1String("State\nin")), qPrintable(in.out + in.err));
        for (int fd : {first, talking, third, fourth, fifth})
            ::close(fd);
    }

    // What a statement takes to run counts as well: a long one that does not fit beside the
    // request itself waits its turn and runs alone, one of so many tokens that it could never fit
    // gets error 701; either way the connection goes on and the server's count comes back to 0.
    void statementMemoryCounted_data()
    {
        // One statement per row; an empty row column means error 701 is expected.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("row"); // the ROW expected, or empty for error 701
        // 1500000 characters, about 3 MB as UTF-16, under the 4194304-byte request limit, so only
        // the statement's own running cost can hold it back.
        QTest::newRow("3 MB literal, alone")
            << QStringLiteral("SELECT LEN('%1') AS N").arg(QString(1500000, QLatin1Char('L')))
            << QByteArray::fromHex("d10460e31600"); // INT 1500000
        // 500000 ones joined by 499999 commas, just under a million tokens in about 2 MB of text,
        // also under the request limit, yet refused with 701.
        QTest::newRow("a million tokens") << QStringLiteral("SELECT 1 AS N WHERE 1 IN (%1)")
                                                 .arg(QStringList(500000, QStringLiteral("1")).join(QLatin1Char(',')))
                                          << QByteArray();
    }
    void statementMemoryCounted()
    {
        QFETCH(QString, sql);
        QFETCH(QByteArray, row);
        // A fresh server per row, with 4 MiB limits for one request and for all pending requests.
        SandboxServer s;
        QVERIFY(s.start({QStringLiteral("--max-request-bytes"), QStringLiteral("4194304"),
                         QStringLiteral("--max-pending-bytes"), QStringLiteral("4194304")}));
        const int fd = loggedIn(s.port());
        QVERIFY(fd >= 0);
        QVERIFY(sendAll(fd, batchRequest(sql)));
        const QByteArray reply = replyMessage(fd, 30000);
        // An empty row means the reply must carry 701; otherwise it must hold that ROW and no 701.
        if (row.isEmpty())
            QVERIFY2(hasError(reply, 701), qPrintable(reply.left(64).toHex()));
        else
            QVERIFY2(!hasError(reply, 701) && reply.contains(row), qPrintable(reply.left(64).toHex()));
        QVERIFY(sendAll(fd, batchRequest(QStringLiteral("SELECT 'still' AS Here"))));
        QVERIFY2(replyMessage(fd, 5000).contains(utf16(QStringLiteral("still"))), "the connection goes on");
        // The server's counts must come back to 0 within QTRY_COMPARE's default wait.
        QTRY_COMPARE(s.control(QStringLiteral("memory")), QStringLiteral("OK requests=0 working=0 replies=0"));
        ::close(fd);
    }

    // A batch in one request: several statements, several DONE counts.
    void batchOfStatements()
    {
        // One batch of three statements: the UPDATE changes no value but still yields a DONE
        // count.
        const Run r = tsql(server_, QStringLiteral("QVXCompany01"),
                           QStringLiteral("UPDATE SYSWH SET WHName = WHName WHERE CO = '02'\n"
                                          "SELECT COUNT(*) AS Warehouses FROM SYSWH WITH (NOLOCK) WHERE [CO] = '01'\n"
                                          "SELECT TOP 1 [WH] FROM SYSWH ORDER BY [WH] DESC"));
        // Company 01 has five warehouses, more than the three of its HO branch in the catalogue
        // cases.
        QVERIFY2(r.out.contains(QLatin1String("Warehouses\n5\n")), qPrintable(r.out));
        // TOP 1 with DESC gives the greatest WH code across all companies.
        QVERIFY2(r.out.contains(QLatin1String("WH\nJ02\n")), qPrintable(r.out));
    }
};

// A main with a QCoreApplication and no GUI that runs every slot of this class.
QTEST_GUILESS_MAIN(TestSandboxClients)
#include "tst_clients.moc"
