#pragma once
// The headless connection check (--check): what a technician who looks after
// many tills runs remotely to learn whether a workstation still reaches its
// databases. No window, no log-in gate, and nothing is written: no settings,
// no error logs. Qt Core only, so monitoring scripts and tests call it without
// a display.

#include <QByteArray>
#include <QString>
#include <vector>

class QTextStream;

namespace qmr {

// Bounds each log-in attempt; a dead or filtered server costs at most this long.
inline constexpr int CheckLoginTimeoutSeconds = 10;

struct ConnectionCheck {
    QString name; // "common", "login", "local" or "master"
    QString host; // as stored, e.g. "db01,1433"
    QString database;
    // False when the settings file names no server and no database for it;
    // such a connection is reported, not tried, and does not fail the check.
    bool stored = true;
    // False for the master test: the console only warns when it fails.
    bool required = true;
    bool ok = false;
    qint64 milliseconds = 0; // the log-in's round-trip time, when ok
    QString failure; // one line, every stored password masked
};

struct CheckReport {
    QString settingsFile;
    // Set when the settings file is missing or cannot be read; nothing was tried.
    QString fileError;
    std::vector<ConnectionCheck> connections;

    // 0: every stored connection works; 1: one of them fails; 2: no readable settings file.
    int exitCode() const;
};

// Reads the settings file under `driveCRoot` and logs in to the common, log-in
// and local databases and to the common server's master database, through the
// ODBC driver `odbcDriver`.
CheckReport CheckConnections(const QString &driveCRoot, const QString &odbcDriver,
                             int loginTimeoutSeconds = CheckLoginTimeoutSeconds);

// One line per connection, or the file error; ends with a line break.
QString CheckReportText(const CheckReport &report);
// The same as one JSON object (indented, ends with a line break).
QByteArray CheckReportJson(const CheckReport &report);

// --print-settings --json: what --print-settings prints, as one JSON object
// {"settingsFile": ..., "settings": {"<section>": {"<key>": "<value>"}}}
// (passwords "****" unless empty), or {"settingsFile": ..., "error": ...} when
// there is no readable file. Returns --print-settings' exit code.
int PrintSettingsJson(QTextStream &out, const QString &driveCRoot);

} // namespace qmr
