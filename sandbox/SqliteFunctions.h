#pragma once
// SQL Server built-ins that the translated statements call (tsql_add, tsql_text, tsql_str, ...),
// registered on every SQLite connection of the sandbox. A failing conversion reports SQL Server's
// error number by starting its message with "#<number>#".

struct sqlite3;

namespace qmr::sandbox {

// Returns SQLITE_OK or the first registration error.
int registerTsqlFunctions(sqlite3 *db);

} // namespace qmr::sandbox
