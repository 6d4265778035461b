#pragma once
// Text forms of SQLite values as SQL Server would show them, and date/time parsing.

#include <QDateTime>
#include <QString>

struct sqlite3_value;

namespace qmr::sandbox {

QString valueText(sqlite3_value *v);
QString realText(double d);
// Accepts "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.fff]]" (or with "T"), "yyyyMMdd".
bool parseDateTime(const QString &text, QDateTime &out);

} // namespace qmr::sandbox
