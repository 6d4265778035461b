#include "sandbox/Session.h"

#include "sandbox/RpcRequest.h"
#include "sandbox/ServerState.h"
#include "sandbox/WireRead.h"

#include <cstdio>

// The requests of a logged-in client: SQL batches, transaction-manager requests and remote
// procedure calls. Each is answered with exactly one reply message (plus the separate
// acknowledgement when the client cancelled it).

namespace qmr::sandbox {

// SQL_BATCH: ALL_HEADERS, then the T-SQL text in UTF-16. The answer is one message with a DONE per
// statement; an empty batch still gets one DONE, as from SQL Server.
bool Session::handleBatch(Message &m)
{
    int pos = 0;
    if (!skipAllHeaders(m.payload, pos) || (m.payload.size() - pos) % 2 != 0)
        return false;
    const QString sql = ucs2At(m.payload, pos, int((m.payload.size() - pos) / 2));
    m.payload = QByteArray(); // the text takes its place (and its share of the budget)
    TdsWriter out(version_);
    identity_.scope.reset();
    if (!runBatch(sql, out) || closed_)
        return false;
    if (attention_)
        return answerCancelled(out);
    if (!out.endsWithDone()) {
        out.done(xactBit(), 0, 0);
    }
    out.finishLastDone();
    return sendReply(out);
}

// Runs each statement of a batch in turn, after logging it and applying the first fault rule that
// matches it. Stops at an error that ends the batch, at ATTENTION, or when the link is dropped;
// returns false only when the connection must end. The batch is read a statement at a time, so
// that a batch of many statements holds the tokens of one; a batch that does not lex runs none of
// its statements, as SQL Server compiles a whole batch first.
bool Session::runBatch(const QString &sql, TdsWriter &out, const QHash<QString, QString> &parameters)
{
    Lexer check(sql, false);
    for (Token t; check.next(t);) {
    }
    if (check.failure().number != 0) {
        state_.logStatement(sql);
        error(out, check.failure().number, check.failure().cls, check.failure().text);
        done(out, done::Error, 0, 0);
        return true;
    }
    StatementReader reader(sql);
    QVector<Token> tokens;
    // A statement's working memory is counted, and waited for, as its tokens are read: before a
    // long literal is copied, and every 1024 tokens.
    const auto grow = [this](const QVector<Token> &so, qsizetype coming) {
        return chargeWork(statementWork(so) + statementWorkOfText(coming));
    };
    while (reader.next(tokens, grow)) {
        const QStringView text =
            QStringView(sql).sliced(tokens.first().begin, tokens.last().end - tokens.first().begin);
        state_.logStatement(text);
        if (options_.verbose)
            std::fprintf(stderr, "qmr-sandbox: spid %d: %s\n", spid_, qPrintable(text.toString().simplified()));
        if (!chargeWork(statementWork(tokens))) {
            if (!attention_ && !closed_)
                refuseForMemory(out);
            return !closed_;
        }
        if (const auto fault = state_.matchFault(text)) {
            if (fault->action == FaultRule::Drop) {
                closed_ = true;
                return false;
            }
            if (fault->action == FaultRule::Error) {
                error(out, fault->number, 16, fault->message);
                done(out, done::Error, 0, 0);
                return true;
            }
            if (fault->action == FaultRule::Rows)
                rowFault_ = fault;
            else if (!waitCancellable(fault->delayMs))
                return !closed_;
        }
        StatementRange r;
        r.last = int(tokens.size());
        const Outcome o = runStatement(tokens, r, out, parameters);
        rowFault_.reset();
        chargeWork(0);
        if (o == Outcome::Drop) {
            closed_ = true;
            return false;
        }
        if (o == Outcome::Abort || attention_ || closed_)
            break;
        // Many statements make a long reply too: it goes out as it grows.
        if (!flushReply(out))
            return false;
    }
    if (reader.stopped() && !attention_ && !closed_) {
        // A statement so long or of so many tokens that the memory for it is not to be had.
        if (!tokens.isEmpty())
            state_.logStatement(
                QStringView(sql).sliced(tokens.first().begin, tokens.last().end - tokens.first().begin));
        refuseForMemory(out);
    }
    return !closed_;
}

// Transaction-manager requests: FreeTDS ODBC (TDS 7.2+) begins, commits and rolls back this way
// instead of with T-SQL. Commit and rollback may ask for a new transaction at once (fBeginXact),
// which is how ODBC's manual-commit mode keeps one open. Save points and distributed transactions
// are not supported.
bool Session::handleTransactionManager(const Message &m)
{
    int pos = 0;
    if (!skipAllHeaders(m.payload, pos) || pos + 2 > m.payload.size())
        return false;
    const QByteArray &p = m.payload;
    const uint16_t request = le16(p, pos);
    pos += 2;
    auto readName = [&]() -> bool {
        if (pos >= p.size())
            return false;
        const int chars = uint8_t(p[pos]);
        pos += 1 + 2 * chars;
        return pos <= p.size();
    };
    TdsWriter out(version_);
    const QString what = request == 5 ? QStringLiteral("begin") : request == 7 ? QStringLiteral("commit")
        : request == 8                ? QStringLiteral("rollback")
                                      : QStringLiteral("other");
    if (const auto fault = state_.matchFault(QStringLiteral("@tm ") + what)) {
        if (fault->action == FaultRule::Drop)
            return false;
        if (fault->action == FaultRule::Delay)
            waitCancellable(fault->delayMs);
        if (fault->action == FaultRule::Error) {
            error(out, fault->number, 16, fault->message);
            out.done(done::Error | xactBit(), 0, 0);
            return sendReply(out);
        }
    }
    if (request == 5) { // BEGIN: isolation u8, name
        if (pos + 1 > p.size())
            return false;
        ++pos;
        if (!readName())
            return false;
        if (tranCount_ == 0)
            beginTran(out, false);
    } else if (request == 7 || request == 8) { // COMMIT / ROLLBACK: name, flags, [isolation, name]
        if (!readName() || pos + 1 > p.size())
            return false;
        const bool beginAgain = (uint8_t(p[pos]) & 0x01) != 0;
        ++pos;
        if (tranCount_ > 0) {
            tranCount_ = 1; // a transaction-manager commit ends the whole transaction
            if (endTran(request == 7, out, false, false) != Outcome::Continue) {
                out.finishLastDone();
                return sendReply(out);
            }
        }
        if (beginAgain)
            beginTran(out, false);
    } else {
        error(out, 50000, 16, QStringLiteral("The sandbox server does not support transaction manager request %1.").arg(request));
        out.done(done::Error, 0, 0);
        return sendReply(out);
    }
    if (!out.hasDone())
        done(out, 0, 0, 0);
    out.finishLastDone();
    return sendReply(out);
}

// Remote procedure calls: the system procedures the ODBC driver uses for parameters and prepared
// statements (sp_executesql 10, sp_prepare 11, sp_execute 12, sp_prepexec 13, sp_unprepare 15).
// Parameter values become SQLite literals substituted for the @names in the text. Statements
// answer with DONEINPROC, then RETURNSTATUS, the prepared handle as an output value, and DONEPROC.
// Stored procedures by name do not exist here (2812); server cursors are not supported.
bool Session::handleRpc(Message &m)
{
    int pos = 0;
    if (!skipAllHeaders(m.payload, pos))
        return false;
    QString why;
    const auto req = parseRpc(m.payload, pos, true, &why);
    m.payload = QByteArray(); // the values take its place (and its share of the budget)
    TdsWriter out(version_);
    if (!req) {
        if (why.isEmpty())
            return false; // malformed
        error(out, 8009, 16, QStringLiteral("The incoming RPC request is not supported by the sandbox: %1.").arg(why));
        out.done(done::Error, 0, 0, 0xFE);
        return sendReply(out);
    }
    const QVector<RpcParam> &params = req->params;
    // The values are held twice (as text and as literals), and each literal is translated into
    // the statements that use it.
    for (const RpcParam &p : params)
        requestWork_ += 2 * (p.text.size() + p.literal.size()) + statementWorkOfText(p.literal.size());
    if (!chargeWork(0)) {
        if (closed_)
            return false;
        if (attention_)
            return answerCancelled(out);
        refuseForMemory(out);
        out.finishLastDone();
        return sendReply(out);
    }
    auto fail = [&](int number, const QString &text) {
        error(out, number, 16, text);
        out.done(done::Error, 0, 0, 0xFE);
        return sendReply(out);
    };
    QString sql;
    QStringList names;
    int valuesFrom = 0;
    int handleOrdinal = -1;
    int handle = 0;
    bool execute = true;
    switch (req->procId) {
    case 10: // sp_executesql @stmt [, @params, values...]
        if (params.isEmpty())
            return fail(8144, QStringLiteral("Procedure or function sp_executesql has too many arguments specified."));
        sql = params[0].text;
        if (params.size() > 1)
            names = declaredParameters(params[1].text);
        valuesFrom = 2;
        break;
    case 13: // sp_prepexec @handle OUTPUT, @params, @stmt, values...
    case 11: // sp_prepare @handle OUTPUT, @params, @stmt, @options
        if (params.size() < 3)
            return fail(8144, QStringLiteral("Procedure or function has too few arguments specified."));
        names = declaredParameters(params[1].text);
        sql = params[2].text;
        handle = nextHandle_++;
        prepared_.insert(handle, {sql, names});
        handleOrdinal = 0;
        valuesFrom = 3;
        execute = req->procId == 13;
        break;
    case 12: { // sp_execute @handle, values...
        if (params.isEmpty() || params[0].isNull)
            return fail(8179, QStringLiteral("Could not find prepared statement with handle 0."));
        const auto it = prepared_.constFind(int(params[0].integer));
        if (it == prepared_.constEnd())
            return fail(8179, QStringLiteral("Could not find prepared statement with handle %1.").arg(params[0].integer));
        sql = it->first;
        names = it->second;
        valuesFrom = 1;
        break;
    }
    case 15: // sp_unprepare @handle
        if (!params.isEmpty())
            prepared_.remove(int(params[0].integer));
        execute = false;
        break;
    default:
        return fail(2812, QStringLiteral("Could not find stored procedure '%1'.")
                              .arg(req->procName.isEmpty() ? QString::number(req->procId) : req->procName));
    }
    QHash<QString, QString> values;
    for (int i = valuesFrom, k = 0; i < params.size(); ++i, ++k) {
        const QString name = !params[i].name.isEmpty() ? params[i].name : names.value(k);
        if (!name.isEmpty())
            values.insert(name.toLower(), params[i].literal);
    }
    bool hadError = false;
    if (execute) {
        // sp_executesql and friends run their text in a scope of their own, as SQL Server does.
        identity_.scope.reset();
        out.setInProc(true);
        errorSent_ = false;
        if (!runBatch(sql, out, values) || closed_)
            return false;
        out.setInProc(false);
        hadError = errorSent_;
        if (attention_)
            return answerCancelled(out);
    }
    out.u8(0x79); // RETURNSTATUS
    out.i32(0);
    if (handleOrdinal >= 0) { // RETURNVALUE: the new handle as an output INT
        const QString name = params[handleOrdinal].name;
        out.u8(0xAC);
        out.u16(uint16_t(handleOrdinal));
        out.bVarchar(name);
        out.u8(0x01);
        if (out.atLeast72())
            out.u32(0);
        else
            out.u16(0);
        out.u16(0x0001);
        out.u8(0x26);
        out.u8(4);
        out.u8(4);
        out.i32(handle);
    }
    out.done(uint16_t((hadError ? done::Error : 0) | xactBit()), 0, 0, 0xFE);
    return sendReply(out);
}

} // namespace qmr::sandbox
