#include "platform/SafeFile.h"

#include "platform/FolderLock.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmr {

namespace {

ReplaceTestHook &testHook()
{
    static ReplaceTestHook hook;
    return hook;
}

void reached(ReplaceStep step)
{
    if (testHook().afterStep)
        testHook().afterStep(step);
}

// The temporary file of a replacement is "." + the target's name + "." + six
// letters or digits (mkostemp's pattern, which earlier versions used).
constexpr int TempSuffixLength = 6;

QByteArray tempPrefix(const QString &fileName)
{
    return "." + QFile::encodeName(fileName) + ".";
}

bool isTempName(const char *name, const QByteArray &prefix)
{
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char *suffix = name + prefix.size();
    int n = 0;
    for (; suffix[n]; ++n) {
        const char c = suffix[n];
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum || n >= TempSuffixLength)
            return false;
    }
    return n == TempSuffixLength;
}

// A new hidden file beside the target, readable by its owner only until it is
// complete; removed again unless it was renamed into place. It is made in the
// folder's descriptor, so it lands in the folder that is locked. It also
// stays locked while this process lives, as a writer that took no folder lock
// can still tell it from a killed writer's leftover by that.
class PendingFile {
public:
    PendingFile(int folder, const QString &fileName) : folder_(folder)
    {
        const QByteArray prefix = tempPrefix(fileName);
        static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = prefix;
            for (int i = 0; i < TempSuffixLength; ++i)
                name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
            // Mode 0600 whatever the umask asks beyond it; the final mode is given later.
            fd_ = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                name_ = name;
                (void)::flock(fd_, LOCK_EX | LOCK_NB);
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }
    ~PendingFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty() && !placed_)
            ::unlinkat(folder_, name_.constData(), 0);
    }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    int fd() const { return fd_; }
    const QByteArray &name() const { return name_; }
    // Closes the descriptor; false (errno set) when the close reports an error.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void placed() { placed_ = true; }

private:
    int folder_;
    QByteArray name_;
    int fd_ = -1;
    bool placed_ = false;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    const qsizetype chunk = testHook().writeChunk;
    while (left > 0) {
        const qsizetype size = chunk > 0 ? qMin(chunk, left) : left;
        const ssize_t n = ::write(fd, p, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
        reached(ReplaceStep::Write);
    }
    return true;
}

ReplaceResult failed(ReplaceStage stage, int error)
{
    return {stage, error, {}};
}

// What is at the target's name when it is no regular file, as a refusal says it.
ReplaceResult refused(int folder, const QByteArray &name, const struct stat &st)
{
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
        const ssize_t n = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
        target.resize(n > 0 ? qsizetype(n) : 0);
        return {ReplaceStage::Refused, ELOOP,
                QStringLiteral("It is a symbolic link to \"%1\"; a link is never replaced or written through")
                    .arg(QFile::decodeName(target))};
    }
    const char *kind = S_ISDIR(st.st_mode) ? "a directory"
        : S_ISFIFO(st.st_mode)             ? "a FIFO (named pipe)"
        : S_ISSOCK(st.st_mode)             ? "a socket"
        : S_ISCHR(st.st_mode)              ? "a character device"
        : S_ISBLK(st.st_mode)              ? "a block device"
                                           : "something else";
    return {ReplaceStage::Refused, S_ISDIR(st.st_mode) ? EISDIR : EINVAL,
            QStringLiteral("It is %1, not a regular file; only regular files are replaced").arg(QLatin1String(kind))};
}

// What is at the target's name: nothing (false, errno ENOENT), a regular file
// (true, `st` filled), or anything else (a refusal in `result`).
bool lookAtTarget(int folder, const QByteArray &name, struct stat &st, ReplaceResult &result)
{
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            result = failed(ReplaceStage::Create, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        result = refused(folder, name, st);
        return false;
    }
    return true;
}

// Removes what earlier replacements of the same file left behind when they
// were killed before their rename: each such file holds a full copy of the
// content (for the settings file, passwords included). Only names of this
// file's own pattern are touched, only regular files, and only those no
// writer holds locked. It runs under the folder's lock, before this writer
// makes its own temporary file: any other writer's is a dead one's.
// Failures are ignored: a leftover that cannot be removed now is tried again
// by the next replacement.
void removeLeftovers(int folder, const QString &fileName)
{
    const QByteArray prefix = tempPrefix(fileName);
    // A descriptor of its own: closedir() closes the one it reads.
    const int dir = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    DIR *entries = ::fdopendir(dir);
    if (!entries) {
        ::close(dir);
        return;
    }
    while (const dirent *e = ::readdir(entries)) {
        if (!isTempName(e->d_name, prefix))
            continue;
        const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // The name must still be this very file when it is removed.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            (void)::unlinkat(dir, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

} // namespace

void SetReplaceTestHook(ReplaceTestHook hook)
{
    testHook() = std::move(hook);
}

QString ReplaceFailureText(const ReplaceResult &result)
{
    if (result.failedAt == ReplaceStage::Refused || result.failedAt == ReplaceStage::Lock)
        return result.reason;
    return qt_error_string(result.error);
}

ReplaceResult ReplaceFileContents(const QString &path, const QByteArray &bytes, mode_t newFileMode)
{
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    const int wait = testHook().lockWaitMilliseconds;
    const FolderLock lock(info.absolutePath(), wait > 0 ? wait : FolderLockWaitSeconds * 1000);
    if (!lock.held()) {
        if (lock.folderFd() < 0)
            return failed(ReplaceStage::Create, lock.error());
        return {ReplaceStage::Lock, lock.error(), lock.errorText()};
    }
    const int folder = lock.folderFd();

    ReplaceResult result;
    struct stat old {};
    const bool hadOld = lookAtTarget(folder, name, old, result);
    if (!result)
        return result;

    removeLeftovers(folder, info.fileName());
    PendingFile pending(folder, info.fileName());
    if (pending.fd() < 0)
        return failed(ReplaceStage::Create, errno);
    reached(ReplaceStep::CreateTemp);

    if (!writeAll(pending.fd(), bytes) || ::fsync(pending.fd()) != 0)
        return failed(ReplaceStage::Write, errno);
    reached(ReplaceStep::SyncFile);

    // Only the complete file gets its final owner and mode, right before it
    // takes the target's place: until then it is its writer's alone, so a
    // Save killed part-way leaves no copy that others can read. The mode
    // change reaches the disk with the rename (the folder sync below).
    // Keep the old file's owner where this account may give it away (as root,
    // or when it is already the owner); otherwise the file becomes the
    // writer's, as deleting and recreating it would have made it.
    if (hadOld && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        if (::fchown(pending.fd(), old.st_uid, old.st_gid) != 0)
            (void)::fchown(pending.fd(), uid_t(-1), old.st_gid);
    }
    // A new file belongs to the folder's group, so that the accounts the folder
    // was shared with can read it; an account outside that group keeps its own.
    struct stat parent {};
    if (!hadOld && ::fstat(folder, &parent) == 0 && parent.st_gid != ::getegid())
        (void)::fchown(pending.fd(), uid_t(-1), parent.st_gid);
    const mode_t mode = hadOld ? (old.st_mode & 07777) : newFileMode;
    if (::fchmod(pending.fd(), mode) != 0)
        return failed(ReplaceStage::Create, errno);
    // Looked at once more right before the rename, as the write may have
    // taken a while: what is there now is what the rename would replace.
    struct stat now {};
    lookAtTarget(folder, name, now, result);
    if (!result)
        return result;
    if (::renameat(folder, pending.name().constData(), folder, name.constData()) != 0)
        return failed(ReplaceStage::Create, errno);
    pending.placed();
    reached(ReplaceStep::Rename);
    if (!pending.close())
        return failed(ReplaceStage::Write, errno);
    reached(ReplaceStep::CloseFile);

    // The rename itself is only durable once the folder has reached the disk.
    if (::fsync(folder) != 0 && errno != EINVAL)
        return failed(ReplaceStage::Write, errno);
    reached(ReplaceStep::SyncFolder);
    return {};
}

} // namespace qmr
