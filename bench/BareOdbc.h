#pragma once
// The baseline every database figure is held against: the plain ODBC calls a
// C program makes for the same connects and statements, reading every field
// as wide text into one stack buffer and keeping nothing.

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>
#include <string_view>

namespace qmr::bench {

class BareOdbc {
public:
    BareOdbc();
    ~BareOdbc();
    BareOdbc(const BareOdbc &) = delete;
    BareOdbc &operator=(const BareOdbc &) = delete;

    // Connects with a complete connection string (UTF-16); false on failure.
    // With autoCommit false the connection runs in manual-commit mode, as the
    // console's company session does, and disconnect() rolls back first.
    bool connect(const std::u16string &connectionString, bool autoCommit = true);
    void disconnect();
    // Runs `sql` and reads every field of every row as wide text; returns the
    // rows read, -1 on failure.
    long fetchAll(const std::u16string &sql);
    // Runs `sql` and hands each row's fields, read as wide text, to `row`
    // (the views hold only during the call; a NULL is a null view); returns
    // the rows read, -1 on failure.
    using RowSink = std::function<void(const std::u16string_view *fields, int count)>;
    long fetchEach(const std::u16string &sql, const RowSink &row);

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    bool autoCommit_ = true;
};

} // namespace qmr::bench
