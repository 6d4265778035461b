#pragma once
// One writer of the settings file at a time, for the whole of its
// read-change-write: two registrations that each read the file, change their
// own keys and write it back would otherwise both succeed, and the later
// write would drop the earlier one's change.

#include "platform/FolderLock.h"

#include <QString>

#include <memory>

namespace qmr {

// Holds the settings folder's lock (FolderLock) while it lives; the writer
// (WriteRegistry) under it reuses it. Hold one around reading the settings
// file, merging and writing it:
//
//     SettingsFolderLock lock(driveC); // throws SettingsFileError
//
// The settings folder is made first when it is missing (its last level only,
// as the writer makes it), so that every writer locks that same folder
// whether it existed before or not. When there is no Program Files folder, or
// the settings folder cannot be made, nothing is locked: the write that
// follows reports that failure as it always has ("Windows Folders NOT Set",
// "Setup File Creation Path Error").
class SettingsFolderLock {
public:
    // Throws SettingsFileError, naming the settings file, when another writer
    // holds the folder for longer than `waitMilliseconds`, or the folder
    // cannot be locked.
    explicit SettingsFolderLock(const QString &driveCRoot, int waitMilliseconds = FolderLockWaitSeconds * 1000);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock &) = delete;
    SettingsFolderLock &operator=(const SettingsFolderLock &) = delete;

    // Whether a folder is locked (false only in the cases above where nothing is).
    bool held() const { return lock_ != nullptr; }

private:
    std::unique_ptr<FolderLock> lock_;
};

} // namespace qmr
