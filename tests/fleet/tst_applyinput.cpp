// --apply's input as a fleet administrator meets it, through the program: a
// page that is not a page, given as a file or through a pipe, is refused
// with its reason and leaves a registered till's settings file byte for byte
// as it was; a page or a password that never comes ends with the time-out; a
// signal or a time-out at the terminal's password prompt gives the terminal
// its echo back. Time-outs are tried with a short limit given to the program
// for tests; nothing here measures how long anything took.

#include "core/OperatorGate.h"
#include "platform/LinuxPlatform.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace {

const QString SettingsDir = QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
const char ShortLimitMs[] = "300";
const QString ShortLimitText = QStringLiteral("0.3 s");
constexpr qsizetype PageLimit = qsizetype(1) << 20;

// A page that registers a till without reaching any database (--no-connect).
const QByteArray ValidPage = "[Common]\nConnector=SQLODBC\nHost=db01\nDBName=QVXCommon\nUser=sa\nPswd=Page#Secret1\n"
                             "SvrCat=HO\n[Local]\nConnector=SQLOLEDB\nHost=db01\nDBName=QVXTill\nUser=sa\n"
                             "Pswd=Page#Secret1\n[Till]\nConnector=MSOLEDBSQL\nHost=db01\nUser=sa\nPswd=Page#Secret1\n"
                             "DBName=QVXCompany01\nCompany=01\nBranch=HO\nKestrix=7\n";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray todaysPassword()
{
    qmr::LinuxPlatform platform(qmr::LinuxPlatform::defaultDriveC());
    return qmr::DailyPasswordsFor(platform.todayShortDate()).operatorPassword.toUtf8();
}

struct Run {
    int code = -1;
    QString out;
    QByteArray err;
};

// The program with `input` on standard input; with `keepInputOpen` its
// standard input never ends. `shortLimit` gives it the short time limit, for
// the cases that wait for it to pass; the others keep the full minute, so a
// busy machine never makes them time out.
Run runProgram(const QStringList &args, const QByteArray &input, bool keepInputOpen = false, bool shortLimit = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QMR_TEST_INPUT_TIME_LIMIT_MS"));
    if (shortLimit)
        env.insert(QStringLiteral("QMR_TEST_INPUT_TIME_LIMIT_MS"), QLatin1String(ShortLimitMs));
    p.setProcessEnvironment(env);
    p.start(qmr::test::consoleProgram(), args);
    p.waitForStarted();
    p.write(input);
    if (!keepInputOpen)
        p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), p.readAllStandardError()};
}

// How the program is given the page.
enum class Given { File, Pipe };

} // namespace

class TestApplyInput : public QObject {
    Q_OBJECT

private:
    QTemporaryDir scratch_;
    QString driveC_;
    QByteArray registered_; // the settings file as the valid page wrote it
    int files_ = 0;

    QString settingsFile() const { return driveC_ + SettingsDir + QStringLiteral("/MSHelp16.cnf"); }
    QString newPath(const QString &name) { return scratch_.filePath(QStringLiteral("%1%2").arg(name).arg(++files_)); }
    QStringList applyArgs(const QString &page) const
    {
        return {QStringLiteral("--drive-c"),   driveC_,
                QStringLiteral("--apply"),     page,
                QStringLiteral("--operator"),  QStringLiteral("KADNULP"),
                QStringLiteral("--no-connect")};
    }
    // The page as a file with the password on standard input, or the page
    // through a pipe ("-") after the password's line.
    Run apply(const QByteArray &page, Given given)
    {
        if (given == Given::Pipe)
            return runProgram(applyArgs(QStringLiteral("-")), todaysPassword() + '\n' + page);
        const QString path = newPath(QStringLiteral("page"));
        if (!writeFile(path, page))
            return {};
        return runProgram(applyArgs(path), todaysPassword() + '\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch_.isValid());
        driveC_ = scratch_.filePath(QStringLiteral("c"));
        QVERIFY(QDir().mkpath(driveC_ + QStringLiteral("/Program Files/Common Files/Microsoft Shared")));
        const Run r = apply(ValidPage, Given::File);
        QVERIFY2(r.code == 0, r.err.constData());
        registered_ = readAll(settingsFile());
        QVERIFY(registered_.contains("Kestrix=7\r\n"));
    }

    void cleanup()
    {
        // Whatever a case did, the next one starts from the registered till.
        QVERIFY(writeFile(settingsFile(), registered_));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("reason");
        const auto till = [](const QByteArray &value) { return "[Till]\nKestrix=" + value + '\n'; };
        const auto json = [](const char *text) { return QByteArray(text); };
        QTest::newRow("empty") << QByteArray() << "the page is empty";
        QTest::newRow("only line ends and blanks") << QByteArray("\n \r\n\t\n") << "the page is empty";
        QTest::newRow("no setting") << QByteArray("; rendered from nothing\n[Till]\n") << "the page gives no setting";
        QTest::newRow("JSON array") << json("[1,2]") << "not a JSON object (it is an array)";
        QTest::newRow("JSON string") << json("\"x\"") << "not a JSON object (it is a string)";
        QTest::newRow("JSON settings a number")
            << json("{\"settings\": 5}") << "\"settings\" must be an object of sections, not a number";
        QTest::newRow("JSON settings an array")
            << json("{\"settings\": [1,2]}") << "\"settings\" must be an object of sections, not an array";
        QTest::newRow("JSON section a string")
            << json("{\"Till\": \"x\"}") << "\"Till\" must be an object of keys, not a string";
        QTest::newRow("JSON value not a text")
            << json("{\"Till\": {\"Kestrix\": 7}}") << "Till.Kestrix must be a string";
        QTest::newRow("JSON error report")
            << json("{\"settingsFile\": \"x\", \"error\": \"No settings file found\"}") << "the page gives no setting";
        const QByteArray nul(1, '\0');
        QTest::newRow("Ctrl-Z") << till("7\x1A")
                                << "line 2: the value of Till.Kestrix holds the control character U+001A";
        QTest::newRow("VT") << till("7\x0B") << "line 2: the value of Till.Kestrix holds the control character U+000B";
        QTest::newRow("FF") << till("\x0C!") << "line 2: the value of Till.Kestrix holds the control character U+000C";
        QTest::newRow("SOH") << till("7\x01!")
                             << "line 2: the value of Till.Kestrix holds the control character U+0001";
        QTest::newRow("US") << till("\x1F") << "line 2: the value of Till.Kestrix holds the control character U+001F";
        QTest::newRow("NUL in a value") << till("7" + nul + "7")
                                        << "line 2: the value of Till.Kestrix holds a NUL character";
        QTest::newRow("NUL in a key") << "[Till]\nKes" + nul + "trix=7\n"
                                      << "line 2 holds a NUL character";
        QTest::newRow("NUL in a JSON value")
            << json("{\"Till\": {\"Kestrix\": \"7\\u0000\"}}") << "the value of Till.Kestrix holds a NUL character";
        QTest::newRow("line break in a JSON value")
            << json("{\"Till\": {\"Kestrix\": \"7\\n8\"}}") << "the value of Till.Kestrix holds a line break";
        QTest::newRow("NUL in a JSON key")
            << json("{\"Till\": {\"Kes\\u0000trix\": \"7\"}}") << "the name \"Kes\\x00trix\" holds a NUL character";
        QTest::newRow("NULs") << QByteArray(4096, '\0') << "line 1 holds a NUL character";
        QTest::newRow("UTF-16 without its mark")
            << QStringEncoder(QStringEncoder::Utf16LE).encode(u"[Till]\nKestrix=8\n").operator QByteArray()
            << "UTF-16 text without a byte-order mark";
        // One enormous key: the message quotes its first 80 characters.
        QTest::newRow("1 MB key") << "[Till]\n" + QByteArray(1000000, 'K') + "=1\n"
                                  << "no key " + QString(80, u'K') + QChar(0x2026) + " in [Till]";
        // Longer than a page may be, its first part a page of its own.
        QTest::newRow("over the limit") << till("8") + QByteArray(PageLimit, ';') << "larger than 1 MiB";
        QTest::newRow("zeros over the limit") << QByteArray(PageLimit + 1, '\0') << "not text (it holds NUL bytes)";
    }
    void refused()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, reason);
        for (const Given given : {Given::File, Given::Pipe}) {
            const Run r = apply(page, given);
            const QString err = QString::fromUtf8(r.err);
            // Refused, not failed: the page was read and is no page.
            QCOMPARE(r.code, 1);
            QVERIFY2(err.contains(reason), r.err.constData());
            // One line that nothing cuts short, however large the page.
            QVERIFY2(!r.err.contains('\0') && r.err.count('\n') == 1 && r.err.endsWith('\n'), r.err.constData());
            QVERIFY2(r.err.size() < 400, r.err.left(400).constData());
            QCOMPARE(r.out, QString());
            QCOMPARE(readAll(settingsFile()), registered_);
        }
    }

    // Pages read as the settings reader reads a file, whether a file or a pipe.
    void accepted_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("CR line ends") << QByteArray("[Till]\rKestrix=8\r");
        QTest::newRow("CR LF line ends") << QByteArray("[Till]\r\nKestrix=8\r\n");
        QTest::newRow("UTF-16 with its mark") << "\xFF\xFE"
                + QStringEncoder(QStringEncoder::Utf16LE).encode(u"[Till]\nKestrix=8\n").operator QByteArray();
        QTest::newRow("TAB around the value") << QByteArray("[Till]\nKestrix=\t8\t\n");
        // Its one key at the very end: a pipe is read to its end, as a file.
        QTest::newRow("at the limit") << "[Till]\n" + QByteArray(PageLimit - 19, ';') + "\nKestrix=8\n";
    }
    void accepted()
    {
        QFETCH(QByteArray, page);
        for (const Given given : {Given::File, Given::Pipe}) {
            QVERIFY(writeFile(settingsFile(), registered_));
            const Run r = apply(page, given);
            QVERIFY2(r.code == 0, r.err.constData());
            QByteArray expected = registered_;
            expected.replace("Kestrix=7\r\n", "Kestrix=8\r\n");
            QCOMPARE(readAll(settingsFile()), expected);
        }
    }

    // Input that never comes, or never ends, or is no password.
    void unread_data()
    {
        QTest::addColumn<QString>("page"); // "fifo", "held fifo" or "file"
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("keepInputOpen");
        QTest::addColumn<QString>("reason");
        const QByteArray password = todaysPassword() + '\n';
        const QString pageTimeOut = QStringLiteral("the page did not come to its end within ") + ShortLimitText;
        QTest::newRow("FIFO with no writer") << "fifo" << password << false << pageTimeOut;
        QTest::newRow("FIFO whose writer never ends") << "held fifo" << password << false << pageTimeOut;
        QTest::newRow("password that never comes")
            << "file" << QByteArray() << true << QStringLiteral("No password of the day came within ") + ShortLimitText;
        QTest::newRow("password too long")
            << "file" << QByteArray(300, '1') + '\n'
            << false << "The password of the day is too long (more than 256 characters).";
    }
    void unread()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, password);
        QFETCH(bool, keepInputOpen);
        QFETCH(QString, reason);
        QString path = newPath(QStringLiteral("page"));
        int writer = -1;
        if (page == QStringLiteral("file")) {
            QVERIFY(writeFile(path, "[Till]\nKestrix=8\n"));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            if (page == QStringLiteral("held fifo")) {
                // A writer that sends the start of a page and then hangs.
                writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
                QVERIFY(writer >= 0);
                QCOMPARE(::write(writer, "[Till]\nKestrix=8\n", 17), ssize_t(17));
            }
        }
        const Run r = runProgram(applyArgs(path), password, keepInputOpen, true);
        if (writer >= 0)
            ::close(writer);
        QCOMPARE(r.code, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());
        QCOMPARE(readAll(settingsFile()), registered_);
    }

    // The password prompt at a real terminal: echo is off while it waits and
    // on again however the wait ends.
    void terminal_data()
    {
        QTest::addColumn<int>("signal"); // 0: the time-out
        QTest::newRow("Ctrl-C") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("time-out") << 0;
    }
    void terminal()
    {
        QFETCH(int, signal);
        const QString page = newPath(QStringLiteral("page"));
        QVERIFY(writeFile(page, ValidPage));

        int master = -1;
        int slave = -1;
        QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios attributes{};
        QCOMPARE(::tcgetattr(slave, &attributes), 0);
        QVERIFY(attributes.c_lflag & ECHO);

        // Everything the child needs is made before the fork.
        const QByteArray program = QFile::encodeName(qmr::test::consoleProgram());
        QList<QByteArray> args{program};
        for (const QString &a : applyArgs(page))
            args << a.toUtf8();
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        QList<QByteArray> env;
        for (char **e = environ; *e; ++e)
            if (!QByteArray(*e).startsWith("QMR_TEST_INPUT_TIME_LIMIT_MS="))
                env << QByteArray(*e);
        if (signal == 0)
            env << QByteArray("QMR_TEST_INPUT_TIME_LIMIT_MS=") + ShortLimitMs;
        std::vector<char *> envp;
        for (QByteArray &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The program as a shell starts it: its own session on the
            // terminal, the signals' default actions, none blocked.
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, STDIN_FILENO);
            ::dup2(slave, STDOUT_FILENO);
            ::dup2(slave, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }

        // What the program wrote to the terminal, up to the prompt.
        QByteArray shown;
        const auto take = [&](int waitMs) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0)
                return false;
            char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                shown.append(buffer, n);
            return n > 0;
        };
        while (!shown.contains("Password of the day: ") && take(60000)) {
        }
        QVERIFY2(shown.contains("Password of the day: "), shown.constData());
        if (signal != 0) {
            QCOMPARE(::tcgetattr(slave, &attributes), 0);
            QVERIFY(!(attributes.c_lflag & ECHO));
            QCOMPARE(::kill(child, signal), 0);
        }
        int status = 0;
        pid_t ended = -1;
        do
            ended = ::waitpid(child, &status, 0);
        while (ended < 0 && errno == EINTR);
        while (take(0)) {
        }
        // Read before the master goes: closing it hangs the terminal up.
        const int read = ::tcgetattr(slave, &attributes);
        ::close(master);
        ::close(slave);
        QCOMPARE(read, 0);

        QCOMPARE(ended, child);
        if (signal != 0) {
            // Ended by the signal itself, as a shell expects of Ctrl-C.
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), signal);
        } else {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 2);
            QVERIFY2(shown.contains("No password of the day came within"), shown.constData());
        }
        QVERIFY2(attributes.c_lflag & ECHO, "the terminal's echo stayed off");
        QCOMPARE(readAll(settingsFile()), registered_);
    }
};

QTEST_GUILESS_MAIN(TestApplyInput)
#include "tst_applyinput.moc"
