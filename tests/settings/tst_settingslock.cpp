// One writer of the settings file at a time. Two processes that each read the
// file, change a key of their own and write it back, over and over, keep
// every change when each holds the settings folder's lock around that
// read-change-write. The lock makes a missing settings folder first, so that
// every writer locks the same folder; a writer held up past the bound says so;
// where no settings folder can be, nothing is locked and the writer reports
// its usual failure.

#include "core/WorkstationSettings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace qmr;

namespace {

const QString Shared = QStringLiteral("/Program Files/Common Files/Microsoft Shared");

// One writer's loop: under the lock, read the file, check that the key it
// wrote last time is still there, write the next value. Returns how many of
// its earlier changes it found lost, or 100 + the round where it failed.
int readChangeWrite(const QString &driveC, int writer, int rounds, int startFd)
{
    char go = 0;
    if (::read(startFd, &go, 1) != 1)
        return 99;
    int lost = 0;
    const QString tag = QStringLiteral("writer%1-").arg(writer);
    for (int i = 0; i < rounds; ++i) {
        try {
            SettingsFolderLock lock(driveC);
            WorkstationSettings record;
            ReadSettingsFile(driveC, record);
            QString &mine = writer == 0 ? record.AltPrinter1 : record.AltPrinter2;
            if (i > 0 && mine != tag + QString::number(i - 1))
                ++lost;
            mine = tag + QString::number(i);
            if (!WriteRegistry(driveC, SettingsPage(), record))
                return 100 + qMin(i, 100);
        } catch (const SettingsFileError &) {
            return 100 + qMin(i, 100);
        }
        // A pause between rounds, as between two registrations: a writer
        // that took the lock again at once would keep the other one out.
        ::usleep(2000);
    }
    return qMin(lost, 99);
}

} // namespace

class TestSettingsLock : public QObject {
    Q_OBJECT
private slots:
    void twoWritersKeepEveryChange();
    void missingFolderIsMadeAndLocked();
    void nothingToLockWithoutSettingsFolder_data();
    void nothingToLockWithoutSettingsFolder();
};

void TestSettingsLock::twoWritersKeepEveryChange()
{
    constexpr int Rounds = 150;
    QTemporaryDir drive;
    QVERIFY(QDir().mkpath(drive.path() + Shared));
    int start[2];
    QCOMPARE(::pipe(start), 0);
    QList<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(start[1]);
            ::_exit(readChangeWrite(drive.path(), w, Rounds, start[0]));
        }
        writers.append(child);
    }
    ::close(start[0]);
    QCOMPARE(::write(start[1], "gg", 2), ssize_t(2)); // both at once
    ::close(start[1]);
    QList<int> results;
    for (const pid_t child : writers) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        results.append(WEXITSTATUS(status));
    }

    // No writer failed, none found a change of its own lost, and the file
    // holds the last change of each.
    QCOMPARE(results, (QList<int>{0, 0}));
    WorkstationSettings record;
    QVERIFY(ReadSettingsFile(drive.path(), record));
    QCOMPARE(record.AltPrinter1, QStringLiteral("writer0-%1").arg(Rounds - 1));
    QCOMPARE(record.AltPrinter2, QStringLiteral("writer1-%1").arg(Rounds - 1));
}

void TestSettingsLock::missingFolderIsMadeAndLocked()
{
    QTemporaryDir drive;
    QVERIFY(QDir().mkpath(drive.path() + Shared));
    const QString folder = drive.path() + Shared + QStringLiteral("/MSHelp16");

    const SettingsFolderLock lock(drive.path());
    QVERIFY(lock.held());
    QVERIFY(QFileInfo(folder).isDir());

    // Another process's writer waits for it, and gives up past its bound
    // (here 0.3 s) with a text that names the file and says why.
    int report[2];
    QCOMPARE(::pipe(report), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(report[0]);
        QByteArray text = "held";
        try {
            const SettingsFolderLock other(drive.path(), 300);
        } catch (const SettingsFileError &e) {
            text = e.text().toUtf8();
        }
        (void)!::write(report[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(QString::fromUtf8(text),
             QStringLiteral("Cannot write file \"%1/MSHelp16.cnf\". Another program has been writing in the folder "
                            "\"%1\" for 0.3 s; try again when it has finished.")
                 .arg(folder));

    // The writer under the lock nests in it.
    WorkstationSettings record;
    record.AltPrinter1 = QStringLiteral("Bar");
    QVERIFY(WriteRegistry(drive.path(), SettingsPage(), record));
    WorkstationSettings back;
    QVERIFY(ReadSettingsFile(drive.path(), back));
    QCOMPARE(back.AltPrinter1, QStringLiteral("Bar"));
}

void TestSettingsLock::nothingToLockWithoutSettingsFolder_data()
{
    QTest::addColumn<QString>("folders");
    QTest::newRow("no Program Files") << QString();
    QTest::newRow("no Common Files\\Microsoft Shared") << QStringLiteral("/Program Files/Common Files");
}

void TestSettingsLock::nothingToLockWithoutSettingsFolder()
{
    QFETCH(QString, folders);
    QTemporaryDir drive;
    if (!folders.isEmpty())
        QVERIFY(QDir().mkpath(drive.path() + folders));
    const QStringList before = QDir(drive.path() + folders).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const SettingsFolderLock lock(drive.path());

    QVERIFY(!lock.held());
    QCOMPARE(QDir(drive.path() + folders).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

QTEST_GUILESS_MAIN(TestSettingsLock)
#include "tst_settingslock.moc"
