#include "sandbox/Session.h"

#include "sandbox/ResultSet.h"

#include <sqlite3.h>

// The rows of a statement: kept whole and sent at once while they are few, sent as the client takes
// them when they are many.

namespace qmr::sandbox {

namespace {

// A result set is kept whole up to about this size; a larger one is read twice instead (see
// streamRows), so that no result holds more memory than this whatever its size.
constexpr qint64 KeptResultBytes = 1024 * 1024;

} // namespace

// Sends the result set of a statement that returns rows: COLMETADATA, the rows and its DONE.
// True when it went out whole; otherwise `outcome` says how the batch goes on (after a failure
// reported through `fail`, the rows=N fault, a cancel, a lost client).
bool Session::sendRows(sqlite3_stmt *st, const QStringList &castTypes, uint16_t cmd, TdsWriter &out,
                       const StepFailure &fail, Outcome &outcome)
{
    ResultSet rs(st, castTypes);
    int rc = rs.collect(st, KeptResultBytes);
    noteReplyBytes(out.size() + rs.heldBytes());
    if (rc == SQLITE_ROW && sqlite3_stmt_readonly(st))
        return streamRows(st, rs, cmd, out, fail, outcome);
    if (rc == SQLITE_ROW)
        rc = rs.collect(st); // a statement that writes may run only once: its rows are kept whole
    if (rc != SQLITE_DONE) {
        outcome = fail(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
        return false;
    }
    if (rowFault_) {
        // The rows=N fault: part of the result set, then the error that broke it off.
        const FaultRule f = *rowFault_;
        rowFault_.reset();
        const qint64 sent = qMin<qint64>(f.rows, rs.rowCount());
        rs.encode(out, sent);
        error(out, f.number, 16, f.message);
        done(out, uint16_t(done::Error | (nocount_ ? 0 : done::Count)), cmd, uint64_t(sent));
        outcome = Outcome::Abort;
        return false;
    }
    rs.encode(out);
    done(out, nocount_ ? 0 : done::Count, cmd, uint64_t(rs.rowCount()));
    return true;
}

// A result set too large to keep, read twice inside one read transaction so that both passes see
// the same rows: the first only notes what the column types are chosen from, the second sends each
// row as it is read, a part at a time as the client's socket takes it. Meanwhile the client may
// cancel, and the rows=N fault still cuts the rows off where it says.
bool Session::streamRows(sqlite3_stmt *st, ResultSet &rs, uint16_t cmd, TdsWriter &out, const StepFailure &fail,
                         Outcome &outcome)
{
    rs.restart();
    sqlite3_reset(st);
    noteReplyBytes(out.size());
    if (sqlite3_exec(db_, "SAVEPOINT qmr_rows", nullptr, nullptr, nullptr) != SQLITE_OK) {
        outcome = fail(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
        return false;
    }
    std::optional<FaultRule> cut;
    std::swap(cut, rowFault_);
    int rc = rs.survey(st);
    qint64 sent = 0;
    bool fits = true, lost = false;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(st);
        rs.encodeColumns(out);
        while (!(cut && sent >= cut->rows) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!(fits = rs.encodeRow(out, st)))
                break;
            ++sent;
            if (!flushReply(out)) {
                lost = true;
                break;
            }
            if (attention_)
                break;
        }
    }
    const int code = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(st);
    sqlite3_exec(db_, "RELEASE qmr_rows", nullptr, nullptr, nullptr);
    outcome = Outcome::Abort;
    if (lost) {
        outcome = Outcome::Drop;
    } else if (attention_) {
        // the cancel's answer closes what was sent
    } else if (!fits) {
        error(out, 50000, 16,
              QStringLiteral("The sandbox server cannot send this result set: a value changed between the two reads "
                             "it makes of a large result."));
        done(out, done::Error, cmd, 0);
    } else if (cut && (rc == SQLITE_DONE || rc == SQLITE_ROW)) {
        error(out, cut->number, 16, cut->message);
        done(out, uint16_t(done::Error | (nocount_ ? 0 : done::Count)), cmd, uint64_t(sent));
    } else if (rc != SQLITE_DONE) {
        outcome = fail(code, message);
    } else {
        done(out, nocount_ ? 0 : done::Count, cmd, uint64_t(sent));
        return true;
    }
    return false;
}

} // namespace qmr::sandbox
