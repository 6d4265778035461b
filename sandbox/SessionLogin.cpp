#include "sandbox/Session.h"

#include "sandbox/ServerState.h"
#include "sandbox/Tls.h"
#include "sandbox/WireRead.h"

#include <QThread>
#include <cstdio>
#include <sqlite3.h>

// PRELOGIN and LOGIN7: the two messages a client sends before it may do anything else.

namespace qmr::sandbox {

// PRELOGIN: the client's options (version, encryption, instance, thread id, MARS) are checked for
// a well-formed table; only ENCRYPTION is used. The answer: version 16.0.1000, no MARS, and for
// encryption what SQL Server answers (ENCRYPT_OFF 0, ON 1, NOT_SUP 2, REQ 3):
//   no --tls                       -> NOT_SUP: nothing is encrypted;
//   --tls, client OFF              -> OFF: only the LOGIN7 goes through TLS ("log-in only");
//   --tls, client ON/REQ or forced -> ON: everything after the handshake goes through TLS;
//   forced, client NOT_SUP         -> REQ: the client gives up (a clear LOGIN7 would be refused).
// FreeTDS, tedious and Microsoft's drivers all accept these answers.
bool Session::handlePrelogin(const Message &m)
{
    const QByteArray &p = m.payload;
    // Validate the option table: token, offset, length ... 0xFF, all within the payload.
    uint8_t clientEncryption = 0;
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
        if (token == 0x01 && len >= 1)
            clientEncryption = uint8_t(p[off]);
        pos += 5;
    }
    preloginDone_ = true;
    enum : uint8_t { EncryptOff = 0, EncryptOn = 1, EncryptNotSup = 2, EncryptReq = 3 };
    uint8_t answer = EncryptNotSup;
    if (options_.tls) {
        if (clientEncryption == EncryptNotSup)
            answer = options_.forceEncryption ? EncryptReq : EncryptNotSup;
        else if (clientEncryption == EncryptOn || clientEncryption == EncryptReq || options_.forceEncryption)
            answer = EncryptOn;
        else
            answer = EncryptOff;
    }
    clearLoginRefused_ = answer == EncryptReq;
    // VERSION 16.0.1000, ENCRYPTION (byte 32), INSTOPT ok, THREADID empty, MARS off.
    unsigned char reply[] = {0x00, 0x00, 0x1a, 0x00, 0x06, 0x01, 0x00, 0x20, 0x00, 0x01, 0x02, 0x00,
                             0x21, 0x00, 0x01, 0x03, 0x00, 0x22, 0x00, 0x00, 0x04, 0x00, 0x22, 0x00,
                             0x01, 0xff, 0x10, 0x00, 0x03, 0xe8, 0x00, 0x00, 0x02, 0x00, 0x00};
    reply[32] = answer;
    TdsWriter out(version_);
    out.bytes(reinterpret_cast<const char *>(reply), sizeof(reply));
    if (!sendReply(out))
        return false;
    if (answer != EncryptOff && answer != EncryptOn)
        return true;
    tlsLoginOnly_ = answer == EncryptOff;
    return startTls();
}

// The TLS handshake inside PRELOGIN messages: each flight of the client arrives as the payload of
// a PRELOGIN message, and each flight of the server goes back the same way. From then on TLS
// records travel bare on the socket.
bool Session::startTls()
{
    tls_ = std::make_unique<TlsChannel>(*options_.tls);
    for (;;) {
        const TlsChannel::Step step = tls_->handshake();
        const QByteArray flight = tls_->takeOutput();
        if (!flight.isEmpty() && !writeRaw(packetize(flight, 4096, uint16_t(spid_), 0x12)))
            return false;
        if (step == TlsChannel::Step::Done)
            break;
        if (step == TlsChannel::Step::Failed) {
            if (options_.verbose)
                std::fprintf(stderr, "qmr-sandbox: spid %d TLS handshake failed: %s\n", spid_, qPrintable(tls_->lastError()));
            return false;
        }
        Message m;
        if (!readMessage(m) || m.type != 0x12)
            return false;
        tls_->feed(m.payload);
    }
    tlsActive_ = true;
    if (options_.verbose)
        std::fprintf(stderr, "qmr-sandbox: spid %d encrypted (%s)\n", spid_, tlsLoginOnly_ ? "log-in only" : "whole session");
    return true;
}

// LOGIN7: the TDS version decides the field widths of everything that follows (the acknowledged
// version is the client's, capped at 7.4, because tedious does not adopt a lower one); the user,
// password (sent nibble-swapped and XOR-ed, not encrypted) and database are checked as SQL Server
// does, with its error numbers 18456 and 4060. The reply's token order is SQL Server's own.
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
    setStage(LoggedIn);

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

} // namespace qmr::sandbox
