#pragma once
// One named connection of a session module with its fixed settings and the
// connection-lost policy: with local failover on, a link lost while a statement
// runs is reconnected and the statement run once more, and a link lost while a
// result set opens is reconnected and the open repeated once.

#include "db/SqlClient.h"

#include <functional>
#include <memory>

namespace qmr {

// What the link was doing when it was lost.
enum class LossCause { Executing, Opening, Other };
// What the client does about it.
enum class RetryMode { Raise, Reconnect, ReconnectExecute };

// One wait on the server: a log-in or a statement. The window layer may run it
// off the window thread so that the window stays alive while the server takes
// its time (a silent host holds a log-in for the whole log-in time-out).
struct DatabaseWait {
    bool connecting = false; // a log-in rather than a statement
    QString server;
    QString database;
    int timeoutSeconds = 0; // the log-in time-out; 0 for statements
};
// Runs `work` (which may throw) and returns or rethrows as `work` did. The
// session is used by one thread at a time: the caller waits until it ends.
using DatabaseWaitRunner = std::function<void(const DatabaseWait &, const std::function<void()> &work)>;

// A module's connection-lost handler: receives the cause and the client's
// proposal, returns the mode to use.
using ConnectionLostHandler = std::function<RetryMode(LossCause, RetryMode)>;

// The policy all the modules' handlers share.
RetryMode StandardConnectionLostPolicy(LossCause cause, RetryMode proposed);

class DbSession {
public:
    // Creates the client connection of this session; tests may install another.
    using ConnectionFactory = std::function<std::unique_ptr<SqlConnection>()>;

    explicit DbSession(QString name);
    ~DbSession();
    DbSession(const DbSession &) = delete;
    DbSession &operator=(const DbSession &) = delete;

    const QString &name() const { return name_; }

    // Fixed settings of the connection, applied at the next connect.
    bool localFailover = false;
    bool multipleActiveResultSets = false;
    bool autoCommit = true;
    ConnectionLostHandler connectionLost;
    // Runs each time the connection has been made (also after a reconnect).
    std::function<void()> afterConnect;

    // Closes the connection when open, then connects; throws SqlError.
    void connect(const QString &server, const QString &database, const QString &user,
                 const QString &password);
    void close() noexcept;
    bool isConnected() const;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    long long execute(const QString &sql);
    std::unique_ptr<SqlRows> open(const QString &sql);
    // Each row of the result as it is read (SqlConnection::each). Reopened
    // as open() is, only while no row has been handed over.
    void each(const QString &sql, const std::function<void(const SqlRows &row)> &row);

    static void setConnectionFactory(ConnectionFactory factory);
    // Every wait of every session passes through this runner (none: the wait
    // runs in place). Returns the runner it replaces.
    static DatabaseWaitRunner setWaitRunner(DatabaseWaitRunner runner);
    // Runs another blocking wait of the window's actions (a device test)
    // through the same runner, so that the window treats it as a database wait.
    static void runWait(const DatabaseWait &wait, const std::function<void()> &work);

private:
    bool mayRetry(const SqlError &error, LossCause cause);
    void waitFor(bool connecting, const SqlConnectParams &params, const std::function<void()> &work) const;
    void reconnect();

    QString name_;
    std::unique_ptr<SqlConnection> connection_;
    SqlConnectParams params_;
    // Connected by a connect operation and not closed since: only such a
    // connection is ever reconnected.
    bool open_ = false;
    // Statements run since the transaction began; a transaction that already
    // did work cannot be replayed by running one statement again.
    int statementsInTransaction_ = 0;
};

} // namespace qmr
