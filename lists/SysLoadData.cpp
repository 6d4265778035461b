/*
 * Builds SQL for named lookup objects of the company database and loads their rows into a pick
 * list. sld_BuildSQL checks two tables in turn. The shaped rows each have their own builder. The
 * plain rows are assembled from a table, columns, a company condition chosen by family, an
 * optional extra fragment and an order. Company and branch values arrive in a ListCompany taken
 * from the workstation settings. sld_LoadComboFrom fills blank working values from the till's,
 * runs the statement through the row source and formats each row by the object's item format. On
 * failure it throws LookupListError, but only after the rows read so far are added.
 */
#include "lists/SysLoadData.h"

#include "core/AppContext.h"
#include "core/PickList.h"
#include "core/TextRoutines.h"
#include "db/Sessions.h"
#include "db/SqlClient.h"
#include "core/WorkstationSettings.h"

#include <cmath>

namespace qmr {

namespace {

// The builders' inputs: the company values, the three raw filters, and whether each filter is
// given as FilterPresent decides. co is a reference, so an Args must not outlive the ListCompany
// it was built from.
struct Args {
    const ListCompany &co;
    QString f1;
    QString f2;
    QString f3;
    bool has1;
    bool has2;
    bool has3;
};

// Shorthand for QuotedSql on a runtime value. The char overload below quotes fixed letters such as
// flag values.
QString q(const QString &value)
{
    return QuotedSql(value);
}

QString q(const char *value)
{
    return QuotedSql(QString::fromLatin1(value));
}

// Wraps a Latin-1 literal as a QString so builders can chain fragments with +.
QString s(const char *piece)
{
    return QString::fromLatin1(piece);
}

// The branch of the production lists (growers, sites, vehicle types) comes from a
// process-wide value that this program never assigns, so it is always empty.
const QString productionBranch;

// ---------------------------------------------------------------------------
// Rows with a statement of their own shape.

enum class Match {
    AnyCase, // the caller's name upper-cased equals the entry's name upper-cased
    Exact,   // letter case included
};

// A row whose builder writes the whole statement. Exact rows match only the caller's name with its
// letter case as written.
struct ShapedEntry {
    const char *name;
    Match match;
    QString (*build)(const Args &);
};

// Scanned before plainRows, front to back, so a name here takes precedence over the same name in
// the plain table.
const ShapedEntry shapedRows[] = {
    {"SYSWH", Match::AnyCase,
     [](const Args &a) {
         // A given second filter replaces the working branch. The company is always the working
         // one, and a given third filter narrows the list by warehouse status.
         const QString branch = a.has2 ? a.f2 : a.co.workBranch;
         QString sql = s("SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK)") + s(" WHERE [CO] = ") + q(a.co.workCO)
                       + s("   AND [Branch] = ") + q(branch);
         if (a.has3)
             sql += s(" AND WHStatus = ") + q(a.f3);
         return sql + s(" ORDER BY [WH]");
     }},
    {"SYSBRANCH", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT [Branch], [ShortName] FROM SysBranch WITH (NOLOCK)");
         // A company of *ALL*, after trimming, drops the company condition and ignores both
         // filters, listing the trading branches of every company.
         if (TrimBlanks(a.co.workCO) != u"*ALL*") {
             sql += s(" WHERE [CO] = ") + q(a.co.workCO);
             if (a.has1)
                 sql += s(" AND [TradingBranch] = ") + q(a.f1);
             // "X" is tested before has2, so it never becomes an equality test. Instead it drops
             // the branches whose category is H.
             if (a.f2 == u"X")
                 sql += s(" AND [BranchCategory] <> ") + q("H");
             else if (a.has2)
                 sql += s(" AND [BranchCategory] = ") + q(a.f2);
         } else {
             sql += s(" WHERE [TradingBranch] = ") + q("Y");
         }
         return sql + s(" ORDER BY [DisplaySeq], [Branch]");
     }},
    {"POSTILLMASTER", Match::AnyCase,
     [](const Args &a) {
         // The company and the branch can each be replaced by a filter, and each falls back to the
         // working value on its own.
         const QString company = a.has1 ? a.f1 : a.co.workCO;
         const QString branch = a.has2 ? a.f2 : a.co.workBranch;
         return s("SELECT [TillNo], [Name] FROM POSTillMaster WITH (NOLOCK)") + s(" WHERE [CO] = ") + q(company)
                + s("   AND [Branch] = ") + q(branch) + s(" ORDER BY [TillNo]");
     }},
    {"SYSSALESREPS", Match::AnyCase,
     [](const Args &a) {
         // A branch given in the second filter replaces the working branch, as for
         // the warehouse and till lists.
         const QString branch = a.has2 ? a.f2 : a.co.workBranch;
         return s("SELECT [RepCode], [RepName] FROM SYSSALESREPS WITH (NOLOCK)") + s(" WHERE [CO] = ")
                + q(a.co.workCO) + s("   AND [Branch] = ") + q(branch) + s(" ORDER BY [RepCode]");
     }},
    {"SYSTAX", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT [TaxCode], [TaxDesc], [TaxRate], [FromDate], [ToDate], [Usage] ")
                       + s(" FROM SysTax WITH (NOLOCK)");
         if (!a.f1.isEmpty()) {
             if (a.f1 == u"I")
                 sql += s(" WHERE [Usage] IN ( ") + q("B") + s(",") + q("I") + s(")");
             else if (a.f1 == u"O")
                 sql += s(" WHERE [Usage] IN ( ") + q("B") + s(",") + q("O") + s(")");
             else if (a.f1 == u"B")
                 sql += s(" WHERE [Usage] = ") + q("B");
         }
         return sql + s(" ORDER BY SeqNo");
     }},
    {"SYSTXTP", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT [TxTp], [TxTpDesc] FROM SysTxTp WITH (NOLOCK)");
         if (a.has1)
             sql += s(" WHERE [ModCode] = ") + q(a.f1);
         if (a.has2) {
             // A type other than 0 to 3 leaves the keyword dangling; the server
             // refuses the statement and the load reports it.
             sql += a.has1 ? s(" AND ") : s(" WHERE ");
             if (a.f2 == u"0")
                 sql += s(" [TxTpType] = ") + q("N");
             else if (a.f2 == u"1")
                 sql += s(" [TxTpType] = ") + q("S");
             else if (a.f2 == u"2")
                 sql += s(" [TxTpType] = ") + q("X");
             else if (a.f2 == u"3")
                 sql += s(" [AllowGL] = ") + q("Y");
         }
         return sql + s(" ORDER BY TxTp");
     }},
    {"SYSCODEMASTER", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT [Code], [Description] FROM SYSCodeMaster WITH (NOLOCK)") + s(" WHERE [CO] = ")
                       + q(a.co.workCO) + s("   AND [CodeType] = ") + q(a.f1);
         // f2 is compared with "N" directly, not through has2. An "N" in the second filter hides
         // the codes whose UserFld3 is N.
         if (a.f2 == u"N")
             sql += s("  AND [UserFld3] <> ") + q("N");
         // The caller may close the statement with its own clause (its own order).
         return sql + (a.has3 ? a.f3 : s(" ORDER BY Code"));
     }},
    {"SYSTXANSMS", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT T0.TxTp, T1.TxTpDesc, T0.MsgType ") + s(" FROM SysTxanSMS T0  WITH (NOLOCK)")
                       + s(" INNER JOIN SysTxTp T1") + s("    ON T0.TxTp = T1.TxTp");
         if (a.has1) {
             // "U" lists messages of types U and O together. Any other value must match MsgType
             // exactly.
             if (a.f1 == u"U")
                 sql += s(" WHERE T0.MsgType IN (") + q("U") + s(",") + q("O") + s(")");
             else
                 sql += s(" WHERE T0.MsgType = ") + q(a.f1);
         }
         return sql + s(" ORDER BY T0.TxTp");
     }},
    {"SYSBUDGETPERIODS", Match::AnyCase,
     [](const Args &a) {
         // The period column is built on the server from FromAP and ToAP joined by " to ". The
         // module comes from the first filter, whether it is given or not.
         return s("SELECT [BudYear], [FromAP] + ' to ' + [ToAP] AS [Period]")
                + s("  FROM SYSBudgetPeriods WITH (NOLOCK)") + s(" WHERE [CO] = ") + q(a.co.workCO)
                + s("   AND [ModCode] = ") + q(a.f1) + s(" ORDER BY [BudYear]");
     }},
    {"GLGCALENDAR", Match::AnyCase,
     [](const Args &a) {
         // Uses the till's company, not the working one. The Period column is joined on the server
         // from both period columns with " - " between them, and the calendar item format reads it
         // back by that name.
         return s("SELECT [GLYear], CAST([FromAP] as nvarchar(6)) + ") + q(" - ") + s("+")
                + s(" CAST([ToAP] as nvarchar(6)) AS Period") + s(" FROM GLGCALENDAR WITH (NOLOCK)")
                + s(" WHERE [CO] = ") + q(a.co.tillCO) + s(" ORDER BY [GLYear] DESC");
     }},
    {"SVMTECHBILLCODES", Match::AnyCase,
     [](const Args &a) {
         // Bill codes get their description from the code master rows of type SVMBIL for the same
         // company and code. Company and branch are the till's, and the first filter names the
         // technician.
         return s("SELECT T0.BillCode, T1.Description ") + s("  FROM SVMTechBillCodes T0 WITH (NOLOCK)")
                + s(" INNER JOIN SysCodeMaster T1 ") + s("    ON T1.CO = T0.CO ") + s("   AND T1.CodeType = ")
                + q("SVMBIL") + s("   AND T1.Code = T0.BillCode ") + s(" WHERE T0.CO = ") + q(a.co.tillCO)
                + s("   AND T0.Branch = ") + q(a.co.tillBranch) + s("   AND T0.TechCode = ") + q(a.f1)
                + (a.has3 ? a.f3 : s(" ORDER BY T0.BillCode "));
     }},
    {"SVMLINEOFBUSMST", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT DISTINCT [BusLineCode], [Description] FROM SVMLineOfBusMst") + s(" WHERE [CO] = ")
                       + q(a.co.tillCO);
         // Tested with isEmpty, not has1.
         if (!a.f1.isEmpty())
             sql += s(" AND [BusLineCode] = ") + q(a.f1);
         return sql + (a.has3 ? a.f3 : s(" ORDER BY [BusLineCode]"));
     }},
    {"CRDCLAIMRSN", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK)") + s(" WHERE [CO] = ")
                       + q(a.co.workCO);
         // An unknown letter leaves flag null and adds nothing, so every claim reason of the
         // company comes back.
         if (a.has1) {
             const char *flag = nullptr;
             if (a.f1 == u"S")
                 flag = " AND [UpdateStockValue] = ";
             else if (a.f1 == u"R")
                 flag = " AND [UpdateRebate] = ";
             else if (a.f1 == u"P")
                 flag = " AND [PriceDifference] = ";
             else if (a.f1 == u"O")
                 flag = " AND [OtherIncome] = ";
             else if (a.f1 == u"D")
                 flag = " AND [SettlementDisc] = ";
             else if (a.f1 == u"T")
                 flag = " AND [TallyClaim] = ";
             if (flag)
                 sql += s(flag) + q("Y");
         }
         return sql + s(" ORDER BY [ClaimCode]");
     }},
    {"STKMSTSPLITCODES", Match::AnyCase,
     [](const Args &a) {
         // TRIM(STR()) turns the numeric split code into text for the code column.
         return s("SELECT TRIM(STR([SplitCode])), [Description1] FROM STKMstSplitCodes WITH (NOLOCK)")
                + s(" WHERE [CO] = ") + q(a.co.workCO) + s("   AND [StockCode] = ") + q(a.f1)
                + s("   AND [LinkCode] = ") + q(a.f2) + s(" ORDER BY [SplitCode]");
     }},
    {"GSMMSTSPLITCODES", Match::AnyCase,
     [](const Args &a) {
         // Reads the same STKMstSplitCodes table as the STK row above, only without the company
         // condition.
         return s("SELECT TRIM(STR([SplitCode])), [Description1] FROM STKMstSplitCodes WITH (NOLOCK)")
                + s(" WHERE StockCode = ") + q(a.f1) + s(" AND LinkCode = ") + q(a.f2) + s(" ORDER BY [SplitCode]");
     }},
    {"STKBrands", Match::AnyCase,
     [](const Args &a) {
         return s("SELECT [BrandID], [BrandName] FROM STKBrands WITH (NOLOCK)") + s(" WHERE [CO] = ")
                + q(a.co.workCO) + s(" AND [ParentID] = ") + q(a.has1 ? a.f1 : QString())
                + s(" ORDER BY [BrandID]");
     }},
    {"GSMBrands", Match::AnyCase,
     [](const Args &a) {
         return s("SELECT [BrandID], [BrandName] FROM GSMBrands WITH (NOLOCK)") + s(" WHERE [ParentID] = ")
                + q(a.has1 ? a.f1 : QString()) + s(" ORDER BY [BrandID]");
     }},
    {"STKUOMConversion", Match::AnyCase,
     [](const Args &a) {
         // The text column is built on the server as "FROM" unit "TO" unit for each conversion,
         // scoped to the working company.
         return s("SELECT [ConversionID], CONCAT('FROM ', [FromUnitID], ' TO ', [ToUnitID]) AS [ConversionPath]")
                + s("  FROM STKUOMConversion WITH (NOLOCK)") + s(" WHERE [CO] = ") + q(a.co.workCO)
                + s(" ORDER BY [ConversionID]");
     }},
    {"GSMUOMConversion", Match::AnyCase,
     [](const Args &) {
         return s("SELECT [ConversionID], CONCAT('FROM ', [FromUnitID], ' TO ', [ToUnitID]) AS [ConversionPath]")
                + s("  FROM GSMUOMConversion WITH (NOLOCK)") + s(" ORDER BY [ConversionID]");
     }},
    {"POSVIPSTORES", Match::AnyCase,
     [](const Args &a) {
         // With a company in the first filter the list holds that company's branches; without one,
         // it holds the companies themselves.
         if (a.has1)
             return s("SELECT [Branch], [BRName] FROM POSVIPStores WITH (NOLOCK)") + s(" WHERE [CO] = ") + q(a.f1)
                    + s(" ORDER BY [Branch]");
         return s("SELECT [CO], [COName] FROM POSVIPStores WITH (NOLOCK)") + s(" ORDER BY [CO]");
     }},
    {"GSMVIPSTORES", Match::AnyCase,
     [](const Args &a) {
         if (a.has1)
             return s("SELECT [Branch], [BRName] FROM GSMVIPStores WITH (NOLOCK)") + s(" WHERE [CO] = ") + q(a.f1)
                    + s(" ORDER BY [Branch]");
         return s("SELECT DISTINCT(CO), [COName] FROM GSMVIPStores WITH (NOLOCK)") + s(" ORDER BY [CO]");
     }},
    {"POSVIPPROGRESS", Match::AnyCase,
     [](const Args &a) {
         // Only the "Y" form reads a description; the one-column form cannot fill
         // a pick list and its load fails on the first row.
         const QString select = TrimBlanks(a.f1) == u"Y"
                                    ? s("SELECT Distinct(Code), [Description] FROM POSVIPPROGRESS WITH (NOLOCK)")
                                    : s("SELECT Distinct(Code) FROM POSVIPPROGRESS WITH (NOLOCK)");
         return select + s(" ORDER BY [Code]");
     }},
    {"GSMVIPPROGRESS", Match::AnyCase,
     [](const Args &) {
         return s("SELECT Distinct(Code), Description FROM GSMVIPPROGRESS WITH (NOLOCK)") + s(" ORDER BY [Code]");
     }},
    {"SYSCSVTEMPLATEHDR", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT [Code], [Description] ") + s(" FROM SYSCSVTemplateHdr WITH (NOLOCK)");
         if (a.has1)
             sql += s(" WHERE [TemplateCode] = ") + q(a.f1);
         return sql + s(" ORDER BY [Code]");
     }},
    {"SysAppSettings", Match::AnyCase,
     [](const Args &a) {
         // Only active apps are listed. A given first filter picks the platform.
         QString sql = s("SELECT [RecID], [StoreURL] FROM SysAppSettings WITH (NOLOCK)") + s(" WHERE [AppActive] = ")
                       + q("Y");
         if (a.has1)
             sql += s("   AND [Platform] =") + q(a.f1);
         return sql + s(" ORDER BY [RecID]");
     }},
    {"SysLanguageMst", Match::AnyCase,
     [](const Args &a) {
         QString sql = s("SELECT [CultureCode], [LanguageName] FROM SysLanguageMst WITH (NOLOCK)");
         if (a.has1)
             sql += s(" WHERE [CountryCode] = ") + q(a.f1);
         return sql + s(" ORDER BY [Code1]");
     }},
    {"SysMstMetaData", Match::Exact,
     [](const Args &a) {
         // The app condition always uses the first filter, given or not. The second filter, when
         // given, narrows the list to one transaction type.
         QString sql = s("SELECT [FieldName], [Description], [TxTp] ") + s("  FROM SysMstMetaData WITH (NOLOCK)")
                       + s(" WHERE [AppID] = ") + q(a.f1);
         if (a.has2)
             sql += s(" AND [TxTp] = ") + q(a.f2);
         return sql + s(" ORDER BY [FieldName]");
     }},
    {"WooAttributes", Match::Exact,
     [](const Args &a) {
         return s("SELECT [AttributeId], [Name] FROM WooAttributes WITH (NOLOCK)") + s(" WHERE [AppID] = ")
                + q(a.f1) + s(" ORDER BY [Name]");
     }},
    {"WooAttributeTerms", Match::Exact,
     [](const Args &a) {
         QString sql = s("SELECT [TermId], [Name] FROM WooAttributeTerms WITH (NOLOCK)") + s("  WHERE [AppID] = ")
                       + q(a.f1);
         if (a.has2)
             sql += s("    AND [AttributeId] = ") + q(a.f2);
         return sql + s(" ORDER BY [Name]");
     }},
    {"WooTags", Match::Exact,
     [](const Args &a) {
         QString sql = s("SELECT [TagId], [Name] FROM WooTags WITH (NOLOCK)") + s("  WHERE [AppID] = ") + q(a.f1);
         if (a.has2)
             sql += s(" AND [TagId] = ") + q(a.f2);
         return sql + s(" ORDER BY [Name]");
     }},
    {"WooCategories", Match::Exact,
     [](const Args &a) {
         // Each level below a top category (parent 0) appends " -> " and its own
         // name to its parent's path, so children sort right after their parent.
         QString sql = s("WITH nopC AS") + s("(")
                       + s(" SELECT [AppID], [CategoryId], [Name], [Parent], CAST((Name) AS VARCHAR(1000)) AS [path]")
                       + s("   FROM WooCategories") + s("  WHERE [AppID] = ") + q(a.f1) + s("    AND [Parent] = 0")
                       + s(" UNION ALL") + s(" SELECT T0.AppID, T0.CategoryId, T0.Name, T0.Parent,")
                       + s(" CAST((T1.path + ") + q(" -> ") + s(" + T0.Name) AS VARCHAR(1000)) AS [Path]")
                       + s("   FROM WooCategories T0") + s("   JOIN nopC AS T1") + s("     ON T0.Parent = T1.CategoryId")
                       + s(")") + s(" SELECT [CategoryId], [Path] FROM nopC") + s("  WHERE [AppID] = ") + q(a.f1);
         // The outer query repeats the app condition and may pick a single category, but the path
         // is still built from the top. For example, B under A, where A has parent 0, comes back
         // as "A -> B".
         if (a.has2)
             sql += s("    AND [CategoryId] = ") + q(a.f2);
         return sql + s(" ORDER BY [path]");
     }},
    {"WooShippingClasses", Match::Exact,
     [](const Args &a) {
         return s("SELECT [ShippingId], [Name] FROM WooShippingClasses WITH (NOLOCK)") + s(" WHERE [AppID] = ")
                + q(a.f1) + s(" ORDER BY [Name]");
     }},
};

// ---------------------------------------------------------------------------
// Rows of the plain shape: SELECT code, text FROM table WITH (NOLOCK), the
// family's company condition, the row's own conditions, ORDER BY.

enum class Family {
    None,       // no company condition
    Work,       // WHERE [CO] = WorkCO
    WorkCO,     // WHERE CO = WorkCO
    Till,       // WHERE [CO] = TillCO
    TillCO,     // WHERE CO = TillCO
    TillBranch, // WHERE [CO] = TillCO AND [Branch] = TillBranch
};

// A row of the plain shape. columns and table are written into the statement exactly as they
// stand; order may be null for no ORDER BY; extra, when set, appends conditions after the company
// condition.
struct PlainEntry {
    const char *name;
    Family family;
    const char *table;
    const char *columns;
    const char *order; // nullptr: no ORDER BY
    QString (*extra)(const Args &);
};

// The fragment followed by the quoted first filter, or nothing when the first filter is absent.
QString present1(const Args &a, const char *piece)
{
    return a.has1 ? s(piece) + q(a.f1) : QString();
}

// Searched only after the shaped rows, and always without regard to letter case. Every extra
// starts with AND, and each row that has one belongs to a family that opens a WHERE. The None rows
// carry no extra.
const PlainEntry plainRows[] = {
    // No company condition.
    {"SYSCOMPANY", Family::None, "SysCompany", "[CO], [COName]", "[CO]", nullptr},
    {"SYSFORMS", Family::None, "SysForms", "[FormCode], [FormName]", "[FormCode]", nullptr},
    {"SYSCURRENCYMST", Family::None, "SYSCurrencyMst", "[CCYCode], [CCYName]", "[CCYCode]", nullptr},
    {"SYSUSER", Family::None, "SYSUSER", "[UserCode], [UserName]", "[UserCode]", nullptr},
    {"SYSREPIMAGES", Family::None, "SYSRepImages", "[ImageCode], [ImageName]", "[ImageCode]", nullptr},
    {"SYSREPACCESSLEVEL", Family::None, "SysRepAccessLevel", "[AccessLevel], [Description]", "[AccessLevel]",
     nullptr},
    {"GLGCBTXTP", Family::None, "GLGCBTXTP", "[TxTp], [Description], [DrCr]", "[TxTp]", nullptr},
    {"SysCountryMst", Family::None, "SysCountryMst", "[Code2], [CountryName]", "[CountryName]", nullptr},
    {"SysPaymentMethods", Family::None, "SysPaymentMethods", "[MethodID], [Description]", "[Description]", nullptr},
    {"GSMCRDCATEGORY", Family::None, "GSMCRDCategory", "[Category], [Description]", "Category", nullptr},
    {"GSMCRDCLAIMRSN", Family::None, "GSMCRDClaimRsn", "[ClaimCode], [Description]", "ClaimCode", nullptr},
    {"GSMCRDGROUPS", Family::None, "GSMCRDGroups", "[GroupCode], [Description]", "GroupCode", nullptr},
    {"GSMCRDREBATECODE", Family::None, "GSMCRDREBATECODE", "[REBATECODE], [Description]", "[REBATECODE]", nullptr},
    {"GSMVIPCARDTYPES", Family::None, "GSMVIPCardTypes", "[CardType], [Description]", "[CardType]", nullptr},
    {"GSMVIPCATEGORY", Family::None, "GSMVIPCategory", "[VIPCatCode], [Description]", "[VIPCatCode]", nullptr},
    {"GSMVIPCONTRACTS", Family::None, "GSMVIPContracts", "[VIPContCode], [Description]", "[VIPContCode]", nullptr},
    {"GSMVIPGRADES", Family::None, "GSMVIPGrades", "[VIPGradeCode], [Description]", "[VIPGradeCode]", nullptr},
    {"GSMVIPPACKAGE", Family::None, "GSMVIPPackage", "[VIPPackCode], [Description]", "[VIPPackCode]", nullptr},
    {"GSMUOMUnits", Family::None, "GSMUOMUnits", "[UnitID], [UnitName]", "[UnitID]", nullptr},
    {"GSMUOMContainer", Family::None, "GSMUOMContainer", "[ContainerID], [Name]", "[ContainerID]", nullptr},
    {"GSMUOMPackage", Family::None, "GSMUOMPackage", "[PackageID], [Name]", "[PackageID]", nullptr},

    // The working company.
    {"SYSBANK", Family::Work, "SYSBANK", "[Name], [Code]", "[Name]", nullptr},
    {"SYSBUYER", Family::Work, "SYSBUYER", "[BuyerCode], [BuyerName]", "[BuyerCode]", nullptr},
    {"SYSPRICES", Family::Work, "SysPrices", "[PriceCode], [Description]", "[PriceCode]", nullptr},
    {"SYSTENDER", Family::Work, "SYSTENDER", "[TenderType], [TenderDesc]", "[TenderType]", nullptr},
    {"SYSUSERGROUP", Family::Work, "SYSUSERGROUP", "[UserGroup], [GroupDesc]", "[UserGroup]", nullptr},
    {"SYSMESSAGE", Family::Work, "SYSMESSAGE", "[MsgCode], [MsgName]", "[MsgCode]",
     [](const Args &a) {
         // Branch from the first filter and module from the second, each added only when that
         // filter is given.
         return present1(a, " AND [Branch] = ") + (a.has2 ? s(" AND [ModCode] = ") + q(a.f2) : QString());
     }},
    {"STKDEPT", Family::Work, "STKDept", "[DeptCode], [Description]", "[Description]", nullptr},
    {"STKSUBDEPT", Family::Work, "STKSubDept", "[SubDept], [Description]", "[Description]",
     [](const Args &a) { return s("   AND [DeptCode] = ") + q(a.f1); }},
    {"PACKSIZES", Family::Work, "STKPACK", "[PackSize], [Description]", "[PackSize]", nullptr},
    {"STKMSTGLPOSTGROUP", Family::Work, "STKMstGLPostGroup", "[GroupCode], [Description]", "[GroupCode]", nullptr},
    {"STKPROPERTY", Family::Work, "STKProperty", "[PropCode], [PropDescription]", "[PropCode]",
     [](const Args &a) { return s("   AND [PropNo] = ") + q(a.f1); }},
    {"STKPRODGROWERS", Family::Work, "STKProdGrowers", "[GrowerCode], [GrowerName]", "[GrowerCode]",
     [](const Args &) { return s("   AND [Branch] = ") + q(productionBranch); }},
    {"STKPRODSITES", Family::Work, "STKProdSites", "[SiteCode], [SiteName]", "[SiteCode]",
     [](const Args &) { return s("   AND [Branch] = ") + q(productionBranch); }},
    {"STKVCATVECHTYPE", Family::Work, "STKVCATVechType", "[VCTCode], [VCTDesc]", "[VCTCode]",
     [](const Args &) { return s("   AND [Branch] = ") + q(productionBranch); }},
    {"STKUOMUnits", Family::Work, "STKUOMUnits", "[UnitID], [UnitName]", "[UnitID]", nullptr},
    {"STKUOMContainer", Family::Work, "STKUOMContainer", "[ContainerID], [Name]", "[ContainerID]", nullptr},
    {"STKUOMPackage", Family::Work, "STKUOMPackage", "[PackageID], [Name]", "[PackageID]", nullptr},
    {"STKManufacturers", Family::Work, "STKManufacturers", "[ManufCode], [ManufName]", "[ManufCode]", nullptr},
    {"CRDGROUPS", Family::Work, "CRDGROUPS", "[GroupCode], [Description]", "[GroupCode]", nullptr},
    {"CRDREBATECODE", Family::Work, "CRDRebateCode", "[RebateCode], [Description]", "[RebateCode]", nullptr},
    {"CRDCATEGORY", Family::WorkCO, "CRDCategory", "[Category], [Description]", "[Category]", nullptr},
    {"CRDBUYERS", Family::WorkCO, "CRDBUYERS", "[BuyerCode], [BuyerName]", "[BuyerCode]",
     [](const Args &a) { return present1(a, " AND [BuyerType] = "); }},
    {"CRDFILECATS", Family::Work, "CRDFILECATS", "[CatCode], [Description]", "[CatCode]", nullptr},
    {"PURCARDRULE", Family::Work, "PURCARDRULE", "[RuleCode], [Description]", nullptr, nullptr},
    {"GLGBANKMASTER", Family::WorkCO, "GLGBankMaster", "BankCode, BankName", "BankCode", nullptr},
    {"GLGACCCATEGORY", Family::Work, "GLGAccCategory", "[GLCategory], [Description]", "[GLCategory]", nullptr},
    {"GLGCOSTCENTERMASTER", Family::Work, "GLGCOSTCENTERMASTER", "[CostCenter], [Description]", "[CostCenter]",
     nullptr},
    {"DEBAREA", Family::Work, "DEBAREA", "[Area], [Description]", "[Area]", nullptr},
    {"DEBCATEGORY1", Family::Work, "DEBCategory1", "[Category1], [Description]", "[Category1]",
     [](const Args &a) { return present1(a, " AND [CustGroup] = "); }},
    {"DEBCATEGORY2", Family::Work, "DEBCATEGORY2", "[Category2], [Description]", "[Category2]",
     [](const Args &a) { return present1(a, " AND [Category] = "); }},
    {"DEBGROUP", Family::Work, "DEBGROUP", "[CustGroup], [Description]", "[CustGroup]", nullptr},
    {"DEBREGION", Family::Work, "DEBREGION", "[REGION], [DESCRIPTION]", "[REGION]", nullptr},
    {"DEBROUTE", Family::Work, "DEBROUTE", "[ROUTE], [DESCRIPTION]", "[ROUTE]", nullptr},
    {"DEBCRMMASTER", Family::Work, "DEBCRMMASTER", "[CRMCODE], [CRMNAME]", "[CRMCODE]",
     [](const Args &a) { return present1(a, " AND [DefBranch] = "); }},

    // The till's company (and branch).
    {"DEBPROVINCEMST", Family::Till, "DEBProvinceMst", "[ProvCode], [Description]", "[ProvCode]", nullptr},
    {"DEBMUNICIPALMST", Family::Till, "DEBMunicipalMst", "[MunCode], [Description]", "[MunCode]", nullptr},
    {"DEBCITYMST", Family::Till, "DEBCityMst", "[CityName], [CityCode]", "[CityCode]", nullptr},
    {"POSCASHIERS", Family::TillBranch, "POSCashiers", "[Name], [EmplNo]", "[Name]",
     [](const Args &) { return s("   AND [Status] = ") + q("A"); }},
    {"POSCOFTILLMST", Family::TillBranch, "POSCOFTillMst", "[COFTillNo], [Name]", "[COFTillNo]", nullptr},
    {"POSVIPCARDTYPES", Family::TillCO, "POSVIPCardTypes", "[CardType], [Description]", "[CardType]", nullptr},
    {"POSVIPCATEGORY", Family::Till, "POSVIPCategory", "[VIPCatCode], [Description]", "[VIPCatCode]", nullptr},
    {"POSVIPCONTRACTS", Family::Till, "POSVIPContracts", "[VIPContCode], [Description]", "[VIPContCode]", nullptr},
    {"POSVIPGRADES", Family::TillCO, "POSVIPGrades", "VIPGradeCode, Description", "VIPGradeCode", nullptr},
    {"POSVIPPACKAGE", Family::Till, "POSVIPPackage", "[VIPPackCode], [Description]", "[VIPPackCode]", nullptr},
    {"FLTVEHICLES", Family::TillCO, "FLTVehicles", "LicenseNo, Description", "Description", nullptr},
    {"SVMTECHMASTER", Family::TillBranch, "SVMTechMaster", "[TechCode], [TechName]", "[TechName]", nullptr},
    {"SVMPROJECTMST", Family::TillBranch, "SVMProjectMst", "[ProjCode], [ProjName]", "[ProjName]",
     [](const Args &) { return s("   AND [Status] = ") + q("O"); }},
    {"SVMTIMESHEETCATS", Family::Till, "SVMTimeSheetCats", "[CatCode], [Description]", "[CatCode]",
     [](const Args &a) { return present1(a, " AND [BusLineCode] = "); }},
    {"PUROCFORMULA", Family::TillCO, "PUROCFormula", "[FormulaCode], [Description]", "[FormulaCode]", nullptr},
    {"WKSLOCATION", Family::TillBranch, "WKSLocation", "[LocnCode], [Description]", "[LocnCode]", nullptr},
    {"WKSCOURIERMST", Family::TillBranch, "WKSCourierMst", "[CourierCode], [Name]", "[LocnCode]", nullptr},
    {"WKSNOTESTEMPLATES", Family::TillBranch, "WKSNotesTemplates", "[NoteType], [Notes]", "[NoteType]", nullptr},
    {"WKSSTATUS", Family::TillBranch, "WKSStatus", "[Status], [Description]", "[Status]", nullptr},
    {"WKSTECHNICIAN", Family::TillBranch, "WKSTechnician", "[TechCode], [TechName]", "[TechCode]",
     [](const Args &a) { return a.f1.isEmpty() ? QString() : s(" AND [TechType] = ") + q(a.f1); }},
    {"WKSCHECKLISTHDR", Family::TillBranch, "WKSCheckListHdr", "[CheckListCode], [CheckListName]",
     "[CheckListCode]", nullptr},
    {"CROCodeMaster", Family::Till, "CROCodeMaster", "[Code], [Description]", "[Description]",
     [](const Args &a) { return a.f1.isEmpty() ? QString() : s("  AND [CodeType] = ") + q(a.f1); }},
    {"CROTechMst", Family::Till, "CROTechMst", "[TechCode], [TechName]", "[TechName]", nullptr},
    {"CROProcessMst", Family::Till, "CROProcessMst", "[ProcessCode], [Description]", "[ProcessSeq]", nullptr},
};

// Opens the WHERE for a family: the working or the till company, bracketed or not, plus the till's
// branch for TillBranch. None gives nothing. Example: TillBranch with tillCO A and tillBranch B
// gives " WHERE [CO] = " + q(A) + "   AND [Branch] = " + q(B).
QString companyCondition(Family family, const ListCompany &co)
{
    switch (family) {
    case Family::None:
        return {};
    case Family::Work:
        return s(" WHERE [CO] = ") + q(co.workCO);
    case Family::WorkCO:
        return s(" WHERE CO = ") + q(co.workCO);
    case Family::Till:
        return s(" WHERE [CO] = ") + q(co.tillCO);
    case Family::TillCO:
        return s(" WHERE CO = ") + q(co.tillCO);
    case Family::TillBranch:
        return s(" WHERE [CO] = ") + q(co.tillCO) + s("   AND [Branch] = ") + q(co.tillBranch);
    }
    // Reached only when family holds a value outside the listed enumerators.
    return {};
}

// Assembles columns, table and the NOLOCK hint, then the family's condition, the extra fragment
// and the order. The order matters because extra fragments continue the WHERE. Example: SYSBUYER
// with working company X gives SELECT [BuyerCode], [BuyerName] FROM SYSBUYER WITH (NOLOCK) WHERE
// [CO] = q(X) ORDER BY [BuyerCode].
QString plainStatement(const PlainEntry &entry, const Args &a)
{
    QString sql = s("SELECT ") + s(entry.columns) + s(" FROM ") + s(entry.table) + s(" WITH (NOLOCK)")
                  + companyCondition(entry.family, a.co);
    if (entry.extra)
        sql += entry.extra(a);
    if (entry.order)
        sql += s(" ORDER BY ") + s(entry.order);
    return sql;
}

// ---------------------------------------------------------------------------
// Item text of one row.

enum class ItemFormat { Plain, Tax, CashBookTxTp, Calendar };

// Chosen by the upper-cased object name, so the special formats apply however the caller writes
// it. They fit the columns that the SYSTAX, GLGCBTXTP and GLGCALENDAR statements select.
ItemFormat itemFormat(const QString &object)
{
    const QString upper = AsciiUpper(object);
    if (upper == u"SYSTAX")
        return ItemFormat::Tax;
    if (upper == u"GLGCBTXTP")
        return ItemFormat::CashBookTxTp;
    if (upper == u"GLGCALENDAR")
        return ItemFormat::Calendar;
    return ItemFormat::Plain;
}

// In the named formats a NULL text reads as the empty text.
QString textOrEmpty(const SqlRows &rows, const char *column)
{
    // Reads the column by name, so the statement must select a column with exactly this name.
    const QVariant value = rows.value(s(column));
    return value.isNull() ? QString() : VariantText(value);
}

// NULL gives 0. A value QVariant cannot read as a double throws LookupValueError, which the loader
// catches and turns into a failed load.
double numberOrZero(const SqlRows &rows, const char *column)
{
    const QVariant value = rows.value(s(column));
    if (value.isNull())
        return 0.0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw LookupValueError(QStringLiteral("The value \"%1\" of column %2 is not a number")
                                   .arg(value.toString(), s(column)));
    return number;
}

// Tax rows give code, description and rate: code S, description Standard and rate 15 give "S -
// Standard (", then the rate as PlainNumber writes it, then ")". The cash-book form puts DrCr in
// brackets. The calendar form rounds the year with llround, so 7.5 becomes 8. Every other object
// goes through LookupPairText.
QString itemText(ItemFormat format, const SqlRows &rows)
{
    switch (format) {
    case ItemFormat::Tax:
        return textOrEmpty(rows, "TaxCode") + s(" - ") + textOrEmpty(rows, "TaxDesc") + s(" (")
               + PlainNumber(numberOrZero(rows, "TaxRate")) + s(")");
    case ItemFormat::CashBookTxTp:
        return textOrEmpty(rows, "TxTp") + s(" - ") + textOrEmpty(rows, "Description") + s(" (")
               + textOrEmpty(rows, "DrCr") + s(")");
    case ItemFormat::Calendar:
        return QString::number(std::llround(numberOrZero(rows, "GLYear"))) + s(" - ")
               + textOrEmpty(rows, "Period");
    case ItemFormat::Plain:
        break;
    }
    return LookupPairText(rows);
}

} // namespace

// Quotes nothing up front: the Args hold raw filters and the builders quote what they use. Shaped
// rows are tried first with their own matching, then plain rows upper-cased. The empty text means
// no row serves the name.
QString sld_BuildSQL(const ListCompany &company, const QString &xObject, const QString &xFilter1,
                     const QString &xFilter2, const QString &xFilter3)
{
    const Args args{company,
                    xFilter1,
                    xFilter2,
                    xFilter3,
                    FilterPresent(xFilter1),
                    FilterPresent(xFilter2),
                    FilterPresent(xFilter3)};
    const QString upper = AsciiUpper(xObject);
    for (const ShapedEntry &entry : shapedRows) {
        const QString name = s(entry.name);
        if (entry.match == Match::Exact ? xObject == name : upper == AsciiUpper(name))
            return entry.build(args);
    }
    for (const PlainEntry &entry : plainRows) {
        if (upper == AsciiUpper(s(entry.name)))
            return plainStatement(entry, args);
    }
    return {};
}

// Takes the settings as they stand. The fallback of a blank working company or branch to the
// till's happens only in sld_LoadComboFrom.
QString sld_BuildSQL(const QString &xObject, const QString &xFilter1, const QString &xFilter2,
                     const QString &xFilter3)
{
    const WorkstationSettings &settings = ctx().settings;
    const ListCompany company{settings.WorkCO, settings.WorkBranch, settings.TillCO, settings.TillBranch};
    return sld_BuildSQL(company, xObject, xFilter1, xFilter2, xFilter3);
}

// Shaped names first, then plain ones, the same order in which sld_BuildSQL searches.
QStringList sld_ObjectNames()
{
    QStringList names;
    for (const ShapedEntry &entry : shapedRows)
        names.append(s(entry.name));
    for (const PlainEntry &entry : plainRows)
        names.append(s(entry.name));
    return names;
}

// Keeps the text twice: converted for what(), and as given in text_.
LookupListError::LookupListError(const QString &text)
    : std::runtime_error(text.toStdString()), text_(text)
{
}

// Unlike the common loader, this one returns for an unknown object before touching the list, and
// throws a failure instead of reporting it.
void sld_LoadComboFrom(const LookupRowSource &source, WorkstationSettings &settings, const QString &xObject,
                       PickList &xCombo, const QString &xFirstItem, const QString &xFilter1,
                       const QString &xFilter2, const QString &xFilter3)
{
    // A blank working company or branch falls back to the till's, for good.
    if (TrimBlanks(settings.WorkCO).isEmpty())
        settings.WorkCO = settings.TillCO;
    if (TrimBlanks(settings.WorkBranch).isEmpty())
        settings.WorkBranch = settings.TillBranch;

    const ListCompany company{settings.WorkCO, settings.WorkBranch, settings.TillCO, settings.TillBranch};
    const QString sql = sld_BuildSQL(company, xObject, xFilter1, xFilter2, xFilter3);
    // Checked before clear, so the pick list keeps its items when no row serves the name.
    if (TrimBlanks(sql).isEmpty())
        return;

    xCombo.clear();
    AddLeadItem(xCombo, xFirstItem);

    const ItemFormat format = itemFormat(xObject);
    QString failure;
    // Starts as failed and is cleared only after the last row is read, so each catch leaves it set
    // without assigning it.
    bool failed = true;
    // The entries go into the list in one step, those read before a failure too.
    QStringList entries;
    try {
        std::unique_ptr<SqlRows> rows = source(sql);
        // rowCountHint only sizes the buffer; the loop reads until next returns false.
        entries.reserve(rows->rowCountHint());
        while (rows->next())
            entries.append(itemText(format, *rows));
        failed = false;
    } catch (const SqlError &error) {
        failure = error.text();
    } catch (const LookupValueError &error) {
        failure = error.text();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Runs before the throw below, so the list already holds the partial rows when the caller
    // catches the error.
    xCombo.addTexts(entries);
    entries = QStringList();
    if (failed) {
        // The text names the object and, after a carriage return, the message from the server or
        // from the value conversion.
        throw LookupListError(QStringLiteral("[SysLoadData.sld_LoadCombo] SQL Error reading object \"") + xObject
                              + QStringLiteral("\".") + QLatin1Char('\r') + failure);
    }

    if (AsciiUpper(xObject) == u"SYSTAX" && (xFilter1 == u"I" || xFilter1 == u"O"))
        xCombo.addItem(QStringLiteral("C - Customs VAT Rate"));
    // Not reached after a failed load, because the throw above leaves first.
    SetDropDownRows(xCombo);
}

void sld_LoadCombo(const QString &xObject, PickList &xCombo, const QString &xFirstItem, const QString &xFilter1,
                   const QString &xFilter2, const QString &xFilter3)
{
    AppContext &context = ctx();
    // The session pointer is read when the load starts. A missing session throws inside the source
    // and so surfaces as a LookupListError.
    TgData *company = context.gData();
    const LookupRowSource source = [company](const QString &sql) -> std::unique_ptr<SqlRows> {
        if (!company)
            throw SqlError(QStringLiteral("The company database session does not exist"));
        return company->open(sql);
    };
    // context.settings is passed by reference, so the blank-company fallback writes into the
    // application's own settings.
    sld_LoadComboFrom(source, context.settings, xObject, xCombo, xFirstItem, xFilter1, xFilter2, xFilter3);
}

} // namespace qmr
