-- Company log-in database (QVXCompany01, QVXCompany02 and QVXTraining are created from this script).
-- Created by `qmr-sandbox --demo` when the database file does not exist yet. Text columns compare
-- without regard to case (COLLATE NOCASE), as the suite's SQL Server collation does.
-- {{HOST}}, {{DEMO_USER}} and {{DEMO_PASSWORD}} are filled in when the database is created.

-- Warehouses of two companies and their branches (the console lists them by company and branch).
CREATE TABLE "SYSWH" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "WH" NVARCHAR(5) COLLATE NOCASE,
  "WHName" NVARCHAR(60) COLLATE NOCASE,
  "WHStatus" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('01', 'HO', 'HO1', 'Head Office Main Store', 'A');
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('01', 'HO', 'HO2', 'Head Office Returns', 'A');
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('01', 'HO', 'HOX', 'Head Office Quarantine', 'C');
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('01', 'JHB', 'J01', 'Johannesburg Floor', 'A');
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('01', 'JHB', 'J02', 'Johannesburg Back Store', 'A');
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('02', 'CPT', 'C01', 'Cape Town Bulk Store', 'A');
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('02', 'CPT', 'C02', 'Cape Town Cold Room', 'A');
INSERT INTO "SYSWH" ("CO", "Branch", "WH", "WHName", "WHStatus") VALUES ('02', 'DBN', 'D01', 'Durban Harbour Store', 'A');

CREATE TABLE "SysCompany" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "COName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SysCompany" ("CO", "COName") VALUES ('01', 'Quorvex Retail (Pty) Ltd');
INSERT INTO "SysCompany" ("CO", "COName") VALUES ('02', 'Quorvex Wholesale (Pty) Ltd');

CREATE TABLE "SysBranch" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "ShortName" NVARCHAR(30) COLLATE NOCASE,
  "TradingBranch" NCHAR(1) COLLATE NOCASE,
  "BranchCategory" NCHAR(1) COLLATE NOCASE,
  "DisplaySeq" INT
);
INSERT INTO "SysBranch" ("CO", "Branch", "ShortName", "TradingBranch", "BranchCategory", "DisplaySeq") VALUES ('01', 'HO', 'Head Office', 'N', 'H', 1);
INSERT INTO "SysBranch" ("CO", "Branch", "ShortName", "TradingBranch", "BranchCategory", "DisplaySeq") VALUES ('01', 'JHB', 'Johannesburg', 'Y', 'S', 2);
INSERT INTO "SysBranch" ("CO", "Branch", "ShortName", "TradingBranch", "BranchCategory", "DisplaySeq") VALUES ('01', 'PTA', 'Pretoria East', 'Y', 'S', 3);
INSERT INTO "SysBranch" ("CO", "Branch", "ShortName", "TradingBranch", "BranchCategory", "DisplaySeq") VALUES ('02', 'CPT', 'Cape Town', 'Y', 'D', 1);
INSERT INTO "SysBranch" ("CO", "Branch", "ShortName", "TradingBranch", "BranchCategory", "DisplaySeq") VALUES ('02', 'DBN', 'Durban', 'Y', 'D', 2);

CREATE TABLE "POSTillMaster" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "TillNo" NVARCHAR(5) COLLATE NOCASE,
  "Name" NVARCHAR(40) COLLATE NOCASE
);
INSERT INTO "POSTillMaster" ("CO", "Branch", "TillNo", "Name") VALUES ('01', 'HO', 'T01', 'Head Office Till 1');
INSERT INTO "POSTillMaster" ("CO", "Branch", "TillNo", "Name") VALUES ('01', 'JHB', 'T01', 'Johannesburg Till 1');
INSERT INTO "POSTillMaster" ("CO", "Branch", "TillNo", "Name") VALUES ('01', 'JHB', 'T02', 'Johannesburg Till 2');
INSERT INTO "POSTillMaster" ("CO", "Branch", "TillNo", "Name") VALUES ('02', 'CPT', 'T01', 'Cape Town Trade Counter');

CREATE TABLE "SYSSALESREPS" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "RepCode" NVARCHAR(10) COLLATE NOCASE,
  "RepName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSSALESREPS" ("CO", "Branch", "RepCode", "RepName") VALUES ('01', 'HO', 'R001', 'Thandi Mokoena');
INSERT INTO "SYSSALESREPS" ("CO", "Branch", "RepCode", "RepName") VALUES ('01', 'HO', 'R002', 'Pieter van Wyk');
INSERT INTO "SYSSALESREPS" ("CO", "Branch", "RepCode", "RepName") VALUES ('01', 'JHB', 'R010', 'Sipho Dlamini');
INSERT INTO "SYSSALESREPS" ("CO", "Branch", "RepCode", "RepName") VALUES ('02', 'CPT', 'R100', 'Mary O''Brien');

CREATE TABLE "SysTax" (
  "TaxCode" NVARCHAR(5) COLLATE NOCASE,
  "TaxDesc" NVARCHAR(40) COLLATE NOCASE,
  "TaxRate" DECIMAL(9,4),
  "FromDate" DATETIME,
  "ToDate" DATETIME,
  "Usage" NCHAR(1) COLLATE NOCASE,
  "SeqNo" INT
);
INSERT INTO "SysTax" ("TaxCode", "TaxDesc", "TaxRate", "FromDate", "ToDate", "Usage", "SeqNo") VALUES ('S', 'Standard Rate', 15.0, '2018-04-01 00:00:00.000', '2099-12-31 00:00:00.000', 'B', 1);
INSERT INTO "SysTax" ("TaxCode", "TaxDesc", "TaxRate", "FromDate", "ToDate", "Usage", "SeqNo") VALUES ('Z', 'Zero Rated', 0.0, '2000-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 'B', 2);
INSERT INTO "SysTax" ("TaxCode", "TaxDesc", "TaxRate", "FromDate", "ToDate", "Usage", "SeqNo") VALUES ('E', 'Exempt', 0.0, '2000-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 'O', 3);
INSERT INTO "SysTax" ("TaxCode", "TaxDesc", "TaxRate", "FromDate", "ToDate", "Usage", "SeqNo") VALUES ('I', 'Imported Services', 15.0, '2018-04-01 00:00:00.000', '2099-12-31 00:00:00.000', 'I', 4);
INSERT INTO "SysTax" ("TaxCode", "TaxDesc", "TaxRate", "FromDate", "ToDate", "Usage", "SeqNo") VALUES ('L', 'Luxury Levy', 12.5, '2020-03-01 00:00:00.000', NULL, 'I', 5);

CREATE TABLE "SysTxTp" (
  "TxTp" NVARCHAR(10) COLLATE NOCASE,
  "TxTpDesc" NVARCHAR(60) COLLATE NOCASE,
  "ModCode" NVARCHAR(5) COLLATE NOCASE,
  "TxTpType" NCHAR(1) COLLATE NOCASE,
  "AllowGL" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "SysTxTp" ("TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('INV', 'Tax Invoice', 'POS', 'S', 'Y');
INSERT INTO "SysTxTp" ("TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('CRN', 'Credit Note', 'POS', 'S', 'Y');
INSERT INTO "SysTxTp" ("TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('GRV', 'Goods Received', 'STK', 'N', 'Y');
INSERT INTO "SysTxTp" ("TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('ADJ', 'Stock Adjustment', 'STK', 'X', 'N');
INSERT INTO "SysTxTp" ("TxTp", "TxTpDesc", "ModCode", "TxTpType", "AllowGL") VALUES ('PMT', 'Debtor Payment', 'DEB', 'N', 'Y');

CREATE TABLE "SYSCodeMaster" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CodeType" NVARCHAR(10) COLLATE NOCASE,
  "Code" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "UserFld3" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "SYSCodeMaster" ("CO", "CodeType", "Code", "Description", "UserFld3") VALUES ('01', 'REASON', 'DMG', 'Damaged stock', 'Y');
INSERT INTO "SYSCodeMaster" ("CO", "CodeType", "Code", "Description", "UserFld3") VALUES ('01', 'REASON', 'EXP', 'Expired stock', 'N');
INSERT INTO "SYSCodeMaster" ("CO", "CodeType", "Code", "Description", "UserFld3") VALUES ('01', 'REASON', 'THF', 'Theft', 'Y');
INSERT INTO "SYSCodeMaster" ("CO", "CodeType", "Code", "Description", "UserFld3") VALUES ('01', 'SVMBIL', 'LAB', 'Labour per hour', '');
INSERT INTO "SYSCodeMaster" ("CO", "CodeType", "Code", "Description", "UserFld3") VALUES ('01', 'SVMBIL', 'CALL', 'Call-out fee', '');
INSERT INTO "SYSCodeMaster" ("CO", "CodeType", "Code", "Description", "UserFld3") VALUES ('02', 'REASON', 'DMG', 'Damaged in transit', 'Y');

CREATE TABLE "SysTxanSMS" (
  "TxTp" NVARCHAR(10) COLLATE NOCASE,
  "MsgType" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "SysTxanSMS" ("TxTp", "MsgType") VALUES ('INV', 'U');
INSERT INTO "SysTxanSMS" ("TxTp", "MsgType") VALUES ('CRN', 'O');
INSERT INTO "SysTxanSMS" ("TxTp", "MsgType") VALUES ('PMT', 'S');

CREATE TABLE "SYSBudgetPeriods" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ModCode" NVARCHAR(5) COLLATE NOCASE,
  "BudYear" INT,
  "FromAP" NVARCHAR(6) COLLATE NOCASE,
  "ToAP" NVARCHAR(6) COLLATE NOCASE
);
INSERT INTO "SYSBudgetPeriods" ("CO", "ModCode", "BudYear", "FromAP", "ToAP") VALUES ('01', 'GLG', 2024, '202403', '202502');
INSERT INTO "SYSBudgetPeriods" ("CO", "ModCode", "BudYear", "FromAP", "ToAP") VALUES ('01', 'GLG', 2025, '202503', '202602');
INSERT INTO "SYSBudgetPeriods" ("CO", "ModCode", "BudYear", "FromAP", "ToAP") VALUES ('01', 'STK', 2025, '202503', '202602');

CREATE TABLE "GLGCALENDAR" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "GLYear" INT,
  "FromAP" INT,
  "ToAP" INT
);
INSERT INTO "GLGCALENDAR" ("CO", "GLYear", "FromAP", "ToAP") VALUES ('01', 2024, 202403, 202502);
INSERT INTO "GLGCALENDAR" ("CO", "GLYear", "FromAP", "ToAP") VALUES ('01', 2025, 202503, 202602);
INSERT INTO "GLGCALENDAR" ("CO", "GLYear", "FromAP", "ToAP") VALUES ('01', 2023, 202303, 202402);
INSERT INTO "GLGCALENDAR" ("CO", "GLYear", "FromAP", "ToAP") VALUES ('02', 2025, 202501, 202512);

CREATE TABLE "SVMTechBillCodes" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "TechCode" NVARCHAR(10) COLLATE NOCASE,
  "BillCode" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "SVMTechBillCodes" ("CO", "Branch", "TechCode", "BillCode") VALUES ('01', 'HO', 'TECH01', 'LAB');
INSERT INTO "SVMTechBillCodes" ("CO", "Branch", "TechCode", "BillCode") VALUES ('01', 'HO', 'TECH01', 'CALL');
INSERT INTO "SVMTechBillCodes" ("CO", "Branch", "TechCode", "BillCode") VALUES ('01', 'JHB', 'TECH02', 'LAB');

CREATE TABLE "SVMLineOfBusMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "BusLineCode" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SVMLineOfBusMst" ("CO", "BusLineCode", "Description") VALUES ('01', 'REP', 'Repairs');
INSERT INTO "SVMLineOfBusMst" ("CO", "BusLineCode", "Description") VALUES ('01', 'INS', 'Installations');
INSERT INTO "SVMLineOfBusMst" ("CO", "BusLineCode", "Description") VALUES ('01', 'REP', 'Repairs');
INSERT INTO "SVMLineOfBusMst" ("CO", "BusLineCode", "Description") VALUES ('02', 'MNT', 'Maintenance contracts');

CREATE TABLE "CRDCLAIMRSN" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ClaimCode" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "UpdateStockValue" NCHAR(1) COLLATE NOCASE,
  "UpdateRebate" NCHAR(1) COLLATE NOCASE,
  "PriceDifference" NCHAR(1) COLLATE NOCASE,
  "OtherIncome" NCHAR(1) COLLATE NOCASE,
  "SettlementDisc" NCHAR(1) COLLATE NOCASE,
  "TallyClaim" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "CRDCLAIMRSN" ("CO", "ClaimCode", "Description", "UpdateStockValue", "UpdateRebate", "PriceDifference", "OtherIncome", "SettlementDisc", "TallyClaim") VALUES ('01', 'DMG', 'Damaged goods', 'Y', 'N', 'N', 'N', 'N', 'Y');
INSERT INTO "CRDCLAIMRSN" ("CO", "ClaimCode", "Description", "UpdateStockValue", "UpdateRebate", "PriceDifference", "OtherIncome", "SettlementDisc", "TallyClaim") VALUES ('01', 'PRC', 'Price difference', 'N', 'N', 'Y', 'N', 'N', 'N');
INSERT INTO "CRDCLAIMRSN" ("CO", "ClaimCode", "Description", "UpdateStockValue", "UpdateRebate", "PriceDifference", "OtherIncome", "SettlementDisc", "TallyClaim") VALUES ('01', 'REB', 'Rebate claim', 'N', 'Y', 'N', 'N', 'N', 'N');
INSERT INTO "CRDCLAIMRSN" ("CO", "ClaimCode", "Description", "UpdateStockValue", "UpdateRebate", "PriceDifference", "OtherIncome", "SettlementDisc", "TallyClaim") VALUES ('01', 'SET', 'Settlement discount', 'N', 'N', 'N', 'N', 'Y', 'N');

CREATE TABLE "STKMstSplitCodes" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "StockCode" NVARCHAR(20) COLLATE NOCASE,
  "LinkCode" NVARCHAR(10) COLLATE NOCASE,
  "SplitCode" INT,
  "Description1" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKMstSplitCodes" ("CO", "StockCode", "LinkCode", "SplitCode", "Description1") VALUES ('01', 'MEAT001', 'PACK', 1, 'Whole carcass');
INSERT INTO "STKMstSplitCodes" ("CO", "StockCode", "LinkCode", "SplitCode", "Description1") VALUES ('01', 'MEAT001', 'PACK', 2, 'Quarter');
INSERT INTO "STKMstSplitCodes" ("CO", "StockCode", "LinkCode", "SplitCode", "Description1") VALUES ('01', 'MEAT001', 'PACK', 10, 'Mince 1kg');
INSERT INTO "STKMstSplitCodes" ("CO", "StockCode", "LinkCode", "SplitCode", "Description1") VALUES ('02', 'MEAT001', 'PACK', 1, 'Bulk carton');

CREATE TABLE "STKBrands" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "BrandID" NVARCHAR(10) COLLATE NOCASE,
  "BrandName" NVARCHAR(60) COLLATE NOCASE,
  "ParentID" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "STKBrands" ("CO", "BrandID", "BrandName", "ParentID") VALUES ('01', 'QVX', 'Quorvex Own Brand', '');
INSERT INTO "STKBrands" ("CO", "BrandID", "BrandName", "ParentID") VALUES ('01', 'QVXP', 'Quorvex Premium', 'QVX');
INSERT INTO "STKBrands" ("CO", "BrandID", "BrandName", "ParentID") VALUES ('01', 'ACME', 'Acme Foods', '');
INSERT INTO "STKBrands" ("CO", "BrandID", "BrandName", "ParentID") VALUES ('02', 'BULK', 'Bulk Buy', '');

CREATE TABLE "GSMBrands" (
  "BrandID" NVARCHAR(10) COLLATE NOCASE,
  "BrandName" NVARCHAR(60) COLLATE NOCASE,
  "ParentID" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "GSMBrands" ("BrandID", "BrandName", "ParentID") VALUES ('QVX', 'Quorvex Own Brand', '');
INSERT INTO "GSMBrands" ("BrandID", "BrandName", "ParentID") VALUES ('QVXP', 'Quorvex Premium', 'QVX');
INSERT INTO "GSMBrands" ("BrandID", "BrandName", "ParentID") VALUES ('ACME', 'Acme Foods', '');

CREATE TABLE "STKUOMConversion" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ConversionID" INT,
  "FromUnitID" NVARCHAR(10) COLLATE NOCASE,
  "ToUnitID" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "STKUOMConversion" ("CO", "ConversionID", "FromUnitID", "ToUnitID") VALUES ('01', 1, 'CASE', 'EACH');
INSERT INTO "STKUOMConversion" ("CO", "ConversionID", "FromUnitID", "ToUnitID") VALUES ('01', 2, 'KG', 'G');
INSERT INTO "STKUOMConversion" ("CO", "ConversionID", "FromUnitID", "ToUnitID") VALUES ('02', 1, 'PALLET', 'CASE');

CREATE TABLE "GSMUOMConversion" (
  "ConversionID" INT,
  "FromUnitID" NVARCHAR(10) COLLATE NOCASE,
  "ToUnitID" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "GSMUOMConversion" ("ConversionID", "FromUnitID", "ToUnitID") VALUES (1, 'CASE', 'EACH');
INSERT INTO "GSMUOMConversion" ("ConversionID", "FromUnitID", "ToUnitID") VALUES (2, 'KG', 'G');

CREATE TABLE "POSVIPStores" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "COName" NVARCHAR(60) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "BRName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSVIPStores" ("CO", "COName", "Branch", "BRName") VALUES ('01', 'Quorvex Retail (Pty) Ltd', 'JHB', 'Johannesburg');
INSERT INTO "POSVIPStores" ("CO", "COName", "Branch", "BRName") VALUES ('01', 'Quorvex Retail (Pty) Ltd', 'PTA', 'Pretoria East');
INSERT INTO "POSVIPStores" ("CO", "COName", "Branch", "BRName") VALUES ('02', 'Quorvex Wholesale (Pty) Ltd', 'CPT', 'Cape Town');

CREATE TABLE "GSMVIPStores" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "COName" NVARCHAR(60) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "BRName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMVIPStores" ("CO", "COName", "Branch", "BRName") VALUES ('01', 'Quorvex Retail (Pty) Ltd', 'JHB', 'Johannesburg');
INSERT INTO "GSMVIPStores" ("CO", "COName", "Branch", "BRName") VALUES ('01', 'Quorvex Retail (Pty) Ltd', 'PTA', 'Pretoria East');
INSERT INTO "GSMVIPStores" ("CO", "COName", "Branch", "BRName") VALUES ('02', 'Quorvex Wholesale (Pty) Ltd', 'CPT', 'Cape Town');

CREATE TABLE "POSVIPPROGRESS" (
  "Code" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSVIPPROGRESS" ("Code", "Description") VALUES ('SILVER', 'Silver member');
INSERT INTO "POSVIPPROGRESS" ("Code", "Description") VALUES ('GOLD', 'Gold member');
INSERT INTO "POSVIPPROGRESS" ("Code", "Description") VALUES ('GOLD', 'Gold member');
INSERT INTO "POSVIPPROGRESS" ("Code", "Description") VALUES ('PLAT', 'Platinum member');

CREATE TABLE "GSMVIPPROGRESS" (
  "Code" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMVIPPROGRESS" ("Code", "Description") VALUES ('SILVER', 'Silver member');
INSERT INTO "GSMVIPPROGRESS" ("Code", "Description") VALUES ('GOLD', 'Gold member');
INSERT INTO "GSMVIPPROGRESS" ("Code", "Description") VALUES ('PLAT', 'Platinum member');

CREATE TABLE "SYSCSVTemplateHdr" (
  "TemplateCode" NVARCHAR(10) COLLATE NOCASE,
  "Code" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSCSVTemplateHdr" ("TemplateCode", "Code", "Description") VALUES ('STKIMP', 'STK01', 'Stock import (full)');
INSERT INTO "SYSCSVTemplateHdr" ("TemplateCode", "Code", "Description") VALUES ('STKIMP', 'STK02', 'Stock import (prices only)');
INSERT INTO "SYSCSVTemplateHdr" ("TemplateCode", "Code", "Description") VALUES ('DEBIMP', 'DEB01', 'Debtor import');

CREATE TABLE "SysAppSettings" (
  "RecID" INT,
  "StoreURL" NVARCHAR(200) COLLATE NOCASE,
  "AppActive" NCHAR(1) COLLATE NOCASE,
  "Platform" NVARCHAR(20) COLLATE NOCASE
);
INSERT INTO "SysAppSettings" ("RecID", "StoreURL", "AppActive", "Platform") VALUES (1, 'https://shop.example.co.za', 'Y', 'WOO');
INSERT INTO "SysAppSettings" ("RecID", "StoreURL", "AppActive", "Platform") VALUES (2, 'https://old-shop.example.co.za', 'N', 'WOO');
INSERT INTO "SysAppSettings" ("RecID", "StoreURL", "AppActive", "Platform") VALUES (3, 'https://store.example.co.za', 'Y', 'SHOPIFY');

CREATE TABLE "SysLanguageMst" (
  "CultureCode" NVARCHAR(10) COLLATE NOCASE,
  "LanguageName" NVARCHAR(40) COLLATE NOCASE,
  "CountryCode" NVARCHAR(2) COLLATE NOCASE,
  "Code1" NVARCHAR(5) COLLATE NOCASE
);
INSERT INTO "SysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('en-ZA', 'English (South Africa)', 'ZA', 'EN');
INSERT INTO "SysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('af-ZA', 'Afrikaans', 'ZA', 'AF');
INSERT INTO "SysLanguageMst" ("CultureCode", "LanguageName", "CountryCode", "Code1") VALUES ('tn-BW', 'Setswana', 'BW', 'TN');

CREATE TABLE "SysMstMetaData" (
  "AppID" INT,
  "FieldName" NVARCHAR(40) COLLATE NOCASE,
  "Description" NVARCHAR(80) COLLATE NOCASE,
  "TxTp" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "SysMstMetaData" ("AppID", "FieldName", "Description", "TxTp") VALUES (1, 'sku', 'Stock code', 'STK');
INSERT INTO "SysMstMetaData" ("AppID", "FieldName", "Description", "TxTp") VALUES (1, 'regular_price', 'Selling price', 'STK');
INSERT INTO "SysMstMetaData" ("AppID", "FieldName", "Description", "TxTp") VALUES (1, 'billing_phone', 'Customer phone', 'DEB');
INSERT INTO "SysMstMetaData" ("AppID", "FieldName", "Description", "TxTp") VALUES (2, 'sku', 'Stock code', 'STK');

CREATE TABLE "WooAttributes" (
  "AppID" INT,
  "AttributeId" INT,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "WooAttributes" ("AppID", "AttributeId", "Name") VALUES (1, 1, 'Colour');
INSERT INTO "WooAttributes" ("AppID", "AttributeId", "Name") VALUES (1, 2, 'Size');
INSERT INTO "WooAttributes" ("AppID", "AttributeId", "Name") VALUES (2, 1, 'Flavour');

CREATE TABLE "WooAttributeTerms" (
  "AppID" INT,
  "TermId" INT,
  "Name" NVARCHAR(60) COLLATE NOCASE,
  "AttributeId" INT
);
INSERT INTO "WooAttributeTerms" ("AppID", "TermId", "Name", "AttributeId") VALUES (1, 10, 'Red', 1);
INSERT INTO "WooAttributeTerms" ("AppID", "TermId", "Name", "AttributeId") VALUES (1, 11, 'Blue', 1);
INSERT INTO "WooAttributeTerms" ("AppID", "TermId", "Name", "AttributeId") VALUES (1, 20, 'Large', 2);
INSERT INTO "WooAttributeTerms" ("AppID", "TermId", "Name", "AttributeId") VALUES (1, 21, 'Small', 2);

CREATE TABLE "WooTags" (
  "AppID" INT,
  "TagId" INT,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "WooTags" ("AppID", "TagId", "Name") VALUES (1, 5, 'Specials');
INSERT INTO "WooTags" ("AppID", "TagId", "Name") VALUES (1, 6, 'New arrivals');
INSERT INTO "WooTags" ("AppID", "TagId", "Name") VALUES (2, 5, 'Braai');

CREATE TABLE "WooShippingClasses" (
  "AppID" INT,
  "ShippingId" INT,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "WooShippingClasses" ("AppID", "ShippingId", "Name") VALUES (1, 1, 'Standard courier');
INSERT INTO "WooShippingClasses" ("AppID", "ShippingId", "Name") VALUES (1, 2, 'Bulky items');
INSERT INTO "WooShippingClasses" ("AppID", "ShippingId", "Name") VALUES (2, 1, 'Collect in store');

-- Category tree: Parent 0 is a top category.
CREATE TABLE "WooCategories" (
  "AppID" INT,
  "CategoryId" INT,
  "Name" NVARCHAR(60) COLLATE NOCASE,
  "Parent" INT
);
INSERT INTO "WooCategories" ("AppID", "CategoryId", "Name", "Parent") VALUES (1, 1, 'Groceries', 0);
INSERT INTO "WooCategories" ("AppID", "CategoryId", "Name", "Parent") VALUES (1, 2, 'Hardware', 0);
INSERT INTO "WooCategories" ("AppID", "CategoryId", "Name", "Parent") VALUES (1, 3, 'Dairy', 1);
INSERT INTO "WooCategories" ("AppID", "CategoryId", "Name", "Parent") VALUES (1, 4, 'Cheese', 3);
INSERT INTO "WooCategories" ("AppID", "CategoryId", "Name", "Parent") VALUES (1, 5, 'Tools', 2);
INSERT INTO "WooCategories" ("AppID", "CategoryId", "Name", "Parent") VALUES (2, 1, 'Meat', 0);

CREATE TABLE "SysForms" (
  "FormCode" NVARCHAR(20) COLLATE NOCASE,
  "FormName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SysForms" ("FormCode", "FormName") VALUES ('POS001', 'Sales screen');
INSERT INTO "SysForms" ("FormCode", "FormName") VALUES ('STK010', 'Stock enquiry');
INSERT INTO "SysForms" ("FormCode", "FormName") VALUES ('DEB020', 'Debtor maintenance');

CREATE TABLE "SYSCurrencyMst" (
  "CCYCode" NVARCHAR(20) COLLATE NOCASE,
  "CCYName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSCurrencyMst" ("CCYCode", "CCYName") VALUES ('ZAR', 'South African Rand');
INSERT INTO "SYSCurrencyMst" ("CCYCode", "CCYName") VALUES ('USD', 'US Dollar');
INSERT INTO "SYSCurrencyMst" ("CCYCode", "CCYName") VALUES ('BWP', 'Botswana Pula');

CREATE TABLE "SYSUSER" (
  "UserCode" NVARCHAR(20) COLLATE NOCASE,
  "UserName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSUSER" ("UserCode", "UserName") VALUES ('ADMIN', 'System Administrator');
INSERT INTO "SYSUSER" ("UserCode", "UserName") VALUES ('TMOK', 'Thandi Mokoena');
INSERT INTO "SYSUSER" ("UserCode", "UserName") VALUES ('PVW', 'Pieter van Wyk');

CREATE TABLE "SYSRepImages" (
  "ImageCode" NVARCHAR(20) COLLATE NOCASE,
  "ImageName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSRepImages" ("ImageCode", "ImageName") VALUES ('LOGO', 'Company logo');
INSERT INTO "SYSRepImages" ("ImageCode", "ImageName") VALUES ('SIGN', 'Manager signature');

CREATE TABLE "SysRepAccessLevel" (
  "AccessLevel" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SysRepAccessLevel" ("AccessLevel", "Description") VALUES ('1', 'Cashier');
INSERT INTO "SysRepAccessLevel" ("AccessLevel", "Description") VALUES ('5', 'Supervisor');
INSERT INTO "SysRepAccessLevel" ("AccessLevel", "Description") VALUES ('9', 'Manager');

CREATE TABLE "SysCountryMst" (
  "Code2" NVARCHAR(20) COLLATE NOCASE,
  "CountryName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SysCountryMst" ("Code2", "CountryName") VALUES ('ZA', 'South Africa');
INSERT INTO "SysCountryMst" ("Code2", "CountryName") VALUES ('BW', 'Botswana');
INSERT INTO "SysCountryMst" ("Code2", "CountryName") VALUES ('NA', 'Namibia');

CREATE TABLE "SysPaymentMethods" (
  "MethodID" INT,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SysPaymentMethods" ("MethodID", "Description") VALUES (1, 'Cash');
INSERT INTO "SysPaymentMethods" ("MethodID", "Description") VALUES (2, 'Credit card');
INSERT INTO "SysPaymentMethods" ("MethodID", "Description") VALUES (4, 'EFT');

CREATE TABLE "GSMCRDCategory" (
  "Category" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMCRDCategory" ("Category", "Description") VALUES ('A', 'Trade suppliers');
INSERT INTO "GSMCRDCategory" ("Category", "Description") VALUES ('B', 'Service providers');

CREATE TABLE "GSMCRDClaimRsn" (
  "ClaimCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMCRDClaimRsn" ("ClaimCode", "Description") VALUES ('DMG', 'Damaged goods');
INSERT INTO "GSMCRDClaimRsn" ("ClaimCode", "Description") VALUES ('SHT', 'Short delivery');

CREATE TABLE "GSMCRDGroups" (
  "GroupCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMCRDGroups" ("GroupCode", "Description") VALUES ('LOC', 'Local suppliers');
INSERT INTO "GSMCRDGroups" ("GroupCode", "Description") VALUES ('IMP', 'Importers');

CREATE TABLE "GSMCRDREBATECODE" (
  "REBATECODE" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMCRDREBATECODE" ("REBATECODE", "Description") VALUES ('VOL', 'Volume rebate');
INSERT INTO "GSMCRDREBATECODE" ("REBATECODE", "Description") VALUES ('PRM', 'Promotion rebate');

CREATE TABLE "GSMVIPCardTypes" (
  "CardType" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMVIPCardTypes" ("CardType", "Description") VALUES ('STD', 'Standard card');
INSERT INTO "GSMVIPCardTypes" ("CardType", "Description") VALUES ('GLD', 'Gold card');

CREATE TABLE "GSMVIPCategory" (
  "VIPCatCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMVIPCategory" ("VIPCatCode", "Description") VALUES ('PEN', 'Pensioner');
INSERT INTO "GSMVIPCategory" ("VIPCatCode", "Description") VALUES ('STF', 'Staff');

CREATE TABLE "GSMVIPContracts" (
  "VIPContCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMVIPContracts" ("VIPContCode", "Description") VALUES ('C12', '12 month contract');
INSERT INTO "GSMVIPContracts" ("VIPContCode", "Description") VALUES ('C24', '24 month contract');

CREATE TABLE "GSMVIPGrades" (
  "VIPGradeCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMVIPGrades" ("VIPGradeCode", "Description") VALUES ('G1', 'Grade one');
INSERT INTO "GSMVIPGrades" ("VIPGradeCode", "Description") VALUES ('G2', 'Grade two');

CREATE TABLE "GSMVIPPackage" (
  "VIPPackCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMVIPPackage" ("VIPPackCode", "Description") VALUES ('BAS', 'Basic package');
INSERT INTO "GSMVIPPackage" ("VIPPackCode", "Description") VALUES ('PRE', 'Premium package');

CREATE TABLE "GSMUOMUnits" (
  "UnitID" NVARCHAR(20) COLLATE NOCASE,
  "UnitName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMUOMUnits" ("UnitID", "UnitName") VALUES ('EACH', 'Each');
INSERT INTO "GSMUOMUnits" ("UnitID", "UnitName") VALUES ('KG', 'Kilogram');
INSERT INTO "GSMUOMUnits" ("UnitID", "UnitName") VALUES ('L', 'Litre');

CREATE TABLE "GSMUOMContainer" (
  "ContainerID" NVARCHAR(20) COLLATE NOCASE,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMUOMContainer" ("ContainerID", "Name") VALUES ('BOX', 'Box');
INSERT INTO "GSMUOMContainer" ("ContainerID", "Name") VALUES ('CRT', 'Crate');

CREATE TABLE "GSMUOMPackage" (
  "PackageID" NVARCHAR(20) COLLATE NOCASE,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GSMUOMPackage" ("PackageID", "Name") VALUES ('P6', 'Six pack');
INSERT INTO "GSMUOMPackage" ("PackageID", "Name") VALUES ('P12', 'Twelve pack');

CREATE TABLE "GLGCBTXTP" (
  "TxTp" NVARCHAR(10) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "DrCr" NCHAR(2) COLLATE NOCASE
);
INSERT INTO "GLGCBTXTP" ("TxTp", "Description", "DrCr") VALUES ('BCH', 'Bank charges', 'DR');
INSERT INTO "GLGCBTXTP" ("TxTp", "Description", "DrCr") VALUES ('DEP', 'Deposit', 'CR');
INSERT INTO "GLGCBTXTP" ("TxTp", "Description", "DrCr") VALUES ('INT', 'Interest received', 'CR');

CREATE TABLE "SYSBANK" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Name" NVARCHAR(20) COLLATE NOCASE,
  "Code" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSBANK" ("CO", "Name", "Code") VALUES ('01', 'Absa Bank', 'ABSA');
INSERT INTO "SYSBANK" ("CO", "Name", "Code") VALUES ('01', 'First National Bank', 'FNB');
INSERT INTO "SYSBANK" ("CO", "Name", "Code") VALUES ('02', 'Standard Bank', 'STD');

CREATE TABLE "SYSBUYER" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "BuyerCode" NVARCHAR(20) COLLATE NOCASE,
  "BuyerName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSBUYER" ("CO", "BuyerCode", "BuyerName") VALUES ('01', 'B01', 'Lerato Khumalo');
INSERT INTO "SYSBUYER" ("CO", "BuyerCode", "BuyerName") VALUES ('01', 'B02', 'Johan Botha');
INSERT INTO "SYSBUYER" ("CO", "BuyerCode", "BuyerName") VALUES ('02', 'B10', 'Ayesha Patel');

CREATE TABLE "SysPrices" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "PriceCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SysPrices" ("CO", "PriceCode", "Description") VALUES ('01', 'RET', 'Retail price');
INSERT INTO "SysPrices" ("CO", "PriceCode", "Description") VALUES ('01', 'WHS', 'Wholesale price');
INSERT INTO "SysPrices" ("CO", "PriceCode", "Description") VALUES ('02', 'TRD', 'Trade price');

CREATE TABLE "SYSTENDER" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "TenderType" NVARCHAR(20) COLLATE NOCASE,
  "TenderDesc" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSTENDER" ("CO", "TenderType", "TenderDesc") VALUES ('01', 'CASH', 'Cash');
INSERT INTO "SYSTENDER" ("CO", "TenderType", "TenderDesc") VALUES ('01', 'CARD', 'Card');
INSERT INTO "SYSTENDER" ("CO", "TenderType", "TenderDesc") VALUES ('01', 'VOUCH', 'Voucher');
INSERT INTO "SYSTENDER" ("CO", "TenderType", "TenderDesc") VALUES ('02', 'CASH', 'Cash');

CREATE TABLE "SYSUSERGROUP" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "UserGroup" NVARCHAR(20) COLLATE NOCASE,
  "GroupDesc" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SYSUSERGROUP" ("CO", "UserGroup", "GroupDesc") VALUES ('01', 'CASH', 'Cashiers');
INSERT INTO "SYSUSERGROUP" ("CO", "UserGroup", "GroupDesc") VALUES ('01', 'SUPV', 'Supervisors');
INSERT INTO "SYSUSERGROUP" ("CO", "UserGroup", "GroupDesc") VALUES ('02', 'MGR', 'Managers');

CREATE TABLE "SYSMESSAGE" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "MsgCode" NVARCHAR(20) COLLATE NOCASE,
  "MsgName" NVARCHAR(60) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "ModCode" NVARCHAR(5) COLLATE NOCASE
);
INSERT INTO "SYSMESSAGE" ("CO", "MsgCode", "MsgName", "Branch", "ModCode") VALUES ('01', 'M01', 'Thank you for shopping with us', 'HO', 'POS');
INSERT INTO "SYSMESSAGE" ("CO", "MsgCode", "MsgName", "Branch", "ModCode") VALUES ('01', 'M02', 'Specials this week', 'JHB', 'POS');
INSERT INTO "SYSMESSAGE" ("CO", "MsgCode", "MsgName", "Branch", "ModCode") VALUES ('01', 'M03', 'Stock take on Sunday', 'JHB', 'STK');

CREATE TABLE "STKDept" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "DeptCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKDept" ("CO", "DeptCode", "Description") VALUES ('01', '10', 'Groceries');
INSERT INTO "STKDept" ("CO", "DeptCode", "Description") VALUES ('01', '20', 'Hardware');
INSERT INTO "STKDept" ("CO", "DeptCode", "Description") VALUES ('01', '30', 'Butchery');
INSERT INTO "STKDept" ("CO", "DeptCode", "Description") VALUES ('02', '10', 'Bulk groceries');

CREATE TABLE "STKSubDept" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "SubDept" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "DeptCode" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "STKSubDept" ("CO", "SubDept", "Description", "DeptCode") VALUES ('01', '101', 'Tinned foods', '10');
INSERT INTO "STKSubDept" ("CO", "SubDept", "Description", "DeptCode") VALUES ('01', '102', 'Dairy', '10');
INSERT INTO "STKSubDept" ("CO", "SubDept", "Description", "DeptCode") VALUES ('01', '201', 'Hand tools', '20');

CREATE TABLE "STKPACK" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "PackSize" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKPACK" ("CO", "PackSize", "Description") VALUES ('01', '1', 'Single');
INSERT INTO "STKPACK" ("CO", "PackSize", "Description") VALUES ('01', '6', 'Six pack');
INSERT INTO "STKPACK" ("CO", "PackSize", "Description") VALUES ('01', '24', 'Case of 24');

CREATE TABLE "STKMstGLPostGroup" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "GroupCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKMstGLPostGroup" ("CO", "GroupCode", "Description") VALUES ('01', 'GRC', 'Groceries posting group');
INSERT INTO "STKMstGLPostGroup" ("CO", "GroupCode", "Description") VALUES ('01', 'HWR', 'Hardware posting group');

CREATE TABLE "STKProperty" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "PropCode" NVARCHAR(20) COLLATE NOCASE,
  "PropDescription" NVARCHAR(60) COLLATE NOCASE,
  "PropNo" INT
);
INSERT INTO "STKProperty" ("CO", "PropCode", "PropDescription", "PropNo") VALUES ('01', 'RED', 'Red', 1);
INSERT INTO "STKProperty" ("CO", "PropCode", "PropDescription", "PropNo") VALUES ('01', 'BLU', 'Blue', 1);
INSERT INTO "STKProperty" ("CO", "PropCode", "PropDescription", "PropNo") VALUES ('01', 'LRG', 'Large', 2);

CREATE TABLE "STKProdGrowers" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "GrowerCode" NVARCHAR(20) COLLATE NOCASE,
  "GrowerName" NVARCHAR(60) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE
);
INSERT INTO "STKProdGrowers" ("CO", "GrowerCode", "GrowerName", "Branch") VALUES ('01', 'G01', 'Karoo Lamb Farms', '');
INSERT INTO "STKProdGrowers" ("CO", "GrowerCode", "GrowerName", "Branch") VALUES ('01', 'G02', 'Highveld Produce', '');
INSERT INTO "STKProdGrowers" ("CO", "GrowerCode", "GrowerName", "Branch") VALUES ('01', 'G03', 'Branch grower', 'JHB');

CREATE TABLE "STKProdSites" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "SiteCode" NVARCHAR(20) COLLATE NOCASE,
  "SiteName" NVARCHAR(60) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE
);
INSERT INTO "STKProdSites" ("CO", "SiteCode", "SiteName", "Branch") VALUES ('01', 'S01', 'Graaff-Reinet farm', '');
INSERT INTO "STKProdSites" ("CO", "SiteCode", "SiteName", "Branch") VALUES ('01', 'S02', 'Bapsfontein packhouse', '');

CREATE TABLE "STKVCATVechType" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "VCTCode" NVARCHAR(20) COLLATE NOCASE,
  "VCTDesc" NVARCHAR(60) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE
);
INSERT INTO "STKVCATVechType" ("CO", "VCTCode", "VCTDesc", "Branch") VALUES ('01', 'LDV', 'Light delivery vehicle', '');
INSERT INTO "STKVCATVechType" ("CO", "VCTCode", "VCTDesc", "Branch") VALUES ('01', 'TRK', 'Truck 8 ton', '');

CREATE TABLE "STKUOMUnits" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "UnitID" NVARCHAR(20) COLLATE NOCASE,
  "UnitName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKUOMUnits" ("CO", "UnitID", "UnitName") VALUES ('01', 'EACH', 'Each');
INSERT INTO "STKUOMUnits" ("CO", "UnitID", "UnitName") VALUES ('01', 'KG', 'Kilogram');
INSERT INTO "STKUOMUnits" ("CO", "UnitID", "UnitName") VALUES ('02', 'PALLET', 'Pallet');

CREATE TABLE "STKUOMContainer" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ContainerID" NVARCHAR(20) COLLATE NOCASE,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKUOMContainer" ("CO", "ContainerID", "Name") VALUES ('01', 'BOX', 'Box');
INSERT INTO "STKUOMContainer" ("CO", "ContainerID", "Name") VALUES ('01', 'CRT', 'Crate');

CREATE TABLE "STKUOMPackage" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "PackageID" NVARCHAR(20) COLLATE NOCASE,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKUOMPackage" ("CO", "PackageID", "Name") VALUES ('01', 'P6', 'Six pack');
INSERT INTO "STKUOMPackage" ("CO", "PackageID", "Name") VALUES ('01', 'P12', 'Twelve pack');

CREATE TABLE "STKManufacturers" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ManufCode" NVARCHAR(20) COLLATE NOCASE,
  "ManufName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "STKManufacturers" ("CO", "ManufCode", "ManufName") VALUES ('01', 'ACME', 'Acme Foods');
INSERT INTO "STKManufacturers" ("CO", "ManufCode", "ManufName") VALUES ('01', 'TIGR', 'Tiger Brands');
INSERT INTO "STKManufacturers" ("CO", "ManufCode", "ManufName") VALUES ('02', 'BULK', 'Bulk Buy Manufacturing');

CREATE TABLE "CRDGROUPS" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "GroupCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "CRDGROUPS" ("CO", "GroupCode", "Description") VALUES ('01', 'LOC', 'Local suppliers');
INSERT INTO "CRDGROUPS" ("CO", "GroupCode", "Description") VALUES ('01', 'IMP', 'Importers');

CREATE TABLE "CRDRebateCode" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "RebateCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "CRDRebateCode" ("CO", "RebateCode", "Description") VALUES ('01', 'VOL', 'Volume rebate');
INSERT INTO "CRDRebateCode" ("CO", "RebateCode", "Description") VALUES ('01', 'PRM', 'Promotion rebate');

CREATE TABLE "CRDCategory" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Category" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "CRDCategory" ("CO", "Category", "Description") VALUES ('01', 'A', 'Trade suppliers');
INSERT INTO "CRDCategory" ("CO", "Category", "Description") VALUES ('01', 'B', 'Service providers');

CREATE TABLE "CRDBUYERS" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "BuyerCode" NVARCHAR(20) COLLATE NOCASE,
  "BuyerName" NVARCHAR(60) COLLATE NOCASE,
  "BuyerType" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "CRDBUYERS" ("CO", "BuyerCode", "BuyerName", "BuyerType") VALUES ('01', 'B01', 'Lerato Khumalo', 'F');
INSERT INTO "CRDBUYERS" ("CO", "BuyerCode", "BuyerName", "BuyerType") VALUES ('01', 'B02', 'Johan Botha', 'N');

CREATE TABLE "CRDFILECATS" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CatCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "CRDFILECATS" ("CO", "CatCode", "Description") VALUES ('01', 'INV', 'Supplier invoices');
INSERT INTO "CRDFILECATS" ("CO", "CatCode", "Description") VALUES ('01', 'STM', 'Supplier statements');

CREATE TABLE "PURCARDRULE" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "RuleCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "PURCARDRULE" ("CO", "RuleCode", "Description") VALUES ('01', 'R1', 'Match order to invoice');
INSERT INTO "PURCARDRULE" ("CO", "RuleCode", "Description") VALUES ('01', 'R2', 'Three-way match');

CREATE TABLE "GLGBankMaster" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "BankCode" NVARCHAR(20) COLLATE NOCASE,
  "BankName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GLGBankMaster" ("CO", "BankCode", "BankName") VALUES ('01', 'FNB', 'First National Bank');
INSERT INTO "GLGBankMaster" ("CO", "BankCode", "BankName") VALUES ('01', 'STD', 'Standard Bank');

CREATE TABLE "GLGAccCategory" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "GLCategory" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GLGAccCategory" ("CO", "GLCategory", "Description") VALUES ('01', 'AST', 'Assets');
INSERT INTO "GLGAccCategory" ("CO", "GLCategory", "Description") VALUES ('01', 'LIA', 'Liabilities');
INSERT INTO "GLGAccCategory" ("CO", "GLCategory", "Description") VALUES ('01', 'INC', 'Income');
INSERT INTO "GLGAccCategory" ("CO", "GLCategory", "Description") VALUES ('01', 'EXP', 'Expenses');

CREATE TABLE "GLGCOSTCENTERMASTER" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CostCenter" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "GLGCOSTCENTERMASTER" ("CO", "CostCenter", "Description") VALUES ('01', '100', 'Administration');
INSERT INTO "GLGCOSTCENTERMASTER" ("CO", "CostCenter", "Description") VALUES ('01', '200', 'Sales floor');

CREATE TABLE "DEBAREA" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Area" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "DEBAREA" ("CO", "Area", "Description") VALUES ('01', 'N', 'Northern suburbs');
INSERT INTO "DEBAREA" ("CO", "Area", "Description") VALUES ('01', 'S', 'Southern suburbs');

CREATE TABLE "DEBCategory1" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Category1" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "CustGroup" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "DEBCategory1" ("CO", "Category1", "Description", "CustGroup") VALUES ('01', 'RET', 'Retail customers', 'CASH');
INSERT INTO "DEBCategory1" ("CO", "Category1", "Description", "CustGroup") VALUES ('01', 'TRD', 'Trade customers', 'ACC');

CREATE TABLE "DEBCATEGORY2" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Category2" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "Category" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "DEBCATEGORY2" ("CO", "Category2", "Description", "Category") VALUES ('01', 'SML', 'Small business', 'TRD');
INSERT INTO "DEBCATEGORY2" ("CO", "Category2", "Description", "Category") VALUES ('01', 'LRG', 'Large business', 'TRD');

CREATE TABLE "DEBGROUP" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CustGroup" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "DEBGROUP" ("CO", "CustGroup", "Description") VALUES ('01', 'CASH', 'Cash customers');
INSERT INTO "DEBGROUP" ("CO", "CustGroup", "Description") VALUES ('01', 'ACC', 'Account customers');

CREATE TABLE "DEBREGION" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "REGION" NVARCHAR(20) COLLATE NOCASE,
  "DESCRIPTION" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "DEBREGION" ("CO", "REGION", "DESCRIPTION") VALUES ('01', 'GP', 'Gauteng');
INSERT INTO "DEBREGION" ("CO", "REGION", "DESCRIPTION") VALUES ('01', 'WC', 'Western Cape');

CREATE TABLE "DEBROUTE" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ROUTE" NVARCHAR(20) COLLATE NOCASE,
  "DESCRIPTION" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "DEBROUTE" ("CO", "ROUTE", "DESCRIPTION") VALUES ('01', 'R1', 'Monday route');
INSERT INTO "DEBROUTE" ("CO", "ROUTE", "DESCRIPTION") VALUES ('01', 'R2', 'Thursday route');

CREATE TABLE "DEBCRMMASTER" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CRMCODE" NVARCHAR(20) COLLATE NOCASE,
  "CRMNAME" NVARCHAR(60) COLLATE NOCASE,
  "DefBranch" NVARCHAR(5) COLLATE NOCASE
);
INSERT INTO "DEBCRMMASTER" ("CO", "CRMCODE", "CRMNAME", "DefBranch") VALUES ('01', 'CRM1', 'Key accounts', 'HO');
INSERT INTO "DEBCRMMASTER" ("CO", "CRMCODE", "CRMNAME", "DefBranch") VALUES ('01', 'CRM2', 'Walk-in customers', 'JHB');

CREATE TABLE "DEBProvinceMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ProvCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "DEBProvinceMst" ("CO", "ProvCode", "Description") VALUES ('01', 'GP', 'Gauteng');
INSERT INTO "DEBProvinceMst" ("CO", "ProvCode", "Description") VALUES ('01', 'WC', 'Western Cape');
INSERT INTO "DEBProvinceMst" ("CO", "ProvCode", "Description") VALUES ('01', 'KZN', 'KwaZulu-Natal');

CREATE TABLE "DEBMunicipalMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "MunCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "DEBMunicipalMst" ("CO", "MunCode", "Description") VALUES ('01', 'JHB', 'City of Johannesburg');
INSERT INTO "DEBMunicipalMst" ("CO", "MunCode", "Description") VALUES ('01', 'TSH', 'City of Tshwane');

CREATE TABLE "DEBCityMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CityName" NVARCHAR(20) COLLATE NOCASE,
  "CityCode" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "DEBCityMst" ("CO", "CityName", "CityCode") VALUES ('01', 'Johannesburg', 'JNB');
INSERT INTO "DEBCityMst" ("CO", "CityName", "CityCode") VALUES ('01', 'Pretoria', 'PTA');
INSERT INTO "DEBCityMst" ("CO", "CityName", "CityCode") VALUES ('01', 'Cape Town', 'CPT');

CREATE TABLE "POSCashiers" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "Name" NVARCHAR(20) COLLATE NOCASE,
  "EmplNo" NVARCHAR(60) COLLATE NOCASE,
  "Status" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "POSCashiers" ("CO", "Branch", "Name", "EmplNo", "Status") VALUES ('01', 'HO', 'Nomsa Zulu', 'E100', 'A');
INSERT INTO "POSCashiers" ("CO", "Branch", "Name", "EmplNo", "Status") VALUES ('01', 'HO', 'Karel Smit', 'E101', 'A');
INSERT INTO "POSCashiers" ("CO", "Branch", "Name", "EmplNo", "Status") VALUES ('01', 'HO', 'Old Cashier', 'E050', 'I');
INSERT INTO "POSCashiers" ("CO", "Branch", "Name", "EmplNo", "Status") VALUES ('01', 'JHB', 'Bongani Nkosi', 'E200', 'A');

CREATE TABLE "POSCOFTillMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "COFTillNo" NVARCHAR(20) COLLATE NOCASE,
  "Name" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSCOFTillMst" ("CO", "Branch", "COFTillNo", "Name") VALUES ('01', 'HO', 'C01', 'Coffee shop till');
INSERT INTO "POSCOFTillMst" ("CO", "Branch", "COFTillNo", "Name") VALUES ('01', 'JHB', 'C01', 'JHB coffee till');

CREATE TABLE "POSVIPCardTypes" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CardType" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSVIPCardTypes" ("CO", "CardType", "Description") VALUES ('01', 'STD', 'Standard card');
INSERT INTO "POSVIPCardTypes" ("CO", "CardType", "Description") VALUES ('01', 'GLD', 'Gold card');

CREATE TABLE "POSVIPCategory" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "VIPCatCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSVIPCategory" ("CO", "VIPCatCode", "Description") VALUES ('01', 'PEN', 'Pensioner');
INSERT INTO "POSVIPCategory" ("CO", "VIPCatCode", "Description") VALUES ('01', 'STF', 'Staff');

CREATE TABLE "POSVIPContracts" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "VIPContCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSVIPContracts" ("CO", "VIPContCode", "Description") VALUES ('01', 'C12', '12 month contract');

CREATE TABLE "POSVIPGrades" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "VIPGradeCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSVIPGrades" ("CO", "VIPGradeCode", "Description") VALUES ('01', 'G1', 'Grade one');
INSERT INTO "POSVIPGrades" ("CO", "VIPGradeCode", "Description") VALUES ('01', 'G2', 'Grade two');

CREATE TABLE "POSVIPPackage" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "VIPPackCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "POSVIPPackage" ("CO", "VIPPackCode", "Description") VALUES ('01', 'BAS', 'Basic package');
INSERT INTO "POSVIPPackage" ("CO", "VIPPackCode", "Description") VALUES ('01', 'PRE', 'Premium package');

CREATE TABLE "FLTVehicles" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "LicenseNo" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "FLTVehicles" ("CO", "LicenseNo", "Description") VALUES ('01', 'CA 123-456', 'Delivery van');
INSERT INTO "FLTVehicles" ("CO", "LicenseNo", "Description") VALUES ('01', 'GP 77 XYZ', 'Sales rep car');

CREATE TABLE "SVMTechMaster" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "TechCode" NVARCHAR(20) COLLATE NOCASE,
  "TechName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "SVMTechMaster" ("CO", "Branch", "TechCode", "TechName") VALUES ('01', 'HO', 'TECH01', 'Andile Mthembu');
INSERT INTO "SVMTechMaster" ("CO", "Branch", "TechCode", "TechName") VALUES ('01', 'HO', 'TECH03', 'Zanele Mahlangu');
INSERT INTO "SVMTechMaster" ("CO", "Branch", "TechCode", "TechName") VALUES ('01', 'JHB', 'TECH02', 'Riaan Pretorius');

CREATE TABLE "SVMProjectMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "ProjCode" NVARCHAR(20) COLLATE NOCASE,
  "ProjName" NVARCHAR(60) COLLATE NOCASE,
  "Status" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "SVMProjectMst" ("CO", "Branch", "ProjCode", "ProjName", "Status") VALUES ('01', 'HO', 'P001', 'Store refit', 'O');
INSERT INTO "SVMProjectMst" ("CO", "Branch", "ProjCode", "ProjName", "Status") VALUES ('01', 'HO', 'P002', 'POS upgrade', 'C');
INSERT INTO "SVMProjectMst" ("CO", "Branch", "ProjCode", "ProjName", "Status") VALUES ('01', 'HO', 'P003', 'Cold room install', 'O');

CREATE TABLE "SVMTimeSheetCats" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "CatCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "BusLineCode" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "SVMTimeSheetCats" ("CO", "CatCode", "Description", "BusLineCode") VALUES ('01', 'TRV', 'Travel time', 'REP');
INSERT INTO "SVMTimeSheetCats" ("CO", "CatCode", "Description", "BusLineCode") VALUES ('01', 'WRK', 'On-site work', 'REP');
INSERT INTO "SVMTimeSheetCats" ("CO", "CatCode", "Description", "BusLineCode") VALUES ('01', 'ADM', 'Administration', 'INS');

CREATE TABLE "PUROCFormula" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "FormulaCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "PUROCFormula" ("CO", "FormulaCode", "Description") VALUES ('01', 'F1', 'Landed cost plus 10%');
INSERT INTO "PUROCFormula" ("CO", "FormulaCode", "Description") VALUES ('01', 'F2', 'Landed cost plus freight');

CREATE TABLE "WKSLocation" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "LocnCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "WKSLocation" ("CO", "Branch", "LocnCode", "Description") VALUES ('01', 'HO', 'BAY1', 'Workshop bay 1');
INSERT INTO "WKSLocation" ("CO", "Branch", "LocnCode", "Description") VALUES ('01', 'HO', 'BAY2', 'Workshop bay 2');

CREATE TABLE "WKSCourierMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "CourierCode" NVARCHAR(20) COLLATE NOCASE,
  "Name" NVARCHAR(60) COLLATE NOCASE,
  "LocnCode" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "WKSCourierMst" ("CO", "Branch", "CourierCode", "Name", "LocnCode") VALUES ('01', 'HO', 'CR1', 'Fast Couriers', 'BAY2');
INSERT INTO "WKSCourierMst" ("CO", "Branch", "CourierCode", "Name", "LocnCode") VALUES ('01', 'HO', 'CR2', 'Town Runners', 'BAY1');

CREATE TABLE "WKSNotesTemplates" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "NoteType" NVARCHAR(20) COLLATE NOCASE,
  "Notes" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "WKSNotesTemplates" ("CO", "Branch", "NoteType", "Notes") VALUES ('01', 'HO', 'QUOTE', 'Quote valid for 14 days');
INSERT INTO "WKSNotesTemplates" ("CO", "Branch", "NoteType", "Notes") VALUES ('01', 'HO', 'WARR', 'Repair carries a 90 day warranty');

CREATE TABLE "WKSStatus" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "Status" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "WKSStatus" ("CO", "Branch", "Status", "Description") VALUES ('01', 'HO', 'OPEN', 'Open');
INSERT INTO "WKSStatus" ("CO", "Branch", "Status", "Description") VALUES ('01', 'HO', 'WIP', 'Work in progress');
INSERT INTO "WKSStatus" ("CO", "Branch", "Status", "Description") VALUES ('01', 'HO', 'DONE', 'Completed');

CREATE TABLE "WKSTechnician" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "TechCode" NVARCHAR(20) COLLATE NOCASE,
  "TechName" NVARCHAR(60) COLLATE NOCASE,
  "TechType" NCHAR(1) COLLATE NOCASE
);
INSERT INTO "WKSTechnician" ("CO", "Branch", "TechCode", "TechName", "TechType") VALUES ('01', 'HO', 'W01', 'Lindiwe Ndlovu', 'E');
INSERT INTO "WKSTechnician" ("CO", "Branch", "TechCode", "TechName", "TechType") VALUES ('01', 'HO', 'W02', 'Gerrit Nel', 'M');

CREATE TABLE "WKSCheckListHdr" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "CheckListCode" NVARCHAR(20) COLLATE NOCASE,
  "CheckListName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "WKSCheckListHdr" ("CO", "Branch", "CheckListCode", "CheckListName") VALUES ('01', 'HO', 'CL1', 'Till hardware check');
INSERT INTO "WKSCheckListHdr" ("CO", "Branch", "CheckListCode", "CheckListName") VALUES ('01', 'HO', 'CL2', 'Scale calibration');

CREATE TABLE "CROCodeMaster" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Code" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "CodeType" NVARCHAR(10) COLLATE NOCASE
);
INSERT INTO "CROCodeMaster" ("CO", "Code", "Description", "CodeType") VALUES ('01', 'A1', 'Chilled', 'TEMP');
INSERT INTO "CROCodeMaster" ("CO", "Code", "Description", "CodeType") VALUES ('01', 'A2', 'Frozen', 'TEMP');
INSERT INTO "CROCodeMaster" ("CO", "Code", "Description", "CodeType") VALUES ('01', 'B1', 'Pallet', 'PACK');

CREATE TABLE "CROTechMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "TechCode" NVARCHAR(20) COLLATE NOCASE,
  "TechName" NVARCHAR(60) COLLATE NOCASE
);
INSERT INTO "CROTechMst" ("CO", "TechCode", "TechName") VALUES ('01', 'T1', 'Jabu Sithole');
INSERT INTO "CROTechMst" ("CO", "TechCode", "TechName") VALUES ('01', 'T2', 'Anna Louw');

CREATE TABLE "CROProcessMst" (
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "ProcessCode" NVARCHAR(20) COLLATE NOCASE,
  "Description" NVARCHAR(60) COLLATE NOCASE,
  "ProcessSeq" INT
);
INSERT INTO "CROProcessMst" ("CO", "ProcessCode", "Description", "ProcessSeq") VALUES ('01', 'RCV', 'Receiving', 1);
INSERT INTO "CROProcessMst" ("CO", "ProcessCode", "Description", "ProcessSeq") VALUES ('01', 'CHK', 'Quality check', 2);
INSERT INTO "CROProcessMst" ("CO", "ProcessCode", "Description", "ProcessSeq") VALUES ('01', 'DSP', 'Dispatch', 3);
