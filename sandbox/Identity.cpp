/*
 * Emulates SQL Server IDENTITY columns over SQLite. registerIdentityFunctions installs four SQL
 * functions that read and write one IdentityState per connection. identitySetupSql generates a
 * table's bookkeeping row and three triggers, and tableHasIdentity looks for the table's numbering
 * trigger. The triggers ask qmr_identity_insert whether explicit values are allowed, and report
 * each value given or generated to qmr_identity_used, which is what qmr_scope_identity and
 * qmr_last_identity then return. An insert into such a table therefore needs the functions
 * registered on the connection that does it.
 */
#include "sandbox/Identity.h"

#include <sqlite3.h>

namespace qmr::sandbox {

namespace {

// Returns the state pointer given at registration, which may be null.
IdentityState *stateOf(sqlite3_context *ctx) { return static_cast<IdentityState *>(sqlite3_user_data(ctx)); }

void resultOptional(sqlite3_context *ctx, const std::optional<qint64> &v)
{
    if (v)
        sqlite3_result_int64(ctx, *v);
    else
        sqlite3_result_null(ctx);
}

// Doubles embedded double quotes, so my"t becomes "my""t"; quotedText does the same with single
// quotes.
QString quotedName(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }
QString quotedText(const QString &text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

} // namespace

int registerIdentityFunctions(sqlite3 *db, IdentityState *state)
{
    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Fn fns[] = {
        {"qmr_identity_insert", 1,
         [](sqlite3_context *ctx, int, sqlite3_value **argv) {
             const IdentityState *s = stateOf(ctx);
             const auto *name = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
             // The table name is lower-cased to match insertOn. A NULL argument or a missing state
             // gives 0, so the explicit-value trigger raises.
             sqlite3_result_int(ctx, s && name && s->insertOn.contains(QString::fromUtf8(name).toLower()) ? 1 : 0);
         }},
        {"qmr_identity_used", 1,
         [](sqlite3_context *ctx, int, sqlite3_value **argv) {
             // A NULL value is ignored; otherwise both SCOPE_IDENTITY and @@IDENTITY take it. The
             // function returns NULL so that it can sit in a trigger's SELECT.
             if (IdentityState *s = stateOf(ctx); s && sqlite3_value_type(argv[0]) != SQLITE_NULL)
                 s->scope = s->last = sqlite3_value_int64(argv[0]);
             sqlite3_result_null(ctx);
         }},
        {"qmr_scope_identity", 0,
         [](sqlite3_context *ctx, int, sqlite3_value **) {
             const IdentityState *s = stateOf(ctx);
             resultOptional(ctx, s ? s->scope : std::nullopt);
         }},
        {"qmr_last_identity", 0,
         [](sqlite3_context *ctx, int, sqlite3_value **) {
             const IdentityState *s = stateOf(ctx);
             resultOptional(ctx, s ? s->last : std::nullopt);
         }},
    };
    for (const Fn &f : fns) {
        // Every function gets the same state as user data and no destructor, so the caller keeps
        // ownership. The loop stops at the first registration that fails, and the ones registered
        // before it stay.
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8, state, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

QString identitySetupSql(const IdentityColumn &c)
{
    // key is the table name as a text literal, matched against tbl; table and column are quoted
    // identifiers for the trigger bodies.
    const QString table = quotedName(c.table), column = quotedName(c.column), key = quotedText(c.table);
    const QString base = QStringLiteral("__qmr_identity_") + c.table;
    QString sql;
    sql += QStringLiteral("CREATE TABLE IF NOT EXISTS __qmr_identity (tbl TEXT PRIMARY KEY COLLATE NOCASE, col TEXT NOT NULL, "
                          "seed INTEGER NOT NULL, incr INTEGER NOT NULL, last INTEGER);\n");
    // INSERT OR REPLACE resets last to NULL whenever a table is set up again, so its next
    // automatic row gets the seed. With seed 1 and increment 1, rows get 1, 2, 3.
    sql += QStringLiteral("INSERT OR REPLACE INTO __qmr_identity VALUES (%1, %2, %3, %4, NULL);\n")
               .arg(key, quotedText(c.column)).arg(c.seed).arg(c.increment);
    // An explicit value while IDENTITY_INSERT is off: SQL Server's error 544 (the "#544#" prefix is
    // how the sandbox's functions and triggers hand an error number to the session).
    sql += QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN NEW.%3 IS NOT NULL AND qmr_identity_insert(%4) = 0 "
                          "BEGIN SELECT RAISE(ABORT, %5); END;\n")
               .arg(quotedName(base + QStringLiteral("_explicit")), table, column, key,
                    quotedText(QStringLiteral("#544#Cannot insert explicit value for identity column in table '%1' when "
                                              "IDENTITY_INSERT is set to OFF.")
                                   .arg(c.table)));
    // No value: the next one from the seed and increment, written into the row just stored.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN "
                          "UPDATE __qmr_identity SET last = CASE WHEN last IS NULL THEN seed ELSE last + incr END WHERE tbl = %4; "
                          "UPDATE %2 SET %3 = (SELECT last FROM __qmr_identity WHERE tbl = %4) WHERE rowid = NEW.rowid; "
                          "SELECT qmr_identity_used((SELECT last FROM __qmr_identity WHERE tbl = %4)); END;\n")
               .arg(quotedName(base + QStringLiteral("_next")), table, column, key);
    // An explicit value under IDENTITY_INSERT ON moves the counter on when it lies beyond it, as
    // SQL Server does.
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NOT NULL BEGIN "
                          "UPDATE __qmr_identity SET last = NEW.%3 WHERE tbl = %4 AND (last IS NULL "
                          "OR (incr > 0 AND NEW.%3 > last) OR (incr < 0 AND NEW.%3 < last)); "
                          "SELECT qmr_identity_used(NEW.%3); END;\n")
               .arg(quotedName(base + QStringLiteral("_given")), table, column, key);
    // With increment 1 and last 5, an explicit 9 moves last to 9 and the next automatic row gets
    // 10, while an explicit 3 leaves last at 5.
    return sql;
}

bool tableHasIdentity(sqlite3 *db, const QString &table)
{
    // The numbering trigger goes with its table, so a table dropped and made again without an
    // identity column does not count, whatever bookkeeping row it left behind.
    sqlite3_stmt *st = nullptr;
    bool found = false;
    // Compared without case, like the tbl column; the trigger name is built from the table name as
    // given.
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?1 COLLATE NOCASE", -1, &st, nullptr)
        == SQLITE_OK) {
        const QByteArray name = (QStringLiteral("__qmr_identity_") + table + QStringLiteral("_next")).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // A failed prepare counts as no identity column.
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    // Runs even when prepare failed; sqlite3_finalize on a null statement does nothing.
    sqlite3_finalize(st);
    return found;
}

} // namespace qmr::sandbox
