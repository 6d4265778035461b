#pragma once
// Where the running program finds its files. A build tree keeps everything
// beside the executable: the registration.conf the build puts there marks it.
// An installed program has none there: it reads the configuration file of the
// folder it was built for and keeps its program folder (AppFolder: the
// application folders, the SQL error logs, the Help folder) in a state folder
// under /var/lib, so that nothing it does writes under its install prefix.

#include "platform/LocalConfig.h"

#include <QString>

namespace qmr {

// Compiled-in paths of the installed program.
QString InstalledConfigFile(); // e.g. /etc/quorvex/registration.conf
QString InstalledStateFolder(); // /var/lib/quorvex/registration (no trailing "/")
QString DefaultDriveC(); // /var/lib/quorvex/drive_c

// registration.conf beside the executable when there is one (a build tree),
// otherwise `installedConfigFile`. `executableFolder` ends in "/".
QString ConfigFilePath(const QString &executableFolder, const QString &installedConfigFile = InstalledConfigFile());

struct ProgramSetup {
    QString configFile; // the registration.conf in force (it may not exist)
    bool buildTree = false;
    LocalConfig config; // what it holds, or the defaults
    QString configError; // a registration.conf that exists but cannot be read
    QString appFolder; // AppFolder: absolute, ends in "/"
    QString driveC; // absolute and cleaned, no trailing "/"
};

// Resolves the program's files: the configuration file and what it holds,
// AppFolder (state_folder, else beside the executable in a build tree, else
// `installedStateFolder`), drive C (`driveCOption` from the command line, else
// drive_c, else the default).
ProgramSetup ResolveProgramSetup(const QString &executableFolder, const QString &driveCOption,
                                 const QString &installedConfigFile = InstalledConfigFile(),
                                 const QString &installedStateFolder = InstalledStateFolder());

// The same for the running program (a Qt application object must exist); a
// configuration file that cannot be read is reported on standard error.
ProgramSetup LoadProgramSetup(const QString &driveCOption);

} // namespace qmr
