#pragma once
// What all connections of the sandbox share: logins, the data directory with one SQLite file per
// database, the statement log and the fault rules. Thread-safe.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

struct sqlite3;

namespace qmr::sandbox {

struct FaultRule {
    enum Action { Drop, Error, Delay, Rows };
    Action action = Drop;
    int number = 0;
    int delayMs = 0;
    int rows = 0; // Rows: how many rows of the first result set go out before the error
    int remaining = -1; // -1: every time
    QString fragment;   // normalised (lower case, single blanks)
    QString message;

    // ACTION[*COUNT]|FRAGMENT[|MESSAGE], ACTION = drop | error=NUMBER | delay=MS | rows=N[:NUMBER]
    static std::optional<FaultRule> parse(const QString &text, QString *error);
};

class ServerState {
public:
    explicit ServerState(const QString &dataDir);

    QString dataDir() const { return dataDir_; }

    void addLogin(const QString &user, const QString &password);
    bool checkLogin(const QString &user, const QString &password) const;

    // Database names are matched without regard to case, as SQL Server does.
    static bool validDatabaseName(const QString &name);
    QString resolveDatabase(const QString &name) const; // the stored name, or empty when unknown
    QString databasePath(const QString &storedName) const;
    // Creates an empty database file (WAL journal). False with a reason when it exists or fails.
    bool createDatabase(const QString &name, QString *error);
    // Opens a connection to a stored database with the T-SQL functions registered.
    sqlite3 *open(const QString &storedName, QString *error) const;

    // The statement log that tests count in: the first 4,096 characters of each statement, the
    // oldest dropped once the log holds 16 MB.
    void logStatement(QStringView text);
    int countStatements(const QString &fragment) const;

    bool addFault(const QString &rule, QString *error);
    void clearFaults();
    std::optional<FaultRule> matchFault(QStringView text);

    int nextSpid() { return spid_.fetch_add(1); }

    // The bytes that requests hold from their first packet until they are answered, over all
    // connections: a request may take `bytes` more when the total stays within `limit`.
    bool reservePending(qint64 bytes, qint64 limit);
    void releasePending(qint64 bytes) { pending_.fetch_sub(bytes); }
    qint64 pendingBytes() const { return pending_.load(); }

    // The working memory of requests being run (beyond what each connection takes freely): a
    // connection holding `held` asks for `wanted` in all (less gives back). Granted while requests
    // and working memory together stay within `limit`, or at once to a request that already holds
    // some and is the only one; otherwise the request waits its turn (one that held some gives it
    // back and waits first in line), and when no connection holds any the longest waiting one gets
    // what it asks for, past the limit if need be: a request larger than what is left still runs,
    // alone. keepWaiting is asked every 50 ms; when it says no, the wait ends unfulfilled. `held`
    // is left at what the connection holds afterwards.
    bool changeWork(qint64 &held, qint64 wanted, qint64 limit, const std::function<bool()> &keepWaiting);
    qint64 workBytes() const;
    // The bytes that replies being built hold, over all connections (rows kept to choose column
    // types, tokens not sent yet).
    void addReplyBytes(qint64 delta) { replies_.fetch_add(delta); }
    qint64 replyBytes() const { return replies_.load(); }

    // Runs SQLite SQL directly on a database (control channel); returns an empty text or the error.
    QString execDirect(const QString &database, const QString &sql);

private:
    QString dataDir_;
    mutable std::mutex mutex_;
    QHash<QString, QString> logins_; // lower-case user -> password
    QStringList log_;                // normalised statement texts
    qint64 logBytes_ = 0;
    QVector<FaultRule> faults_;
    std::atomic<int> spid_{51};
    std::atomic<qint64> pending_{0};
    std::atomic<qint64> replies_{0};
    mutable std::mutex workMutex_;
    std::condition_variable workFreed_;
    qint64 work_ = 0; // granted, over all connections
    int workers_ = 0; // connections holding some
    qint64 nextTicket_ = 0;
    std::set<qint64> waiting_; // tickets of the requests waiting, in their order
};

} // namespace qmr::sandbox
