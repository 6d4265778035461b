/*
 * Starts the sandbox SQL Server as a child process with a fresh temporary data directory, reads
 * its port from the "listening" line on its stdout, and stops it with SIGTERM, then a kill.
 * Control commands go over the Unix socket control.sock in that directory: one command line out,
 * one reply line back, text arguments Base64-encoded. addFault, clearFaults, statementCount and
 * execSqlite are built on control and take an "OK" prefix as success.
 */
#include "SandboxServer.h"

#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qmr::test {

namespace {

QString demoLoginFile()
{
    return QDir(sourceDir()).filePath(QStringLiteral("sandbox/demo/demo-login.conf"));
}

// Reads demo-login.conf as key=value lines, skipping blank lines and lines starting with '#', ';'
// or '['; keys compare case-insensitively and the first match wins, so " User = abc " gives "abc".
// An unreadable file or a missing key gives an empty string.
QString demoLoginValue(const QString &key)
{
    QFile file(demoLoginFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "SandboxServer: cannot read" << file.fileName();
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))
            || line.startsWith(QLatin1Char('[')))
            continue;
        // eq > 0 skips lines with no '=' or with nothing before it.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QByteArray b64(const QString &text) { return text.toUtf8().toBase64(); }

} // namespace

SandboxServer::SandboxServer() = default;

SandboxServer::~SandboxServer() { stop(); }

QString SandboxServer::user() { return QStringLiteral("qmrtest"); }
QString SandboxServer::password() { return QStringLiteral("Qmr-Test#Pw1"); }
QString SandboxServer::demoUser() { return demoLoginValue(QStringLiteral("user")); }
QString SandboxServer::demoPassword() { return demoLoginValue(QStringLiteral("password")); }

bool SandboxServer::start(const QStringList &extraArgs)
{
    stop();
    const QString exe = sandboxProgram();
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable()) {
        qWarning() << "SandboxServer: the sandbox program is not an executable:" << exe;
        return false;
    }
    // Each start gets a new directory; the previous one goes when the old QTemporaryDir is
    // destroyed here.
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) {
        qWarning() << "SandboxServer: cannot create a temporary directory";
        return false;
    }
    process_ = std::make_unique<QProcess>();
    // Only the "listening" line goes to stdout; the server's log goes straight to our stderr so
    // that no pipe can fill up while a test runs without an event loop.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies without its destructor (crash, time-out kill) must not leave the server behind.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Port 0 lets the server choose a free port, which is then read from its output.
    QStringList args{QStringLiteral("--data"), dir_->path(), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--demo"), QStringLiteral("--login"), user() + QLatin1Char(':') + password()};
    args += extraArgs;
    process_->start(exe, args);
    if (!process_->waitForStarted(5000)) {
        qWarning() << "SandboxServer: cannot start" << exe << process_->errorString();
        process_.reset();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    // Output is gathered across reads because the listening line may arrive in pieces; the loop
    // ends early when the process exits, and after 10 s the server is stopped.
    while (timer.elapsed() < 10000) {
        if (process_->state() == QProcess::NotRunning)
            break;
        process_->waitForReadyRead(100);
        seen += process_->readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            port_ = match.captured(1).toInt();
            return true;
        }
    }
    qWarning() << "SandboxServer: no listening line; output:" << seen;
    stop();
    return false;
}

void SandboxServer::stop()
{
    if (process_) {
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            // A server still running 10 s after SIGTERM is killed.
            if (!process_->waitForFinished(10000)) {
                process_->kill();
                process_->waitForFinished(3000);
            }
        }
        process_.reset();
    }
    // port_ is reset so that server() and odbcConnectionString give port 0 after a stop.
    port_ = 0;
}

bool SandboxServer::isRunning() const { return process_ && process_->state() == QProcess::Running; }

int SandboxServer::port() const { return port_; }

QString SandboxServer::server() const { return QStringLiteral("127.0.0.1,%1").arg(port_); }

QString SandboxServer::dataDir() const { return dir_ ? dir_->path() : QString(); }

QString SandboxServer::odbcConnectionString(const QString &database, const QString &uid, const QString &pwd) const
{
    // Braces quote the database, user and password as ODBC values, so a ';' in them does not split
    // the string; the multi-argument arg keeps a '%' in one value from being substituted.
    return QStringLiteral("DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=%1;DATABASE={%2};UID={%3};PWD={%4};"
                          "TDS_Version=7.4;Encryption=off;ClientCharset=UTF-8;")
        .arg(port_)
        .arg(database, uid, pwd);
}

QString SandboxServer::control(const QString &command)
{
    if (!dir_)
        return QStringLiteral("ERR not started");
    const QByteArray path = QDir(dir_->path()).filePath(QStringLiteral("control.sock")).toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room in sun_path for the terminating zero that addr's
    // zero-initialisation supplies.
    if (size_t(path.size()) >= sizeof(addr.sun_path))
        return QStringLiteral("ERR socket path too long");
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QStringLiteral("ERR socket");
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return QStringLiteral("ERR connect: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The newline ends the command; send loops because a stream socket may take only part, and
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    QByteArray out = command.toUtf8() + '\n';
    const char *p = out.constData();
    qsizetype left = out.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return QStringLiteral("ERR send");
        }
        p += n;
        left -= n;
    }
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    // Reading stops at the first newline, at end of stream or an error, or after 30 s; only the
    // text before the newline is returned, or everything that came when none did.
    while (!reply.contains('\n') && timer.elapsed() < 30000) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 200) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        reply.append(buf, n);
    }
    ::close(fd);
    const qsizetype nl = reply.indexOf('\n');
    return QString::fromUtf8(nl >= 0 ? reply.left(nl) : reply);
}

bool SandboxServer::addFault(const QString &rule)
{
    // The rule is Base64-encoded so that its '|' and blanks stay inside one space-free argument.
    const QString reply = control(QStringLiteral("fault ") + QString::fromLatin1(b64(rule)));
    if (!reply.startsWith(QLatin1String("OK")))
        qWarning() << "SandboxServer::addFault:" << reply;
    return reply.startsWith(QLatin1String("OK"));
}

bool SandboxServer::clearFaults() { return control(QStringLiteral("clear")).startsWith(QLatin1String("OK")); }

int SandboxServer::statementCount(const QString &fragment)
{
    const QString reply = control(QStringLiteral("count ") + QString::fromLatin1(b64(fragment)));
    if (!reply.startsWith(QLatin1String("OK "))) {
        qWarning() << "SandboxServer::statementCount:" << reply;
        return -1;
    }
    bool ok = false;
    // A reply "OK 7" gives 7; anything after "OK " that is not an integer gives -1.
    const int n = reply.mid(3).trimmed().toInt(&ok);
    return ok ? n : -1;
}

bool SandboxServer::execSqlite(const QString &database, const QString &sql)
{
    // Database and SQL are each Base64-encoded and joined by one blank, so neither can run into
    // the other.
    const QString reply = control(QStringLiteral("exec ") + QString::fromLatin1(b64(database)) + QLatin1Char(' ')
                                  + QString::fromLatin1(b64(sql)));
    if (!reply.startsWith(QLatin1String("OK")))
        qWarning() << "SandboxServer::execSqlite:" << reply;
    return reply.startsWith(QLatin1String("OK"));
}

} // namespace qmr::test
