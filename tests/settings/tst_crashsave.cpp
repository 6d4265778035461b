// Save interrupted by a crash: a child process writes the settings file and is
// killed (SIGKILL, as a power cut stops it: no clean-up runs) right after each
// step of the write, and then again at 300 random moments. Whatever step it
// reached, the folder must hold the old file or the new one byte for byte, and
// the reader must see exactly that; the temporary copy it may leave is its
// owner's alone, and the next Save removes it (and nothing else).

#include "settings/SettingsFile.h"
#include "core/WorkstationSettings.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <csignal>
#include <sys/stat.h>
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
    case ReplaceStep::Rename:
        return "renamed";
    case ReplaceStep::CloseFile:
        return "file closed";
    case ReplaceStep::SyncFolder:
        return "folder synced";
    }
    return "?";
}

struct Leftover {
    QString name;
    mode_t mode = 0;
    QByteArray bytes;
};

// The temporary files of Saves in the settings folder (".MSHelp16.cnf.XXXXXX").
QList<Leftover> leftovers(const QString &folder)
{
    QList<Leftover> found;
    static const QRegularExpression pattern(QStringLiteral("^\\.MSHelp16\\.cnf\\.[A-Za-z0-9]{6}$"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        Leftover l;
        l.name = name;
        struct stat st {};
        if (::stat(QFile::encodeName(folder + u'/' + name).constData(), &st) == 0)
            l.mode = st.st_mode & 07777;
        bool exists = false;
        l.bytes = fileBytes(folder + u'/' + name, &exists);
        found.append(l);
    }
    return found;
}

// Files beside the settings file that look like a Save's temporary file but
// are not of its pattern; a Save must leave them alone.
const QStringList Bystanders{QStringLiteral(".MSHelp16.cnf.keep"), QStringLiteral(".MSHelp16.cnf.ABCDEFG"),
                             QStringLiteral(".MSHelp16.cnf.AB-DEF"), QStringLiteral("MSHelp16.cnf.ABCDEF"),
                             QStringLiteral(".Other.cnf.ABCDEF")};
// A folder of the pattern's very name is no leftover either.
const QString BystanderFolder = QStringLiteral(".MSHelp16.cnf.FOLDER");

bool plantBystanders(const QString &folder)
{
    for (const QString &name : Bystanders) {
        QFile f(folder + u'/' + name);
        if (!f.open(QIODevice::WriteOnly) || f.write("bystander") != 9)
            return false;
    }
    return QDir().mkpath(folder + u'/' + BystanderFolder);
}

} // namespace

class TestCrashSave : public QObject {
    Q_OBJECT
private slots:
    void killedAfterEachStep_data();
    void killedAfterEachStep();
    void killedAtRandomMoments();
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

    // The killed writer leaves at most its own temporary file, and only
    // between creating it and the rename; no one but its owner may read it.
    const QString folder = drive.path() + Folder;
    const QList<Leftover> left1 = leftovers(folder);
    QCOMPARE(left1.size(), renamed ? 0 : 1);
    for (const Leftover &l : left1)
        QVERIFY2((l.mode & 077) == 0, qPrintable(QStringLiteral("%1 has mode %2").arg(l.name).arg(l.mode, 0, 8)));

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

    // The next Save succeeds whatever was left behind, removes the killed
    // writer's temporary file, and touches nothing else.
    QVERIFY(plantBystanders(folder));
    QVERIFY(WriteRegistry(drive.path(), newPage(), newRecord()));
    QCOMPARE(fileBytes(path, &exists), newFile);
    QCOMPARE(leftovers(folder).size(), 0);
    for (const QString &name : Bystanders)
        QCOMPARE(fileBytes(folder + u'/' + name, &exists), QByteArray("bystander"));
    QVERIFY(QFileInfo(folder + u'/' + BystanderFolder).isDir());
}

// A writer that saves over and over is killed at random moments, 300 times,
// as a technician's power cuts would. After every kill the settings file is
// the old or a new one byte for byte, at most the temporary file of the last
// writer is there (each Save removes what killed writers before it left),
// and the settings never lie in a file others can read unless that file is
// already complete and about to replace the settings file: the instant between
// giving it its final mode and the rename. After the next Save none is left.
void TestCrashSave::killedAtRandomMoments()
{
    constexpr int Kills = 300;
    QTemporaryDir drive;
    QVERIFY(QDir().mkpath(drive.path() + Folder));
    const QString folder = drive.path() + Folder;
    const QString path = folder + QStringLiteral("/MSHelp16.cnf");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(oldFile()), oldFile().size());
    }
    // Two new contents in turn, so that each rename really changes the file.
    SettingsPage other = newPage();
    other.edCommonPswd = QStringLiteral("0ther-Pa55");
    const auto bytesOf = [](const SettingsPage &p) {
        return (SettingsFileLines(p, newRecord()).join(QStringLiteral("\r\n")) + "\r\n").toLatin1();
    };
    const QList<QByteArray> allowed{oldFile(), bytesOf(newPage()), bytesOf(other)};

    int leftBehind = 0; // kills after which a temporary file was there
    int openToOthers = 0; // complete files caught between final mode and rename
    QRandomGenerator random(20261213);
    for (int kill = 0; kill < Kills; ++kill) {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            ReplaceTestHook hook;
            hook.writeChunk = WriteChunk;
            SetReplaceTestHook(hook);
            // One whole Save first: it has removed what the last writer left
            // by the time the parent may kill this one.
            try {
                WriteRegistry(drive.path(), other, newRecord());
            } catch (...) {
                ::_exit(3);
            }
            (void)!::write(ready[1], "r", 1);
            for (unsigned i = 0;; ++i) {
                try {
                    WriteRegistry(drive.path(), i % 2 ? other : newPage(), newRecord());
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        ::close(ready[1]);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        ::close(ready[0]);
        ::usleep(useconds_t(random.bounded(4000)));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), "the writer failed instead of being killed");

        bool exists = false;
        QVERIFY(allowed.contains(fileBytes(path, &exists)));
        const QList<Leftover> left = leftovers(folder);
        leftBehind += left.isEmpty() ? 0 : 1;
        QVERIFY2(left.size() <= 1, "temporary files of earlier Saves pile up");
        for (const Leftover &l : left) {
            if ((l.mode & 077) == 0)
                continue;
            QVERIFY2(l.bytes == allowed[1] || l.bytes == allowed[2],
                     qPrintable(QStringLiteral("%1 (mode %2) is readable by others before it is complete")
                                    .arg(l.name)
                                    .arg(l.mode, 0, 8)));
            ++openToOthers;
        }
    }
    QVERIFY(WriteRegistry(drive.path(), newPage(), newRecord()));
    const int afterSave = int(leftovers(folder).size());
    qInfo("%d kills: %d left a temporary file (never more than one), %d of them complete with their final mode "
          "(killed between mode and rename); %d temporary files after the next Save",
          Kills, leftBehind, openToOthers, afterSave);
    QCOMPARE(afterSave, 0);
}

QTEST_GUILESS_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
