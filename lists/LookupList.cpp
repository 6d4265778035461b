/*
 * Shared helpers for lookup-list loaders: the filter test, ASCII upper-casing, the lead items, the
 * drop-down size, and item text from column values. VariantText picks a rendering by value type
 * and sends doubles and floats through PlainNumber. LookupValueText and LookupPairText refuse NULL
 * and out-of-range columns with LookupValueError; the pair form reads columns as text views where
 * the rows allow, to avoid copies. EachRowOf turns a row source into a stream that runs a
 * statement and hands each row to a taker.
 */
#include "lists/LookupList.h"

#include "core/PickList.h"
#include "core/TextRoutines.h"
#include "db/SqlClient.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace qmr {

QString LookupQueryModuleName()
{
    // The query component module of the database layer; its name is what the
    // System Error window shows as the program of a failed lookup.
    return QString::fromLatin1(QueryModuleName);
}

bool FilterPresent(const QString &filter)
{
    return !TrimBlanks(filter).isEmpty();
}

QString AsciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

void AddLeadItem(PickList &list, const QString &firstItem)
{
    const QString mode = TrimBlanks(firstItem);
    // Modes are compared trimmed, so " N " also adds nothing, but the "*ALL* - " caption keeps the
    // untrimmed text.
    if (mode == u"N")
        return;
    if (mode == u"*BLANK*") {
        list.addItem(QStringLiteral(" "));
    } else if (mode == u"*NEW*") {
        list.addItem(QStringLiteral(" "));
        list.addItem(QStringLiteral("<Add New>"));
    } else {
        // The caption goes in as the caller wrote it, leading blanks included.
        list.addItem(QStringLiteral("*ALL* - ") + firstItem);
    }
}

void SetDropDownRows(PickList &list)
{
    list.setVisibleRows(std::min(list.count(), 20));
}

QString PlainNumber(double value)
{
    // NaN and infinities skip the digit layout and keep Qt's own spelling.
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");

    // Round to 15 significant digits, then lay the digits out without an exponent.
    const QString general = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = general.indexOf(QLatin1Char('e'));
    QString digits = general.left(ePos);
    digits.remove(QLatin1Char('.'));
    const int exponent = general.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString integerPart;
    QString fraction;
    if (exponent < 0) {
        integerPart = QStringLiteral("0");
        // For 0.00125, the exponent is -3, so two zeros come before "125", giving "0.00125".
        fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (exponent + 1 >= digits.size()) {
        // For 1.5e20, the digits are "15" and the exponent 20, so 19 zeros are appended and there
        // is no fraction.
        integerPart = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        integerPart = digits.left(exponent + 1);
        fraction = digits.mid(exponent + 1);
    }
    QString text = value < 0 ? QStringLiteral("-") + integerPart : integerPart;
    if (!fraction.isEmpty())
        text += QLocale().decimalPoint() + fraction;
    return text;
}

QString VariantText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return PlainNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        // A date-time at exactly midnight is shown as its date alone.
        if (stamp.time() == QTime(0, 0))
            return stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
        return stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Byte values are shown as upper-case hex, two characters per byte.
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}

namespace {
QString nullValueText(const QString &column)
{
    return QStringLiteral("Could not convert the NULL value of column %1 to text").arg(column);
}
} // namespace

QString LookupValueText(const SqlRows &rows, int column)
{
    // Columns are counted from zero here, but the message numbers them from one.
    if (column < 0 || column >= rows.columnCount())
        throw LookupValueError(
            QStringLiteral("The statement returns no column %1 to show").arg(column + 1));
    if (rows.isNull(column)) {
        QString name = rows.columnName(column);
        // A column without a name is named in the message by its one-based number.
        if (name.isEmpty())
            name = QString::number(column + 1);
        throw LookupValueError(nullValueText(name));
    }
    return VariantText(rows.value(column));
}

namespace {
// A column's item text as a view: where the rows keep it as text, without a copy.
QStringView lookupValueView(const SqlRows &rows, int column, QString &holder)
{
    QStringView text;
    // When the rows give no non-null view, this falls back to LookupValueText, with its range and
    // NULL errors. `holder` keeps that string alive, because the returned view points into it.
    if (column >= 0 && column < rows.columnCount() && rows.textView(column, text) && !text.isNull())
        return text;
    holder = LookupValueText(rows, column);
    return holder;
}
} // namespace

QString LookupPairText(const SqlRows &rows)
{
    // Both holders must outlive the CodeAndText call, since either view may point into them.
    QString held[2];
    return CodeAndText(lookupValueView(rows, 0, held[0]), lookupValueView(rows, 1, held[1]));
}

QString LookupPairText(const SqlRows &rows, const QString &shown)
{
    QString held[2];
    return CodeAndText(lookupValueView(rows, 0, held[0]), lookupValueView(rows, 1, held[1]), shown);
}

QString LookupValueText(const SqlRows &rows, const QString &column)
{
    const QVariant value = rows.value(column);
    if (value.isNull())
        throw LookupValueError(nullValueText(column));
    return VariantText(value);
}

LookupRowStream EachRowOf(LookupRowSource source)
{
    // The lambda takes ownership of the source by moving it in, and every call of the stream runs
    // its statement anew.
    return [source = std::move(source)](const QString &sql, const LookupRowTaker &row) {
        std::unique_ptr<SqlRows> rows = source(sql);
        // A missing result set is raised as SqlError, the same type a failing source throws.
        if (!rows)
            throw SqlError(QStringLiteral("No result set"));
        while (rows->next())
            row(*rows);
    };
}

LookupValueError::LookupValueError(const QString &text)
    : std::runtime_error(text.toStdString()), text_(text)
{
}

} // namespace qmr
