/*
 * Maps a SQLite failure to the error SQL Server would raise, and formats RAISERROR messages.
 * mapSqliteError first honours messages already tagged with a number. It then matches SQLite's
 * message by its leading phrase or a contained phrase, and only when none fits does it fall back
 * to the primary result code. Anything left keeps MappedError's default number and class with
 * SQLite's own text. formatRaiseError walks the format once, rebuilds each directive as a C printf
 * directive and hands it to snprintf with the next argument.
 */
#include "sandbox/SqlServerErrors.h"

#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <sqlite3.h>

namespace qmr::sandbox {

namespace {

// SQL Server reports a syntax error at a keyword as 156 and at anything else as 102.
bool isKeyword(const QString &word)
{
    // Built once on first call. The lookup is case-insensitive because the word is upper-cased
    // first, so "from" and "From" both count as keywords.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),  QStringLiteral("ORDER"),
        QStringLiteral("BY"),     QStringLiteral("GROUP"),  QStringLiteral("AND"),    QStringLiteral("OR"),
        QStringLiteral("NOT"),    QStringLiteral("AS"),     QStringLiteral("ON"),     QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),  QStringLiteral("UNION"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INTO"),
        QStringLiteral("VALUES"), QStringLiteral("SET"),    QStringLiteral("HAVING"), QStringLiteral("DISTINCT"),
        QStringLiteral("CREATE"), QStringLiteral("TABLE"),  QStringLiteral("DROP"),   QStringLiteral("WITH"),
        QStringLiteral("IS"),     QStringLiteral("NULL"),   QStringLiteral("IN"),     QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("CASE"),  QStringLiteral("WHEN"),   QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("END"),    QStringLiteral("ALL"),    QStringLiteral("EXISTS"),
        QStringLiteral("LIMIT")};
    return words.contains(word.toUpper());
}

} // namespace

MappedError mapSqliteError(int rc, const QString &msg, const QString &database)
{
    MappedError e;
    // DotMatchesEverything lets the text part span lines. For "#544#Some text" the number is 544
    // and the text is everything after the second '#'; class and state keep their defaults.
    static const QRegularExpression custom(QStringLiteral("^#(\\d+)#(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = custom.match(msg); m.hasMatch()) {
        e.number = m.captured(1).toInt();
        e.text = m.captured(2);
        e.statementOnly = e.number == 544; // a refused row ends its statement only
        return e;
    }
    // after() cuts a known prefix and trims the rest: "no such table: main.Orders" gives
    // "main.Orders".
    auto after = [&](const QString &prefix) { return msg.mid(prefix.size()).trimmed(); };
    // unqualified() keeps what follows the last dot, so "o.Amount" becomes "Amount"; a name
    // without a dot is returned whole.
    auto unqualified = [](QString name) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot >= 0 ? name.mid(dot + 1) : name;
    };
    // The low byte of an extended result code is its primary code, so every BUSY or LOCKED variant
    // reaches the code checks further down.
    const int primary = rc & 0xFF;
    // Message tests come before the result-code tests, so a message that matches a phrase is never
    // classed by its code. Only the "main." schema is stripped: "main.Orders" is reported as
    // 'Orders', while "temp.Orders" stays qualified.
    if (msg.startsWith(QLatin1String("no such table:"))) {
        QString name = after(QStringLiteral("no such table:"));
        if (name.startsWith(QLatin1String("main.")))
            name = name.mid(5);
        e.number = 208;
        e.text = QStringLiteral("Invalid object name '%1'.").arg(name);
    } else if (msg.startsWith(QLatin1String("no such column:"))) {
        e.number = 207;
        e.text = QStringLiteral("Invalid column name '%1'.").arg(unqualified(after(QStringLiteral("no such column:"))));
    } else if (msg.startsWith(QLatin1String("ambiguous column name:"))) {
        e.number = 209;
        e.text = QStringLiteral("Ambiguous column name '%1'.").arg(unqualified(after(QStringLiteral("ambiguous column name:"))));
    } else if (msg.startsWith(QLatin1String("near \"")) && msg.endsWith(QLatin1String("syntax error"))) {
        const QString near = msg.section(QLatin1Char('"'), 1, 1);
        e.cls = 15;
        if (isKeyword(near)) {
            e.number = 156;
            e.text = QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(near.toUpper());
        } else {
            e.number = 102;
            e.text = QStringLiteral("Incorrect syntax near '%1'.").arg(near);
        }
    } else if (msg.startsWith(QLatin1String("incomplete input"))) {
        e.number = 102;
        e.cls = 15;
        e.text = QStringLiteral("Incorrect syntax near the end of the statement.");
    } else if (msg.startsWith(QLatin1String("no such function:"))) {
        e.number = 195;
        e.cls = 15;
        e.text = QStringLiteral("'%1' is not a recognized built-in function name.").arg(after(QStringLiteral("no such function:")));
    } else if (msg.startsWith(QLatin1String("UNIQUE constraint failed:"))) {
        // The table is the part before the first dot of the listed columns, so "Users.Email" and
        // "Users.A, Users.B" both name 'dbo.Users' and a constraint 'UQ_Users' or 'PK_Users'.
        const QString table = after(QStringLiteral("UNIQUE constraint failed:")).section(QLatin1Char('.'), 0, 0);
        // This compares the whole extended code, so only the primary-key variant reads as PRIMARY
        // KEY; any other unique failure reads as UNIQUE KEY.
        const bool pk = rc == SQLITE_CONSTRAINT_PRIMARYKEY;
        e.number = 2627;
        e.cls = 14;
        e.text = QStringLiteral("Violation of %1 constraint '%2_%3'. Cannot insert duplicate key in object 'dbo.%3'.")
                     .arg(pk ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                          pk ? QStringLiteral("PK") : QStringLiteral("UQ"), table);
        e.statementOnly = true;
    } else if (msg.startsWith(QLatin1String("NOT NULL constraint failed:"))) {
        // SQLite names the column as "table.column". For "Orders.Total" the text names column
        // 'Total' and table '<database>.dbo.Orders'.
        const QString col = after(QStringLiteral("NOT NULL constraint failed:"));
        e.number = 515;
        e.state = 2;
        e.text = QStringLiteral("Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does not allow "
                                "nulls. INSERT fails.")
                     .arg(col.section(QLatin1Char('.'), 1), database, col.section(QLatin1Char('.'), 0, 0));
        e.statementOnly = true;
    } else if (msg.contains(QLatin1String("already exists"))) {
        e.number = 2714;
        e.text = QStringLiteral("There is already an object named '%1' in the database.").arg(msg.section(QLatin1Char(' '), 1, 1));
    } else if (msg.contains(QLatin1String("values were supplied"))) {
        e.number = 213;
        e.text = QStringLiteral("Column name or number of supplied values does not match table definition.");
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        e.number = 1222;
        e.text = QStringLiteral("Lock request time out period exceeded.");
    } else if (primary == SQLITE_READONLY) {
        e.number = 3906;
        e.text = QStringLiteral("Failed to update database \"%1\" because the database is read-only.").arg(database);
    } else {
        // Number 50000 and class 16 stay at their defaults, so clients see a generic user error
        // carrying SQLite's message.
        e.text = QStringLiteral("Sandbox (SQLite): %1").arg(msg);
    }
    return e;
}

// take() hands out the arguments in order; once they run out, each further one is a null QVariant
// and prints as "(null)". Each conversion goes through a 512-byte buffer, so at most 511 bytes of
// its output are kept.
QString formatRaiseError(const QString &format, const QVector<QVariant> &args)
{
    QString out;
    int next = 0;
    auto take = [&]() { return next < args.size() ? args[next++] : QVariant(); };
    for (qsizetype i = 0; i < format.size(); ++i) {
        // Ordinary characters, and a lone '%' at the very end, are copied as written.
        if (format[i] != QLatin1Char('%') || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        QByteArray directive("%");
        qsizetype k = i + 1;
        // Flags are copied into the C directive one ASCII byte at a time.
        while (k < format.size() && QStringLiteral("-+0# ").contains(format[k]))
            directive += char(format[k++].unicode());
        // Reads a width or precision, where '*' takes the next argument's integer value instead.
        // "%*d" with arguments 5 and 42 builds "%5lld" and prints "   42", so a '*' argument comes
        // before the value it sizes.
        auto number = [&]() {
            if (k < format.size() && format[k] == QLatin1Char('*')) {
                ++k;
                directive += QByteArray::number(take().toInt());
                return;
            }
            while (k < format.size() && format[k].isDigit())
                directive += char(format[k++].unicode());
        };
        number();
        if (k < format.size() && format[k] == QLatin1Char('.')) {
            directive += '.';
            ++k;
            number();
        }
        while (k < format.size() && (format[k] == QLatin1Char('h') || format[k] == QLatin1Char('l') || format[k] == QLatin1Char('I')))
            ++k;
        // A directive cut off by the end of the format, such as a trailing "%-5", is copied
        // unchanged.
        if (k >= format.size()) {
            out += format.mid(i);
            break;
        }
        const char conv = char(format[k].unicode());
        const QVariant v = take();
        char buf[512];
        // Every integer conversion is widened to long long so the argument matches the directive.
        // A NULL argument yields plain "(null)" with no width or padding.
        if (QByteArray("diouxX").contains(conv)) {
            directive += QByteArray("ll") + conv;
            std::snprintf(buf, sizeof(buf), directive.constData(), v.isNull() ? 0LL : v.toLongLong());
            out += v.isNull() ? QStringLiteral("(null)") : QString::fromUtf8(buf);
        } else if (conv == 's') {
            directive += 's';
            const QByteArray text = v.isNull() ? QByteArray("(null)") : v.toString().toUtf8();
            std::snprintf(buf, sizeof(buf), directive.constData(), text.constData());
            out += QString::fromUtf8(buf);
        } else {
            out += format.mid(i, k - i + 1); // not a conversion SQL Server knows: kept as written
        }
        // Leaves i on the conversion letter so that the loop's ++i moves past it.
        i = k;
    }
    return out;
}

} // namespace qmr::sandbox
