// --check --prometheus replaces only a regular file: at a link, a FIFO, a
// socket, a folder or a device it prints its error line, exits 2 and leaves
// the thing as it was (run as root, it once replaced /dev/null with a file of
// metrics).

#include "support/NonRegularFile.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

// Runs the program's --check --prometheus once for each row of onlyRegularFileIsReplaced_data,
// each time in a new scratch folder. It checks both the outcome and what stands at the metrics
// path afterwards.
class TestMetrics : public QObject {
    Q_OBJECT
private slots:
    void onlyRegularFileIsReplaced_data();
    void onlyRegularFileIsReplaced();
};

void TestMetrics::onlyRegularFileIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    // An empty reason means the file is written and the check's own exit code is kept. A %1 in the
    // reason is replaced with the link's target path before the error line is matched.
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
    // Left empty in the regular file case, so nothing stands at the path and the program creates
    // the file. For every other kind the planted thing exists before the run starts.
    std::optional<qmr::test::NonRegularFile> planted;
    if (kind != u"file") {
        planted.emplace(kind, metrics, pointee, "old figures\n");
        if (planted->needsRoot())
            QSKIP("making a device needs root");
        QVERIFY2(planted->error().isEmpty(), qPrintable(planted->error()));
    }
    // The result is ignored because in the regular file case nothing exists at the path yet.
    // before is compared only in the refused cases.
    struct stat before {};
    (void)::lstat(name.constData(), &before);

    const qmr::test::ProgramRun run =
        qmr::test::RunConsoleProgram({QStringLiteral("--drive-c"), scratch.filePath(QStringLiteral("c")),
                                      QStringLiteral("--check"), QStringLiteral("--prometheus"), metrics},
                                     60000);
    planted.reset();

    const QStringList left =
        QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Checked before the two outcomes split, so a refused run must leave no such entry behind
    // either.
    QVERIFY2(left.filter(QStringLiteral(".quorvex.prom.")).isEmpty(), qPrintable(left.join(u' ')));
    if (reason.isEmpty()) {
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QFile written(metrics);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("quorvex_registration_check_exit_code 1\n"));
        return;
    }
    // A refused run exits 2 rather than the check's 1, with one error line naming the path and the
    // reason.
    QCOMPARE(run.code, 2);
    if (reason.contains(QStringLiteral("%1")))
        reason = reason.arg(pointee);
    QVERIFY2(
        run.err.contains(QStringLiteral("quorvex-registration: %1: cannot be written (%2)\n").arg(metrics, reason)),
        qPrintable(run.err));
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // The same mode and inode from lstat show the thing at the path is still the one planted, not
    // a new file put in its place.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    if (kind == u"link") {
        // For the link, the file it points to still holds the planted figures, so nothing was
        // written through the link.
        QFile other(pointee);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("old figures\n"));
    }
}

QTEST_GUILESS_MAIN(TestMetrics)
#include "tst_metrics.moc"
