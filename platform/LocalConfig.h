#pragma once
// Settings that exist only in the Linux build and are never part of the
// workstation settings file: which ODBC driver reaches SQL Server, and the SQL
// credentials the console offers when its boxes are empty. They live in one
// small key=value file installed with the program (registration.conf).

#include <QString>

namespace qmr {

struct LocalConfig {
    // The build's default driver name (CMake option QMR_DEFAULT_ODBC_DRIVER).
    static QString defaultOdbcDriver();

    QString odbcDriver = defaultOdbcDriver();
    QString defaultSqlUser;
    QString defaultSqlPassword;

    // Reads `path`; keys missing from the file keep their defaults. Returns false
    // when the file does not exist or cannot be read (defaults stay in force).
    bool load(const QString &path);
    // The file used by the running program: /etc/quorvex/registration.conf, or
    // registration.conf beside the executable in a build tree (checked first).
    static QString defaultPath(const QString &programFolder);
};

} // namespace qmr
