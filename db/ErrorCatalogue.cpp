/*
 * Looks up one error number for the current suite in vcErrorMessages through the common data
 * session, and stores its message and comment in the workstation settings.
 */
#include "db/ErrorCatalogue.h"

#include "core/AppContext.h"
#include "core/MessageWindows.h"
#include "db/ConnectString.h"
#include "db/Sessions.h"

#include <QStringList>

namespace qmr {

bool LookupErrorMessage(int errorNo)
{
    AppContext &app = ctx();
    WorkstationSettings &s = app.settings;
    s.ErrorMessage.clear();
    s.ErrorComment.clear();

    // The suite code and the number both go through QuotedSql, so the number is sent as a quoted
    // literal. The parts are joined with CR LF.
    const QStringList sql{
        QStringLiteral("SELECT [ErrorNo], [Message], [Comment] "),
        QStringLiteral(" FROM vcErrorMessages WITH (NOLOCK) "),
        QStringLiteral(" WHERE [Suite] = ") + QuotedSql(s.SystemCode),
        QStringLiteral(" AND [ErrorNo] = ") + QuotedSql(QString::number(errorNo)),
    };

    std::unique_ptr<SqlRows> rows;
    try {
        // A missing session becomes the same SqlError, so it is shown and raised just like a
        // failed read.
        if (!app.cData())
            throw SqlError(QStringLiteral("Connection is not open."));
        rows = app.cData()->open(sql.join(QStringLiteral("\r\n")));
    } catch (const SqlError &error) {
        ShowSystemError(QStringLiteral("999999"),
                        QStringLiteral("SQL Error on Table: vcErrorMessages :-\r") + error.text(),
                        QLatin1String(QueryModuleName), QString());
        throw;
    }
    // Only the first row is used. When nothing matched, both fields stay empty.
    if (!rows->next())
        return false;
    s.ErrorMessage = rows->value(QStringLiteral("Message")).toString();
    s.ErrorComment = rows->value(QStringLiteral("Comment")).toString();
    return true;
}

} // namespace qmr
