#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmr {

namespace {

using Clock = std::chrono::steady_clock;

// The folders this process holds, with the thread that holds each: flock()
// on a second descriptor of a folder this process already locked would wait
// for itself, so a thread that holds a folder nests, and another thread of
// this process waits here rather than in flock().
struct Holder {
    dev_t device;
    ino_t inode;
    std::thread::id thread;
};

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

std::condition_variable &registryReleased()
{
    static std::condition_variable c;
    return c;
}

std::vector<Holder> &holders()
{
    static std::vector<Holder> list;
    return list;
}

std::vector<Holder>::iterator holderOf(dev_t device, ino_t inode)
{
    auto &list = holders();
    return std::find_if(list.begin(), list.end(),
                        [&](const Holder &h) { return h.device == device && h.inode == inode; });
}

// A child made by fork() holds none of its parent's folders: it forgets them
// (its copies of their descriptors are closed by the exec that usually
// follows, or at its end), so that a lock it takes waits for the parent's
// rather than nesting in it.
void forgetHoldersInChild()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        ::pthread_atfork([] { registryMutex().lock(); }, [] { registryMutex().unlock(); },
                         [] {
                             holders().clear();
                             registryMutex().unlock();
                         });
    });
}

// flock() has no time limit of its own: ask without blocking, a little less
// often the longer the wait.
bool lockBefore(int fd, Clock::time_point deadline, int *error)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            *error = errno;
            return false;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            *error = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

} // namespace

FolderLock::FolderLock(const QString &folder, int waitMilliseconds)
    : folder_(folder), waitMilliseconds_(waitMilliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMilliseconds));
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;

    forgetHoldersInChild();
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(registryMutex());
    for (;;) {
        const auto held = holderOf(device_, inode_);
        if (held == holders().end())
            break;
        if (held->thread == self) {
            nested_ = true;
            held_ = true;
            return;
        }
        if (registryReleased().wait_until(guard, deadline) == std::cv_status::timeout
            && holderOf(device_, inode_) != holders().end()) {
            error_ = ETIMEDOUT;
            return;
        }
    }
    holders().push_back({device_, inode_, self});
    guard.unlock();

    int error = 0;
    const bool locked = lockBefore(fd_, deadline, &error);
    guard.lock();
    if (locked) {
        held_ = true;
        return;
    }
    holders().erase(holderOf(device_, inode_));
    registryReleased().notify_all();
    error_ = error;
}

FolderLock::~FolderLock()
{
    if (held_) {
        // A nested lock leaves the folder to the lock it nests in.
        if (!nested_) {
            std::lock_guard<std::mutex> guard(registryMutex());
            // Closing the descriptor below releases the lock as well; unlocking
            // first makes sure no descriptor inherited meanwhile keeps it.
            (void)::flock(fd_, LOCK_UN);
            holders().erase(holderOf(device_, inode_));
            registryReleased().notify_all();
        }
    }
    if (fd_ >= 0)
        ::close(fd_);
}

QString FolderLock::errorText() const
{
    if (held_)
        return {};
    const QString folder = QDir::toNativeSeparators(folder_);
    if (error_ == ETIMEDOUT)
        return QStringLiteral("Another program has been writing in the folder \"%1\" for %2 s; try again when it "
                              "has finished")
            .arg(folder)
            .arg(waitMilliseconds_ >= 1000 ? QString::number(waitMilliseconds_ / 1000)
                                           : QString::number(double(waitMilliseconds_) / 1000.0));
    if (fd_ < 0)
        return QStringLiteral("The folder \"%1\" cannot be opened: %2").arg(folder, qt_error_string(error_));
    return QStringLiteral("The folder \"%1\" cannot be locked for writing: %2").arg(folder, qt_error_string(error_));
}

} // namespace qmr
