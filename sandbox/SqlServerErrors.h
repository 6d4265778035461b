#pragma once
// SQL Server's error numbers and texts for what went wrong in SQLite, and RAISERROR's message
// formatting. Clients (and the console's connection-lost policy) tell errors apart by number, so
// the sandbox answers with the number SQL Server would have used wherever one exists.

#include <QString>
#include <QVariant>
#include <QVector>

namespace qmr::sandbox {

struct MappedError {
    int number = 50000;
    int cls = 16;
    int state = 1;
    QString text;
    bool statementOnly = false; // the batch goes on after it, as SQL Server does
};

// rc: SQLite's extended result code; msg: its message; database: the session's database (named in
// some texts). Messages of the form "#NUMBER#text" come from the sandbox's own SQLite functions and
// triggers and carry their SQL Server number through unchanged.
MappedError mapSqliteError(int rc, const QString &msg, const QString &database);

// RAISERROR's message text: printf-like as SQL Server documents it (flags - + 0 # and blank,
// width and precision, either possibly '*', h and l accepted and ignored, conversions d i o s u x X,
// "%%" for a percent sign). A NULL argument prints as "(null)".
QString formatRaiseError(const QString &format, const QVector<QVariant> &args);

} // namespace qmr::sandbox
