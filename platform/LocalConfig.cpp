#include "platform/LocalConfig.h"

#include <QFile>
#include <QFileInfo>

namespace qmr {

QString LocalConfig::defaultOdbcDriver()
{
    return QStringLiteral(QMR_DEFAULT_ODBC_DRIVER);
}

bool LocalConfig::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"odbc_driver")
            odbcDriver = value;
        else if (key == u"default_sql_user")
            defaultSqlUser = value;
        else if (key == u"default_sql_password")
            defaultSqlPassword = value;
    }
    return true;
}

QString LocalConfig::defaultPath(const QString &programFolder)
{
    const QString beside = programFolder + QStringLiteral("registration.conf");
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral("/etc/quorvex/registration.conf");
}

} // namespace qmr
