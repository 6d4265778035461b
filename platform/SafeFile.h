#pragma once
// Replacing a small file (settings, logs) without ever leaving it missing or
// half-written.

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace qmr {

// Where a replacement failed. Create: the temporary file could not be made or
// given its mode, or could not be renamed into place. Write: its bytes could
// not be written or made durable (including the folder's record of the rename).
// Refused: the target is not a regular file (a link, a folder, a FIFO, a
// socket, a device) and is left as it is. Lock: the folder's lock could not be
// had (another writer held it past the wait, see FolderLock).
enum class ReplaceStage { Done, Create, Write, Refused, Lock };

struct ReplaceResult {
    ReplaceStage failedAt = ReplaceStage::Done;
    int error = 0; // errno of the failure
    QString reason; // Refused and Lock: what the target is, or who holds the folder
    explicit operator bool() const { return failedAt == ReplaceStage::Done; }
};

// The failure as a caller shows it after the path: the reason of a refusal or
// of a lock not had, else the system's text for the error.
QString ReplaceFailureText(const ReplaceResult &result);

// Replaces `path` with `bytes` so that a reader, a crash or a full disk never
// sees a missing or half-written file: the bytes go to a temporary file in the
// same folder (".<name>.XXXXXX", created close-on-exec with mode 0600), reach
// the disk, the file gets its final owner and mode and is renamed over the old
// one; then the folder is synced so that the rename itself is durable. The old
// file's mode is kept, and its owner where this account may give it away; a
// new file gets `newFileMode` and, where this account may give it, the
// folder's group (as in a set-group-ID folder).
// Only a regular file is replaced: a symbolic link at `path` is refused (the
// link is never replaced, nor written through), as are a folder, a FIFO, a
// socket and a device, which are left as they are (links in the folders on
// the way are followed). The folder is opened once and everything happens
// relative to it, under its lock (FolderLock), so that one writer at a time
// makes, writes and renames its temporary file there.
// Temporary files of earlier replacements of the same `path` whose writer died
// before its rename are removed (that pattern only, regular files only).
// On a failure before the rename the temporary file is removed and the old
// file is untouched; a failure after it (closing the file, the final folder
// sync) leaves the new content in place but reports it, as it may not survive
// a crash.
ReplaceResult ReplaceFileContents(const QString &path, const QByteArray &bytes, mode_t newFileMode);

// Test seam for crash tests: the steps of a replacement, reported as each one
// completes, so that a test can kill the writing process right after any of
// them and check what a power cut at that moment would leave behind.
// In the order they happen: CreateTemp, Write (once per write() call),
// SyncFile, Rename, CloseFile, SyncFolder.
enum class ReplaceStep { CreateTemp, Write, SyncFile, Rename, CloseFile, SyncFolder };
struct ReplaceTestHook {
    std::function<void(ReplaceStep)> afterStep;
    // Above 0: at most this many bytes per write() call, so that a small file
    // is written in several steps.
    qsizetype writeChunk = 0;
    // Above 0: the wait for the folder's lock instead of FolderLockWaitSeconds.
    int lockWaitMilliseconds = 0;
};
// Installs the hook for this process (a default-constructed one removes it).
void SetReplaceTestHook(ReplaceTestHook hook);

} // namespace qmr
