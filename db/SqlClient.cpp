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

} // namespace qmr
