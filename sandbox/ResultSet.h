#pragma once
// One result set read from SQLite and sent as COLMETADATA + ROW tokens.
//
// SQLite values carry no fixed column type, so the TDS type of each column is chosen after all rows
// are read: the declared type of a table column when every value fits it (INT, BIGINT, BIT,
// DECIMAL(p,s), FLOAT, DATETIME, NVARCHAR(n), VARBINARY), otherwise the type the values themselves
// have (integers, floats, text, blobs).

#include "sandbox/TdsWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct sqlite3_stmt;

namespace qmr::sandbox {

class ResultSet {
public:
    // Steps the statement to its end. Returns the last SQLite result code (SQLITE_DONE when all
    // rows were read).
    // castTypes: for expression columns, the type the statement cast them to ("bit", "decimal(9,2)"),
    // by position; used where SQLite knows no declared type.
    int collect(sqlite3_stmt *stmt, const QStringList &castTypes = {});
    // COLMETADATA and the rows; maxRows >= 0 sends only that many (a result set cut short).
    void encode(TdsWriter &out, qint64 maxRows = -1) const;
    qint64 rowCount() const { return rows_.size(); }

    enum class Type { Int1, Int2, Int4, Int8, Bit, Float, Decimal, DateTime, NVarChar, VarBinary };
    struct Column {
        QString name;
        QString declType;
        Type type = Type::NVarChar;
        int precision = 18;
        int scale = 0;
        int maxBytes = 8000; // NVARCHAR/VARBINARY; 0xFFFF = (max), sent as PLP
    };
    // The plan chosen for the collected rows (exposed for tests).
    QVector<Column> columns() const;

private:
    struct Cell {
        int type = 5; // SQLITE_NULL
        qint64 i = 0;
        double d = 0;
        QByteArray bytes; // text (UTF-8) or blob
    };
    QVector<Column> plan(TdsVersion version) const;
    void encodeCell(TdsWriter &out, const Column &c, const Cell &cell) const;

    QVector<QString> names_;
    QVector<QString> declTypes_;
    QVector<QVector<Cell>> rows_;
};

} // namespace qmr::sandbox
