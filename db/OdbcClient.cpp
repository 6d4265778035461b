#include "db/OdbcClient.h"

#include <sql.h>
#include <sqlext.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace qmr {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 wide strings");

namespace {

const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString(reinterpret_cast<const QChar *>(text), length);
}

SqlDiagnostic clientRecord(const char *state, const QString &text)
{
    return SqlDiagnostic{QString::fromLatin1(state), 0, text};
}

// Every diagnostic record the driver (or driver manager) holds for a handle.
QList<SqlDiagnostic> diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle)
{
    QList<SqlDiagnostic> records;
    if (!handle)
        return records;
    for (SQLSMALLINT number = 1;; ++number) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> text(512);
        SQLRETURN rc = SQLGetDiagRecW(type, handle, number, state, &native, text.data(),
                                      SQLSMALLINT(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
            text.resize(size_t(length) + 1);
            rc = SQLGetDiagRecW(type, handle, number, state, &native, text.data(),
                                SQLSMALLINT(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        records.append(SqlDiagnostic{fromWide(state, 5), int(native),
                                     fromWide(text.data(), qMin<qsizetype>(length, qsizetype(text.size()) - 1))});
    }
    return records;
}

// The client's text of a failure: each distinct message, without the driver's
// prefixes, one per line.
QString textOf(const QList<SqlDiagnostic> &records, const QString &fallback)
{
    QStringList lines;
    for (const SqlDiagnostic &record : records) {
        const QString line = StripDriverPrefixes(record.text).trimmed();
        if (!line.isEmpty() && !lines.contains(line))
            lines.append(line);
    }
    return lines.isEmpty() ? fallback : lines.join(QLatin1Char('\r'));
}

[[noreturn]] void raise(SQLSMALLINT type, SQLHANDLE handle, const QString &fallback)
{
    const QList<SqlDiagnostic> records = diagnosticsOf(type, handle);
    throw SqlError(textOf(records, fallback), records);
}

// The process-wide ODBC environment, made on first use (ODBC 3 behaviour).
class Environment {
public:
    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = SQL_NULL_HENV;
            return;
        }
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment()
    {
        if (env_)
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    SQLHENV get() const
    {
        if (!env_)
            throw SqlError(QStringLiteral("The ODBC driver manager could not be initialised."),
                           {clientRecord("HY001", QStringLiteral("Environment allocation failed"))});
        return env_;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
};

SQLHENV environment()
{
    static Environment env;
    return env.get();
}

bool isFreeTdsName(const QString &driverName)
{
    return driverName.contains(QLatin1String("freetds"), Qt::CaseInsensitive)
        || driverName.contains(QLatin1String("libtdsodbc"), Qt::CaseInsensitive);
}

} // namespace

// One ODBC handle, freed with its owner.
class OdbcConnection::Handle {
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent, SQLSMALLINT parentType) : type_(type)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) {
            handle_ = SQL_NULL_HANDLE;
            raise(parentType, parent, QStringLiteral("The driver manager could not allocate a handle."));
        }
    }
    ~Handle()
    {
        if (handle_)
            SQLFreeHandle(type_, handle_);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    SQLHANDLE get() const { return handle_; }
    [[noreturn]] void fail(const QString &fallback) const { raise(type_, handle_, fallback); }

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

QString StripDriverPrefixes(const QString &text)
{
    qsizetype position = 0;
    while (position < text.size() && text.at(position) == QLatin1Char('[')) {
        const qsizetype end = text.indexOf(QLatin1Char(']'), position);
        if (end < 0)
            break;
        position = end + 1;
    }
    return text.mid(position);
}

OdbcQuoting QuotingForDriver(const QString &driverName)
{
    return isFreeTdsName(driverName) ? OdbcQuoting::FreeTds : OdbcQuoting::OdbcStandard;
}

QString QuoteOdbcValue(const QString &value, OdbcQuoting quoting, const QString &what)
{
    if (value.contains(QChar(0)))
        throw SqlError(QStringLiteral("The %1 holds a NUL character, which cannot be sent to the "
                                      "database driver; the connection was not attempted.")
                           .arg(what));
    if (quoting == OdbcQuoting::FreeTds) {
        // FreeTDS takes everything up to the first "};" literally, so only that
        // pair cannot be carried; anything else, "}" at the end included, can.
        if (value.contains(QLatin1String("};")))
            throw SqlError(QStringLiteral("The %1 holds the characters \"};\", which the FreeTDS "
                                          "driver cannot receive intact; the connection was not "
                                          "attempted.")
                               .arg(what));
        return QLatin1Char('{') + value + QLatin1Char('}');
    }
    QString doubled = value;
    doubled.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + doubled + QLatin1Char('}');
}

ServerAddress ParseServerName(const QString &server)
{
    // Blanks around the name or its parts mean nothing to a name lookup; the
    // shown connection string keeps the text as typed.
    QString rest = server.trimmed();
    if (rest.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        rest = rest.mid(4).trimmed();
    ServerAddress address;
    const qsizetype comma = rest.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        address.port = rest.mid(comma + 1).trimmed();
        rest = rest.left(comma).trimmed();
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        address.instance = rest.mid(slash + 1).trimmed();
        rest = rest.left(slash).trimmed();
    }
    if (rest.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 || rest == QLatin1String(".")
        || rest.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        rest = QStringLiteral("127.0.0.1");
    address.host = rest;
    return address;
}

QString BuildOdbcConnectionString(const QString &driverName, const SqlConnectParams &params)
{
    const OdbcQuoting quoting = QuotingForDriver(driverName);
    const auto pair = [quoting](const char *key, const QString &value, const QString &what) {
        // Every braced value is followed by ";": FreeTDS keeps the closing brace
        // of a last pair that has none.
        return QLatin1String(key) + QLatin1Char('=') + QuoteOdbcValue(value, quoting, what)
            + QLatin1Char(';');
    };

    QString text = pair("DRIVER", driverName, QStringLiteral("ODBC driver name"));
    if (quoting == OdbcQuoting::FreeTds) {
        const ServerAddress address = ParseServerName(params.server);
        if (!address.port.isEmpty()) {
            // A port names the listener directly; the instance is not asked for.
            text += pair("Server", address.host, QStringLiteral("server name"));
            text += pair("Port", address.port, QStringLiteral("server port"));
        } else if (!address.instance.isEmpty()) {
            // FreeTDS asks the server's browser service for the instance's port.
            text += pair("Server", address.host + QLatin1Char('\\') + address.instance,
                         QStringLiteral("server name"));
        } else {
            text += pair("Server", address.host, QStringLiteral("server name"));
        }
    } else {
        // Microsoft's driver reads every form the Windows client accepts itself.
        text += pair("Server", params.server, QStringLiteral("server name"));
    }
    text += pair("Database", params.database, QStringLiteral("database name"));
    text += pair("UID", params.user, QStringLiteral("user name"));
    text += pair("PWD", params.password, QStringLiteral("password"));
    text += QStringLiteral("ApplicationIntent=ReadWrite;");
    text += QStringLiteral("MARS_Connection=") + QLatin1String(params.mars ? "Yes" : "No")
        + QLatin1Char(';');
    if (quoting == OdbcQuoting::FreeTds) {
        // Text travels as UTF-16 through the wide calls; UTF-8 keeps any narrow
        // conversion inside the driver lossless.
        text += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    } else {
        text += QStringLiteral("Encrypt=no;TrustServerCertificate=no;");
    }
    return text;
}

template <typename T> ResultText::Storage<T>::Storage(qsizetype count)
{
    // Mapped pages from 64 KB on: unmapped, they leave the process at once,
    // where freed heap memory would stay with the allocator (and, filled on
    // the worker thread, out of reach of the window thread's allocations).
    constexpr size_t MappedFrom = size_t(64) << 10;
    const size_t bytes = size_t(count) * sizeof(T);
    if (bytes < MappedFrom) {
        data_ = static_cast<T *>(::operator new(bytes));
        return;
    }
    void *pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<T *>(pages);
    bytes_ = bytes;
}

template <typename T> void ResultText::Storage<T>::reset()
{
    if (!data_)
        return;
    if (bytes_)
        munmap(data_, bytes_);
    else
        ::operator delete(data_);
    data_ = nullptr;
    bytes_ = 0;
}

void ResultText::grow(qsizetype units)
{
    // A small first block (8 KB) for the many short results, each next one
    // twice the last up to 256 KB: nothing is copied and no block is given
    // up while the result grows. A longer field gets a block of its own.
    constexpr qsizetype FirstBlockUnits = qsizetype(1) << 12;
    constexpr qsizetype BlockUnits = qsizetype(1) << 17;
    const qsizetype partial = used_ - fieldStart_; // the field being read so far
    const qsizetype capacity =
        std::max(block_ ? std::min(capacity_ * 2, BlockUnits) : FirstBlockUnits, partial + units);
    Storage<char16_t> block(capacity);
    if (partial > 0)
        std::memcpy(block.get(), block_ + fieldStart_, size_t(partial) * sizeof(char16_t));
    // A block that holds nothing but the moved part is no longer needed.
    if (block_ && fieldStart_ == 0 && !blocks_.empty() && blocks_.back().get() == block_) {
        blocks_.pop_back();
        blockFirstField_.pop_back();
    }
    block_ = block.get();
    blocks_.push_back(std::move(block));
    blockFirstField_.push_back(count_);
    capacity_ = capacity;
    used_ = partial;
    fieldStart_ = 0;
}

void ResultText::appendNull()
{
    used_ = fieldStart_;
    push({nullptr, -1});
}

void ResultText::truncate(qsizetype count)
{
    used_ = fieldStart_;
    if (count >= count_)
        return;
    // Writing goes on where the first dropped field began when that lies in
    // the current block; otherwise in a new block.
    const Field &first = at(count);
    if (first.text && first.text >= block_ && first.text <= block_ + capacity_)
        used_ = fieldStart_ = first.text - block_;
    else if (first.text)
        used_ = fieldStart_ = capacity_;
    count_ = count;
    fields_.resize(count == 0 ? 0 : size_t(chunkOf(count - 1) + 1));
}

void ResultText::releaseBefore(qsizetype field)
{
    // A block goes once the first field of the next block is reached; the
    // block being written never goes.
    while (releasedBlocks_ + 1 < blocks_.size() && blockFirstField_[releasedBlocks_ + 1] <= field)
        blocks_[releasedBlocks_++].reset();
    while (releasedChunks_ + 1 < fields_.size() && chunkStart(qsizetype(releasedChunks_) + 1) <= field)
        fields_[releasedChunks_++].reset();
}

QStringView ResultText::view(qsizetype field) const
{
    const Field &f = at(field);
    if (f.length < 0)
        return {};
    if (f.length == 0)
        return QStringView(u"");
    return QStringView(f.text, f.length);
}

BufferedRows::BufferedRows(QStringList columns, ResultText text, std::optional<SqlError> failure)
    : columns_(std::move(columns)), text_(std::move(text)), failure_(std::move(failure))
{
    rowCount_ = columns_.isEmpty() ? 0 : int(text_.fieldCount() / qsizetype(columns_.size()));
}

bool BufferedRows::next()
{
    if (current_ < rowCount_)
        ++current_;
    if (current_ < rowCount_) {
        // Rows are read forward only: what lies before this one can go.
        if ((current_ & 255) == 0)
            text_.releaseBefore(qsizetype(current_) * qsizetype(columns_.size()));
        return true;
    }
    if (failure_)
        throw *failure_;
    return false;
}

QString BufferedRows::columnName(int column) const
{
    return columns_.value(column);
}

qsizetype BufferedRows::field(int column) const
{
    if (current_ < 0 || current_ >= rowCount_)
        throw SqlError(QStringLiteral("No current record."));
    if (column < 0 || column >= int(columns_.size()))
        throw SqlError(QStringLiteral("Field index out of range: %1.").arg(column));
    return qsizetype(current_) * qsizetype(columns_.size()) + column;
}

QVariant BufferedRows::value(int column) const
{
    const QStringView text = text_.view(field(column));
    if (text.isNull())
        return QVariant();
    // An empty value is an empty string, never a NULL.
    return text.isEmpty() ? QVariant(QString(QLatin1String(""))) : QVariant(text.toString());
}

QVariant BufferedRows::value(const QString &column) const
{
    return value(columnIndex(column));
}

bool BufferedRows::isNull(int column) const
{
    return text_.isNull(field(column));
}

bool BufferedRows::textView(int column, QStringView &text) const
{
    text = text_.view(field(column));
    return true;
}

OdbcConnection::OdbcConnection(QString driverName) : driverName_(std::move(driverName)) {}

OdbcConnection::~OdbcConnection()
{
    close();
}

void OdbcConnection::connect(const SqlConnectParams &params)
{
    close();
    QString text = BuildOdbcConnectionString(driverName_, params);

    auto dbc = std::make_unique<Handle>(SQL_HANDLE_DBC, environment(), SQL_HANDLE_ENV);
    SQLSetConnectAttrW(dbc->get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(params.loginTimeoutSeconds)), SQL_IS_UINTEGER);
    SQLSetConnectAttrW(dbc->get(), SQL_ATTR_PACKET_SIZE,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(params.packetSize)), SQL_IS_UINTEGER);
    // Auto-commit is every connection's default; only manual commit is asked for.
    if (!params.autoCommit)
        SQLSetConnectAttrW(dbc->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                           SQL_IS_UINTEGER);

    // Never ask the operator for credentials: a refused log-in is an error.
    const SQLRETURN rc = SQLDriverConnectW(dbc->get(), nullptr, const_cast<SQLWCHAR *>(wide(text)),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // The text holds the password; do not leave it lying in freed memory.
    text.fill(QChar(u' '));
    if (!SQL_SUCCEEDED(rc))
        dbc->fail(QStringLiteral("Unable to connect to the database server."));

    dbc_ = std::move(dbc);
    params_ = params;
    connected_ = true;
    inTransaction_ = false;
}

void OdbcConnection::close()
{
    if (!dbc_)
        return;
    if (connected_) {
        // Unfinished work is discarded, as the server would on a dropped link;
        // some drivers refuse to disconnect while a transaction is open.
        if (inTransaction_ || !params_.autoCommit)
            SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
        SQLDisconnect(dbc_->get());
    }
    dbc_.reset();
    connected_ = false;
    inTransaction_ = false;
}

bool OdbcConnection::isConnected() const
{
    if (!connected_ || !dbc_)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttrW(dbc_->get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return dead != SQL_CD_TRUE;
    return true;
}

void OdbcConnection::requireConnected() const
{
    if (!connected_ || !dbc_)
        throw SqlError(QStringLiteral("Connection is not open."),
                       {clientRecord("08003", QStringLiteral("Connection is not open."))});
}

void OdbcConnection::setAutoCommit(bool on)
{
    const SQLRETURN rc = SQLSetConnectAttrW(
        dbc_->get(), SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc)) {
        const QList<SqlDiagnostic> records = diagnosticsOf(SQL_HANDLE_DBC, dbc_->get());
        rethrowClassified(SqlError(textOf(records, QStringLiteral("The transaction mode could not be changed.")), records));
    }
}

void OdbcConnection::startTransaction()
{
    requireConnected();
    if (inTransaction_)
        throw SqlError(QStringLiteral("A transaction is already active."));
    // A connection without automatic commit is always inside a transaction;
    // otherwise switching automatic commit off starts one.
    if (params_.autoCommit)
        setAutoCommit(false);
    inTransaction_ = true;
}

void OdbcConnection::endTransaction(bool commit)
{
    requireConnected();
    const bool wasInTransaction = inTransaction_;
    inTransaction_ = false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
        const QList<SqlDiagnostic> records = diagnosticsOf(SQL_HANDLE_DBC, dbc_->get());
        if (wasInTransaction && params_.autoCommit)
            SQLSetConnectAttrW(dbc_->get(), SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        rethrowClassified(SqlError(textOf(records, QStringLiteral("The transaction could not be ended.")), records));
    }
    if (wasInTransaction && params_.autoCommit)
        setAutoCommit(true);
}

void OdbcConnection::commit()
{
    endTransaction(true);
}

void OdbcConnection::rollback()
{
    endTransaction(false);
}

namespace {

// Runs `sql` on a new statement of `dbc`; the statement handle stays with the caller.
SQLRETURN executeDirect(SQLHSTMT statement, const QString &sql)
{
    // The text goes with its length, so a NUL inside it can never cut the
    // statement short.
    return SQLExecDirectW(statement, const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size()));
}

// One column of the current row, read as text into the result's buffer. A
// value that fits the room offered is read in one call; a longer one arrives
// in pieces, each offered twice the room of the last.
void readText(SQLHSTMT statement, SQLUSMALLINT column, ResultText &out)
{
    qsizetype piece = 1024; // UTF-16 units offered per call, the terminating NUL included
    for (;;) {
        char16_t *room = out.room(piece);
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, room,
                                        SQLLEN(piece * qsizetype(sizeof(SQLWCHAR))), &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            raise(SQL_HANDLE_STMT, statement, QStringLiteral("A field could not be read."));
        if (indicator == SQL_NULL_DATA) {
            out.appendNull();
            return;
        }
        const SQLLEN capacity = SQLLEN((piece - 1) * qsizetype(sizeof(SQLWCHAR)));
        const bool complete = indicator != SQL_NO_TOTAL && indicator <= capacity;
        out.keep(qsizetype((complete ? indicator : capacity) / SQLLEN(sizeof(SQLWCHAR))));
        if (complete)
            break;
        piece = std::min<qsizetype>(piece * 2, qsizetype(1) << 20);
    }
    out.endField();
}

// Reads the remaining results of a batch so that an error raised by a later
// statement of it is not lost.
void drainResults(SQLHSTMT statement, long long *rowsAffected)
{
    for (;;) {
        const SQLRETURN rc = SQLMoreResults(statement);
        if (rc == SQL_NO_DATA)
            return;
        if (!SQL_SUCCEEDED(rc))
            raise(SQL_HANDLE_STMT, statement, QStringLiteral("The statement failed."));
        if (rowsAffected) {
            SQLLEN count = -1;
            if (SQL_SUCCEEDED(SQLRowCount(statement, &count)) && count >= 0)
                *rowsAffected = qMax(*rowsAffected, 0LL) + count;
        }
    }
}

} // namespace

void OdbcConnection::rethrowClassified(const SqlError &error) const
{
    throw classified(error);
}

SqlError OdbcConnection::classified(const SqlError &error) const
{
    if (error.linkLost() || !connected_ || !dbc_)
        return error;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(dbc_->get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
        || dead != SQL_CD_TRUE)
        return error;
    QList<SqlDiagnostic> records = error.records();
    records.append(clientRecord("08S01", QStringLiteral("Communication link failure")));
    return SqlError(error.text(), records);
}

long long OdbcConnection::execute(const QString &sql)
{
    requireConnected();
    try {
        return executeUnchecked(sql);
    } catch (const SqlError &error) {
        rethrowClassified(error);
    }
}

std::unique_ptr<SqlRows> OdbcConnection::open(const QString &sql)
{
    requireConnected();
    try {
        return openUnchecked(sql);
    } catch (const SqlError &error) {
        rethrowClassified(error);
    }
}

long long OdbcConnection::executeUnchecked(const QString &sql)
{
    // The empty batch has nothing to run: the driver would refuse it ("Could not
    // prepare call"), while the server would do nothing. It succeeds here.
    if (sql.isEmpty())
        return 0;
    Handle statement(SQL_HANDLE_STMT, dbc_->get(), SQL_HANDLE_DBC);
    const SQLRETURN rc = executeDirect(statement.get(), sql);
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
        statement.fail(QStringLiteral("The statement failed."));
    long long rowsAffected = -1;
    if (SQL_SUCCEEDED(rc)) {
        SQLLEN count = -1;
        if (SQL_SUCCEEDED(SQLRowCount(statement.get(), &count)) && count >= 0)
            rowsAffected = count;
    }
    if (rc != SQL_NO_DATA)
        drainResults(statement.get(), &rowsAffected);
    return rowsAffected;
}

std::unique_ptr<SqlRows> OdbcConnection::openUnchecked(const QString &sql)
{
    std::unique_ptr<BufferedRows> whole;
    readUnchecked(sql, 0, [&whole](std::unique_ptr<BufferedRows> rows) { whole = std::move(rows); });
    return whole;
}

void OdbcConnection::each(const QString &sql, const std::function<void(const SqlRows &row)> &row)
{
    requireConnected();
    // Parts of a few dozen kilobytes: the memory of a part goes before the
    // next is read, and the next one reuses it.
    constexpr qsizetype RowsPerPart = 256;
    bool handed = false;
    try {
        readUnchecked(sql, RowsPerPart, [&](std::unique_ptr<BufferedRows> rows) {
            while (rows->next()) {
                handed = true;
                row(*rows);
            }
        });
    } catch (const SqlError &error) {
        if (handed)
            throw;
        rethrowClassified(error);
    }
}

void OdbcConnection::readUnchecked(const QString &sql, qsizetype rowsPerPart,
                                   const std::function<void(std::unique_ptr<BufferedRows> rows)> &part)
{
    if (sql.isEmpty()) {
        part(std::make_unique<BufferedRows>(QStringList(), ResultText()));
        return;
    }
    Handle statement(SQL_HANDLE_STMT, dbc_->get(), SQL_HANDLE_DBC);
    const SQLHSTMT stmt = statement.get();
    SQLRETURN rc = executeDirect(stmt, sql);
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
        statement.fail(QStringLiteral("The statement failed."));

    QStringList columns;
    // Every field of every row of a part in one buffer, row after row: no allocation per field.
    ResultText fields;
    bool partHanded = false;
    bool inPart = false;
    // The first result that has columns is the result set; counts before it
    // (e.g. of a SET) are passed over.
    while (rc != SQL_NO_DATA) {
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count)))
            statement.fail(QStringLiteral("The result set could not be described."));
        if (count > 0) {
            for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(count); ++column) {
                SQLWCHAR name[256] = {};
                SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
                SQLULEN size = 0;
                if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, column, name, SQLSMALLINT(std::size(name)),
                                                   &length, &type, &size, &digits, &nullable)))
                    statement.fail(QStringLiteral("The result set could not be described."));
                columns.append(fromWide(name, qMin<qsizetype>(length, qsizetype(std::size(name)) - 1)));
            }
            const qsizetype fieldsPerPart = rowsPerPart * qsizetype(count);
            try {
                for (;;) {
                    const SQLRETURN fetched = SQLFetch(stmt);
                    if (fetched == SQL_NO_DATA)
                        break;
                    if (!SQL_SUCCEEDED(fetched))
                        statement.fail(QStringLiteral("The rows could not be read."));
                    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(count); ++column)
                        readText(stmt, column, fields);
                    if (fieldsPerPart > 0 && fields.fieldCount() >= fieldsPerPart) {
                        partHanded = true;
                        inPart = true;
                        part(std::make_unique<BufferedRows>(columns, std::exchange(fields, ResultText())));
                        inPart = false;
                    }
                }
                drainResults(stmt, nullptr);
            } catch (const SqlError &error) {
                // What the taker of a part throws is its own.
                if (inPart)
                    throw;
                // Nothing read yet: the open itself failed, and the session
                // may still reopen it. Rows already read go to the caller,
                // followed by the failure; reopening then would repeat them.
                // A row that failed half-way is not one of them.
                fields.truncate(fields.fieldCount() - fields.fieldCount() % count);
                if (fields.fieldCount() == 0 && !partHanded)
                    throw;
                part(std::make_unique<BufferedRows>(std::move(columns), std::move(fields), classified(error)));
                return;
            }
            break;
        }
        rc = SQLMoreResults(stmt);
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
            statement.fail(QStringLiteral("The statement failed."));
    }
    part(std::make_unique<BufferedRows>(std::move(columns), std::move(fields)));
}

} // namespace qmr
