/*
 * Reads the client's error records and result rows. linkLost scans every diagnostic record, so one
 * lost-link state among several records is enough, and an error with no records answers false.
 */
#include "db/SqlClient.h"

namespace qmr {

SqlError::SqlError(const QString &text, QList<SqlDiagnostic> records)
    : std::runtime_error(text.toStdString()), text_(text), records_(std::move(records))
{
}

bool SqlError::linkLost() const
{
    // Communication link failure, connection not open, connection failure
    // during the transaction, and the driver's "disconnect error".
    for (const SqlDiagnostic &record : records_) {
        if (record.sqlState == QLatin1String("08S01") || record.sqlState == QLatin1String("08003")
            || record.sqlState == QLatin1String("08007") || record.sqlState == QLatin1String("01002"))
            return true;
    }
    return false;
}

// A linear scan in column order on each call, so with duplicate names the first one wins.
int SqlRows::columnIndex(const QString &column) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (columnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw SqlError(QStringLiteral("Field '%1' not found").arg(column));
}

QString FieldText(const SqlRows &rows, int column)
{
    QStringView text;
    // A row that keeps its text is read without going through a QVariant; a null view becomes a
    // null QString.
    if (rows.textView(column, text))
        return text.isNull() ? QString() : text.toString();
    return rows.value(column).toString();
}

QStringView FieldView(const SqlRows &rows, int column, QString &holder)
{
    QStringView text;
    if (rows.textView(column, text))
        return text;
    // The copy lives in the caller's holder, so the returned view stays valid while holder is left
    // untouched.
    holder = rows.value(column).toString();
    return holder;
}

} // namespace qmr
