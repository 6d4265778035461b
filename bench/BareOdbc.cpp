/*
 * Runs a single ODBC environment with at most one connection, reading every field as wide text and
 * discarding it. The constructor allocates the environment and requests ODBC 3 behaviour.
 * connect() first drops any earlier connection, then sets the log-in time-out and packet size and
 * logs in. fetchAll and fetchEach each allocate a statement handle, fetch every row, drain any
 * further result sets and free the handle. Both return -1 when the handle or the execute fails.
 */
#include "BareOdbc.h"

#include <algorithm>

namespace qmr::bench {

namespace {
// Reinterprets char16_t as SQLWCHAR, which assumes 16-bit SQLWCHAR; the pointer is valid only
// while `text` lives.
SQLWCHAR *wide(const std::u16string &text)
{
    return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(text.c_str()));
}
} // namespace

BareOdbc::BareOdbc()
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

BareOdbc::~BareOdbc()
{
    disconnect();
    if (env_)
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool BareOdbc::connect(const std::u16string &connectionString, bool autoCommit)
{
    // Reconnecting rolls back and drops the previous connection first, as disconnect() does.
    disconnect();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_)))
        return false;
    // The same attributes the console sets, so that both log in alike.
    SQLSetConnectAttrW(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(15)), SQL_IS_UINTEGER);
    SQLSetConnectAttrW(dbc_, SQL_ATTR_PACKET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(4096)), SQL_IS_UINTEGER);
    // Remembered so disconnect() knows to roll back; the attribute is set before the log-in.
    autoCommit_ = autoCommit;
    if (!autoCommit)
        SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                           SQL_IS_UINTEGER);
    // On failure dbc_ stays allocated; the next disconnect() or the destructor frees it.
    connected_ = SQL_SUCCEEDED(SQLDriverConnectW(dbc_, nullptr, wide(connectionString), SQL_NTS, nullptr, 0,
                                                 nullptr, SQL_DRIVER_NOPROMPT));
    return connected_;
}

void BareOdbc::disconnect()
{
    if (connected_) {
        if (!autoCommit_)
            SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
    }
    // Freed even when the log-in failed and connected_ is false.
    if (dbc_)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
    connected_ = false;
}

long BareOdbc::fetchAll(const std::u16string &sql)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt)))
        return -1;
    long rows = -1;
    // The length is passed in code units of `sql`, so no terminator is relied on.
    if (SQL_SUCCEEDED(SQLExecDirectW(stmt, wide(sql), SQLINTEGER(sql.size())))) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        // One buffer is reused for every field, so longer values are simply cut short.
        SQLWCHAR buffer[1024];
        rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLLEN indicator = 0;
                SQLGetData(stmt, c, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
            }
            ++rows;
        }
        // Drains any remaining result sets so the statement is finished before its handle is
        // freed.
        while (SQL_SUCCEEDED(SQLMoreResults(stmt))) {
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

long BareOdbc::fetchEach(const std::u16string &sql, const RowSink &row)
{
    constexpr int MaxColumns = 8;
    constexpr SQLLEN Units = 1024;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt)))
        return -1;
    long rows = -1;
    if (SQL_SUCCEEDED(SQLExecDirectW(stmt, wide(sql), SQLINTEGER(sql.size())))) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        // Only the first eight columns are read, and the row sink receives this clamped count.
        if (columns > MaxColumns)
            columns = MaxColumns;
        // Static buffers are shared by every call and every instance, which is why the views hold
        // only during the sink call.
        static SQLWCHAR buffers[MaxColumns][Units];
        std::u16string_view fields[MaxColumns];
        rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLLEN indicator = 0;
                SQLGetData(stmt, c, SQL_C_WCHAR, buffers[c - 1], sizeof buffers[c - 1], &indicator);
                const auto *text = reinterpret_cast<const char16_t *>(buffers[c - 1]);
                // The indicator counts bytes, so halving it gives UTF-16 units, capped at 1023
                // because the last unit holds the terminator: 3000 bytes becomes 1500 units, cut
                // to 1023.
                fields[c - 1] = indicator == SQL_NULL_DATA
                    ? std::u16string_view()
                    : std::u16string_view(text, size_t(std::min<SQLLEN>(indicator / 2, Units - 1)));
            }
            row(fields, columns);
            ++rows;
        }
        while (SQL_SUCCEEDED(SQLMoreResults(stmt))) {
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

} // namespace qmr::bench
