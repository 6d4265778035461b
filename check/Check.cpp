#include "check/Check.h"

#include "core/TextRoutines.h"
#include "core/WorkerThread.h"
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
#include <exception>
#include <memory>

namespace qmr {

namespace {

const QString NothingToCheck = QStringLiteral("nothing to check: the settings file stores no connection");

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

// True when a failed log-in never reached the server: the link could not be
// made, or nothing came back before the log-in time-out. A server that
// answered at all (a refused log-in, an unknown database, too many
// connections) sends a message of its own, which the driver passes on with
// the server's error number; the driver's own messages carry its numbers
// (20000 to 20999) or none.
bool noAnswer(const SqlError &e)
{
    bool linkFailed = false;
    for (const SqlDiagnostic &d : e.records()) {
        if (d.nativeError > 0 && (d.nativeError < 20000 || d.nativeError > 20999))
            return false;
        if (d.sqlState.startsWith(QLatin1String("08")) || d.sqlState.startsWith(QLatin1String("HYT")))
            linkFailed = true;
    }
    return linkFailed;
}

ConnectionCheck tryConnection(const Target &t, const QString &odbcDriver, int loginTimeoutSeconds,
                              const QStringList &passwords, bool *hostDidNotAnswer = nullptr)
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
        // A driver or server message may quote the connection text or the log-in
        // it refused; a password must not reach a monitoring system's log through it.
        c.failure = oneLine(MaskSecrets(e.text(), passwords));
        if (c.failure.isEmpty())
            c.failure = QStringLiteral("Unable to connect to the database server.");
        if (hostDidNotAnswer)
            *hostDidNotAnswer = noAnswer(e);
    }
    connection.close();
    params.password.fill(QChar(u' '));
    return c;
}

// The same on a thread of its own: whatever goes wrong there is reported as
// this connection's failure, never left to end the process.
void tryConnectionInto(ConnectionCheck *result, const Target &t, const QString &odbcDriver, int loginTimeoutSeconds,
                       const QStringList &passwords, bool *hostDidNotAnswer)
{
    try {
        *result = tryConnection(t, odbcDriver, loginTimeoutSeconds, passwords, hostDidNotAnswer);
    } catch (const std::exception &e) {
        result->name = QLatin1String(t.name);
        result->host = t.host;
        result->database = t.database;
        result->required = t.required;
        result->failure = oneLine(MaskSecrets(QString::fromLocal8Bit(e.what()), passwords));
    }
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

bool CheckReport::nothingToCheck() const
{
    return fileError.isEmpty()
        && std::none_of(connections.begin(), connections.end(), [](const ConnectionCheck &c) { return c.stored; });
}

int CheckReport::exitCode() const
{
    if (!fileError.isEmpty())
        return 2;
    if (nothingToCheck())
        return 1;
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
    // Each log-in runs on its own connection, made, used and closed by one
    // worker; the results land in fixed places, so the report's order never
    // depends on which server answers first.
    report.connections.resize(std::size(targets));
    bool commonDidNotAnswer = false;
    WorkerThread workers[3];
    std::shared_ptr<WorkerThread::Job> jobs[3];
    jobs[0] = workers[0].post([&] {
        tryConnectionInto(&report.connections[0], targets[0], odbcDriver, loginTimeoutSeconds, passwords,
                          &commonDidNotAnswer);
        ConnectionCheck &master = report.connections[3];
        if (commonDidNotAnswer) {
            master.name = QLatin1String(targets[3].name);
            master.host = targets[3].host;
            master.database = targets[3].database;
            master.required = targets[3].required;
            master.stored = true;
            master.notTried = QStringLiteral("the common server did not answer");
        } else {
            tryConnectionInto(&master, targets[3], odbcDriver, loginTimeoutSeconds, passwords, nullptr);
        }
    });
    for (size_t i = 1; i < 3; ++i) {
        jobs[i] = workers[i].post([&, i] {
            tryConnectionInto(&report.connections[i], targets[i], odbcDriver, loginTimeoutSeconds, passwords, nullptr);
        });
    }
    for (const auto &job : jobs)
        job->waitFor(-1);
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
        else if (!c.notTried.isEmpty())
            text += QStringLiteral("not tried: ") + c.notTried;
        else if (c.ok)
            text += QStringLiteral("ok %1 ms").arg(c.milliseconds);
        else
            text += QStringLiteral("failed: ") + c.failure;
        if (!c.required && c.stored && c.notTried.isEmpty() && !c.ok)
            text += QStringLiteral(" (does not count)");
        text += u'\n';
    }
    if (report.nothingToCheck())
        text += NothingToCheck + u'\n';
    return text;
}

QByteArray CheckReportJson(const CheckReport &report)
{
    QJsonObject root;
    root[QStringLiteral("settingsFile")] = report.settingsFile;
    root[QStringLiteral("exitCode")] = report.exitCode();
    if (!report.fileError.isEmpty())
        root[QStringLiteral("error")] = report.fileError;
    else if (report.nothingToCheck())
        root[QStringLiteral("error")] = NothingToCheck;
    QJsonArray list;
    for (const ConnectionCheck &c : report.connections) {
        QJsonObject o;
        o[QStringLiteral("name")] = c.name;
        o[QStringLiteral("host")] = c.host;
        o[QStringLiteral("database")] = c.database;
        o[QStringLiteral("stored")] = c.stored;
        o[QStringLiteral("required")] = c.required;
        o[QStringLiteral("ok")] = c.ok;
        o[QStringLiteral("tried")] = c.stored && c.notTried.isEmpty();
        if (c.ok)
            o[QStringLiteral("milliseconds")] = c.milliseconds;
        else if (!c.notTried.isEmpty())
            o[QStringLiteral("notTried")] = c.notTried;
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
