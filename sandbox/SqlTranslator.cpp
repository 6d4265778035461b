/*
 * Turns T-SQL text into SQLite SQL in three stages that share the Token type. Lexer::next scans
 * source into tokens carrying kind, source offsets and preceding whitespace. StatementSplitter
 * decides per token whether it joins, starts or ends a statement; splitStatements (over a token
 * list) and StatementReader (pulling from a Lexer) both drive it. translateStatement resolves
 * database and dbo prefixes, lets Translator rewrite types, casts, TOP, variables, hints and
 * CREATE TABLE details, then has PlusRewriter render text while turning '+' into tsql_add.
 * Failures come back as SqlFailure values carrying SQL Server's numbers.
 */
#include "sandbox/SqlTranslator.h"

#include <QHash>
#include <QSet>

namespace qmr::sandbox {

// Only Word tokens match, case-insensitively; a bracketed or double-quoted name with the same text
// never does.
bool Token::isWord(const char *upper) const
{
    return kind == Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

namespace {

// '#' may start a word, so temporary-table names such as #t lex as one word. '@' and '$' are
// allowed only after the first character, since a leading '@' is lexed as a variable.
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#'); }
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('$')
        || c == QLatin1Char('#');
}

SqlFailure sqlFailure(int number, int cls, const QString &text)
{
    SqlFailure f;
    f.number = number;
    f.cls = cls;
    f.text = text;
    return f;
}

} // namespace

namespace {

// A quoted string's or name's content: the text between its quotes, a doubled closing quote read as one.
QString unquoted(const QString &s, int from, int to, QChar close)
{
    // Reads s[from, to) with an exclusive end; for a string body "it''s" the result is "it's".
    QString value;
    for (int j = from; j < to; ++j) {
        value += s[j];
        if (s[j] == close && j + 1 < to && s[j + 1] == close)
            ++j;
    }
    return value;
}

} // namespace

// The position, the pending-whitespace flag and the failure live in members, so each call resumes
// where the last one ended. It returns false at the end of input, on a lexing failure (recorded in
// failure_) or when the long-text callback refuses. Once failed or stopped, every later call
// returns false at once.
bool Lexer::next(Token &t)
{
    const QString &s = s_;
    const int n = int(s.size());
    int &i = i_;
    bool &space = space_;
    // Cleared first so that a false return leaves an empty token.
    t = Token();
    if (failure_.number != 0 || stopped_)
        return false;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        // A "--" comment runs up to the newline, which the whitespace branch then consumes.
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            space = true;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int depth = 0;
            int j = i;
            while (j < n) {
                if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
                    --depth;
                    j += 2;
                    if (depth == 0)
                        break;
                } else {
                    ++j;
                }
            }
            if (depth != 0) {
                failure_ = sqlFailure(113, 15, QStringLiteral("Missing end comment mark '*/'."));
                return false;
            }
            i = j;
            space = true;
            continue;
        }
        // space tells the renderer to put a blank before this token. begin is the token's source
        // offset, which for an N'...' literal is the N.
        t.space = space;
        space = false;
        t.begin = i;
        int start = i;
        // An N prefix applies only to a single quote; "N[" and N" lex as the word N followed by a
        // quoted name.
        if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
            t.national = true;
            start = i + 1;
        }
        const QChar q = s[start];
        if (q == QLatin1Char('\'') || (start == i && (q == QLatin1Char('[') || q == QLatin1Char('"')))) {
            const QChar close = q == QLatin1Char('[') ? QLatin1Char(']') : q;
            int j = start + 1;
            bool closed = false;
            while (j < n) {
                // A doubled closing character is content and does not end the token: "''" in a
                // string, "]]" in a bracketed name.
                if (s[j] == close) {
                    if (j + 1 < n && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            // The error quotes everything from after the opening quote to the end of the input,
            // with doubled quotes undoubled.
            if (!closed) {
                failure_ = sqlFailure(105, 15,
                                      QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                                          .arg(unquoted(s, start + 1, n, close)));
                return false;
            }
            t.kind = q == QLatin1Char('\'') ? Token::String : Token::QuotedId;
            // When text is kept and the literal spans more than LongTextChars characters from its
            // opening quote, the callback may refuse. The lexer then stops without consuming the
            // literal, and stopped() reports it.
            if (keepText_ && j - start > LongTextChars && beforeLongText_ && !beforeLongText_(j - start)) {
                stopped_ = true;
                return false;
            }
            // With keepText_ off, strings, numbers, words and variables carry only their kind and
            // offsets; single-character punctuation always gets its text.
            if (keepText_)
                t.text = unquoted(s, start + 1, j, close);
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            if (c == QLatin1Char('0') && i + 1 < n && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
                j += 2;
                while (j < n && (s[j].isDigit() || QStringLiteral("abcdefABCDEF").contains(s[j])))
                    ++j;
            } else {
                while (j < n && s[j].isDigit())
                    ++j;
                if (j < n && s[j] == QLatin1Char('.')) {
                    ++j;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
                if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                        ++k;
                    if (k < n && s[k].isDigit()) {
                        j = k;
                        while (j < n && s[j].isDigit())
                            ++j;
                    }
                }
            }
            t.kind = Token::Number;
            if (keepText_)
                t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('@')) {
            int j = i + 1;
            t.kind = Token::Variable;
            if (j < n && s[j] == QLatin1Char('@')) {
                t.kind = Token::SysVar;
                ++j;
            }
            while (j < n && isWordChar(s[j]))
                ++j;
            if (keepText_)
                t.text = s.mid(i, j - i);
            i = j;
        } else if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            t.kind = Token::Word;
            if (keepText_)
                t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = Token::LParen;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Token::RParen;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = Token::Comma;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char(';')) {
            t.kind = Token::Semicolon;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('.')) {
            t.kind = Token::Dot;
            t.text = c;
            ++i;
        } else if (QStringLiteral("+-*/%=<>&|^~!").contains(c)) {
            t.kind = Token::Op;
            // Two-character operators are tried first, so "<>" and "!<" are one token, while "<"
            // and "=" separated by a blank are two.
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                                QStringLiteral(">="), QStringLiteral("!<"), QStringLiteral("!>"),
                                                QStringLiteral("+="), QStringLiteral("-="), QStringLiteral("*="),
                                                QStringLiteral("/="), QStringLiteral("%="), QStringLiteral("&="),
                                                QStringLiteral("|="), QStringLiteral("^="), QStringLiteral("||")};
            const QString two = s.mid(i, 2);
            if (twoChar.contains(two)) {
                t.text = two;
                i += 2;
            } else {
                t.text = c;
                ++i;
            }
        } else {
            // Any other character becomes a one-character Other token, so an unknown symbol never
            // makes lexing fail.
            t.kind = Token::Other;
            t.text = c;
            ++i;
        }
        t.end = i;
        return true;
    }
    // The input is exhausted, possibly after trailing whitespace or comments; failure_ stays
    // clear.
    return false;
}

// Lexes the whole text eagerly. On a lexing failure, the tokens read before it are kept alongside
// the failure.
LexResult lexSql(const QString &s)
{
    LexResult r;
    Lexer lexer(s);
    Token t;
    while (lexer.next(t))
        r.tokens.append(t);
    r.failure = lexer.failure();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Splitting a batch

namespace {

// Words that begin a new statement even without a semicolon; step() decides case by case when such
// a word belongs to the current statement instead.
const QSet<QString> &starterWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("SET"), QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVE"), QStringLiteral("USE"), QStringLiteral("DECLARE"), QStringLiteral("PRINT"),
        QStringLiteral("EXEC"), QStringLiteral("EXECUTE"), QStringLiteral("CREATE"), QStringLiteral("DROP"),
        QStringLiteral("ALTER"), QStringLiteral("TRUNCATE"), QStringLiteral("WAITFOR"), QStringLiteral("IF"),
        QStringLiteral("WITH"), QStringLiteral("RETURN"), QStringLiteral("GRANT"), QStringLiteral("MERGE"),
        QStringLiteral("RAISERROR")};
    return words;
}

} // namespace

void StatementSplitter::reset()
{
    depth_ = 0;
    caseDepth_ = 0;
    first_.clear();
    sawSelect_ = sawSet_ = sawValues_ = false;
    empty_ = true;
}

// Returns Ends for a semicolon at parenthesis depth 0, Starts when t is the first token of a new
// statement, and Joins otherwise. Tokens inside parentheses, non-words and words inside CASE ...
// END always join. first_ holds each statement's first word and steers the exceptions below.
// Example: in "UPDATE t SET a = 1 SET b = 2" the first SET joins (setting sawSet_), and the second
// starts a new statement.
StatementSplitter::Step StatementSplitter::step(const Token &t, const Token *prev, const Token *next)
{
    // The semicolon belongs to neither statement, so callers drop it.
    if (t.kind == Token::Semicolon && depth_ == 0) {
        reset();
        return Ends;
    }
    const bool atStart = empty_;
    empty_ = false;
    if (t.kind == Token::LParen) {
        ++depth_;
        return Joins;
    }
    if (t.kind == Token::RParen) {
        // Clamped so that a stray ')' cannot push depth negative and glue every later statement
        // together.
        depth_ = qMax(0, depth_ - 1);
        return Joins;
    }
    if (depth_ != 0 || t.kind != Token::Word)
        return Joins;
    const QString up = t.text.toUpper();
    if (atStart) {
        first_ = up;
        if (up == QLatin1String("SELECT"))
            sawSelect_ = true;
        return Joins;
    }
    if (up == QLatin1String("VALUES"))
        sawValues_ = true;
    // CASE is counted anywhere after the first word, so a SET or SELECT inside CASE ... END never
    // splits the statement.
    if (up == QLatin1String("CASE"))
        ++caseDepth_;
    else if (up == QLatin1String("END") && caseDepth_ > 0)
        --caseDepth_;
    if (!starterWords().contains(up) || caseDepth_ > 0)
        return Joins;
    // In "IF @x = 1 SELECT 1 SELECT 2", the first SELECT joins as the body and becomes first_, so
    // the second SELECT starts a new statement.
    if (first_ == QLatin1String("IF")) {
        // "IF condition statement": the first statement after the condition is the body
        first_ = up;
        sawSelect_ = up == QLatin1String("SELECT");
        return Joins;
    }

    bool split = true;
    // SELECT joins when it belongs to a set operation or a subquery, the query of INSERT ...
    // SELECT before any VALUES, a WITH ... SELECT, or CREATE/ALTER ... AS SELECT. In "INSERT INTO
    // t SELECT 1 SELECT 2", the first SELECT joins and the second starts anew.
    if (up == QLatin1String("SELECT")) {
        if (prev->isWord("UNION") || prev->isWord("ALL") || prev->isWord("EXCEPT") || prev->isWord("INTERSECT")
            || prev->kind == Token::LParen)
            split = false;
        else if (((first_ == QLatin1String("INSERT") && !sawValues_) || first_ == QLatin1String("WITH")) && !sawSelect_)
            split = false;
        else if ((first_ == QLatin1String("CREATE") || first_ == QLatin1String("ALTER")) && prev->isWord("AS"))
            split = false;
        if (!split)
            sawSelect_ = true;
    } else if (up == QLatin1String("WITH")) {
        // only "WITH name AS (" starts a statement; "WITH (NOLOCK)" is a table hint
        split = next && next->isIdent() && !next->isWord("TIES");
    } else if (up == QLatin1String("SET")) {
        // Only the first SET of an UPDATE or MERGE is its SET clause; a later SET starts a SET
        // statement.
        if ((first_ == QLatin1String("UPDATE") || first_ == QLatin1String("MERGE")) && !sawSet_) {
            split = false;
            sawSet_ = true;
        }
    } else if (up == QLatin1String("IF")) {
        // DROP TABLE IF EXISTS t: the IF belongs to the DROP
        if (prev->kind == Token::Word && next && next->isWord("EXISTS"))
            split = false;
    } else if (up == QLatin1String("DROP") || up == QLatin1String("CREATE")) {
        // DROP and CREATE inside ALTER, as in ALTER TABLE t DROP COLUMN c, stay part of the ALTER.
        if (first_ == QLatin1String("ALTER"))
            split = false;
    } else if (up == QLatin1String("INSERT") || up == QLatin1String("UPDATE") || up == QLatin1String("DELETE")) {
        // MERGE's WHEN clauses contain INSERT, UPDATE and DELETE, which must not split it.
        if (first_ == QLatin1String("MERGE"))
            split = false;
    }
    if (!split)
        return Joins;
    // reset() clears all per-statement state. empty_ is then set to false because t itself is the
    // new statement's first token.
    reset();
    empty_ = false;
    first_ = up;
    sawSelect_ = up == QLatin1String("SELECT");
    return Starts;
}

// Ranges are half-open token spans [first, last). text is the source between the first token's
// begin and the last token's end, so comments inside a statement stay and the ending semicolon
// does not.
QVector<StatementRange> splitStatements(const QString &sql, const QVector<Token> &tokens)
{
    QVector<StatementRange> out;
    const int n = int(tokens.size());
    int start = 0;
    auto flush = [&](int end) {
        // An empty span, as between ";;" or after a trailing semicolon, produces no range.
        if (end > start) {
            StatementRange r;
            r.first = start;
            r.last = end;
            r.text = sql.mid(tokens[start].begin, tokens[end - 1].end - tokens[start].begin);
            out.append(r);
        }
    };
    StatementSplitter splitter;
    for (int i = 0; i < n; ++i) {
        // prev is null for the first token of a range, while next looks past range boundaries to
        // the following token.
        const StatementSplitter::Step step =
            splitter.step(tokens[i], i > start ? &tokens[i - 1] : nullptr, i + 1 < n ? &tokens[i + 1] : nullptr);
        if (step == StatementSplitter::Ends) {
            flush(i);
            start = i + 1;
        } else if (step == StatementSplitter::Starts) {
            flush(i);
            start = i;
        }
    }
    flush(n);
    return out;
}

// Reads one statement per call from lexer_. carried_ holds the token that started this statement
// during the previous call, and ahead_ holds one token of lookahead for the splitter. grow is
// asked, with the literal's length, before a long literal is kept, and with 0 every 1024 tokens; a
// false answer stops reading. Returns true with a statement in tokens, or false when no statement
// remains or once stopped.
bool StatementReader::next(QVector<Token> &tokens, const std::function<bool(const QVector<Token> &, qsizetype)> &grow)
{
    tokens.clear();
    // The callback is reinstalled on every call so it sees this call's tokens vector as the
    // statement grows.
    if (grow)
        lexer_.beforeLongText([&](qsizetype chars) { return grow(tokens, chars); });
    else
        lexer_.beforeLongText({});
    if (carried_) {
        tokens.append(*carried_);
        carried_.reset();
    }
    for (;;) {
        Token t;
        if (ahead_) {
            t = *ahead_;
            ahead_.reset();
        } else if (!lexer_.next(t)) {
            stopped_ = lexer_.stopped();
            return !tokens.isEmpty() && !stopped_;
        }
        Token after;
        // The next token is read ahead because the splitter needs it (WITH, IF ... EXISTS). If
        // that read makes the lexer stop, the call marks the reader stopped and returns false.
        if (lexer_.next(after))
            ahead_ = after;
        else if (lexer_.stopped())
            return !(stopped_ = true);
        switch (splitter_.step(t, tokens.isEmpty() ? nullptr : &tokens.last(), ahead_ ? &*ahead_ : nullptr)) {
        case StatementSplitter::Ends:
            // A semicolon with nothing before it, such as a leading ';' or the second of ";;", is
            // skipped and reading goes on.
            if (!tokens.isEmpty())
                return true;
            break;
        case StatementSplitter::Starts:
            // The starting token belongs to the next statement, so it is kept for the next call
            // rather than added here.
            carried_ = t;
            return true;
        case StatementSplitter::Joins:
            tokens.append(t);
            // Checked each time the count reaches a multiple of 1024, so grow sees the statement
            // periodically while it grows.
            if (grow && tokens.size() % 1024 == 0 && !grow(tokens, 0)) {
                stopped_ = true;
                return false;
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Translation

namespace {

// space defaults to true so that inserted words are separated from whatever precedes them.
Token makeToken(Token::Kind kind, const QString &text, bool space = true)
{
    Token t;
    t.kind = kind;
    t.text = text;
    t.space = space;
    return t;
}

// Strings are re-quoted with single quotes and any N prefix is not written. Quoted names come out
// in double quotes, whether they were written with brackets or quotes. 0x hex becomes a blob
// literal: "0xABC" gives x'0ABC', with odd-length digits padded by a leading 0. Everything else,
// including parameter Literal tokens, is written as its text.
QString renderToken(const Token &t)
{
    switch (t.kind) {
    case Token::String: {
        if (!t.text.contains(QLatin1Char('\''))) // no copy to search and replace in a long literal
            return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        QString v = t.text;
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    case Token::QuotedId: {
        QString v = t.text;
        v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + v + QLatin1Char('"');
    }
    case Token::Number:
        if (t.text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            QString hex = t.text.mid(2);
            if (hex.size() % 2)
                hex.prepend(QLatin1Char('0'));
            return QStringLiteral("x'%1'").arg(hex);
        }
        return t.text;
    default:
        return t.text;
    }
}

// Hint words that the Translator drops when they appear inside hint parentheses.
const QSet<QString> &tableHints()
{
    static const QSet<QString> hints = {
        QStringLiteral("NOLOCK"), QStringLiteral("READUNCOMMITTED"), QStringLiteral("UPDLOCK"),
        QStringLiteral("ROWLOCK"), QStringLiteral("HOLDLOCK"), QStringLiteral("TABLOCK"), QStringLiteral("TABLOCKX"),
        QStringLiteral("PAGLOCK"), QStringLiteral("XLOCK"), QStringLiteral("READPAST"), QStringLiteral("NOWAIT"),
        QStringLiteral("SERIALIZABLE"), QStringLiteral("REPEATABLEREAD"), QStringLiteral("READCOMMITTED"),
        QStringLiteral("READCOMMITTEDLOCK"), QStringLiteral("INDEX"), QStringLiteral("FORCESEEK"),
        QStringLiteral("FORCESCAN"), QStringLiteral("NOEXPAND"), QStringLiteral("SNAPSHOT")};
    return hints;
}

// T-SQL functions whose SQLite counterpart has another name (or is ours, see SqliteFunctions).
const QHash<QString, QString> &functionRenames()
{
    // Applied only when the name is directly followed by '(', so a column called Left or Day keeps
    // its name.
    static const QHash<QString, QString> map = {
        {QStringLiteral("ISNULL"), QStringLiteral("ifnull")},
        {QStringLiteral("LEN"), QStringLiteral("tsql_len")},
        {QStringLiteral("LEFT"), QStringLiteral("tsql_left")},
        {QStringLiteral("RIGHT"), QStringLiteral("tsql_right")},
        {QStringLiteral("GETDATE"), QStringLiteral("tsql_getdate")},
        {QStringLiteral("SYSDATETIME"), QStringLiteral("tsql_getdate")},
        {QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("tsql_getdate")},
        {QStringLiteral("CHARINDEX"), QStringLiteral("tsql_charindex")},
        {QStringLiteral("DATALENGTH"), QStringLiteral("tsql_datalength")},
        {QStringLiteral("NEWID"), QStringLiteral("tsql_newid")},
        {QStringLiteral("YEAR"), QStringLiteral("tsql_year")},
        {QStringLiteral("MONTH"), QStringLiteral("tsql_month")},
        {QStringLiteral("DAY"), QStringLiteral("tsql_day")},
        {QStringLiteral("SPACE"), QStringLiteral("tsql_space")},
        {QStringLiteral("REPLICATE"), QStringLiteral("tsql_replicate")},
        {QStringLiteral("SCOPE_IDENTITY"), QStringLiteral("qmr_scope_identity")},
        {QStringLiteral("STR"), QStringLiteral("tsql_str")},
        {QStringLiteral("CONCAT"), QStringLiteral("tsql_concat")},
    };
    return map;
}

// Rewrites a range of in_ (names already resolved) into out, recursing for CAST and CONVERT
// operands. Failures and identity columns are written to result_. The first failure wins, and
// every translating call returns false after it.
class Translator {
public:
    Translator(const QVector<Token> &in, const TranslateContext &ctx, Translation &result)
        : in_(in), ctx_(ctx), result_(result)
    {
    }

    // Translates tokens [b, e) into out.
    bool run(int b, int e, QVector<Token> &out);

private:
    // Returns the index of the ')' matching the '(' at open, searching only up to e, or -1 if it
    // is not closed there.
    int matching(int open, int e) const
    {
        int depth = 0;
        for (int k = open; k < e; ++k) {
            if (in_[k].kind == Token::LParen)
                ++depth;
            else if (in_[k].kind == Token::RParen && --depth == 0)
                return k;
        }
        return -1;
    }
    // Always returns false, so callers can write return fail(...).
    bool fail(int number, int cls, const QString &text)
    {
        if (result_.failure.number == 0)
            result_.failure = sqlFailure(number, cls, text);
        return false;
    }
    bool syntaxNear(int k, int e)
    {
        // k equal to e means the statement ended early, which is reported as near ')'.
        const QString near = k < e ? in_[k].text : QStringLiteral(")");
        return fail(102, 15, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
    }
    bool emitCast(const QVector<Token> &expr, int typeFirst, int typeEnd, QVector<Token> &out, bool space);
    bool markIdentity(IdentityColumn id, int b, QVector<Token> &out);
    bool sysVar(const Token &t, QVector<Token> &out);

    const QVector<Token> &in_;
    const TranslateContext &ctx_;
    Translation &result_;
};

// Each system variable becomes a constant from the context or a SQLite expression; @@ROWCOUNT maps
// to SQLite's changes(). An unknown name gets 137, like an undeclared variable.
bool Translator::sysVar(const Token &t, QVector<Token> &out)
{
    const QString up = t.text.toUpper();
    if (up == QLatin1String("@@SPID"))
        out.append(makeToken(Token::Number, QString::number(ctx_.spid), t.space));
    else if (up == QLatin1String("@@TRANCOUNT"))
        out.append(makeToken(Token::Number, QString::number(ctx_.tranCount), t.space));
    else if (up == QLatin1String("@@VERSION"))
        out.append(makeToken(Token::String,
                             QStringLiteral("Microsoft SQL Server 2022 (Quorvex sandbox over SQLite) 16.0.1000"), t.space));
    else if (up == QLatin1String("@@SERVERNAME") || up == QLatin1String("@@SERVICENAME"))
        out.append(makeToken(Token::String, QString::fromLatin1("QMR-SANDBOX"), t.space));
    else if (up == QLatin1String("@@LANGUAGE"))
        out.append(makeToken(Token::String, QStringLiteral("us_english"), t.space));
    else if (up == QLatin1String("@@IDENTITY")) {
        // Written as a call whose parentheses are separate tokens, so PlusRewriter reads it as a
        // name followed by a group.
        out.append(makeToken(Token::Word, QStringLiteral("qmr_last_identity"), t.space));
        out.append(makeToken(Token::LParen, QStringLiteral("("), false));
        out.append(makeToken(Token::RParen, QStringLiteral(")"), false));
    } else if (up == QLatin1String("@@ROWCOUNT")) {
        out.append(makeToken(Token::Word, QStringLiteral("changes"), t.space));
        out.append(makeToken(Token::LParen, QStringLiteral("("), false));
        out.append(makeToken(Token::RParen, QStringLiteral(")"), false));
    } else if (up == QLatin1String("@@ERROR") || up == QLatin1String("@@OPTIONS"))
        out.append(makeToken(Token::Number, QStringLiteral("0"), t.space));
    else if (up == QLatin1String("@@MAX_PRECISION"))
        out.append(makeToken(Token::Number, QStringLiteral("38"), t.space));
    else if (up == QLatin1String("@@DATEFIRST"))
        out.append(makeToken(Token::Number, QStringLiteral("7"), t.space));
    else if (up == QLatin1String("@@LOCK_TIMEOUT"))
        out.append(makeToken(Token::Number, QStringLiteral("-1"), t.space));
    else if (up == QLatin1String("@@TEXTSIZE"))
        out.append(makeToken(Token::Number, QStringLiteral("2147483647"), t.space));
    else
        return fail(137, 15, QStringLiteral("Must declare the scalar variable \"%1\".").arg(t.text));
    return true;
}

// Records an IDENTITY column of CREATE TABLE (tokens from b, output so far in out) and makes its
// SQLite column one the session can number: INTEGER would make it SQLite's row id (numbered by
// SQLite, never NULL), so it becomes INT. The column's NOT NULL is dropped by dropIdentityNotNull
// once the whole definition is out.
bool Translator::markIdentity(IdentityColumn id, int b, QVector<Token> &out)
{
    // b is the statement's first token, so the statement must read CREATE TABLE name; for "CREATE
    // TABLE t (id INT IDENTITY(1,1))" the table is t.
    if (b + 2 >= int(in_.size()) || !in_[b + 1].isWord("TABLE") || !in_[b + 2].isIdent())
        return fail(50000, 16, QStringLiteral("The sandbox supports IDENTITY only in CREATE TABLE."));
    id.table = in_[b + 2].text;
    // the column definition starts after the last "(" or "," at the table's parenthesis level
    int depth = 0, start = -1;
    // Scans the output backwards, with ')' raising depth so that a type's parentheses are stepped
    // over. For "( id NUMERIC(10,0)", the comma inside (10,0) sits at depth 1 and is ignored, and
    // the '(' before id ends the scan with start on id.
    for (int k = int(out.size()) - 1; k >= 0; --k) {
        if (out[k].kind == Token::RParen)
            ++depth;
        else if (out[k].kind == Token::LParen && depth-- == 0) {
            start = k + 1;
            break;
        } else if (out[k].kind == Token::Comma && depth == 0) {
            start = k + 1;
            break;
        }
    }
    if (start < 0 || start >= out.size() || !out[start].isIdent())
        return fail(102, 15, QStringLiteral("Incorrect syntax near 'IDENTITY'."));
    id.column = out[start].text;
    // Only an INTEGER written directly after the column name is changed.
    if (start + 1 < out.size() && out[start + 1].isWord("INTEGER"))
        out[start + 1].text = QStringLiteral("INT");
    // One identity column per table within this translation: a second one for the same table name,
    // compared case-insensitively, fails with 2744.
    for (const IdentityColumn &other : result_.identity)
        if (other.table.compare(id.table, Qt::CaseInsensitive) == 0)
            return fail(2744, 16, QStringLiteral("Multiple identity columns specified for table '%1'. Only one identity column per table is allowed.").arg(id.table));
    result_.identity.append(id);
    return true;
}

// expr is the already translated operand, and typeFirst..typeEnd are the untranslated type tokens.
// Numbers inside the type's parentheses become args, and MAX becomes -1. CAST(x AS varchar) has no
// length and uses 30, giving tsql_text(x, 30, 0). char(10) gives tsql_text(x, 10, 1), and
// decimal(10,2) passes only the scale, as tsql_num(x, 2). Unknown type names fail with 243.
bool Translator::emitCast(const QVector<Token> &expr, int typeFirst, int typeEnd, QVector<Token> &out, bool space)
{
    if (typeFirst >= typeEnd || !in_[typeFirst].isIdent())
        return syntaxNear(typeFirst, typeEnd);
    const QString type = in_[typeFirst].text.toLower();
    QStringList args;
    if (typeFirst + 1 < typeEnd && in_[typeFirst + 1].kind == Token::LParen) {
        for (int k = typeFirst + 2; k < typeEnd && in_[k].kind != Token::RParen; ++k) {
            if (in_[k].kind == Token::Number)
                args << in_[k].text;
            else if (in_[k].isWord("MAX"))
                args << QStringLiteral("-1");
        }
    }
    // Emits fn(expr, extra...), with each extra written as a number token.
    auto call = [&](const QString &fn, const QStringList &extra) {
        out.append(makeToken(Token::Word, fn, space));
        out.append(makeToken(Token::LParen, QStringLiteral("("), false));
        out += expr;
        for (const QString &a : extra) {
            out.append(makeToken(Token::Comma, QStringLiteral(","), false));
            out.append(makeToken(Token::Number, a, true));
        }
        out.append(makeToken(Token::RParen, QStringLiteral(")"), false));
    };
    // Binary types, uniqueidentifier and time fall back to SQLite's own CAST to BLOB or TEXT.
    auto sqliteCast = [&](const QString &to) {
        out.append(makeToken(Token::Word, QStringLiteral("CAST"), space));
        out.append(makeToken(Token::LParen, QStringLiteral("("), false));
        out += expr;
        out.append(makeToken(Token::Word, QStringLiteral("AS"), true));
        out.append(makeToken(Token::Word, to, true));
        out.append(makeToken(Token::RParen, QStringLiteral(")"), false));
    };
    const QString length = args.value(0, QStringLiteral("30"));
    if (type == QLatin1String("char") || type == QLatin1String("nchar"))
        call(QStringLiteral("tsql_text"), {length, QStringLiteral("1")});
    else if (type == QLatin1String("varchar") || type == QLatin1String("nvarchar") || type == QLatin1String("text")
             || type == QLatin1String("ntext") || type == QLatin1String("sysname"))
        call(QStringLiteral("tsql_text"),
             {type.endsWith(QLatin1String("text")) ? QStringLiteral("-1") : length, QStringLiteral("0")});
    else if (type == QLatin1String("int") || type == QLatin1String("integer") || type == QLatin1String("bigint")
             || type == QLatin1String("smallint") || type == QLatin1String("tinyint"))
        call(QStringLiteral("tsql_int"), {});
    else if (type == QLatin1String("bit"))
        call(QStringLiteral("tsql_bit"), {});
    else if (type == QLatin1String("decimal") || type == QLatin1String("numeric"))
        call(QStringLiteral("tsql_num"), {args.value(1, QStringLiteral("0"))});
    else if (type == QLatin1String("money") || type == QLatin1String("smallmoney"))
        call(QStringLiteral("tsql_num"), {QStringLiteral("4")});
    else if (type == QLatin1String("float") || type == QLatin1String("real"))
        call(QStringLiteral("tsql_num"), {QStringLiteral("-1")});
    else if (type == QLatin1String("datetime") || type == QLatin1String("smalldatetime")
             || type == QLatin1String("datetime2") || type == QLatin1String("datetimeoffset"))
        call(QStringLiteral("tsql_datetime"), {QStringLiteral("0")});
    else if (type == QLatin1String("date"))
        call(QStringLiteral("tsql_datetime"), {QStringLiteral("1")});
    else if (type == QLatin1String("varbinary") || type == QLatin1String("binary") || type == QLatin1String("image"))
        sqliteCast(QStringLiteral("BLOB"));
    else if (type == QLatin1String("uniqueidentifier") || type == QLatin1String("time"))
        sqliteCast(QStringLiteral("TEXT"));
    else
        return fail(243, 16, QStringLiteral("Type %1 is not a defined system type.").arg(in_[typeFirst].text));
    return true;
}

// limitAtDepth maps a parenthesis depth to the TOP count of the SELECT opened at it. The LIMIT is
// written just before the ')' closing that depth, or at the end for depth 0. "SELECT TOP 5 a FROM
// t ORDER BY a" becomes "SELECT a FROM t ORDER BY a LIMIT 5", and "(SELECT TOP (1) x FROM u)"
// becomes "(SELECT x FROM u LIMIT 1)".
bool Translator::run(int b, int e, QVector<Token> &out)
{
    QHash<int, QString> limitAtDepth; // TOP n of the SELECT opened at that depth
    int depth = 0;
    // The CREATE-only rewrites below apply only when the statement itself begins with CREATE.
    const bool isCreate = b < e && in_[b].isWord("CREATE");
    for (int i = b; i < e; ++i) {
        const Token &t = in_[i];
        const Token *next = i + 1 < e ? &in_[i + 1] : nullptr;
        const Token *prev = i > b ? &in_[i - 1] : nullptr;

        if (t.kind == Token::LParen) {
            // old-style hint right after a table name: FROM t (NOLOCK)
            if (prev && prev->isIdent() && next && next->kind == Token::Word
                && tableHints().contains(next->text.toUpper()) && !functionRenames().contains(prev->text.toUpper())) {
                // The group is dropped whole only when every token between its parentheses is a
                // hint word or a comma, and depth is not raised for it. A renamed function such as
                // LEFT is excluded so that its argument list survives.
                const int close = matching(i, e);
                if (close > 0) {
                    bool allHints = true;
                    for (int k = i + 1; k < close; ++k)
                        if (!(in_[k].kind == Token::Comma
                              || (in_[k].kind == Token::Word && tableHints().contains(in_[k].text.toUpper()))))
                            allHints = false;
                    if (allHints) {
                        i = close;
                        continue;
                    }
                }
            }
            ++depth;
            out.append(t);
            continue;
        }
        if (t.kind == Token::RParen) {
            // A TOP recorded at the current depth is closed here, inside the subquery's
            // parentheses.
            if (limitAtDepth.contains(depth)) {
                out.append(makeToken(Token::Word, QStringLiteral("LIMIT")));
                out.append(makeToken(Token::Number, limitAtDepth.take(depth)));
            }
            depth = qMax(0, depth - 1);
            out.append(t);
            continue;
        }
        if (t.kind == Token::SysVar) {
            if (!sysVar(t, out))
                return false;
            continue;
        }
        if (t.kind == Token::Variable) {
            // Parameters are looked up by their lower-cased name, '@' included, and their SQL text
            // is emitted as a Literal. A name missing from ctx_.parameters fails with 137.
            const auto it = ctx_.parameters.constFind(t.text.toLower());
            if (it == ctx_.parameters.constEnd())
                return fail(137, 15, QStringLiteral("Must declare the scalar variable \"%1\".").arg(t.text));
            out.append(makeToken(Token::Literal, it.value(), t.space));
            continue;
        }
        if (t.kind == Token::Op) {
            // !< and !> become the equivalent >= and <=.
            if (t.text == QLatin1String("!<")) {
                out.append(makeToken(Token::Op, QStringLiteral(">="), t.space));
                continue;
            }
            if (t.text == QLatin1String("!>")) {
                out.append(makeToken(Token::Op, QStringLiteral("<="), t.space));
                continue;
            }
            out.append(t);
            continue;
        }
        // Strings, numbers and punctuation pass through unchanged here; renderToken re-quotes them
        // later.
        if (!t.isIdent()) {
            out.append(t);
            continue;
        }

        if (t.kind == Token::QuotedId) {
            out.append(t);
            continue;
        }

        // Words
        const QString up = t.text.toUpper();
        // A temporary table name such as #t becomes a quoted name and renders as "#t".
        if (up.startsWith(QLatin1Char('#'))) { // temporary table
            Token q = t;
            q.kind = Token::QuotedId;
            out.append(q);
            continue;
        }
        // WITH (NOLOCK, ...) is removed together with the WITH when the first word inside is a
        // hint; only that first word is checked. An unclosed group fails near ')'.
        if (up == QLatin1String("WITH") && next && next->kind == Token::LParen && i + 2 < e
            && in_[i + 2].kind == Token::Word && tableHints().contains(in_[i + 2].text.toUpper())) {
            const int close = matching(i + 1, e);
            if (close < 0)
                return syntaxNear(e, e);
            i = close;
            continue;
        }
        // Only a number literal is accepted, bare or in parentheses, so TOP (@n) fails near '('. i
        // then moves to the number or to its ')', so those tokens are not written.
        if (up == QLatin1String("TOP")) {
            int k = i + 1;
            QString n;
            if (k < e && in_[k].kind == Token::Number) {
                n = in_[k].text;
            } else if (k + 2 < e && in_[k].kind == Token::LParen && in_[k + 1].kind == Token::Number
                       && in_[k + 2].kind == Token::RParen) {
                n = in_[k + 1].text;
                k += 2;
            } else {
                return syntaxNear(k, e);
            }
            // TOP ... PERCENT and TOP ... WITH TIES fail with 50000.
            if (k + 1 < e && (in_[k + 1].isWord("PERCENT") || (in_[k + 1].isWord("WITH") && k + 2 < e && in_[k + 2].isWord("TIES"))))
                return fail(50000, 16, QStringLiteral("The sandbox does not support TOP ... PERCENT or WITH TIES."));
            limitAtDepth.insert(depth, n);
            i = k;
            continue;
        }
        if ((up == QLatin1String("CAST") || up == QLatin1String("TRY_CAST")) && next && next->kind == Token::LParen) {
            const int close = matching(i + 1, e);
            if (close < 0)
                return syntaxNear(e, e);
            // The type follows the last AS at the CAST's own level, so an AS nested inside a
            // subquery in the operand is ignored.
            int as = -1, d = 0;
            for (int k = i + 2; k < close; ++k) {
                if (in_[k].kind == Token::LParen)
                    ++d;
                else if (in_[k].kind == Token::RParen)
                    --d;
                else if (d == 0 && in_[k].isWord("AS"))
                    as = k;
            }
            if (as < 0)
                return syntaxNear(close, e);
            QVector<Token> expr;
            if (!run(i + 2, as, expr))
                return false;
            if (!emitCast(expr, as + 1, close, out, t.space))
                return false;
            i = close;
            continue;
        }
        if ((up == QLatin1String("CONVERT") || up == QLatin1String("TRY_CONVERT")) && next && next->kind == Token::LParen) {
            const int close = matching(i + 1, e);
            if (close < 0)
                return syntaxNear(e, e);
            // c1 and c2 are the first two commas at the CONVERT's own level. Only the expression
            // up to c2 is translated, so CONVERT(varchar(10), d, 120) drops the style and gives
            // tsql_text(d, 10, 0).
            int c1 = -1, c2 = -1, d = 0;
            for (int k = i + 2; k < close; ++k) {
                if (in_[k].kind == Token::LParen)
                    ++d;
                else if (in_[k].kind == Token::RParen)
                    --d;
                else if (d == 0 && in_[k].kind == Token::Comma) {
                    if (c1 < 0)
                        c1 = k;
                    else if (c2 < 0)
                        c2 = k;
                }
            }
            if (c1 < 0)
                return syntaxNear(close, e);
            QVector<Token> expr;
            if (!run(c1 + 1, c2 > 0 ? c2 : close, expr))
                return false;
            if (!emitCast(expr, i + 2, c1, out, t.space))
                return false;
            i = close;
            continue;
        }
        // Only the name is replaced here; its '(' and arguments are translated by the following
        // iterations, so LEN(x) becomes tsql_len(x).
        if (next && next->kind == Token::LParen) {
            const auto it = functionRenames().constFind(up);
            if (it != functionRenames().constEnd()) {
                out.append(makeToken(Token::Word, it.value(), t.space));
                continue;
            }
        }
        if (up == QLatin1String("DB_NAME") && next && next->kind == Token::LParen && i + 2 < e
            && in_[i + 2].kind == Token::RParen) {
            // The session's database is known here; DB_NAME(id) has no ids to look up and stays unknown.
            out.append(makeToken(Token::String, ctx_.database, t.space));
            // Skips the '(' and ')' that were just replaced.
            i += 2;
            continue;
        }
        // This handles a bare CURRENT_TIMESTAMP; the form with parentheses was already renamed
        // above.
        if (up == QLatin1String("CURRENT_TIMESTAMP")) {
            out.append(makeToken(Token::Word, QStringLiteral("tsql_getdate"), t.space));
            out.append(makeToken(Token::LParen, QStringLiteral("("), false));
            out.append(makeToken(Token::RParen, QStringLiteral(")"), false));
            continue;
        }
        // The collation name is replaced: any name containing "_CI" becomes NOCASE and every other
        // one BINARY, so Latin1_General_CI_AS gives COLLATE NOCASE.
        if (up == QLatin1String("COLLATE") && next && next->isIdent()) {
            out.append(t);
            const bool ci = next->text.contains(QLatin1String("_CI"), Qt::CaseInsensitive);
            out.append(makeToken(Token::Word, ci ? QStringLiteral("NOCASE") : QStringLiteral("BINARY")));
            ++i;
            continue;
        }
        // TRUNCATE TABLE t becomes DELETE FROM t, with the TABLE token skipped.
        if (up == QLatin1String("TRUNCATE") && next && next->isWord("TABLE")) {
            out.append(makeToken(Token::Word, QStringLiteral("DELETE"), t.space));
            out.append(makeToken(Token::Word, QStringLiteral("FROM")));
            ++i;
            continue;
        }
        if (isCreate) {
            // Index kind words are left out of the output.
            if (up == QLatin1String("CLUSTERED") || up == QLatin1String("NONCLUSTERED"))
                continue;
            // Neither the IDENTITY keyword nor its arguments are written; the column is recorded
            // instead. Without parentheses, seed and increment keep IdentityColumn's defaults.
            if (up == QLatin1String("IDENTITY")) {
                IdentityColumn id;
                if (next && next->kind == Token::LParen) {
                    const int close = matching(i + 1, e);
                    if (close < 0)
                        return syntaxNear(e, e);
                    // IDENTITY(seed, increment), each possibly negative
                    QStringList numbers;
                    QString sign;
                    // A '-' operator applies to the next number only, so IDENTITY(-1, -1) gives
                    // seed -1 and increment -1. Any count of numbers other than two fails near the
                    // first argument.
                    for (int k = i + 2; k < close; ++k) {
                        if (in_[k].kind == Token::Op && in_[k].text == QLatin1String("-"))
                            sign = QStringLiteral("-");
                        else if (in_[k].kind == Token::Number) {
                            numbers << sign + in_[k].text;
                            sign.clear();
                        }
                    }
                    if (numbers.size() != 2)
                        return syntaxNear(i + 2, e);
                    id.seed = numbers[0].toLongLong();
                    id.increment = numbers[1].toLongLong();
                    if (id.increment == 0)
                        return fail(2726, 16, QStringLiteral("The increment of an identity column cannot be zero."));
                    i = close;
                }
                if (!markIdentity(id, b, out))
                    return false;
                continue;
            }
            // A (MAX) length in a CREATE becomes 2147483647, so varchar(MAX) becomes
            // varchar(2147483647).
            if (up == QLatin1String("MAX") && prev && prev->kind == Token::LParen && next && next->kind == Token::RParen) {
                out.append(makeToken(Token::Number, QStringLiteral("2147483647"), t.space));
                continue;
            }
            // A filegroup clause at depth 0, such as ON PRIMARY or TEXTIMAGE_ON [PRIMARY], is
            // dropped. The match compares text, so the bracketed form matches too.
            if ((up == QLatin1String("ON") || up == QLatin1String("TEXTIMAGE_ON")) && depth == 0 && next
                && next->text.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0) {
                ++i;
                continue;
            }
            // CREATE TABLE #t becomes CREATE TEMP TABLE "#t".
            if (up == QLatin1String("TABLE") && prev && prev->isWord("CREATE") && next && next->kind == Token::Word
                && next->text.startsWith(QLatin1Char('#'))) {
                out.append(makeToken(Token::Word, QStringLiteral("TEMP")));
                out.append(t);
                continue;
            }
        }
        out.append(t);
    }
    // A TOP of the outer SELECT, or one whose parentheses never closed, gets its LIMIT at the end
    // of the statement.
    if (limitAtDepth.contains(depth)) {
        out.append(makeToken(Token::Word, QStringLiteral("LIMIT")));
        out.append(makeToken(Token::Number, limitAtDepth.take(depth)));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// "+" between strings: rewritten to tsql_add(a, b), which concatenates text and adds numbers the
// way SQL Server does, because SQLite's "+" is always numeric.

const QSet<QString> &delimiterWords()
{
    // Words that end an expression segment, so a '+' chain is never parsed across a clause, a
    // comparison or a list boundary.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),   QStringLiteral("FROM"),      QStringLiteral("WHERE"),     QStringLiteral("AND"),
        QStringLiteral("OR"),       QStringLiteral("NOT"),       QStringLiteral("ON"),        QStringLiteral("AS"),
        QStringLiteral("WHEN"),     QStringLiteral("THEN"),      QStringLiteral("ELSE"),      QStringLiteral("END"),
        QStringLiteral("BETWEEN"),  QStringLiteral("IN"),        QStringLiteral("LIKE"),      QStringLiteral("IS"),
        QStringLiteral("ORDER"),    QStringLiteral("BY"),        QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
        QStringLiteral("UNION"),    QStringLiteral("ALL"),       QStringLiteral("DISTINCT"),  QStringLiteral("JOIN"),
        QStringLiteral("INNER"),    QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),     QStringLiteral("OUTER"),
        QStringLiteral("CROSS"),    QStringLiteral("FULL"),      QStringLiteral("SET"),       QStringLiteral("VALUES"),
        QStringLiteral("INTO"),     QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),    QStringLiteral("ASC"),
        QStringLiteral("DESC"),     QStringLiteral("EXISTS"),    QStringLiteral("WITH"),      QStringLiteral("ESCAPE"),
        QStringLiteral("COLLATE"),  QStringLiteral("INSERT"),    QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
        QStringLiteral("OVER"),     QStringLiteral("PARTITION"), QStringLiteral("EXCEPT"),    QStringLiteral("INTERSECT"),
        QStringLiteral("RECURSIVE"), QStringLiteral("CREATE"),   QStringLiteral("TABLE"),     QStringLiteral("VIEW"),
        QStringLiteral("DROP"),     QStringLiteral("ALTER"),     QStringLiteral("DEFAULT"),   QStringLiteral("CHECK"),
        QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("KEY"),       QStringLiteral("REFERENCES")};
    return words;
}

// Renders a token vector to text. Parenthesised groups and CASE ... END blocks are rendered
// recursively and become single items. The items are cut into segments at delimiters, and only
// segments holding a top-level '+' are parsed into an operand and operator chain and rewritten.
class PlusRewriter {
public:
    explicit PlusRewriter(const QVector<Token> &v) : v_(v) {}

    QString render(int b, int e) const
    {
        // Group contents were already rewritten while building the items, so only this level's '+'
        // decides whether the slow path is needed.
        QVector<Item> items = buildItems(b, e);
        bool hasPlus = false;
        for (const Item &it : items)
            if (it.tok && it.tok->kind == Token::Op && it.tok->text == QLatin1String("+"))
                hasPlus = true;
        if (!hasPlus)
            return join(items, 0, int(items.size()));
        QString out;
        int s = 0;
        const int n = int(items.size());
        // k == n flushes the last segment, and delimiters are copied between segments unchanged.
        for (int k = 0; k <= n; ++k) {
            if (k == n || isDelimiter(items[k])) {
                out += segment(items, s, k);
                if (k < n)
                    out += piece(items[k]);
                s = k + 1;
            }
        }
        return out;
    }

private:
    struct Item {
        QString text;
        bool space = false;
        const Token *tok = nullptr; // plain token; null for a group or CASE ... END
        // isGroup lets operand() take the item whole, and lets a group after a name be read as
        // that name's argument list.
        bool isGroup = false;
    };

    // Whitespace is normalised: a token preceded by any amount of whitespace gets exactly one
    // blank.
    static QString piece(const Item &it) { return (it.space ? QStringLiteral(" ") : QString()) + it.text; }

    static QString join(const QVector<Item> &items, int b, int e)
    {
        QString s;
        for (int k = b; k < e; ++k)
            s += piece(items[k]);
        return s;
    }

    QVector<Item> buildItems(int b, int e) const
    {
        QVector<Item> items;
        for (int k = b; k < e; ++k) {
            const Token &t = v_[k];
            // An unmatched '(' falls through and is kept as a plain token.
            if (t.kind == Token::LParen) {
                int depth = 0, m = -1;
                for (int j = k; j < e; ++j) {
                    if (v_[j].kind == Token::LParen)
                        ++depth;
                    else if (v_[j].kind == Token::RParen && --depth == 0) {
                        m = j;
                        break;
                    }
                }
                if (m > 0) {
                    Item it;
                    it.text = QLatin1Char('(') + render(k + 1, m) + QLatin1Char(')');
                    it.space = t.space;
                    it.isGroup = true;
                    items.append(it);
                    k = m;
                    continue;
                }
            }
            // The matching END is found by counting CASE and END outside parentheses; the block
            // renders as "CASE", its rewritten body and " END".
            if (t.isWord("CASE")) {
                int depth = 0, m = -1, paren = 0;
                for (int j = k; j < e; ++j) {
                    if (v_[j].kind == Token::LParen)
                        ++paren;
                    else if (v_[j].kind == Token::RParen)
                        --paren;
                    else if (paren == 0 && v_[j].isWord("CASE"))
                        ++depth;
                    else if (paren == 0 && v_[j].isWord("END") && --depth == 0) {
                        m = j;
                        break;
                    }
                }
                if (m > 0) {
                    Item it;
                    it.text = t.text + render(k + 1, m) + QLatin1Char(' ') + v_[m].text;
                    it.space = t.space;
                    it.isGroup = true;
                    items.append(it);
                    k = m;
                    continue;
                }
            }
            Item it;
            it.text = renderToken(t);
            it.space = t.space;
            it.tok = &t;
            items.append(it);
        }
        return items;
    }

    // Groups never delimit. Commas, semicolons, comparison operators and the listed words do.
    static bool isDelimiter(const Item &it)
    {
        if (!it.tok)
            return false;
        const Token &t = *it.tok;
        switch (t.kind) {
        case Token::Comma:
        case Token::Semicolon:
            return true;
        case Token::Op:
            return t.text == QLatin1String("=") || t.text == QLatin1String("<") || t.text == QLatin1String(">")
                || t.text == QLatin1String("<=") || t.text == QLatin1String(">=") || t.text == QLatin1String("<>")
                || t.text == QLatin1String("!=");
        case Token::Word:
            return delimiterWords().contains(t.text.toUpper());
        default:
            return false;
        }
    }

    static bool isBinaryOp(const Item &it)
    {
        if (!it.tok || it.tok->kind != Token::Op)
            return false;
        static const QStringList ops = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                        QStringLiteral("/"), QStringLiteral("%"), QStringLiteral("&"),
                                        QStringLiteral("|"), QStringLiteral("^"), QStringLiteral("||")};
        return ops.contains(it.tok->text);
    }

    // operand := unary* (literal | name(.name)* [group] | group | CASE..END)
    static bool operand(const QVector<Item> &items, int &pos, int e, QString &text)
    {
        // Reads one operand at pos and advances pos past it; after a false return, callers discard
        // pos. Unary signs are glued on, as in "-x", and a dotted name takes a following
        // parenthesised group as its call arguments.
        text.clear();
        while (pos < e && items[pos].tok && items[pos].tok->kind == Token::Op
               && (items[pos].tok->text == QLatin1String("-") || items[pos].tok->text == QLatin1String("+")
                   || items[pos].tok->text == QLatin1String("~"))) {
            text += items[pos].tok->text;
            ++pos;
        }
        if (pos >= e)
            return false;
        const Item &it = items[pos];
        if (it.isGroup) {
            text += it.text;
            ++pos;
            return true;
        }
        // buildItems sets tok on every non-group item, so this dereference is always on a plain
        // token.
        const Token &t = *it.tok;
        switch (t.kind) {
        case Token::Number:
        case Token::Literal:
        case Token::String:
        case Token::Variable:
        case Token::SysVar:
            text += it.text;
            ++pos;
            return true;
        case Token::Word:
        case Token::QuotedId:
            text += it.text;
            ++pos;
            while (pos + 1 < e && items[pos].tok && items[pos].tok->kind == Token::Dot && items[pos + 1].tok
                   && items[pos + 1].tok->isIdent()) {
                text += QLatin1Char('.') + items[pos + 1].text;
                pos += 2;
            }
            if (pos < e && items[pos].isGroup && items[pos].text.startsWith(QLatin1Char('('))) {
                text += items[pos].text;
                ++pos;
            }
            return true;
        default:
            return false;
        }
    }

    // Parses operand (op operand)* from the start of the segment. Parsing stops at the first item
    // that is not a binary operator followed by an operand, and the rest is appended unchanged. If
    // even the first operand cannot be read, the segment is returned as it was.
    static QString segment(const QVector<Item> &items, int s, int e)
    {
        bool hasPlus = false;
        for (int k = s; k < e; ++k)
            if (items[k].tok && items[k].tok->kind == Token::Op && items[k].tok->text == QLatin1String("+"))
                hasPlus = true;
        if (!hasPlus || s >= e)
            return join(items, s, e);
        int pos = s;
        QString first;
        if (!operand(items, pos, e, first))
            return join(items, s, e);
        QStringList operands{first};
        QStringList ops;
        while (pos < e && isBinaryOp(items[pos])) {
            const QString op = items[pos].tok->text;
            int p = pos + 1;
            QString next;
            if (!operand(items, p, e, next))
                break;
            ops << op;
            operands << next;
            pos = p;
        }
        // multiplicative operators bind first; "+", "-" and the bitwise ones then fold left to right
        QStringList terms, termOps;
        // "a + b * 2 - c" gives the terms a, "b * 2" and c with operators + and -, which fold to
        // "(tsql_add(a, b * 2) - c)".
        QString cur = operands[0];
        for (int k = 0; k < ops.size(); ++k) {
            if (ops[k] == QLatin1String("*") || ops[k] == QLatin1String("/") || ops[k] == QLatin1String("%")) {
                cur += QLatin1Char(' ') + ops[k] + QLatin1Char(' ') + operands[k + 1];
            } else {
                terms << cur;
                termOps << ops[k];
                cur = operands[k + 1];
            }
        }
        terms << cur;
        QString acc = terms[0];
        for (int k = 0; k < termOps.size(); ++k) {
            if (termOps[k] == QLatin1String("+"))
                acc = QStringLiteral("tsql_add(%1, %2)").arg(acc, terms[k + 1]);
            else
                acc = QStringLiteral("(%1 %2 %3)").arg(acc, termOps[k], terms[k + 1]);
        }
        // Operand texts carry no leading blanks, so the segment's first item decides whether one
        // blank precedes the rewrite.
        return (items[s].space ? QStringLiteral(" ") : QString()) + acc + join(items, pos, e);
    }

    const QVector<Token> &v_;
};

} // namespace

// Object names: "dbo." is dropped (SQLite has one schema per file); "db.dbo.t" and "db..t" keep the
// database as the schema name, under which the session attaches that database's file.
static QVector<Token> resolveNames(const QVector<Token> &in, int b, int e, const TranslateContext &ctx, Translation &result)
{
    QVector<Token> out;
    auto isDbo = [](const Token &t) { return t.isIdent() && t.text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0; };
    for (int i = b; i < e; ++i) {
        const Token &t = in[i];
        const bool afterDot = i > b && in[i - 1].kind == Token::Dot;
        // Only the first part of a dotted name qualifies, never a part that follows a dot.
        if (t.isIdent() && !afterDot && i + 1 < e && in[i + 1].kind == Token::Dot) {
            const bool dotDot = i + 3 < e && in[i + 2].kind == Token::Dot && in[i + 3].isIdent();
            const bool threePart = i + 4 < e && isDbo(in[i + 2]) && in[i + 3].kind == Token::Dot && in[i + 4].isIdent();
            // In "db..t" and "db.dbo.t" the object becomes a quoted name, except for temporary
            // tables. For the session's own database only the object is kept, taking the
            // database's spacing. Any other database is added once to result.attach, so
            // Sales.dbo.Orders is written as "Sales"."Orders".
            if (dotDot || threePart) {
                const int objIndex = dotDot ? i + 3 : i + 4;
                Token obj = in[objIndex];
                if (obj.kind == Token::Word && !obj.text.startsWith(QLatin1Char('#')))
                    obj.kind = Token::QuotedId;
                if (t.text.compare(ctx.database, Qt::CaseInsensitive) == 0) {
                    obj.space = t.space;
                } else {
                    if (!result.attach.contains(t.text, Qt::CaseInsensitive))
                        result.attach << t.text;
                    out.append(makeToken(Token::QuotedId, t.text, t.space));
                    out.append(makeToken(Token::Dot, QStringLiteral("."), false));
                    obj.space = false;
                }
                out.append(obj);
                i = objIndex;
                continue;
            }
            // "dbo.t" becomes t, while other two-part names such as alias.column are left alone.
            if (isDbo(t) && i + 2 < e && in[i + 2].isIdent()) {
                Token obj = in[i + 2];
                obj.space = t.space;
                out.append(obj);
                i += 2;
                continue;
            }
        }
        out.append(t);
    }
    return out;
}

// An identity column's value is filled in by a trigger after the row is stored, so the column
// itself must accept the row without one: its NOT NULL goes (SQL Server never stores NULL there).
static void dropIdentityNotNull(QVector<Token> &out, const QVector<IdentityColumn> &identity)
{
    // Walks the column list at depth 1. Each '(' or ',' there starts a column definition and marks
    // whether it names identity[0]'s column. A NOT NULL pair inside that definition is removed,
    // and k steps back to recheck the same index. Commas inside a type such as NUMERIC(10,0) are
    // at depth 2 and ignored.
    if (identity.isEmpty())
        return;
    int depth = 0;
    bool inIdentity = false;
    for (int k = 0; k < out.size(); ++k) {
        const Token &t = out[k];
        if (t.kind == Token::LParen || t.kind == Token::Comma) {
            if (t.kind == Token::LParen)
                ++depth;
            if (depth == 1 && k + 1 < out.size())
                inIdentity = out[k + 1].isIdent() && out[k + 1].text.compare(identity[0].column, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (t.kind == Token::RParen) {
            --depth;
            continue;
        }
        if (inIdentity && depth == 1 && t.isWord("NOT") && k + 1 < out.size() && out[k + 1].isWord("NULL")) {
            out.remove(k, 2);
            --k;
        }
    }
}

// Names are resolved first so the Translator sees plain object names. NOT NULL is dropped only
// after identity columns are known, and PlusRewriter renders last. On failure, the result carries
// the failure and result.sql is never assigned. trimmed() drops the blank before the first token.
Translation translateStatement(const QVector<Token> &tokens, int first, int last, const TranslateContext &ctx)
{
    Translation result;
    const QVector<Token> in = resolveNames(tokens, first, last, ctx, result);
    QVector<Token> out;
    Translator translator(in, ctx, result);
    if (!translator.run(0, int(in.size()), out))
        return result;
    dropIdentityNotNull(out, result.identity);
    PlusRewriter plus(out);
    result.sql = plus.render(0, int(out.size())).trimmed();
    return result;
}

// Treats the whole text as one statement, and returns a lexing failure without translating.
Translation translateSql(const QString &sql, const TranslateContext &ctx)
{
    const LexResult lex = lexSql(sql);
    if (lex.failure.number != 0) {
        Translation t;
        t.failure = lex.failure;
        return t;
    }
    return translateStatement(lex.tokens, 0, int(lex.tokens.size()), ctx);
}

// Returns one entry per select-list item of a SELECT in [first, last). Each entry is the type
// written in a leading CAST or CONVERT, such as "decimal(10,2)" with its tokens joined without
// blanks, "datetime" for a GETDATE-family item, or an empty string. A range that does not start
// with SELECT yields an empty list.
QStringList selectListCastTypes(const QVector<Token> &tokens, int first, int last)
{
    QStringList types;
    if (first >= last || !tokens[first].isWord("SELECT"))
        return types;
    int i = first + 1;
    while (i < last && (tokens[i].isWord("DISTINCT") || tokens[i].isWord("ALL")))
        ++i;
    // TOP n spans two tokens and TOP (n) spans four.
    if (i < last && tokens[i].isWord("TOP"))
        i += (i + 1 < last && tokens[i + 1].kind == Token::LParen) ? 4 : 2;
    int itemStart = i, depth = 0;
    for (; i <= last; ++i) {
        // An item ends at a top-level comma or at FROM, INTO, WHERE, UNION, ORDER or the end; i ==
        // last is visited once to close the final item.
        const bool end = i == last || (depth == 0 && (tokens[i].isWord("FROM") || tokens[i].isWord("INTO")
                                                      || tokens[i].isWord("WHERE") || tokens[i].isWord("UNION")
                                                      || tokens[i].isWord("ORDER")));
        if (end || (depth == 0 && tokens[i].kind == Token::Comma)) {
            QString type;
            // qMin keeps the index in range when the list is empty and itemStart equals last.
            const Token &t = tokens[qMin(itemStart, last - 1)];
            const bool isCast = t.isWord("CAST") || t.isWord("TRY_CAST");
            const bool isConvert = t.isWord("CONVERT") || t.isWord("TRY_CONVERT");
            if (itemStart < i && (isCast || isConvert) && itemStart + 1 < i && tokens[itemStart + 1].kind == Token::LParen) {
                // the type: after the last top-level AS (CAST) or right after "(" (CONVERT)
                int d = 0, typeAt = isConvert ? itemStart + 2 : -1;
                // AS counts only at d == 1, inside the CAST's own parentheses, so an AS in a
                // nested subquery is skipped.
                for (int k = itemStart + 1; k < i && isCast; ++k) {
                    if (tokens[k].kind == Token::LParen)
                        ++d;
                    else if (tokens[k].kind == Token::RParen)
                        --d;
                    else if (d == 1 && tokens[k].isWord("AS"))
                        typeAt = k + 1;
                }
                if (typeAt > 0 && typeAt < i && tokens[typeAt].isIdent()) {
                    type = tokens[typeAt].text;
                    if (typeAt + 1 < i && tokens[typeAt + 1].kind == Token::LParen) {
                        type += QLatin1Char('(');
                        for (int k = typeAt + 2; k < i && tokens[k].kind != Token::RParen; ++k)
                            type += tokens[k].text;
                        type += QLatin1Char(')');
                    }
                }
            }
            // GETDATE() and its synonyms return datetime; SQLite's value is only text.
            if (type.isEmpty() && itemStart < i
                && (t.isWord("GETDATE") || t.isWord("SYSDATETIME") || t.isWord("CURRENT_TIMESTAMP"))) {
                // Applies only when the item is the bare call, optionally followed by an alias or
                // AS: "GETDATE() AS now" gives datetime, and "GETDATE() + 1" gives an empty type.
                const bool call = itemStart + 2 < i && tokens[itemStart + 1].kind == Token::LParen
                    && tokens[itemStart + 2].kind == Token::RParen;
                const int after = t.isWord("CURRENT_TIMESTAMP") ? itemStart + 1 : call ? itemStart + 3 : -1;
                if (after > 0 && (after == i || (after < i && (tokens[after].isIdent() || tokens[after].isWord("AS")))))
                    type = QStringLiteral("datetime");
            }
            types << type;
            itemStart = i + 1;
            if (end)
                break;
            continue;
        }
        if (tokens[i].kind == Token::LParen)
            ++depth;
        else if (tokens[i].kind == Token::RParen)
            --depth;
    }
    return types;
}

// Collapses runs of whitespace to one blank, trims and lower-cases: "  SELECT\n  1 " gives "select
// 1".
QString normaliseForMatch(const QString &text) { return text.simplified().toLower(); }

} // namespace qmr::sandbox
