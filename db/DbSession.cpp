/*
 * Wraps one SqlConnection made by a replaceable factory, sending every log-in and statement
 * through a wait runner shared by all sessions, and retrying once after a lost link when local
 * failover allows it. connect stores the parameters that reconnect later reuses. execute, open and
 * each count the statements run, so that mayRetry refuses to replay one statement inside a
 * transaction that already did work. close wipes the stored password and resets the counter; the
 * factory and the runner are function-local statics.
 */
#include "db/DbSession.h"

#include "core/AppContext.h"
#include "platform/LocalConfig.h"
#include "db/OdbcClient.h"

#include <utility>

namespace qmr {

namespace {
DbSession::ConnectionFactory &factory()
{
    static DbSession::ConnectionFactory instance;
    return instance;
}

DatabaseWaitRunner &waitRunner()
{
    static DatabaseWaitRunner instance;
    return instance;
}

// An installed factory wins; otherwise the configured ODBC driver is used, falling back to the
// platform default when there is no application context or the setting is blank.
std::unique_ptr<SqlConnection> makeConnection()
{
    if (factory())
        return factory()();
    QString driver = AppContext::exists() ? ctx().config.odbcDriver : QString();
    if (driver.trimmed().isEmpty())
        driver = LocalConfig::defaultOdbcDriver();
    return std::make_unique<OdbcConnection>(driver);
}
} // namespace

// A link lost while executing maps to reconnect-and-run-again, and one lost while opening maps to
// reconnect only. For Other the proposal passes through, so mayRetry's Raise proposal stays Raise.
RetryMode StandardConnectionLostPolicy(LossCause cause, RetryMode proposed)
{
    switch (cause) {
    case LossCause::Executing:
        return RetryMode::ReconnectExecute;
    case LossCause::Opening:
        return RetryMode::Reconnect;
    case LossCause::Other:
        break;
    }
    return proposed;
}

DbSession::DbSession(QString name) : name_(std::move(name)) {}

DbSession::~DbSession()
{
    close();
}

void DbSession::setConnectionFactory(ConnectionFactory newFactory)
{
    factory() = std::move(newFactory);
}

DatabaseWaitRunner DbSession::setWaitRunner(DatabaseWaitRunner runner)
{
    // The previous runner is handed back so that the caller can put it back later.
    return std::exchange(waitRunner(), std::move(runner));
}

void DbSession::runWait(const DatabaseWait &wait, const std::function<void()> &work)
{
    if (waitRunner())
        waitRunner()(wait, work);
    else
        work();
}

void DbSession::waitFor(bool connecting, const SqlConnectParams &params, const std::function<void()> &work) const
{
    if (!waitRunner()) {
        work();
        return;
    }
    DatabaseWait wait;
    wait.connecting = connecting;
    wait.server = params.server;
    wait.database = params.database;
    // Only a log-in carries a time-out; a statement reports 0.
    wait.timeoutSeconds = connecting ? params.loginTimeoutSeconds : 0;
    waitRunner()(wait, work);
}

void DbSession::connect(const QString &server, const QString &database, const QString &user,
                        const QString &password)
{
    close();
    SqlConnectParams params;
    params.server = server;
    params.database = database;
    params.user = user;
    params.password = password;
    params.mars = multipleActiveResultSets;
    params.autoCommit = autoCommit;
    params.loginTimeoutSeconds = 15;
    params.packetSize = 4096;

    // The new connection stays local until its log-in succeeds. If connect throws, the session
    // stays closed from the close above and params_ stays empty.
    auto connection = makeConnection();
    waitFor(true, params, [&] { connection->connect(params); });
    connection_ = std::move(connection);
    params_ = params;
    open_ = true;
    statementsInTransaction_ = 0;
    // afterConnect runs only once the connection is stored, so the session is already usable when
    // it runs.
    if (afterConnect)
        afterConnect();
}

void DbSession::close() noexcept
{
    if (connection_)
        connection_->close();
    connection_.reset();
    open_ = false;
    statementsInTransaction_ = 0;
    // The password characters are overwritten before the parameters are dropped.
    params_.password.fill(QChar(u' '));
    params_ = SqlConnectParams();
}

bool DbSession::isConnected() const
{
    return connection_ && connection_->isConnected();
}

bool DbSession::inTransaction() const
{
    return connection_ && connection_->inTransaction();
}

void DbSession::startTransaction()
{
    if (!connection_)
        throw SqlError(QStringLiteral("Connection is not open."),
                       {SqlDiagnostic{QStringLiteral("08003"), 0, QStringLiteral("Connection is not open.")}});
    waitFor(false, params_, [this] { connection_->startTransaction(); });
    statementsInTransaction_ = 0;
}

void DbSession::commit()
{
    if (!connection_)
        throw SqlError(QStringLiteral("Connection is not open."));
    // The counter is cleared before the call, so it is zero even when commit throws.
    statementsInTransaction_ = 0;
    waitFor(false, params_, [this] { connection_->commit(); });
}

void DbSession::rollback()
{
    if (!connection_)
        throw SqlError(QStringLiteral("Connection is not open."));
    statementsInTransaction_ = 0;
    waitFor(false, params_, [this] { connection_->rollback(); });
}

bool DbSession::mayRetry(const SqlError &error, LossCause cause)
{
    // A retry needs failover switched on, a session opened by connect, and an error that reports a
    // lost link.
    if (!localFailover || !open_ || !error.linkLost())
        return false;
    const bool inTransaction = connection_ && connection_->inTransaction();
    // Work done earlier in the lost transaction is gone with it; running only
    // this statement again would commit half a transaction.
    if (inTransaction && statementsInTransaction_ > 0)
        return false;
    const ConnectionLostHandler handler = connectionLost ? connectionLost : StandardConnectionLostPolicy;
    // Example: with the standard policy, Executing gives ReconnectExecute, so the statement is run
    // again. Opening gives Reconnect, which the final test still accepts for an open.
    const RetryMode mode = handler(cause, RetryMode::Raise);
    if (mode == RetryMode::Raise)
        return false;
    // Reconnect mode repeats an interrupted open once; an interrupted statement
    // is run again only when the handler asks for it.
    return cause == LossCause::Opening || mode == RetryMode::ReconnectExecute;
}

void DbSession::reconnect()
{
    // This is read before the old link closes, so that the new connection can begin a transaction
    // again. It is empty then, because mayRetry allowed a retry only with no statements counted.
    const bool restartTransaction = connection_ && connection_->inTransaction();
    const SqlConnectParams params = params_;
    // Callers get here only after their own check that connection_ exists.
    connection_->close();
    auto connection = makeConnection();
    try {
        waitFor(true, params, [&] { connection->connect(params); });
    } catch (...) {
        // A failed reconnect leaves the session closed, and the log-in error goes to the caller.
        connection_.reset();
        open_ = false;
        throw;
    }
    connection_ = std::move(connection);
    statementsInTransaction_ = 0;
    if (afterConnect)
        afterConnect();
    if (restartTransaction)
        connection_->startTransaction();
}

long long DbSession::execute(const QString &sql)
{
    if (!connection_)
        throw SqlError(QStringLiteral("Connection is not open."),
                       {SqlDiagnostic{QStringLiteral("08003"), 0, QStringLiteral("Connection is not open.")}});
    try {
        long long count = 0;
        waitFor(false, params_, [&] { count = connection_->execute(sql); });
        // The counter grows only after the statement succeeded.
        ++statementsInTransaction_;
        return count;
    } catch (const SqlError &error) {
        if (!mayRetry(error, LossCause::Executing))
            throw;
    }
    // This is reached only when mayRetry agreed. The second attempt is not caught, so a second
    // failure goes straight to the caller.
    reconnect();
    long long count = 0;
    waitFor(false, params_, [&] { count = connection_->execute(sql); });
    ++statementsInTransaction_;
    return count;
}

std::unique_ptr<SqlRows> DbSession::open(const QString &sql)
{
    if (!connection_)
        throw SqlError(QStringLiteral("Connection is not open."),
                       {SqlDiagnostic{QStringLiteral("08003"), 0, QStringLiteral("Connection is not open.")}});
    try {
        std::unique_ptr<SqlRows> rows;
        waitFor(false, params_, [&] { rows = connection_->open(sql); });
        ++statementsInTransaction_;
        return rows;
    } catch (const SqlError &error) {
        // An open counts as Opening, so the standard policy reconnects and repeats it.
        if (!mayRetry(error, LossCause::Opening))
            throw;
    }
    reconnect();
    std::unique_ptr<SqlRows> rows;
    waitFor(false, params_, [&] { rows = connection_->open(sql); });
    ++statementsInTransaction_;
    return rows;
}

void DbSession::each(const QString &sql, const std::function<void(const SqlRows &row)> &row)
{
    if (!connection_)
        throw SqlError(QStringLiteral("Connection is not open."),
                       {SqlDiagnostic{QStringLiteral("08003"), 0, QStringLiteral("Connection is not open.")}});
    bool handed = false;
    // The wrapper records whether any row reached the caller before a failure.
    const std::function<void(const SqlRows &)> counted = [&handed, &row](const SqlRows &rows) {
        handed = true;
        row(rows);
    };
    try {
        waitFor(false, params_, [&] { connection_->each(sql, counted); });
        ++statementsInTransaction_;
        return;
    } catch (const SqlError &error) {
        // Once a row has been handed over, repeating the query would hand the same rows again, so
        // the error is raised instead.
        if (handed || !mayRetry(error, LossCause::Opening))
            throw;
    }
    reconnect();
    // The retry passes row directly, since no later decision depends on handed.
    waitFor(false, params_, [&] { connection_->each(sql, row); });
    ++statementsInTransaction_;
}

} // namespace qmr
