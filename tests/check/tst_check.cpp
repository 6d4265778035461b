// The headless connection check against the sandbox: what it tries, what it
// reports, its exit codes, and that no password reaches its output.

#include "check/Check.h"
#include "platform/LocalConfig.h"
#include "support/SandboxServer.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using qmr::test::SandboxServer;

// Every test shares the one sandbox server started in initTestCase and the temporary drive-C root.
// cleanup wipes only the "Program Files" tree under that root, so each test writes its own
// settings file from nothing.
class TestCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void connections_data();
    void connections();
    void loginTimeout();
    void silentServer();
    void nothingStored_data();
    void nothingStored();
    void program();
    void masterFailsAlone();
    void json();
    void unreadableFile_data();
    void unreadableFile();

private:
    // Sandbox SQL server started once for the whole class. Tests point Host at its server()
    // address. Tests that inject faults clear them right after the call under test, so a failed
    // comparison cannot leave a fault for the next test.
    SandboxServer sandbox_;
    // Temporary directory given as the drive-C root to both the in-process check and the program.
    // It lives for the whole run; only its Program Files subtree goes between tests.
    QTemporaryDir driveC_;
};

namespace {

// Quoted by a refused log-in through the user name below; must come out masked.
const QString QuotedPassword = QStringLiteral("Chk#Quoted7");
// Host in the "address,port" form the settings file uses, aimed at loopback port 1; tests use it
// wherever a section's server must be unreachable.
const QString DeadServer = QStringLiteral("127.0.0.1,1");

using Run = qmr::test::ProgramRun;

// Runs the console program through RunConsoleProgram with the limit 60000. The end-to-end tests
// read code, out and err from the result.
Run run(const QStringList &args)
{
    return qmr::test::RunConsoleProgram(args, 60000);
}

// Settings folder under a drive-C root. The settings file is always this folder plus
// "/MSHelp16.cnf", here and in the tests that build the path themselves.
QString folderOf(const QString &driveC)
{
    return driveC + QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
}

// Section -> (Host, DBName, User, Pswd).
using Sections = QMap<QString, QStringList>;

// Writes one INI-style section per map entry with CRLF line ends: Host, DBName, User and Pswd,
// taken from positions 0 to 3 of the list. QStringList::value gives an empty string past the end,
// so an empty list writes a section whose four values are all empty. Returns false if the folder
// cannot be made or fewer bytes are written than built.
bool writeSettings(const QString &driveC, const Sections &sections)
{
    // mkpath also creates every missing parent folder, so this works right after cleanup has
    // removed Program Files.
    if (!QDir().mkpath(folderOf(driveC)))
        return false;
    QByteArray text;
    // QMap iterates in key order, so the sections come out as Common, Local, Till whatever order
    // the caller listed them in.
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QStringList &v = it.value();
        text += QStringLiteral("[%1]\r\nHost=%2\r\nDBName=%3\r\nUser=%4\r\nPswd=%5\r\n")
                    .arg(it.key(), v.value(0), v.value(1), v.value(2), v.value(3))
                    .toUtf8();
    }
    QFile file(folderOf(driveC) + QStringLiteral("/MSHelp16.cnf"));
    // Truncate keeps a shorter rewrite from leaving the tail of an earlier file. Success needs the
    // full byte count, so a short write fails the caller's QVERIFY.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// One section's values: the sandbox's own user and password, so every section built this way is
// expected to log in.
QStringList login(const QString &server, const QString &database)
{
    return {server, database, SandboxServer::user(), SandboxServer::password()};
}

// Three sections on one server, each naming a different database. connections_data copies this and
// breaks a single field for each failing row.
Sections allWorking(const QString &server)
{
    return {{QStringLiteral("Common"), login(server, QStringLiteral("QVXCommon"))},
            {QStringLiteral("Till"), login(server, QStringLiteral("QVXCompany01"))},
            {QStringLiteral("Local"), login(server, QStringLiteral("QVXTill"))}};
}

// Folds a ConnectionCheck into one word, in priority order. "not stored" wins over everything; a
// non-empty notTried wins over ok and failed. For example, stored=true with notTried set reads
// "not tried" whatever ok holds.
QString status(const qmr::ConnectionCheck &c)
{
    if (!c.stored)
        return QStringLiteral("not stored");
    if (!c.notTried.isEmpty())
        return QStringLiteral("not tried");
    return c.ok ? QStringLiteral("ok") : QStringLiteral("failed");
}

// A server that takes the link and never says a word: a listening socket
// whose connections the kernel completes and nobody ever reads.
class SilentServer {
public:
    // Binds to loopback port 0 so the kernel picks a free port, then reads the port back with
    // getsockname. If any step fails the constructor returns early with port_ still 0, which
    // listening() reports as false. With a backlog of 16 the kernel completes handshakes that
    // nobody accepts.
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zero-filled, so sin_port is 0 and bind asks for any free port.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads size as the buffer length and writes back the real one, so it must
        // start at sizeof addr.
        socklen_t size = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), size) != 0 || ::listen(fd_, 16) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &size) != 0)
            return;
        port_ = ntohs(addr.sin_port);
    }
    // Closing the listening socket also drops connections still waiting in its queue.
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is deleted: two copies would close the same descriptor twice.
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    QString server() const { return QStringLiteral("127.0.0.1,%1").arg(port_); }
    // port_ becomes non-zero only after every constructor step has succeeded.
    bool listening() const { return port_ > 0; }
    // The connections clients made to it so far (taken off its queue).
    int connectionsMade()
    {
        (void)::fcntl(fd_, F_SETFL, O_NONBLOCK);
        for (;;) {
            // With O_NONBLOCK set, accept4 returns -1 as soon as the queue is empty, which ends
            // the loop. Each connection taken off the queue is counted and closed at once. made_
            // keeps counting across calls.
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return made_;
            ++made_;
            ::close(c);
        }
    }

private:
    // -1 until socket() succeeds; the destructor closes only a valid descriptor.
    int fd_ = -1;
    int port_ = 0;
    // Running total of accepted connections, reported by connectionsMade.
    int made_ = 0;
};

// Checks both the sandbox password and QuotedPassword. On failure the whole output is the message,
// so the leak shows in the log.
void verifyNoPassword(const QString &output)
{
    for (const QString &p : {SandboxServer::password(), QuotedPassword})
        QVERIFY2(!output.contains(p), qPrintable(output));
}

} // namespace

// A failure here skips every test in the class, since none can run without the directory and the
// server.
void TestCheck::initTestCase()
{
    QVERIFY(driveC_.isValid());
    QVERIFY(sandbox_.start());
}

// Removing only Program Files leaves no settings file behind. writeSettings and mkpath rebuild the
// tree for the next test.
void TestCheck::cleanup()
{
    QDir(driveC_.path() + QStringLiteral("/Program Files")).removeRecursively();
}

// Each row gives the sections to store, the expected status of the four report entries in order
// (common, login, local, master), and the exit code. Every row with a failed common, login or
// local entry expects 1.
void TestCheck::connections_data()
{
    QTest::addColumn<Sections>("sections");
    // Expected status of common, login, local, master.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("exitCode");

    const QString s = sandbox_.server();
    const QStringList allOk{"ok", "ok", "ok", "ok"};
    QTest::newRow("all stored connections work") << allWorking(s) << allOk << 0;

    Sections deadLocal = allWorking(s);
    // Position 0 is Host: only the local section points at the dead server.
    deadLocal[QStringLiteral("Local")][0] = DeadServer;
    QTest::newRow("local server down") << deadLocal << QStringList{"ok", "ok", "failed", "ok"} << 1;

    Sections unknownDatabase = allWorking(s);
    // Position 1 is DBName: a database the sandbox does not have, on a server that answers.
    unknownDatabase[QStringLiteral("Till")][1] = QStringLiteral("QVXNoSuchCompany");
    QTest::newRow("log-in database missing") << unknownDatabase << QStringList{"ok", "failed", "ok", "ok"} << 1;

    // The server's refusal quotes the user name, which here holds the password.
    Sections quoted = allWorking(s);
    // User holds QuotedPassword + "-x" and Pswd holds QuotedPassword. The refusal text carries the
    // user name, and connections later requires it to appear as "****-x".
    quoted[QStringLiteral("Till")] =
        QStringList{s, QStringLiteral("QVXCompany01"), QuotedPassword + QStringLiteral("-x"), QuotedPassword};
    QTest::newRow("refusal quoting the password") << quoted << QStringList{"ok", "failed", "ok", "ok"} << 1;

    // The master test shares the common server: a server that cannot be
    // reached is not tried twice.
    Sections deadCommon = allWorking(s);
    // Master uses the common host. With that host dead, master is reported "not tried" and the
    // exit code comes from the failed common entry.
    deadCommon[QStringLiteral("Common")][0] = DeadServer;
    QTest::newRow("common server down") << deadCommon << QStringList{"failed", "ok", "ok", "not tried"} << 1;

    // A server that answers and refuses the log-in is there: its master test
    // still runs (and fails the same way, without counting).
    Sections refusedCommon = allWorking(s);
    // Position 3 is Pswd: the server answers but refuses the log-in, so master is still tried and
    // fails too.
    refusedCommon[QStringLiteral("Common")][3] = QStringLiteral("wrong-password");
    QTest::newRow("common log-in refused") << refusedCommon << QStringList{"failed", "ok", "ok", "failed"} << 1;

    // A back-office PC without a till database is not misconfigured.
    Sections noLocal = allWorking(s);
    // Without a Local section the exit code stays 0, so "not stored" alone is no failure.
    noLocal.remove(QStringLiteral("Local"));
    QTest::newRow("no local connection stored") << noLocal << QStringList{"ok", "ok", "not stored", "ok"} << 0;
}

// Runs CheckConnections in-process rather than the executable. For each of the four entries it
// checks name, database, status and whether failure text is present, then the exit code. Finally
// it checks that neither the text nor the JSON rendering carries a password.
void TestCheck::connections()
{
    QFETCH(Sections, sections);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    QVERIFY(writeSettings(driveC_.path(), sections));

    // Uses the locally configured default ODBC driver and no explicit time-out.
    const qmr::CheckReport report = qmr::CheckConnections(driveC_.path(), qmr::LocalConfig::defaultOdbcDriver());
    QVERIFY2(report.fileError.isEmpty(), qPrintable(report.fileError));
    // The report holds four entries even when a section is missing, as in the "no local connection
    // stored" row.
    QCOMPARE(int(report.connections.size()), 4);
    const QStringList names{"common", "login", "local", "master"};
    // Expected database per entry: the stored DBName, or empty when the section is absent, because
    // value() returns defaults. Master's database is "master" only when Common is stored. In the
    // noLocal row, databases[2] is therefore the empty string.
    const QStringList databases{sections.value(QStringLiteral("Common")).value(1),
                                sections.value(QStringLiteral("Till")).value(1),
                                sections.value(QStringLiteral("Local")).value(1),
                                sections.contains(QStringLiteral("Common")) ? QStringLiteral("master") : QString()};
    for (int i = 0; i < 4; ++i) {
        const qmr::ConnectionCheck &c = report.connections[size_t(i)];
        QCOMPARE(c.name, names[i]);
        QCOMPARE(c.database, databases[i]);
        QCOMPARE(status(c), expected[i]);
        // Failure text must be present exactly when the status is "failed"; "not tried" and "not
        // stored" carry none.
        QCOMPARE(c.failure.isEmpty(), expected[i] != QStringLiteral("failed"));
        if (expected[i] == QStringLiteral("not tried"))
            QCOMPARE(c.notTried, QStringLiteral("the common server did not answer"));
    }
    QCOMPARE(report.exitCode(), exitCode);

    const QString text = qmr::CheckReportText(report);
    verifyNoPassword(text);
    verifyNoPassword(QString::fromUtf8(qmr::CheckReportJson(report)));
    // Only this row's refusal quotes the password. Its user, QuotedPassword + "-x", must appear
    // with the password part masked and the "-x" suffix kept.
    if (QTest::currentDataTag() == QByteArray("refusal quoting the password"))
        QVERIFY2(text.contains(QStringLiteral("****-x")), qPrintable(text));
}

// A server that accepts the link but never finishes the log-in costs the
// time-out, not the monitoring job.
void TestCheck::loginTimeout()
{
    // The delay rule holds the log-in to QVXTill for 4000 while the check gets a time-out of 1
    // second, so only the local entry fails.
    QVERIFY(writeSettings(driveC_.path(), allWorking(sandbox_.server())));
    QVERIFY(sandbox_.addFault(QStringLiteral("delay=4000|@login QVXTill")));
    const qmr::CheckReport report =
        qmr::CheckConnections(driveC_.path(), qmr::LocalConfig::defaultOdbcDriver(), /*loginTimeoutSeconds=*/1);
    // Faults are cleared before any comparison, so an early return from a failed QCOMPARE cannot
    // leave the delay active for later tests.
    QVERIFY(sandbox_.clearFaults());
    QCOMPARE(int(report.connections.size()), 4);
    // Index 2 is local and index 0 is common: the common entry on the same server still succeeds.
    QCOMPARE(status(report.connections[2]), QStringLiteral("failed"));
    QCOMPARE(status(report.connections[0]), QStringLiteral("ok"));
    QCOMPARE(report.exitCode(), 1);
}

// A till whose servers all sit behind one host that takes the link and never
// answers: the three databases wait out one log-in time-out together, and the
// master test does not knock on that host again.
void TestCheck::silentServer()
{
    // Each log-in to this host waits out the whole time-out, since nothing ever answers.
    SilentServer silent;
    QVERIFY(silent.listening());
    QVERIFY(writeSettings(driveC_.path(), allWorking(silent.server())));
    // Two seconds per log-in: four one after another would take about 8000 ms, against the limit
    // of 6000 checked below.
    constexpr int TimeoutSeconds = 2;
    QElapsedTimer timer;
    timer.start();
    const qmr::CheckReport report =
        qmr::CheckConnections(driveC_.path(), qmr::LocalConfig::defaultOdbcDriver(), TimeoutSeconds);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(int(report.connections.size()), 4);
    const QStringList expected{"failed", "failed", "failed", "not tried"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(status(report.connections[size_t(i)]), expected[i]);
    QCOMPARE(report.connections[3].notTried, QStringLiteral("the common server did not answer"));
    QCOMPARE(report.exitCode(), 1);
    // Exactly three accepted connections, one each for common, login and local. A fourth would
    // mean the master test connected too.
    QCOMPARE(silent.connectionsMade(), 3);
    // One after the other they took four time-outs; at once, about one.
    QVERIFY2(elapsed < 3 * TimeoutSeconds * 1000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));

    const QString text = qmr::CheckReportText(report);
    // The exact master line: fields separated by two spaces and ending with a newline, with the
    // host shown as stored.
    QVERIFY2(text.contains(QStringLiteral("master  host=%1  database=master  not tried: the common server did not "
                                          "answer\n")
                               .arg(silent.server())),
             qPrintable(text));
}

// The same empty settings file is checked through the text output and the JSON output.
void TestCheck::nothingStored_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("JSON") << true;
}

// A settings file that names no server at all leaves nothing to check: a
// monitoring job must not take that till for a healthy one.
void TestCheck::nothingStored()
{
    QFETCH(bool, json);
    // Both sections are written with empty lists, so every Host, DBName, User and Pswd in the file
    // is empty.
    QVERIFY(writeSettings(driveC_.path(), {{QStringLiteral("Common"), {}}, {QStringLiteral("Till"), {}}}));
    QStringList args{QStringLiteral("--check"), QStringLiteral("--drive-c"), driveC_.path()};
    if (json)
        args << QStringLiteral("--json");
    const Run r = run(args);
    // Exit code 1, not 2: the file was read, but it stores nothing to check.
    QCOMPARE(r.code, 1);
    const QString nothing = QStringLiteral("nothing to check: the settings file stores no connection");
    if (json) {
        const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(root.value(QStringLiteral("exitCode")).toInt(), 1);
        QCOMPARE(root.value(QStringLiteral("error")).toString(), nothing);
        const QJsonArray connections = root.value(QStringLiteral("connections")).toArray();
        QCOMPARE(connections.size(), 4);
        for (const QJsonValue &v : connections) {
            // toBool(true) as the default makes a missing key fail the comparison instead of
            // reading as false.
            QCOMPARE(v.toObject().value(QStringLiteral("stored")).toBool(true), false);
            QCOMPARE(v.toObject().value(QStringLiteral("tried")).toBool(true), false);
        }
    } else {
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // Four "not stored" lines plus the message line. SkipEmptyParts drops the empty item after
        // the final newline.
        QCOMPARE(lines.size(), 5);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(lines[i].endsWith(QStringLiteral("not stored")), qPrintable(lines[i]));
        QCOMPARE(lines[4], nothing);
    }
}

// The executable end to end: one line per connection, exit code, nothing secret.
void TestCheck::program()
{
    // All three sections on the shared sandbox, so every line including master must read ok.
    QVERIFY(writeSettings(driveC_.path(), allWorking(sandbox_.server())));
    const Run r = run({QStringLiteral("--check"), QStringLiteral("--drive-c"), driveC_.path()});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const QStringList databases{"QVXCommon", "QVXCompany01", "QVXTill", "master"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(lines[i].contains(QStringLiteral("host=") + sandbox_.server()), qPrintable(lines[i]));
        QVERIFY2(lines[i].contains(QStringLiteral("database=") + databases[i]), qPrintable(lines[i]));
        // Anchored at the end: each line ends in " ok", a whole number of milliseconds and " ms".
        QVERIFY2(QRegularExpression(QStringLiteral(" ok \\d+ ms$")).match(lines[i]).hasMatch(), qPrintable(lines[i]));
    }
    // Both streams are searched, so a password printed as a diagnostic on stderr fails too.
    verifyNoPassword(r.out + r.err);
}

// The console only warns when the master test fails: alone, it leaves the
// check healthy, and it is still shown with its reason.
void TestCheck::masterFailsAlone()
{
    QVERIFY(writeSettings(driveC_.path(), allWorking(sandbox_.server())));
    // Log-in to master fails with error 18456 and a reason naming the user 'qvx-master'. The
    // assertions look for that name to prove the server's reason reaches both outputs.
    QVERIFY(sandbox_.addFault(QStringLiteral("error=18456|@login master|Login failed for user 'qvx-master'.")));
    // Both runs happen before clearFaults, so both see the same master failure.
    const Run text = run({QStringLiteral("--check"), QStringLiteral("--drive-c"), driveC_.path()});
    const Run json =
        run({QStringLiteral("--check"), QStringLiteral("--drive-c"), driveC_.path(), QStringLiteral("--json")});
    QVERIFY(sandbox_.clearFaults());

    QCOMPARE(text.code, 0);
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(QRegularExpression(QStringLiteral(" ok \\d+ ms$")).match(lines[i]).hasMatch(), qPrintable(lines[i]));
    // The master line still reports "failed: " with the server's reason, and it ends with "(does
    // not count)" while the exit code stays 0.
    QVERIFY2(lines[3].startsWith(QStringLiteral("master")) && lines[3].contains(QStringLiteral("failed: "))
                 && lines[3].contains(QStringLiteral("qvx-master"))
                 && lines[3].endsWith(QStringLiteral("(does not count)")),
             qPrintable(lines[3]));

    QCOMPARE(json.code, 0);
    const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // A default of -1 keeps an absent exitCode from passing as 0.
    QCOMPARE(root.value(QStringLiteral("exitCode")).toInt(-1), 0);
    const QJsonObject master = root.value(QStringLiteral("connections")).toArray().at(3).toObject();
    QCOMPARE(master.value(QStringLiteral("name")).toString(), QStringLiteral("master"));
    QCOMPARE(master.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY2(master.value(QStringLiteral("error")).toString().contains(QStringLiteral("qvx-master")),
             qPrintable(json.out));
}

// JSON for monitoring tools, before and after the server goes away.
void TestCheck::json()
{
    // A private sandbox, so stopping it leaves the shared sandbox_ running for later tests.
    SandboxServer own;
    QVERIFY(own.start());
    const QString server = own.server();
    QVERIFY(writeSettings(driveC_.path(), allWorking(server)));
    // The options come in a different order from the other tests: --drive-c first, --json last.
    const QStringList args{QStringLiteral("--drive-c"), driveC_.path(), QStringLiteral("--check"),
                           QStringLiteral("--json")};

    // One pass with the server up and one after stop(), on the same settings file: exit 0, then 1.
    for (const bool running : {true, false}) {
        if (!running)
            own.stop();
        const Run r = run(args);
        QCOMPARE(r.code, running ? 0 : 1);
        // fromJson fills this; when parsing fails, the message shows stdout and stderr together.
        QJsonParseError error{};
        const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(r.out + r.err));
        QCOMPARE(root.value(QStringLiteral("exitCode")).toInt(-1), r.code);
        QVERIFY(root.value(QStringLiteral("settingsFile")).toString().endsWith(QStringLiteral("/MSHelp16.cnf")));
        // Connection failures do not set the top-level error key; that key is for problems with
        // the settings file itself.
        QVERIFY(!root.contains(QStringLiteral("error")));
        const QJsonArray connections = root.value(QStringLiteral("connections")).toArray();
        QCOMPARE(connections.size(), 4);
        for (const QJsonValue &v : connections) {
            const QJsonObject c = v.toObject();
            QCOMPARE(c.value(QStringLiteral("host")).toString(), server);
            QVERIFY(!c.value(QStringLiteral("name")).toString().isEmpty());
            QVERIFY(!c.value(QStringLiteral("database")).toString().isEmpty());
            QCOMPARE(c.value(QStringLiteral("stored")).toBool(), true);
            // Every entry except master is required. This matches masterFailsAlone, where a failed
            // master leaves exit code 0.
            QCOMPARE(c.value(QStringLiteral("required")).toBool(),
                     c.value(QStringLiteral("name")).toString() != QStringLiteral("master"));
            QCOMPARE(c.value(QStringLiteral("ok")).toBool(), running);
            // A millisecond number appears only for a log-in that succeeded.
            QCOMPARE(c.value(QStringLiteral("milliseconds")).isDouble(), running);
            // With the server gone, the master test is not tried on it again.
            const bool skipped = !running && c.value(QStringLiteral("name")).toString() == QStringLiteral("master");
            QCOMPARE(c.value(QStringLiteral("tried")).toBool(), !skipped);
            QCOMPARE(!c.value(QStringLiteral("notTried")).toString().isEmpty(), skipped);
            // Error text only on an entry that was tried and failed. With the server gone, the
            // skipped master carries notTried instead.
            QCOMPARE(!c.value(QStringLiteral("error")).toString().isEmpty(), !running && !skipped);
        }
        verifyNoPassword(r.out + r.err);
    }
    // Failed log-ins leave no error log or anything else behind.
    QStringList files;
    // Walks every file under the drive root, hidden and system ones included, after both runs. The
    // settings file must be the only one.
    for (QDirIterator it(driveC_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    QCOMPARE(files, QStringList{folderOf(driveC_.path()) + QStringLiteral("/MSHelp16.cnf")});
}

// Rows vary the layout: "none" has no settings folder, "folder" has the folder but no file, "fifo"
// has a named pipe at the file path. message is a fragment the error must contain.
void TestCheck::unreadableFile_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("no Program Files") << "none" << false << "neither";
    QTest::newRow("no settings file") << "folder" << false << "does not exist";
    QTest::newRow("no settings file, JSON") << "folder" << true << "does not exist";
    QTest::newRow("FIFO in place of the file") << "fifo" << false << "MSHelp16.cnf";
    QTest::newRow("FIFO in place of the file, JSON") << "fifo" << true << "MSHelp16.cnf";
}

void TestCheck::unreadableFile()
{
    QFETCH(QString, layout);
    QFETCH(bool, json);
    QFETCH(QString, message);
    // Every layout except "none" creates the settings folder.
    if (layout != QStringLiteral("none"))
        QVERIFY(QDir().mkpath(folderOf(driveC_.path())));
    if (layout == QStringLiteral("fifo")) {
        const QByteArray path = QFile::encodeName(folderOf(driveC_.path()) + QStringLiteral("/MSHelp16.cnf"));
        // mkfifo makes a named pipe with owner read and write at the settings file path, so the
        // path exists but is not a regular file.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    }

    QStringList args{QStringLiteral("--check"), QStringLiteral("--drive-c"), driveC_.path()};
    if (json)
        args << QStringLiteral("--json");
    const Run r = run(args);
    // Exit code 2 is kept for an unreadable settings file, apart from 1 for failed or missing
    // connections.
    QCOMPARE(r.code, 2);
    if (json) {
        const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(root.value(QStringLiteral("exitCode")).toInt(), 2);
        QVERIFY2(root.value(QStringLiteral("error")).toString().contains(message), qPrintable(r.out));
        // Unlike nothingStored, where JSON still lists four entries, an unreadable file yields an
        // empty connections array.
        QVERIFY(root.value(QStringLiteral("connections")).toArray().isEmpty());
    } else {
        // In text mode nothing goes to stdout; the reason goes to stderr only.
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
    // Reading must not create anything on the way.
    if (layout == QStringLiteral("none"))
        QVERIFY(!QFileInfo::exists(driveC_.path() + QStringLiteral("/Program Files")));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication: the check needs no widgets.
QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
