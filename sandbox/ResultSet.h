#pragma once
// One result set read from SQLite and sent as COLMETADATA + ROW tokens.
//
// SQLite values carry no fixed column type, so the TDS type of each column is chosen after all rows
// are read: the declared type of a table column when every value fits it (INT, BIGINT, BIT,
// DECIMAL(p,s), FLOAT, DATETIME, NVARCHAR(n), VARBINARY), otherwise the type the values themselves
// have (integers, floats, text, blobs).
//
// A small result is kept whole and sent from memory. A large one is not kept: one pass over the
// statement notes only what the column types are chosen from (survey), a second pass sends each
// row as it is read (encodeRow), so the memory it takes does not grow with its size.

#include "sandbox/TdsWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct sqlite3_stmt;

namespace qmr::sandbox {

class ResultSet {
public:
    // Takes the column names and declared types from the prepared statement.
    // castTypes: for expression columns, the type the statement cast them to ("bit", "decimal(9,2)"),
    // by position; used where SQLite knows no declared type.
    explicit ResultSet(sqlite3_stmt *stmt, const QStringList &castTypes = {});

    // Steps the statement and keeps its rows. Returns the last SQLite result code: SQLITE_DONE when
    // all rows were read, SQLITE_ROW when the rows kept went past holdLimit bytes first (the
    // statement is not finished; holdLimit < 0 keeps everything).
    int collect(sqlite3_stmt *stmt, qint64 holdLimit = -1);
    // Forgets what collect kept, for a new pass over the reset statement.
    void restart();
    // Steps the statement to its end, keeping only what the column types are chosen from.
    int survey(sqlite3_stmt *stmt);

    // COLMETADATA and the rows kept; maxRows >= 0 sends only that many (a result set cut short).
    void encode(TdsWriter &out, qint64 maxRows = -1) const;
    // After survey: COLMETADATA, then the statement's current row. encodeRow is false, and writes
    // nothing, when a value does not fit the column types the survey chose (a value that changed
    // between the two passes: a non-deterministic function).
    void encodeColumns(TdsWriter &out);
    bool encodeRow(TdsWriter &out, sqlite3_stmt *stmt);

    qint64 rowCount() const { return rows_.size(); }
    // An estimate of the memory the kept rows take.
    qint64 heldBytes() const { return heldBytes_; }

    enum class Type { Int1, Int2, Int4, Int8, Bit, Float, Decimal, DateTime, NVarChar, VarBinary };
    struct Column {
        QString name;
        QString declType;
        Type type = Type::NVarChar;
        int precision = 18;
        int scale = 0;
        int maxBytes = 8000; // NVARCHAR/VARBINARY; 0xFFFF = (max), sent as PLP
    };
    // The plan chosen for the rows read so far (exposed for tests).
    QVector<Column> columns() const;

    // What a column's declared type says (parsed once per column).
    struct Declared {
        bool known = false;
        Type type = Type::NVarChar;
        int precision = 18;
        int scale = 0;
        int length = -1; // characters/bytes; -1 unknown, -2 max
    };

private:
    struct Cell {
        int type = 5; // SQLITE_NULL
        qint64 i = 0;
        double d = 0;
        QByteArray bytes; // text (UTF-8) or blob
    };
    // What the values of one column were, as far as choosing its type goes.
    struct Seen {
        bool anyInt = false, anyFloat = false, anyText = false, anyBlob = false;
        qint64 minI = 0, maxI = 0;
        int maxTextBytes = 0, maxBlobBytes = 0; // text counted as UTF-16
        bool decimalOk = true; // declared DECIMAL: every value is one
        int decimalDigits = 0;
        bool dateOk = true; // declared date: every text is one
        void add(const Cell &cell, const Declared &decl);
        bool admits(const Cell &cell, const Declared &decl) const;
    };
    static void readCell(sqlite3_stmt *stmt, int c, Cell &cell, bool copy);
    QVector<Column> plan(TdsVersion version) const;
    void encodeColumnsOf(TdsWriter &out, const QVector<Column> &cols) const;
    void encodeCell(TdsWriter &out, const Column &c, const Cell &cell) const;

    QVector<QString> names_;
    QVector<QString> declTypes_;
    QVector<Declared> declared_;
    QVector<Seen> seen_;
    QVector<QVector<Cell>> rows_;
    qint64 heldBytes_ = 0;
    QVector<Column> sending_; // the plan fixed by encodeColumns
    QVector<Cell> row_; // the row being sent by encodeRow
};

} // namespace qmr::sandbox
