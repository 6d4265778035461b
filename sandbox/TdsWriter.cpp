#include "sandbox/TdsWriter.h"

namespace qmr::sandbox {

void TdsWriter::u16(uint16_t v)
{
    u8(uint8_t(v & 0xFF));
    u8(uint8_t(v >> 8));
}

void TdsWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        u8(uint8_t((v >> (8 * i)) & 0xFF));
}

void TdsWriter::u64(uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        u8(uint8_t((v >> (8 * i)) & 0xFF));
}

void TdsWriter::ucs2(const QString &s)
{
    for (QChar c : s)
        u16(c.unicode());
}

// B_VARCHAR: a length byte, so longer names are cut at 255 characters.
void TdsWriter::bVarchar(const QString &s)
{
    const QString t = s.left(255);
    u8(uint8_t(t.size()));
    ucs2(t);
}

void TdsWriter::usVarchar(const QString &s)
{
    const QString t = s.left(65535);
    u16(uint16_t(t.size()));
    ucs2(t);
}

// ENVCHANGE with text values (database 1, language 2, packet size 4, which is a decimal string).
void TdsWriter::envChange(uint8_t type, const QString &newValue, const QString &oldValue)
{
    const QString n = newValue.left(255), o = oldValue.left(255);
    u8(0xE3);
    u16(uint16_t(1 + 1 + 2 * n.size() + 1 + 2 * o.size()));
    u8(type);
    bVarchar(n);
    bVarchar(o);
}

// ENVCHANGE with binary values (collation 7, transaction begin/commit/rollback 8/9/10).
void TdsWriter::envChangeBytes(uint8_t type, const QByteArray &newValue, const QByteArray &oldValue)
{
    u8(0xE3);
    u16(uint16_t(1 + 1 + newValue.size() + 1 + oldValue.size()));
    u8(type);
    u8(uint8_t(newValue.size()));
    bytes(newValue);
    u8(uint8_t(oldValue.size()));
    bytes(oldValue);
}

// ERROR (0xAA) or INFO (0xAB). The line number is 2 bytes before TDS 7.2, 4 after; a 7.1 client
// reading the wider field would lose its place in the stream.
void TdsWriter::message(bool error, int number, uint8_t state, uint8_t cls, const QString &text,
                        const QString &proc, int line)
{
    const QString msg = text.left(4000);
    const QString server = QString::fromLatin1(ServerName);
    const QString procName = proc.left(255);
    const int lineWidth = atLeast72() ? 4 : 2;
    const int length = 4 + 1 + 1 + 2 + 2 * int(msg.size()) + 1 + 2 * int(server.size()) + 1
        + 2 * int(procName.size()) + lineWidth;
    u8(error ? 0xAA : 0xAB);
    u16(uint16_t(length));
    i32(number);
    u8(state);
    u8(cls);
    usVarchar(msg);
    bVarchar(server);
    bVarchar(procName);
    if (lineWidth == 4)
        i32(line);
    else
        u16(uint16_t(line));
}

// LOGINACK with SQL Server's program name: FreeTDS reports it as SQL_DBMS_NAME and Qt picks its
// SQL Server behaviour from that.
void TdsWriter::loginAck(uint32_t tdsVersionBE)
{
    const QString prog = QString::fromLatin1(ProgName);
    u8(0xAD);
    u16(uint16_t(1 + 4 + 1 + 2 * prog.size() + 4));
    u8(0x01); // interface: SQL
    u8(uint8_t(tdsVersionBE >> 24));
    u8(uint8_t(tdsVersionBE >> 16));
    u8(uint8_t(tdsVersionBE >> 8));
    u8(uint8_t(tdsVersionBE));
    bVarchar(prog);
    // 16.0.1000: what SQLGetInfo(SQL_DBMS_VER) reports as "16.00.1000"
    u8(16);
    u8(0);
    u8(0x03);
    u8(0xE8);
}

// DONE (0xFD), DONEPROC (0xFE) or DONEINPROC (0xFF); the row count is 4 bytes before TDS 7.2.
// Inside an RPC a plain DONE becomes DONEINPROC, as SQL Server sends for statements in a procedure.
void TdsWriter::done(uint16_t status, uint16_t cmd, uint64_t rowCount, uint8_t token)
{
    if (token == 0xFD && inProc_)
        token = 0xFF;
    const qsizetype at = data_.size();
    u8(token);
    u16(status);
    u16(cmd);
    if (atLeast72())
        u64(rowCount);
    else
        u32(uint32_t(rowCount));
    if (token == 0xFD) {
        lastDone_ = at;
        lastDoneEnd_ = data_.size();
        doneWritten_ = true;
    }
}

void TdsWriter::dropFront(qsizetype n)
{
    n = qBound<qsizetype>(0, n, settledSize());
    data_.remove(0, n);
    if (lastDone_ >= 0) {
        lastDone_ = lastDone_ >= n ? lastDone_ - n : -1;
        lastDoneEnd_ = lastDone_ >= 0 ? lastDoneEnd_ - n : -1;
    }
}

void TdsWriter::finishLastDone()
{
    if (lastDone_ < 0 || lastDone_ + 2 >= data_.size())
        return;
    data_[lastDone_ + 1] = char(uint8_t(data_[lastDone_ + 1]) & ~uint8_t(done::More));
}

// Packet ids count up from 1 and wrap; clients do not check them. Only the last packet has EOM.
QByteArray packetize(const QByteArray &payload, int packetSize, uint16_t spid, uint8_t type, uint8_t *packetId,
                     bool last)
{
    const int body = qMax(packetSize, 512) - 8;
    QByteArray out;
    out.reserve(payload.size() + (payload.size() / body + 1) * 8);
    qsizetype pos = 0;
    uint8_t firstId = 1;
    uint8_t &id = packetId ? *packetId : firstId;
    do {
        const qsizetype n = qMin<qsizetype>(body, payload.size() - pos);
        const bool eom = last && pos + n >= payload.size();
        const uint16_t len = uint16_t(n + 8);
        out.append(char(type));
        out.append(char(eom ? 0x01 : 0x00));
        out.append(char(len >> 8));
        out.append(char(len & 0xFF));
        out.append(char(spid >> 8));
        out.append(char(spid & 0xFF));
        out.append(char(id++));
        out.append(char(0));
        out.append(payload.constData() + pos, n);
        pos += n;
    } while (pos < payload.size());
    return out;
}

} // namespace qmr::sandbox
