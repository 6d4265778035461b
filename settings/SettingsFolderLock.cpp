/*
 * Implements the lock's constructor: finds the settings folder under the Program Files root, makes
 * its last level when missing, and takes a FolderLock on it, throwing SettingsFileError when that
 * fails.
 */
#include "settings/SettingsFolderLock.h"

#include "core/TextRoutines.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace qmr {

SettingsFolderLock::SettingsFolderLock(const QString &driveCRoot, int waitMilliseconds)
{
    const QString root = ProgramFilesRoot(driveCRoot);
    if (TrimBlanks(root).isEmpty())
        return;
    const QString folder = root + QLatin1String(SettingsSubFolder) + QLatin1String(SettingsFolderName);
    if (!QFileInfo(folder).isDir()) {
        // QDir::mkdir makes one level only, so a missing "Microsoft Shared" leaves the object
        // unlocked with held() false.
        QDir().mkdir(folder);
        if (!QFileInfo(folder).isDir())
            return;
    }
    auto lock = std::make_unique<FolderLock>(folder, waitMilliseconds);
    if (!lock->held())
        throw SettingsFileError(
            QStringLiteral("Cannot write file \"%1\". %2.")
                .arg(QDir::toNativeSeparators(folder + QLatin1String(SettingsFileName)), lock->errorText()));
    // Stored only once held, so a throw leaves lock_ null and the local unique_ptr destroys the
    // FolderLock.
    lock_ = std::move(lock);
}

SettingsFolderLock::~SettingsFolderLock() = default;

} // namespace qmr
