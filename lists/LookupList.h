#pragma once
// Rules shared by every lookup-list loader: filter presence, quoting of values,
// the lead item, item text of a column value and the drop-down size.

#include "db/ConnectString.h" // QuotedSql: every value enters a statement through it

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace qmr {

class PickList;
class SqlRows;

// The name under which the query component's module reports itself as the
// program name of a System Error window raised by a lookup list.
QString LookupQueryModuleName();

// A filter is present when something other than blanks and control characters
// (codes up to 32) remains after trimming both ends.
bool FilterPresent(const QString &filter);

// Object names are matched after upper-casing the letters a to z only.
QString AsciiUpper(const QString &text);


// Clears nothing; appends the lead item(s) for `firstItem`: "N" none, "*BLANK*" one
// blank item, "*NEW*" a blank item and "<Add New>", anything else "*ALL* - " + firstItem.
void AddLeadItem(PickList &list, const QString &firstItem);

// Shows at most 20 rows at once, fewer when the list is shorter.
void SetDropDownRows(PickList &list);

// A number as the lists show it: at most 15 significant digits, no exponent, no
// trailing zeros, no thousands separator, the default locale's decimal separator.
QString PlainNumber(double value);

// A column value as item text. Throws LookupValueError for NULL, which a list
// item cannot show.
QString LookupValueText(const SqlRows &rows, int column);
QString LookupValueText(const SqlRows &rows, const QString &column);
// "<column 0> - <column 1>": the text of a plain two-column list entry, built
// without copies when the rows keep their values as text. Throws as
// LookupValueText does.
QString LookupPairText(const SqlRows &rows);
// The same, sharing `shown` when it already reads so.
QString LookupPairText(const SqlRows &rows, const QString &shown);
// Text of any non-NULL value (numbers as PlainNumber, dates as yyyy-MM-dd).
QString VariantText(const QVariant &value);

// Raised while reading rows when a value cannot be turned into item text.
class LookupValueError : public std::runtime_error {
public:
    explicit LookupValueError(const QString &text);
    QString text() const { return text_; }

private:
    QString text_;
};

// Where a loader reads its rows from: the statement in, the open result set out.
// Throws SqlError when the statement cannot be run.
using LookupRowSource = std::function<std::unique_ptr<SqlRows>(const QString &sql)>;

// Where a loader takes its rows one by one, as they are read: the statement
// and what to do with each row in. Throws as SqlConnection::each does.
using LookupRowTaker = std::function<void(const SqlRows &row)>;
using LookupRowStream = std::function<void(const QString &sql, const LookupRowTaker &row)>;

// The rows of a source, one by one.
LookupRowStream EachRowOf(LookupRowSource source);

} // namespace qmr
