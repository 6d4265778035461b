/*
 * Builds connection strings, derives the stored connector code and quotes SQL literals.
 */
#include "db/ConnectString.h"

#include "core/TextRoutines.h"

namespace qmr {

QString BuildConnectString(const QString &host, const QString &dbName, const QString &user,
                           const QString &password, const QString &connector,
                           const QString &onCloud)
{
    // Every session reaches SQL Server through the same client, whatever
    // connector the operator picked.
    Q_UNUSED(connector);
    Q_UNUSED(onCloud);
    // Host "h", database "d", user "u" and password "p" give "Provider
    // Name=...;Server=h;Database=d;User ID=u;Password=p;Login Prompt=False;Connect Timeout=0;".
    return QStringLiteral("Provider Name=SQL Server;Server=") + host + QLatin1Char(';')
        + QStringLiteral("Database=") + dbName + QLatin1Char(';')
        + QStringLiteral("User ID=") + user + QLatin1Char(';')
        + QStringLiteral("Password=") + password + QLatin1Char(';')
        + QStringLiteral("Login Prompt=False;") + QStringLiteral("Connect Timeout=0;");
}

QString StoredConnectorCode(const QString &entryText)
{
    // trimmed() also drops Unicode blanks above code 32; "*NONE* - No connector" gives the empty
    // text.
    const QString code = CodePart(entryText).trimmed();
    return code == QLatin1String(NoConnectorCode) ? QString() : code;
}

QString QuotedSql(const QString &value)
{
    QString quoted = value;
    // "O'Neil" becomes 'O''Neil', and an empty value gives ''.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace qmr
