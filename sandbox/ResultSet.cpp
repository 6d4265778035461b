/*
 * Holds a SQLite query's result and sends it in TDS form: column metadata first, then rows. Each
 * column's declared type, from SQLite or from the translator's cast types, is parsed into a
 * Declared. A Seen survey per column records which storage classes, integer range, text and blob
 * sizes, decimal digits and date validity its values showed, and plan turns the declaration and
 * the survey into each column's wire type. Rows are either held in memory first (collect, then
 * encode), or surveyed in one pass and sent in a second (survey, encodeColumns, then encodeRow per
 * row), where encodeRow refuses a row the survey did not cover.
 */
#include "sandbox/ResultSet.h"

#include "sandbox/ValueText.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace qmr::sandbox {

namespace {

using Type = ResultSet::Type;
using Declared = ResultSet::Declared;

// A declaration the pattern does not match leaves known false, so plan types the column from its
// values alone. Group 1 is the base name and may hold spaces, as "double precision" does; groups 2
// and 3 are the optional arguments. For example, "DECIMAL(10, 2)" gives base decimal, a1 10 and a2
// 2.
Declared parseDecl(const QString &decl)
{
    Declared d;
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z_ ]+?)\s*(?:\(\s*(-?\d+|max)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(decl);
    if (!m.hasMatch())
        return d;
    // Any base name not listed below, such as varchar or text, falls through to NVarChar.
    const QString base = m.captured(1).toLower().simplified();
    const QString a1 = m.captured(2).toLower();
    const QString a2 = m.captured(3);
    d.known = true;
    if (base == QLatin1String("int") || base == QLatin1String("integer"))
        d.type = Type::Int4;
    else if (base == QLatin1String("bigint"))
        d.type = Type::Int8;
    else if (base == QLatin1String("smallint"))
        d.type = Type::Int2;
    else if (base == QLatin1String("tinyint"))
        d.type = Type::Int1;
    else if (base == QLatin1String("bit"))
        d.type = Type::Bit;
    else if (base == QLatin1String("decimal") || base == QLatin1String("numeric")) {
        d.type = Type::Decimal;
        // Precision defaults to 18 and is held within 1..38, and the scale within 0..precision:
        // decimal(5,9) gets scale 5.
        d.precision = a1.isEmpty() ? 18 : qBound(1, a1.toInt(), 38);
        d.scale = a2.isEmpty() ? 0 : qBound(0, a2.toInt(), d.precision);
    } else if (base == QLatin1String("money")) {
        d.type = Type::Decimal;
        d.precision = 19;
        d.scale = 4;
    } else if (base == QLatin1String("smallmoney")) {
        d.type = Type::Decimal;
        d.precision = 10;
        d.scale = 4;
    } else if (base == QLatin1String("float") || base == QLatin1String("real") || base == QLatin1String("double")
               || base == QLatin1String("double precision"))
        d.type = Type::Float;
    else if (base.contains(QLatin1String("date")) || base == QLatin1String("smalldatetime"))
        d.type = Type::DateTime;
    else if (base.contains(QLatin1String("binary")) || base == QLatin1String("blob") || base == QLatin1String("image"))
        d.type = Type::VarBinary;
    else
        d.type = Type::NVarChar;
    if (d.type == Type::NVarChar || d.type == Type::VarBinary) {
        // Length -2 marks (max). It comes from "max" or "-1", or for text only from more than 4000
        // characters, so nvarchar(5000) becomes (max) while varbinary(5000) keeps 5000. With no
        // argument, length stays as Declared starts it.
        if (a1 == QLatin1String("max") || a1 == QLatin1String("-1"))
            d.length = -2;
        else if (!a1.isEmpty())
            d.length = a1.toInt() > 4000 && d.type == Type::NVarChar ? -2 : a1.toInt();
    }
    return d;
}

using i128 = __int128;

// Called with 0..38 at most; 10^38 still fits below 2^127.
i128 pow10(int n)
{
    i128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Scaled integer of a value for DECIMAL(p, scale); false when the value is not a number.
bool scaledDecimal(int type, qint64 i, double d, const QByteArray &text, int scale, i128 &out)
{
    // An integer is scaled exactly: 12 at scale 2 gives 1200.
    if (type == SQLITE_INTEGER) {
        out = i128(i) * pow10(scale);
        return true;
    }
    if (type == SQLITE_FLOAT) {
        // Infinite, NaN, or larger than 1e37 in magnitude counts as no number.
        if (!std::isfinite(d) || std::fabs(d) > 1e37)
            return false;
        // Halves round away from zero, so 2.5 at scale 0 gives 3 and -2.5 gives -3.
        const long double scaled = std::roundl(static_cast<long double>(d) * std::pow(10.0L, scale));
        out = i128(scaled);
        return true;
    }
    if (type != SQLITE_TEXT)
        return false;
    // An optional sign, digits and an optional fraction; "1." and ".5" pass, while a lone "." or
    // an exponent form does not.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const auto m = re.match(QString::fromUtf8(text));
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    QString intPart = m.captured(2), frac = m.captured(3);
    if (intPart.size() > 38)
        return false;
    // Only the first dropped digit decides the rounding: "1.235" at scale 2 keeps 23, sees the 5
    // and gives 124, while "1.2" pads to 20 and gives 120.
    bool roundUp = frac.size() > scale && frac[scale] >= QLatin1Char('5');
    frac = frac.left(scale).leftJustified(scale, QLatin1Char('0'));
    i128 v = 0;
    for (QChar c : intPart + frac)
        v = v * 10 + (c.unicode() - '0');
    if (roundUp)
        v += 1;
    out = m.captured(1) == QLatin1String("-") ? -v : v;
    return true;
}

// Counts the digits of the magnitude, with 0 counting as 1: 12345 gives 5.
int digitsOf(i128 v)
{
    if (v < 0)
        v = -v;
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The wire size at a precision is one sign byte plus 4, 8, 12 or 16 magnitude bytes, so precision
// 18 takes 9.
int decimalBytes(int precision) { return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17; }

// Gives days since 1900-01-01 and the time in 1/300-second ticks; noon is 43,200,000 ms and so
// 12,960,000 ticks. Text that does not parse, and any year before 1753, is refused.
bool dateTimeParts(const QByteArray &text, qint32 &days, quint32 &ticks)
{
    QDateTime dt;
    if (!parseDateTime(QString::fromUtf8(text), dt))
        return false;
    if (dt.date().year() < 1753)
        return false;
    days = qint32(QDate(1900, 1, 1).daysTo(dt.date()));
    const qint64 ms = dt.time().msecsSinceStartOfDay();
    ticks = quint32(std::llround(double(ms) * 0.3));
    return true;
}

} // namespace

// castTypes fills in by position where SQLite reports no declared type. A missing entry gives an
// empty string, which parseDecl cannot match, so that column is typed from its values.
ResultSet::ResultSet(sqlite3_stmt *stmt, const QStringList &castTypes)
{
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char *origin = sqlite3_column_origin_name(stmt, c);
        // SQL Server leaves an expression without alias unnamed; SQLite names it after its text.
        if (!origin && (name.contains(QLatin1Char('(')) || name.contains(QLatin1Char(' '))
                        || name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char('"'))))
            name.clear();
        names_.append(name);
        const char *decl = sqlite3_column_decltype(stmt, c);
        declTypes_.append(decl ? QString::fromUtf8(decl) : castTypes.value(c));
        declared_.append(parseDecl(declTypes_.last()));
    }
    // One survey per column, every one starting empty.
    seen_.resize(n);
}

// With copy false the cell points at SQLite's buffer, which holds only until the next step.
// collect copies because its rows outlive the step. A NULL changes only the cell's type.
void ResultSet::readCell(sqlite3_stmt *stmt, int c, Cell &cell, bool copy)
{
    cell.type = sqlite3_column_type(stmt, c);
    switch (cell.type) {
    case SQLITE_INTEGER:
        cell.i = sqlite3_column_int64(stmt, c);
        break;
    case SQLITE_FLOAT:
        cell.d = sqlite3_column_double(stmt, c);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The value stays SQLite's until the next step: a row sent at once need not copy it.
        const char *p = cell.type == SQLITE_TEXT ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))
                                                 : static_cast<const char *>(sqlite3_column_blob(stmt, c));
        const int n = sqlite3_column_bytes(stmt, c);
        // fromRawData needs a real pointer; SQLite returns null for a zero-length value, hence the
        // empty literal.
        cell.bytes = copy ? QByteArray(p, n) : QByteArray::fromRawData(p ? p : "", n);
        break;
    }
    default:
        break;
    }
}

// Widens the survey by one value; a NULL changes nothing.
void ResultSet::Seen::add(const Cell &cell, const Declared &decl)
{
    switch (cell.type) {
    case SQLITE_INTEGER:
        // The first integer seeds the range, so whatever it held before does not count: values 5
        // and 9 give 5..9.
        if (!anyInt)
            minI = maxI = cell.i;
        anyInt = true;
        minI = qMin(minI, cell.i);
        maxI = qMax(maxI, cell.i);
        break;
    case SQLITE_FLOAT:
        anyFloat = true;
        break;
    case SQLITE_TEXT:
        anyText = true;
        // Text is sized in UTF-16 bytes, two per QChar, the way NVARCHAR is sized: "héllo" is 6
        // UTF-8 bytes but counts 10 here.
        maxTextBytes = qMax(maxTextBytes, int(QString::fromUtf8(cell.bytes).size() * 2));
        break;
    case SQLITE_BLOB:
        anyBlob = true;
        maxBlobBytes = qMax(maxBlobBytes, int(cell.bytes.size()));
        break;
    default:
        return;
    }
    // Once one value fails, decimalOk stays false and later values are not parsed. Otherwise
    // decimalDigits keeps the widest scaled value: 123.45 at scale 2 is 12345, which has 5 digits.
    if (decl.known && decl.type == Type::Decimal && decimalOk) {
        i128 v = 0;
        if (!scaledDecimal(cell.type, cell.i, cell.d, cell.bytes, decl.scale, v) || digitsOf(v) > 38)
            decimalOk = false;
        else
            decimalDigits = qMax(decimalDigits, digitsOf(v));
    }
    // Only text is tested as a date; plan rules out integers and floats itself through anyInt and
    // anyFloat.
    if (decl.known && decl.type == Type::DateTime && dateOk && cell.type == SQLITE_TEXT) {
        qint32 days;
        quint32 ticks;
        dateOk = dateTimeParts(cell.bytes, days, ticks);
    }
}

// Whether a value is one this column's survey already saw the like of: a value within what was
// seen is encoded by the chosen type exactly as it would have been had it been seen itself.
bool ResultSet::Seen::admits(const Cell &cell, const Declared &decl) const
{
    // Surveys the value alone and compares: it must lie in the seen range, be no wider as text or
    // blob, and, where all seen decimals or dates were valid, be valid too with no more digits.
    Seen alone;
    alone.add(cell, decl);
    switch (cell.type) {
    case SQLITE_INTEGER:
        if (!anyInt || cell.i < minI || cell.i > maxI)
            return false;
        break;
    case SQLITE_FLOAT:
        if (!anyFloat)
            return false;
        break;
    case SQLITE_TEXT:
        if (!anyText || alone.maxTextBytes > maxTextBytes)
            return false;
        break;
    case SQLITE_BLOB:
        if (!anyBlob || alone.maxBlobBytes > maxBlobBytes)
            return false;
        break;
    default:
        // A NULL encodes the same under any chosen type.
        return true;
    }
    return (!decimalOk || (alone.decimalOk && alone.decimalDigits <= decimalDigits)) && (!dateOk || alone.dateOk);
}

// Steps until the statement ends, copying every row. A negative holdLimit means no limit;
// otherwise the loop returns SQLITE_ROW as soon as the held estimate passes it, with the last row
// read already held. Each row is estimated at sizeof(Cell) per column plus 32, plus each non-empty
// value's size plus 32.
int ResultSet::collect(sqlite3_stmt *stmt, qint64 holdLimit)
{
    const int n = int(names_.size());
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVector<Cell> row(n);
        qint64 bytes = qint64(sizeof(Cell)) * n + 32;
        for (int c = 0; c < n; ++c) {
            readCell(stmt, c, row[c], true);
            seen_[c].add(row[c], declared_[c]);
            if (!row[c].bytes.isEmpty())
                bytes += row[c].bytes.size() + 32;
        }
        rows_.append(row);
        heldBytes_ += bytes;
        if (holdLimit >= 0 && heldBytes_ > holdLimit)
            return SQLITE_ROW;
    }
    return rc;
}

// Drops held rows and surveys so that collecting or surveying can start over; names and
// declarations stay.
void ResultSet::restart()
{
    rows_ = {};
    heldBytes_ = 0;
    seen_.fill(Seen());
}

// Reads every row only to widen the surveys, keeping none. The cells point into SQLite and are
// cleared at the end, so no such pointer outlives the step. Returns the final step code.
int ResultSet::survey(sqlite3_stmt *stmt)
{
    const int n = int(names_.size());
    row_.resize(n);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            readCell(stmt, c, row_[c], false);
            seen_[c].add(row_[c], declared_[c]);
        }
    }
    row_.fill(Cell());
    return rc;
}

// Lists the columns as they would be planned for TDS 7.4.
QVector<ResultSet::Column> ResultSet::columns() const { return plan(TdsVersion::V74); }

QVector<ResultSet::Column> ResultSet::plan(TdsVersion version) const
{
    QVector<Column> cols;
    for (int c = 0; c < names_.size(); ++c) {
        Column col;
        col.name = names_[c];
        col.declType = declTypes_[c];
        const Declared &decl = declared_[c];
        const Seen &s = seen_[c];
        const bool anyInt = s.anyInt, anyFloat = s.anyFloat, anyText = s.anyText, anyBlob = s.anyBlob;
        const qint64 minI = s.minI, maxI = s.maxI;
        // True when no float, text or blob was seen and every integer lies within lo..hi; a column
        // holding only NULLs fits any range.
        auto fitsInt = [&](qint64 lo, qint64 hi) { return !anyFloat && !anyText && !anyBlob && (!anyInt || (minI >= lo && maxI <= hi)); };

        bool chosen = false;
        if (decl.known) {
            switch (decl.type) {
            case Type::Int1:
            case Type::Int2:
            case Type::Int4:
            case Type::Int8:
                // A narrow integer type is kept only when every value fits it. A tinyint holding
                // 0..300 goes as Int4, and so does a smallint holding 70000; a value beyond 32
                // bits moves the column to Int8.
                if (fitsInt(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())) {
                    col.type = decl.type == Type::Int8 ? Type::Int8
                        : (decl.type == Type::Int1 && fitsInt(0, 255))           ? Type::Int1
                        : (decl.type == Type::Int2 && fitsInt(-32768, 32767))    ? Type::Int2
                                                                                 : Type::Int4;
                    chosen = true;
                } else if (fitsInt(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())) {
                    col.type = Type::Int8;
                    chosen = true;
                }
                break;
            case Type::Bit:
                // Any integers at all are accepted; encodeCell then sends every non-zero value as
                // 1.
                if (fitsInt(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())) {
                    col.type = Type::Bit;
                    chosen = true;
                }
                break;
            case Type::Float:
                if (!anyText && !anyBlob) {
                    col.type = Type::Float;
                    chosen = true;
                }
                break;
            case Type::Decimal:
                // The precision widens to the most digits seen: decimal(5,2) holding 12345.67,
                // scaled to 1234567, goes as decimal(7,2).
                if (!anyBlob && s.decimalOk) {
                    col.type = Type::Decimal;
                    col.precision = qMax(decl.precision, s.decimalDigits);
                    col.scale = decl.scale;
                    chosen = true;
                }
                break;
            case Type::DateTime:
                // Dates are chosen only when every value is text that parses as one, or NULL.
                if (!anyInt && !anyFloat && !anyBlob && s.dateOk) {
                    col.type = Type::DateTime;
                    chosen = true;
                }
                break;
            case Type::VarBinary:
                if (!anyInt && !anyFloat) {
                    col.type = Type::VarBinary;
                    // (max) is marked 0xFFFF; a declared length is used as it stands; anything
                    // else gets 8000.
                    col.maxBytes = decl.length == -2 ? 0xFFFF : decl.length > 0 ? decl.length : 8000;
                    chosen = true;
                }
                break;
            case Type::NVarChar:
                col.type = Type::NVarChar;
                // A declared length counts characters, so it doubles to bytes: nvarchar(50) allows
                // 100.
                col.maxBytes = decl.length == -2 ? 0xFFFF : decl.length > 0 ? decl.length * 2 : 8000;
                chosen = true;
                break;
            default:
                break;
            }
        }
        // When there is no usable declaration, the type is chosen from the storage classes seen,
        // checked in this order.
        if (!chosen) {
            if (anyBlob && !anyText && !anyInt && !anyFloat) {
                col.type = Type::VarBinary;
                col.maxBytes = 8000;
            } else if (anyText || anyBlob) {
                col.type = Type::NVarChar;
                col.maxBytes = 8000;
            } else if (anyFloat) {
                col.type = Type::Float;
            } else if (fitsInt(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())) {
                col.type = Type::Int4;
            } else {
                col.type = Type::Int8;
            }
        }
        if (col.type == Type::NVarChar || col.type == Type::VarBinary) {
            const int longest = col.type == Type::NVarChar ? s.maxTextBytes : s.maxBlobBytes;
            // Numbers sent as text get at least 80 bytes, which is 40 characters.
            if (col.type == Type::NVarChar && (anyInt || anyFloat))
                col.maxBytes = qMax(col.maxBytes, 80);
            // Widened when a value is longer than the declaration allows: to 8000 if it fits, else
            // (max). An nvarchar(10) holding 30 characters (60 bytes) becomes 8000.
            if (col.maxBytes != 0xFFFF && longest > col.maxBytes)
                col.maxBytes = longest <= 8000 ? 8000 : 0xFFFF;
            if (col.maxBytes == 0xFFFF && version == TdsVersion::V71)
                col.maxBytes = 8000; // no (max) types before 7.2: values are cut to 4000 characters
        }
        cols.append(col);
    }
    return cols;
}

// Sends the metadata, then up to maxRows held rows (all of them when maxRows is negative), each
// row as a marker byte followed by its cells.
void ResultSet::encode(TdsWriter &out, qint64 maxRows) const
{
    const QVector<Column> cols = plan(out.version());
    encodeColumnsOf(out, cols);
    const qint64 sent = maxRows < 0 ? rows_.size() : qMin<qint64>(maxRows, rows_.size());
    for (qint64 r = 0; r < sent; ++r) {
        const auto &row = rows_[r];
        out.u8(0xD1);
        for (int i = 0; i < cols.size(); ++i)
            encodeCell(out, cols[i], row[i]);
    }
}

// Keeps the plan in sending_ for encodeRow, so this must run before the first encodeRow.
void ResultSet::encodeColumns(TdsWriter &out)
{
    sending_ = plan(out.version());
    encodeColumnsOf(out, sending_);
}

// Second pass after survey. Every cell is checked before the first byte goes out; if any cell lies
// outside what the survey saw, nothing is written and false is returned, so the row never
// contradicts the metadata already sent.
bool ResultSet::encodeRow(TdsWriter &out, sqlite3_stmt *stmt)
{
    const int n = int(sending_.size());
    row_.resize(n);
    for (int c = 0; c < n; ++c) {
        readCell(stmt, c, row_[c], false);
        if (!seen_[c].admits(row_[c], declared_[c]))
            return false;
    }
    out.u8(0xD1);
    for (int c = 0; c < n; ++c)
        encodeCell(out, sending_[c], row_[c]);
    return true;
}

void ResultSet::encodeColumnsOf(TdsWriter &out, const QVector<Column> &cols) const
{
    out.u8(0x81);
    out.u16(uint16_t(cols.size()));
    for (const Column &c : cols) {
        // A zero field, four bytes wide from 7.2 on and two bytes before that.
        if (out.atLeast72())
            out.u32(0);
        else
            out.u16(0);
        out.u16(0x0001); // nullable
        switch (c.type) {
        case Type::Int1:
            out.u8(0x26);
            out.u8(1);
            break;
        case Type::Int2:
            out.u8(0x26);
            out.u8(2);
            break;
        case Type::Int4:
            out.u8(0x26);
            out.u8(4);
            break;
        case Type::Int8:
            out.u8(0x26);
            out.u8(8);
            break;
        case Type::Bit:
            out.u8(0x68);
            out.u8(1);
            break;
        case Type::Float:
            out.u8(0x6D);
            out.u8(8);
            break;
        case Type::Decimal:
            out.u8(0x6A);
            out.u8(uint8_t(decimalBytes(c.precision)));
            out.u8(uint8_t(c.precision));
            out.u8(uint8_t(c.scale));
            break;
        case Type::DateTime:
            out.u8(0x6F);
            out.u8(8);
            break;
        case Type::NVarChar:
            out.u8(0xE7);
            out.u16(uint16_t(c.maxBytes));
            out.bytes(Collation, 5);
            break;
        case Type::VarBinary:
            out.u8(0xA5);
            out.u16(uint16_t(c.maxBytes));
            break;
        }
        // The name goes last; it is empty for unaliased expressions.
        out.bVarchar(c.name);
    }
}

void ResultSet::encodeCell(TdsWriter &out, const Column &c, const Cell &cell) const
{
    const bool null = cell.type == SQLITE_NULL;
    switch (c.type) {
    case Type::Int1:
    case Type::Int2:
    case Type::Int4:
    case Type::Int8: {
        // A length byte, then the value low byte first; a NULL is length 0. Int2 300 writes 2,
        // 0x2C, 0x01.
        const int len = c.type == Type::Int1 ? 1 : c.type == Type::Int2 ? 2 : c.type == Type::Int4 ? 4 : 8;
        if (null) {
            out.u8(0);
            return;
        }
        out.u8(uint8_t(len));
        const quint64 v = quint64(cell.i);
        for (int k = 0; k < len; ++k)
            out.u8(uint8_t((v >> (8 * k)) & 0xFF));
        return;
    }
    case Type::Bit:
        if (null) {
            out.u8(0);
            return;
        }
        out.u8(1);
        out.u8(cell.i != 0 ? 1 : 0);
        return;
    case Type::Float: {
        if (null) {
            out.u8(0);
            return;
        }
        // An integer in a float column is converted, and the double's bits are sent as they are.
        const double d = cell.type == SQLITE_INTEGER ? double(cell.i) : cell.d;
        quint64 bits;
        static_assert(sizeof(bits) == sizeof(d));
        std::memcpy(&bits, &d, sizeof(d));
        out.u8(8);
        out.u64(bits);
        return;
    }
    case Type::Decimal: {
        i128 v = 0;
        // A value that is NULL or not a number is sent as NULL.
        if (null || !scaledDecimal(cell.type, cell.i, cell.d, cell.bytes, c.scale, v)) {
            out.u8(0);
            return;
        }
        const int len = decimalBytes(c.precision);
        out.u8(uint8_t(len));
        // Sign byte 1 for zero or positive, 0 for negative, then the magnitude low byte first in
        // len-1 bytes: 123.45 at scale 2 is 12345, sent as 0x39, 0x30, then zeros.
        out.u8(v < 0 ? 0 : 1);
        unsigned __int128 mag = v < 0 ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
        for (int k = 0; k < len - 1; ++k) {
            out.u8(uint8_t(mag & 0xFF));
            mag >>= 8;
        }
        return;
    }
    case Type::DateTime: {
        qint32 days;
        quint32 ticks;
        // Text that does not parse as a date is sent as NULL.
        if (null || !dateTimeParts(cell.bytes, days, ticks)) {
            out.u8(0);
            return;
        }
        out.u8(8);
        out.i32(days);
        out.u32(ticks);
        return;
    }
    case Type::NVarChar:
    case Type::VarBinary: {
        // The value goes into the reply straight from where it is: a cell may be megabytes long.
        QString text;
#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
        QByteArray swapped;
#endif
        // text and swapped are declared out here so that the buffer payload points into stays
        // alive until it is written. The payload is UTF-16 little-endian, taken straight from the
        // QString on little-endian hosts.
        QByteArrayView payload;
        if (!null) {
            if (c.type == Type::VarBinary) {
                payload = cell.bytes;
            } else {
                if (cell.type == SQLITE_INTEGER)
                    text = QString::number(cell.i);
                else if (cell.type == SQLITE_FLOAT)
                    text = realText(cell.d);
                else
                    text = QString::fromUtf8(cell.bytes);
                // Cut to the column's character count: 8000 bytes allows 4000 characters.
                if (c.maxBytes != 0xFFFF && text.size() * 2 > c.maxBytes)
                    text.truncate(c.maxBytes / 2);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                payload = QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
#else
                swapped.reserve(text.size() * 2);
                for (QChar ch : text) {
                    swapped.append(char(ch.unicode() & 0xFF));
                    swapped.append(char(ch.unicode() >> 8));
                }
                payload = swapped;
#endif
            }
            // Caps binary values too; text already meets the limit after the cut above.
            if (c.maxBytes != 0xFFFF && payload.size() > c.maxBytes)
                payload = payload.first(c.maxBytes);
        }
        // The total length goes first, then chunks of at most 8000 bytes, each preceded by its own
        // length, then a zero length; NULL is all ones. 20,000 bytes go as 8000, 8000 and 4000.
        if (c.maxBytes == 0xFFFF) { // PLP
            if (null) {
                out.u64(~quint64(0));
                return;
            }
            out.u64(quint64(payload.size()));
            qsizetype pos = 0;
            while (pos < payload.size()) {
                const qsizetype n = qMin<qsizetype>(payload.size() - pos, 8000);
                out.u32(uint32_t(n));
                out.bytes(payload.data() + pos, n);
                pos += n;
            }
            out.u32(0);
            return;
        }
        // Otherwise a two-byte length and the bytes, with 0xFFFF as the length reserved for NULL.
        if (null) {
            out.u16(0xFFFF);
            return;
        }
        out.u16(uint16_t(payload.size()));
        out.bytes(payload.data(), payload.size());
        return;
    }
    }
}

} // namespace qmr::sandbox
