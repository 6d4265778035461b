#pragma once
// T-SQL as the console and its tools send it, turned into SQLite SQL.
//
// The sandbox keeps its data in SQLite, so each statement of a batch is translated: bracketed and
// quoted names, N'' literals, table hints such as WITH (NOLOCK), the dbo schema, @@SPID and the other
// system values, TOP n, CAST/CONVERT, ISNULL/LEN/LEFT/RIGHT/STR/CONCAT and friends, and "+" between
// strings (which SQLite would add as numbers) become their SQLite equivalents.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace qmr::sandbox {

struct Token {
    enum Kind { Word, QuotedId, String, Number, Variable, SysVar, Op, LParen, RParen, Comma, Semicolon, Dot, Other,
                Literal /* ready-made SQLite literal (a bound parameter's value) */ };
    Kind kind = Other;
    QString text;      // Word/Op/Number/...: as written; QuotedId/String: the unquoted content
    bool space = false; // blank (or comment) before the token
    int begin = 0;     // position in the source text
    int end = 0;
    bool national = false; // N'...'

    bool isWord(const char *upper) const;
    bool isIdent() const { return kind == Word || kind == QuotedId; }
};

struct SqlFailure {
    int number = 0; // SQL Server error number (0 = no failure)
    int cls = 16;
    QString text;
};

struct LexResult {
    QVector<Token> tokens;
    SqlFailure failure;
};

LexResult lexSql(const QString &sql);

// The lexer of lexSql, one token at a time, so that a batch need not be held as tokens all at once.
// Without keepText the tokens carry no text: a pass that only looks for the failures.
class Lexer {
public:
    explicit Lexer(const QString &sql, bool keepText = true) : s_(sql), keepText_(keepText) {}
    // The next token; false at the end of the text or at a failure (failure() then says which).
    bool next(Token &t);
    const SqlFailure &failure() const { return failure_; }
    // Asked before the text of a long string or name is copied out, with its length in
    // characters; when it says no, lexing stops there (stopped()).
    static constexpr int LongTextChars = 64 * 1024;
    void beforeLongText(std::function<bool(qsizetype)> ask) { beforeLongText_ = std::move(ask); }
    bool stopped() const { return stopped_; }

private:
    const QString &s_;
    bool keepText_;
    int i_ = 0;
    bool space_ = false;
    bool stopped_ = false;
    SqlFailure failure_;
    std::function<bool(qsizetype)> beforeLongText_;
};

// One statement of a batch: the token range [first, last) and its source text.
struct StatementRange {
    int first = 0;
    int last = 0;
    QString text;
};

// T-SQL separates statements with ";" or simply by starting the next one; both are recognised.
QVector<StatementRange> splitStatements(const QString &sql, const QVector<Token> &tokens);

// Where one statement ends and the next begins, decided token by token (splitStatements and
// StatementReader both split this way).
class StatementSplitter {
public:
    enum Step {
        Joins, // the token belongs to the statement being read
        Starts, // the token begins the next statement
        Ends, // a ";" ends the statement and belongs to neither
    };
    // prev: the statement's token before t (null for its first); next: the token after t, if any.
    Step step(const Token &t, const Token *prev, const Token *next);

private:
    void reset();
    int depth_ = 0;
    int caseDepth_ = 0;
    QString first_;
    bool sawSelect_ = false;
    bool sawSet_ = false;
    bool sawValues_ = false;
    bool empty_ = true;
};

// A batch read one statement at a time, so that only one statement's tokens are held at once. The
// batch should have passed a Lexer without failing: the reader stops at a failure as at the end.
class StatementReader {
public:
    explicit StatementReader(const QString &sql) : lexer_(sql) {}
    // The next statement's tokens, all of them from index 0; false at the end. While the tokens
    // pile up, grow is asked every 1024 of them, and before a long string's text is copied out
    // (with its length), whether the statement may take that much more; when it says no, reading
    // stops (stopped()).
    bool next(QVector<Token> &tokens, const std::function<bool(const QVector<Token> &, qsizetype)> &grow = {});
    bool stopped() const { return stopped_; }

private:
    Lexer lexer_;
    StatementSplitter splitter_;
    std::optional<Token> ahead_; // the token after the last one placed
    std::optional<Token> carried_; // the token that began the statement to come
    bool stopped_ = false;
};

struct TranslateContext {
    int spid = 0;
    int tranCount = 0;
    QString database; // the session's current database (three-part names naming it are stripped)
    QHash<QString, QString> parameters; // "@p1" (lower case) -> SQLite literal, for RPC calls
};

// An IDENTITY column of a CREATE TABLE. SQLite has no such property, so the column is created as a
// plain nullable column and the session numbers new rows itself (see Session::createIdentity).
struct IdentityColumn {
    QString table;
    QString column;
    qint64 seed = 1;
    qint64 increment = 1;
};

struct Translation {
    QString sql;
    QStringList attach; // other databases the statement names (db.dbo.table); attached under their name
    QVector<IdentityColumn> identity; // CREATE TABLE only
    SqlFailure failure;
};

Translation translateStatement(const QVector<Token> &tokens, int first, int last, const TranslateContext &ctx);

// For a SELECT statement: per select-list item, the type text of a top-level CAST/CONVERT
// ("bit", "decimal(10,2)"), or empty. Lets expression columns keep the type they were cast to.
QStringList selectListCastTypes(const QVector<Token> &tokens, int first, int last);

// Convenience for tests: lex, and translate the whole text as one statement.
Translation translateSql(const QString &sql, const TranslateContext &ctx = {});

// Lower-cased text with every run of blanks made one blank: how fault rules and the statement log
// compare statement texts.
QString normaliseForMatch(const QString &text);

} // namespace qmr::sandbox
