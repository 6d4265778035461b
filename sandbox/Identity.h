#pragma once
// IDENTITY columns over SQLite. SQLite numbers only its own row id, so a T-SQL identity column is
// kept as a plain column, and triggers created with the table number new rows from the seed and
// increment stored in the database's "__qmr_identity" table. What is per connection in SQL Server
// (IDENTITY_INSERT, SCOPE_IDENTITY(), @@IDENTITY) lives in the session and reaches the triggers
// through SQLite functions registered on the session's connection.

#include "sandbox/SqlTranslator.h"

#include <QSet>
#include <QString>
#include <optional>

struct sqlite3;

namespace qmr::sandbox {

struct IdentityState {
    QSet<QString> insertOn;      // lower-case tables with SET IDENTITY_INSERT ... ON
    std::optional<qint64> scope; // SCOPE_IDENTITY(): last value in the current request
    std::optional<qint64> last;  // @@IDENTITY: last value on the connection
};

// Registers qmr_identity_insert, qmr_identity_used, qmr_scope_identity and qmr_last_identity on db.
// Without a state (connections that belong to no session) explicit values are refused and the
// identity functions return NULL. The state must outlive the connection's use of it.
int registerIdentityFunctions(sqlite3 *db, IdentityState *state);

// The statements that give a freshly created table its identity column (bookkeeping row and
// triggers), as one SQLite script.
QString identitySetupSql(const IdentityColumn &column);

// Whether the table (as named in T-SQL) has an identity column in db.
bool tableHasIdentity(sqlite3 *db, const QString &table);

} // namespace qmr::sandbox
