// --check --prometheus replaces only a regular file: at a link, a FIFO, a
// socket, a folder or a device it prints its error line, exits 2 and leaves
// the thing as it was (run as root, it once replaced /dev/null with a file of
// metrics).

#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

class TestMetrics : public QObject {
    Q_OBJECT
private slots:
    void onlyRegularFileIsReplaced_data();
    void onlyRegularFileIsReplaced();
};

void TestMetrics::onlyRegularFileIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: written
    QTest::newRow("regular file") << "file"
                                  << "";
    QTest::newRow("link") << "link"
                          << "It is a symbolic link to \"%1\"; a link is never replaced or written through";
    QTest::newRow("FIFO") << "fifo"
                          << "It is a FIFO (named pipe), not a regular file; only regular files are replaced";
    QTest::newRow("socket") << "socket"
                            << "It is a socket, not a regular file; only regular files are replaced";
    QTest::newRow("folder") << "folder"
                            << "It is a directory, not a regular file; only regular files are replaced";
    QTest::newRow("character device")
        << "device"
        << "It is a character device, not a regular file; only regular files are replaced";
}

void TestMetrics::onlyRegularFileIsReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    // A settings file that stores no connection: the check itself exits 1.
    const QString settings = scratch.path() + QStringLiteral("/c/Program Files/Common Files/Microsoft Shared/MSHelp16");
    QVERIFY(QDir().mkpath(settings));
    QFile file(settings + QStringLiteral("/MSHelp16.cnf"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[System]\r\nFormat=A\r\n") > 0);
    file.close();

    const QString metrics = scratch.filePath(QStringLiteral("quorvex.prom"));
    const QByteArray name = QFile::encodeName(metrics);
    const QString pointee = scratch.filePath(QStringLiteral("elsewhere.prom"));
    int listening = -1;
    if (kind == u"link") {
        QFile other(pointee);
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("old figures\n") > 0);
        QVERIFY(::symlink(QFile::encodeName(pointee).constData(), name.constData()) == 0);
    } else if (kind == u"fifo") {
        QVERIFY(::mkfifo(name.constData(), 0644) == 0);
    } else if (kind == u"socket") {
        listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QVERIFY(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(metrics));
    } else if (kind == u"device" && ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        QSKIP("making a device needs root");
    }
    struct stat before {};
    (void)::lstat(name.constData(), &before);

    const qmr::test::ProgramRun run =
        qmr::test::RunConsoleProgram({QStringLiteral("--drive-c"), scratch.filePath(QStringLiteral("c")),
                                      QStringLiteral("--check"), QStringLiteral("--prometheus"), metrics},
                                     60000);
    if (listening >= 0)
        ::close(listening);

    const QStringList left =
        QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(left.filter(QStringLiteral(".quorvex.prom.")).isEmpty(), qPrintable(left.join(u' ')));
    if (reason.isEmpty()) {
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QFile written(metrics);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("quorvex_registration_check_exit_code 1\n"));
        return;
    }
    QCOMPARE(run.code, 2);
    if (reason.contains(QStringLiteral("%1")))
        reason = reason.arg(pointee);
    QVERIFY2(
        run.err.contains(QStringLiteral("quorvex-registration: %1: cannot be written (%2)\n").arg(metrics, reason)),
        qPrintable(run.err));
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    if (kind == u"link") {
        QFile other(pointee);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("old figures\n"));
    }
}

QTEST_GUILESS_MAIN(TestMetrics)
#include "tst_metrics.moc"
