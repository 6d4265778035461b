/*
 * Lists, as plain data, the statement text each lookup catalogue is expected to build for one
 * name, up to three filters and a working company and branch. statementCases() appends one
 * StatementCase per row through three local helpers: row takes every field, common fixes the
 * common catalogue and leaves the third filter and the working company and branch null, and
 * company fixes working company 01 and branch B1. refused flags the case appended just before it,
 * so it must directly follow the row it marks. Every blank of a statement is part of its expected
 * text, including the doubled ones before ORDER BY or AND.
 */
#pragma once
// The statement text each lookup catalogue builds for a set of calls: every row
// shape, every optional and always-written condition, and the name matching rules.
// Shared by the statement-text test and the test that runs them on the sandbox.

#include <QList>
#include <QString>

namespace lists_test {

// The till's company and branch. Expected texts that read 'T9' or 'TB' use these values, while the
// company helper puts 01 and B1 in workCO and workBranch.
inline const QString TillCO = QStringLiteral("T9");
inline const QString TillBranch = QStringLiteral("TB");

// One call to one catalogue and the statement it should give back, or none for a name that
// catalogue does not serve.
struct StatementCase {
    const char *tag;
    bool common; // common catalogue (suite QUORVEX), else company catalogue
    QString object;
    // The three filters of the call, as given. The null QString none stands for a filter that is
    // not given. The rows show that a filter of blanks counts as absent for some names and is
    // written as it stands for others.
    QString filter1;
    QString filter2;
    QString filter3;
    // The working company and branch of the call. The common helper leaves both null. row can pass
    // any other value, such as " *ALL* " with its blanks or a company holding a quote.
    QString workCO;
    QString workBranch;
    QString expected; // empty: the catalogue does not serve the name
    // The statement is malformed on purpose (a filter value outside its set).
    bool refusedByServer = false;
};

// Builds a new list on each call. refused() depends on the order of the calls below, because it
// marks whatever case was appended last.
inline QList<StatementCase> statementCases()
{
    QList<StatementCase> cases;
    // A null QString, used both for a filter that is not given and for the expected text of a name
    // the catalogue does not serve.
    const QString none;
    // Any catalogue text other than "common" makes a company case. refusedByServer is left out of
    // the braces, so it keeps its default of false until refused() sets it.
    auto row = [&](const char *tag, const char *catalogue, const QString &object, const QString &f1,
                   const QString &f2, const QString &f3, const QString &workCO, const QString &workBranch,
                   const QString &expected) {
        cases.append({tag, QLatin1String(catalogue) == QLatin1String("common"), object, f1, f2, f3, workCO,
                      workBranch, expected});
    };
    // Common catalogue row (suite QUORVEX).
    auto common = [&](const char *tag, const QString &object, const QString &f1, const QString &f2,
                      const QString &expected) { row(tag, "common", object, f1, f2, none, none, none, expected); };
    // Company catalogue row with working company 01, branch B1 (till T9/TB).
    auto company = [&](const char *tag, const QString &object, const QString &f1, const QString &f2,
                       const QString &f3, const QString &expected) {
        // The till company and branch are not part of the row. Rows whose expected text reads 'T9'
        // and 'TB' show which names take the till instead of working company 01 and branch B1.
        row(tag, "company", object, f1, f2, f3, QStringLiteral("01"), QStringLiteral("B1"), expected);
    };
    // Sets the flag on cases.last(), so the call must come straight after the row it marks and
    // before the next one is appended.
    auto refused = [&] { cases.last().refusedByServer = true; };


    // ---- Common database catalogue ----
    common("c VCSYSSUITE", "VCSYSSUITE", "x", "y",
           "SELECT [Suite], [SuiteName] FROM vcSysSuite WITH (NOLOCK)  ORDER BY [Suite] ");
    // Without any filter this name still gets the [Suite] = 'QUORVEX' condition. The next row
    // gives the same text for the lower-case spelling, so both spellings are served.
    common("c vcSvrCategory (console call)", "vcSvrCategory", none, none,
           "SELECT [SvrCatCode], [SvrCatDesc] FROM vcSvrCategory WITH (NOLOCK) WHERE [Suite] = 'QUORVEX' "
           "ORDER BY [SvrCatCode] ");
    common("c vcsvrcategory lower case", "vcsvrcategory", none, none,
           "SELECT [SvrCatCode], [SvrCatDesc] FROM vcSvrCategory WITH (NOLOCK) WHERE [Suite] = 'QUORVEX' "
           "ORDER BY [SvrCatCode] ");
    // With no filter there is no WHERE at all, and the two blanks stay before ORDER BY. A first
    // filter of QVXCompany01 is matched against [CODBDBase], the company's database, not against
    // [CO].
    common("c VCCOMPANY", "VCCOMPANY", none, none, "SELECT [CO], [COName] FROM vcCompany WITH (NOLOCK)  ORDER BY [CO] ");
    common("c VCCOMPANY database", "VCCOMPANY", "QVXCompany01", none,
           "SELECT [CO], [COName] FROM vcCompany WITH (NOLOCK)  WHERE [CODBDBase] = 'QVXCompany01' ORDER BY [CO] ");
    common("c VCBRANCH", "VCBRANCH", none, none, "SELECT [Branch], [BRName] FROM vcBranch WITH (NOLOCK)  ORDER BY [Branch]");
    // For VCBRANCH the first filter is the company: 01 becomes WHERE [CO] = '01'.
    common("c VCBRANCH company", "VCBRANCH", "01", none,
           "SELECT [Branch], [BRName] FROM vcBranch WITH (NOLOCK)  WHERE [CO] = '01' ORDER BY [Branch]");
    // Blanks, tab, CR and LF only: the expected text is exactly the unfiltered VCBRANCH text
    // above.
    common("c filter of blanks and controls is absent", "VCBRANCH", " \t\r\n ", none,
           "SELECT [Branch], [BRName] FROM vcBranch WITH (NOLOCK)  ORDER BY [Branch]");
    // A filter that holds anything besides blanks is written untrimmed, so " 01" becomes ' 01'
    // with its leading blank kept.
    common("c filter written untrimmed", "VCBRANCH", " 01", none,
           "SELECT [Branch], [BRName] FROM vcBranch WITH (NOLOCK)  WHERE [CO] = ' 01' ORDER BY [Branch]");
    // Each single quote inside a value is doubled, so O'Neil is written as 'O''Neil'.
    common("c quote doubled", "VCBRANCH", "O'Neil", none,
           "SELECT [Branch], [BRName] FROM vcBranch WITH (NOLOCK)  WHERE [CO] = 'O''Neil' ORDER BY [Branch]");
    // Trace: the value starts with two quotes. Each one is doubled, giving four, and the opening
    // quote makes five before the semicolon. The text up to the closing quote after -- therefore
    // stays one string literal.
    common("c quotes only", "VCBRANCH", "''; DROP TABLE x --", none,
           "SELECT [Branch], [BRName] FROM vcBranch WITH (NOLOCK)  WHERE [CO] = '''''; DROP TABLE x --' "
           "ORDER BY [Branch]");
    // Without a first filter only the Suite condition is written. A first filter of one letter
    // adds one column = 'Y': M for [MonthEnd], D for [Display], S for [Swop] and G for
    // [ProcessGL], as the next rows show.
    common("c VCMODULES", "VCMODULES", none, none,
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' ORDER BY [ModCode]");
    common("c VCMODULES M", "VCMODULES", "M", none,
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND [MonthEnd] = 'Y' "
           "ORDER BY [ModCode]");
    // The second filter here is also D, and the text matches D alone, so only the first filter
    // picks the column.
    common("c VCMODULES D", "VCMODULES", "D", "D",
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND [Display] = 'Y' "
           "ORDER BY [ModCode]");
    common("c VCMODULES S", "VCMODULES", "S", none,
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND [Swop] = 'Y' "
           "ORDER BY [ModCode]");
    common("c VCMODULES G", "VCMODULES", "G", none,
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND [ProcessGL] = 'Y' "
           "ORDER BY [ModCode]");
    // A letter outside M, D, S and G adds nothing, and the text equals the unfiltered one.
    common("c VCMODULES other letter", "VCMODULES", "Q", none,
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' ORDER BY [ModCode]");
    // The letter is compared case-sensitively, so lower-case m gives no [MonthEnd] condition.
    common("c VCMODULES letter is case-sensitive", "VCMODULES", "m", none,
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' ORDER BY [ModCode]");
    // The same letter in the second filter alone is not looked at.
    common("c VCMODULES letter in second filter only", "VCMODULES", none, "M",
           "SELECT [ModCode], [ModName] FROM vcModules WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' ORDER BY [ModCode]");
    // The first filter is the module, written as [ModCode]. The second filter picks the type
    // condition, each written after AND and a second blank: 0 gives [TxTpType] = 'N', 1 gives 'S',
    // 2 gives 'X' and 3 gives [AllowGL] = 'Y'.
    common("c VCSYSTXTP", "VCSYSTXTP", none, none,
           "SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' ORDER BY [TxTp]");
    common("c VCSYSTXTP module 0", "VCSYSTXTP", "GL", "0",
           "SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND [ModCode] = 'GL' "
           "AND  [TxTpType] = 'N' ORDER BY [TxTp]");
    common("c VCSYSTXTP 1", "VCSYSTXTP", none, "1",
           "SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND  [TxTpType] = 'S' "
           "ORDER BY [TxTp]");
    common("c VCSYSTXTP 2", "VCSYSTXTP", none, "2",
           "SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND  [TxTpType] = 'X' "
           "ORDER BY [TxTp]");
    common("c VCSYSTXTP 3", "VCSYSTXTP", none, "3",
           "SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND  [AllowGL] = 'Y' "
           "ORDER BY [TxTp]");
    // With type 9 nothing follows the AND, so the expected text runs straight into ORDER BY. The
    // refused() call below flags this case as one the server rejects.
    common("c VCSYSTXTP bad type dangles", "VCSYSTXTP", none, "9",
           "SELECT [TxTp], [TxTpDesc] FROM vcSysTxTp WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND  ORDER BY [TxTp]");
    refused();
    // Ordered by [DisplaySeq], which is not one of the two columns it returns.
    common("c VCSETTINGS", "VCSETTINGS", none, none,
           "SELECT [DisplayName], [DBType] FROM vcSettings WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' "
           "ORDER BY [DisplaySeq]");
    // The first filter is [DBType] and the second is [SvrCatCode], joined by AND after the Suite
    // condition.
    common("c VCSETTINGS both", "VCSETTINGS", "SQL", "PRD",
           "SELECT [DisplayName], [DBType] FROM vcSettings WITH (NOLOCK)  WHERE [Suite] = 'QUORVEX' AND [DBType] = "
           "'SQL' AND [SvrCatCode] = 'PRD' ORDER BY [DisplaySeq]");
    // The filter x changes nothing: the [SectionTotal] <> 'Y' condition is fixed. In this row and
    // the next the two blanks come before WITH (NOLOCK) instead of after it.
    common("c VCVATFORM", "VCVATFORM", "x", none,
           "SELECT [VatBoxNo], [Description] FROM vcVATForm  WITH (NOLOCK) WHERE [SectionTotal] <> 'Y' "
           "ORDER BY [VATBoxNo] ");
    common("c VCSYSSQLDRIVERS", "VCSYSSQLDRIVERS", none, none,
           "SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers  WITH (NOLOCK) ORDER BY [SQLDriver] ");
    common("c VCBANKMASTER", "VCBANKMASTER", none, none,
           "SELECT [BankCode], [BankName] FROM vcBankMaster WITH (NOLOCK)  ORDER BY [BankCode]");
    common("c VCBANKSTMCATS", "VCBANKSTMCATS", none, none,
           "SELECT [CatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK)  ORDER BY [CatCode]");
    common("c VCBANKSTMCATS bank", "VCBANKSTMCATS", "ABS", none,
           "SELECT [CatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK)  WHERE [BankCode] = 'ABS' "
           "ORDER BY [CatCode]");
    // This name reads vcBankSTMCats as well, returning [SubCatCode].
    common("c VCBANKSTMSUBCATS none", "VCBANKSTMSUBCATS", none, none,
           "SELECT [SubCatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK)  ORDER BY [SubCatCode]");
    common("c VCBANKSTMSUBCATS bank", "VCBANKSTMSUBCATS", "ABS", none,
           "SELECT [SubCatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK)  WHERE [BankCode] = 'ABS' "
           "ORDER BY [SubCatCode]");
    // A first filter of one blank counts as absent, so only the second filter's [CatCode] is
    // written. The next row joins both with AND.
    common("c VCBANKSTMSUBCATS category", "VCBANKSTMSUBCATS", " ", "C1",
           "SELECT [SubCatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK)  WHERE [CatCode] = 'C1' "
           "ORDER BY [SubCatCode]");
    common("c VCBANKSTMSUBCATS both", "VCBANKSTMSUBCATS", "ABS", "C1",
           "SELECT [SubCatCode], [Description] FROM vcBankSTMCats WITH (NOLOCK)  WHERE [BankCode] = 'ABS' AND "
           "[CatCode] = 'C1' ORDER BY [SubCatCode]");
    common("c VCBANKSTMSOURCE", "VCBANKSTMSOURCE", none, none,
           "SELECT [SourceCode], [Description] FROM vcBankSTMSource WITH (NOLOCK)  ORDER BY [SourceCode]");
    common("c VCBANKSTMSOURCE bank", "VCBANKSTMSOURCE", "ABS", none,
           "SELECT [SourceCode], [Description] FROM vcBankSTMSource WITH (NOLOCK)  WHERE [BankCode] = 'ABS' "
           "ORDER BY [SourceCode]");
    common("c VCCSVTEMPLATECODES", "VCCSVTEMPLATECODES", none, none,
           "SELECT [TemplateCode], [TemplateName] FROM vcCSVTemplateCodes WITH (NOLOCK)  ORDER BY [TemplateCode]");
    common("c VCCSVTEMPLATECODES code", "VCCSVTEMPLATECODES", "T1", none,
           "SELECT [TemplateCode], [TemplateName] FROM vcCSVTemplateCodes WITH (NOLOCK)  WHERE [TemplateCode] = "
           "'T1' ORDER BY [TemplateCode]");
    // Ordered by [TemplateCode], while it returns [ColName] and [ColDesc].
    common("c VCCSVTEMPLATEFIELDS", "VCCSVTEMPLATEFIELDS", none, none,
           "SELECT [ColName], [ColDesc] FROM vcCSVTemplateFields WITH (NOLOCK)  ORDER BY [TemplateCode]");
    common("c VCCSVTEMPLATEFIELDS code", "VCCSVTEMPLATEFIELDS", "T1", none,
           "SELECT [ColName], [ColDesc] FROM vcCSVTemplateFields WITH (NOLOCK)  WHERE [TemplateCode] = 'T1' "
           "ORDER BY [TemplateCode]");
    // Ordered by both returned columns. The upper-case spelling in the next row is served too,
    // with its first filter as [DeviceCode].
    common("c vcSysDevices", "vcSysDevices", none, none,
           "SELECT [DeviceCode], [DeviceName] FROM vcSysDevices WITH (NOLOCK)  ORDER BY [DeviceCode], [DeviceName]");
    common("c VCSYSDEVICES any case", "VCSYSDEVICES", "01", none,
           "SELECT [DeviceCode], [DeviceName] FROM vcSysDevices WITH (NOLOCK)  WHERE [DeviceCode] = '01' "
           "ORDER BY [DeviceCode], [DeviceName]");
    // Served only under this exact spelling: VCSYSCURRENCYMST, two rows down, gives none. The same
    // holds for the next three names. These four texts have one blank before ORDER BY, not two.
    common("c vcSysCurrencyMst", "vcSysCurrencyMst", none, none,
           "SELECT [CCYCode], [CCYName] FROM vcSysCurrencyMst WITH (NOLOCK) ORDER BY [CCYCode]");
    common("c VCSYSCURRENCYMST not served", "VCSYSCURRENCYMST", none, none, none);
    common("c vcSysCountryMst", "vcSysCountryMst", none, none,
           "SELECT [Code2], [CountryName] FROM vcSysCountryMst WITH (NOLOCK) ORDER BY [CountryName]");
    common("c vcsyscountrymst not served", "vcsyscountrymst", none, none, none);
    // Ordered by [Code1], a column it does not return. The first filter is matched against
    // [CountryCode].
    common("c vcSysLanguageMst", "vcSysLanguageMst", none, none,
           "SELECT [CultureCode], [LanguageName] FROM vcSysLanguageMst WITH (NOLOCK) ORDER BY [Code1]");
    common("c vcSysLanguageMst country", "vcSysLanguageMst", "ZA", none,
           "SELECT [CultureCode], [LanguageName] FROM vcSysLanguageMst WITH (NOLOCK) WHERE [CountryCode] = 'ZA' "
           "ORDER BY [Code1]");
    common("c VCSYSLANGUAGEMST not served", "VCSYSLANGUAGEMST", none, none, none);
    common("c vcSysPaymentMethods", "vcSysPaymentMethods", none, none,
           "SELECT [MethodID], [Description] FROM vcSysPaymentMethods WITH (NOLOCK) ORDER BY [Description]");
    common("c vcSysPaymentmethods not served", "vcSysPaymentmethods", none, none, none);
    // An unknown name gives none. So does a company catalogue name, such as SYSWH, asked of the
    // common catalogue.
    common("c unknown", "NOSUCHLIST", none, none, none);
    common("c company name is not common", "SYSWH", none, none, none);

    // ---- Company database catalogue: rows of their own shape ----
    company("SYSWH (console call)", "SysWH", none, none, none,
            "SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'B1' ORDER BY [WH]");
    // Lower-case syswh is served. The first filter is never written. The second filter replaces
    // working branch B1 with B2, and the third adds WHStatus without brackets.
    company("SYSWH branch and status", "syswh", "ignored", "B2", "A",
            "SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'B2' AND WHStatus = "
            "'A' ORDER BY [WH]");
    // A second filter of blanks falls back to working branch B1, and a third filter of one blank
    // adds no status.
    company("SYSWH blank branch filter", "SYSWH", none, "  ", " ",
            "SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'B1' ORDER BY [WH]");
    // Only the working company is written. The next row adds [TradingBranch] from the first filter
    // and [BranchCategory] from the second.
    company("SYSBRANCH", "SYSBRANCH", none, none, none,
            "SELECT [Branch], [ShortName] FROM SysBranch WITH (NOLOCK) WHERE [CO] = '01' "
            "ORDER BY [DisplaySeq], [Branch]");
    company("SYSBRANCH trading and category", "SYSBRANCH", "Y", "S", none,
            "SELECT [Branch], [ShortName] FROM SysBranch WITH (NOLOCK) WHERE [CO] = '01' AND [TradingBranch] = 'Y' "
            "AND [BranchCategory] = 'S' ORDER BY [DisplaySeq], [Branch]");
    // Upper-case X as the second filter gives [BranchCategory] <> 'H'. Lower-case x, in the next
    // row, is written as an ordinary category value.
    company("SYSBRANCH X", "SYSBRANCH", none, "X", none,
            "SELECT [Branch], [ShortName] FROM SysBranch WITH (NOLOCK) WHERE [CO] = '01' AND [BranchCategory] <> 'H' "
            "ORDER BY [DisplaySeq], [Branch]");
    company("SYSBRANCH x is a category", "SYSBRANCH", none, "x", none,
            "SELECT [Branch], [ShortName] FROM SysBranch WITH (NOLOCK) WHERE [CO] = '01' AND [BranchCategory] = 'x' "
            "ORDER BY [DisplaySeq], [Branch]");
    // Written through row so the working company can be " *ALL* " with blanks around it. That
    // drops the [CO] condition, and with filters N and X the expected text holds only
    // [TradingBranch] = 'Y'.
    row("SYSBRANCH all companies", "company", "SYSBRANCH", "N", "X", none, " *ALL* ", "B1",
        "SELECT [Branch], [ShortName] FROM SysBranch WITH (NOLOCK) WHERE [TradingBranch] = 'Y' "
        "ORDER BY [DisplaySeq], [Branch]");
    // Without filters it uses working company 01 and branch B1. The next row shows the first and
    // second filters replacing them with 02 and B7.
    company("POSTILLMASTER", "POSTILLMASTER", none, none, none,
            "SELECT [TillNo], [Name] FROM POSTillMaster WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'B1' "
            "ORDER BY [TillNo]");
    company("POSTILLMASTER company and branch", "POSTILLMASTER", "02", "B7", none,
            "SELECT [TillNo], [Name] FROM POSTillMaster WITH (NOLOCK) WHERE [CO] = '02'   AND [Branch] = 'B7' "
            "ORDER BY [TillNo]");
    company("SYSSALESREPS", "SYSSALESREPS", none, none, none,
            "SELECT [RepCode], [RepName] FROM SYSSALESREPS WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'B1' "
            "ORDER BY [RepCode]");
    company("SYSSALESREPS branch", "SYSSALESREPS", none, "B3", none,
            "SELECT [RepCode], [RepName] FROM SYSSALESREPS WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'B3' "
            "ORDER BY [RepCode]");
    // The branch is taken only from the second filter. B3 given as the first filter alone leaves
    // B1 in place.
    company("SYSSALESREPS first filter alone", "SYSSALESREPS", "B3", none, none,
            "SELECT [RepCode], [RepName] FROM SYSSALESREPS WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = 'B1' "
            "ORDER BY [RepCode]");
    company("SYSTAX", "SYSTAX", none, none, none,
            "SELECT [TaxCode], [TaxDesc], [TaxRate], [FromDate], [ToDate], [Usage]  FROM SysTax WITH (NOLOCK) "
            "ORDER BY SeqNo");
    company("systax I", "systax", "I", none, none,
            "SELECT [TaxCode], [TaxDesc], [TaxRate], [FromDate], [ToDate], [Usage]  FROM SysTax WITH (NOLOCK) "
            "WHERE [Usage] IN ( 'B','I') ORDER BY SeqNo");
    company("SysTax O", "SysTax", "O", none, none,
            "SELECT [TaxCode], [TaxDesc], [TaxRate], [FromDate], [ToDate], [Usage]  FROM SysTax WITH (NOLOCK) "
            "WHERE [Usage] IN ( 'B','O') ORDER BY SeqNo");
    company("SYSTAX B", "SYSTAX", "B", none, none,
            "SELECT [TaxCode], [TaxDesc], [TaxRate], [FromDate], [ToDate], [Usage]  FROM SysTax WITH (NOLOCK) "
            "WHERE [Usage] = 'B' ORDER BY SeqNo");
    // " I" with a leading blank matches no usage letter and adds nothing. The untrimmed VCBRANCH
    // filter, by contrast, was written with its blank.
    company("SYSTAX blank I is no usage", "SYSTAX", " I", none, none,
            "SELECT [TaxCode], [TaxDesc], [TaxRate], [FromDate], [ToDate], [Usage]  FROM SysTax WITH (NOLOCK) "
            "ORDER BY SeqNo");
    // The same type mapping as VCSYSTXTP, without the Suite condition. With no module, WHERE is
    // followed by two blanks and then the type condition.
    company("SYSTXTP", "SYSTXTP", none, none, none,
            "SELECT [TxTp], [TxTpDesc] FROM SysTxTp WITH (NOLOCK) ORDER BY TxTp");
    company("SYSTXTP module 0", "SYSTXTP", "GL", "0", none,
            "SELECT [TxTp], [TxTpDesc] FROM SysTxTp WITH (NOLOCK) WHERE [ModCode] = 'GL' AND  [TxTpType] = 'N' "
            "ORDER BY TxTp");
    company("SYSTXTP 1", "SYSTXTP", none, "1", none,
            "SELECT [TxTp], [TxTpDesc] FROM SysTxTp WITH (NOLOCK) WHERE  [TxTpType] = 'S' ORDER BY TxTp");
    company("SYSTXTP 2", "SYSTXTP", none, "2", none,
            "SELECT [TxTp], [TxTpDesc] FROM SysTxTp WITH (NOLOCK) WHERE  [TxTpType] = 'X' ORDER BY TxTp");
    company("SYSTXTP 3", "SYSTXTP", "GL", "3", none,
            "SELECT [TxTp], [TxTpDesc] FROM SysTxTp WITH (NOLOCK) WHERE [ModCode] = 'GL' AND  [AllowGL] = 'Y' "
            "ORDER BY TxTp");
    // Type 7 leaves WHERE with nothing after it before ORDER BY. The refused() call below flags
    // this case.
    company("SYSTXTP bad type dangles", "SYSTXTP", none, "7", none,
            "SELECT [TxTp], [TxTpDesc] FROM SysTxTp WITH (NOLOCK) WHERE  ORDER BY TxTp");
    refused();
    // [CodeType] is written even with no filter, as ''. A second filter of N adds [UserFld3] <>
    // 'N'. A third filter replaces the whole " ORDER BY Code" with its own text, leading blank
    // included.
    company("SYSCODEMASTER", "SYSCODEMASTER", none, none, none,
            "SELECT [Code], [Description] FROM SYSCodeMaster WITH (NOLOCK) WHERE [CO] = '01'   AND [CodeType] = '' "
            "ORDER BY Code");
    company("SYSCODEMASTER N and own order", "SYSCODEMASTER", "SVMBIL", "N", " ORDER BY Description DESC",
            "SELECT [Code], [Description] FROM SYSCodeMaster WITH (NOLOCK) WHERE [CO] = '01'   AND [CodeType] = "
            "'SVMBIL'  AND [UserFld3] <> 'N' ORDER BY Description DESC");
    // Joins SysTxTp for the description. In the next rows U gives MsgType IN ('U','O') and E gives
    // MsgType = 'E'.
    company("SYSTXANSMS", "SYSTXANSMS", none, none, none,
            "SELECT T0.TxTp, T1.TxTpDesc, T0.MsgType  FROM SysTxanSMS T0  WITH (NOLOCK) INNER JOIN SysTxTp T1    "
            "ON T0.TxTp = T1.TxTp ORDER BY T0.TxTp");
    company("SYSTXANSMS U", "SYSTXANSMS", "U", none, none,
            "SELECT T0.TxTp, T1.TxTpDesc, T0.MsgType  FROM SysTxanSMS T0  WITH (NOLOCK) INNER JOIN SysTxTp T1    "
            "ON T0.TxTp = T1.TxTp WHERE T0.MsgType IN ('U','O') ORDER BY T0.TxTp");
    company("SYSTXANSMS E", "SYSTXANSMS", "E", none, none,
            "SELECT T0.TxTp, T1.TxTpDesc, T0.MsgType  FROM SysTxanSMS T0  WITH (NOLOCK) INNER JOIN SysTxTp T1    "
            "ON T0.TxTp = T1.TxTp WHERE T0.MsgType = 'E' ORDER BY T0.TxTp");
    // [ModCode] is written even with no filter, as ''. The Period column is FromAP, ' to ' and
    // ToAP joined together.
    company("SYSBUDGETPERIODS", "SYSBUDGETPERIODS", none, none, none,
            "SELECT [BudYear], [FromAP] + ' to ' + [ToAP] AS [Period]  FROM SYSBudgetPeriods WITH (NOLOCK) "
            "WHERE [CO] = '01'   AND [ModCode] = '' ORDER BY [BudYear]");
    company("SYSBUDGETPERIODS module", "SYSBUDGETPERIODS", "GL", none, none,
            "SELECT [BudYear], [FromAP] + ' to ' + [ToAP] AS [Period]  FROM SYSBudgetPeriods WITH (NOLOCK) "
            "WHERE [CO] = '01'   AND [ModCode] = 'GL' ORDER BY [BudYear]");
    // All three filters are ignored, and the company is the till's T9, not working company 01.
    company("GLGCALENDAR", "GLGCALENDAR", "x", "y", "z",
            "SELECT [GLYear], CAST([FromAP] as nvarchar(6)) + ' - '+ CAST([ToAP] as nvarchar(6)) AS Period FROM "
            "GLGCALENDAR WITH (NOLOCK) WHERE [CO] = 'T9' ORDER BY [GLYear] DESC");
    // Takes the till company and branch and joins SysCodeMaster for code type SVMBIL. [TechCode]
    // comes from the first filter and is written even when empty. A third filter replaces the
    // ORDER BY, as for SYSCODEMASTER.
    company("SVMTECHBILLCODES", "SVMTECHBILLCODES", none, none, none,
            "SELECT T0.BillCode, T1.Description   FROM SVMTechBillCodes T0 WITH (NOLOCK) INNER JOIN SysCodeMaster T1 "
            "    ON T1.CO = T0.CO    AND T1.CodeType = 'SVMBIL'   AND T1.Code = T0.BillCode  WHERE T0.CO = 'T9'   "
            "AND T0.Branch = 'TB'   AND T0.TechCode = '' ORDER BY T0.BillCode ");
    company("SVMTECHBILLCODES tech and own order", "SVMTECHBILLCODES", "TC1", none, " ORDER BY T1.Description",
            "SELECT T0.BillCode, T1.Description   FROM SVMTechBillCodes T0 WITH (NOLOCK) INNER JOIN SysCodeMaster T1 "
            "    ON T1.CO = T0.CO    AND T1.CodeType = 'SVMBIL'   AND T1.Code = T0.BillCode  WHERE T0.CO = 'T9'   "
            "AND T0.Branch = 'TB'   AND T0.TechCode = 'TC1' ORDER BY T1.Description");
    // Takes the till company, with no NOLOCK hint. The next row shows a first filter of one blank
    // written as ' ' rather than dropped, and a third filter replacing the ORDER BY.
    company("SVMLINEOFBUSMST", "SVMLINEOFBUSMST", none, none, none,
            "SELECT DISTINCT [BusLineCode], [Description] FROM SVMLineOfBusMst WHERE [CO] = 'T9' "
            "ORDER BY [BusLineCode]");
    company("SVMLINEOFBUSMST blank line untrimmed", "SVMLINEOFBUSMST", " ", none, " ORDER BY [Description]",
            "SELECT DISTINCT [BusLineCode], [Description] FROM SVMLineOfBusMst WHERE [CO] = 'T9' AND [BusLineCode] "
            "= ' ' ORDER BY [Description]");
    // A first filter of one letter adds one column = 'Y': S for [UpdateStockValue], R for
    // [UpdateRebate], P for [PriceDifference], O for [OtherIncome], D for [SettlementDisc] and T
    // for [TallyClaim].
    company("CRDCLAIMRSN", "CRDCLAIMRSN", none, none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [ClaimCode]");
    company("CRDCLAIMRSN S", "CRDCLAIMRSN", "S", none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' AND "
            "[UpdateStockValue] = 'Y' ORDER BY [ClaimCode]");
    company("CRDCLAIMRSN R", "CRDCLAIMRSN", "R", none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' AND [UpdateRebate] = "
            "'Y' ORDER BY [ClaimCode]");
    company("CRDCLAIMRSN P", "CRDCLAIMRSN", "P", none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' AND "
            "[PriceDifference] = 'Y' ORDER BY [ClaimCode]");
    company("CRDCLAIMRSN O", "CRDCLAIMRSN", "O", none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' AND [OtherIncome] = "
            "'Y' ORDER BY [ClaimCode]");
    company("CRDCLAIMRSN D", "CRDCLAIMRSN", "D", none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' AND "
            "[SettlementDisc] = 'Y' ORDER BY [ClaimCode]");
    company("CRDCLAIMRSN T", "CRDCLAIMRSN", "T", none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' AND [TallyClaim] = "
            "'Y' ORDER BY [ClaimCode]");
    // Lower-case s matches none of the letters and adds nothing.
    company("CRDCLAIMRSN other", "CRDCLAIMRSN", "s", none, none,
            "SELECT [ClaimCode], [Description] FROM CRDCLAIMRSN WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [ClaimCode]");
    // [StockCode] comes from the first filter and [LinkCode] from the second. The next row shows
    // both written as '' when no filter is given. SplitCode is returned as text through
    // TRIM(STR()).
    company("STKMSTSPLITCODES", "STKMSTSPLITCODES", "STK1", "L1", none,
            "SELECT TRIM(STR([SplitCode])), [Description1] FROM STKMstSplitCodes WITH (NOLOCK) WHERE [CO] = '01'   "
            "AND [StockCode] = 'STK1'   AND [LinkCode] = 'L1' ORDER BY [SplitCode]");
    company("STKMSTSPLITCODES always written", "STKMSTSPLITCODES", none, none, none,
            "SELECT TRIM(STR([SplitCode])), [Description1] FROM STKMstSplitCodes WITH (NOLOCK) WHERE [CO] = '01'   "
            "AND [StockCode] = ''   AND [LinkCode] = '' ORDER BY [SplitCode]");
    // Reads the same STKMstSplitCodes table with no company condition and with unbracketed column
    // names. LinkCode stays '' because no second filter is given.
    company("GSMMSTSPLITCODES", "GSMMSTSPLITCODES", "STK1", none, none,
            "SELECT TRIM(STR([SplitCode])), [Description1] FROM STKMstSplitCodes WITH (NOLOCK) WHERE StockCode = "
            "'STK1' AND LinkCode = '' ORDER BY [SplitCode]");
    // [ParentID] is written even without a filter. Lower-case stkbrands is served, and a filter of
    // blanks writes '' just as no filter does.
    company("STKBrands", "STKBrands", none, none, none,
            "SELECT [BrandID], [BrandName] FROM STKBrands WITH (NOLOCK) WHERE [CO] = '01' AND [ParentID] = '' "
            "ORDER BY [BrandID]");
    company("stkbrands parent", "stkbrands", "BR1", none, none,
            "SELECT [BrandID], [BrandName] FROM STKBrands WITH (NOLOCK) WHERE [CO] = '01' AND [ParentID] = 'BR1' "
            "ORDER BY [BrandID]");
    company("STKBrands blank parent", "STKBRANDS", "  ", none, none,
            "SELECT [BrandID], [BrandName] FROM STKBrands WITH (NOLOCK) WHERE [CO] = '01' AND [ParentID] = '' "
            "ORDER BY [BrandID]");
    // The same shape without a company condition.
    company("GSMBrands", "GSMBrands", none, none, none,
            "SELECT [BrandID], [BrandName] FROM GSMBrands WITH (NOLOCK) WHERE [ParentID] = '' ORDER BY [BrandID]");
    company("GSMBrands parent", "GSMBrands", "BR1", none, none,
            "SELECT [BrandID], [BrandName] FROM GSMBrands WITH (NOLOCK) WHERE [ParentID] = 'BR1' ORDER BY [BrandID]");
    // The STK form adds the working company. The GSM form in the next row has none and is served
    // under its lower-case spelling.
    company("STKUOMConversion", "STKUOMConversion", none, none, none,
            "SELECT [ConversionID], CONCAT('FROM ', [FromUnitID], ' TO ', [ToUnitID]) AS [ConversionPath]  FROM "
            "STKUOMConversion WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [ConversionID]");
    company("GSMUOMConversion", "gsmuomconversion", none, none, none,
            "SELECT [ConversionID], CONCAT('FROM ', [FromUnitID], ' TO ', [ToUnitID]) AS [ConversionPath]  FROM "
            "GSMUOMConversion WITH (NOLOCK) ORDER BY [ConversionID]");
    // With no filter it lists companies. With a first filter it lists that company's branches, so
    // the returned columns change with the filter. GSMVIPSTORES below does the same with
    // DISTINCT(CO).
    company("POSVIPSTORES", "POSVIPSTORES", none, none, none,
            "SELECT [CO], [COName] FROM POSVIPStores WITH (NOLOCK) ORDER BY [CO]");
    company("POSVIPSTORES company", "POSVIPSTORES", "02", none, none,
            "SELECT [Branch], [BRName] FROM POSVIPStores WITH (NOLOCK) WHERE [CO] = '02' ORDER BY [Branch]");
    company("GSMVIPSTORES", "GSMVIPSTORES", none, none, none,
            "SELECT DISTINCT(CO), [COName] FROM GSMVIPStores WITH (NOLOCK) ORDER BY [CO]");
    company("GSMVIPSTORES company", "GSMVIPSTORES", "02", none, none,
            "SELECT [Branch], [BRName] FROM GSMVIPStores WITH (NOLOCK) WHERE [CO] = '02' ORDER BY [Branch]");
    company("POSVIPPROGRESS", "POSVIPPROGRESS", none, none, none,
            "SELECT Distinct(Code) FROM POSVIPPROGRESS WITH (NOLOCK) ORDER BY [Code]");
    // A first filter of Y, even with blanks around it, adds the [Description] column. Without it
    // only the codes are returned.
    company("POSVIPPROGRESS Y", "POSVIPPROGRESS", " Y ", none, none,
            "SELECT Distinct(Code), [Description] FROM POSVIPPROGRESS WITH (NOLOCK) ORDER BY [Code]");
    company("GSMVIPPROGRESS", "GSMVIPPROGRESS", none, none, none,
            "SELECT Distinct(Code), Description FROM GSMVIPPROGRESS WITH (NOLOCK) ORDER BY [Code]");
    company("SYSCSVTEMPLATEHDR", "SYSCSVTEMPLATEHDR", none, none, none,
            "SELECT [Code], [Description]  FROM SYSCSVTemplateHdr WITH (NOLOCK) ORDER BY [Code]");
    // The filter is matched against [TemplateCode], while the rows return [Code].
    company("SYSCSVTEMPLATEHDR template", "SYSCSVTEMPLATEHDR", "T1", none, none,
            "SELECT [Code], [Description]  FROM SYSCSVTemplateHdr WITH (NOLOCK) WHERE [TemplateCode] = 'T1' "
            "ORDER BY [Code]");
    company("SysAppSettings", "SysAppSettings", none, none, none,
            "SELECT [RecID], [StoreURL] FROM SysAppSettings WITH (NOLOCK) WHERE [AppActive] = 'Y' ORDER BY [RecID]");
    // [AppActive] = 'Y' is written even with no filter. The first filter is [Platform], written
    // with no blank after the equals sign.
    company("SYSAPPSETTINGS platform", "SYSAPPSETTINGS", "WOO", none, none,
            "SELECT [RecID], [StoreURL] FROM SysAppSettings WITH (NOLOCK) WHERE [AppActive] = 'Y'   AND [Platform] "
            "='WOO' ORDER BY [RecID]");
    company("SysLanguageMst", "SysLanguageMst", none, none, none,
            "SELECT [CultureCode], [LanguageName] FROM SysLanguageMst WITH (NOLOCK) ORDER BY [Code1]");
    company("syslanguagemst country", "syslanguagemst", "ZA", none, none,
            "SELECT [CultureCode], [LanguageName] FROM SysLanguageMst WITH (NOLOCK) WHERE [CountryCode] = 'ZA' "
            "ORDER BY [Code1]");
    company("SysMstMetaData", "SysMstMetaData", none, none, none,
            "SELECT [FieldName], [Description], [TxTp]   FROM SysMstMetaData WITH (NOLOCK) WHERE [AppID] = '' "
            "ORDER BY [FieldName]");
    // [AppID] comes from the first filter and is written even when empty. The second filter adds
    // [TxTp]. Only this spelling is served: SYSMSTMETADATA gives none.
    company("SysMstMetaData TxTp", "SysMstMetaData", "1", "INV", none,
            "SELECT [FieldName], [Description], [TxTp]   FROM SysMstMetaData WITH (NOLOCK) WHERE [AppID] = '1' AND "
            "[TxTp] = 'INV' ORDER BY [FieldName]");
    company("SYSMSTMETADATA not served", "SYSMSTMETADATA", "1", none, none, none);
    company("WooAttributes", "WooAttributes", "1", none, none,
            "SELECT [AttributeId], [Name] FROM WooAttributes WITH (NOLOCK) WHERE [AppID] = '1' ORDER BY [Name]");
    // [AppID] is written as '' when no first filter is given.
    company("WooAttributes always written", "WooAttributes", none, none, none,
            "SELECT [AttributeId], [Name] FROM WooAttributes WITH (NOLOCK) WHERE [AppID] = '' ORDER BY [Name]");
    company("WooAttributeTerms", "WooAttributeTerms", "1", none, none,
            "SELECT [TermId], [Name] FROM WooAttributeTerms WITH (NOLOCK)  WHERE [AppID] = '1' ORDER BY [Name]");
    // The second filter adds [AttributeId]. The WooTags rows below add [TagId] the same way.
    company("WooAttributeTerms attribute", "WooAttributeTerms", "1", "7", none,
            "SELECT [TermId], [Name] FROM WooAttributeTerms WITH (NOLOCK)  WHERE [AppID] = '1'    AND [AttributeId] "
            "= '7' ORDER BY [Name]");
    company("WooTags", "WooTags", "1", none, none,
            "SELECT [TagId], [Name] FROM WooTags WITH (NOLOCK)  WHERE [AppID] = '1' ORDER BY [Name]");
    company("WooTags tag", "WooTags", "1", "3", none,
            "SELECT [TagId], [Name] FROM WooTags WITH (NOLOCK)  WHERE [AppID] = '1' AND [TagId] = '3' ORDER BY [Name]");
    company("WooShippingClasses", "WooShippingClasses", "1", none, none,
            "SELECT [ShippingId], [Name] FROM WooShippingClasses WITH (NOLOCK) WHERE [AppID] = '1' ORDER BY [Name]");
    // A recursive common table expression. Its anchor takes the app's categories with [Parent] =
    // 0. Each further level appends ' -> ' and its own name to its parent's path, cast to
    // VARCHAR(1000). The outer query filters the app again and, in the next row, the second
    // filter's [CategoryId].
    company("WooCategories", "WooCategories", "1", none, none,
            "WITH nopC AS( SELECT [AppID], [CategoryId], [Name], [Parent], CAST((Name) AS VARCHAR(1000)) AS [path]   "
            "FROM WooCategories  WHERE [AppID] = '1'    AND [Parent] = 0 UNION ALL SELECT T0.AppID, T0.CategoryId, "
            "T0.Name, T0.Parent, CAST((T1.path + ' -> ' + T0.Name) AS VARCHAR(1000)) AS [Path]   FROM WooCategories "
            "T0   JOIN nopC AS T1     ON T0.Parent = T1.CategoryId) SELECT [CategoryId], [Path] FROM nopC  WHERE "
            "[AppID] = '1' ORDER BY [path]");
    company("WooCategories category", "WooCategories", "1", "12", none,
            "WITH nopC AS( SELECT [AppID], [CategoryId], [Name], [Parent], CAST((Name) AS VARCHAR(1000)) AS [path]   "
            "FROM WooCategories  WHERE [AppID] = '1'    AND [Parent] = 0 UNION ALL SELECT T0.AppID, T0.CategoryId, "
            "T0.Name, T0.Parent, CAST((T1.path + ' -> ' + T0.Name) AS VARCHAR(1000)) AS [Path]   FROM WooCategories "
            "T0   JOIN nopC AS T1     ON T0.Parent = T1.CategoryId) SELECT [CategoryId], [Path] FROM nopC  WHERE "
            "[AppID] = '1'    AND [CategoryId] = '12' ORDER BY [path]");
    // These Woo names are served only under their exact spelling, so woocategories and WOOTAGS
    // give none.
    company("woocategories not served", "woocategories", "1", none, none, none);
    company("WOOTAGS not served", "WOOTAGS", "1", none, none, none);
    company("unknown", "NOSUCHLIST", none, none, none, none);
    // The common catalogue's name is not served by the company catalogue, just as SYSWH is not
    // served by the common one.
    company("common name is not company", "VCSVRCATEGORY", none, none, none, none);

    // ---- Company catalogue: plain rows, family without a company ----
    company("SYSCOMPANY", "SYSCOMPANY", "x", "y", "z", "SELECT [CO], [COName] FROM SysCompany WITH (NOLOCK) ORDER BY [CO]");
    // SYSCOMPANY, just above, ignores all three filters. These rows pass none and their texts
    // carry no company condition.
    company("SYSFORMS", "SYSFORMS", none, none, none,
            "SELECT [FormCode], [FormName] FROM SysForms WITH (NOLOCK) ORDER BY [FormCode]");
    company("SYSCURRENCYMST", "SYSCURRENCYMST", none, none, none,
            "SELECT [CCYCode], [CCYName] FROM SYSCurrencyMst WITH (NOLOCK) ORDER BY [CCYCode]");
    company("SYSUSER", "SYSUSER", none, none, none,
            "SELECT [UserCode], [UserName] FROM SYSUSER WITH (NOLOCK) ORDER BY [UserCode]");
    company("SYSREPIMAGES", "SYSREPIMAGES", none, none, none,
            "SELECT [ImageCode], [ImageName] FROM SYSRepImages WITH (NOLOCK) ORDER BY [ImageCode]");
    company("SYSREPACCESSLEVEL", "SYSREPACCESSLEVEL", none, none, none,
            "SELECT [AccessLevel], [Description] FROM SysRepAccessLevel WITH (NOLOCK) ORDER BY [AccessLevel]");
    company("GLGCBTXTP", "GLGCBTXTP", none, none, none,
            "SELECT [TxTp], [Description], [DrCr] FROM GLGCBTXTP WITH (NOLOCK) ORDER BY [TxTp]");
    company("SysCountryMst", "SysCountryMst", none, none, none,
            "SELECT [Code2], [CountryName] FROM SysCountryMst WITH (NOLOCK) ORDER BY [CountryName]");
    // The upper-case spelling is served here, while the common catalogue gives none for
    // vcsyscountrymst.
    company("SYSCOUNTRYMST any case", "SYSCOUNTRYMST", none, none, none,
            "SELECT [Code2], [CountryName] FROM SysCountryMst WITH (NOLOCK) ORDER BY [CountryName]");
    company("SysPaymentMethods", "SysPaymentMethods", none, none, none,
            "SELECT [MethodID], [Description] FROM SysPaymentMethods WITH (NOLOCK) ORDER BY [Description]");
    // Again no company condition. Some of these write their ORDER BY column without brackets.
    company("GSMCRDCATEGORY", "GSMCRDCATEGORY", none, none, none,
            "SELECT [Category], [Description] FROM GSMCRDCategory WITH (NOLOCK) ORDER BY Category");
    company("GSMCRDCLAIMRSN", "GSMCRDCLAIMRSN", none, none, none,
            "SELECT [ClaimCode], [Description] FROM GSMCRDClaimRsn WITH (NOLOCK) ORDER BY ClaimCode");
    company("GSMCRDGROUPS", "GSMCRDGROUPS", none, none, none,
            "SELECT [GroupCode], [Description] FROM GSMCRDGroups WITH (NOLOCK) ORDER BY GroupCode");
    company("GSMCRDREBATECODE", "GSMCRDREBATECODE", none, none, none,
            "SELECT [REBATECODE], [Description] FROM GSMCRDREBATECODE WITH (NOLOCK) ORDER BY [REBATECODE]");
    company("GSMVIPCARDTYPES", "GSMVIPCARDTYPES", none, none, none,
            "SELECT [CardType], [Description] FROM GSMVIPCardTypes WITH (NOLOCK) ORDER BY [CardType]");
    company("GSMVIPCATEGORY", "GSMVIPCATEGORY", none, none, none,
            "SELECT [VIPCatCode], [Description] FROM GSMVIPCategory WITH (NOLOCK) ORDER BY [VIPCatCode]");
    company("GSMVIPCONTRACTS", "GSMVIPCONTRACTS", none, none, none,
            "SELECT [VIPContCode], [Description] FROM GSMVIPContracts WITH (NOLOCK) ORDER BY [VIPContCode]");
    company("GSMVIPGRADES", "GSMVIPGRADES", none, none, none,
            "SELECT [VIPGradeCode], [Description] FROM GSMVIPGrades WITH (NOLOCK) ORDER BY [VIPGradeCode]");
    company("GSMVIPPACKAGE", "GSMVIPPACKAGE", none, none, none,
            "SELECT [VIPPackCode], [Description] FROM GSMVIPPackage WITH (NOLOCK) ORDER BY [VIPPackCode]");
    company("GSMUOMUnits", "GSMUOMUnits", none, none, none,
            "SELECT [UnitID], [UnitName] FROM GSMUOMUnits WITH (NOLOCK) ORDER BY [UnitID]");
    company("GSMUOMContainer", "GSMUOMContainer", none, none, none,
            "SELECT [ContainerID], [Name] FROM GSMUOMContainer WITH (NOLOCK) ORDER BY [ContainerID]");
    company("GSMUOMPackage", "GSMUOMPackage", none, none, none,
            "SELECT [PackageID], [Name] FROM GSMUOMPackage WITH (NOLOCK) ORDER BY [PackageID]");

    // ---- Plain rows of the working company ----
    company("SYSBANK", "SYSBANK", none, none, none,
            "SELECT [Name], [Code] FROM SYSBANK WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [Name]");
    // Written through row to give a working company that holds a quote. O'1 is written as 'O''1',
    // so workCO gets the same quote doubling as filters.
    row("SYSBANK quoted company", "company", "SYSBANK", none, none, none, "O'1", "B1",
        "SELECT [Name], [Code] FROM SYSBANK WITH (NOLOCK) WHERE [CO] = 'O''1' ORDER BY [Name]");
    company("SYSBUYER", "SYSBUYER", none, none, none,
            "SELECT [BuyerCode], [BuyerName] FROM SYSBUYER WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [BuyerCode]");
    company("SYSPRICES", "SYSPRICES", none, none, none,
            "SELECT [PriceCode], [Description] FROM SysPrices WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [PriceCode]");
    company("SYSTENDER", "SYSTENDER", none, none, none,
            "SELECT [TenderType], [TenderDesc] FROM SYSTENDER WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [TenderType]");
    company("SYSUSERGROUP", "SYSUSERGROUP", none, none, none,
            "SELECT [UserGroup], [GroupDesc] FROM SYSUSERGROUP WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [UserGroup]");
    company("SYSMESSAGE", "SYSMESSAGE", none, none, none,
            "SELECT [MsgCode], [MsgName] FROM SYSMESSAGE WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [MsgCode]");
    // The first filter adds [Branch] and the second adds [ModCode]. Each can come without the
    // other, as the module-only row below shows.
    company("SYSMESSAGE branch and module", "SYSMESSAGE", "B1", "POS", none,
            "SELECT [MsgCode], [MsgName] FROM SYSMESSAGE WITH (NOLOCK) WHERE [CO] = '01' AND [Branch] = 'B1' AND "
            "[ModCode] = 'POS' ORDER BY [MsgCode]");
    company("SYSMESSAGE module", "SYSMESSAGE", none, "POS", none,
            "SELECT [MsgCode], [MsgName] FROM SYSMESSAGE WITH (NOLOCK) WHERE [CO] = '01' AND [ModCode] = 'POS' "
            "ORDER BY [MsgCode]");
    company("STKDEPT", "STKDEPT", none, none, none,
            "SELECT [DeptCode], [Description] FROM STKDept WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [Description]");
    // [DeptCode] is written even with no filter, as ''. The next row fills it from the first
    // filter.
    company("STKSUBDEPT always written", "STKSUBDEPT", none, none, none,
            "SELECT [SubDept], [Description] FROM STKSubDept WITH (NOLOCK) WHERE [CO] = '01'   AND [DeptCode] = '' "
            "ORDER BY [Description]");
    company("STKSUBDEPT department", "STKSUBDEPT", "D1", none, none,
            "SELECT [SubDept], [Description] FROM STKSubDept WITH (NOLOCK) WHERE [CO] = '01'   AND [DeptCode] = 'D1' "
            "ORDER BY [Description]");
    // The name differs from the table it reads, STKPACK.
    company("PACKSIZES", "PACKSIZES", none, none, none,
            "SELECT [PackSize], [Description] FROM STKPACK WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [PackSize]");
    company("STKMSTGLPOSTGROUP", "STKMSTGLPOSTGROUP", none, none, none,
            "SELECT [GroupCode], [Description] FROM STKMstGLPostGroup WITH (NOLOCK) WHERE [CO] = '01' "
            "ORDER BY [GroupCode]");
    // [PropNo] comes from the first filter and is written quoted, as '2'.
    company("STKPROPERTY", "STKPROPERTY", "2", none, none,
            "SELECT [PropCode], [PropDescription] FROM STKProperty WITH (NOLOCK) WHERE [CO] = '01'   AND [PropNo] = "
            "'2' ORDER BY [PropCode]");
    // [Branch] is written as '' whatever the filters, so x and y change nothing. The sites and
    // vehicle-type rows below use the same fixed ''.
    company("STKPRODGROWERS", "STKPRODGROWERS", "x", "y", none,
            "SELECT [GrowerCode], [GrowerName] FROM STKProdGrowers WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = "
            "'' ORDER BY [GrowerCode]");
    company("STKPRODSITES", "STKPRODSITES", none, none, none,
            "SELECT [SiteCode], [SiteName] FROM STKProdSites WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = '' "
            "ORDER BY [SiteCode]");
    company("STKVCATVECHTYPE", "STKVCATVECHTYPE", none, none, none,
            "SELECT [VCTCode], [VCTDesc] FROM STKVCATVechType WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = '' "
            "ORDER BY [VCTCode]");
    company("STKUOMUnits", "STKUOMUnits", none, none, none,
            "SELECT [UnitID], [UnitName] FROM STKUOMUnits WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [UnitID]");
    company("STKUOMContainer", "STKUOMContainer", none, none, none,
            "SELECT [ContainerID], [Name] FROM STKUOMContainer WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [ContainerID]");
    company("STKUOMPackage", "STKUOMPackage", none, none, none,
            "SELECT [PackageID], [Name] FROM STKUOMPackage WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [PackageID]");
    company("STKManufacturers", "stkmanufacturers", none, none, none,
            "SELECT [ManufCode], [ManufName] FROM STKManufacturers WITH (NOLOCK) WHERE [CO] = '01' "
            "ORDER BY [ManufCode]");
    company("CRDGROUPS", "CRDGROUPS", none, none, none,
            "SELECT [GroupCode], [Description] FROM CRDGROUPS WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [GroupCode]");
    company("CRDREBATECODE", "CRDREBATECODE", none, none, none,
            "SELECT [RebateCode], [Description] FROM CRDRebateCode WITH (NOLOCK) WHERE [CO] = '01' "
            "ORDER BY [RebateCode]");
    // [CO] is written here without brackets, as in CRDBUYERS below, whose first filter adds
    // [BuyerType].
    company("CRDCATEGORY", "CRDCATEGORY", none, none, none,
            "SELECT [Category], [Description] FROM CRDCategory WITH (NOLOCK) WHERE CO = '01' ORDER BY [Category]");
    company("CRDBUYERS", "CRDBUYERS", none, none, none,
            "SELECT [BuyerCode], [BuyerName] FROM CRDBUYERS WITH (NOLOCK) WHERE CO = '01' ORDER BY [BuyerCode]");
    company("CRDBUYERS type", "CRDBUYERS", "R", none, none,
            "SELECT [BuyerCode], [BuyerName] FROM CRDBUYERS WITH (NOLOCK) WHERE CO = '01' AND [BuyerType] = 'R' "
            "ORDER BY [BuyerCode]");
    company("CRDFILECATS", "CRDFILECATS", none, none, none,
            "SELECT [CatCode], [Description] FROM CRDFILECATS WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [CatCode]");
    // The expected text has no ORDER BY clause at all.
    company("PURCARDRULE without order", "PURCARDRULE", none, none, none,
            "SELECT [RuleCode], [Description] FROM PURCARDRULE WITH (NOLOCK) WHERE [CO] = '01'");
    company("GLGBANKMASTER", "GLGBANKMASTER", none, none, none,
            "SELECT BankCode, BankName FROM GLGBankMaster WITH (NOLOCK) WHERE CO = '01' ORDER BY BankCode");
    company("GLGACCCATEGORY", "GLGACCCATEGORY", none, none, none,
            "SELECT [GLCategory], [Description] FROM GLGAccCategory WITH (NOLOCK) WHERE [CO] = '01' "
            "ORDER BY [GLCategory]");
    company("GLGCOSTCENTERMASTER", "GLGCOSTCENTERMASTER", none, none, none,
            "SELECT [CostCenter], [Description] FROM GLGCOSTCENTERMASTER WITH (NOLOCK) WHERE [CO] = '01' "
            "ORDER BY [CostCenter]");
    company("DEBAREA", "DEBAREA", none, none, none,
            "SELECT [Area], [Description] FROM DEBAREA WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [Area]");
    company("DEBCATEGORY1", "DEBCATEGORY1", none, none, none,
            "SELECT [Category1], [Description] FROM DEBCategory1 WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [Category1]");
    // The first filter adds [CustGroup]. For DEBCATEGORY2 in the next row it adds [Category].
    company("DEBCATEGORY1 group", "DEBCATEGORY1", "G1", none, none,
            "SELECT [Category1], [Description] FROM DEBCategory1 WITH (NOLOCK) WHERE [CO] = '01' AND [CustGroup] = "
            "'G1' ORDER BY [Category1]");
    company("DEBCATEGORY2 category", "DEBCATEGORY2", "C1", none, none,
            "SELECT [Category2], [Description] FROM DEBCATEGORY2 WITH (NOLOCK) WHERE [CO] = '01' AND [Category] = "
            "'C1' ORDER BY [Category2]");
    company("DEBGROUP", "DEBGROUP", none, none, none,
            "SELECT [CustGroup], [Description] FROM DEBGROUP WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [CustGroup]");
    company("DEBREGION", "DEBREGION", none, none, none,
            "SELECT [REGION], [DESCRIPTION] FROM DEBREGION WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [REGION]");
    company("DEBROUTE", "DEBROUTE", none, none, none,
            "SELECT [ROUTE], [DESCRIPTION] FROM DEBROUTE WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [ROUTE]");
    company("DEBCRMMASTER", "DEBCRMMASTER", none, none, none,
            "SELECT [CRMCODE], [CRMNAME] FROM DEBCRMMASTER WITH (NOLOCK) WHERE [CO] = '01' ORDER BY [CRMCODE]");
    // The first filter adds [DefBranch].
    company("DEBCRMMASTER branch", "DEBCRMMASTER", "B1", none, none,
            "SELECT [CRMCODE], [CRMNAME] FROM DEBCRMMASTER WITH (NOLOCK) WHERE [CO] = '01' AND [DefBranch] = 'B1' "
            "ORDER BY [CRMCODE]");

    // ---- Plain rows of the till company (and branch) ----
    company("DEBPROVINCEMST", "DEBPROVINCEMST", none, none, none,
            "SELECT [ProvCode], [Description] FROM DEBProvinceMst WITH (NOLOCK) WHERE [CO] = 'T9' ORDER BY [ProvCode]");
    // This row, like the whole block, takes the till's T9, and TB where a branch is written, even
    // though each case carries working company 01 and branch B1.
    company("DEBMUNICIPALMST", "DEBMUNICIPALMST", none, none, none,
            "SELECT [MunCode], [Description] FROM DEBMunicipalMst WITH (NOLOCK) WHERE [CO] = 'T9' ORDER BY [MunCode]");
    company("DEBCITYMST", "DEBCITYMST", none, none, none,
            "SELECT [CityName], [CityCode] FROM DEBCityMst WITH (NOLOCK) WHERE [CO] = 'T9' ORDER BY [CityCode]");
    // Adds a fixed [Status] = 'A' with no filter. SVMPROJECTMST below fixes [Status] = 'O'.
    company("POSCASHIERS", "POSCASHIERS", none, none, none,
            "SELECT [Name], [EmplNo] FROM POSCashiers WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB'   AND "
            "[Status] = 'A' ORDER BY [Name]");
    company("POSCOFTILLMST", "POSCOFTILLMST", none, none, none,
            "SELECT [COFTillNo], [Name] FROM POSCOFTillMst WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "ORDER BY [COFTillNo]");
    company("POSVIPCARDTYPES", "POSVIPCARDTYPES", none, none, none,
            "SELECT [CardType], [Description] FROM POSVIPCardTypes WITH (NOLOCK) WHERE CO = 'T9' ORDER BY [CardType]");
    company("POSVIPCATEGORY", "POSVIPCATEGORY", none, none, none,
            "SELECT [VIPCatCode], [Description] FROM POSVIPCategory WITH (NOLOCK) WHERE [CO] = 'T9' "
            "ORDER BY [VIPCatCode]");
    company("POSVIPCONTRACTS", "POSVIPCONTRACTS", none, none, none,
            "SELECT [VIPContCode], [Description] FROM POSVIPContracts WITH (NOLOCK) WHERE [CO] = 'T9' "
            "ORDER BY [VIPContCode]");
    company("POSVIPGRADES", "POSVIPGRADES", none, none, none,
            "SELECT VIPGradeCode, Description FROM POSVIPGrades WITH (NOLOCK) WHERE CO = 'T9' ORDER BY VIPGradeCode");
    company("POSVIPPACKAGE", "POSVIPPACKAGE", none, none, none,
            "SELECT [VIPPackCode], [Description] FROM POSVIPPackage WITH (NOLOCK) WHERE [CO] = 'T9' "
            "ORDER BY [VIPPackCode]");
    company("FLTVEHICLES", "FLTVEHICLES", none, none, none,
            "SELECT LicenseNo, Description FROM FLTVehicles WITH (NOLOCK) WHERE CO = 'T9' ORDER BY Description");
    company("SVMTECHMASTER", "SVMTECHMASTER", none, none, none,
            "SELECT [TechCode], [TechName] FROM SVMTechMaster WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "ORDER BY [TechName]");
    company("SVMPROJECTMST", "SVMPROJECTMST", none, none, none,
            "SELECT [ProjCode], [ProjName] FROM SVMProjectMst WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB'   "
            "AND [Status] = 'O' ORDER BY [ProjName]");
    company("SVMTIMESHEETCATS", "SVMTIMESHEETCATS", none, none, none,
            "SELECT [CatCode], [Description] FROM SVMTimeSheetCats WITH (NOLOCK) WHERE [CO] = 'T9' ORDER BY [CatCode]");
    // The first filter adds [BusLineCode].
    company("SVMTIMESHEETCATS line", "SVMTIMESHEETCATS", "L1", none, none,
            "SELECT [CatCode], [Description] FROM SVMTimeSheetCats WITH (NOLOCK) WHERE [CO] = 'T9' AND [BusLineCode] "
            "= 'L1' ORDER BY [CatCode]");
    company("PUROCFORMULA", "PUROCFORMULA", none, none, none,
            "SELECT [FormulaCode], [Description] FROM PUROCFormula WITH (NOLOCK) WHERE CO = 'T9' "
            "ORDER BY [FormulaCode]");
    company("WKSLOCATION", "WKSLOCATION", none, none, none,
            "SELECT [LocnCode], [Description] FROM WKSLocation WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "ORDER BY [LocnCode]");
    // Ordered by [LocnCode], a column it does not return.
    company("WKSCOURIERMST", "WKSCOURIERMST", none, none, none,
            "SELECT [CourierCode], [Name] FROM WKSCourierMst WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "ORDER BY [LocnCode]");
    company("WKSNOTESTEMPLATES", "WKSNOTESTEMPLATES", none, none, none,
            "SELECT [NoteType], [Notes] FROM WKSNotesTemplates WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "ORDER BY [NoteType]");
    company("WKSSTATUS", "WKSSTATUS", none, none, none,
            "SELECT [Status], [Description] FROM WKSStatus WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "ORDER BY [Status]");
    company("WKSTECHNICIAN", "WKSTECHNICIAN", none, none, none,
            "SELECT [TechCode], [TechName] FROM WKSTechnician WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "ORDER BY [TechCode]");
    // A first filter of one blank is written as [TechType] = ' ', not dropped.
    company("WKSTECHNICIAN blank type untrimmed", "WKSTECHNICIAN", " ", none, none,
            "SELECT [TechCode], [TechName] FROM WKSTechnician WITH (NOLOCK) WHERE [CO] = 'T9'   AND [Branch] = 'TB' "
            "AND [TechType] = ' ' ORDER BY [TechCode]");
    company("WKSCHECKLISTHDR", "WKSCHECKLISTHDR", none, none, none,
            "SELECT [CheckListCode], [CheckListName] FROM WKSCheckListHdr WITH (NOLOCK) WHERE [CO] = 'T9'   AND "
            "[Branch] = 'TB' ORDER BY [CheckListCode]");
    company("CROCodeMaster", "CROCodeMaster", none, none, none,
            "SELECT [Code], [Description] FROM CROCodeMaster WITH (NOLOCK) WHERE [CO] = 'T9' ORDER BY [Description]");
    // A tab as the filter is written inside the quotes as it stands. There are two blanks before
    // AND here, where WKSTECHNICIAN has three.
    company("CROCODEMASTER type untrimmed", "CROCODEMASTER", "\t", none, none,
            "SELECT [Code], [Description] FROM CROCodeMaster WITH (NOLOCK) WHERE [CO] = 'T9'  AND [CodeType] = '\t' "
            "ORDER BY [Description]");
    // Served under the lower-case spelling crotechmst.
    company("CROTechMst", "crotechmst", none, none, none,
            "SELECT [TechCode], [TechName] FROM CROTechMst WITH (NOLOCK) WHERE [CO] = 'T9' ORDER BY [TechName]");
    // Ordered by [ProcessSeq], a column it does not return.
    company("CROProcessMst", "CROProcessMst", none, none, none,
            "SELECT [ProcessCode], [Description] FROM CROProcessMst WITH (NOLOCK) WHERE [CO] = 'T9' "
            "ORDER BY [ProcessSeq]");
    return cases;
}

} // namespace lists_test
