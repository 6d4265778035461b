/*
 * Builds SQL for named lookup objects of the common database and fills a pick list with their
 * rows. slc_BuildSQL scans a fixed catalogue in order. It matches the caller's name either
 * upper-cased or exactly, and the first hit gets a Filters record whose suite code is quoted once;
 * that entry's builder returns the finished statement. The loaders run the statement through a row
 * source or stream supplied by the caller. They turn each row into item text, add the texts after
 * the lead item in one step, and send any failure to the error report instead of throwing.
 * slc_LoadCombo connects all of this to the common session and the System Error window.
 */
#include "lists/SysLoadCommon.h"

#include "core/AppContext.h"
#include "core/MessageWindows.h"
#include "core/PickList.h"
#include "db/Sessions.h"
#include "db/SqlClient.h"

#include <QStringList>

namespace qmr {

namespace {

// The builders' inputs: both raw filter texts, the suite code already passed through QuotedSql,
// and whether each filter counts as given as FilterPresent decides. Builders quote f1 and f2
// themselves wherever they use them.
struct Filters {
    QString f1;
    QString f2;
    QString suite; // quoted suite code
    bool has1;
    bool has2;
};

// How a caller's name is matched with an entry: upper-cased (every entry but
// the four exact ones), or exactly as written, letter case included.
enum class Match { Upper, Exact };

// One catalogue row: the object name, how that name is matched, and the function that turns the
// filters into the whole statement.
struct Entry {
    const char *name;
    Match match;
    QString (*build)(const Filters &);
};

// Gives the fragment followed by the quoted first filter, or the empty text when the first filter
// is absent, so a builder can append it without a test. For example, " WHERE [CO] = " with f1
// given becomes that text plus QuotedSql(f1).
QString where1(const Filters &f, const char *piece)
{
    return f.has1 ? QLatin1String(piece) + QuotedSql(f.f1) : QString();
}

// Searched front to back and the first match wins, so slc_ObjectNames reports names in the same
// order. An entry whose upper-cased name equals an earlier one's would never be reached.
const Entry catalogue[] = {
    {"VCSYSSUITE", Match::Upper,
     [](const Filters &) -> QString {
         return QStringLiteral("SELECT [Suite], [SuiteName] FROM vcSysSuite WITH (NOLOCK) ")
                + QStringLiteral(" ORDER BY [Suite] ");
     }},
    {"VCSVRCATEGORY", Match::Upper,
     [](const Filters &f) -> QString {
         // The suite condition is always present, so this list only ever shows the categories of
         // the one suite passed in.
         return QStringLiteral("SELECT [SvrCatCode], [SvrCatDesc] FROM vcSvrCategory WITH (NOLOCK)")
                + QStringLiteral(" WHERE [Suite] = ") + f.suite + QStringLiteral(" ORDER BY [SvrCatCode] ");
     }},
    {"VCCOMPANY", Match::Upper,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [CO], [COName] FROM vcCompany WITH (NOLOCK) ")
                + where1(f, " WHERE [CODBDBase] = ") + QStringLiteral(" ORDER BY [CO] ");
     }},
    {"VCBRANCH", Match::Upper,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [Branch], [BRName] FROM vcBranch WITH (NOLOCK) ")
                + where1(f, " WHERE [CO] = ") + QStringLiteral(" ORDER BY [Branch]");
     }},
    {"VCMODULES", Match::Upper,
     [](const Filters &f) -> QString {
         QString sql = QStringLiteral("SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK) ")
                       + QStringLiteral(" WHERE [Suite] = ") + f.suite;
         // The first filter carries the module-flag letter; its presence switches the
         // condition on and its value, as passed, picks the flag.
         if (f.has1) {
             const QString y = QuotedSql(QStringLiteral("Y"));
             // Any letter other than M, D, S or G adds no condition, so the whole module list of
             // the suite comes back.
             if (f.f1 == u"M")
                 sql += QStringLiteral(" AND [MonthEnd] = ") + y;
             else if (f.f1 == u"D")
                 sql += QStringLiteral(" AND [Display] = ") + y;
             else if (f.f1 == u"S")
                 sql += QStringLiteral(" AND [Swop] = ") + y;
             else if (f.f1 == u"G")
                 sql += QStringLiteral(" AND [ProcessGL] = ") + y;
         }
         return sql + QStringLiteral(" ORDER BY [ModCode]");
     }},
    {"VCSYSTXTP", Match::Upper,
     [](const Filters &f) -> QString {
         QString sql = QStringLiteral("SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK) ")
                       + QStringLiteral(" WHERE [Suite] = ") + f.suite
                       + where1(f, " AND [ModCode] = ");
         if (f.has2) {
             // A type other than 0 to 3 leaves the AND dangling; the server refuses
             // the statement and the load reports it.
             sql += QStringLiteral(" AND ");
             if (f.f2 == u"0")
                 sql += QStringLiteral(" [TxTpType] = ") + QuotedSql(QStringLiteral("N"));
             else if (f.f2 == u"1")
                 sql += QStringLiteral(" [TxTpType] = ") + QuotedSql(QStringLiteral("S"));
             else if (f.f2 == u"2")
                 sql += QStringLiteral(" [TxTpType] = ") + QuotedSql(QStringLiteral("X"));
             else if (f.f2 == u"3")
                 sql += QStringLiteral(" [AllowGL] = ") + QuotedSql(QStringLiteral("Y"));
         }
         return sql + QStringLiteral(" ORDER BY [TxTp]");
     }},
    {"VCSETTINGS", Match::Upper,
     [](const Filters &f) -> QString {
         QString sql = QStringLiteral("SELECT [DisplayName], [DBType] FROM vcSettings WITH (NOLOCK) ")
                       + QStringLiteral(" WHERE [Suite] = ") + f.suite + where1(f, " AND [DBType] = ");
         if (f.has2)
             sql += QStringLiteral(" AND [SvrCatCode] = ") + QuotedSql(f.f2);
         return sql + QStringLiteral(" ORDER BY [DisplaySeq]");
     }},
    {"VCVATFORM", Match::Upper,
     [](const Filters &) -> QString {
         return QStringLiteral("SELECT [VatBoxNo], [Description] FROM vcVATForm  WITH (NOLOCK)")
                + QStringLiteral(" WHERE [SectionTotal] <> ") + QuotedSql(QStringLiteral("Y"))
                + QStringLiteral(" ORDER BY [VATBoxNo] ");
     }},
    {"VCSYSSQLDRIVERS", Match::Upper,
     [](const Filters &) -> QString {
         return QStringLiteral("SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers  WITH (NOLOCK)")
                + QStringLiteral(" ORDER BY [SQLDriver] ");
     }},
    {"VCBANKMASTER", Match::Upper,
     [](const Filters &) -> QString {
         return QStringLiteral("SELECT [BankCode], [BankName] FROM vcBankMaster WITH (NOLOCK) ")
                + QStringLiteral(" ORDER BY [BankCode]");
     }},
    {"VCBANKSTMCATS", Match::Upper,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [CatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK) ")
                + where1(f, " WHERE [BankCode] = ") + QStringLiteral(" ORDER BY [CatCode]");
     }},
    {"VCBANKSTMSUBCATS", Match::Upper,
     [](const Filters &f) -> QString {
         // The subcategories live in the categories table.
         QString sql = QStringLiteral("SELECT [SubCatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK) ");
         // Either filter may be given alone. With both, the bank and the category narrow the list
         // together.
         if (f.has1 && f.has2)
             sql += QStringLiteral(" WHERE [BankCode] = ") + QuotedSql(f.f1) + QStringLiteral(" AND [CatCode] = ")
                    + QuotedSql(f.f2);
         else if (f.has1)
             sql += QStringLiteral(" WHERE [BankCode] = ") + QuotedSql(f.f1);
         else if (f.has2)
             sql += QStringLiteral(" WHERE [CatCode] = ") + QuotedSql(f.f2);
         return sql + QStringLiteral(" ORDER BY [SubCatCode]");
     }},
    {"VCBANKSTMSOURCE", Match::Upper,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [SourceCode], [Description] FROM vcBankSTMSource WITH (NOLOCK) ")
                + where1(f, " WHERE [BankCode] = ") + QStringLiteral(" ORDER BY [SourceCode]");
     }},
    {"VCCSVTEMPLATECODES", Match::Upper,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [TemplateCode], [TemplateName] FROM vcCSVTemplateCodes WITH (NOLOCK) ")
                + where1(f, " WHERE [TemplateCode] = ") + QStringLiteral(" ORDER BY [TemplateCode]");
     }},
    {"VCCSVTEMPLATEFIELDS", Match::Upper,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [ColName], [ColDesc] FROM vcCSVTemplateFields WITH (NOLOCK) ")
                + where1(f, " WHERE [TemplateCode] = ") + QStringLiteral(" ORDER BY [TemplateCode]");
     }},
    {"vcSysDevices", Match::Upper,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [DeviceCode], [DeviceName] FROM vcSysDevices WITH (NOLOCK) ")
                + where1(f, " WHERE [DeviceCode] = ") + QStringLiteral(" ORDER BY [DeviceCode], [DeviceName]");
     }},
    {"vcSysCurrencyMst", Match::Exact,
     [](const Filters &) -> QString {
         return QStringLiteral("SELECT [CCYCode], [CCYName] FROM vcSysCurrencyMst WITH (NOLOCK)")
                + QStringLiteral(" ORDER BY [CCYCode]");
     }},
    {"vcSysCountryMst", Match::Exact,
     [](const Filters &) -> QString {
         return QStringLiteral("SELECT [Code2], [CountryName] FROM vcSysCountryMst WITH (NOLOCK)")
                + QStringLiteral(" ORDER BY [CountryName]");
     }},
    {"vcSysLanguageMst", Match::Exact,
     [](const Filters &f) -> QString {
         return QStringLiteral("SELECT [CultureCode], [LanguageName] FROM vcSysLanguageMst WITH (NOLOCK)")
                + where1(f, " WHERE [CountryCode] = ") + QStringLiteral(" ORDER BY [Code1]");
     }},
    {"vcSysPaymentMethods", Match::Exact,
     [](const Filters &) -> QString {
         return QStringLiteral("SELECT [MethodID], [Description] FROM vcSysPaymentMethods WITH (NOLOCK)")
                + QStringLiteral(" ORDER BY [Description]");
     }},
};

} // namespace

// Upper-cases the caller's name once and compares it with each Upper entry's name upper-cased.
// Exact entries compare the name as written. So "VCSYSCURRENCYMST" finds nothing and yields the
// empty text, while "vcsysdevices" finds the vcSysDevices entry.
QString slc_BuildSQL(const QString &xObject, const QString &xFilter1, const QString &xFilter2,
                     const QString &suiteCode)
{
    const QString upper = AsciiUpper(xObject);
    for (const Entry &entry : catalogue) {
        const QString name = QString::fromLatin1(entry.name);
        const bool matches = entry.match == Match::Exact ? xObject == name : upper == AsciiUpper(name);
        if (matches) {
            // The filters are built only on a match, so an unknown name does no quoting at all.
            const Filters filters{xFilter1, xFilter2, QuotedSql(suiteCode), FilterPresent(xFilter1),
                                  FilterPresent(xFilter2)};
            return entry.build(filters);
        }
    }
    // The empty text tells the loader there is nothing to run.
    return {};
}

// Returns the names in catalogue order, each with its letter case as written there.
QStringList slc_ObjectNames()
{
    QStringList names;
    for (const Entry &entry : catalogue)
        names.append(QString::fromLatin1(entry.name));
    return names;
}

void slc_LoadComboFrom(const LookupRowSource &source, const SystemErrorReport &report,
                       const QString &suiteCode, const QString &xObject, PickList &xCombo,
                       const QString &xFirstItem, const QString &xFilter1, const QString &xFilter2)
{
    // Wraps the source with EachRowOf so both overloads share the single loading path below.
    slc_LoadComboFrom(EachRowOf(source), report, suiteCode, xObject, xCombo, xFirstItem, xFilter1, xFilter2);
}

void slc_LoadComboFrom(const LookupRowStream &rows, const SystemErrorReport &report, const QString &suiteCode,
                       const QString &xObject, PickList &xCombo, const QString &xFirstItem, const QString &xFilter1,
                       const QString &xFilter2)
{
    const QString sql = slc_BuildSQL(xObject, xFilter1, xFilter2, suiteCode);
    // What the list showed: an entry read again unchanged keeps its text,
    // shared, rather than a second copy of it.
    const QStringList shown = xCombo.texts();
    // The snapshot above must be taken before clear, which empties the texts it is read from.
    // Unlike the company loader, the list is cleared even when the statement is empty, so an
    // unknown object leaves only the lead item.
    xCombo.clear();
    AddLeadItem(xCombo, xFirstItem);
    // lead is the number of items AddLeadItem put in. Row n is then paired with the text at
    // position lead + n of the former list.
    const qsizetype lead = xCombo.count();

    QString failure;
    bool failed = false;
    // The entries go into the list in one step, those read before a failure too.
    QStringList entries;
    try {
        // A name outside the catalogue leaves nothing to run; that is reported
        // like any statement the server refuses.
        if (sql.trimmed().isEmpty())
            throw SqlError(QStringLiteral("No SQL statement provided"));
        rows(sql, [&](const SqlRows &row) {
            const qsizetype at = lead + entries.size();
            // Example: with one lead item and three texts shown before, the first row is paired
            // with shown[1] and the second with shown[2]. The third lands at position 3, past the
            // end, so it gets fresh text.
            entries.append(at < shown.size() ? LookupPairText(row, shown.at(at)) : LookupPairText(row));
        });
    } catch (const SqlError &error) {
        // Each handler sets failed and keeps the message. Nothing is rethrown, so the caller never
        // sees the exception.
        failed = true;
        failure = error.text();
    } catch (const LookupValueError &error) {
        failed = true;
        failure = error.text();
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    // Runs after the try whether it succeeded or not, so the rows read before a failure still
    // reach the list.
    xCombo.addTexts(entries);
    // Drops the local buffer's storage now that the pick list holds the texts.
    entries = QStringList();
    if (failed) {
        // The message puts the object name and the error text on separate lines, split by a
        // carriage return. The routine is named slc_LoadCombo for every load, whichever overload
        // started it.
        report(QStringLiteral("SLC-001"), QStringLiteral("SQL Error Reading ") + xObject + QLatin1Char('\r') + failure,
               LookupQueryModuleName(), QStringLiteral("slc_LoadCombo"));
    }
    // Called on success and on failure alike, once the items are final.
    SetDropDownRows(xCombo);
}

void slc_LoadCombo(const QString &xObject, PickList &xCombo, const QString &xFirstItem,
                   const QString &xFilter1, const QString &xFilter2)
{
    // The session pointer is read once, when the load starts. A missing session is thrown from
    // inside the source, so it is reported through the same catch as a statement the server
    // refuses.
    AppContext &context = ctx();
    TcData *common = context.cData();
    const LookupRowSource source = [common](const QString &sql) -> std::unique_ptr<SqlRows> {
        if (!common)
            throw SqlError(QStringLiteral("The common database session does not exist"));
        return common->open(sql);
    };
    // SystemCode becomes the suite code that the suite-filtered builders compare with.
    slc_LoadComboFrom(source, &ShowSystemError, context.settings.SystemCode, xObject, xCombo, xFirstItem,
                      xFilter1, xFilter2);
}

} // namespace qmr
