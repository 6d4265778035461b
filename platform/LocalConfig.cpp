/*
 * Parses the small key=value file into a LocalConfig whose fields start at their defaults. load
 * reads it line by line, so a key given twice keeps its last value, and unknown keys are ignored.
 */
#include "platform/LocalConfig.h"

#include "platform/ProgramSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qmr {

QString LocalConfig::defaultOdbcDriver()
{
    return QStringLiteral(QMR_DEFAULT_ODBC_DRIVER);
}

bool LocalConfig::load(const QString &path, QString *error)
{
    QFile file(path);
    // A missing file is not an error: this returns false and leaves `error` untouched, so the
    // caller sees an empty reason and keeps the defaults.
    if (!QFileInfo::exists(path))
        return false;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // An administrator's settings that are silently left out (a user not in
        // the file's group, a broken mode) would look like a wrong driver or
        // drive C; say why instead.
        if (error)
            *error = QStringLiteral("cannot read \"%1\": %2; its settings are not used")
                         .arg(QDir::toNativeSeparators(path),
                              QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Values of 0 or below skip lines with no "=" (-1) and lines with no key before it (0). A
        // value may itself hold "=": "odbc_driver=a=b" gives "a=b".
        if (eq <= 0)
            continue;
        // Keys match in any case, and values keep theirs: "ODBC_Driver = X" sets odbcDriver to
        // "X".
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"odbc_driver")
            odbcDriver = value;
        else if (key == u"default_sql_user")
            defaultSqlUser = value;
        else if (key == u"default_sql_password")
            defaultSqlPassword = value;
        else if (key == u"drive_c")
            driveC = value;
        else if (key == u"state_folder")
            stateFolder = value;
    }
    return true;
}

QString LocalConfig::defaultPath(const QString &executableFolder)
{
    return ConfigFilePath(executableFolder);
}

} // namespace qmr
