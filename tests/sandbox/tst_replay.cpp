// Inputs the fuzzers found troublesome, replayed through a real sandbox session
// over a socket pair: each must be answered and the session must end by itself.
#include "sandbox/ServerState.h"
#include "sandbox/Session.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

// Runs one sandbox session per recorded input and fails any session that does not return within 20
// seconds.
class TestFuzzReplay : public QObject {
    Q_OBJECT

private slots:
    // Adds one row per file in fuzz/sandbox-findings, named after the file. A missing or empty
    // directory gives no rows and skips the test, so it never passes with nothing run.
    void sessionEnds_data()
    {
        QTest::addColumn<QString>("file");
        const QDir dir(qmr::test::sourceDir() + QStringLiteral("/fuzz/sandbox-findings"));
        for (const QString &name : dir.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
        if (dir.entryList(QDir::Files).isEmpty())
            QSKIP("no recorded findings");
    }
    void sessionEnds()
    {
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray input = f.readAll();

        // Each row gets a fresh temporary server state with a fuzz login and a master database, so
        // one input cannot affect the next.
        QTemporaryDir dir;
        qmr::sandbox::ServerState state(dir.path());
        state.addLogin(QStringLiteral("fuzz"), QStringLiteral("fuzz"));
        QString error;
        state.createDatabase(QStringLiteral("master"), &error);

        int fds[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // The feeder writes the whole input, then half-closes its end so the session reads end of
        // input. It then drains every reply, so the session never blocks on a full socket buffer.
        std::thread feeder([fd = fds[1], &input] {
            qsizetype sent = 0;
            while (sent < input.size()) {
                const ssize_t n = ::send(fd, input.constData() + sent, size_t(input.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ::shutdown(fd, SHUT_WR);
            char sink[4096];
            while (::read(fd, sink, sizeof sink) > 0) {
            }
        });
        // Wrapping the session in a packaged task gives a future whose wait can time out, which a
        // plain join cannot.
        std::packaged_task<void()> task([&] {
            qmr::sandbox::ServerOptions options;
            qmr::sandbox::Session session(fds[0], state, options);
            session.run();
        });
        std::future<void> finished = task.get_future();
        std::thread runner(std::move(task));
        const bool ended = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!ended) {
            // A session that spins cannot be stopped from here; leave the process to end the test.
            runner.detach();
            feeder.detach();
            QFAIL("the session did not end within 20 s");
        }
        // Shutting down the session's end lets the feeder's drain loop see end of stream, so
        // feeder.join cannot hang even if the session left its socket open.
        runner.join();
        ::shutdown(fds[0], SHUT_RDWR);
        feeder.join();
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_replay.moc"
