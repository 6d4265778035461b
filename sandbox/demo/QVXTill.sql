-- QVXTill: the local till database.
-- Created by `qmr-sandbox --demo` when the database file does not exist yet. Text columns compare
-- without regard to case (COLLATE NOCASE), as the suite's SQL Server collation does.
-- {{HOST}}, {{DEMO_USER}} and {{DEMO_PASSWORD}} are filled in when the database is created.

-- The local till database: the console only connects to it.
CREATE TABLE "TillInfo" (
  "TillNo" NVARCHAR(5) COLLATE NOCASE,
  "CO" NVARCHAR(5) COLLATE NOCASE,
  "Branch" NVARCHAR(5) COLLATE NOCASE,
  "LastZRead" DATETIME,
  "FloatAmount" DECIMAL(12,2)
);
INSERT INTO "TillInfo" ("TillNo", "CO", "Branch", "LastZRead", "FloatAmount") VALUES ('T01', '01', 'HO', '2025-01-31 21:05:00.000', 500.0);

CREATE TABLE "TillSales" (
  "SaleNo" INT,
  "SaleDate" DATETIME,
  "Amount" DECIMAL(12,2),
  "Voided" BIT
);
INSERT INTO "TillSales" ("SaleNo", "SaleDate", "Amount", "Voided") VALUES (1, '2025-02-01 08:15:12.000', 149.99, 0);
INSERT INTO "TillSales" ("SaleNo", "SaleDate", "Amount", "Voided") VALUES (2, '2025-02-01 08:31:40.500', 23.5, 1);
