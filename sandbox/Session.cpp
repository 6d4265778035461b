#include "sandbox/Session.h"

#include "sandbox/Tls.h"
#include "sandbox/WireRead.h"

#include <QElapsedTimer>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

// The connection itself: reading request messages off the socket, sending replies, noticing an
// ATTENTION while a request runs, and handing each message to its handler. Log-in is in
// SessionLogin.cpp, the requests in SessionRequests.cpp, statements in SessionStatements.cpp.

namespace qmr::sandbox {

namespace {

// Largest message before log-in. PRELOGIN is about 50 bytes and LOGIN7 a few hundred; anything
// bigger from a client that has not proved who it is is refused rather than buffered.
constexpr qsizetype MaxPreLoginMessage = 8 * 1024;
// A refused connection only has to read its refusal.
constexpr int RefusalTimeoutMs = 5000;
// A reply goes out in parts of about this size while it is being built, so that a long one never
// waits whole in memory.
constexpr qsizetype ReplyPartBytes = 64 * 1024;
// What running a statement takes besides the request itself, measured on the largest and the
// densest statements (scripts/bench --only sandbox) with some to spare: each token is held as the
// statement is read, copied as it is translated and compiled by SQLite (up to 260 bytes in all);
// the text is held as a token, in UTF-8 for SQLite, twice or more by SQLite itself, and twice more
// when the statement sends it back (up to 5.5 bytes per byte of its UTF-16 text).
constexpr qint64 WorkPerToken = 320;
constexpr qint64 WorkPerTextByte = 6;
// The working memory any connection may take without drawing on the budget: enough for the
// statements that clients really send, so that the budget only decides about the exceptional.
constexpr qint64 FreeWorkBytes = 512 * 1024;

} // namespace

Session::Session(int fd, ServerState &state, const ServerOptions &options)
    : fd_(fd), state_(state), options_(options), spid_(state.nextSpid()),
      loginDeadline_(qMax(options.preLoginTimeoutMs, 0))
{
}

Session::~Session()
{
    releasePending();
    requestWork_ = 0;
    chargeWork(0);
    noteReplyBytes(0);
    closeDatabase();
}

void Session::refuseLogin(int maxConnections)
{
    refusing_ = maxConnections;
    if (loginDeadline_.remainingTime() > RefusalTimeoutMs)
        loginDeadline_.setRemainingTime(RefusalTimeoutMs);
}

void Session::releasePending()
{
    state_.releasePending(pending_);
    pending_ = 0;
}

qint64 Session::statementWork(const QVector<Token> &tokens)
{
    if (tokens.isEmpty())
        return 0;
    return tokens.size() * WorkPerToken + statementWorkOfText(tokens.last().end - tokens.first().begin);
}

qint64 Session::statementWorkOfText(qsizetype chars)
{
    return qint64(chars) * 2 * WorkPerTextByte;
}

// Sets the estimate for the statement being run (0 when it is over), waiting for the working
// memory when others hold it. False when the request cannot have it: more than the largest
// request's text would take (answered with error 701, refuseForMemory), or the client cancelled or
// went away while it waited (attention_, closed_).
bool Session::chargeWork(qint64 statementWork)
{
    const qint64 wanted = qMax<qint64>(0, requestWork_ + statementWork - FreeWorkBytes);
    if (wanted == workHeld_)
        return true;
    if (wanted > WorkPerTextByte * options_.maxRequestBytes)
        return false;
    return state_.changeWork(workHeld_, wanted, options_.maxPendingBytes, [this] {
        pollAttention(0);
        return !attention_ && !closed_;
    });
}

// SQL Server's answer when a request needs more memory than it can have.
void Session::refuseForMemory(TdsWriter &out)
{
    error(out, 701, 17,
          QStringLiteral("There is insufficient system memory in resource pool 'default' to run this query."));
    done(out, done::Error, 0, 0);
}

void Session::closeDatabase()
{
    if (db_) {
        if (sqliteTxn_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    sqliteTxn_ = false;
    attached_.clear();
}

// Reads exactly n bytes; false on time-out, end of stream or error (the connection then ends).
bool Session::readExact(char *p, size_t n, int timeoutMs)
{
    if (!tlsActive_)
        return readRaw(p, n, timeoutMs);
    // TLS records carry the TDS packets: decrypt until n plain bytes are there.
    while (tlsPlain_.size() < qsizetype(n)) {
        char raw[16384];
        const ssize_t r = receiveSome(raw, sizeof(raw), timeoutMs);
        if (r <= 0)
            return false;
        tls_->feed(QByteArray::fromRawData(raw, r));
        if (!tls_->decrypt(tlsPlain_))
            return false;
    }
    std::memcpy(p, tlsPlain_.constData(), n);
    tlsPlain_.remove(0, qsizetype(n));
    return true;
}

ssize_t Session::receiveSome(char *p, size_t max, int timeoutMs)
{
    for (;;) {
        // Before log-in no wait goes past the log-in deadline, however often the client sends a
        // byte: trickling cannot hold a connection slot longer than silence can.
        int wait = timeoutMs;
        if (!loggedIn_) {
            const int left = int(qMin<qint64>(loginDeadline_.remainingTime(), INT_MAX));
            wait = wait < 0 ? left : qMin(wait, left);
        }
        pollfd pfd{fd_, POLLIN, 0};
        const int pr = ::poll(&pfd, 1, wait);
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0)
            return -1;
        const ssize_t r = ::recv(fd_, p, max, 0);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

bool Session::readRaw(char *p, size_t n, int timeoutMs)
{
    while (n > 0) {
        const ssize_t r = receiveSome(p, n, timeoutMs);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// One client message: packets of one type until the one with EOM. Before log-in only PRELOGIN and
// LOGIN7 are accepted, a few kilobytes at most and all before the log-in deadline, so that a
// client that never logs in cannot hold a thread or memory for long; after log-in the usual
// request types, which may begin whenever the client likes but must then keep coming (the idle
// time-out) and stay within the request limits. Unlike SQL Server, which answers some malformed
// packets with an error message, anything that does not fit simply ends the connection.
bool Session::readMessage(Message &m)
{
    releasePending();
    m.payload.clear();
    m.oversized = false;
    const bool before = !loggedIn_;
    const int timeout = before ? -1 : options_.requestIdleTimeoutMs;
    const qint64 limit = before ? MaxPreLoginMessage : options_.maxRequestBytes;
    if (!before && tlsPlain_.isEmpty()) {
        // Between requests a logged-in client may stay silent as long as it likes.
        for (;;) {
            pollfd pfd{fd_, POLLIN, 0};
            const int pr = ::poll(&pfd, 1, -1);
            if (pr > 0)
                break;
            if (pr < 0 && errno != EINTR)
                return false;
        }
    }
    bool first = true;
    qint64 size = 0;
    for (;;) {
        unsigned char h[8];
        if (!readExact(reinterpret_cast<char *>(h), 8, timeout))
            return false;
        const int len = (h[2] << 8) | h[3];
        if (len < 8 || (h[1] & ~0x1B) != 0)
            return false;
        // Only request types this server answers; anything else (a stray HTTP request, noise) is
        // refused at its header instead of waiting for a body that will never come.
        static const QSet<uint8_t> beforeLogin = {0x12, 0x10};
        static const QSet<uint8_t> afterLogin = {0x01, 0x03, 0x06, 0x0E};
        if (!(before ? beforeLogin : afterLogin).contains(h[0]))
            return false;
        if (first) {
            m.type = h[0];
            first = false;
        } else if (h[0] != m.type) {
            return false;
        }
        m.status = h[1];
        const qint64 body = len - 8;
        size += body;
        if (!m.oversized && size > limit) {
            if (before)
                return false;
            m.oversized = true;
        }
        // Every connection's unfinished request draws on one budget, so that many clients each
        // sending a large request cannot together take more than it.
        if (!m.oversized && !state_.reservePending(body, options_.maxPendingBytes))
            m.oversized = true;
        if (m.oversized) {
            // The rest of the request is read and thrown away, so that the connection stays in
            // step and its client gets an answer it can show.
            if (!m.payload.isEmpty()) {
                m.payload = QByteArray();
                releasePending();
            }
            if (body > 0 && !skipBytes(size_t(body), timeout))
                return false;
        } else {
            pending_ += body;
            const qsizetype old = m.payload.size();
            m.payload.resize(old + body);
            if (body > 0 && !readExact(m.payload.data() + old, size_t(body), timeout))
                return false;
        }
        if (m.status & 0x01)
            return true;
    }
}

// Reads n bytes of a request that is being dropped, without keeping them.
bool Session::skipBytes(size_t n, int timeoutMs)
{
    char sink[4096];
    while (n > 0) {
        const size_t piece = qMin(n, sizeof sink);
        if (!readExact(sink, piece, timeoutMs))
            return false;
        n -= piece;
    }
    return true;
}

// Sends a token stream as one reply message, or the end of one whose beginning went out in parts,
// cut into packets of the negotiated size (clients reassemble tokens across packets, so the cut may
// fall anywhere).
bool Session::sendReply(const TdsWriter &out)
{
    const bool ok = sendPart(out.data(), true, false);
    replyPacketId_ = 1;
    noteReplyBytes(0);
    return ok;
}

bool Session::sendPart(const QByteArray &tokens, bool last, bool watchAttention)
{
    const QByteArray wire = packetize(tokens, packetSize_, uint16_t(spid_), 0x04, &replyPacketId_, last);
    if (!tlsActive_)
        return writeRaw(wire, watchAttention);
    return tls_->encrypt(wire) && writeRaw(tls_->takeOutput(), watchAttention);
}

// Sends what of a reply being built is settled, in whole packets, once there is a part's worth of
// it. False when the client is gone or stopped reading (the connection then ends).
bool Session::flushReply(TdsWriter &out)
{
    const qsizetype body = qMax(packetSize_, 512) - 8;
    const qsizetype whole = out.settledSize() / body * body;
    if (out.settledSize() >= ReplyPartBytes) {
        // A part at a time, so that sending a long value does not copy all of it at once.
        const qsizetype part = qMax(body, ReplyPartBytes / body * body);
        for (qsizetype at = 0; at < whole; at += part) {
            const qsizetype n = qMin(part, whole - at);
            if (!sendPart(QByteArray::fromRawData(out.data().constData() + at, n), false, true)) {
                closed_ = true;
                return false;
            }
        }
        out.dropFront(whole);
    }
    noteReplyBytes(out.size());
    return true;
}

// What this connection's reply holds, for the server's own count (the control channel shows it).
void Session::noteReplyBytes(qint64 bytes)
{
    if (bytes != replyBytes_)
        state_.addReplyBytes(bytes - replyBytes_);
    replyBytes_ = bytes;
}

// Writes to a client that may be slow to read: while its socket takes nothing the writer waits,
// but not longer than the request idle time-out (before log-in, than the log-in deadline), and
// while it waits in the middle of a reply it still notices an ATTENTION. The rest of what was
// begun is still sent then: the client reads on to the acknowledgement anyway.
bool Session::writeRaw(const QByteArray &wire, bool watchAttention)
{
    const char *p = wire.constData();
    size_t left = size_t(wire.size());
    QDeadlineTimer stalled(loggedIn_ ? options_.requestIdleTimeoutMs : loginDeadline_.remainingTime());
    while (left > 0) {
        const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            left -= size_t(n);
            stalled.setRemainingTime(loggedIn_ ? options_.requestIdleTimeoutMs : loginDeadline_.remainingTime());
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        const bool watch = watchAttention && !attention_ && !closed_;
        pollfd pfd{fd_, short(POLLOUT | (watch ? POLLIN : 0)), 0};
        const int pr = ::poll(&pfd, 1, int(qMin<qint64>(stalled.remainingTime(), INT_MAX)));
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0)
            return false; // the client has stopped reading
        if (watch && (pfd.revents & POLLIN)) {
            pollAttention(0);
            if (closed_)
                return false;
        }
    }
    return true;
}

// Looks for an ATTENTION packet while a request runs. Anything else from the client at this point
// breaks the protocol and ends the connection.
bool Session::pollAttention(int waitMs)
{
    if (attention_ || closed_)
        return true;
    pollfd pfd{fd_, POLLIN, 0};
    if (tlsPlain_.isEmpty() && ::poll(&pfd, 1, waitMs) <= 0)
        return false;
    unsigned char h[8];
    if (!readExact(reinterpret_cast<char *>(h), 8, 5000)) {
        closed_ = true;
        return true;
    }
    const int len = (h[2] << 8) | h[3];
    if (h[0] != 0x06 || len < 8 || len > 4096) {
        closed_ = true;
        return true;
    }
    QByteArray rest(len - 8, '\0');
    if (len > 8 && !readExact(rest.data(), size_t(len - 8), 5000)) {
        closed_ = true;
        return true;
    }
    attention_ = true;
    return true;
}

// SQL Server ends the cancelled request's answer where it stopped and then acknowledges the
// ATTENTION in a message of its own (a DONE with the attention flag). tedious reads exactly one
// message as the answer and the next one as the acknowledgement, so both in one message leave it
// waiting for an acknowledgement that already went by; FreeTDS skips everything up to the flag
// either way. An answer with nothing in it yet still gets its closing DONE, so that the
// acknowledgement is never mistaken for the answer.
bool Session::answerCancelled(TdsWriter &out)
{
    attention_ = false;
    if (out.inProc()) {
        out.setInProc(false);
        out.done(xactBit(), 0, 0, 0xFE); // DONEPROC closes the cut-short procedure call
    } else if (out.endsWithDone()) {
        out.finishLastDone();
    } else {
        out.done(xactBit(), 0, 0);
    }
    if (!sendReply(out))
        return false;
    TdsWriter ack(version_);
    ack.done(done::Attn, 0, 0);
    return sendReply(ack);
}

// Waits ms milliseconds; false when the client cancelled (or went away) meanwhile.
bool Session::waitCancellable(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        const int step = int(qMin<qint64>(50, ms - timer.elapsed()));
        if (pollAttention(qMax(step, 0)))
            return false;
    }
    return true;
}

// SQLite calls this every 20000 virtual machine steps: a long statement notices ATTENTION and is
// interrupted (SQLITE_INTERRUPT) instead of running to the end.
int Session::progressCallback(void *self)
{
    auto *s = static_cast<Session *>(self);
    return s->pollAttention(0) ? 1 : 0;
}

// The message loop. A message with the IGNORE bit is one the client gave up on while sending it
// (tedious does that for a request cancelled before it was fully sent): it gets a lone DONE.
// An ATTENTION arriving between requests means the client cancelled a request whose answer was
// already complete: SQL Server still acknowledges it, and so does the sandbox.
void Session::run()
{
    Message m;
    while (!closed_ && readMessage(m)) {
        if (!loggedIn_)
            setStage(Talking);
        bool keep = true;
        if (m.status & 0x02) { // IGNORE: the client gave up on this message
            TdsWriter out(version_);
            out.done(0, 0, 0);
            keep = sendReply(out);
        } else if (m.oversized) {
            TdsWriter out(version_);
            refuseForMemory(out);
            out.finishLastDone();
            keep = sendReply(out);
        } else if (!loggedIn_) {
            if (m.type == 0x12 && !preloginDone_) {
                keep = handlePrelogin(m);
            } else if (m.type == 0x10 && !clearLoginRefused_) {
                // Log-in-only encryption: the LOGIN7 came through TLS, everything after it is clear.
                if (tlsLoginOnly_)
                    tlsActive_ = false;
                keep = handleLogin(m);
            } else {
                keep = false;
            }
        } else {
            switch (m.type) {
            case 0x01:
                keep = handleBatch(m);
                break;
            case 0x03:
                keep = handleRpc(m);
                break;
            case 0x0E:
                keep = handleTransactionManager(m);
                break;
            case 0x06: { // ATTENTION after the reply was complete
                TdsWriter out(version_);
                out.done(done::Attn, 0, 0);
                keep = sendReply(out);
                break;
            }
            default:
                keep = false;
            }
        }
        // The request is answered: what it held goes back, so that a client idle after a large
        // request keeps neither its memory nor a share of the budget.
        m.payload = QByteArray();
        releasePending();
        requestWork_ = 0;
        chargeWork(0);
        if (!keep || closed_)
            break;
    }
    if (options_.verbose)
        std::fprintf(stderr, "qmr-sandbox: spid %d closed\n", spid_);
}

// TDS 7.2+ prefixes batches, RPCs and transaction-manager requests with ALL_HEADERS (transaction
// descriptor, outstanding request count). The sandbox keeps its own transaction state, so the
// headers are only checked for size and skipped; 7.1 clients send none.
bool Session::skipAllHeaders(const QByteArray &payload, int &pos) const
{
    pos = 0;
    if (version_ == TdsVersion::V71)
        return true;
    if (payload.size() < 4)
        return false;
    const uint32_t total = le32(payload, 0);
    if (total < 4 || total > uint32_t(payload.size()))
        return false;
    pos = int(total);
    return true;
}

// Every error token goes through here so that an RPC can tell afterwards whether one was sent.
void Session::error(TdsWriter &out, int number, int cls, const QString &text, int state)
{
    errorSent_ = true;
    out.message(true, number, uint8_t(state), uint8_t(cls), text);
}

// DONE carries INXACT while a transaction is open; FreeTDS uses it to track the transaction.
uint16_t Session::xactBit() const { return tranCount_ > 0 ? done::InXact : 0; }

// A statement's DONE: MORE is set on every one, and the request handler clears it on the last
// (finishLastDone) once it knows the batch is over.
void Session::done(TdsWriter &out, uint16_t status, uint16_t cmd, uint64_t rows)
{
    out.done(uint16_t(status | done::More | xactBit()), cmd, rows);
}

// The 8-byte transaction descriptor of ENVCHANGE 8/9/10; zeros outside a transaction. Clients
// send it back in ALL_HEADERS, where the sandbox ignores it.
QByteArray Session::descriptor() const
{
    QByteArray d(8, '\0');
    if (tranCount_ > 0)
        for (int i = 0; i < 8; ++i)
            d[i] = char((tranId_ >> (8 * i)) & 0xFF);
    return d;
}

// Every connection the session works on checks for ATTENTION while SQLite runs and numbers
// identity columns with this session's IDENTITY_INSERT and SCOPE_IDENTITY().
void Session::adoptDatabase(sqlite3 *db)
{
    sqlite3_progress_handler(db, 20000, &Session::progressCallback, this);
    registerIdentityFunctions(db, &identity_);
}

} // namespace qmr::sandbox
