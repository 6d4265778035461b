#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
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

// A new hidden file beside the target; removed again unless it was renamed into place.
class PendingFile {
public:
    PendingFile(const QString &folder, const QString &fileName)
        : name_(QFile::encodeName(folder + QStringLiteral("/.") + fileName + QStringLiteral(".XXXXXX")))
    {
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0)
            name_.clear();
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

    if (!writeAll(pending.fd(), bytes) || ::fsync(pending.fd()) != 0)
        return failed(ReplaceStage::Write, errno);
    reached(ReplaceStep::SyncFile);
    if (!pending.close())
        return failed(ReplaceStage::Write, errno);
    reached(ReplaceStep::CloseFile);
    if (::rename(pending.name().constData(), target.constData()) != 0)
        return failed(ReplaceStage::Create, errno);
    pending.placed();
    reached(ReplaceStep::Rename);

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
