#pragma once
// One client connection: TDS packets in, SQLite work, TDS tokens out. Runs on its own thread;
// anything malformed ends this connection only.

#include "sandbox/Identity.h"
#include "sandbox/ServerState.h"
#include "sandbox/SqlTranslator.h"
#include "sandbox/TdsWriter.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <QSet>
#include <QString>

#include <sys/types.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace qmr::sandbox {

class ResultSet;
class ServerState;

class TlsChannel;
class TlsContext;

struct ServerOptions {
    int forcedPacketSize = 0; // 0: use what the client asks for
    int maxConnections = 64;  // beyond this a new connection is refused with error 17809
    // Connections not logged in yet, at most: a new one past this closes the oldest of them.
    int maxPreLoginConnections = 16;
    // From connecting to a completed log-in, whatever the client sends meanwhile.
    int preLoginTimeoutMs = 60000;
    // After log-in: the longest silence inside a request that has begun but not ended.
    int requestIdleTimeoutMs = 60000;
    // The largest request after log-in, and what all requests still being received may hold
    // together; a request past either is read to its end, dropped and answered with error 701.
    qint64 maxRequestBytes = 16 * 1024 * 1024;
    qint64 maxPendingBytes = 64 * 1024 * 1024;
    bool verbose = false;
    std::shared_ptr<TlsContext> tls; // encryption offered when set
    bool forceEncryption = false;    // every connection encrypted, whatever the client asks
};

class Session {
public:
    Session(int fd, ServerState &state, const ServerOptions &options);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // A session that only answers PRELOGIN and then refuses the log-in with error 17809, as SQL
    // Server does when its user connections are used up.
    void refuseLogin(int maxConnections);
    // How far the connection got, for the server that may have to drop it to make room:
    // Connected, then Talking once a whole message came, then LoggedIn.
    enum Stage { Connected, Talking, LoggedIn };
    void reportStage(std::atomic<int> *stage) { stage_ = stage; }
    void run();
    int spid() const { return spid_; }

private:
    enum class Outcome { Continue, Abort, Drop };
    struct Message {
        uint8_t type = 0;
        uint8_t status = 0;
        QByteArray payload;
        bool oversized = false; // read to its end and dropped: answered with error 701
    };

    bool readExact(char *p, size_t n, int timeoutMs);
    bool readRaw(char *p, size_t n, int timeoutMs);
    // Waits up to timeoutMs for bytes and receives at most max of them: the
    // count, or 0 or less on time-out, a closed connection or an error.
    ssize_t receiveSome(char *p, size_t max, int timeoutMs);
    bool writeRaw(const QByteArray &bytes, bool watchAttention = false);
    bool startTls();
    bool readMessage(Message &m);
    bool skipBytes(size_t n, int timeoutMs);
    void releasePending();
    static qint64 statementWork(const QVector<Token> &tokens);
    static qint64 statementWorkOfText(qsizetype chars);
    bool chargeWork(qint64 statementWork);
    void refuseForMemory(TdsWriter &out);
    bool sendReply(const TdsWriter &out);
    bool sendPart(const QByteArray &tokens, bool last, bool watchAttention);
    bool flushReply(TdsWriter &out);
    void noteReplyBytes(qint64 bytes);
    bool pollAttention(int waitMs);
    bool waitCancellable(int ms);
    bool answerCancelled(TdsWriter &out);

    bool handlePrelogin(const Message &m);
    bool handleLogin(const Message &m);
    bool handleBatch(Message &m);
    bool handleRpc(Message &m);
    bool handleTransactionManager(const Message &m);
    bool skipAllHeaders(const QByteArray &payload, int &pos) const;

    // Runs a batch text; false = drop the connection.
    bool runBatch(const QString &sql, TdsWriter &out, const QHash<QString, QString> &parameters = {});
    Outcome runStatement(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out,
                         const QHash<QString, QString> &parameters);
    Outcome runSql(const QVector<Token> &tokens, int first, int last, TdsWriter &out,
                   const QHash<QString, QString> &parameters);
    // Reports a failed SQLite step (extended code, message) as SQL Server's error for the statement.
    using StepFailure = std::function<Outcome(int, const QString &)>;
    bool sendRows(sqlite3_stmt *st, const QStringList &castTypes, uint16_t cmd, TdsWriter &out, const StepFailure &fail,
                  Outcome &outcome);
    bool streamRows(sqlite3_stmt *st, ResultSet &rs, uint16_t cmd, TdsWriter &out, const StepFailure &fail,
                    Outcome &outcome);
    Outcome useDatabase(const QString &name, TdsWriter &out);
    Outcome raiseError(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out,
                       const QHash<QString, QString> &parameters);
    Outcome setIdentityInsert(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out);
    void adoptDatabase(sqlite3 *db);
    Outcome beginTran(TdsWriter &out, bool withDone = true);
    Outcome endTran(bool commit, TdsWriter &out, bool fromTsql, bool withDone = true);
    bool ensureWriteTransaction(QString *error);
    bool attach(const QString &database, QString *error);

    void error(TdsWriter &out, int number, int cls, const QString &text, int state = 1);
    void done(TdsWriter &out, uint16_t status, uint16_t cmd, uint64_t rows);
    uint16_t xactBit() const;
    QByteArray descriptor() const;
    void closeDatabase();

    static int progressCallback(void *self);

    void setStage(Stage stage)
    {
        if (stage_)
            stage_->store(stage);
    }

    int fd_; // owned by the caller of run()
    std::atomic<int> *stage_ = nullptr;
    ServerState &state_;
    ServerOptions options_;
    int spid_;
    TdsVersion version_ = TdsVersion::V74;
    int packetSize_ = 4096;
    bool preloginDone_ = false;
    bool loggedIn_ = false;
    bool closed_ = false;
    bool attention_ = false;
    bool nocount_ = false;
    bool errorSent_ = false;
    // TLS: the channel exists from the handshake on; tlsActive_ says whether the socket currently
    // carries TLS records (not any more after a log-in-only encryption's LOGIN7).
    std::unique_ptr<TlsChannel> tls_;
    bool tlsActive_ = false;
    bool tlsLoginOnly_ = false;
    bool clearLoginRefused_ = false; // encryption forced, client cannot encrypt
    QByteArray tlsPlain_;            // decrypted bytes not read yet
    int refusing_ = 0; // the connection limit that made this session refuse, 0 = serving
    // Before log-in every wait for the client ends here at the latest; forever afterwards.
    QDeadlineTimer loginDeadline_;
    // What the request being received holds of the server's budget for unfinished requests.
    qint64 pending_ = 0;
    // What running the request takes besides the request itself, estimated: for the whole request
    // (the values of a procedure call) and for the statement being run. The part of it beyond what
    // any connection may take freely is drawn from the same budget (workHeld_).
    qint64 requestWork_ = 0;
    qint64 workHeld_ = 0;
    // The reply being sent in parts: the next packet's number, and what the reply holds here.
    uint8_t replyPacketId_ = 1;
    qint64 replyBytes_ = 0;
    std::optional<FaultRule> rowFault_; // a rows=N fault for the statement being run
    IdentityState identity_; // IDENTITY_INSERT, SCOPE_IDENTITY(), @@IDENTITY of this connection
    QString user_;
    QString database_;
    sqlite3 *db_ = nullptr;
    QSet<QString> attached_;
    // Transactions: the client's view (tranCount_) and whether SQLite holds a write transaction.
    // SQLite's transaction starts at the first write so that reads before it see the latest
    // committed rows, as under SQL Server's READ COMMITTED.
    int tranCount_ = 0;
    bool sqliteTxn_ = false;
    uint64_t tranId_ = 0;
    // Statements prepared with sp_prepexec/sp_prepare: handle -> (text, declared parameter names).
    QHash<int, QPair<QString, QStringList>> prepared_;
    int nextHandle_ = 1;
    uint32_t tranSeq_ = 0;
};

} // namespace qmr::sandbox
