#include "check/Check.h"

#include "core/WorkstationSettings.h"
#include "db/OdbcClient.h"
#include "settings/SettingsFile.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace qmr {

namespace {

const QString Mask = QStringLiteral("****");

// A driver or server message may quote the connection text or the log-in it
// refused; a password must not reach a monitoring system's log through it.
// Longer passwords first, so one that contains another leaves nothing behind.
QString masked(QString text, QStringList passwords)
{
    std::sort(passwords.begin(), passwords.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &p : passwords) {
        if (!p.isEmpty())
            text.replace(p, Mask);
    }
    return text;
}

// Monitoring tools read the report line by line.
QString oneLine(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

struct Target {
    const char *name;
    QString host;
    QString database;
    QString user;
    QString password;
    bool required;
};

ConnectionCheck tryConnection(const Target &t, const QString &odbcDriver, int loginTimeoutSeconds,
                              const QStringList &passwords)
{
    ConnectionCheck c;
    c.name = QLatin1String(t.name);
    c.host = t.host;
    c.database = t.database;
    c.required = t.required;
    c.stored = !t.host.trimmed().isEmpty() || !t.database.trimmed().isEmpty();
    if (!c.stored)
        return c;

    SqlConnectParams params;
    params.server = t.host;
    params.database = t.database;
    params.user = t.user;
    params.password = t.password;
    params.loginTimeoutSeconds = loginTimeoutSeconds;
    OdbcConnection connection(odbcDriver);
    QElapsedTimer timer;
    timer.start();
    try {
        connection.connect(params);
        c.milliseconds = timer.elapsed();
        c.ok = true;
    } catch (const SqlError &e) {
        c.failure = oneLine(masked(e.text(), passwords));
        if (c.failure.isEmpty())
            c.failure = QStringLiteral("Unable to connect to the database server.");
    }
    connection.close();
    params.password.fill(QChar(u' '));
    return c;
}

QString missingFileText(const QString &driveCRoot)
{
    if (ProgramFilesRoot(driveCRoot).isEmpty()) {
        return QStringLiteral("No settings file found: neither \"%1\" nor \"%2\" exists.")
            .arg(driveCRoot + QStringLiteral("/Program Files"), driveCRoot + QStringLiteral("/Program Files (x86)"));
    }
    return QStringLiteral("No settings file found: \"%1\" does not exist.").arg(SettingsFilePath(driveCRoot));
}

} // namespace

int CheckReport::exitCode() const
{
    if (!fileError.isEmpty())
        return 2;
    for (const ConnectionCheck &c : connections) {
        if (c.stored && c.required && !c.ok)
            return 1;
    }
    return 0;
}

CheckReport CheckConnections(const QString &driveCRoot, const QString &odbcDriver, int loginTimeoutSeconds)
{
    CheckReport report;
    report.settingsFile = SettingsFilePath(driveCRoot);
    WorkstationSettings s;
    try {
        if (!ReadSettingsFile(driveCRoot, s)) {
            report.fileError = missingFileText(driveCRoot);
            return report;
        }
    } catch (const SettingsFileError &e) {
        report.fileError = e.text();
        return report;
    }

    const QStringList passwords{s.CommonPswd, s.TillPswd, s.LocalPswd};
    // The order the console connects in; the master test uses the common
    // server and credentials, as the console's own check does.
    const Target targets[] = {
        {"common", s.CommonHost, s.CommonDBName, s.CommonUser, s.CommonPswd, true},
        {"login", s.TillHost, s.TillDBName, s.TillUser, s.TillPswd, true},
        {"local", s.LocalHost, s.LocalDBName, s.LocalUser, s.LocalPswd, true},
        {"master", s.CommonHost, s.CommonHost.trimmed().isEmpty() ? QString() : QStringLiteral("master"), s.CommonUser,
         s.CommonPswd, false},
    };
    for (const Target &t : targets)
        report.connections.push_back(tryConnection(t, odbcDriver, loginTimeoutSeconds, passwords));
    return report;
}

QString CheckReportText(const CheckReport &report)
{
    if (!report.fileError.isEmpty())
        return oneLine(report.fileError) + u'\n';
    QString text;
    for (const ConnectionCheck &c : report.connections) {
        text += QStringLiteral("%1  host=%2  database=%3  ").arg(c.name.leftJustified(6), c.host, c.database);
        if (!c.stored)
            text += QStringLiteral("not stored");
        else if (c.ok)
            text += QStringLiteral("ok %1 ms").arg(c.milliseconds);
        else
            text += QStringLiteral("failed: ") + c.failure;
        if (!c.required && c.stored && !c.ok)
            text += QStringLiteral(" (does not count)");
        text += u'\n';
    }
    return text;
}

QByteArray CheckReportJson(const CheckReport &report)
{
    QJsonObject root;
    root[QStringLiteral("settingsFile")] = report.settingsFile;
    root[QStringLiteral("exitCode")] = report.exitCode();
    if (!report.fileError.isEmpty())
        root[QStringLiteral("error")] = report.fileError;
    QJsonArray list;
    for (const ConnectionCheck &c : report.connections) {
        QJsonObject o;
        o[QStringLiteral("name")] = c.name;
        o[QStringLiteral("host")] = c.host;
        o[QStringLiteral("database")] = c.database;
        o[QStringLiteral("stored")] = c.stored;
        o[QStringLiteral("required")] = c.required;
        o[QStringLiteral("ok")] = c.ok;
        if (c.ok)
            o[QStringLiteral("milliseconds")] = c.milliseconds;
        else if (c.stored)
            o[QStringLiteral("error")] = c.failure;
        list.append(o);
    }
    root[QStringLiteral("connections")] = list;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

int PrintSettingsJson(QTextStream &out, const QString &driveCRoot)
{
    // The text form is the one place that knows the key table and hides the
    // passwords; the JSON form is built from it so the two never disagree.
    QString text;
    QTextStream buffer(&text);
    const int code = PrintSettings(buffer, driveCRoot);
    buffer.flush();

    QJsonObject root;
    root[QStringLiteral("settingsFile")] = SettingsFilePath(driveCRoot);
    if (code != 0) {
        root[QStringLiteral("error")] = oneLine(text);
    } else {
        QJsonObject sections;
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype eq = line.indexOf(u'=');
            const qsizetype dot = line.indexOf(u'.');
            if (eq < 0 || dot < 0 || dot > eq)
                continue;
            const QString section = line.left(dot);
            QJsonObject keys = sections.value(section).toObject();
            keys[line.mid(dot + 1, eq - dot - 1)] = line.mid(eq + 1);
            sections[section] = keys;
        }
        root[QStringLiteral("settings")] = sections;
    }
    out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    out.flush();
    return code;
}

} // namespace qmr
