/*
 * Table-driven checks of the text helpers: splitting at the first dash under a blank-handling
 * flag, locating pick-list entries by code or by whole text, reading a trimmed column of the
 * selected entry, left padding, masking secrets in messages and connection strings, and blank and
 * yes tests. Each _data function declares columns and named rows, and its slot fetches the same
 * columns by type and compares one call's result per row. FakePickList takes the place of a combo
 * box and is filled fresh in each row.
 */
#include "core/TextRoutines.h"
#include "support/FakePickList.h"

#include <QTest>

using namespace qmr;
using qmr::test::FakePickList;

class TestTextRoutines : public QObject {
    Q_OBJECT
private slots:
    void textBeforeAfter_data();
    void textBeforeAfter();
    void findComboItem_data();
    void findComboItem();
    void comboColumnText();
    void padLeft_data();
    void padLeft();
    void maskSecrets_data();
    void maskSecrets();
    void blankAndYes_data();
    void blankAndYes();
};

// Flag "N" drops every blank and control character from both halves, while "Y" and any other flag,
// even lowercase "n", only trim the ends. Only the first dash splits, so "A-B-C" gives "A" and
// "B-C"; with no dash the after half is empty.
void TestTextRoutines::textBeforeAfter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const QString device = QStringLiteral("01 - Digital Persona Biometic Device (U4500)");
    QTest::newRow("device Y") << device << "Y" << "01" << "Digital Persona Biometic Device (U4500)";
    QTest::newRow("device N") << device << "N" << "01" << "DigitalPersonaBiometicDevice(U4500)";
    QTest::newRow("no blank before dash Y") << "MYSQL- MySQL Default Driver" << "Y" << "MYSQL" << "MySQL Default Driver";
    QTest::newRow("no blank before dash N") << "MYSQL- MySQL Default Driver" << "N" << "MYSQL" << "MySQLDefaultDriver";
    QTest::newRow("no separator") << "  SQLODBC  " << "Y" << "SQLODBC" << "";
    QTest::newRow("later separators stay") << "A-B-C" << "Y" << "A" << "B-C";
    QTest::newRow("inner blanks kept with Y") << " SQL OLEDB 1 - x" << "Y" << "SQL OLEDB 1" << "x";
    // With "N", "a\tb\r" loses its tab and CR to give "ab", and "c d" loses its blank to give
    // "cd".
    QTest::newRow("control characters dropped with N") << "a\tb\r-c d" << "N" << "ab" << "cd";
    QTest::newRow("control characters trimmed with Y") << "\t ab \r-\n cd \t" << "Y" << "ab" << "cd";
    QTest::newRow("empty") << "" << "Y" << "" << "";
    QTest::newRow("separator first") << "- x" << "Y" << "" << "x";
    QTest::newRow("any other flag acts like Y") << "a b - c d" << "n" << "a b" << "c d";
}

void TestTextRoutines::textBeforeAfter()
{
    QFETCH(QString, text);
    QFETCH(QString, flag);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Both halves come from the same text, separator and flag, so one row checks a whole split.
    QCOMPARE(TextBefore(text, u'-', flag), before);
    QCOMPARE(TextAfter(text, u'-', flag), after);
}

// Mode 1 matches the trimmed value against the code before each entry's first dash, exactly and
// case-sensitively; mode 0 matches the whole entry. The result is the index of the first match or
// -1. An empty value matches " - blank" at index 1, whose code trims to empty, before "- other" at
// index 2.
void TestTextRoutines::findComboItem_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");

    const QStringList connectors{"*NONE* - No Provider", "SQLOLEDB - MSSQL Server [ < 2008]",
                                 "SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]", "MYSQL- MySQL Default Driver"};
    QTest::newRow("empty list") << QStringList{} << "X" << 1 << -1;
    QTest::newRow("code found") << connectors << "SQLOLEDB.1" << 1 << 2;
    QTest::newRow("code is not a prefix match") << connectors << "SQLOLE" << 1 << -1;
    QTest::newRow("value trimmed") << connectors << "  MYSQL " << 1 << 3;
    QTest::newRow("case matters") << connectors << "mysql" << 1 << -1;
    QTest::newRow("empty value, no empty code") << connectors << "" << 1 << -1;
    QTest::newRow("empty value matches empty code") << QStringList{"A - x", " - blank", "- other"} << "" << 1 << 1;
    QTest::newRow("whole entry mode") << connectors << "MYSQL- MySQL Default Driver " << 0 << 3;
    QTest::newRow("whole entry mode needs whole text") << connectors << "MYSQL" << 0 << -1;
    QTest::newRow("first of duplicates") << QStringList{"01 - a", "01 - b"} << "01" << 1 << 0;
}

void TestTextRoutines::findComboItem()
{
    QFETCH(QStringList, items);
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(int, expected);
    FakePickList list;
    for (const QString &item : items)
        list.addItem(item);
    QCOMPARE(FindComboItem(value, list, mode), expected);
}

// An empty list and a filled list with no current entry both give empty text, as does a column
// past the end. Selected columns come back trimmed, so " 01 " reads as "01".
void TestTextRoutines::comboColumnText()
{
    FakePickList list;
    QCOMPARE(ComboColumnText(list, 0), QString());
    list.addItem(QStringLiteral("01"), {QStringLiteral(" 01 "), QStringLiteral(" Digital Persona ")});
    list.addItem(QStringLiteral("02"), {QStringLiteral("02"), QStringLiteral("Other")});
    QCOMPARE(ComboColumnText(list, 1), QString()); // nothing selected
    list.setCurrentIndex(0);
    QCOMPARE(ComboColumnText(list, 0), QStringLiteral("01"));
    QCOMPARE(ComboColumnText(list, 1), QStringLiteral("Digital Persona"));
    QCOMPARE(ComboColumnText(list, 5), QString());
}

// Padding only lengthens: "123" at width 2 and any text at width 0 come back unchanged, while
// empty text at width 3 becomes three fill characters.
void TestTextRoutines::padLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one digit") << "7" << "0" << 2 << "07";
    QTest::newRow("exact width") << "12" << "0" << 2 << "12";
    QTest::newRow("longer") << "123" << "0" << 2 << "123";
    QTest::newRow("empty") << "" << "*" << 3 << "***";
    QTest::newRow("zero width") << "ab" << "0" << 0 << "ab";
}

void TestTextRoutines::padLeft()
{
    QFETCH(QString, text);
    QFETCH(QString, fill);
    QFETCH(int, width);
    QFETCH(QString, expected);
    // Each row's fill column holds exactly one character, and at(0) takes it as the pad character.
    QCOMPARE(PadLeft(text, fill.at(0), width), expected);
}

// Stars replaces each masked span with exactly four stars whatever its length, and HashPerChar
// writes one '#' per masked character. A short secret inside a word is left alone, so "x" in
// "Timeout" and "host" in "hostname" stay, while the eleven-character "Chk#Quoted7" is masked even
// inside "XChk#Quoted7Y". Values after a password key are masked without being listed. Matching is
// case-sensitive and empty secrets are ignored.
void TestTextRoutines::maskSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<bool>("perChar");
    QTest::addColumn<QString>("expected");

    const QString conn = QStringLiteral(
        "Provider Name=SQL Server;Server=h;Database=d;User ID=u;Password=%1;Login Prompt=False;Connect Timeout=0;");
    QTest::newRow("one letter inside words stays")
        << "Timeout expired" << QStringList{"x"} << false << "Timeout expired";
    QTest::newRow("one letter standing alone")
        << "Login failed: 'x' (x)" << QStringList{"x"} << false << "Login failed: '****' (****)";
    QTest::newRow("short inside a word stays")
        << "Unknown hostname" << QStringList{"host"} << false << "Unknown hostname";
    QTest::newRow("long inside a word") << "user Chk#Quoted7-x and XChk#Quoted7Y" << QStringList{"Chk#Quoted7"} << false
                                        << "user ****-x and X****Y";
    QTest::newRow("connect-string value, one letter") << conn.arg("x") << QStringList{"x"} << true << conn.arg("#");
    // The listed secret "a;b=c" spans the ';', and five hashes replace all five characters.
    QTest::newRow("connect-string value holding ;")
        << conn.arg("a;b=c") << QStringList{"a;b=c"} << true << conn.arg("#####");
    // No secret is listed here: the value after PWD= is masked up to the next ';' on the key name
    // alone.
    QTest::newRow("connect-string value not known")
        << "DRIVER={x};SERVER=h;UID=sa;PWD=Secret;" << QStringList{} << false << "DRIVER={x};SERVER=h;UID=sa;PWD=****;";
    QTest::newRow("key in any case, blanks around =")
        << "pwd = abc;Server=x" << QStringList{} << false << "pwd = ****;Server=x";
    QTest::newRow("empty connect-string value") << conn.arg("") << QStringList{""} << true << conn.arg("");
    QTest::newRow("several") << "'ab' then 'cd' then abcd" << QStringList{"ab", "cd"} << false
                             << "'****' then '****' then abcd";
    // Secret12345 is masked whole although the shorter Secret123 is listed first, so no "45" tail
    // is left.
    QTest::newRow("overlapping, longer first or not")
        << "key Secret12345 and Secret123" << QStringList{"Secret123", "Secret12345"} << false << "key **** and ****";
    // The outer secret covers the inner one, giving eight hashes for "passw0rd"; in the next row
    // two adjacent secrets merge into a single "****".
    QTest::newRow("one inside another") << "[passw0rd]" << QStringList{"w0r", "passw0rd"} << true << "[########]";
    QTest::newRow("touching secrets as one")
        << "(alpha1beta22)" << QStringList{"alpha1", "beta22"} << false << "(****)";
    QTest::newRow("no secrets") << "nothing here" << QStringList{} << false << "nothing here";
    QTest::newRow("empty secret") << "text" << QStringList{""} << false << "text";
    QTest::newRow("empty text") << "" << QStringList{"x"} << false << "";
    // A line break ends the value after "Password=", so only "p" is masked and the LF survives.
    QTest::newRow("line breaks kept") << "first x\r\nPassword=p\nx last" << QStringList{"x"} << false
                                      << "first ****\r\nPassword=****\n**** last";
    QTest::newRow("case matters") << "X and x" << QStringList{"x"} << false << "X and ****";
}

void TestTextRoutines::maskSecrets()
{
    QFETCH(QString, text);
    QFETCH(QStringList, secrets);
    QFETCH(bool, perChar);
    QFETCH(QString, expected);
    QCOMPARE(MaskSecrets(text, secrets, perChar ? SecretMask::HashPerChar : SecretMask::Stars), expected);
}

// IsBlank accepts empty text or text made only of blanks and control characters. IsYes accepts
// exactly "Y", and IsYesAnyCase accepts "Y" or "y". None of them trims, so " Y" is not a yes, and
// "YES" is refused.
void TestTextRoutines::blankAndYes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("yesAnyCase");
    QTest::newRow("empty") << "" << true << false << false;
    QTest::newRow("blanks and controls") << " \t\r\n " << true << false << false;
    QTest::newRow("Y") << "Y" << false << true << true;
    QTest::newRow("y") << "y" << false << false << true;
    QTest::newRow("Y with blanks") << " Y" << false << false << false;
    QTest::newRow("YES") << "YES" << false << false << false;
    QTest::newRow("N") << "N" << false << false << false;
}

void TestTextRoutines::blankAndYes()
{
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QFETCH(bool, yes);
    QFETCH(bool, yesAnyCase);
    QCOMPARE(IsBlank(text), blank);
    QCOMPARE(IsYes(text), yes);
    QCOMPARE(IsYesAnyCase(text), yesAnyCase);
}

QTEST_GUILESS_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
