#include "sandbox/Session.h"

#include "sandbox/ResultSet.h"
#include "sandbox/RpcRequest.h"
#include "sandbox/ServerState.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTime>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qmr::sandbox {

namespace {

// Largest request after log-in; a batch is never near this.
constexpr qsizetype MaxRequestMessage = 16 * 1024 * 1024;
// Largest message before log-in. PRELOGIN is about 50 bytes and LOGIN7 a few hundred; anything
// bigger from a client that has not proved who it is is refused rather than buffered.
constexpr qsizetype MaxPreLoginMessage = 8 * 1024;
// How long a connection may sit silent before logging in (a refused one gets less).
constexpr int PreLoginTimeoutMs = 60000;
constexpr int RefusalTimeoutMs = 5000;

uint16_t le16(const QByteArray &b, int pos) { return uint16_t(uint8_t(b[pos]) | (uint8_t(b[pos + 1]) << 8)); }
uint32_t le32(const QByteArray &b, int pos)
{
    return uint32_t(uint8_t(b[pos])) | (uint32_t(uint8_t(b[pos + 1])) << 8) | (uint32_t(uint8_t(b[pos + 2])) << 16)
        | (uint32_t(uint8_t(b[pos + 3])) << 24);
}

QString ucs2At(const QByteArray &b, int pos, int chars)
{
    QString s;
    s.reserve(chars);
    for (int i = 0; i < chars; ++i)
        s.append(QChar(le16(b, pos + 2 * i)));
    return s;
}

bool isKeyword(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),  QStringLiteral("ORDER"),
        QStringLiteral("BY"),     QStringLiteral("GROUP"),  QStringLiteral("AND"),    QStringLiteral("OR"),
        QStringLiteral("NOT"),    QStringLiteral("AS"),     QStringLiteral("ON"),     QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),  QStringLiteral("UNION"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INTO"),
        QStringLiteral("VALUES"), QStringLiteral("SET"),    QStringLiteral("HAVING"), QStringLiteral("DISTINCT"),
        QStringLiteral("CREATE"), QStringLiteral("TABLE"),  QStringLiteral("DROP"),   QStringLiteral("WITH"),
        QStringLiteral("IS"),     QStringLiteral("NULL"),   QStringLiteral("IN"),     QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("CASE"),  QStringLiteral("WHEN"),   QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("END"),    QStringLiteral("ALL"),    QStringLiteral("EXISTS"),
        QStringLiteral("LIMIT")};
    return words.contains(word.toUpper());
}

struct MappedError {
    int number = 50000;
    int cls = 16;
    int state = 1;
    QString text;
    bool statementOnly = false; // the batch goes on after it, as SQL Server does
};

MappedError mapSqliteError(int rc, const QString &msg, const QString &database)
{
    MappedError e;
    static const QRegularExpression custom(QStringLiteral("^#(\\d+)#(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = custom.match(msg); m.hasMatch()) {
        e.number = m.captured(1).toInt();
        e.text = m.captured(2);
        e.statementOnly = e.number == 544; // a refused row ends its statement only
        return e;
    }
    auto after = [&](const QString &prefix) { return msg.mid(prefix.size()).trimmed(); };
    auto unqualified = [](QString name) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot >= 0 ? name.mid(dot + 1) : name;
    };
    const int primary = rc & 0xFF;
    if (msg.startsWith(QLatin1String("no such table:"))) {
        QString name = after(QStringLiteral("no such table:"));
        if (name.startsWith(QLatin1String("main.")))
            name = name.mid(5);
        e.number = 208;
        e.text = QStringLiteral("Invalid object name '%1'.").arg(name);
    } else if (msg.startsWith(QLatin1String("no such column:"))) {
        e.number = 207;
        e.text = QStringLiteral("Invalid column name '%1'.").arg(unqualified(after(QStringLiteral("no such column:"))));
    } else if (msg.startsWith(QLatin1String("ambiguous column name:"))) {
        e.number = 209;
        e.text = QStringLiteral("Ambiguous column name '%1'.").arg(unqualified(after(QStringLiteral("ambiguous column name:"))));
    } else if (msg.startsWith(QLatin1String("near \"")) && msg.endsWith(QLatin1String("syntax error"))) {
        const QString near = msg.section(QLatin1Char('"'), 1, 1);
        e.cls = 15;
        if (isKeyword(near)) {
            e.number = 156;
            e.text = QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(near.toUpper());
        } else {
            e.number = 102;
            e.text = QStringLiteral("Incorrect syntax near '%1'.").arg(near);
        }
    } else if (msg.startsWith(QLatin1String("incomplete input"))) {
        e.number = 102;
        e.cls = 15;
        e.text = QStringLiteral("Incorrect syntax near the end of the statement.");
    } else if (msg.startsWith(QLatin1String("no such function:"))) {
        e.number = 195;
        e.cls = 15;
        e.text = QStringLiteral("'%1' is not a recognized built-in function name.").arg(after(QStringLiteral("no such function:")));
    } else if (msg.startsWith(QLatin1String("UNIQUE constraint failed:"))) {
        const QString table = after(QStringLiteral("UNIQUE constraint failed:")).section(QLatin1Char('.'), 0, 0);
        const bool pk = rc == SQLITE_CONSTRAINT_PRIMARYKEY;
        e.number = 2627;
        e.cls = 14;
        e.text = QStringLiteral("Violation of %1 constraint '%2_%3'. Cannot insert duplicate key in object 'dbo.%3'.")
                     .arg(pk ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                          pk ? QStringLiteral("PK") : QStringLiteral("UQ"), table);
        e.statementOnly = true;
    } else if (msg.startsWith(QLatin1String("NOT NULL constraint failed:"))) {
        const QString col = after(QStringLiteral("NOT NULL constraint failed:"));
        e.number = 515;
        e.state = 2;
        e.text = QStringLiteral("Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does not allow "
                                "nulls. INSERT fails.")
                     .arg(col.section(QLatin1Char('.'), 1), database, col.section(QLatin1Char('.'), 0, 0));
        e.statementOnly = true;
    } else if (msg.contains(QLatin1String("already exists"))) {
        e.number = 2714;
        e.text = QStringLiteral("There is already an object named '%1' in the database.").arg(msg.section(QLatin1Char(' '), 1, 1));
    } else if (msg.contains(QLatin1String("values were supplied"))) {
        e.number = 213;
        e.text = QStringLiteral("Column name or number of supplied values does not match table definition.");
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        e.number = 1222;
        e.text = QStringLiteral("Lock request time out period exceeded.");
    } else if (primary == SQLITE_READONLY) {
        e.number = 3906;
        e.text = QStringLiteral("Failed to update database \"%1\" because the database is read-only.").arg(database);
    } else {
        e.text = QStringLiteral("Sandbox (SQLite): %1").arg(msg);
    }
    return e;
}

// RAISERROR's message text: printf-like as SQL Server documents it (flags - + 0 # and blank,
// width and precision, either possibly '*', h and l accepted and ignored, conversions d i o s u x X,
// "%%" for a percent sign). A NULL argument prints as "(null)".
QString formatRaiseError(const QString &format, const QVector<QVariant> &args)
{
    QString out;
    int next = 0;
    auto take = [&]() { return next < args.size() ? args[next++] : QVariant(); };
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%') || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        QByteArray spec("%");
        qsizetype k = i + 1;
        while (k < format.size() && QStringLiteral("-+0# ").contains(format[k]))
            spec += char(format[k++].unicode());
        auto number = [&]() {
            if (k < format.size() && format[k] == QLatin1Char('*')) {
                ++k;
                spec += QByteArray::number(take().toInt());
                return;
            }
            while (k < format.size() && format[k].isDigit())
                spec += char(format[k++].unicode());
        };
        number();
        if (k < format.size() && format[k] == QLatin1Char('.')) {
            spec += '.';
            ++k;
            number();
        }
        while (k < format.size() && (format[k] == QLatin1Char('h') || format[k] == QLatin1Char('l') || format[k] == QLatin1Char('I')))
            ++k;
        if (k >= format.size()) {
            out += format.mid(i);
            break;
        }
        const char conv = char(format[k].unicode());
        const QVariant v = take();
        char buf[512];
        if (QByteArray("diouxX").contains(conv)) {
            spec += QByteArray("ll") + conv;
            std::snprintf(buf, sizeof(buf), spec.constData(), v.isNull() ? 0LL : v.toLongLong());
            out += v.isNull() ? QStringLiteral("(null)") : QString::fromUtf8(buf);
        } else if (conv == 's') {
            spec += 's';
            const QByteArray text = v.isNull() ? QByteArray("(null)") : v.toString().toUtf8();
            std::snprintf(buf, sizeof(buf), spec.constData(), text.constData());
            out += QString::fromUtf8(buf);
        } else {
            out += format.mid(i, k - i + 1); // not a conversion SQL Server knows: kept as written
        }
        i = k;
    }
    return out;
}

QString firstWord(const QVector<Token> &tokens, int first, int last)
{
    return first < last && tokens[first].kind == Token::Word ? tokens[first].text.toUpper() : QString();
}

} // namespace

Session::Session(int fd, ServerState &state, const ServerOptions &options)
    : fd_(fd), state_(state), options_(options), spid_(state.nextSpid())
{
}

Session::~Session()
{
    closeDatabase();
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

bool Session::readExact(char *p, size_t n, int timeoutMs)
{
    while (n > 0) {
        pollfd pfd{fd_, POLLIN, 0};
        const int pr = ::poll(&pfd, 1, timeoutMs);
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0)
            return false;
        const ssize_t r = ::recv(fd_, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool Session::readMessage(Message &m)
{
    m.payload.clear();
    // A silent client may not hold a thread forever before it has logged in.
    const int timeout = loggedIn_ ? -1 : refusing_ ? RefusalTimeoutMs : PreLoginTimeoutMs;
    const qsizetype limit = loggedIn_ ? MaxRequestMessage : MaxPreLoginMessage;
    bool first = true;
    for (;;) {
        unsigned char h[8];
        if (!readExact(reinterpret_cast<char *>(h), 8, timeout))
            return false;
        const int len = (h[2] << 8) | h[3];
        if (len < 8 || (h[1] & ~0x1B) != 0)
            return false;
        // Only request types this server answers; anything else (a stray HTTP request, noise) is
        // refused at its header instead of waiting for a body that will never come.
        static const QSet<uint8_t> before = {0x12, 0x10};
        static const QSet<uint8_t> after = {0x01, 0x03, 0x06, 0x0E};
        if (!(loggedIn_ ? after : before).contains(h[0]))
            return false;
        if (first) {
            m.type = h[0];
            first = false;
        } else if (h[0] != m.type) {
            return false;
        }
        m.status = h[1];
        const qsizetype old = m.payload.size();
        if (old + len - 8 > limit)
            return false;
        m.payload.resize(old + len - 8);
        if (len > 8 && !readExact(m.payload.data() + old, size_t(len - 8), timeout))
            return false;
        if (m.status & 0x01)
            return true;
    }
}

bool Session::sendReply(const TdsWriter &out)
{
    const QByteArray wire = packetize(out.data(), packetSize_, uint16_t(spid_));
    const char *p = wire.constData();
    size_t left = size_t(wire.size());
    while (left > 0) {
        const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= size_t(n);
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
    if (::poll(&pfd, 1, waitMs) <= 0)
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
    } else if (out.hasDone()) {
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

int Session::progressCallback(void *self)
{
    auto *s = static_cast<Session *>(self);
    return s->pollAttention(0) ? 1 : 0;
}

void Session::run()
{
    Message m;
    while (!closed_ && readMessage(m)) {
        bool keep = true;
        if (m.status & 0x02) { // IGNORE: the client gave up on this message
            TdsWriter out(version_);
            out.done(0, 0, 0);
            keep = sendReply(out);
        } else if (!loggedIn_) {
            if (m.type == 0x12 && !preloginDone_)
                keep = handlePrelogin(m);
            else if (m.type == 0x10)
                keep = handleLogin(m);
            else
                keep = false;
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
        if (!keep || closed_)
            break;
    }
    if (options_.verbose)
        std::fprintf(stderr, "qmr-sandbox: spid %d closed\n", spid_);
}

bool Session::handlePrelogin(const Message &m)
{
    const QByteArray &p = m.payload;
    // Validate the option table: token, offset, length ... 0xFF, all within the payload.
    int pos = 0;
    for (;;) {
        if (pos >= p.size())
            return false;
        const uint8_t token = uint8_t(p[pos]);
        if (token == 0xFF)
            break;
        if (pos + 5 > p.size())
            return false;
        const int off = (uint8_t(p[pos + 1]) << 8) | uint8_t(p[pos + 2]);
        const int len = (uint8_t(p[pos + 3]) << 8) | uint8_t(p[pos + 4]);
        if (off + len > p.size())
            return false;
        pos += 5;
    }
    preloginDone_ = true;
    // VERSION 16.0.1000, ENCRYPTION not supported (no TLS), INSTOPT ok, THREADID empty, MARS off.
    static const unsigned char reply[] = {0x00, 0x00, 0x1a, 0x00, 0x06, 0x01, 0x00, 0x20, 0x00, 0x01, 0x02, 0x00,
                                          0x21, 0x00, 0x01, 0x03, 0x00, 0x22, 0x00, 0x00, 0x04, 0x00, 0x22, 0x00,
                                          0x01, 0xff, 0x10, 0x00, 0x03, 0xe8, 0x00, 0x00, 0x02, 0x00, 0x00};
    TdsWriter out(version_);
    out.bytes(reinterpret_cast<const char *>(reply), sizeof(reply));
    return sendReply(out);
}

bool Session::handleLogin(const Message &m)
{
    const QByteArray &p = m.payload;
    if (p.size() < 86)
        return false;
    const uint32_t length = le32(p, 0);
    if (length > uint32_t(p.size()) || length < 86)
        return false;
    const uint8_t major = uint8_t(le32(p, 4) >> 24);
    uint32_t ack;
    if (major >= 0x74) {
        version_ = TdsVersion::V74;
        ack = 0x74000004;
    } else if (major == 0x73) {
        version_ = TdsVersion::V73;
        ack = 0x730B0003;
    } else if (major == 0x72) {
        version_ = TdsVersion::V72;
        ack = 0x72090002;
    } else if (major == 0x71) {
        version_ = TdsVersion::V71;
        ack = 0x71000001;
    } else {
        return false; // TDS 7.0 and older are not spoken here
    }
    auto field = [&](int at, QString &out) -> bool {
        const int off = le16(p, at), chars = le16(p, at + 2);
        if (chars == 0) {
            out.clear();
            return true;
        }
        if (off < 0 || qsizetype(off) + 2 * qsizetype(chars) > p.size())
            return false;
        out = ucs2At(p, off, chars);
        return true;
    };
    QString user, database, passwordRaw;
    if (!field(40, user) || !field(68, database))
        return false;
    // password: every byte was sent as swap_nibbles(b) ^ 0xA5
    const int pwOff = le16(p, 44), pwChars = le16(p, 46);
    if (qsizetype(pwOff) + 2 * qsizetype(pwChars) > p.size())
        return false;
    QByteArray pw(p.mid(pwOff, 2 * pwChars));
    for (char &c : pw) {
        const uint8_t x = uint8_t(c) ^ 0xA5;
        c = char(uint8_t((x << 4) | (x >> 4)));
    }
    const QString password = ucs2At(pw, 0, pwChars);

    const uint32_t requested = le32(p, 8);
    packetSize_ = options_.forcedPacketSize > 0 ? options_.forcedPacketSize
        : requested == 0                        ? 4096
                                                : int(qBound<uint32_t>(512, requested, 32767));

    TdsWriter out(version_);
    if (refusing_ > 0) {
        out.message(true, 17809, 1, 20,
                    QStringLiteral("Could not connect because the maximum number of '%1' user connections has already been "
                                   "reached. The system administrator can use sp_configure to increase the maximum value. "
                                   "The connection has been closed.")
                        .arg(refusing_));
        out.done(done::Error, 0, 0);
        sendReply(out);
        return false;
    }
    if (database.isEmpty())
        database = QStringLiteral("master");
    if (const auto fault = state_.matchFault(QStringLiteral("@login ") + database)) {
        if (fault->action == FaultRule::Drop)
            return false;
        if (fault->action == FaultRule::Delay)
            QThread::msleep(ulong(fault->delayMs));
        if (fault->action == FaultRule::Error) {
            out.message(true, fault->number, 1, 14, fault->message);
            out.done(done::Error, 0, 0);
            sendReply(out);
            return false;
        }
    }
    if (!state_.checkLogin(user, password)) {
        out.message(true, 18456, 1, 14, QStringLiteral("Login failed for user '%1'.").arg(user));
        out.done(done::Error, 0, 0);
        sendReply(out);
        return false;
    }
    const QString stored = state_.resolveDatabase(database);
    QString openError;
    if (!stored.isEmpty())
        db_ = state_.open(stored, &openError);
    if (!db_) {
        out.message(true, 4060, 1, 11,
                    QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(database));
        out.message(true, 18456, 1, 14, QStringLiteral("Login failed for user '%1'.").arg(user));
        out.done(done::Error, 0, 0);
        sendReply(out);
        return false;
    }
    adoptDatabase(db_);
    user_ = user;
    database_ = stored;
    loggedIn_ = true;

    out.envChange(1, database_, QStringLiteral("master"));
    out.message(false, 5701, 2, 0, QStringLiteral("Changed database context to '%1'.").arg(database_));
    out.envChangeBytes(7, QByteArray(Collation, 5), QByteArray());
    out.envChange(2, QStringLiteral("us_english"), QString());
    out.message(false, 5703, 1, 0, QStringLiteral("Changed language setting to us_english."));
    out.loginAck(ack);
    out.envChange(4, QString::number(packetSize_), QStringLiteral("4096"));
    out.done(0, 0, 0);
    if (options_.verbose)
        std::fprintf(stderr, "qmr-sandbox: spid %d logged in as %s to %s\n", spid_, qPrintable(user_),
                     qPrintable(database_));
    // The login reply still goes out in 4096-byte packets; the new size applies from the next message.
    const int negotiated = packetSize_;
    packetSize_ = 4096;
    const bool ok = sendReply(out);
    packetSize_ = negotiated;
    return ok;
}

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

bool Session::handleBatch(const Message &m)
{
    int pos = 0;
    if (!skipAllHeaders(m.payload, pos) || (m.payload.size() - pos) % 2 != 0)
        return false;
    const QString sql = ucs2At(m.payload, pos, int((m.payload.size() - pos) / 2));
    TdsWriter out(version_);
    identity_.scope.reset();
    if (!runBatch(sql, out) || closed_)
        return false;
    if (attention_)
        return answerCancelled(out);
    if (!out.hasDone()) {
        out.done(xactBit(), 0, 0);
    }
    out.finishLastDone();
    return sendReply(out);
}

bool Session::runBatch(const QString &sql, TdsWriter &out, const QHash<QString, QString> &parameters)
{
    const LexResult lex = lexSql(sql);
    if (lex.failure.number != 0) {
        state_.logStatement(sql);
        error(out, lex.failure.number, lex.failure.cls, lex.failure.text);
        done(out, done::Error, 0, 0);
        return true;
    }
    const QVector<StatementRange> statements = splitStatements(sql, lex.tokens);
    for (const StatementRange &r : statements) {
        state_.logStatement(r.text);
        if (options_.verbose)
            std::fprintf(stderr, "qmr-sandbox: spid %d: %s\n", spid_, qPrintable(r.text.simplified()));
        if (const auto fault = state_.matchFault(r.text)) {
            if (fault->action == FaultRule::Drop) {
                closed_ = true;
                return false;
            }
            if (fault->action == FaultRule::Error) {
                error(out, fault->number, 16, fault->message);
                done(out, done::Error, 0, 0);
                return true;
            }
            if (fault->action == FaultRule::Rows)
                rowFault_ = fault;
            else if (!waitCancellable(fault->delayMs))
                return !closed_;
        }
        const Outcome o = runStatement(lex.tokens, r, out, parameters);
        rowFault_.reset();
        if (o == Outcome::Drop) {
            closed_ = true;
            return false;
        }
        if (o == Outcome::Abort || attention_ || closed_)
            break;
    }
    return !closed_;
}

void Session::error(TdsWriter &out, int number, int cls, const QString &text, int state)
{
    errorSent_ = true;
    out.message(true, number, uint8_t(state), uint8_t(cls), text);
}

uint16_t Session::xactBit() const { return tranCount_ > 0 ? done::InXact : 0; }

void Session::done(TdsWriter &out, uint16_t status, uint16_t cmd, uint64_t rows)
{
    out.done(uint16_t(status | done::More | xactBit()), cmd, rows);
}

QByteArray Session::descriptor() const
{
    QByteArray d(8, '\0');
    if (tranCount_ > 0)
        for (int i = 0; i < 8; ++i)
            d[i] = char((tranId_ >> (8 * i)) & 0xFF);
    return d;
}

Session::Outcome Session::runStatement(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out,
                                       const QHash<QString, QString> &parameters)
{
    const QString kw = firstWord(tokens, r.first, r.last);
    const QString second = firstWord(tokens, r.first + 1, r.last);
    auto unsupported = [&](const QString &what) {
        error(out, 50000, 16, QStringLiteral("The sandbox server does not support %1.").arg(what));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    };
    if (kw == QLatin1String("USE")) {
        if (r.first + 1 >= r.last || !tokens[r.first + 1].isIdent()) {
            error(out, 102, 15, QStringLiteral("Incorrect syntax near 'USE'."));
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
        return useDatabase(tokens[r.first + 1].text, out);
    }
    if (kw == QLatin1String("BEGIN")) {
        if (second == QLatin1String("TRAN") || second == QLatin1String("TRANSACTION") || second == QLatin1String("DISTRIBUTED"))
            return beginTran(out);
        return unsupported(QStringLiteral("BEGIN ... END blocks"));
    }
    if (kw == QLatin1String("COMMIT") || kw == QLatin1String("ROLLBACK"))
        return endTran(kw == QLatin1String("COMMIT"), out, true);
    if (kw == QLatin1String("SAVE")) {
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("SET")) {
        if (r.first + 1 < r.last && tokens[r.first + 1].kind == Token::Variable)
            return unsupported(QStringLiteral("variables"));
        if (second == QLatin1String("IDENTITY_INSERT"))
            return setIdentityInsert(tokens, r, out);
        if (second == QLatin1String("NOCOUNT"))
            nocount_ = firstWord(tokens, r.first + 2, r.last) == QLatin1String("ON");
        // Session options (ANSI_*, TEXTSIZE, ISOLATION LEVEL, ...) are accepted and have no effect.
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("IF")) {
        // The one conditional that clients send: IF @@TRANCOUNT > 0 COMMIT|ROLLBACK ...
        if (r.last - r.first > 4 && tokens[r.first + 1].kind == Token::SysVar
            && tokens[r.first + 1].text.compare(QLatin1String("@@TRANCOUNT"), Qt::CaseInsensitive) == 0
            && tokens[r.first + 2].text == QLatin1String(">") && tokens[r.first + 3].text == QLatin1String("0")) {
            if (tranCount_ == 0) {
                done(out, 0, 0, 0);
                return Outcome::Continue;
            }
            StatementRange inner = r;
            inner.first = r.first + 4;
            return runStatement(tokens, inner, out, parameters);
        }
        return unsupported(QStringLiteral("IF statements"));
    }
    if (kw == QLatin1String("PRINT")) {
        QString text;
        for (int i = r.first + 1; i < r.last; ++i)
            if (tokens[i].kind == Token::String || tokens[i].kind == Token::Number)
                text += tokens[i].text;
        out.message(false, 0, 1, 0, text);
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("WAITFOR")) {
        if (second != QLatin1String("DELAY") || r.first + 2 >= r.last || tokens[r.first + 2].kind != Token::String)
            return unsupported(QStringLiteral("this WAITFOR form"));
        const QTime t = QTime::fromString(tokens[r.first + 2].text, QStringLiteral("HH:mm:ss"));
        const QTime t2 = t.isValid() ? t : QTime::fromString(tokens[r.first + 2].text, QStringLiteral("HH:mm:ss.zzz"));
        if (!t2.isValid())
            return unsupported(QStringLiteral("this WAITFOR time"));
        if (!waitCancellable(t2.msecsSinceStartOfDay()))
            return Outcome::Abort;
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("DECLARE"))
        return unsupported(QStringLiteral("variables"));
    if (kw == QLatin1String("RAISERROR"))
        return raiseError(tokens, r, out, parameters);
    if (kw == QLatin1String("EXEC") || kw == QLatin1String("EXECUTE")) {
        const QString proc = r.first + 1 < r.last ? tokens[r.first + 1].text : QString();
        error(out, 2812, 16, QStringLiteral("Could not find stored procedure '%1'.").arg(proc), 62);
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    if (kw == QLatin1String("CREATE") && second == QLatin1String("DATABASE")) {
        if (r.first + 2 >= r.last || !tokens[r.first + 2].isIdent())
            return unsupported(QStringLiteral("this CREATE DATABASE form"));
        QString why;
        if (!state_.createDatabase(tokens[r.first + 2].text, &why)) {
            error(out, 1801, 16, why);
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if ((kw == QLatin1String("DROP") || kw == QLatin1String("ALTER")) && second == QLatin1String("DATABASE"))
        return unsupported(QStringLiteral("DROP/ALTER DATABASE"));
    return runSql(tokens, r.first, r.last, out, parameters);
}

// RAISERROR(message | number, severity, state [, argument ...]) [WITH ...]. Severity 10 and below is
// an informational message; above it an error that ends only this statement, as on SQL Server.
Session::Outcome Session::raiseError(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out,
                                     const QHash<QString, QString> &parameters)
{
    auto syntax = [&]() {
        error(out, 102, 15, QStringLiteral("Incorrect syntax near 'RAISERROR'."));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    };
    int i = r.first + 1;
    if (i >= r.last || tokens[i].kind != Token::LParen)
        return syntax();
    ++i;
    QVector<QVariant> values;
    bool closed = false;
    while (i < r.last && !closed) {
        const bool negative = tokens[i].kind == Token::Op && tokens[i].text == QLatin1String("-");
        if (negative && ++i >= r.last)
            return syntax();
        const Token &t = tokens[i];
        if (t.kind == Token::Number) {
            bool ok = false;
            const qint64 n = t.text.toLongLong(&ok);
            values << (ok ? QVariant(negative ? -n : n) : QVariant(t.text));
        } else if (t.kind == Token::String) {
            values << QVariant(t.text);
        } else if (t.kind == Token::Variable && parameters.contains(t.text.toLower())) {
            // a bound parameter arrives as an SQLite literal: 'text', a number or NULL
            const QString literal = parameters.value(t.text.toLower());
            if (literal.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                values << QVariant();
            else if (literal.startsWith(QLatin1Char('\'')))
                values << QVariant(literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
            else
                values << QVariant(literal.toLongLong());
        } else {
            return syntax();
        }
        ++i;
        if (i < r.last && tokens[i].kind == Token::RParen)
            closed = true;
        else if (i >= r.last || tokens[i].kind != Token::Comma)
            return syntax();
        ++i;
    }
    if (!closed || values.size() < 3)
        return syntax();
    int severity = qBound(0, values[1].toInt(), 25);
    const int state = qBound(0, values[2].toInt(), 255);
    int number = 50000;
    QString text;
    if (values[0].typeId() == QMetaType::QString) {
        text = formatRaiseError(values[0].toString(), values.mid(3));
    } else {
        // There is no sys.messages here, so every message number is unknown.
        text = QStringLiteral("Error %1, severity %2, state %3 was raised, but no message with that error number was found "
                              "in sys.messages. If error is larger than 50000, make sure the user-defined message is added "
                              "using sp_addmessage.")
                   .arg(values[0].toLongLong())
                   .arg(severity)
                   .arg(state);
        number = 18054;
        severity = 16;
    }
    if (severity <= 10) {
        out.message(false, number, uint8_t(state), uint8_t(severity), text);
        done(out, 0, 0, 0);
    } else {
        error(out, number, severity, text, state);
        done(out, done::Error, 0, 0);
    }
    return Outcome::Continue;
}

// SET IDENTITY_INSERT [db.][dbo.]table ON | OFF, remembered per connection as on SQL Server.
Session::Outcome Session::setIdentityInsert(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out)
{
    const QString onOff = r.last - 1 > r.first ? tokens[r.last - 1].text.toUpper() : QString();
    const int nameAt = r.last - 2;
    if ((onOff != QLatin1String("ON") && onOff != QLatin1String("OFF")) || nameAt <= r.first + 1 || !tokens[nameAt].isIdent()) {
        error(out, 102, 15, QStringLiteral("Incorrect syntax near 'IDENTITY_INSERT'."));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    const QString table = tokens[nameAt].text;
    if (!tableHasIdentity(db_, table)) {
        error(out, 8106, 16, QStringLiteral("Table '%1' does not have the identity property. Cannot perform SET operation.").arg(table));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    if (onOff == QLatin1String("ON"))
        identity_.insertOn.insert(table.toLower());
    else
        identity_.insertOn.remove(table.toLower());
    done(out, 0, 0, 0);
    return Outcome::Continue;
}

Session::Outcome Session::useDatabase(const QString &name, TdsWriter &out)
{
    const QString stored = state_.resolveDatabase(name);
    if (stored.isEmpty()) {
        error(out, 911, 16, QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(name));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    if (sqliteTxn_) {
        error(out, 50000, 16, QStringLiteral("The sandbox server cannot change the database inside a transaction that has written data."));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    QString why;
    sqlite3 *db = state_.open(stored, &why);
    if (!db) {
        error(out, 50000, 16, why);
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    closeDatabase();
    db_ = db;
    adoptDatabase(db_);
    const QString old = database_;
    database_ = stored;
    out.envChange(1, database_, old);
    out.message(false, 5701, 1, 0, QStringLiteral("Changed database context to '%1'.").arg(database_));
    done(out, 0, 0, 0);
    return Outcome::Continue;
}

// Every connection the session works on checks for ATTENTION while SQLite runs and numbers
// identity columns with this session's IDENTITY_INSERT and SCOPE_IDENTITY().
void Session::adoptDatabase(sqlite3 *db)
{
    sqlite3_progress_handler(db, 20000, &Session::progressCallback, this);
    registerIdentityFunctions(db, &identity_);
}

Session::Outcome Session::beginTran(TdsWriter &out, bool withDone)
{
    if (++tranCount_ == 1) {
        tranId_ = (uint64_t(uint32_t(spid_)) << 32) | ++tranSeq_;
        out.envChangeBytes(8, descriptor(), QByteArray());
    }
    if (withDone)
        done(out, 0, 0, 0);
    return Outcome::Continue;
}

Session::Outcome Session::endTran(bool commit, TdsWriter &out, bool fromTsql, bool withDone)
{
    if (tranCount_ == 0) {
        if (fromTsql) {
            error(out, commit ? 3902 : 3903, 16,
                  commit ? QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")
                         : QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."));
            done(out, done::Error, 0, 0);
        }
        return Outcome::Continue;
    }
    if (commit && tranCount_ > 1) {
        --tranCount_;
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (sqliteTxn_) {
        char *msg = nullptr;
        const int rc = sqlite3_exec(db_, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, &msg);
        const QString text = msg ? QString::fromUtf8(msg) : QString();
        sqlite3_free(msg);
        if (rc != SQLITE_OK && commit) {
            const MappedError e = mapSqliteError(sqlite3_extended_errcode(db_), text, database_);
            error(out, e.number, e.cls, e.text, e.state);
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
        sqliteTxn_ = false;
    }
    const QByteArray old = descriptor();
    tranCount_ = 0;
    out.envChangeBytes(commit ? 9 : 10, QByteArray(), old);
    if (withDone)
        done(out, 0, 0, 0);
    return Outcome::Continue;
}

bool Session::ensureWriteTransaction(QString *why)
{
    if (tranCount_ == 0 || sqliteTxn_)
        return true;
    char *msg = nullptr;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        *why = msg ? QString::fromUtf8(msg) : QStringLiteral("cannot start a transaction");
        sqlite3_free(msg);
        return false;
    }
    sqliteTxn_ = true;
    return true;
}

bool Session::attach(const QString &database, QString *why)
{
    if (attached_.contains(database.toLower()))
        return true;
    const QString stored = state_.resolveDatabase(database);
    if (stored.isEmpty()) {
        *why = QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(database);
        return false;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS \"%1\"").arg(QString(database).replace(QLatin1Char('"'), QStringLiteral("\"\""))).toUtf8();
    int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray path = state_.databasePath(stored).toUtf8();
        sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    attached_.insert(database.toLower());
    return true;
}

Session::Outcome Session::runSql(const QVector<Token> &tokens, int first, int last, TdsWriter &out,
                                 const QHash<QString, QString> &parameters)
{
    TranslateContext ctx;
    ctx.spid = spid_;
    ctx.tranCount = tranCount_;
    ctx.database = database_;
    ctx.parameters = parameters;
    const Translation t = translateStatement(tokens, first, last, ctx);
    if (t.failure.number != 0) {
        error(out, t.failure.number, t.failure.cls, t.failure.text);
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    for (const QString &db : t.attach) {
        QString why;
        if (!attach(db, &why)) {
            error(out, 911, 16, why);
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
    }
    const QString kw = firstWord(tokens, first, last);
    const uint16_t cmd = kw == QLatin1String("SELECT") || kw == QLatin1String("WITH") ? curcmd::Select
        : kw == QLatin1String("INSERT")                                               ? curcmd::Insert
        : kw == QLatin1String("UPDATE")                                               ? curcmd::Update
        : kw == QLatin1String("DELETE")                                               ? curcmd::Delete
                                                                                      : curcmd::None;
    const QByteArray sql = t.sql.toUtf8();
    const char *tail = sql.constData();
    const char *end = tail + sql.size();
    auto fail = [&](int rc, const QString &msg) {
        if ((rc & 0xFF) == SQLITE_INTERRUPT && attention_)
            return Outcome::Abort;
        MappedError e = mapSqliteError(rc, msg, database_);
        if (kw == QLatin1String("DROP") && (e.number == 208 || msg.startsWith(QLatin1String("no such view:")))) {
            // SQL Server names the failed DROP rather than the missing object, and goes on with the batch.
            const bool view = firstWord(tokens, first + 1, last) == QLatin1String("VIEW");
            e.number = 3701;
            e.cls = 11;
            e.state = 5;
            e.text = QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not have permission.")
                         .arg(view ? QStringLiteral("view") : QStringLiteral("table"),
                              msg.section(QLatin1Char(':'), 1).trimmed().remove(QRegularExpression(QStringLiteral("^main\\."))));
            e.statementOnly = true;
        }
        error(out, e.number, e.cls, e.text, e.state);
        done(out, done::Error, cmd, 0);
        return e.statementOnly ? Outcome::Continue : Outcome::Abort;
    };
    while (tail < end) {
        sqlite3_stmt *st = nullptr;
        const char *next = nullptr;
        int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &st, &next);
        if (rc != SQLITE_OK)
            return fail(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
        tail = next;
        if (!st)
            continue;
        if (!sqlite3_stmt_readonly(st)) {
            QString why;
            if (!ensureWriteTransaction(&why)) {
                const int code = sqlite3_extended_errcode(db_);
                sqlite3_finalize(st);
                return fail(code, why);
            }
        }
        if (sqlite3_column_count(st) > 0) {
            ResultSet rs;
            rc = rs.collect(st, selectListCastTypes(tokens, first, last));
            if (rc != SQLITE_DONE) {
                const int code = sqlite3_extended_errcode(db_);
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
                sqlite3_finalize(st);
                return fail(code, msg);
            }
            if (rowFault_) {
                // The rows=N fault: part of the result set, then the error that broke it off.
                const FaultRule f = *rowFault_;
                rowFault_.reset();
                const qint64 sent = qMin<qint64>(f.rows, rs.rowCount());
                rs.encode(out, sent);
                sqlite3_finalize(st);
                error(out, f.number, 16, f.message);
                done(out, uint16_t(done::Error | (nocount_ ? 0 : done::Count)), cmd, uint64_t(sent));
                return Outcome::Abort;
            }
            rs.encode(out);
            done(out, nocount_ ? 0 : done::Count, cmd, uint64_t(rs.rowCount()));
        } else {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                const int code = sqlite3_extended_errcode(db_);
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
                sqlite3_finalize(st);
                return fail(code, msg);
            }
            if (!t.identity.isEmpty()) {
                for (const IdentityColumn &c : t.identity) {
                    char *msg = nullptr;
                    const int code = sqlite3_exec(db_, identitySetupSql(c).toUtf8().constData(), nullptr, nullptr, &msg);
                    const QString why = msg ? QString::fromUtf8(msg) : QString();
                    sqlite3_free(msg);
                    if (code != SQLITE_OK) {
                        sqlite3_finalize(st);
                        return fail(sqlite3_extended_errcode(db_), why);
                    }
                }
            }
            const bool dml = cmd == curcmd::Insert || cmd == curcmd::Update || cmd == curcmd::Delete;
            done(out, dml && !nocount_ ? done::Count : 0, cmd, dml ? uint64_t(sqlite3_changes64(db_)) : 0);
        }
        sqlite3_finalize(st);
    }
    return Outcome::Continue;
}

bool Session::handleTransactionManager(const Message &m)
{
    int pos = 0;
    if (!skipAllHeaders(m.payload, pos) || pos + 2 > m.payload.size())
        return false;
    const QByteArray &p = m.payload;
    const uint16_t request = le16(p, pos);
    pos += 2;
    auto readName = [&]() -> bool {
        if (pos >= p.size())
            return false;
        const int chars = uint8_t(p[pos]);
        pos += 1 + 2 * chars;
        return pos <= p.size();
    };
    TdsWriter out(version_);
    const QString what = request == 5 ? QStringLiteral("begin") : request == 7 ? QStringLiteral("commit")
        : request == 8                ? QStringLiteral("rollback")
                                      : QStringLiteral("other");
    if (const auto fault = state_.matchFault(QStringLiteral("@tm ") + what)) {
        if (fault->action == FaultRule::Drop)
            return false;
        if (fault->action == FaultRule::Delay)
            waitCancellable(fault->delayMs);
        if (fault->action == FaultRule::Error) {
            error(out, fault->number, 16, fault->message);
            out.done(done::Error | xactBit(), 0, 0);
            return sendReply(out);
        }
    }
    if (request == 5) { // BEGIN: isolation u8, name
        if (pos + 1 > p.size())
            return false;
        ++pos;
        if (!readName())
            return false;
        if (tranCount_ == 0)
            beginTran(out, false);
    } else if (request == 7 || request == 8) { // COMMIT / ROLLBACK: name, flags, [isolation, name]
        if (!readName() || pos + 1 > p.size())
            return false;
        const bool beginAgain = (uint8_t(p[pos]) & 0x01) != 0;
        ++pos;
        if (tranCount_ > 0) {
            tranCount_ = 1; // a transaction-manager commit ends the whole transaction
            if (endTran(request == 7, out, false, false) != Outcome::Continue) {
                out.finishLastDone();
                return sendReply(out);
            }
        }
        if (beginAgain)
            beginTran(out, false);
    } else {
        error(out, 50000, 16, QStringLiteral("The sandbox server does not support transaction manager request %1.").arg(request));
        out.done(done::Error, 0, 0);
        return sendReply(out);
    }
    if (!out.hasDone())
        done(out, 0, 0, 0);
    out.finishLastDone();
    return sendReply(out);
}

bool Session::handleRpc(const Message &m)
{
    int pos = 0;
    if (!skipAllHeaders(m.payload, pos))
        return false;
    QString why;
    const auto req = parseRpc(m.payload, pos, true, &why);
    TdsWriter out(version_);
    if (!req) {
        if (why.isEmpty())
            return false; // malformed
        error(out, 8009, 16, QStringLiteral("The incoming RPC request is not supported by the sandbox: %1.").arg(why));
        out.done(done::Error, 0, 0, 0xFE);
        return sendReply(out);
    }
    const QVector<RpcParam> &params = req->params;
    auto fail = [&](int number, const QString &text) {
        error(out, number, 16, text);
        out.done(done::Error, 0, 0, 0xFE);
        return sendReply(out);
    };
    QString sql;
    QStringList names;
    int valuesFrom = 0;
    int handleOrdinal = -1;
    int handle = 0;
    bool execute = true;
    switch (req->procId) {
    case 10: // sp_executesql @stmt [, @params, values...]
        if (params.isEmpty())
            return fail(8144, QStringLiteral("Procedure or function sp_executesql has too many arguments specified."));
        sql = params[0].text;
        if (params.size() > 1)
            names = declaredParameters(params[1].text);
        valuesFrom = 2;
        break;
    case 13: // sp_prepexec @handle OUTPUT, @params, @stmt, values...
    case 11: // sp_prepare @handle OUTPUT, @params, @stmt, @options
        if (params.size() < 3)
            return fail(8144, QStringLiteral("Procedure or function has too few arguments specified."));
        names = declaredParameters(params[1].text);
        sql = params[2].text;
        handle = nextHandle_++;
        prepared_.insert(handle, {sql, names});
        handleOrdinal = 0;
        valuesFrom = 3;
        execute = req->procId == 13;
        break;
    case 12: { // sp_execute @handle, values...
        if (params.isEmpty() || params[0].isNull)
            return fail(8179, QStringLiteral("Could not find prepared statement with handle 0."));
        const auto it = prepared_.constFind(int(params[0].integer));
        if (it == prepared_.constEnd())
            return fail(8179, QStringLiteral("Could not find prepared statement with handle %1.").arg(params[0].integer));
        sql = it->first;
        names = it->second;
        valuesFrom = 1;
        break;
    }
    case 15: // sp_unprepare @handle
        if (!params.isEmpty())
            prepared_.remove(int(params[0].integer));
        execute = false;
        break;
    default:
        return fail(2812, QStringLiteral("Could not find stored procedure '%1'.")
                              .arg(req->procName.isEmpty() ? QString::number(req->procId) : req->procName));
    }
    QHash<QString, QString> values;
    for (int i = valuesFrom, k = 0; i < params.size(); ++i, ++k) {
        const QString name = !params[i].name.isEmpty() ? params[i].name : names.value(k);
        if (!name.isEmpty())
            values.insert(name.toLower(), params[i].literal);
    }
    bool hadError = false;
    if (execute) {
        // sp_executesql and friends run their text in a scope of their own, as SQL Server does.
        identity_.scope.reset();
        out.setInProc(true);
        errorSent_ = false;
        if (!runBatch(sql, out, values) || closed_)
            return false;
        out.setInProc(false);
        hadError = errorSent_;
        if (attention_)
            return answerCancelled(out);
    }
    out.u8(0x79); // RETURNSTATUS
    out.i32(0);
    if (handleOrdinal >= 0) { // RETURNVALUE: the new handle as an output INT
        const QString name = params[handleOrdinal].name;
        out.u8(0xAC);
        out.u16(uint16_t(handleOrdinal));
        out.bVarchar(name);
        out.u8(0x01);
        if (out.atLeast72())
            out.u32(0);
        else
            out.u16(0);
        out.u16(0x0001);
        out.u8(0x26);
        out.u8(4);
        out.u8(4);
        out.i32(handle);
    }
    out.done(uint16_t((hadError ? done::Error : 0) | xactBit()), 0, 0, 0xFE);
    return sendReply(out);
}

} // namespace qmr::sandbox
