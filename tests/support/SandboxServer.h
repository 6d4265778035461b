#pragma once
// Test fixture: runs the sandbox SQL Server (qmr-sandbox) on a free loopback port with a fresh data
// directory, the demo databases and a test login, and talks to its local control channel.
//
// Demo databases (created by --demo, reachable with user()/password() and demoUser()/demoPassword()):
//   "QVXCommon"     the suite's common database (vcSettings, vcSysSQLDrivers, vcSvrCategory,
//                   vcErrorMessages and the other common code tables)
//   "QVXCompany01"  company log-in database (SYSWH for companies "01" and "02", all company code tables)
//   "QVXCompany02", "QVXTraining"  further log-in databases with the same tables and rows
//   "QVXTill"       the local till database
//   "master"        always present, empty
// The vcSettings rows of QVXCommon point their DBHost at "127.0.0.1,<port>" of the sandbox that
// created them, so in a test they reach this very server; their DBUser/DBPswd are the demo login.
//
// Fault rules (addFault, or --fault at start) have the form
//     ACTION[*COUNT]|FRAGMENT[|MESSAGE]
//   ACTION   "drop"          close the connection instead of answering
//            "error=NUMBER"  answer with SQL Server error NUMBER (class 16) and MESSAGE
//                            (default "Sandbox fault: error NUMBER.")
//            "delay=MS"      wait MS milliseconds, then run the statement normally (an ATTENTION from
//                            the client during the wait cancels it)
//            "rows=N[:NUMBER]" send the first N rows of the statement's result set, then error
//                            NUMBER (default 50000, class 16) with MESSAGE and a DONE with the error flag
//   COUNT    apply the rule this many times, then forget it (default: every time)
//   FRAGMENT case-insensitive text that the statement must contain (runs of blanks count as one
//            blank; empty = every statement). Besides statements, a log-in is matched as the text
//            "@login <database>" and a transaction-manager request as "@tm begin", "@tm commit"
//            or "@tm rollback".
//   Examples: "drop*1|FROM vcSettings", "error=1205|SYSWH|Deadlock victim.", "delay=3000|SELECT [WH]"
//             "rows=2:1205*1|FROM SYSWH|Transaction was deadlocked."
// Rules are checked in the order they were added; the first that matches applies.

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;
class QTemporaryDir;

namespace qmr::test {

class SandboxServer {
public:
    SandboxServer();
    ~SandboxServer();
    SandboxServer(const SandboxServer &) = delete;
    SandboxServer &operator=(const SandboxServer &) = delete;

    // Starts `$QMR_SANDBOX --data <fresh temp dir> --port 0 --demo --login <user>:<password>` plus
    // extraArgs and waits (max ~10 s) for its "listening on 127.0.0.1:PORT" line.
    // Returns false (with a qWarning saying why) on any failure.
    bool start(const QStringList &extraArgs = {});
    void stop(); // SIGTERM, wait; also done by the destructor
    bool isRunning() const;

    int port() const;
    QString server() const; // "127.0.0.1,PORT", the console's host text
    QString dataDir() const;

    static QString user();
    static QString password();
    static QString demoUser();     // read from sandbox/demo/demo-login.conf
    static QString demoPassword();

    // A DSN-less ODBC connection string for the FreeTDS driver to this server.
    QString odbcConnectionString(const QString &database, const QString &uid = user(),
                                 const QString &pwd = password()) const;

    bool addFault(const QString &rule);
    bool clearFaults();
    // Statements received since start whose text contains fragment (case-insensitive, runs of
    // blanks count as one blank); -1 when the server cannot be asked.
    int statementCount(const QString &fragment);
    // Runs SQLite SQL directly on a database's file (to seed or inspect rows in tests).
    bool execSqlite(const QString &database, const QString &sql);

    // Sends one raw control command ("ping", "fault <b64>", ...); returns the reply line.
    QString control(const QString &command);

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

} // namespace qmr::test
