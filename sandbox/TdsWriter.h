#pragma once
// Building TDS token streams (server to client). Everything little-endian unless the name says BE.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qmr::sandbox {

// The protocol revision a client logged in with; decides a few field widths.
enum class TdsVersion { V71 = 71, V72 = 72, V73 = 73, V74 = 74 };

// Collation sent with the login and with every NVARCHAR column: Latin1_General, case-insensitive,
// with the UTF-8 flag so that clients exchange VARCHAR data as UTF-8 (no lossy code page step).
inline constexpr char Collation[5] = {0x09, 0x04, char(0xd0), 0x04, 0x00};

// Names the server gives itself in messages and in the login acknowledgement.
inline constexpr const char *ServerName = "QMR-SANDBOX";
inline constexpr const char *ProgName = "Microsoft SQL Server";

namespace done {
inline constexpr uint16_t More = 0x0001;
inline constexpr uint16_t Error = 0x0002;
inline constexpr uint16_t InXact = 0x0004;
inline constexpr uint16_t Count = 0x0010;
inline constexpr uint16_t Attn = 0x0020;
inline constexpr uint16_t SrvError = 0x0100;
} // namespace done

namespace curcmd {
inline constexpr uint16_t None = 0;
inline constexpr uint16_t Select = 0xC1;
inline constexpr uint16_t Insert = 0xC3;
inline constexpr uint16_t Delete = 0xC4;
inline constexpr uint16_t Update = 0xC5;
} // namespace curcmd

class TdsWriter {
public:
    explicit TdsWriter(TdsVersion version = TdsVersion::V74) : version_(version) {}

    TdsVersion version() const { return version_; }
    void setVersion(TdsVersion v) { version_ = v; }
    bool atLeast72() const { return int(version_) >= 72; }

    QByteArray &data() { return data_; }
    const QByteArray &data() const { return data_; }
    qsizetype size() const { return data_.size(); }
    void clear()
    {
        data_.clear();
        lastDone_ = -1;
        lastDoneEnd_ = -1;
    }

    void u8(uint8_t v) { data_.append(char(v)); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void i32(int32_t v) { u32(uint32_t(v)); }
    void bytes(const QByteArray &b) { data_.append(b); }
    void bytes(const char *p, qsizetype n) { data_.append(p, n); }
    void ucs2(const QString &s); // UTF-16LE, no length
    void bVarchar(const QString &s);  // u8 char count + UTF-16LE
    void usVarchar(const QString &s); // u16 char count + UTF-16LE

    // Tokens
    void envChange(uint8_t type, const QString &newValue, const QString &oldValue);
    void envChangeBytes(uint8_t type, const QByteArray &newValue, const QByteArray &oldValue);
    void message(bool error, int number, uint8_t state, uint8_t cls, const QString &text,
                 const QString &proc = {}, int line = 1);
    void loginAck(uint32_t tdsVersionBE);
    void done(uint16_t status, uint16_t cmd, uint64_t rowCount, uint8_t token = 0xFD);
    // Removes the MORE bit from the last DONE written (the batch ended early or normally).
    void finishLastDone();
    bool hasDone() const { return doneWritten_; }
    // Whether the last token written is a DONE that is still here to be finished.
    bool endsWithDone() const { return lastDone_ >= 0 && lastDoneEnd_ == data_.size(); }

    // A long reply goes out while it is being built. The bytes that may already go are all but a
    // DONE at the very end, whose MORE bit is only settled once the next statement starts or the
    // request ends; dropFront removes the first n of them once they are sent.
    qsizetype settledSize() const { return endsWithDone() ? lastDone_ : data_.size(); }
    void dropFront(qsizetype n);
    // Inside a remote procedure call every statement ends with DONEINPROC instead of DONE.
    void setInProc(bool inProc) { inProc_ = inProc; }
    bool inProc() const { return inProc_; }

private:
    TdsVersion version_;
    QByteArray data_;
    qsizetype lastDone_ = -1; // where the last DONE begins, -1 when it is gone or there is none
    qsizetype lastDoneEnd_ = -1;
    bool doneWritten_ = false;
    bool inProc_ = false;
};

// Cuts a token stream into reply packets (type 0x04) of at most packetSize bytes. A reply sent in
// parts goes through here once per part: packetId carries the numbering on, and only the part
// with `last` set ends in a packet with EOM.
QByteArray packetize(const QByteArray &payload, int packetSize, uint16_t spid, uint8_t type = 0x04,
                     uint8_t *packetId = nullptr, bool last = true);

} // namespace qmr::sandbox
