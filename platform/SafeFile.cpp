#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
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
// letters or digits (mkostemp's pattern).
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
// complete; removed again unless it was renamed into place. It stays locked
// while this process lives, so that another replacement can tell it from the
// leftover of a writer that was killed.
class PendingFile {
public:
    PendingFile(const QString &folder, const QString &fileName)
        : name_(QFile::encodeName(folder + QLatin1Char('/')) + tempPrefix(fileName) + "XXXXXX")
    {
        // mkostemp creates the file with mode 0600 whatever the umask.
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            name_.clear();
            return;
        }
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
    }
    ~PendingFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty() && !placed_)
            ::unlink(name_.constData());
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
    return {stage, error};
}

// Removes what earlier replacements of the same file left behind when they
// were killed before their rename: each such file holds a full copy of the
// content (for the settings file, passwords included). Only names of this
// file's own pattern are touched, only regular files, and only those no live
// writer holds locked (a concurrent Save of the same file keeps its own).
// Failures are ignored: a leftover that cannot be removed now is tried again
// by the next replacement.
void removeLeftovers(const QString &folder, const QString &fileName, const QByteArray &ownPath)
{
    const QByteArray prefix = tempPrefix(fileName);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    DIR *entries = ::fdopendir(dir);
    if (!entries) {
        ::close(dir);
        return;
    }
    const QByteArray ownName = ownPath.mid(ownPath.lastIndexOf('/') + 1);
    while (const dirent *e = ::readdir(entries)) {
        if (!isTempName(e->d_name, prefix) || ownName == e->d_name)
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

ReplaceResult ReplaceFileContents(const QString &path, const QByteArray &bytes, mode_t newFileMode)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool hadOld = ::stat(target.constData(), &old) == 0;

    PendingFile pending(folder, info.fileName());
    if (pending.fd() < 0)
        return failed(ReplaceStage::Create, errno);
    reached(ReplaceStep::CreateTemp);
    removeLeftovers(folder, info.fileName(), pending.name());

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
    if (!hadOld && ::stat(QFile::encodeName(folder).constData(), &parent) == 0 && parent.st_gid != ::getegid())
        (void)::fchown(pending.fd(), uid_t(-1), parent.st_gid);
    const mode_t mode = hadOld ? (old.st_mode & 07777) : newFileMode;
    if (::fchmod(pending.fd(), mode) != 0)
        return failed(ReplaceStage::Create, errno);
    if (::rename(pending.name().constData(), target.constData()) != 0)
        return failed(ReplaceStage::Create, errno);
    pending.placed();
    reached(ReplaceStep::Rename);
    if (!pending.close())
        return failed(ReplaceStage::Write, errno);
    reached(ReplaceStep::CloseFile);

    // The rename itself is only durable once the folder has reached the disk.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return failed(ReplaceStage::Write, errno);
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(dir);
    if (!synced)
        return failed(ReplaceStage::Write, syncError);
    reached(ReplaceStep::SyncFolder);
    return {};
}

} // namespace qmr
