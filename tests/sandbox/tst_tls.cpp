// Encryption as SQL Server offers it (--tls) and forces it (--force-encryption), through FreeTDS's
// tsql and through the console's own ODBC client. Every connection goes through a small loopback
// proxy in the test that keeps what the client sent, so the test can tell what crossed in clear:
// the password never does once the server offers encryption, and with the whole session encrypted
// not even the statements do.

#include "db/OdbcClient.h"
#include "support/SandboxServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using qmr::test::SandboxServer;

namespace {

// Forwards loopback connections to the sandbox and records the client-to-server bytes.
class RecordingProxy {
public:
    // Binds to port 0 on loopback, so the kernel picks a free port, which getsockname then reads
    // back. If any of the socket, bind, listen or getsockname steps fails, port_ stays 0; callers
    // check port() > 0 before using the proxy.
    explicit RecordingProxy(int targetPort) : target_(targetPort)
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0 && ::listen(listenFd_, 8) == 0
            && ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
        // The thread starts only after listenFd_ and port_ are set, because serve() reads
        // listenFd_ from its first poll onwards.
        thread_ = std::thread([this] { serve(); });
    }
    // Setting stop_ ends serve() within one 50 ms poll timeout, so join returns promptly. The
    // listening socket is closed only after the thread has stopped polling it.
    ~RecordingProxy()
    {
        stop_ = true;
        thread_.join();
        ::close(listenFd_);
    }
    RecordingProxy(const RecordingProxy &) = delete;
    RecordingProxy &operator=(const RecordingProxy &) = delete;

    int port() const { return port_; }
    // Returns a copy taken under the lock, because serve() may still be appending to sent_ on the
    // proxy thread.
    QByteArray sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    // A single-threaded poll loop that relays both directions of every accepted connection. It
    // records only the bytes going from client to server.
    void serve()
    {
        struct Pair {
            int client;
            int server;
        };
        std::vector<Pair> pairs;
        while (!stop_) {
            // The pollfd layout is fixed: index 0 is the listener, and pair i sits at 1 + 2i
            // (client) and 2 + 2i (server). The relay loop below relies on this layout when it
            // indexes fds.
            std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            // The 50 ms timeout makes the loop recheck stop_ regularly. A poll error is treated
            // like a timeout and simply retried.
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            // A new connection is handled alone, and the loop restarts so the fds array is rebuilt
            // with the new pair. Data waiting on other sockets is reported again by the next poll,
            // because poll is level-triggered.
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in addr{};
                addr.sin_family = AF_INET;
                addr.sin_port = htons(uint16_t(target_));
                addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                // The upstream connect is a blocking call to the sandbox on the same host. If
                // accept or connect fails, both sockets are closed and nothing is relayed for that
                // client.
                if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0) {
                    pairs.push_back({client, server});
                } else {
                    ::close(client);
                    ::close(server);
                }
                continue;
            }
            for (size_t i = 0; i < pairs.size(); ++i) {
                bool closed = false;
                // Side 0 is the client socket and side 1 is the server socket, matching the order
                // in which they were pushed into fds.
                for (int side = 0; side < 2 && !closed; ++side) {
                    const pollfd &f = fds[1 + 2 * i + size_t(side)];
                    // POLLHUP and POLLERR are also read, so that recv returns 0 or -1 and the pair
                    // is closed instead of being polled forever.
                    if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    char buf[16384];
                    const ssize_t n = ::recv(f.fd, buf, sizeof(buf), 0);
                    if (n <= 0) {
                        closed = true;
                        break;
                    }
                    // Only the client's bytes are kept. These are what the test searches for a
                    // password or a statement that crossed the wire in clear.
                    if (side == 0) {
                        std::lock_guard lock(mutex_);
                        sent_.append(buf, n);
                    }
                    ::send(side == 0 ? pairs[i].server : pairs[i].client, buf, size_t(n), MSG_NOSIGNAL);
                }
                // After an erase, the fds indices of the later pairs no longer match pairs, so the
                // loop stops here. Their pending events come back on the next poll.
                if (closed) {
                    ::close(pairs[i].client);
                    ::close(pairs[i].server);
                    pairs.erase(pairs.begin() + long(i));
                    break;
                }
            }
        }
        for (const Pair &p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    }

    // target_ is the sandbox port to relay to; port_ is the proxy's own listening port, or 0 if
    // setup failed.
    int target_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards sent_, which the proxy thread writes and the test thread reads through sent().
    mutable std::mutex mutex_;
    QByteArray sent_;
};

// Copies the raw UTF-16 code units in host byte order, so the result is s.size() * 2 bytes long.
// On a little-endian host, "ab" becomes 61 00 62 00, the same layout TDS uses for text.
QByteArray utf16(const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); }

// The password as LOGIN7 carries it: UTF-16, every byte nibble-swapped and XOR-ed with 0xA5.
QByteArray scrambled(const QString &password)
{
    // Scrambles each byte by swapping its nibbles and then XOR-ing with 0xA5. For example, 0x61
    // becomes 0x16 after the swap and then 0xB3, while a zero high byte becomes 0xA5.
    QByteArray b = utf16(password);
    for (char &c : b) {
        const auto x = uint8_t(c);
        c = char(uint8_t(((x << 4) | (x >> 4)) ^ 0xA5));
    }
    return b;
}

} // namespace

class TestSandboxTls : public QObject {
    Q_OBJECT

private:
    // Holds the generated freetds.conf files and the certificate pair for as long as the test
    // object lives. The certificate is created by the first row that needs it and reused by any
    // later one.
    QTemporaryDir confDir_;

    // A freetds.conf whose global "encryption" setting tsql then uses.
    QString freetdsConf(const QString &encryption)
    {
        // The file is named after the encryption value, so rows that share a value rewrite the
        // same file. The path is returned even when the file could not be opened.
        const QString path = confDir_.filePath(encryption + QStringLiteral(".conf"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("[global]\n\tencryption = %1\n").arg(encryption).toUtf8());
        return path;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tsql")).isEmpty())
            QSKIP("tsql (freetds-bin) is needed");
        QVERIFY(confDir_.isValid());
    }

    // Each row gives the server flags, the client's freetds.conf encryption setting and three
    // expectations. These are whether the marker row comes back, whether the scrambled LOGIN7
    // password is visible on the wire, and whether the statement text is visible.
    void tsqlWithEncryption_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("clientEncryption"); // freetds.conf: request (default), require, off
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("passwordInClear");
        QTest::addColumn<bool>("statementInClear");
        const QStringList offer{QStringLiteral("--tls")};
        const QStringList force{QStringLiteral("--tls"), QStringLiteral("--force-encryption")};
        QTest::newRow("no encryption offered: the log-in crosses in clear") << QStringList{} << "request" << true << true << true;
        QTest::newRow("offered, client does not insist: log-in only") << offer << "request" << true << false << true;
        QTest::newRow("offered, client requires it: whole session") << offer << "require" << true << false << false;
        QTest::newRow("offered, client refuses it: nothing encrypted") << offer << "off" << true << true << true;
        QTest::newRow("forced: whole session") << force << "request" << true << false << false;
        QTest::newRow("forced, client refuses it: no log-in") << force << "off" << false << false << false;
        QTest::newRow("certificate and key from files") << QStringList{QStringLiteral("--tls"), QStringLiteral("--tls-cert"), QStringLiteral("@cert"),
                                                                       QStringLiteral("--tls-key"), QStringLiteral("@key")}
                                                        << "require" << true << false << false;
    }
    void tsqlWithEncryption()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, clientEncryption);
        QFETCH(bool, connects);
        QFETCH(bool, passwordInClear);
        QFETCH(bool, statementInClear);
        if (serverArgs.contains(QStringLiteral("@cert"))) {
            const QString cert = confDir_.filePath(QStringLiteral("cert.pem")), key = confDir_.filePath(QStringLiteral("key.pem"));
            if (!QFile::exists(cert)) {
                if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
                    QSKIP("openssl is needed to make a certificate");
                QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                           {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                            QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("2")}),
                         0);
            }
            serverArgs.replaceInStrings(QStringLiteral("@cert"), cert);
            serverArgs.replaceInStrings(QStringLiteral("@key"), key);
        }
        SandboxServer server;
        QVERIFY(server.start(serverArgs));
        // The proxy is created only after the server has started, so that server.port() is known.
        // tsql is pointed at the proxy port, never at the server directly.
        RecordingProxy proxy(server.port());
        QVERIFY(proxy.port() > 0);
        const QString marker = QStringLiteral("tls-marker-4711");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TDSVER selects TDS 7.4, and FREETDSCONF makes tsql read the generated file with this
        // row's encryption setting.
        env.insert(QStringLiteral("TDSVER"), QStringLiteral("7.4"));
        env.insert(QStringLiteral("FREETDSCONF"), freetdsConf(clientEncryption));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("tsql"), {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(proxy.port()),
                                         QStringLiteral("-U"), SandboxServer::user(), QStringLiteral("-P"), SandboxServer::password(),
                                         QStringLiteral("-D"), QStringLiteral("QVXCommon"), QStringLiteral("-o"), QStringLiteral("q")});
        // The batch goes to tsql on stdin. Closing the write channel gives tsql end of input after
        // exit, so waitForFinished does not depend on tsql waiting for more.
        p.write(QStringLiteral("SELECT '%1' AS Marker, DB_NAME() AS Db\ngo\nexit\n").arg(marker).toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        // With -o q, a returned row shows the marker and the database name separated by a tab.
        // That pair appears only if the log-in and the query both succeeded.
        QCOMPARE(out.contains(marker + QStringLiteral("\tQVXCommon")), connects);
        const QByteArray sent = proxy.sent();
        // A non-empty capture proves that tsql's traffic actually went through the proxy, so the
        // negative checks below mean something.
        QVERIFY(sent.size() > 0);
        // The scrambled form shows up only when LOGIN7 crossed outside TLS.
        QCOMPARE(sent.contains(scrambled(SandboxServer::password())), passwordInClear);
        QVERIFY(!sent.contains(utf16(SandboxServer::password()))); // never plain, even unencrypted
        // The marker is searched for as UTF-16, the form the SQL batch carries. A session that
        // never connected sent no statement at all, hence the AND.
        QCOMPARE(sent.contains(utf16(marker)), statementInClear && connects);
    }

    // The console's own client (FreeTDS driver, its default "request" encryption) against a server
    // that offers encryption and one that forces it.
    void odbcClientWithEncryption_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<bool>("statementInClear");
        QTest::newRow("offered: log-in only") << QStringList{QStringLiteral("--tls")} << true;
        QTest::newRow("forced: whole session") << QStringList{QStringLiteral("--tls"), QStringLiteral("--force-encryption")} << false;
    }
    void odbcClientWithEncryption()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(bool, statementInClear);
        SandboxServer server;
        QVERIFY(server.start(serverArgs));
        RecordingProxy proxy(server.port());
        // Uses the FreeTDS ODBC driver with a host,port server string aimed at the proxy, so this
        // client's traffic is recorded the same way as tsql's.
        qmr::OdbcConnection connection(QStringLiteral("FreeTDS"));
        qmr::SqlConnectParams params;
        params.server = QStringLiteral("127.0.0.1,%1").arg(proxy.port());
        params.database = QStringLiteral("QVXCompany01");
        params.user = SandboxServer::user();
        params.password = SandboxServer::password();
        const QString marker = QStringLiteral("odbc-marker-0815");
        // A SqlError from connect or query becomes a test failure that shows the driver's error
        // text.
        try {
            connection.connect(params);
            auto rows = connection.open(QStringLiteral("SELECT '%1' AS Marker, [WHName] FROM SYSWH WHERE [WH] = 'HO1'").arg(marker));
            QVERIFY(rows->next());
            QCOMPARE(rows->value(0).toString(), marker);
            QCOMPARE(rows->value(1).toString(), QStringLiteral("Head Office Main Store"));
            connection.close();
        } catch (const qmr::SqlError &e) {
            QFAIL(qPrintable(e.text()));
        }
        const QByteArray sent = proxy.sent();
        // Both rows expect the password to stay hidden, since the server offers encryption in each
        // case and this client accepts it. Only the statement's visibility differs between the
        // rows.
        QVERIFY(!sent.contains(scrambled(SandboxServer::password())));
        QCOMPARE(sent.contains(utf16(marker)), statementInClear);
    }
};

QTEST_GUILESS_MAIN(TestSandboxTls)
#include "tst_tls.moc"
