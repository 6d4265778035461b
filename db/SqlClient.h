#pragma once
// The SQL Server client as the session modules use it. The ODBC implementation
// lives beside this header; errors carry every diagnostic record of the driver.

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qmr {

// The module name reported as the "program name" of database failures (System
// Error window, til_ExecSQL's error text): the unit of our SQL client that
// defines the query objects.
inline constexpr const char *QueryModuleName = "OdbcClient";

struct SqlDiagnostic {
    QString sqlState;   // five-character SQLSTATE, e.g. "08S01"
    int nativeError = 0; // server's error number, e.g. 208
    QString text;       // message text as the driver reports it
};

class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString &text, QList<SqlDiagnostic> records = {});
    const QList<SqlDiagnostic> &records() const { return records_; }
    // The client's text of the failure (what the message boxes show).
    QString text() const { return text_; }
    // True when a record says the link to the server was lost (08S01, 08003, 08007, 01002).
    bool linkLost() const;

private:
    QString text_;
    QList<SqlDiagnostic> records_;
};

// What one connection is asked to reach. Built by the session from host,
// database, user and password; never parsed out of a connection string.
struct SqlConnectParams {
    QString server;        // "host", "host,port" or "host\instance"
    QString database;
    QString user;
    QString password;
    bool mars = false;             // multiple active result sets
    bool autoCommit = true;
    int loginTimeoutSeconds = 15;
    int packetSize = 4096;
};

// A forward-only result set. Field access is by position or by name; NULL is a null QVariant.
class SqlRows {
public:
    virtual ~SqlRows() = default;
    // Moves to the next row; false after the last one.
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    // Throws SqlError when no column has that name (case-insensitive).
    virtual QVariant value(const QString &column) const = 0;
    virtual bool isNull(int column) const { return value(column).isNull(); }
    // Rows the result is known to hold (to size what is built from it); 0 when unknown.
    virtual int rowCountHint() const { return 0; }
    // The current row's field as text without a copy, valid until the next
    // call of next(); a NULL gives a null view. False when the rows are not
    // kept as text: then read value(). Throws as value() does.
    virtual bool textView(int column, QStringView &text) const
    {
        (void)column;
        (void)text;
        return false;
    }
    // The position of a column by name (case-insensitive); throws SqlError when no column has it.
    virtual int columnIndex(const QString &column) const;
};

// The current row's field as text; a NULL gives an empty string.
QString FieldText(const SqlRows &rows, int column);
// The current row's field as a view of its text, valid until next(); a source
// that keeps no text has it copied into `holder` first. A NULL gives a null view.
QStringView FieldView(const SqlRows &rows, int column, QString &holder);

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual void connect(const SqlConnectParams &params) = 0; // throws SqlError
    virtual void close() = 0;                                 // never throws
    virtual bool isConnected() const = 0;

    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Runs a statement (batch) that may return rows.
    virtual std::unique_ptr<SqlRows> open(const QString &sql) = 0;
    // Runs a statement (batch) for its effect; returns the rows affected (-1 when unknown).
    virtual long long execute(const QString &sql) = 0;
    // Runs a statement (batch) that returns rows and hands each row to `row`
    // as it is read, so that what is built from a long result never waits
    // for the whole of it. Throws as open() does: a failure before any row
    // was handed over as the failure of the statement, a failure part-way
    // once the rows read before it were handed over. What `row` throws ends
    // the reading and is thrown on.
    virtual void each(const QString &sql, const std::function<void(const SqlRows &row)> &row)
    {
        const std::unique_ptr<SqlRows> rows = open(sql);
        while (rows->next())
            row(*rows);
    }
};

} // namespace qmr
