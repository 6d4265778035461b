// Save interrupted by a crash: a child process writes the settings file and is
// killed (SIGKILL, as a power cut stops it: no clean-up runs) right after each
// step of the write. Whatever step it reached, the folder must hold the old
// file or the new one byte for byte, and the reader must see exactly that.

#include "settings/SettingsFile.h"
#include "core/WorkstationSettings.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace qmr;

namespace {

const QString Folder = QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
// Small enough that the file takes several write() calls.
constexpr qsizetype WriteChunk = 300;

SettingsPage newPage()
{
    SettingsPage p;
    p.sFormat = QStringLiteral("A");
    p.sCmnConnector = QStringLiteral("MSOLEDBSQL");
    p.edCommonHost = QStringLiteral("new-host");
    p.edCommonUser = QStringLiteral("sa");
    p.edCommonPswd = QStringLiteral("n3w-Pa55");
    p.edCommonDBName = QStringLiteral("QVXCommon");
    p.edTillHost = QStringLiteral("till,1433");
    p.edKestrix = QStringLiteral("7");
    return p;
}

// The record's part of the new file (the record cannot be copied: one per process).
const WorkstationSettings &newRecord()
{
    static WorkstationSettings r;
    r.DeviceIni = QStringLiteral("init=1");
    r.BDDeviceName = QStringLiteral("Digital Persona Biometic Device (U4500)");
    return r;
}

// The old file: a different, longer layout, so that any mix of old and new
// bytes shows.
QByteArray oldFile()
{
    QByteArray bytes("[Common]\r\nHost=old-host\r\nPswd=old-secret\r\n");
    for (int i = 0; i < 60; ++i)
        bytes += "; padding line that the new file does not have " + QByteArray::number(i) + "\r\n";
    return bytes;
}

QByteArray fileBytes(const QString &path, bool *exists)
{
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    return *exists ? f.readAll() : QByteArray();
}

// Counts the steps of one write of the new file, in this process.
int countSteps(QList<ReplaceStep> *steps)
{
    QTemporaryDir drive;
    QDir().mkpath(drive.path() + Folder);
    ReplaceTestHook hook;
    hook.writeChunk = WriteChunk;
    hook.afterStep = [steps](ReplaceStep step) { steps->append(step); };
    SetReplaceTestHook(hook);
    const bool written = WriteRegistry(drive.path(), newPage(), newRecord());
    SetReplaceTestHook({});
    return written ? int(steps->size()) : -1;
}

const char *stepName(ReplaceStep step)
{
    switch (step) {
    case ReplaceStep::CreateTemp:
        return "temporary file created";
    case ReplaceStep::Write:
        return "write";
    case ReplaceStep::SyncFile:
        return "file synced";
    case ReplaceStep::CloseFile:
        return "file closed";
    case ReplaceStep::Rename:
        return "renamed";
    case ReplaceStep::SyncFolder:
        return "folder synced";
    }
    return "?";
}

} // namespace

class TestCrashSave : public QObject {
    Q_OBJECT
private slots:
    void killedAfterEachStep_data();
    void killedAfterEachStep();
};

void TestCrashSave::killedAfterEachStep_data()
{
    QTest::addColumn<bool>("hadOld");
    QTest::addColumn<int>("killAfter"); // 1-based step number
    QTest::addColumn<bool>("renamed");  // the rename had happened by then

    QList<ReplaceStep> steps;
    const int count = countSteps(&steps);
    QVERIFY2(count > 0, "the counting write failed");
    QVERIFY2(steps.count(ReplaceStep::Write) >= 3, "the file was not written in several steps");
    for (bool hadOld : {true, false}) {
        bool renamed = false;
        for (int k = 1; k <= count; ++k) {
            const ReplaceStep step = steps.at(k - 1);
            renamed = renamed || step == ReplaceStep::Rename;
            QTest::addRow("%s, killed after step %d (%s)", hadOld ? "old file" : "no old file", k, stepName(step))
                << hadOld << k << renamed;
        }
    }
}

void TestCrashSave::killedAfterEachStep()
{
    QFETCH(bool, hadOld);
    QFETCH(int, killAfter);
    QFETCH(bool, renamed);

    QTemporaryDir drive;
    QVERIFY(QDir().mkpath(drive.path() + Folder));
    const QString path = drive.path() + Folder + QStringLiteral("/MSHelp16.cnf");
    if (hadOld) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(oldFile()), oldFile().size());
    }
    const QByteArray newFile = (SettingsFileLines(newPage(), newRecord()).join(QStringLiteral("\r\n")) + "\r\n").toLatin1();

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int reached = 0;
        ReplaceTestHook hook;
        hook.writeChunk = WriteChunk;
        hook.afterStep = [&reached, killAfter](ReplaceStep) {
            if (++reached == killAfter)
                ::raise(SIGKILL);
        };
        SetReplaceTestHook(hook);
        try {
            WriteRegistry(drive.path(), newPage(), newRecord());
        } catch (...) {
        }
        ::_exit(3); // not killed: the test below reports it
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the writer was not killed at that step");

    bool exists = false;
    const QByteArray left = fileBytes(path, &exists);
    if (renamed) {
        QVERIFY(exists);
        QCOMPARE(left, newFile);
    } else if (hadOld) {
        QVERIFY(exists);
        QCOMPARE(left, oldFile());
    } else {
        QVERIFY2(!exists, "a settings file appeared before the rename");
    }

    // The reader takes the settings file only, never a temporary file that
    // the killed writer left beside it.
    WorkstationSettings read;
    const bool found = ReadSettingsFile(drive.path(), read);
    QCOMPARE(found, exists);
    if (found)
        QCOMPARE(read.CommonHost, renamed ? QStringLiteral("new-host") : QStringLiteral("old-host"));

    // The next Save succeeds whatever was left behind.
    QVERIFY(WriteRegistry(drive.path(), newPage(), newRecord()));
    QCOMPARE(fileBytes(path, &exists), newFile);
}

QTEST_GUILESS_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
