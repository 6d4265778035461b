// The Windows-1252 table, and what a file replacement does where the settings
// and error-log tests do not reach: a rename that is refused, a target that is
// no regular file, many writers at once, a folder another writer holds.

#include "platform/FolderLock.h"
#include "platform/SafeFile.h"
#include "platform/Windows1252.h"
#include "support/NonRegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qmr;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct stat lstatOf(const QString &path)
{
    struct stat st {};
    st.st_mode = 0;
    (void)::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Whether a writer with a descriptor of its own (another process) could lock the folder now.
bool lockableByAnother(const QString &folder)
{
    const int probe = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) == 0;
    ::close(probe);
    return free;
}

// `rounds` replacements of `target`, each with its own content; the count of
// those that failed.
int replaceOften(const QString &target, const QByteArray &tag, int rounds)
{
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        if (!ReplaceFileContents(target, tag + ' ' + QByteArray::number(i) + '\n', 0644))
            ++failures;
    }
    return failures;
}

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void encode_data();
    void encode();
    void refusedRenameLeavesNothingBehind();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void manyWritersAtOnce_data();
    void manyWritersAtOnce();
    void heldFolderIsWaitedForThenRefused_data();
    void heldFolderIsWaitedForThenRefused();
    void lockNestsOnItsThread();
};

void TestSafeFile::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = DecodeWindows1252(all);
    QCOMPARE(text.size(), 256);
    bool lossless = false;
    QCOMPARE(EncodeWindows1252(text, &lossless), all);
    QVERIFY(lossless);

    // The assigned upper positions and the unassigned ones Windows passes through.
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x92), QChar(0x2019));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    for (const int unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(text.at(unassigned), QChar(unassigned));
    QCOMPARE(text.at(0xE9), QChar(0xE9));
}

void TestSafeFile::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("empty") << QString() << QByteArray() << true;
    QTest::newRow("NUL is a character") << QString(QChar(0)) + u'a' << QByteArray("\0a", 2) << true;
    QTest::newRow("specials") << QString::fromUtf8("€–Œž") << QByteArray("\x80\x96\x8c\x9e") << true;
    QTest::newRow("Latin-1 C1 control without a byte") << QString(QChar(0x80)) << QByteArray("?") << false;
    QTest::newRow("outside the code page") << QString::fromUtf8("usr\u0100") << QByteArray("usr?") << false;
    QTest::newRow("look-alikes get no best fit")
        << QString::fromUtf8("\uFF21\u2212\u201B\u00A0") << QByteArray("???\xa0") << false;
    QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + u'x' << QByteArray("?x") << false;
    QTest::newRow("pair outside the BMP is one character") << QString::fromUtf8("a\U0001F600b") << QByteArray("a?b")
                                                           << false;
    QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + u'a' + QChar(0xDC00) << QByteArray("?a?") << false;
}

void TestSafeFile::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lossless);
    bool exact = !lossless;
    QCOMPARE(EncodeWindows1252(text, &exact), bytes);
    QCOMPARE(exact, lossless);
    QCOMPARE(EncodeWindows1252(text), bytes);
}

void TestSafeFile::refusedRenameLeavesNothingBehind()
{
    // Everything up to the rename succeeds; then the temporary file is taken
    // away (as by a hand in the folder), so the rename is refused.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(put(target, "old"));
    ReplaceTestHook hook;
    hook.afterStep = [&dir](ReplaceStep step) {
        if (step != ReplaceStep::SyncFile)
            return;
        for (const QString &name :
             QDir(dir.path()).entryList({QStringLiteral(".target.*")}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    };
    SetReplaceTestHook(hook);
    const ReplaceResult result = ReplaceFileContents(target, "content", 0644);
    SetReplaceTestHook({});
    QVERIFY(!result);
    QCOMPARE(result.failedAt, ReplaceStage::Create);
    QVERIFY(result.error != 0);
    QCOMPARE(contentOf(target), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target")});
}

// Whatever else sits at the target's name is refused, named, and left exactly
// as it was: a link (and the file it points to), a folder with something in
// it, a FIFO, a socket, a device.
void TestSafeFile::onlyRegularFilesAreReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to a file") << "link"
                                    << "It is a symbolic link to \"%1\"; a link is never replaced";
    QTest::newRow("link to nothing") << "dangling"
                                     << "It is a symbolic link to \"%1\"; a link is never replaced";
    QTest::newRow("link to a folder") << "folder-link"
                                      << "It is a symbolic link to \"%1\"; a link is never replaced";
    QTest::newRow("folder") << "folder"
                            << "It is a directory, not a regular file; only regular files are replaced";
    QTest::newRow("FIFO") << "fifo"
                          << "It is a FIFO (named pipe), not a regular file";
    QTest::newRow("socket") << "socket"
                            << "It is a socket, not a regular file";
    QTest::newRow("character device") << "device"
                                      << "It is a character device, not a regular file";
}

void TestSafeFile::onlyRegularFilesAreReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString pointee =
        dir.filePath(kind == u"folder-link" ? QStringLiteral("elsewhere") : QStringLiteral("elsewhere.txt"));
    const test::NonRegularFile planted(kind, target, pointee);
    if (planted.needsRoot())
        QSKIP("making a device needs root");
    QVERIFY2(planted.error().isEmpty(), qPrintable(planted.error()));
    const struct stat before = lstatOf(target);
    const QStringList beforeEntries = entries(dir.path());

    const ReplaceResult result = ReplaceFileContents(target, "metrics", 0644);

    QCOMPARE(result.failedAt, ReplaceStage::Refused);
    const QString text = ReplaceFailureText(result);
    if (reason.contains(QStringLiteral("%1")))
        reason = reason.arg(pointee);
    QVERIFY2(text.startsWith(reason), qPrintable(text));
    const struct stat after = lstatOf(target);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(entries(dir.path()), beforeEntries);
    if (kind == u"link")
        QCOMPARE(contentOf(pointee), QByteArray("pointee"));
    if (kind == u"dangling")
        QVERIFY(!QFileInfo::exists(pointee));
    if (kind == u"folder-link" || kind == u"folder")
        QCOMPARE(entries(kind == u"folder" ? target : pointee).size(), kind == u"folder" ? 1 : 0);
}

// Writers of one file at once, in processes of their own (as --check
// --prometheus from a timer and by hand) and in threads of one process: none
// fails, the file is always one writer's whole content, and no temporary
// file is left. A writer's cleanup of leftovers never takes another's
// temporary file away.
void TestSafeFile::manyWritersAtOnce_data()
{
    QTest::addColumn<bool>("processes");
    QTest::newRow("4 processes") << true;
    QTest::newRow("4 threads") << false;
}

void TestSafeFile::manyWritersAtOnce()
{
    QFETCH(bool, processes);
    constexpr int Writers = 4;
    constexpr int Rounds = 100;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("quorvex.prom"));
    QList<QByteArray> tags;
    for (int w = 0; w < Writers; ++w)
        tags.append("writer" + QByteArray::number(w));

    int failures = 0;
    if (processes) {
        QList<pid_t> children;
        for (const QByteArray &tag : tags) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0)
                ::_exit(qMin(replaceOften(target, tag, Rounds), 100));
            children.append(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            failures += WEXITSTATUS(status);
        }
    } else {
        std::vector<std::thread> threads;
        std::vector<int> counts(Writers, 0);
        for (int w = 0; w < Writers; ++w)
            threads.emplace_back([&, w] { counts[size_t(w)] = replaceOften(target, tags[w], Rounds); });
        for (std::thread &t : threads)
            t.join();
        for (const int n : counts)
            failures += n;
    }

    QCOMPARE(failures, 0);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("quorvex.prom")});
    const QByteArray last = contentOf(target);
    QVERIFY2(last.endsWith(' ' + QByteArray::number(Rounds - 1) + '\n'), last.constData());
}

// A folder another writer holds is waited for, within the bound; past it the
// replacement gives up, says why, and changes nothing. The other writer is
// another process (a descriptor of its own) or another thread of this one.
void TestSafeFile::heldFolderIsWaitedForThenRefused_data()
{
    QTest::addColumn<bool>("otherThread");
    QTest::newRow("held by another process") << false;
    QTest::newRow("held by another thread") << true;
}

void TestSafeFile::heldFolderIsWaitedForThenRefused()
{
    QFETCH(bool, otherThread);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(put(target, "old"));

    int held = -1;
    std::thread holder;
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    if (otherThread) {
        holder = std::thread([&] {
            const FolderLock lock(dir.path());
            holding = lock.held();
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
        held = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    }
    ReplaceTestHook hook;
    hook.lockWaitMilliseconds = 300;
    SetReplaceTestHook(hook);
    const ReplaceResult result = ReplaceFileContents(target, "new", 0644);
    release = true;
    if (holder.joinable())
        holder.join();
    if (held >= 0)
        ::close(held);

    QCOMPARE(result.failedAt, ReplaceStage::Lock);
    QCOMPARE(ReplaceFailureText(result),
             QStringLiteral("Another program has been writing in the folder \"%1\" for 0.3 s; try again when it has "
                            "finished")
                 .arg(dir.path()));
    QCOMPARE(contentOf(target), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target")});

    // Once it is free again, the same replacement goes through.
    QVERIFY(ReplaceFileContents(target, "new", 0644));
    SetReplaceTestHook({});
    QCOMPARE(contentOf(target), QByteArray("new"));
}

// A replacement inside a lock this thread already holds on the folder (the
// settings writer's read-merge-write) nests in it instead of waiting for itself.
void TestSafeFile::lockNestsOnItsThread()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    ReplaceTestHook hook;
    hook.lockWaitMilliseconds = 300;
    SetReplaceTestHook(hook);
    {
        // The folder reached through a link is the same folder.
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(dir.path(), link));
        const FolderLock outer(link);
        QVERIFY(outer.held());
        const ReplaceResult result = ReplaceFileContents(target, "inside", 0644);
        QVERIFY2(result, qPrintable(ReplaceFailureText(result)));
        QVERIFY(QFile::remove(link));
        // The nested lock's end left the folder locked; the outer one's end frees it.
        QVERIFY(!lockableByAnother(dir.path()));
    }
    QVERIFY(lockableByAnother(dir.path()));
    SetReplaceTestHook({});
    QCOMPARE(contentOf(target), QByteArray("inside"));
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
