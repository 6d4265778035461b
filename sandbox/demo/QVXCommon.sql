-- QVXCommon: the suite's common database (settings, drivers, server categories, error catalogue, code tables).
-- Created by `qmr-sandbox --demo` when the database file does not exist yet. Text columns compare
-- without regard to case (COLLATE NOCASE), as the suite's SQL Server collation does.
-- {{HOST}}, {{DEMO_USER}} and {{DEMO_PASSWORD}} are filled in when the database is created.

CREATE TABLE "vcSysSuite" (
  "Suite" NVARCHAR(10) COLLATE NOCASE,
  "SuiteName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcSysSuite" ("Suite", "SuiteName") VALUES ('QUORVEX', 'Quorvex Retail and Business Suite');
INSERT INTO "vcSysSuite" ("Suite", "SuiteName") VALUES ('QVXHR', 'Quorvex Payroll and HR');
INSERT INTO "vcSysSuite" ("Suite", "SuiteName") VALUES ('QVXPAY', 'Quorvex Payment Gateway');

-- One row per company log-in database of the suite; DBHost points at the sandbox that created it.
CREATE TABLE "vcSettings" (
  "Suite" NVARCHAR(10) COLLATE NOCASE,
  "DisplayName" NVARCHAR(60) COLLATE NOCASE,
  "DBType" NVARCHAR(10) COLLATE NOCASE,
  "SvrCatCode" NVARCHAR(10) COLLATE NOCASE,
  "DisplaySeq" INT,
  "DBDbase" NVARCHAR(128) COLLATE NOCASE,
  "DefCO" NVARCHAR(5) COLLATE NOCASE,
  "DefBranch" NVARCHAR(5) COLLATE NOCASE,
  "DBHost" NVARCHAR(128) COLLATE NOCASE,
  "DBConnector" NVARCHAR(30) COLLATE NOCASE,
  "DBUser" NVARCHAR(128) COLLATE NOCASE,
  "DBPswd" NVARCHAR(128) COLLATE NOCASE
);
INSERT INTO "vcSettings" ("Suite", "DisplayName", "DBType", "SvrCatCode", "DisplaySeq", "DBDbase", "DefCO", "DefBranch", "DBHost", "DBConnector", "DBUser", "DBPswd") VALUES ('QUORVEX', 'Quorvex Wholesale', 'LIVE', 'PRD', 2, 'QVXCompany02', '02', 'CPT', '{{HOST}}', 'SQLOLEDB.1', '{{DEMO_USER}}', '{{DEMO_PASSWORD}}');
INSERT INTO "vcSettings" ("Suite", "DisplayName", "DBType", "SvrCatCode", "DisplaySeq", "DBDbase", "DefCO", "DefBranch", "DBHost", "DBConnector", "DBUser", "DBPswd") VALUES ('QUORVEX', 'Quorvex Retail', 'LIVE', 'PRD', 1, 'QVXCompany01', '01', 'HO', '{{HOST}}', 'MSOLEDBSQL', '{{DEMO_USER}}', '{{DEMO_PASSWORD}}');
INSERT INTO "vcSettings" ("Suite", "DisplayName", "DBType", "SvrCatCode", "DisplaySeq", "DBDbase", "DefCO", "DefBranch", "DBHost", "DBConnector", "DBUser", "DBPswd") VALUES ('QUORVEX', 'Quorvex Training', 'TRAIN', 'TST', 3, 'QVXTraining', '01', 'JHB', '{{HOST}}', '', '{{DEMO_USER}}', '{{DEMO_PASSWORD}}');

CREATE TABLE "vcSysSQLDrivers" (
  "SQLDriver" NVARCHAR(30) COLLATE NOCASE,
  "Description" NVARCHAR(80) COLLATE NOCASE
);
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('MSOLEDBSQL', 'Microsoft Driver > 2025');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('SQLNCLI11.1', 'SQL Server Native Client 11.1');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('SQLODBC', 'ODBC Driver');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('SQLOLEDB', 'MSSQL Server [ < 2008]');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('SQLOLEDB.1', 'MSSQL Server [ > 2008 and < 2014 ]');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('SQLOLEDB.1.2', 'MSSQL Server [ > 2020 ]');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('OLEDB', 'Legacy OLE DB');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('SQLNCLI', 'SQL Server Native Client 11.0');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('ADO', 'ADO.NET (commonly used with .NET apps)');
INSERT INTO "vcSysSQLDrivers" ("SQLDriver", "Description") VALUES ('MYSQL', 'MySQL Default Driver');

CREATE TABLE "vcSvrCategory" (
  "Suite" NVARCHAR(10) COLLATE NOCASE,
  "SvrCatCode" NVARCHAR(10) COLLATE NOCASE,
  "SvrCatDesc" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcSvrCategory" ("Suite", "SvrCatCode", "SvrCatDesc") VALUES ('QUORVEX', 'STR', 'Store Server');
INSERT INTO "vcSvrCategory" ("Suite", "SvrCatCode", "SvrCatDesc") VALUES ('QUORVEX', 'HO', 'Head Office Server');
INSERT INTO "vcSvrCategory" ("Suite", "SvrCatCode", "SvrCatDesc") VALUES ('QUORVEX', 'PRD', 'Production Server');
INSERT INTO "vcSvrCategory" ("Suite", "SvrCatCode", "SvrCatDesc") VALUES ('QUORVEX', 'TST', 'Test and Training Server');
INSERT INTO "vcSvrCategory" ("Suite", "SvrCatCode", "SvrCatDesc") VALUES ('QVXHR', 'PAY', 'Payroll Server');

-- Error catalogue: a row with a comment, one with an empty comment and one with a NULL comment.
CREATE TABLE "vcErrorMessages" (
  "Suite" NVARCHAR(10) COLLATE NOCASE,
  "ErrorNo" INT,
  "Message" NVARCHAR(200) COLLATE NOCASE,
  "Comment" NVARCHAR(400) COLLATE NOCASE
);
INSERT INTO "vcErrorMessages" ("Suite", "ErrorNo", "Message", "Comment") VALUES ('QUORVEX', 1001, 'This till is not registered with the Quorvex system.', 'Run the registration console on this till and save its settings.');
INSERT INTO "vcErrorMessages" ("Suite", "ErrorNo", "Message", "Comment") VALUES ('QUORVEX', 1002, 'The receipt printer is offline.', '');
INSERT INTO "vcErrorMessages" ("Suite", "ErrorNo", "Message", "Comment") VALUES ('QUORVEX', 1003, 'The scale is not responding.', NULL);
INSERT INTO "vcErrorMessages" ("Suite", "ErrorNo", "Message", "Comment") VALUES ('QUORVEX', 1004, 'The operator''s session has expired.', 'Log in again; the operator''s open sale is kept.');
INSERT INTO "vcErrorMessages" ("Suite", "ErrorNo", "Message", "Comment") VALUES ('QVXHR', 1001, 'Payroll period is closed.', 'Open the period in the payroll console.');

CREATE TABLE "vcCompany" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "COName" NVARCHAR(60) COLLATE NOCASE,
  "CODBDBase" NVARCHAR(128) COLLATE NOCASE
);
INSERT INTO "vcCompany" ("CO", "COName", "CODBDBase") VALUES ('01', 'Quorvex Retail (Pty) Ltd', 'QVXCompany01');
INSERT INTO "vcCompany" ("CO", "COName", "CODBDBase") VALUES ('02', 'Quorvex Wholesale (Pty) Ltd', 'QVXCompany02');
INSERT INTO "vcCompany" ("CO", "COName", "CODBDBase") VALUES ('03', 'Quorvex Training Company', 'QVXTraining');

CREATE TABLE "vcBranch" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "BRName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcBranch" ("CO", "Branch", "BRName") VALUES ('01', 'HO', 'Head Office');
INSERT INTO "vcBranch" ("CO", "Branch", "BRName") VALUES ('01', 'JHB', 'Johannesburg Central');
INSERT INTO "vcBranch" ("CO", "Branch", "BRName") VALUES ('01', 'PTA', 'Pretoria East');
INSERT INTO "vcBranch" ("CO", "Branch", "BRName") VALUES ('02', 'CPT', 'Cape Town Depot');
INSERT INTO "vcBranch" ("CO", "Branch", "BRName") VALUES ('02', 'DBN', 'Durban Harbour');

CREATE TABLE "vcModules" (
  "Suite" NVARCHAR(10) COLLATE NOCASE,
  "ModCode" NVARCHAR(5) COLLATE NOCASE,
  "ModName" NVARCHAR(60) COLLATE NOCASE,
  "MonthEnd" NCHAR(1) COLLATE NOCASE,
  "Display" NCHAR(1) COLLATE NOCASE,
  "Swop" NCHAR(1) COLLATE NOCASE,
  "ProcessGL" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "vcModules" ("Suite", "ModCode", "ModName", "MonthEnd", "Display", "Swop", "ProcessGL") VALUES ('QUORVEX', 'POS', 'Point of Sale', 'Y', 'Y', 'N', 'Y');
INSERT INTO "vcModules" ("Suite", "ModCode", "ModName", "MonthEnd", "Display", "Swop", "ProcessGL") VALUES ('QUORVEX', 'STK', 'Stock Control', 'Y', 'Y', 'Y', 'Y');
INSERT INTO "vcModules" ("Suite", "ModCode", "ModName", "MonthEnd", "Display", "Swop", "ProcessGL") VALUES ('QUORVEX', 'DEB', 'Debtors', 'Y', 'Y', 'N', 'Y');
INSERT INTO "vcModules" ("Suite", "ModCode", "ModName", "MonthEnd", "Display", "Swop", "ProcessGL") VALUES ('QUORVEX', 'CRD', 'Creditors', 'Y', 'N', 'N', 'Y');
INSERT INTO "vcModules" ("Suite", "ModCode", "ModName", "MonthEnd", "Display", "Swop", "ProcessGL") VALUES ('QUORVEX', 'GLG', 'General Ledger', 'N', 'Y', 'N', 'N');
INSERT INTO "vcModules" ("Suite", "ModCode", "ModName", "MonthEnd", "Display", "Swop", "ProcessGL") VALUES ('QUORVEX', 'WKS', 'Workshop', 'N', 'N', 'Y', 'N');

CREATE TABLE "vcSysTxTp" (
  "Suite" NVARCHAR(10) COLLATE NOCASE,
  "TxTp" NVARCHAR(10) COLLATE NOCASE,
  "TxTpDesc" NVARCHAR(60) COLLATE NOCASE,
  "ModCode" NVARCHAR(5) COLLATE NOCASE,
  "TxTpType" NCHAR(1) COLLATE NOCASE,
  "AllowGL" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "vcSysTxTp" ("Suite", "TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('QUORVEX', 'INV', 'Tax Invoice', 'POS', 'S', 'Y');
INSERT INTO "vcSysTxTp" ("Suite", "TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('QUORVEX', 'CRN', 'Credit Note', 'POS', 'S', 'Y');
INSERT INTO "vcSysTxTp" ("Suite", "TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('QUORVEX', 'GRV', 'Goods Received', 'STK', 'N', 'Y');
INSERT INTO "vcSysTxTp" ("Suite", "TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('QUORVEX', 'ADJ', 'Stock Adjustment', 'STK', 'X', 'N');
INSERT INTO "vcSysTxTp" ("Suite", "TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('QUORVEX', 'PMT', 'Debtor Payment', 'DEB', 'N', 'Y');
INSERT INTO "vcSysTxTp" ("Suite", "TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('QUORVEX', 'JNL', 'Journal', 'GLG', 'X', 'Y');

CREATE TABLE "vcVATForm" (
  "VatBoxNo" NVARCHAR(5) COLLATE NOCASE,
  "Description" NVARCHAR(80) COLLATE NOCASE,
  "SectionTotal" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "vcVATForm" ("VatBoxNo", "Description", "SectionTotal") VALUES ('1', 'Standard rated supplies', 'N');
INSERT INTO "vcVATForm" ("VatBoxNo", "Description", "SectionTotal") VALUES ('1A', 'Standard rated capital goods', 'N');
INSERT INTO "vcVATForm" ("VatBoxNo", "Description", "SectionTotal") VALUES ('2', 'Zero rated supplies', 'N');
INSERT INTO "vcVATForm" ("VatBoxNo", "Description", "SectionTotal") VALUES ('4', 'Total output tax', 'Y');
INSERT INTO "vcVATForm" ("VatBoxNo", "Description", "SectionTotal") VALUES ('14', 'Capital goods imported', 'N');

CREATE TABLE "vcBankMaster" (
  "BankCode" NVARCHAR(10) COLLATE NOCASE,
  "BankName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcBankMaster" ("BankCode", "BankName") VALUES ('ABSA', 'Absa Bank');
INSERT INTO "vcBankMaster" ("BankCode", "BankName") VALUES ('FNB', 'First National Bank');
INSERT INTO "vcBankMaster" ("BankCode", "BankName") VALUES ('NED', 'Nedbank');
INSERT INTO "vcBankMaster" ("BankCode", "BankName") VALUES ('STD', 'Standard Bank');

CREATE TABLE "vcBankSTMCats" (
  "BankCode" NVARCHAR(10) COLLATE NOCASE,
  "CatCode" NVARCHAR(10) COLLATE NOCASE,
  "SubCatCode" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcBankSTMCats" ("BankCode", "CatCode", "SubCatCode", "Description") VALUES ('FNB', 'CHG', 'CHG01', 'Service fees');
INSERT INTO "vcBankSTMCats" ("BankCode", "CatCode", "SubCatCode", "Description") VALUES ('FNB', 'CHG', 'CHG02', 'Cash handling fees');
INSERT INTO "vcBankSTMCats" ("BankCode", "CatCode", "SubCatCode", "Description") VALUES ('FNB', 'DEP', 'DEP01', 'Cash deposits');
INSERT INTO "vcBankSTMCats" ("BankCode", "CatCode", "SubCatCode", "Description") VALUES ('STD', 'DEP', 'DEP01', 'Branch deposits');
INSERT INTO "vcBankSTMCats" ("BankCode", "CatCode", "SubCatCode", "Description") VALUES ('STD', 'INT', 'INT01', 'Interest received');

CREATE TABLE "vcBankSTMSource" (
  "BankCode" NVARCHAR(10) COLLATE NOCASE,
  "SourceCode" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcBankSTMSource" ("BankCode", "SourceCode", "Description") VALUES ('FNB', 'CSV', 'FNB statement CSV');
INSERT INTO "vcBankSTMSource" ("BankCode", "SourceCode", "Description") VALUES ('FNB', 'OFX', 'FNB Online Banking OFX');
INSERT INTO "vcBankSTMSource" ("BankCode", "SourceCode", "Description") VALUES ('STD', 'CSV', 'Standard Bank CSV');

CREATE TABLE "vcCSVTemplateCodes" (
  "TemplateCode" NVARCHAR(10) COLLATE NOCASE,
  "TemplateName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcCSVTemplateCodes" ("TemplateCode", "TemplateName") VALUES ('STKIMP', 'Stock item import');
INSERT INTO "vcCSVTemplateCodes" ("TemplateCode", "TemplateName") VALUES ('DEBIMP', 'Debtor import');
INSERT INTO "vcCSVTemplateCodes" ("TemplateCode", "TemplateName") VALUES ('PRCUPD', 'Price update');

CREATE TABLE "vcCSVTemplateFields" (
  "TemplateCode" NVARCHAR(10) COLLATE NOCASE,
  "ColName" NVARCHAR(40) COLLATE NOCASE,
  "ColDesc" NVARCHAR(80) COLLATE NOCASE
);
INSERT INTO "vcCSVTemplateFields" ("TemplateCode", "ColName", "ColDesc") VALUES ('STKIMP', 'StockCode', 'Stock code');
INSERT INTO "vcCSVTemplateFields" ("TemplateCode", "ColName", "ColDesc") VALUES ('STKIMP', 'Description', 'Item description');
INSERT INTO "vcCSVTemplateFields" ("TemplateCode", "ColName", "ColDesc") VALUES ('STKIMP', 'SellPrice', 'Selling price incl. VAT');
INSERT INTO "vcCSVTemplateFields" ("TemplateCode", "ColName", "ColDesc") VALUES ('PRCUPD', 'StockCode', 'Stock code');
INSERT INTO "vcCSVTemplateFields" ("TemplateCode", "ColName", "ColDesc") VALUES ('PRCUPD', 'NewPrice', 'New price');

CREATE TABLE "vcSysDevices" (
  "DeviceCode" NVARCHAR(10) COLLATE NOCASE,
  "DeviceName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcSysDevices" ("DeviceCode", "DeviceName") VALUES ('POLE', 'Pole display');
INSERT INTO "vcSysDevices" ("DeviceCode", "DeviceName") VALUES ('SCALE', 'Weighing scale');
INSERT INTO "vcSysDevices" ("DeviceCode", "DeviceName") VALUES ('SIGPAD', 'Signature pad');
INSERT INTO "vcSysDevices" ("DeviceCode", "DeviceName") VALUES ('CARD', 'Card device');
INSERT INTO "vcSysDevices" ("DeviceCode", "DeviceName") VALUES ('CASHG', 'Cash guard');
INSERT INTO "vcSysDevices" ("DeviceCode", "DeviceName") VALUES ('BIO', 'Biometrics reader');

CREATE TABLE "vcSysCurrencyMst" (
  "CCYCode" NVARCHAR(3) COLLATE NOCASE,
  "CCYName" NVARCHAR(40) COLLATE NOCASE
);
INSERT INTO "vcSysCurrencyMst" ("CCYCode", "CCYName") VALUES ('ZAR', 'South African Rand');
INSERT INTO "vcSysCurrencyMst" ("CCYCode", "CCYName") VALUES ('BWP', 'Botswana Pula');
INSERT INTO "vcSysCurrencyMst" ("CCYCode", "CCYName") VALUES ('USD', 'US Dollar');
INSERT INTO "vcSysCurrencyMst" ("CCYCode", "CCYName") VALUES ('EUR', 'Euro');
INSERT INTO "vcSysCurrencyMst" ("CCYCode", "CCYName") VALUES ('NAD', 'Namibian Dollar');

CREATE TABLE "vcSysCountryMst" (
  "Code2" NVARCHAR(2) COLLATE NOCASE,
  "CountryName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "vcSysCountryMst" ("Code2", "CountryName") VALUES ('ZA', 'South Africa');
INSERT INTO "vcSysCountryMst" ("Code2", "CountryName") VALUES ('BW', 'Botswana');
INSERT INTO "vcSysCountryMst" ("Code2", "CountryName") VALUES ('NA', 'Namibia');
INSERT INTO "vcSysCountryMst" ("Code2", "CountryName") VALUES ('ZW', 'Zimbabwe');
INSERT INTO "vcSysCountryMst" ("Code2", "CountryName") VALUES ('LS', 'Lesotho');

CREATE TABLE "vcSysLanguageMst" (
  "CultureCode" NVARCHAR(10) COLLATE NOCASE,
  "LanguageName" NVARCHAR(40) COLLATE NOCASE,
  "CountryCode" NVARCHAR(2) COLLATE NOCASE,
  "Code1" NVARCHAR(5) COLLATE NOCASE
);
INSERT INTO "vcSysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('en-ZA', 'English (South Africa)', 'ZA', 'EN');
INSERT INTO "vcSysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('af-ZA', 'Afrikaans', 'ZA', 'AF');
INSERT INTO "vcSysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('zu-ZA', 'isiZulu', 'ZA', 'ZU');
INSERT INTO "vcSysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('en-BW', 'English (Botswana)', 'BW', 'EN');
INSERT INTO "vcSysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('tn-BW', 'Setswana', 'BW', 'TN');

CREATE TABLE "vcSysPaymentMethods" (
  "MethodID" INT,
  "Description" NVARCHAR(40) COLLATE NOCASE
);
INSERT INTO "vcSysPaymentMethods" ("MethodID", "Description") VALUES (1, 'Cash');
INSERT INTO "vcSysPaymentMethods" ("MethodID", "Description") VALUES (2, 'Credit card');
INSERT INTO "vcSysPaymentMethods" ("MethodID", "Description") VALUES (3, 'Debit card');
INSERT INTO "vcSysPaymentMethods" ("MethodID", "Description") VALUES (4, 'EFT');
INSERT INTO "vcSysPaymentMethods" ("MethodID", "Description") VALUES (5, 'Voucher');
