#pragma once
// The SQL client over unixODBC: one connection handle per SqlConnection, a
// statement handle per call, every diagnostic record of a failure kept.

#include "db/SqlClient.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qmr {

// How values are written into the driver's connection string. FreeTDS 1.3 ends a
// braced value at the first "}" followed by ";" and does not undouble "}}";
// drivers that follow the ODBC rule (Microsoft's) undouble "}}" inside braces.
enum class OdbcQuoting { FreeTds, OdbcStandard };

// The quoting rule of a driver, judged by its registered name or library file.
OdbcQuoting QuotingForDriver(const QString &driverName);

// One value as "{...}" for the given rule; throws SqlError (no records) when the
// driver could not receive it intact. `what` names the value in that message.
QString QuoteOdbcValue(const QString &value, OdbcQuoting quoting, const QString &what);

// The DSN-less connection string for one connection: the driver, the server
// ("host", "host,port", "host\instance"), database, SQL log-in and the fixed
// client options. Throws SqlError before anything is sent when a value cannot
// be represented. The result holds the password: never log or show it.
QString BuildOdbcConnectionString(const QString &driverName, const SqlConnectParams &params);

// A server name as technicians type it for the Windows client ("host",
// "host,port", "host\instance", each optionally after "tcp:"), split for
// FreeTDS. The local forms "(local)", "." and "localhost" become the loopback
// address, which FreeTDS needs (it has no shared-memory link to a local server).
struct ServerAddress {
    QString host;
    QString port;     // empty: the instance's or the driver's default
    QString instance; // empty: the default instance
};
ServerAddress ParseServerName(const QString &server);

// The driver's message without its "[vendor][component]" prefixes.
QString StripDriverPrefixes(const QString &text);

// Every field of a result as text, row after row, in blocks of text: a result
// of thousands of rows costs a few allocations rather than one per field, and
// growing it never copies what was read nor holds the text twice (a list
// reloaded while the old one is still shown stays within the memory its
// first load took). The driver writes each field straight into the free end
// of the current block; a field never spans two blocks. The blocks of a long
// result are mapped pages of their own, given back to the system as soon as
// the rows in them have been read (releaseBefore), so that a list built from
// the result does not hold the result's memory too.
class ResultText {
public:
    ResultText() = default;
    ResultText(ResultText &&) noexcept = default;
    ResultText &operator=(ResultText &&) noexcept = default;

    qsizetype fieldCount() const { return count_; }
    // Room for at least `units` UTF-16 units after the text kept for the
    // field being read (which moves to a new block when this one is full).
    char16_t *room(qsizetype units)
    {
        if (capacity_ - used_ < units)
            grow(units);
        return block_ + used_;
    }
    // The first `units` units of the room become part of the field being read.
    void keep(qsizetype units) { used_ += units; }
    // Ends the field being read: it holds the units kept since the last field ended.
    void endField()
    {
        push({block_ + fieldStart_, used_ - fieldStart_});
        fieldStart_ = used_;
    }
    void appendNull();
    // Drops the fields from `count` on (and whatever was kept after them).
    void truncate(qsizetype count);
    // Gives back the memory of every field before `field`: they are never
    // looked at again.
    void releaseBefore(qsizetype field);
    bool isNull(qsizetype field) const { return at(field).length < 0; }
    // A null view for a NULL, an empty one for an empty value.
    QStringView view(qsizetype field) const;

    // Memory for `count` objects of a trivial type: from the heap when
    // small, otherwise pages mapped for it alone and unmapped when it goes.
    template <typename T> class Storage {
    public:
        Storage() = default;
        explicit Storage(qsizetype count);
        Storage(Storage &&other) noexcept
            : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0))
        {}
        Storage &operator=(Storage &&other) noexcept
        {
            if (this != &other) {
                reset();
                data_ = std::exchange(other.data_, nullptr);
                bytes_ = std::exchange(other.bytes_, 0);
            }
            return *this;
        }
        ~Storage() { reset(); }
        T *get() const { return data_; }
        void reset();

    private:
        T *data_ = nullptr;
        size_t bytes_ = 0; // 0: from the heap
    };

private:
    void grow(qsizetype units);

    struct Field {
        const char16_t *text;
        qsizetype length; // -1: NULL
    };
    // Fields are kept in fixed chunks too, for the same reason as the text:
    // a small first chunk, then chunks of mapped pages.
    static constexpr qsizetype FirstFieldChunk = 1024;
    static constexpr qsizetype FieldChunk = 16384;
    static qsizetype chunkOf(qsizetype field)
    {
        return field < FirstFieldChunk ? 0 : 1 + (field - FirstFieldChunk) / FieldChunk;
    }
    static qsizetype chunkStart(qsizetype chunk) { return chunk == 0 ? 0 : FirstFieldChunk + (chunk - 1) * FieldChunk; }
    void push(Field field)
    {
        const qsizetype chunk = chunkOf(count_);
        if (chunk == qsizetype(fields_.size()))
            fields_.emplace_back(chunk == 0 ? FirstFieldChunk : FieldChunk);
        fields_[size_t(chunk)].get()[count_ - chunkStart(chunk)] = field;
        ++count_;
    }
    const Field &at(qsizetype field) const
    {
        const qsizetype chunk = chunkOf(field);
        return fields_[size_t(chunk)].get()[field - chunkStart(chunk)];
    }

    std::vector<Storage<char16_t>> blocks_;
    // The first field of each block (fields before it lie in earlier blocks).
    std::vector<qsizetype> blockFirstField_;
    char16_t *block_ = nullptr; // the block being written
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype fieldStart_ = 0;
    std::vector<Storage<Field>> fields_;
    qsizetype count_ = 0;
    size_t releasedBlocks_ = 0;
    size_t releasedChunks_ = 0;
};

// A fully fetched result set. The rows are read when the statement runs, so the
// connection is free again at once (the company session has no MARS).
// A result that failed part-way keeps the rows read before the failure: next()
// yields them and then throws the failure, as a server cursor would have, so
// that a list shows what arrived and reports the rest.
class BufferedRows : public SqlRows {
public:
    // `text` holds every field of every row, row after row (columns.size() per row).
    BufferedRows(QStringList columns, ResultText text, std::optional<SqlError> failure = std::nullopt);
    // True while rows remain; after the last one false, or throws the failure
    // that ended the result (on every later call too).
    bool next() override;
    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override;
    QVariant value(int column) const override;
    QVariant value(const QString &column) const override;
    // Looks at the field where it lies: the loaders ask before every read.
    bool isNull(int column) const override;
    bool textView(int column, QStringView &text) const override;
    int rowCount() const { return rowCount_; }
    int rowCountHint() const override { return rowCount_; }

private:
    // The current row's field's position in the text; throws when there is none.
    qsizetype field(int column) const;

    QStringList columns_;
    ResultText text_;
    std::optional<SqlError> failure_;
    int rowCount_ = 0;
    int current_ = -1;
};

class OdbcConnection : public SqlConnection {
public:
    // `driverName` as registered with the driver manager (e.g. "FreeTDS").
    explicit OdbcConnection(QString driverName);
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection &) = delete;
    OdbcConnection &operator=(const OdbcConnection &) = delete;

    void connect(const SqlConnectParams &params) override;
    void close() override;
    bool isConnected() const override;

    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return inTransaction_; }

    std::unique_ptr<SqlRows> open(const QString &sql) override;
    long long execute(const QString &sql) override;
    void each(const QString &sql, const std::function<void(const SqlRows &row)> &row) override;

private:
    class Handle;
    void requireConnected() const;
    // Rethrows `error`, marked as a lost link when the driver now holds the
    // connection for dead (FreeTDS reports a dropped link as a general error).
    [[noreturn]] void rethrowClassified(const SqlError &error) const;
    SqlError classified(const SqlError &error) const;
    // Reads the result of `sql` in parts of at most `rowsPerPart` rows (all
    // of it when 0), each handed to `part` as rows of its own; a failure
    // after some rows comes with the last part.
    void readUnchecked(const QString &sql, qsizetype rowsPerPart,
                       const std::function<void(std::unique_ptr<BufferedRows> rows)> &part);
    std::unique_ptr<SqlRows> openUnchecked(const QString &sql);
    long long executeUnchecked(const QString &sql);
    void setAutoCommit(bool on);
    void endTransaction(bool commit);

    QString driverName_;
    std::unique_ptr<Handle> dbc_;
    SqlConnectParams params_;
    bool connected_ = false;
    bool inTransaction_ = false;
};

} // namespace qmr
