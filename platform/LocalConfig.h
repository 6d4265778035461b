#pragma once
// Settings that exist only in the Linux build and are never part of the
// workstation settings file: which ODBC driver reaches SQL Server, the SQL
// credentials the console offers when its boxes are empty, and where drive C
// and the program folder are. They live in one small key=value file installed
// with the program (registration.conf).

#include <QString>

namespace qmr {

struct LocalConfig {
    // The build's default driver name (CMake option QMR_DEFAULT_ODBC_DRIVER).
    static QString defaultOdbcDriver();

    QString odbcDriver = defaultOdbcDriver();
    QString defaultSqlUser;
    QString defaultSqlPassword;
    // drive_c: the directory standing for drive C; empty = the default. The
    // command line's --drive-c wins over it.
    QString driveC;
    // state_folder: the program folder (AppFolder) of an installed program;
    // empty = the default.
    QString stateFolder;

    // Reads `path`; keys missing from the file keep their defaults. Returns false
    // when the file does not exist or cannot be read (defaults stay in force);
    // for a file that exists but cannot be read, `error` (when given) receives
    // the reason, naming the file.
    bool load(const QString &path, QString *error = nullptr);
    // The file used by the running program: registration.conf beside the
    // executable in a build tree, otherwise the installed one.
    static QString defaultPath(const QString &executableFolder);
};

} // namespace qmr
