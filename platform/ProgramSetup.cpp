/*
 * Works out where the program's configuration file, AppFolder and drive C are, from the
 * executable's folder, a command-line option and compiled-in install paths. ResolveProgramSetup
 * picks and loads the file, then derives both folders from it. LoadProgramSetup runs this for the
 * running executable and prints any read error.
 */
#include "platform/ProgramSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace qmr {

namespace {

// Makes the path absolute from the current folder and drops "." and ".." parts and any trailing
// "/" except on the root.
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString InstalledConfigFile()
{
    return QStringLiteral(QMR_CONFIG_FILE);
}

QString InstalledStateFolder()
{
    return QStringLiteral(QMR_STATE_FOLDER);
}

QString DefaultDriveC()
{
    return QStringLiteral(QMR_DRIVE_C);
}

QString ConfigFilePath(const QString &executableFolder, const QString &installedConfigFile)
{
    const QString beside = executableFolder + QStringLiteral("registration.conf");
    if (QFileInfo::exists(beside))
        return beside;
    return installedConfigFile;
}

ProgramSetup ResolveProgramSetup(const QString &executableFolder, const QString &driveCOption,
                                 const QString &installedConfigFile, const QString &installedStateFolder)
{
    ProgramSetup setup;
    setup.configFile = ConfigFilePath(executableFolder, installedConfigFile);
    // The file differs from the installed path only when a registration.conf exists beside the
    // executable, which is what marks a build tree.
    setup.buildTree = setup.configFile != installedConfigFile;
    setup.config.load(setup.configFile, &setup.configError);

    // Relative paths in the file are taken from the file's own folder.
    const QDir configFolder = QFileInfo(setup.configFile).absoluteDir();
    QString folder = setup.config.stateFolder;
    if (!folder.isEmpty())
        folder = configFolder.absoluteFilePath(folder);
    else
        folder = setup.buildTree ? executableFolder : installedStateFolder;
    setup.appFolder = absoluteClean(folder);
    if (!setup.appFolder.endsWith(u'/'))
        setup.appFolder += u'/';

    // A non-empty option wins as given. Otherwise drive_c is read relative to the file's folder,
    // and the compiled-in default is used last.
    QString driveC = driveCOption;
    if (driveC.isEmpty() && !setup.config.driveC.isEmpty())
        driveC = configFolder.absoluteFilePath(setup.config.driveC);
    if (driveC.isEmpty())
        driveC = DefaultDriveC();
    setup.driveC = absoluteClean(driveC);
    return setup;
}

ProgramSetup LoadProgramSetup(const QString &driveCOption)
{
    ProgramSetup setup = ResolveProgramSetup(QCoreApplication::applicationDirPath() + u'/', driveCOption);
    if (!setup.configError.isEmpty())
        std::fprintf(stderr, "quorvex-registration: %s\n", qPrintable(setup.configError));
    return setup;
}

} // namespace qmr
