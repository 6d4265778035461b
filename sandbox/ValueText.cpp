/*
 * Gives text forms of SQLite values and parses date/time text into a UTC QDateTime. NULL becomes a
 * null string, and integers become decimal text. Reals pass through realText with 15 significant
 * digits. Text and blobs are read as UTF-8.
 */
#include "sandbox/ValueText.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace qmr::sandbox {

QString realText(double d) { return QString::number(d, 'g', 15); }

QString valueText(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return realText(sqlite3_value_double(v));
    default:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    }
}

bool parseDateTime(const QString &text, QDateTime &out)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-?(\d{2})-?(\d{2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,7}))?)?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return false;
    int ms = 0;
    // The fraction is padded to seven digits and divided by 10000: ".5" gives 5000000, which is
    // 500 ms. ".9996" gives 999.6, rounds to 1000 and is capped at 999 below.
    if (!m.captured(7).isEmpty())
        ms = int(qRound(static_cast<double>((m.captured(7) + QStringLiteral("000000")).left(7).toLongLong()) / 10000.0));
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid())
        return false;
    out = QDateTime(date, time.addMSecs(qMin(ms, 999)), Qt::UTC);
    return true;
}

} // namespace qmr::sandbox
