/*
 * Parses the body of a TDS RPC request into an RpcRequest: the procedure id or name, then each
 * parameter's name, its output flag and its value as display text and as an SQL literal. Reader is
 * a bounds-checked little-endian cursor over the payload, and each of its reads returns false
 * instead of running past the end. parseRpc reads the header with it, then hands each parameter to
 * readValue, which switches on the type byte. Any false return along the way makes the whole
 * request fail. declaredParameters is separate: it pulls the @names out of an sp_executesql-style
 * declaration string.
 */
#include "sandbox/RpcRequest.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cstring>

namespace qmr::sandbox {

namespace {

// Reads from a payload it holds by reference, so that buffer must outlive the Reader; every read
// checks the length before moving pos_.
class Reader {
public:
    Reader(const QByteArray &b, int pos) : b_(b), pos_(pos) {}
    // A negative n is rejected, so a length read from the wire can never move the cursor
    // backwards.
    bool has(qsizetype n) const { return n >= 0 && pos_ + n <= b_.size(); }
    bool atEnd() const { return pos_ >= b_.size(); }
    int pos() const { return pos_; }
    bool u8(uint8_t &v)
    {
        if (!has(1))
            return false;
        v = uint8_t(b_[pos_++]);
        return true;
    }
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    bool u16(uint16_t &v)
    {
        if (!has(2))
            return false;
        v = uint16_t(uint8_t(b_[pos_]) | (uint8_t(b_[pos_ + 1]) << 8));
        pos_ += 2;
        return true;
    }
    bool u32(uint32_t &v)
    {
        if (!has(4))
            return false;
        v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | uint8_t(b_[pos_ + i]);
        pos_ += 4;
        return true;
    }
    // The low 32-bit word comes first, then the high word.
    bool u64(uint64_t &v)
    {
        uint32_t lo, hi;
        if (!u32(lo) || !u32(hi))
            return false;
        v = (uint64_t(hi) << 32) | lo;
        return true;
    }
    bool bytes(qsizetype n, QByteArray &out)
    {
        if (!has(n))
            return false;
        out = b_.mid(pos_, n);
        pos_ += int(n);
        return true;
    }
    bool skip(qsizetype n)
    {
        if (!has(n))
            return false;
        pos_ += int(n);
        return true;
    }

private:
    const QByteArray &b_;
    int pos_;
};

// Decodes UTF-16LE two bytes at a time; a trailing odd byte is dropped, so 3 bytes yield 1
// character.
QString fromUcs2(const QByteArray &b)
{
    QString s;
    s.reserve(b.size() / 2);
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        s.append(QChar(uint16_t(uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8))));
    return s;
}

// Decodes a little-endian two's-complement integer of any size up to 8 bytes. Example: bytes FE FF
// give 0xFFFE, and the top bit of the last byte sign-extends it to -2. Callers that want an
// unsigned value append a zero byte first.
qint64 leInt(const QByteArray &b)
{
    quint64 v = 0;
    for (qsizetype i = b.size() - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[i]);
    if (b.size() < 8 && b.size() > 0 && (uint8_t(b[b.size() - 1]) & 0x80))
        v |= ~quint64(0) << (8 * b.size()); // sign-extend
    return qint64(v);
}

// Doubles each single quote, so O'Brien becomes 'O''Brien'.
QString quoted(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Places the decimal point `scale` digits from the right, zero-padding short values. Example:
// (-12345, 2) gives "-123.45", and (5, 3) pads "5" to "0005" and then gives "0.005".
QString scaledText(qint64 v, int scale)
{
    const bool neg = v < 0;
    QString digits = QString::number(neg ? -(v) : v);
    if (scale > 0) {
        digits = digits.rightJustified(scale + 1, QLatin1Char('0'));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

// Builds HH:MM:SS plus milliseconds. Example: ticks 45296789 at scale 3 gives div 1000, secs 45296
// and "12:34:56.789". At scale 7 the fraction is padded to 7 digits and cut to its first 3.
QString timeText(quint64 ticks, int scale)
{
    // ticks in 10^-scale seconds since midnight
    quint64 div = 1;
    for (int i = 0; i < scale; ++i)
        div *= 10;
    const quint64 secs = ticks / div;
    const quint64 frac = ticks % div;
    QString s = QStringLiteral("%1:%2:%3").arg(secs / 3600, 2, 10, QLatin1Char('0')).arg((secs / 60) % 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (scale > 0)
        s += QLatin1Char('.') + QString::number(frac).rightJustified(scale, QLatin1Char('0')).left(3).leftJustified(3, QLatin1Char('0'));
    return s;
}

// One parameter value, TYPE_INFO then data, for the types FreeTDS and tedious send (integers,
// floats, bit, decimal, money, date/time, GUID, [n]varchar/[n]char/[n]text including PLP, binary).
// VARCHAR bytes are UTF-8 when the login collation says so (it always does here), otherwise Latin-1.
bool readValue(Reader &r, RpcParam &p, bool utf8Varchar, QString *why)
{
    uint8_t type;
    if (!r.u8(type))
        return false;
    // setText quotes the literal, setNumber leaves it bare, and setInt also fills p.integer. A
    // value that reaches none of these keeps the literal "NULL" that parseRpc set.
    auto setText = [&](const QString &t) {
        p.isNull = false;
        p.text = t;
        p.literal = quoted(t);
    };
    auto setNumber = [&](const QString &t) {
        p.isNull = false;
        p.text = t;
        p.literal = t;
    };
    auto setInt = [&](qint64 v) {
        setNumber(QString::number(v));
        p.integer = v;
    };
    // Gives a hex blob literal such as x'0aff' and leaves p.text untouched.
    auto setBinary = [&](const QByteArray &b) {
        p.isNull = false;
        p.literal = QStringLiteral("x'%1'").arg(QString::fromLatin1(b.toHex()));
    };
    auto setFloat = [&](const QByteArray &b) {
        double d = 0;
        if (b.size() == 4) {
            float f;
            std::memcpy(&f, b.constData(), 4);
            d = f;
        } else {
            std::memcpy(&d, b.constData(), 8);
        }
        setNumber(QString::number(d, 'g', 17));
    };
    // Handles the 8-byte form (signed days since 1900-01-01, then 1/300-second ticks, so ticks /
    // 0.3 is milliseconds: 300 ticks → 1000 ms) and the 4-byte form (unsigned days, then minutes).
    auto setDateTime = [&](const QByteArray &b) {
        QDateTime dt;
        if (b.size() == 8) {
            const qint32 days = qint32(leInt(b.left(4)));
            const quint32 ticks = quint32(leInt(b.mid(4, 4)));
            dt = QDateTime(QDate(1900, 1, 1).addDays(days), QTime(0, 0).addMSecs(int(qRound64(ticks / 0.3))), Qt::UTC);
        } else {
            const quint16 days = quint16(leInt(b.left(2)));
            const quint16 mins = quint16(leInt(b.mid(2, 2)));
            dt = QDateTime(QDate(1900, 1, 1).addDays(days), QTime(0, 0).addSecs(mins * 60), Qt::UTC);
        }
        setText(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    };
    // The 8-byte form sends the high 32 bits first. The value is an integer in units of 1/10000,
    // so 123456 prints as "12.3456".
    auto setMoney = [&](const QByteArray &b) {
        qint64 v;
        if (b.size() == 8)
            v = (qint64(qint32(leInt(b.left(4)))) << 32) | quint32(leInt(b.mid(4, 4)));
        else
            v = qint32(leInt(b));
        setNumber(scaledText(v, 4));
    };

    switch (type) {
    // fixed-length types
    case 0x1F:
        // This type carries no data, so the parameter stays NULL.
        return true;
    case 0x30: case 0x32: case 0x34: case 0x38: case 0x7F: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x7A: {
        // Data length follows from the type alone: 0x30 and 0x32 are 1 byte, 0x34 is 2,
        // 0x38/0x3A/0x3B/0x7A are 4, and every other listed code is 8. Only 0x30 is read unsigned.
        const int len = type == 0x30 || type == 0x32 ? 1 : type == 0x34 ? 2 : (type == 0x38 || type == 0x3A || type == 0x3B || type == 0x7A) ? 4 : 8;
        QByteArray b;
        if (!r.bytes(len, b))
            return false;
        if (type == 0x3B || type == 0x3E)
            setFloat(b);
        else if (type == 0x3A || type == 0x3D)
            setDateTime(b);
        else if (type == 0x3C || type == 0x7A)
            setMoney(b);
        else if (type == 0x30)
            setInt(uint8_t(b[0]));
        else
            setInt(leInt(b));
        return true;
    }
    // BYTELEN types
    case 0x26: case 0x68: case 0x6D: case 0x6E: case 0x6F: case 0x24: {
        // A max-length byte (read and not used), then the actual length and the data. A length of
        // 0 means NULL.
        uint8_t max, len;
        QByteArray b;
        if (!r.u8(max) || !r.u8(len) || !r.bytes(len, b))
            return false;
        if (len == 0)
            return true;
        if (type == 0x26)
            setInt(len == 1 ? qint64(uint8_t(b[0])) : leInt(b));
        else if (type == 0x68)
            setInt(b[0] ? 1 : 0);
        else if (type == 0x6D)
            setFloat(b);
        else if (type == 0x6E)
            setMoney(b);
        else if (type == 0x6F)
            setDateTime(b);
        else {
            QByteArray be = b; // GUID: first three groups little-endian
            std::reverse(be.begin(), be.begin() + 4);
            std::reverse(be.begin() + 4, be.begin() + 6);
            std::reverse(be.begin() + 6, be.begin() + 8);
            setText(QUuid::fromRfc4122(be).toString(QUuid::WithoutBraces).toUpper());
        }
        return true;
    }
    case 0x6A: case 0x6C: { // DECIMALN / NUMERICN
        uint8_t max, prec, scale, len;
        QByteArray b;
        if (!r.u8(max) || !r.u8(prec) || !r.u8(scale) || !r.u8(len) || !r.bytes(len, b))
            return false;
        if (len == 0)
            return true;
        // Nine bytes is one sign byte plus an 8-byte magnitude, the most a qint64 holds.
        if (len > 9) {
            *why = QStringLiteral("decimal parameters wider than 18 digits are not supported");
            return false;
        }
        // The first byte is the sign (0 means negative) and the rest is the magnitude. The
        // appended zero byte keeps leInt from sign-extending a magnitude whose top bit is set.
        const qint64 mag = leInt(b.mid(1) + QByteArray(1, '\0'));
        setNumber(scaledText(b[0] ? mag : -mag, scale));
        return true;
    }
    case 0x28: { // DATEN
        uint8_t len;
        QByteArray b;
        if (!r.u8(len) || !r.bytes(len, b))
            return false;
        if (len == 0)
            return true;
        // Three bytes of days counted from 0001-01-01; the zero byte keeps the count non-negative.
        setText(QDate(1, 1, 1).addDays(leInt(b + QByteArray(1, '\0'))).toString(QStringLiteral("yyyy-MM-dd")));
        return true;
    }
    case 0x29: case 0x2A: case 0x2B: { // TIMEN, DATETIME2N, DATETIMEOFFSETN
        uint8_t scale, len;
        QByteArray b;
        if (!r.u8(scale) || !r.u8(len) || !r.bytes(len, b))
            return false;
        if (len == 0)
            return true;
        // The time part grows with the scale: 3 bytes up to scale 2, 4 bytes up to 4, otherwise 5.
        // The date's 3 bytes follow it.
        const int timeBytes = scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
        const quint64 ticks = quint64(leInt(b.left(timeBytes) + QByteArray(8 - timeBytes, '\0')));
        if (type == 0x29) {
            setText(timeText(ticks, scale));
        } else {
            const QDate d = QDate(1, 1, 1).addDays(leInt(b.mid(timeBytes, 3) + QByteArray(1, '\0')));
            setText(d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + timeText(ticks, scale));
        }
        return true;
    }
    // USHORTLEN types
    case 0xA5: case 0xAD: case 0xA7: case 0xAF: case 0xE7: case 0xEF: {
        uint16_t max;
        if (!r.u16(max))
            return false;
        const bool character = type == 0xA7 || type == 0xAF || type == 0xE7 || type == 0xEF;
        // Character types carry 5 more bytes after the max length, which are skipped unread.
        if (character && !r.skip(5))
            return false;
        QByteArray b;
        // A max of 0xFFFF means the value arrives as a total length followed by chunks. A total of
        // all ones means NULL, and a zero-length chunk ends the value.
        if (max == 0xFFFF) { // PLP
            uint64_t total;
            if (!r.u64(total))
                return false;
            if (total == ~uint64_t(0))
                return true;
            for (;;) {
                uint32_t chunk;
                QByteArray part;
                if (!r.u32(chunk))
                    return false;
                if (chunk == 0)
                    break;
                // Besides a short read, a value that would grow past 64 MiB also fails, with no
                // reason set.
                if (!r.bytes(chunk, part) || b.size() + part.size() > 64 * 1024 * 1024)
                    return false;
                b += part;
            }
        } else {
            uint16_t len;
            if (!r.u16(len))
                return false;
            // For non-PLP values, a length of 0xFFFF means NULL.
            if (len == 0xFFFF)
                return true;
            if (!r.bytes(len, b))
                return false;
        }
        if (!character)
            setBinary(b);
        else if (type == 0xE7 || type == 0xEF)
            setText(fromUcs2(b));
        else
            setText(utf8Varchar ? QString::fromUtf8(b) : QString::fromLatin1(b));
        return true;
    }
    // LONGLEN types
    case 0x23: case 0x63: case 0x22: {
        uint32_t max, len;
        if (!r.u32(max))
            return false;
        // Only the binary type 0x22 lacks the 5 extra bytes that the two character types carry.
        if (type != 0x22 && !r.skip(5))
            return false;
        if (!r.u32(len))
            return false;
        if (len == 0xFFFFFFFF)
            return true;
        QByteArray b;
        if (!r.bytes(len, b))
            return false;
        if (type == 0x63)
            setText(fromUcs2(b));
        else if (type == 0x23)
            setText(utf8Varchar ? QString::fromUtf8(b) : QString::fromLatin1(b));
        else
            setBinary(b);
        return true;
    }
    default:
        *why = QStringLiteral("parameter type 0x%1 is not supported").arg(type, 2, 16, QLatin1Char('0'));
        return false;
    }
}

} // namespace

// The procedure (by well-known id or by name), option flags, then the parameters. A type this
// parser does not know returns nothing with a reason, answered as an error rather than a drop.
std::optional<RpcRequest> parseRpc(const QByteArray &payload, int pos, bool utf8Varchar, QString *why)
{
    Reader r(payload, pos);
    RpcRequest req;
    uint16_t nameLen;
    if (!r.u16(nameLen))
        return std::nullopt;
    // A name length of 0xFFFF means a numeric procedure id follows in place of a name.
    if (nameLen == 0xFFFF) {
        uint16_t id;
        if (!r.u16(id))
            return std::nullopt;
        req.procId = id;
    } else {
        QByteArray name;
        if (!r.bytes(2 * qsizetype(nameLen), name))
            return std::nullopt;
        // The name is lowercased so that the match against the table below, with or without a
        // "sys." prefix, ignores case. An unmatched name leaves procId unset.
        req.procName = fromUcs2(name).toLower();
        static const struct {
            const char *name;
            int id;
        } known[] = {{"sp_executesql", 10}, {"sp_prepexec", 13}, {"sp_prepare", 11}, {"sp_execute", 12}, {"sp_unprepare", 15}};
        for (const auto &k : known)
            if (req.procName == QLatin1String(k.name) || req.procName == QLatin1String("sys.") + QLatin1String(k.name))
                req.procId = k.id;
    }
    uint16_t options;
    if (!r.u16(options))
        return std::nullopt;
    while (!r.atEnd()) {
        uint8_t peek = uint8_t(payload[r.pos()]);
        if (peek == 0x80 || peek == 0xFF || peek == 0xFE) // batch separator: one call per message here
            break;
        RpcParam p;
        uint8_t nlen, status;
        QByteArray name;
        if (!r.u8(nlen) || !r.bytes(2 * qsizetype(nlen), name) || !r.u8(status))
            return std::nullopt;
        p.name = fromUcs2(name);
        p.output = status & 0x01;
        // Starting from "NULL" makes zero-length and null-marked values come out as NULL literals
        // without readValue touching them.
        p.literal = QStringLiteral("NULL");
        // why is set only for unsupported types and for decimals that are too wide. A truncated
        // payload fails with why left as it was.
        if (!readValue(r, p, utf8Varchar, why))
            return std::nullopt;
        req.params.append(p);
    }
    return req;
}

// Returns the parameter names in declaration order. Splitting on commas also splits inside types:
// "@P1 DECIMAL(9,2)" gives "@P1 DECIMAL(9" and "2)", and the second piece has no leading @ so it
// is ignored.
QStringList declaredParameters(const QString &declaration)
{
    QStringList names;
    static const QRegularExpression re(QStringLiteral("(@[A-Za-z0-9_@#$]+)"));
    // Only names at the start of a declaration item count ("@P1 INT, @P2 VARCHAR(50) OUTPUT").
    for (const QString &item : declaration.split(QLatin1Char(','))) {
        // The match must begin at position 0 of the trimmed item, so an @ later in the item
        // (inside a default value, say) is not taken as a name.
        const auto m = re.match(item.trimmed());
        if (m.hasMatch() && m.capturedStart() == 0)
            names << m.captured(1);
    }
    return names;
}

} // namespace qmr::sandbox
