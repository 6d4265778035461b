#pragma once
// One writer at a time in a folder: an exclusive lock on the folder itself,
// taken by every replacement of a file in it and, around a whole
// read-change-write, by the writer of the settings file. Nothing is created
// for it (no lock file is left behind) and the kernel drops it when its
// holder dies, however it dies.

#include <QString>

#include <sys/types.h>

namespace qmr {

// How long a writer waits for a folder another writer holds before it gives
// up. A settings write may be held up by a registration that tests its
// connections meanwhile (four log-ins of up to 15 s each, and the lists), so
// the bound is well above that.
inline constexpr int FolderLockWaitSeconds = 120;

// Holds the lock of one folder while it lives.
// The lock is per folder (not per path: a folder reached through a link is
// the same folder) and reentrant per thread: a lock taken while this thread
// already holds the same folder simply nests, so that a replacement made
// inside a held settings lock reuses it. Another thread of this process, like
// another process, waits. Nested locks end in the reverse order of their
// making (as scoped objects do).
class FolderLock {
public:
    // Opens `folder` (links on the way are followed) and locks it, waiting at
    // most `waitMilliseconds`. See held() for the outcome.
    explicit FolderLock(const QString &folder, int waitMilliseconds = FolderLockWaitSeconds * 1000);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool held() const { return held_; }
    // When not held: the errno of the failure; ETIMEDOUT when the wait expired.
    int error() const { return error_; }
    // When not held: what went wrong, naming the folder, for an operator.
    QString errorText() const;
    // The folder's descriptor (open while the lock lives, also when it could
    // not be locked but could be opened; -1 otherwise): files are made and
    // renamed relative to it, so that they stay in the folder that is locked
    // even if its path is changed meanwhile.
    int folderFd() const { return fd_; }

private:
    QString folder_;
    int waitMilliseconds_ = 0;
    int fd_ = -1;
    bool held_ = false;
    bool nested_ = false;
    int error_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace qmr
