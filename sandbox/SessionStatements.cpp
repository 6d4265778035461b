#include "sandbox/Session.h"

#include "sandbox/ResultSet.h"
#include "sandbox/ServerState.h"
#include "sandbox/SqlServerErrors.h"

#include <QRegularExpression>
#include <QTime>
#include <QVariant>
#include <sqlite3.h>

// One statement of a batch: the T-SQL the sandbox answers itself (USE, transactions, SET, IF
// @@TRANCOUNT, PRINT, WAITFOR, RAISERROR, CREATE DATABASE) and everything else translated to
// SQLite and run there.

namespace qmr::sandbox {

namespace {

QString firstWord(const QVector<Token> &tokens, int first, int last)
{
    return first < last && tokens[first].kind == Token::Word ? tokens[first].text.toUpper() : QString();
}

} // namespace

// Statements the sandbox answers itself come first; everything else is translated to SQLite.
// Outcome::Abort ends the batch after this statement (as a batch-aborting error on SQL Server),
// Continue goes on with the next statement.
Session::Outcome Session::runStatement(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out,
                                       const QHash<QString, QString> &parameters)
{
    const QString kw = firstWord(tokens, r.first, r.last);
    const QString second = firstWord(tokens, r.first + 1, r.last);
    auto unsupported = [&](const QString &what) {
        error(out, 50000, 16, QStringLiteral("The sandbox server does not support %1.").arg(what));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    };
    if (kw == QLatin1String("USE")) {
        if (r.first + 1 >= r.last || !tokens[r.first + 1].isIdent()) {
            error(out, 102, 15, QStringLiteral("Incorrect syntax near 'USE'."));
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
        return useDatabase(tokens[r.first + 1].text, out);
    }
    if (kw == QLatin1String("BEGIN")) {
        if (second == QLatin1String("TRAN") || second == QLatin1String("TRANSACTION") || second == QLatin1String("DISTRIBUTED"))
            return beginTran(out);
        return unsupported(QStringLiteral("BEGIN ... END blocks"));
    }
    if (kw == QLatin1String("COMMIT") || kw == QLatin1String("ROLLBACK"))
        return endTran(kw == QLatin1String("COMMIT"), out, true);
    if (kw == QLatin1String("SAVE")) {
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("SET")) {
        if (r.first + 1 < r.last && tokens[r.first + 1].kind == Token::Variable)
            return unsupported(QStringLiteral("variables"));
        if (second == QLatin1String("IDENTITY_INSERT"))
            return setIdentityInsert(tokens, r, out);
        if (second == QLatin1String("NOCOUNT"))
            nocount_ = firstWord(tokens, r.first + 2, r.last) == QLatin1String("ON");
        // Session options (ANSI_*, TEXTSIZE, ISOLATION LEVEL, ...) are accepted and have no effect.
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("IF")) {
        // The one conditional that clients send: IF @@TRANCOUNT > 0 COMMIT|ROLLBACK ...
        if (r.last - r.first > 4 && tokens[r.first + 1].kind == Token::SysVar
            && tokens[r.first + 1].text.compare(QLatin1String("@@TRANCOUNT"), Qt::CaseInsensitive) == 0
            && tokens[r.first + 2].text == QLatin1String(">") && tokens[r.first + 3].text == QLatin1String("0")) {
            if (tranCount_ == 0) {
                done(out, 0, 0, 0);
                return Outcome::Continue;
            }
            StatementRange inner = r;
            inner.first = r.first + 4;
            return runStatement(tokens, inner, out, parameters);
        }
        return unsupported(QStringLiteral("IF statements"));
    }
    if (kw == QLatin1String("PRINT")) {
        QString text;
        for (int i = r.first + 1; i < r.last; ++i)
            if (tokens[i].kind == Token::String || tokens[i].kind == Token::Number)
                text += tokens[i].text;
        out.message(false, 0, 1, 0, text);
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("WAITFOR")) {
        if (second != QLatin1String("DELAY") || r.first + 2 >= r.last || tokens[r.first + 2].kind != Token::String)
            return unsupported(QStringLiteral("this WAITFOR form"));
        const QTime t = QTime::fromString(tokens[r.first + 2].text, QStringLiteral("HH:mm:ss"));
        const QTime t2 = t.isValid() ? t : QTime::fromString(tokens[r.first + 2].text, QStringLiteral("HH:mm:ss.zzz"));
        if (!t2.isValid())
            return unsupported(QStringLiteral("this WAITFOR time"));
        if (!waitCancellable(t2.msecsSinceStartOfDay()))
            return Outcome::Abort;
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (kw == QLatin1String("DECLARE"))
        return unsupported(QStringLiteral("variables"));
    if (kw == QLatin1String("RAISERROR"))
        return raiseError(tokens, r, out, parameters);
    if (kw == QLatin1String("EXEC") || kw == QLatin1String("EXECUTE")) {
        const QString proc = r.first + 1 < r.last ? tokens[r.first + 1].text : QString();
        error(out, 2812, 16, QStringLiteral("Could not find stored procedure '%1'.").arg(proc), 62);
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    if (kw == QLatin1String("CREATE") && second == QLatin1String("DATABASE")) {
        if (r.first + 2 >= r.last || !tokens[r.first + 2].isIdent())
            return unsupported(QStringLiteral("this CREATE DATABASE form"));
        QString why;
        if (!state_.createDatabase(tokens[r.first + 2].text, &why)) {
            error(out, 1801, 16, why);
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if ((kw == QLatin1String("DROP") || kw == QLatin1String("ALTER")) && second == QLatin1String("DATABASE"))
        return unsupported(QStringLiteral("DROP/ALTER DATABASE"));
    return runSql(tokens, r.first, r.last, out, parameters);
}

// RAISERROR(message | number, severity, state [, argument ...]) [WITH ...]. Severity 10 and below is
// an informational message; above it an error that ends only this statement, as on SQL Server.
Session::Outcome Session::raiseError(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out,
                                     const QHash<QString, QString> &parameters)
{
    auto syntax = [&]() {
        error(out, 102, 15, QStringLiteral("Incorrect syntax near 'RAISERROR'."));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    };
    int i = r.first + 1;
    if (i >= r.last || tokens[i].kind != Token::LParen)
        return syntax();
    ++i;
    QVector<QVariant> values;
    bool closed = false;
    while (i < r.last && !closed) {
        const bool negative = tokens[i].kind == Token::Op && tokens[i].text == QLatin1String("-");
        if (negative && ++i >= r.last)
            return syntax();
        const Token &t = tokens[i];
        if (t.kind == Token::Number) {
            bool ok = false;
            const qint64 n = t.text.toLongLong(&ok);
            values << (ok ? QVariant(negative ? -n : n) : QVariant(t.text));
        } else if (t.kind == Token::String) {
            values << QVariant(t.text);
        } else if (t.kind == Token::Variable && parameters.contains(t.text.toLower())) {
            // a bound parameter arrives as an SQLite literal: 'text', a number or NULL
            const QString literal = parameters.value(t.text.toLower());
            if (literal.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                values << QVariant();
            else if (literal.startsWith(QLatin1Char('\'')))
                values << QVariant(literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
            else
                values << QVariant(literal.toLongLong());
        } else {
            return syntax();
        }
        ++i;
        if (i < r.last && tokens[i].kind == Token::RParen)
            closed = true;
        else if (i >= r.last || tokens[i].kind != Token::Comma)
            return syntax();
        ++i;
    }
    if (!closed || values.size() < 3)
        return syntax();
    int severity = qBound(0, values[1].toInt(), 25);
    const int state = qBound(0, values[2].toInt(), 255);
    int number = 50000;
    QString text;
    if (values[0].typeId() == QMetaType::QString) {
        text = formatRaiseError(values[0].toString(), values.mid(3));
    } else {
        // There is no sys.messages here, so every message number is unknown.
        text = QStringLiteral("Error %1, severity %2, state %3 was raised, but no message with that error number was found "
                              "in sys.messages. If error is larger than 50000, make sure the user-defined message is added "
                              "using sp_addmessage.")
                   .arg(values[0].toLongLong())
                   .arg(severity)
                   .arg(state);
        number = 18054;
        severity = 16;
    }
    if (severity <= 10) {
        out.message(false, number, uint8_t(state), uint8_t(severity), text);
        done(out, 0, 0, 0);
    } else {
        error(out, number, severity, text, state);
        done(out, done::Error, 0, 0);
    }
    return Outcome::Continue;
}

// SET IDENTITY_INSERT [db.][dbo.]table ON | OFF, remembered per connection as on SQL Server.
Session::Outcome Session::setIdentityInsert(const QVector<Token> &tokens, const StatementRange &r, TdsWriter &out)
{
    const QString onOff = r.last - 1 > r.first ? tokens[r.last - 1].text.toUpper() : QString();
    const int nameAt = r.last - 2;
    if ((onOff != QLatin1String("ON") && onOff != QLatin1String("OFF")) || nameAt <= r.first + 1 || !tokens[nameAt].isIdent()) {
        error(out, 102, 15, QStringLiteral("Incorrect syntax near 'IDENTITY_INSERT'."));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    const QString table = tokens[nameAt].text;
    if (!tableHasIdentity(db_, table)) {
        error(out, 8106, 16, QStringLiteral("Table '%1' does not have the identity property. Cannot perform SET operation.").arg(table));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    if (onOff == QLatin1String("ON"))
        identity_.insertOn.insert(table.toLower());
    else
        identity_.insertOn.remove(table.toLower());
    done(out, 0, 0, 0);
    return Outcome::Continue;
}

// USE db: a new SQLite connection to that database's file. A transaction that has written data
// cannot follow (SQLite transactions are per file), which SQL Server would allow.
Session::Outcome Session::useDatabase(const QString &name, TdsWriter &out)
{
    const QString stored = state_.resolveDatabase(name);
    if (stored.isEmpty()) {
        error(out, 911, 16, QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(name));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    if (sqliteTxn_) {
        error(out, 50000, 16, QStringLiteral("The sandbox server cannot change the database inside a transaction that has written data."));
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    QString why;
    sqlite3 *db = state_.open(stored, &why);
    if (!db) {
        error(out, 50000, 16, why);
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    closeDatabase();
    db_ = db;
    adoptDatabase(db_);
    const QString old = database_;
    database_ = stored;
    out.envChange(1, database_, old);
    out.message(false, 5701, 1, 0, QStringLiteral("Changed database context to '%1'.").arg(database_));
    done(out, 0, 0, 0);
    return Outcome::Continue;
}

// BEGIN TRAN only counts; the SQLite transaction starts at the first write (ensureWriteTransaction)
// so that reads before it see the latest committed rows, as under READ COMMITTED.
Session::Outcome Session::beginTran(TdsWriter &out, bool withDone)
{
    if (++tranCount_ == 1) {
        tranId_ = (uint64_t(uint32_t(spid_)) << 32) | ++tranSeq_;
        out.envChangeBytes(8, descriptor(), QByteArray());
    }
    if (withDone)
        done(out, 0, 0, 0);
    return Outcome::Continue;
}

// COMMIT/ROLLBACK: a nested COMMIT only counts down, as on SQL Server; ROLLBACK ends every level.
// Without a transaction T-SQL gets SQL Server's 3902/3903, a transaction-manager request nothing.
Session::Outcome Session::endTran(bool commit, TdsWriter &out, bool fromTsql, bool withDone)
{
    if (tranCount_ == 0) {
        if (fromTsql) {
            error(out, commit ? 3902 : 3903, 16,
                  commit ? QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")
                         : QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."));
            done(out, done::Error, 0, 0);
        }
        return Outcome::Continue;
    }
    if (commit && tranCount_ > 1) {
        --tranCount_;
        done(out, 0, 0, 0);
        return Outcome::Continue;
    }
    if (sqliteTxn_) {
        char *msg = nullptr;
        const int rc = sqlite3_exec(db_, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, &msg);
        const QString text = msg ? QString::fromUtf8(msg) : QString();
        sqlite3_free(msg);
        if (rc != SQLITE_OK && commit) {
            const MappedError e = mapSqliteError(sqlite3_extended_errcode(db_), text, database_);
            error(out, e.number, e.cls, e.text, e.state);
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
        sqliteTxn_ = false;
    }
    const QByteArray old = descriptor();
    tranCount_ = 0;
    out.envChangeBytes(commit ? 9 : 10, QByteArray(), old);
    if (withDone)
        done(out, 0, 0, 0);
    return Outcome::Continue;
}

// BEGIN IMMEDIATE takes SQLite's write lock now, so that a conflicting writer waits (busy time-out)
// instead of failing at commit.
bool Session::ensureWriteTransaction(QString *why)
{
    if (tranCount_ == 0 || sqliteTxn_)
        return true;
    char *msg = nullptr;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        *why = msg ? QString::fromUtf8(msg) : QStringLiteral("cannot start a transaction");
        sqlite3_free(msg);
        return false;
    }
    sqliteTxn_ = true;
    return true;
}

// A statement naming another database (db.dbo.table) reaches it by attaching its file under the
// database's name; translated names use that name as the schema.
bool Session::attach(const QString &database, QString *why)
{
    if (attached_.contains(database.toLower()))
        return true;
    const QString stored = state_.resolveDatabase(database);
    if (stored.isEmpty()) {
        *why = QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(database);
        return false;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS \"%1\"").arg(QString(database).replace(QLatin1Char('"'), QStringLiteral("\"\""))).toUtf8();
    int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray path = state_.databasePath(stored).toUtf8();
        sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    attached_.insert(database.toLower());
    return true;
}

namespace {

// The table an INSERT names ("INSERT [INTO] [db.][schema.]table") and the token right after its
// name; `after` is -1 for any other statement.
struct InsertTarget {
    int after = -1;
    QString table;
};

InsertTarget insertTarget(const QVector<Token> &tokens, int first, int last)
{
    int i = first;
    if (i >= last || !tokens[i].isWord("INSERT"))
        return {};
    if (++i < last && tokens[i].isWord("INTO"))
        ++i;
    if (i >= last || !tokens[i].isIdent())
        return {};
    InsertTarget target;
    target.table = tokens[i++].text;
    while (i < last && tokens[i].kind == Token::Dot) {
        ++i;
        if (i < last && tokens[i].isIdent())
            target.table = tokens[i++].text;
    }
    target.after = i;
    return target;
}

// A table's columns in their order, its identity column left out.
QStringList columnsBesideIdentity(sqlite3 *db, const QString &table)
{
    QStringList columns;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM pragma_table_info(?1) WHERE name NOT IN "
                           "(SELECT col FROM __qmr_identity WHERE tbl = ?1 COLLATE NOCASE) COLLATE NOCASE ORDER BY cid",
                           -1, &st, nullptr)
        == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return columns;
}

Token madeToken(Token::Kind kind, const QString &text, int at)
{
    Token t;
    t.kind = kind;
    t.text = text;
    t.space = kind != Token::Comma && kind != Token::RParen;
    t.begin = t.end = at;
    return t;
}

} // namespace

// Translates one statement and runs the SQLite statements it became. A statement that returns rows
// answers with a result set (see sendRows); one without them answers with its row count. SQLite's errors become SQL Server's numbers;
// the ones SQL Server treats as ending only the statement let the batch go on.
Session::Outcome Session::runSql(const QVector<Token> &tokens, int first, int last, TdsWriter &out,
                                 const QHash<QString, QString> &parameters)
{
    TranslateContext ctx;
    ctx.spid = spid_;
    ctx.tranCount = tranCount_;
    ctx.database = database_;
    ctx.parameters = parameters;

    // INSERT without a column list: SQL Server fills every column but the identity one, which
    // numbers itself; SQLite would count the identity column too and refuse the row. "INTO" is
    // optional in T-SQL, not in SQLite.
    const InsertTarget target = insertTarget(tokens, first, last);
    const bool targetHasIdentity = target.after >= 0 && db_ && tableHasIdentity(db_, target.table);
    const bool listMissing = targetHasIdentity && target.after < last && tokens[target.after].kind != Token::LParen
        && !tokens[target.after].isWord("DEFAULT");
    const bool intoMissing = target.after >= 0 && !tokens[first + 1].isWord("INTO");
    QVector<Token> withColumns;
    if (listMissing && identity_.insertOn.contains(target.table.toLower())) {
        error(out, 8101, 16,
              QStringLiteral("An explicit value for the identity column in table '%1' can only be specified when a "
                             "column list is used and IDENTITY_INSERT is ON.")
                  .arg(target.table));
        done(out, done::Error, curcmd::Insert, 0);
        return Outcome::Abort;
    }
    if (listMissing || intoMissing) {
        withColumns << tokens[first];
        if (intoMissing)
            withColumns << madeToken(Token::Word, QStringLiteral("INTO"), tokens[first].end);
        withColumns << tokens.mid(first + 1, target.after - first - 1);
        if (listMissing) {
            const int at = target.after < last ? tokens[target.after].begin : tokens[last - 1].end;
            withColumns << madeToken(Token::LParen, QStringLiteral("("), at);
            const QStringList columns = columnsBesideIdentity(db_, target.table);
            for (qsizetype c = 0; c < columns.size(); ++c) {
                if (c > 0)
                    withColumns << madeToken(Token::Comma, QStringLiteral(","), at);
                withColumns << madeToken(Token::QuotedId, columns[c], at);
            }
            withColumns << madeToken(Token::RParen, QStringLiteral(")"), at);
        }
        withColumns << tokens.mid(target.after, last - target.after);
    }
    Translation t = withColumns.isEmpty() ? translateStatement(tokens, first, last, ctx)
                                          : translateStatement(withColumns, 0, int(withColumns.size()), ctx);
    if (t.failure.number != 0) {
        error(out, t.failure.number, t.failure.cls, t.failure.text);
        done(out, done::Error, 0, 0);
        return Outcome::Abort;
    }
    for (const QString &db : t.attach) {
        QString why;
        if (!attach(db, &why)) {
            error(out, 911, 16, why);
            done(out, done::Error, 0, 0);
            return Outcome::Abort;
        }
    }
    const QString kw = firstWord(tokens, first, last);
    const uint16_t cmd = kw == QLatin1String("SELECT") || kw == QLatin1String("WITH") ? curcmd::Select
        : kw == QLatin1String("INSERT")                                               ? curcmd::Insert
        : kw == QLatin1String("UPDATE")                                               ? curcmd::Update
        : kw == QLatin1String("DELETE")                                               ? curcmd::Delete
                                                                                      : curcmd::None;
    const QByteArray sql = t.sql.toUtf8();
    t.sql.clear(); // a long statement's text is held once less while it runs
    const char *tail = sql.constData();
    const char *end = tail + sql.size();
    auto fail = [&](int rc, const QString &msg) {
        if ((rc & 0xFF) == SQLITE_INTERRUPT && attention_)
            return Outcome::Abort;
        MappedError e = mapSqliteError(rc, msg, database_);
        if (kw == QLatin1String("DROP") && (e.number == 208 || msg.startsWith(QLatin1String("no such view:")))) {
            // SQL Server names the failed DROP rather than the missing object, and goes on with the batch.
            const bool view = firstWord(tokens, first + 1, last) == QLatin1String("VIEW");
            e.number = 3701;
            e.cls = 11;
            e.state = 5;
            e.text = QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not have permission.")
                         .arg(view ? QStringLiteral("view") : QStringLiteral("table"),
                              msg.section(QLatin1Char(':'), 1).trimmed().remove(QRegularExpression(QStringLiteral("^main\\."))));
            e.statementOnly = true;
        }
        error(out, e.number, e.cls, e.text, e.state);
        done(out, done::Error, cmd, 0);
        return e.statementOnly ? Outcome::Continue : Outcome::Abort;
    };
    while (tail < end) {
        sqlite3_stmt *st = nullptr;
        const char *next = nullptr;
        int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &st, &next);
        if (rc != SQLITE_OK)
            return fail(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
        if (!st && next == tail) {
            // SQLite stops at a NUL character without moving on; SQL Server
            // rejects such text as a syntax error, and so does the sandbox
            // (looping here would hang the session).
            error(out, 102, 15, QStringLiteral("Incorrect syntax near ''."), 1);
            done(out, done::Error, cmd, 0);
            return Outcome::Abort;
        }
        tail = next;
        if (!st)
            continue;
        if (!sqlite3_stmt_readonly(st)) {
            QString why;
            if (!ensureWriteTransaction(&why)) {
                const int code = sqlite3_extended_errcode(db_);
                sqlite3_finalize(st);
                return fail(code, why);
            }
        }
        if (sqlite3_column_count(st) > 0) {
            Outcome o = Outcome::Continue;
            if (!sendRows(st, selectListCastTypes(tokens, first, last), cmd, out, fail, o)) {
                sqlite3_finalize(st);
                return o;
            }
        } else {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                const int code = sqlite3_extended_errcode(db_);
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
                sqlite3_finalize(st);
                return fail(code, msg);
            }
            if (!t.identity.isEmpty()) {
                for (const IdentityColumn &c : t.identity) {
                    char *msg = nullptr;
                    const int code = sqlite3_exec(db_, identitySetupSql(c).toUtf8().constData(), nullptr, nullptr, &msg);
                    const QString why = msg ? QString::fromUtf8(msg) : QString();
                    sqlite3_free(msg);
                    if (code != SQLITE_OK) {
                        sqlite3_finalize(st);
                        return fail(sqlite3_extended_errcode(db_), why);
                    }
                }
            }
            // An INSERT into a table without an identity column leaves @@IDENTITY NULL, as on
            // SQL Server.
            if (target.after >= 0 && !targetHasIdentity)
                identity_.last.reset();
            const bool dml = cmd == curcmd::Insert || cmd == curcmd::Update || cmd == curcmd::Delete;
            done(out, dml && !nocount_ ? done::Count : 0, cmd, dml ? uint64_t(sqlite3_changes64(db_)) : 0);
        }
        sqlite3_finalize(st);
    }
    return Outcome::Continue;
}

} // namespace qmr::sandbox
