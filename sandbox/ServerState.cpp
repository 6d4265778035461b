/*
 * Implements the state every connection shares: fault rules parsed from control text, logins, one
 * SQLite file per database in the data directory, a size-capped statement log and two memory
 * budgets. mutex_ guards logins, the log and the fault rules. The request budget is a lock-free
 * atomic, and working memory has its own mutex and condition variable so that waiting requests
 * queue without blocking log or fault calls. changeWork counts pending request bytes against the
 * same limit, so the two budgets together bound what clients can make the server hold.
 */
#include "sandbox/ServerState.h"

#include "sandbox/SqlTranslator.h"
#include "sandbox/SqliteFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <sqlite3.h>

namespace qmr::sandbox {

// Example: "error=1205*2|UPDATE t|Deadlock" sets remaining to 2, action Error with number 1205,
// the normalised fragment of "UPDATE t" and message "Deadlock"; without "*COUNT" remaining stays
// -1 and the rule fires on every match.
std::optional<FaultRule> FaultRule::parse(const QString &text, QString *error)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 2) {
        if (error)
            *error = QStringLiteral("expected ACTION[*COUNT]|FRAGMENT[|MESSAGE]");
        return std::nullopt;
    }
    FaultRule rule;
    QString action = parts[0].trimmed();
    const qsizetype star = action.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        bool ok = false;
        rule.remaining = action.mid(star + 1).toInt(&ok);
        if (!ok || rule.remaining <= 0) {
            if (error)
                *error = QStringLiteral("bad count in '%1'").arg(parts[0]);
            return std::nullopt;
        }
        action = action.left(star);
    }
    const QString name = action.section(QLatin1Char('='), 0, 0).trimmed().toLower();
    const QString arg = action.section(QLatin1Char('='), 1).trimmed();
    bool ok = true;
    // drop takes no argument, so "drop=5" falls through to the unknown-action error.
    if (name == QLatin1String("drop") && arg.isEmpty()) {
        rule.action = Drop;
    } else if (name == QLatin1String("error")) {
        rule.action = Error;
        rule.number = arg.toInt(&ok);
    } else if (name == QLatin1String("delay")) {
        rule.action = Delay;
        rule.delayMs = arg.toInt(&ok);
        ok = ok && rule.delayMs >= 0;
    } else if (name == QLatin1String("rows")) {
        // A result set that breaks off part-way, as when the server fails while streaming rows.
        rule.action = Rows;
        // "rows=3:547" gives rows 3 and number 547; "rows=3" keeps the default number 50000.
        rule.rows = arg.section(QLatin1Char(':'), 0, 0).toInt(&ok);
        ok = ok && rule.rows >= 0;
        rule.number = 50000;
        if (ok && arg.contains(QLatin1Char(':')))
            rule.number = arg.section(QLatin1Char(':'), 1).toInt(&ok);
    } else {
        ok = false;
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("unknown action '%1' (drop, error=NUMBER, delay=MS, rows=N[:NUMBER])").arg(parts[0]);
        return std::nullopt;
    }
    rule.fragment = normaliseForMatch(parts[1]);
    // Everything after the second '|' is joined back, so a message may itself contain '|'.
    rule.message = parts.size() > 2 ? parts.mid(2).join(QLatin1Char('|')) : QString();
    if (rule.action == Error && rule.message.isEmpty())
        rule.message = QStringLiteral("Sandbox fault: error %1.").arg(rule.number);
    if (rule.action == Rows && rule.message.isEmpty())
        rule.message = QStringLiteral("Sandbox fault: the result set ended after %1 rows.").arg(rule.rows);
    return rule;
}

ServerState::ServerState(const QString &dataDir) : dataDir_(dataDir) {}

void ServerState::addLogin(const QString &user, const QString &password)
{
    std::lock_guard lock(mutex_);
    logins_.insert(user.toLower(), password);
}

bool ServerState::checkLogin(const QString &user, const QString &password) const
{
    std::lock_guard lock(mutex_);
    const auto it = logins_.constFind(user.toLower());
    return it != logins_.constEnd() && it.value() == password;
}

bool ServerState::validDatabaseName(const QString &name)
{
    // At most 128 characters, none of them '.', '/' or a blank, so a client-supplied name can only
    // ever address a file directly inside the data directory.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_@$#-]{0,127}$"));
    return re.match(name).hasMatch();
}

QString ServerState::resolveDatabase(const QString &name) const
{
    if (!validDatabaseName(name))
        return {};
    const QStringList files = QDir(dataDir_).entryList({QStringLiteral("*.sqlite")}, QDir::Files);
    for (const QString &f : files) {
        // chopped(7) strips ".sqlite"; the name returned keeps the case on disk, which
        // databasePath needs.
        const QString base = f.chopped(7);
        if (base.compare(name, Qt::CaseInsensitive) == 0)
            return base;
    }
    return {};
}

QString ServerState::databasePath(const QString &storedName) const
{
    return QDir(dataDir_).filePath(storedName + QStringLiteral(".sqlite"));
}

bool ServerState::createDatabase(const QString &name, QString *error)
{
    // Held across the existence check and the file creation, so two connections creating the same
    // name cannot both pass the check.
    std::lock_guard lock(mutex_);
    if (!validDatabaseName(name)) {
        *error = QStringLiteral("Invalid database name '%1'.").arg(name);
        return false;
    }
    if (!resolveDatabase(name).isEmpty()) {
        *error = QStringLiteral("Database '%1' already exists. Choose a different database name.").arg(name);
        return false;
    }
    sqlite3 *db = nullptr;
    const QByteArray path = databasePath(name).toLocal8Bit();
    // WAL mode is recorded in the file itself, so open() does not set it again.
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    // Closing is needed on failure too, since sqlite3_open_v2 may hand back a handle even when it
    // fails.
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

sqlite3 *ServerState::open(const QString &storedName, QString *error) const
{
    sqlite3 *db = nullptr;
    const QByteArray path = databasePath(storedName).toLocal8Bit();
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = registerTsqlFunctions(db);
    // "name" is an identifier in T-SQL; SQLite would quietly read an unknown one as a string.
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Other connections open the same file, so a locked database is retried for up to five seconds
    // before SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

namespace {
constexpr qsizetype LoggedChars = 4096;
constexpr qint64 LogBytes = 16 * 1024 * 1024;
// Rough memory of one entry: the QString object, 32 bytes of overhead and two bytes per UTF-16
// character; a full 4,096-character entry counts about 8.2 KB, so the log holds roughly 2,000 of
// them.
qint64 entryBytes(const QString &entry)
{
    return qint64(sizeof(QString)) + 32 + 2 * entry.size();
}
} // namespace

void ServerState::logStatement(QStringView text)
{
    // Truncating and normalising happen before the lock, so a long statement is not copied while
    // other connections wait.
    QString entry = normaliseForMatch(text.first(qMin(text.size(), LoggedChars)).toString());
    std::lock_guard lock(mutex_);
    logBytes_ += entryBytes(entry);
    log_.append(std::move(entry));
    while (logBytes_ > LogBytes && !log_.isEmpty()) {
        logBytes_ -= entryBytes(log_.first());
        log_.removeFirst();
    }
}

int ServerState::countStatements(const QString &fragment) const
{
    const QString f = normaliseForMatch(fragment);
    std::lock_guard lock(mutex_);
    int n = 0;
    // Each entry counts once, however often the fragment occurs in it.
    for (const QString &s : log_)
        if (s.contains(f))
            ++n;
    return n;
}

bool ServerState::addFault(const QString &rule, QString *error)
{
    auto parsed = FaultRule::parse(rule, error);
    if (!parsed)
        return false;
    std::lock_guard lock(mutex_);
    faults_.append(*parsed);
    return true;
}

void ServerState::clearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<FaultRule> ServerState::matchFault(QStringView text)
{
    {
        // Without rules a long statement need not be copied to be compared.
        std::lock_guard lock(mutex_);
        if (faults_.isEmpty())
            return std::nullopt;
    }
    // Rules may change between the two locks; the loop below works on whatever list is there now.
    const QString t = normaliseForMatch(text.toString());
    std::lock_guard lock(mutex_);
    for (int i = 0; i < faults_.size(); ++i) {
        FaultRule &r = faults_[i];
        if (!t.contains(r.fragment))
            continue;
        FaultRule hit = r;
        // A rule with remaining -1 never runs out; a counted one is removed on its last hit, after
        // it has been copied out.
        if (r.remaining > 0 && --r.remaining == 0)
            faults_.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

QString ServerState::execDirect(const QString &database, const QString &sql)
{
    const QString stored = resolveDatabase(database);
    if (stored.isEmpty())
        return QStringLiteral("unknown database '%1'").arg(database);
    QString error;
    sqlite3 *db = open(stored, &error);
    if (!db)
        return error;
    char *msg = nullptr;
    // The SQL reaches SQLite untranslated and may hold several statements.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK)
        error = msg ? QString::fromUtf8(msg) : QStringLiteral("SQLite error %1").arg(rc);
    sqlite3_free(msg);
    sqlite3_close(db);
    return error;
}

bool ServerState::reservePending(qint64 bytes, qint64 limit)
{
    qint64 held = pending_.load();
    // On failure compare_exchange_weak reloads held, so the limit is checked again against the
    // current total and is never exceeded. Example: limit 100, held 70, bytes 40 is refused.
    do {
        if (held + bytes > limit)
            return false;
    } while (!pending_.compare_exchange_weak(held, held + bytes));
    return true;
}

bool ServerState::changeWork(qint64 &held, qint64 wanted, qint64 limit, const std::function<bool()> &keepWaiting)
{
    std::unique_lock lock(workMutex_);
    // Shrinking, including to zero at the end of a request, always succeeds and wakes the waiters.
    if (wanted <= held) {
        work_ -= held - wanted;
        if (held > 0 && wanted == 0)
            --workers_;
        held = wanted;
        workFreed_.notify_all();
        return true;
    }
    const int others = workers_ - (held > 0 ? 1 : 0);
    // Pending request bytes count too. Example: limit 1000, pending 300, work 500; a request
    // asking 300 from nothing reaches 1100 and must wait.
    if (pending_.load() + work_ + (wanted - held) <= limit || (held > 0 && others == 0)) {
        work_ += wanted - held;
        if (held == 0)
            ++workers_;
        held = wanted;
        return true;
    }
    // A request already running that cannot grow beside the others gives its share back and waits
    // at the head of the queue: holding it while waiting for theirs could leave both waiting.
    qint64 ticket = ++nextTicket_;
    if (held > 0) {
        work_ -= held;
        --workers_;
        held = 0;
        // The large negative offset sorts this ticket before every ordinary positive one in
        // waiting_, while keeping several such tickets in their own order.
        ticket = std::numeric_limits<qint64>::min() / 2 + ticket;
        workFreed_.notify_all();
    }
    waiting_.insert(ticket);
    for (;;) {
        const bool roomy = pending_.load() + work_ + wanted <= limit;
        // Only the head of the queue may take more than the limit, and only when no connection
        // holds any.
        const bool alone = workers_ == 0 && *waiting_.begin() == ticket;
        if (roomy || alone) {
            waiting_.erase(ticket);
            work_ += wanted;
            ++workers_;
            held = wanted;
            return true;
        }
        workFreed_.wait_for(lock, std::chrono::milliseconds(50));
        // keepWaiting polls the client's socket, so it runs without workMutex_ and other
        // connections can release or claim meanwhile.
        lock.unlock();
        const bool stay = keepWaiting();
        lock.lock();
        if (!stay) {
            waiting_.erase(ticket);
            // The next ticket may now be at the head, so waiters look again.
            workFreed_.notify_all();
            return false;
        }
    }
}

qint64 ServerState::workBytes() const
{
    std::lock_guard lock(workMutex_);
    return work_;
}

} // namespace qmr::sandbox
