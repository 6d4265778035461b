/*
 * Implements the tsql_* scalar functions that translated statements call, and registers them on a
 * SQLite connection. Each function inspects its arguments by SQLite storage class and converts
 * text the way SQL Server would. It answers through resultText, SQLite's numeric result calls, or
 * resultError. resultError's message starts with "#number#", so the caller can recover SQL
 * Server's error number from it. Most of the functions return NULL for a NULL first argument,
 * while tsqlConcat skips NULLs instead. SQLite only prepares translated SQL that names these
 * functions after registerTsqlFunctions has run on that connection.
 */
#include "sandbox/SqliteFunctions.h"

#include "sandbox/Identity.h"
#include "sandbox/ValueText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace qmr::sandbox {

namespace {

QString argText(sqlite3_value *v) { return valueText(v); }

// SQLITE_TRANSIENT makes SQLite copy the UTF-8 bytes, so the local QByteArray may be destroyed as
// soon as this returns.
void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Packs the SQL Server error number into the SQLite error text as "#245#Conversion failed ...",
// which the statement's caller splits apart again.
void resultError(sqlite3_context *ctx, int number, const QString &text)
{
    const QByteArray u = QStringLiteral("#%1#%2").arg(number).arg(text).toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// Only the storage class counts: text such as '12' is not numeric here and goes through the string
// conversions instead.
bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// "+" the way SQL Server applies it: strings concatenate, numbers add, and a string next to a
// number is converted to that number (failing as SQL Server fails).
void tsqlAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *a = argv[0], *b = argv[1];
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    // NULL on either side wins before any type check, so NULL + 'x' and NULL + 1 both give NULL.
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool na = isNumeric(a), nb = isNumeric(b);
    // Neither side is a number: two blobs are joined byte by byte, and any other mix is joined as
    // text, so 'a' + 'b' gives 'ab'.
    if (!na && !nb) {
        if (ta == SQLITE_BLOB && tb == SQLITE_BLOB) {
            QByteArray joined(static_cast<const char *>(sqlite3_value_blob(a)), sqlite3_value_bytes(a));
            joined.append(static_cast<const char *>(sqlite3_value_blob(b)), sqlite3_value_bytes(b));
            sqlite3_result_blob(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
            return;
        }
        resultText(ctx, argText(a) + argText(b));
        return;
    }
    double x = 0, y = 0;
    // One float operand makes the whole sum a double, and then text may parse as a decimal;
    // otherwise text must parse as a whole number.
    bool anyFloat = ta == SQLITE_FLOAT || tb == SQLITE_FLOAT;
    qint64 ix = 0, iy = 0;
    // Fills both the double and the integer form, because which one is added depends on anyFloat.
    // The integer parse is tried first. For example, 1 + '2' gives 3, 1 + '2.5' fails with 245
    // naming int, and 1.5 + '2.5' gives 4.0.
    auto convert = [&](sqlite3_value *v, bool numeric, double &d, qint64 &i) -> bool {
        if (numeric) {
            d = sqlite3_value_double(v);
            i = sqlite3_value_int64(v);
            return true;
        }
        const QString s = argText(v).trimmed();
        bool ok = false;
        i = s.toLongLong(&ok);
        if (ok) {
            d = double(i);
            return true;
        }
        if (anyFloat) {
            d = s.toDouble(&ok);
            if (ok)
                return true;
        }
        resultError(ctx, 245,
                    QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type %2.")
                        .arg(argText(v), anyFloat ? QStringLiteral("float") : QStringLiteral("int")));
        return false;
    };
    // The short-circuit stops at the first failed operand, whose resultError has already set the
    // result.
    if (!convert(a, na, x, ix) || !convert(b, nb, y, iy))
        return;
    if (anyFloat) {
        sqlite3_result_double(ctx, x + y);
        return;
    }
    qint64 sum = 0;
    // Integer sums are checked rather than wrapped. For example, 9223372036854775807 + 1 reports
    // error 8115 instead of a negative number.
    if (__builtin_add_overflow(ix, iy, &sum)) {
        resultError(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
        return;
    }
    sqlite3_result_int64(ctx, sum);
}

// CAST(x AS [n]varchar(n)) / [n]char(n): text, cut to n characters (n = -1: no limit), char pads.
void tsqlText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = argText(argv[0]);
    const int n = sqlite3_value_int(argv[1]);
    const bool pad = sqlite3_value_int(argv[2]) != 0;
    if (n >= 0 && s.size() > n)
        s.truncate(n);
    if (pad && n > 0 && s.size() < n)
        s = s.leftJustified(n, QLatin1Char(' '));
    resultText(ctx, s);
}

void tsqlInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(v));
        return;
    case SQLITE_FLOAT:
        // Floats are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
        sqlite3_result_int64(ctx, qint64(std::trunc(sqlite3_value_double(v))));
        return;
    default: {
        const QString s = argText(v).trimmed();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        // Blank or empty text converts to 0, and text that is no whole number, such as '4.5',
        // fails with error 245.
        if (ok || s.isEmpty()) {
            sqlite3_result_int64(ctx, ok ? i : 0);
            return;
        }
        resultError(ctx, 245,
                    QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type int.").arg(s));
    }
    }
}

void tsqlBit(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Any nonzero number gives 1, so 0.1 gives 1 and 0 gives 0.
    if (isNumeric(v)) {
        sqlite3_result_int(ctx, sqlite3_value_double(v) != 0 ? 1 : 0);
        return;
    }
    const QString s = argText(v).trimmed();
    bool ok = false;
    // Numeric text is tried before the words 'true' and 'false', which are matched
    // case-insensitively after trimming.
    const double d = s.toDouble(&ok);
    if (ok)
        sqlite3_result_int(ctx, d != 0 ? 1 : 0);
    else if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        sqlite3_result_int(ctx, 1);
    else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        sqlite3_result_int(ctx, 0);
    else
        resultError(ctx, 245,
                    QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type bit.").arg(s));
}

// std::round rounds halves away from zero, so (2.5, 0) gives 3 and (-2.5, 0) gives -3.
double roundHalfAway(double x, int scale)
{
    const double f = std::pow(10.0, scale);
    return std::round(x * f) / f;
}

// A numeric argument; text is converted as SQL Server would, and text that is
// no number fails the statement with error 8114 naming the target type.
bool numberArg(sqlite3_context *ctx, sqlite3_value *v, const char *targetType, double &d)
{
    if (isNumeric(v)) {
        d = sqlite3_value_double(v);
        return true;
    }
    bool ok = false;
    d = argText(v).trimmed().toDouble(&ok);
    if (!ok)
        resultError(ctx, 8114, QStringLiteral("Error converting data type nvarchar to %1.").arg(QLatin1String(targetType)));
    return ok;
}

void tsqlNum(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    // A negative scale leaves the value unrounded, and scales above 15 are treated as 15.
    const int scale = sqlite3_value_int(argv[1]);
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double d = 0;
    if (!numberArg(ctx, v, "numeric", d))
        return;
    sqlite3_result_double(ctx, scale >= 0 ? roundHalfAway(d, qMin(scale, 15)) : d);
}

void tsqlDateTime(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // argv[1] nonzero gives 'yyyy-MM-dd'; otherwise the value keeps millisecond precision.
    const bool dateOnly = sqlite3_value_int(argv[1]) != 0;
    QDateTime dt;
    if (!parseDateTime(argText(argv[0]), dt)) {
        resultError(ctx, 241, QStringLiteral("Conversion failed when converting date and/or time from character string."));
        return;
    }
    resultText(ctx, dateOnly ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                             : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

// part selects the field: 0 is the year, 1 the month, and anything else the day. The registration
// lambdas pass 0, 1 and 2.
void tsqlDatePart(sqlite3_context *ctx, int, sqlite3_value **argv, int part)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QDateTime dt;
    if (!parseDateTime(argText(argv[0]), dt)) {
        resultError(ctx, 241, QStringLiteral("Conversion failed when converting date and/or time from character string."));
        return;
    }
    sqlite3_result_int(ctx, part == 0 ? dt.date().year() : part == 1 ? dt.date().month() : dt.date().day());
}

// STR(x [, length [, decimals]]): right-justified text, "*" filled when it does not fit.
void tsqlStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Length defaults to 10 and decimals to 0. Decimals are clamped to 0..16, and a length outside
    // 1..8000 gives NULL.
    const int length = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    const int decimals = argc > 2 ? qBound(0, sqlite3_value_int(argv[2]), 16) : 0;
    if (length <= 0 || length > 8000) {
        sqlite3_result_null(ctx);
        return;
    }
    double d = 0;
    if (!numberArg(ctx, v, "float", d))
        return;
    QString s = QString::number(roundHalfAway(d, decimals), 'f', decimals);
    // The value falls back to a whole number, then to stars. For example, STR(12345.6, 5, 2) first
    // forms "12345.60", which is 8 characters; the fallback "12346" fits in 5. STR(12345.6, 3)
    // gives "***".
    if (s.size() > length) {
        // SQL Server drops decimals before giving up
        s = QString::number(std::round(d), 'f', 0);
        if (s.size() > length)
            s = QString(length, QLatin1Char('*'));
    }
    resultText(ctx, s.rightJustified(length, QLatin1Char(' ')));
}

void tsqlConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString s;
    // NULL arguments are skipped rather than propagated, so CONCAT(NULL, NULL) gives an empty
    // string, not NULL.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            s += argText(argv[i]);
    resultText(ctx, s);
}

// Only trailing blanks are dropped, so LEN('  a  ') counts '  a' and gives 3.
QString rtrimmed(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

void tsqlLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, int(rtrimmed(argText(argv[0])).size()));
}

void tsqlLeftRight(sqlite3_context *ctx, sqlite3_value **argv, bool left)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = sqlite3_value_int(argv[1]);
    // A negative count is an error (536), while a count beyond the text simply returns the whole
    // text.
    if (n < 0) {
        resultError(ctx, 536,
                    QStringLiteral("Invalid length parameter passed to the %1 function.")
                        .arg(left ? QStringLiteral("left") : QStringLiteral("right")));
        return;
    }
    const QString s = argText(argv[0]);
    resultText(ctx, left ? s.left(n) : s.right(n));
}

void tsqlGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Uses the local clock. It is registered non-deterministic so that SQLite evaluates it on each
    // call rather than treating repeated calls as equal.
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void tsqlCharIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Arguments are (needle, haystack[, start]), with start made at least 1 and matching
    // case-insensitive. For example, ('b', 'abc') finds index 1 and returns 2, and a miss gives -1
    // + 1, which is 0.
    const int start = argc > 2 ? qMax(1, sqlite3_value_int(argv[2])) : 1;
    const qsizetype at = argText(argv[1]).indexOf(argText(argv[0]), start - 1, Qt::CaseInsensitive);
    sqlite3_result_int(ctx, int(at + 1));
}

void tsqlDataLength(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER: {
        const qint64 i = sqlite3_value_int64(v);
        // Integers within the 32-bit range report 4 bytes, larger ones 8.
        sqlite3_result_int(ctx, (i >= std::numeric_limits<qint32>::min() && i <= std::numeric_limits<qint32>::max()) ? 4 : 8);
        return;
    }
    case SQLITE_FLOAT:
        sqlite3_result_int(ctx, 8);
        return;
    case SQLITE_BLOB:
        sqlite3_result_int(ctx, sqlite3_value_bytes(v));
        return;
    default:
        // Text reports two bytes per UTF-16 unit, so 'abc' gives 6.
        sqlite3_result_int(ctx, int(argText(v).size() * 2));
    }
}

void tsqlNewId(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void tsqlSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int n = sqlite3_value_int(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || n < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // The count is capped at 8000 blanks.
    resultText(ctx, QString(qMin(n, 8000), QLatin1Char(' ')));
}

void tsqlReplicate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int n = sqlite3_value_int(argv[1]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL || n < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    // Repeats at most 8000 / size + 1 times, then cuts to 8000 characters. For example, 'ab' with
    // n = 10000 builds 4001 copies (8002 characters) and keeps 8000. An empty string repeats 0
    // times.
    resultText(ctx, s.repeated(qMin<qsizetype>(n, s.isEmpty() ? 0 : 8000 / s.size() + 1)).left(8000));
}

} // namespace

int registerTsqlFunctions(sqlite3 *db)
{
    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
        bool deterministic;
    };
    // An argument count of -1 lets SQLite accept any number of arguments, and the function reads
    // argc itself. The capture-less lambdas convert to plain function pointers that fix the date
    // part or the left/right choice.
    static const Fn fns[] = {
        {"tsql_add", 2, tsqlAdd, true},
        {"tsql_text", 3, tsqlText, true},
        {"tsql_int", 1, tsqlInt, true},
        {"tsql_bit", 1, tsqlBit, true},
        {"tsql_num", 2, tsqlNum, true},
        {"tsql_datetime", 2, tsqlDateTime, true},
        {"tsql_year", 1, [](sqlite3_context *c, int n, sqlite3_value **v) { tsqlDatePart(c, n, v, 0); }, true},
        {"tsql_month", 1, [](sqlite3_context *c, int n, sqlite3_value **v) { tsqlDatePart(c, n, v, 1); }, true},
        {"tsql_day", 1, [](sqlite3_context *c, int n, sqlite3_value **v) { tsqlDatePart(c, n, v, 2); }, true},
        {"tsql_str", -1, tsqlStr, true},
        {"tsql_concat", -1, tsqlConcat, true},
        {"tsql_len", 1, tsqlLen, true},
        {"tsql_left", 2, [](sqlite3_context *c, int, sqlite3_value **v) { tsqlLeftRight(c, v, true); }, true},
        {"tsql_right", 2, [](sqlite3_context *c, int, sqlite3_value **v) { tsqlLeftRight(c, v, false); }, true},
        {"tsql_getdate", 0, tsqlGetDate, false},
        {"tsql_charindex", -1, tsqlCharIndex, true},
        {"tsql_datalength", 1, tsqlDataLength, true},
        {"tsql_newid", 0, tsqlNewId, false},
        {"tsql_space", 1, tsqlSpace, true},
        {"tsql_replicate", 2, tsqlReplicate, true},
    };
    for (const Fn &f : fns) {
        // Functions whose result depends only on their arguments are flagged deterministic.
        // tsql_getdate and tsql_newid are not, since each call must produce a fresh value.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        // Registration stops at the first failure, and the functions registered before it stay in
        // place.
        if (rc != SQLITE_OK)
            return rc;
    }
    // When all the functions above registered, the result of the identity registration becomes
    // this function's result.
    return registerIdentityFunctions(db, nullptr);
}

} // namespace qmr::sandbox
