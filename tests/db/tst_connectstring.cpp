// Connection strings: the text every session shows and keeps, connector codes,
// and the ODBC string that reaches the driver (escaping and refusals).

#include "core/TextRoutines.h"
#include "db/ConnectString.h"
#include "db/OdbcClient.h"

#include <QtTest>

using namespace qmr;

class TestConnectString : public QObject {
    Q_OBJECT
private slots:
    void buildConnectString_data();
    void buildConnectString();
    void connectorAndCloudFlagHaveNoEffect();
    void connectorCode_data();
    void connectorCode();
    void quotedSql_data();
    void quotedSql();

    void odbcStringFreeTds();
    void odbcServerForms_data();
    void odbcServerForms();
    void odbcQuoting_data();
    void odbcQuoting();
    void odbcRefusals_data();
    void odbcRefusals();
    void stripDriverPrefixes();
};

// BuildConnectString pastes the values verbatim with no trimming or escaping: the last row shows
// "a;b" producing "Database=a;b;" and the blanks around the host kept. The empty rows show that
// every key is written even when its value is empty.
void TestConnectString::buildConnectString_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "SRV01\\SQL2019" << "QVXCommon" << "sa" << "secret"
                           << "Provider Name=SQL Server;Server=SRV01\\SQL2019;Database=QVXCommon;"
                              "User ID=sa;Password=secret;Login Prompt=False;Connect Timeout=0;";
    QTest::newRow("empty password") << "h" << "d" << "u" << ""
                                    << "Provider Name=SQL Server;Server=h;Database=d;User ID=u;"
                                       "Password=;Login Prompt=False;Connect Timeout=0;";
    QTest::newRow("all empty") << "" << "" << "" << ""
                               << "Provider Name=SQL Server;Server=;Database=;User ID=;Password=;"
                                  "Login Prompt=False;Connect Timeout=0;";
    QTest::newRow("values unchanged") << " 10.0.0.5,1433 " << "a;b" << "o'brien" << "p=w;d\"{}"
                                      << "Provider Name=SQL Server;Server= 10.0.0.5,1433 ;Database=a;b;"
                                         "User ID=o'brien;Password=p=w;d\"{};Login Prompt=False;Connect Timeout=0;";
}

void TestConnectString::buildConnectString()
{
    QFETCH(QString, host);
    QFETCH(QString, db);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    // Connector and cloud flag are fixed here; the next test shows they do not alter the result.
    QCOMPARE(BuildConnectString(host, db, user, password, QStringLiteral("SQLOLEDB.1"), QStringLiteral("N")),
             expected);
}

// Every connector code, including empty and "*NONE*", and both cloud flags must give the same text
// as the reference.
void TestConnectString::connectorAndCloudFlagHaveNoEffect()
{
    const QString reference = BuildConnectString("h", "d", "u", "p", "SQLOLEDB.1", "N");
    for (const char *connector : {"*NONE*", "SQLOLEDB.1", "MYSQL", ""})
        for (const char *cloud : {"Y", "N"})
            QCOMPARE(BuildConnectString("h", "d", "u", "p", connector, cloud), reference);
}

// CodePart returns the trimmed text before the first dash, or the whole trimmed entry when there
// is no dash. StoredConnectorCode is the same except that "*NONE*" is stored as empty text.
// "SQL-NCLI - Native" gives "SQL" because the first dash splits.
void TestConnectString::connectorCode_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::newRow("usual") << "SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]" << "SQLOLEDB.1" << "SQLOLEDB.1";
    QTest::newRow("no blank before dash") << "MYSQL- MySQL Default Driver" << "MYSQL" << "MYSQL";
    QTest::newRow("none") << "*NONE* - No Providor" << "*NONE*" << "";
    QTest::newRow("no dash") << "  ODBC 18  " << "ODBC 18" << "ODBC 18";
    QTest::newRow("dash inside code") << "SQL-NCLI - Native" << "SQL" << "SQL";
    QTest::newRow("inner blanks kept") << "My Driver - text" << "My Driver" << "My Driver";
}

void TestConnectString::connectorCode()
{
    QFETCH(QString, entry);
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QCOMPARE(CodePart(entry), code);
    QCOMPARE(StoredConnectorCode(entry), stored);
}

// Each single quote is doubled and the result wrapped in quotes: the two quotes of "''" become
// four, plus the two around them, six in all.
void TestConnectString::quotedSql_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "QUORVEX" << "'QUORVEX'";
    QTest::newRow("quote doubled") << "O'Neil" << "'O''Neil'";
    QTest::newRow("only quotes") << "''" << "''''''";
    QTest::newRow("empty") << "" << "''";
}

void TestConnectString::quotedSql()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(QuotedSql(value), quoted);
}

void TestConnectString::odbcStringFreeTds()
{
    SqlConnectParams p;
    p.server = "127.0.0.1,14330";
    p.database = "QVXCommon";
    p.user = "sa";
    p.password = "x";
    p.mars = true;
    QCOMPARE(BuildOdbcConnectionString("FreeTDS", p),
             QString("DRIVER={FreeTDS};Server={127.0.0.1};Port={14330};Database={QVXCommon};UID={sa};PWD={x};"
                     "ApplicationIntent=ReadWrite;MARS_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8;"));
    p.mars = false;
    QVERIFY(BuildOdbcConnectionString("FreeTDS", p).contains("MARS_Connection=No;"));
}

void TestConnectString::odbcServerForms_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host") << "FreeTDS" << "dbhost" << "Server={dbhost};Database";
    QTest::newRow("host,port") << "FreeTDS" << "dbhost,1533" << "Server={dbhost};Port={1533};Database";
    QTest::newRow("host\\instance") << "FreeTDS" << "dbhost\\SQLEXPRESS" << "Server={dbhost\\SQLEXPRESS};Database";
    // The Microsoft driver keeps "dbhost,1533" whole in Server, with no Port key.
    QTest::newRow("ms host,port") << "ODBC Driver 18 for SQL Server" << "dbhost,1533" << "Server={dbhost,1533};Database";
    // The forms technicians type on Windows.
    QTest::newRow("(local)") << "FreeTDS" << "(local)" << "Server={127.0.0.1};Database";
    QTest::newRow("(LOCAL),port") << "FreeTDS" << "(LOCAL),14330" << "Server={127.0.0.1};Port={14330};Database";
    QTest::newRow("dot") << "FreeTDS" << "." << "Server={127.0.0.1};Database";
    QTest::newRow("dot\\instance") << "FreeTDS" << ".\\SQLEXPRESS" << "Server={127.0.0.1\\SQLEXPRESS};Database";
    QTest::newRow("localhost,port") << "FreeTDS" << "localhost,1533" << "Server={127.0.0.1};Port={1533};Database";
    QTest::newRow("tcp:host,port") << "FreeTDS" << "tcp:dbhost,1533" << "Server={dbhost};Port={1533};Database";
    QTest::newRow("TCP:(local)") << "FreeTDS" << "TCP:(local)" << "Server={127.0.0.1};Database";
    QTest::newRow("instance and port: port wins") << "FreeTDS" << "dbhost\\SQLEXPRESS,1533" << "Server={dbhost};Port={1533};Database";
    QTest::newRow("blanks around parts") << "FreeTDS" << " dbhost , 1533 " << "Server={dbhost};Port={1533};Database";
    QTest::newRow("ms keeps local form") << "ODBC Driver 18 for SQL Server" << "(local)" << "Server={(local)};Database";
}

void TestConnectString::odbcServerForms()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    SqlConnectParams p;
    p.server = server;
    // Only the fragment is checked; on failure the whole string is printed, built by a second call
    // with the same input.
    QVERIFY2(BuildOdbcConnectionString(driver, p).contains(expected), qPrintable(BuildOdbcConnectionString(driver, p)));
}

// For FreeTDS, named directly or by a path to libtdsodbc.so, braces inside the value are left as
// they are within the outer braces, so "x}" gives "{x}}". The Microsoft driver doubles each '}',
// so "a}b" gives "{a}}b}" and "a};b" is accepted as "{a}};b}".
void TestConnectString::odbcQuoting_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("freetds semicolon") << "FreeTDS" << "a;b" << "PWD={a;b};";
    QTest::newRow("freetds braces") << "FreeTDS" << "{ab}c" << "PWD={{ab}c};";
    QTest::newRow("freetds trailing brace") << "FreeTDS" << "x}" << "PWD={x}};";
    QTest::newRow("freetds quote and equals") << "FreeTDS" << "it's=\"q\"" << "PWD={it's=\"q\"};";
    QTest::newRow("freetds library path") << "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so" << "x}" << "PWD={x}};";
    QTest::newRow("ms doubles brace") << "ODBC Driver 18 for SQL Server" << "a}b" << "PWD={a}}b};";
    QTest::newRow("ms brace semicolon") << "ODBC Driver 18 for SQL Server" << "a};b" << "PWD={a}};b};";
}

void TestConnectString::odbcQuoting()
{
    QFETCH(QString, driver);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    SqlConnectParams p;
    p.server = "h";
    p.password = password;
    QVERIFY2(BuildOdbcConnectionString(driver, p).contains(expected), qPrintable(BuildOdbcConnectionString(driver, p)));
}

// For FreeTDS, a "};" in any of the four fields, or a NUL in the password, makes the builder throw
// SqlError instead of returning a string. named is the wording the message uses for that field.
void TestConnectString::odbcRefusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("named");
    QTest::newRow("password };") << "password" << "ab};c" << "password";
    QTest::newRow("user };") << "user" << "me};x" << "user name";
    QTest::newRow("database };") << "database" << "x};DATABASE=other" << "database name";
    QTest::newRow("server };") << "server" << "h};Port=1" << "server name";
    // QChar(0) puts a NUL inside the QString, which a C string literal would end at.
    QTest::newRow("password NUL") << "password" << QString("a") + QChar(0) + "b" << "password";
}

void TestConnectString::odbcRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, named);
    SqlConnectParams p;
    p.server = "h";
    // Only the chosen field gets the bad value; the others keep their defaults, and server stays
    // "h" except in the server row.
    if (field == "password")
        p.password = value;
    else if (field == "user")
        p.user = value;
    else if (field == "database")
        p.database = value;
    else
        p.server = value;
    // QFAIL ends the test when the value is accepted. Only SqlError is caught, so any other
    // exception type escapes to the test runner.
    try {
        BuildOdbcConnectionString("FreeTDS", p);
        QFAIL("value accepted");
    } catch (const SqlError &error) {
        QVERIFY2(error.text().contains("The " + named + " holds"), qPrintable(error.text()));
        QVERIFY(error.text().contains("not attempted"));
        // The refused value itself is never echoed (it may be a password).
        QVERIFY(!error.text().contains(value));
    }
}

// Leading bracketed tags, two in each of the first two samples, are removed; brackets that come
// after other text stay.
void TestConnectString::stripDriverPrefixes()
{
    QCOMPARE(StripDriverPrefixes("[FreeTDS][SQL Server]Login failed for user 'x'."),
             QString("Login failed for user 'x'."));
    QCOMPARE(StripDriverPrefixes("[unixODBC][Driver Manager]Data source name not found"),
             QString("Data source name not found"));
    QCOMPARE(StripDriverPrefixes("plain [text]"), QString("plain [text]"));
}

QTEST_GUILESS_MAIN(TestConnectString)
#include "tst_connectstring.moc"
