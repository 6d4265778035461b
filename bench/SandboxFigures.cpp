// The sandbox server under hostile clients: the whole process's peak resident
// memory (VmHWM in /proc) while one client leaves a 2,000,000-row result unread
// and while a hundred send 15 MB requests at once, and how long a real client
// (the FreeTDS ODBC driver) takes to log in and run a statement while 200
// sockets trickle their pre-log-in bytes. Each figure has a sandbox of its own,
// so that VmHWM is that figure's peak.

#include "SandboxFigures.h"

#include "BareOdbc.h"
#include "support/SandboxServer.h"
#include "tests/sandbox/RawTdsClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>

namespace qmr::bench {

namespace {

using test::SandboxServer;
using namespace test::rawtds;

// The same rows as the console's own figures would not make: 2,000,000 of about 220 bytes on the
// wire (a BIGINT and a 105-character text), computed by SQLite as they are read.
const QString TwoMillionRows =
    QStringLiteral("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) "
                   "SELECT i AS Number, 'row ' + CAST(i AS nvarchar(10)) + ' %1' AS Label FROM n")
        .arg(QString(90, QLatin1Char('x')));

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

double mib(qint64 kib)
{
    return double(kib) / 1024.0;
}

// One line of /proc/PID/status in KiB (VmHWM: the peak resident memory so far).
qint64 statusKiB(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct Sandbox {
    SandboxServer server;
    qint64 pid = 0;
    explicit Sandbox(const QStringList &args = {})
    {
        require(server.start(args), "sandbox did not start");
        pid = server.control(QStringLiteral("pid")).section(QLatin1Char(' '), 1).toLongLong();
        require(pid > 0, "sandbox pid");
    }
    qint64 peakKiB() const { return statusKiB(pid, "VmHWM:"); }
};

int logIn(const SandboxServer &s)
{
    const int fd = rawConnect(s.port());
    require(fd >= 0
                && sendAll(fd,
                           packet(0x10,
                                  login7Payload(QStringLiteral("QVXCommon"), SandboxServer::user(),
                                                SandboxServer::password())))
                && replyMessage(fd, 5000).contains(char(0xAD)),
            "raw log-in");
    return fd;
}

// The row count of a reply's last DONE.
quint64 doneCount(const QByteArray &reply)
{
    quint64 n = 0;
    for (int i = 7; i >= 0; --i)
        n = (n << 8) | uint8_t(reply[reply.size() - 8 + i]);
    return n;
}

void unreadResult()
{
    Sandbox s;
    const int fd = logIn(s.server);
    const qint64 idle = s.peakKiB();
    QElapsedTimer t;
    t.start();
    require(sendAll(fd, batchRequest(TwoMillionRows)), "query sent");
    pollfd pfd{fd, POLLIN, 0};
    require(::poll(&pfd, 1, 60000) == 1, "rows begin to arrive");
    const qint64 firstMs = t.elapsed();
    QThread::sleep(10);
    const qint64 unread = s.peakKiB();
    std::printf("sandbox: 2,000,000 rows (~220 B) left unread 10 s    peak %7.1f MiB, %6.1f MiB above idle "
                "(first row after %lld ms)   target <300 MiB, <64 MiB above idle\n",
                mib(unread), mib(unread - idle), firstMs);
    std::fflush(stdout);
    t.restart();
    const QByteArray reply = replyMessage(fd, 600000);
    require(!reply.isEmpty() && doneCount(reply) == 2000000, "the whole result");
    const qint64 read = s.peakKiB();
    std::printf("sandbox: the same 2,000,000 rows then read whole      peak %7.1f MiB, %6.1f MiB above idle "
                "(%.0f MB in %.1f s)\n",
                mib(read), mib(read - idle), double(reply.size()) / 1e6, double(t.elapsed()) / 1000.0);
    std::fflush(stdout);
    ::close(fd);
}

// A hundred logged-in clients send a 15 MB request each at the same moment and wait for the answer.
void requestFlood(const QString &what, const QString &sql)
{
    Sandbox s({QStringLiteral("--max-connections"), QStringLiteral("200")});
    std::vector<int> fds;
    for (int i = 0; i < 100; ++i)
        fds.push_back(logIn(s.server));
    const qint64 idle = s.peakKiB();
    const QByteArray request = batchRequest(sql);
    std::atomic<int> refused{0}, answered{0}, silent{0};
    std::vector<std::thread> clients;
    QElapsedTimer t;
    t.start();
    for (int fd : fds)
        clients.emplace_back([&, fd] {
            if (!sendAll(fd, request))
                return;
            const QByteArray reply = replyMessage(fd, 600000);
            ++(reply.isEmpty() ? silent : hasError(reply, 701) ? refused : answered);
        });
    for (std::thread &c : clients)
        c.join();
    const qint64 peak = s.peakKiB();
    for (int fd : fds)
        ::close(fd);
    const int after = logIn(s.server);
    require(sendAll(after, batchRequest(QStringLiteral("SELECT 'still' AS Here"))), "query after the flood");
    const bool serving = replyMessage(after, 10000).contains(utf16(QStringLiteral("still")));
    ::close(after);
    std::printf("sandbox: 100 x 15 MB %-31s peak %7.1f MiB, %6.1f MiB above idle (%d ran, %d error 701, "
                "%d unanswered, %.1f s, %s)   bound 64 + 96 MiB above idle\n",
                qPrintable(what), mib(peak), mib(peak - idle), int(answered), int(refused), int(silent),
                double(t.elapsed()) / 1000.0, serving ? "serving after" : "NOT SERVING AFTER");
    std::fflush(stdout);
}

// 200 sockets that connect, send a byte of a PRELOGIN every 50 ms and reconnect as soon as the
// server closes them, while a real client logs in and runs a statement now and then.
void tricklingClients(int scale)
{
    Sandbox s;
    std::atomic<bool> stop{false};
    std::atomic<int> connects{0};
    std::thread trickle([&] {
        std::vector<int> fds(200, -1);
        std::vector<int> sent(200, 0);
        while (!stop) {
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] < 0) {
                    fds[i] = rawConnect(s.server.port());
                    sent[i] = 0;
                    ++connects;
                    if (fds[i] < 0)
                        continue;
                    ::fcntl(fds[i], F_SETFL, O_NONBLOCK);
                }
                char buf[256];
                const ssize_t got = ::recv(fds[i], buf, sizeof buf, 0);
                const char byte = sent[i] == 0 ? char(0x12) : 'A';
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    || ::send(fds[i], &byte, 1, MSG_NOSIGNAL) != 1) {
                    ::close(fds[i]);
                    fds[i] = -1;
                    continue;
                }
                ++sent[i];
            }
            QThread::msleep(50);
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    });
    QThread::sleep(2);
    const std::u16string cs = s.server.odbcConnectionString(QStringLiteral("QVXCommon")).toStdU16String();
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < 5 * scale; ++i) {
        BareOdbc client;
        QElapsedTimer t;
        t.start();
        const bool in = client.connect(cs) && client.fetchAll(u"SELECT 'in' AS State") == 1;
        ms.push_back(double(t.elapsed()));
        failed += in ? 0 : 1;
        client.disconnect();
        QThread::msleep(500);
    }
    stop = true;
    trickle.join();
    std::sort(ms.begin(), ms.end());
    std::printf("sandbox: ODBC log-in + statement, 200 trickling     median %7.0f ms, max %6.0f ms over %zu "
                "(%d failed; %d trickling connections made)   target <2000 ms\n",
                ms[ms.size() / 2], ms.back(), ms.size(), failed, int(connects));
    std::fflush(stdout);
}

// What running one statement of each shape takes, on a sandbox whose budget lets everything run:
// its peak above idle per byte of the request's text, or per token for the densest statements. The
// working memory the sandbox charges a statement with (sandbox/Session.cpp) comes from these.
void statementShapes()
{
    struct Shape {
        const char *name;
        QString sql;
        qint64 tokens; // 0: a figure per byte of text
    };
    const int n = 128 * 1024; // the dense lists: 512 Ki characters (1 MB of text) each
    const QString literal(2 * 1024 * 1024, QLatin1Char('b')); // 4 MB of text
    const std::vector<Shape> shapes = {
        {"literal sent back", QStringLiteral("SELECT '%1' AS V").arg(literal), 0},
        {"literal measured", QStringLiteral("SELECT LEN('%1') AS V").arg(literal), 0},
        {"IN list of numbers",
         QStringLiteral("SELECT 1 AS V WHERE 1 IN (%1)")
             .arg(QStringList(2 * n, QStringLiteral("1")).join(QLatin1Char(','))),
         4 * n},
        {"IN list of strings",
         QStringLiteral("SELECT 1 AS V WHERE 'a' IN (%1)")
             .arg(QStringList(n, QStringLiteral("'a'")).join(QLatin1Char(','))),
         2 * n},
        {"VALUES list",
         QStringLiteral("INSERT INTO Shapes (a) VALUES %1")
             .arg(QStringList(n, QStringLiteral("(1)")).join(QLatin1Char(','))),
         4 * n},
        {"select list of constants",
         QStringLiteral("SELECT %1").arg(QStringList(2 * n, QStringLiteral("1")).join(QLatin1Char(','))), 4 * n},
    };
    for (const Shape &shape : shapes) {
        Sandbox s({QStringLiteral("--max-pending-bytes"), QStringLiteral("8589934592"),
                   QStringLiteral("--max-request-bytes"), QStringLiteral("104857600")});
        require(s.server.execSqlite(QStringLiteral("QVXCommon"), QStringLiteral("CREATE TABLE Shapes (a INT)")),
                "table");
        const int fd = logIn(s.server);
        const qint64 idle = s.peakKiB();
        require(sendAll(fd, batchRequest(shape.sql)) && !replyMessage(fd, 120000).isEmpty(), "statement answered");
        const double above = double(s.peakKiB() - idle) * 1024.0;
        const double text = double(shape.sql.size()) * 2;
        if (shape.tokens > 0)
            std::printf("sandbox: one statement, %-26s %8.0f bytes a token (%.1f MiB above idle, %lld tokens)\n",
                        shape.name, above / double(shape.tokens), above / 1048576.0, shape.tokens);
        else
            std::printf(
                "sandbox: one statement, %-26s %8.1f bytes a byte of text (%.1f MiB above idle, %.1f MB of text, "
                "the request itself counted)\n",
                shape.name, above / text, above / 1048576.0, text / 1e6);
        std::fflush(stdout);
        ::close(fd);
    }
}

} // namespace

void SandboxFigures(int scale)
{
    statementShapes();
    unreadResult();
    requestFlood(QStringLiteral("one-statement requests"),
                 QStringLiteral("SELECT LEN('%1') AS N").arg(QString(15 * 1024 * 1024 / 2 - 64, QLatin1Char('b'))));
    requestFlood(QStringLiteral("batches of small statements"),
                 QStringLiteral("SELECT 1 AS N;").repeated(15 * 1024 * 1024 / 2 / 14 - 8));
    tricklingClients(scale);
}

} // namespace qmr::bench
