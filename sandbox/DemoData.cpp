/*
 * Builds the demo SQLite databases from SQL scripts embedded as Qt resources, filling in
 * placeholders for the host, the demo login and the database name before each script runs.
 * demoLogin parses the embedded key=value login file; createDemoDatabases needs it first, skips
 * databases that already exist and stops at the first one it cannot build. Each database is
 * written under a temporary path and renamed to ServerState's path only after its script has
 * committed.
 */
#include "sandbox/DemoData.h"

#include "sandbox/ServerState.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this file-scope wrapper; resourceText
// calls it before every read.
static void initDemoResources() { Q_INIT_RESOURCE(demo); }

namespace qmr::sandbox {

namespace {

QString resourceText(const QString &name)
{
    initDemoResources();
    QFile f(QStringLiteral(":/sandbox/demo/") + name);
    // A missing resource reads as empty text, which callers report as missing from the build.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Doubles single quotes so that the value can sit inside a '...' SQL literal: it's becomes it''s.
QString sqlQuoted(QString s) { return s.replace(QLatin1Char('\''), QStringLiteral("''")); }

} // namespace

bool demoLogin(QString *user, QString *password)
{
    const QStringList lines = resourceText(QStringLiteral("demo-login.conf")).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Comments, and lines with no key before the '=', are skipped; a later duplicate key
        // overwrites an earlier one.
        if (line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (key == QLatin1String("user"))
            *user = line.mid(eq + 1).trimmed();
        else if (key == QLatin1String("password"))
            *password = line.mid(eq + 1).trimmed();
    }
    // Both must be non-empty; a key never found leaves the caller's variable as it was.
    return !user->isEmpty() && !password->isEmpty();
}

bool createDemoDatabases(ServerState &state, int port, QString *error)
{
    QString user, password;
    if (!demoLogin(&user, &password)) {
        *error = QStringLiteral("demo login file missing from the build");
        return false;
    }
    struct Demo {
        const char *database;
        const char *script;
    };
    // Three databases share the company script; the {{DATABASE}} placeholder tells them apart.
    static const Demo demos[] = {{"QVXCommon", "QVXCommon.sql"},       {"QVXCompany01", "QVXCompany.sql"},
                                 {"QVXCompany02", "QVXCompany.sql"},   {"QVXTraining", "QVXCompany.sql"},
                                 {"QVXTill", "QVXTill.sql"}};
    for (const Demo &d : demos) {
        const QString name = QString::fromLatin1(d.database);
        // A database that already resolves is left untouched and no script runs for it.
        if (!state.resolveDatabase(name).isEmpty())
            continue;
        QString script = resourceText(QString::fromLatin1(d.script));
        if (script.isEmpty()) {
            *error = QStringLiteral("demo script %1 missing from the build").arg(QLatin1String(d.script));
            return false;
        }
        script.replace(QLatin1String("{{HOST}}"), QStringLiteral("127.0.0.1,%1").arg(port));
        script.replace(QLatin1String("{{DEMO_USER}}"), sqlQuoted(user));
        script.replace(QLatin1String("{{DEMO_PASSWORD}}"), sqlQuoted(password));
        script.replace(QLatin1String("{{DATABASE}}"), name);

        // Built under a temporary name and renamed, so that a failed run leaves no half database.
        const QString finalPath = state.databasePath(name);
        const QString tempPath = finalPath + QStringLiteral(".creating");
        // Removes anything left at the temporary path by an earlier failed run.
        QFile::remove(tempPath);
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(tempPath.toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        char *msg = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &msg);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, ("BEGIN;\n" + script + "\nCOMMIT;").toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            *error = QStringLiteral("demo database %1: %2").arg(name, msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(db)));
            sqlite3_free(msg);
            sqlite3_close(db);
            QFile::remove(tempPath);
            return false;
        }
        sqlite3_close(db);
        // Renamed only after the connection is closed, so the final path never shows a database
        // that is still being written.
        if (!QFile::rename(tempPath, finalPath)) {
            *error = QStringLiteral("cannot create %1").arg(finalPath);
            return false;
        }
    }
    return true;
}

} // namespace qmr::sandbox
