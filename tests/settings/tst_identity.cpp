/*
 * Checks how the machine identity helpers turn fake platform answers into text. Each test builds
 * its own test::TestContext and sets the platform fields it needs: adapters, a volume serial, a
 * computer name or version numbers. It then compares the helper's returned string. The MAC test
 * also checks which adapters received reset and status calls, as the fake records them. The
 * version test also checks the message boxes the context's dialogs recorded.
 */
#include "settings/MachineIdentity.h"
#include "support/TestContext.h"

#include <QTest>

using namespace qmr;
using Adapter = qmr::test::FakePlatform::Adapter;

class TestIdentity : public QObject {
    Q_OBJECT
private slots:
    void macAddress_data();
    void macAddress();
    void diskSerial_data();
    void diskSerial();
    void pcName();
    void programVersion_data();
    void programVersion();
};

void TestIdentity::macAddress_data()
{
    QTest::addColumn<QList<Adapter>>("adapters");
    QTest::addColumn<QString>("expected");
    // The leading zero byte checks that every byte is printed as two upper-case hex digits.
    const QByteArray bytes = QByteArray::fromHex("001A2B3C4D5E");
    const QByteArray other = QByteArray::fromHex("AABBCCDDEEFF");
    QTest::newRow("no adapter") << QList<Adapter>{} << "MACAddress Not Found";
    QTest::newRow("leading zeros, upper case") << QList<Adapter>{{3, true, true, bytes}} << "00-1A-2B-3C-4D-5E";
    // A failing first adapter gives "Mac NOT Found", a different text from the no-adapter row,
    // even though the second adapter would answer.
    QTest::newRow("first refuses reset, second would answer")
        << QList<Adapter>{{0, false, true, bytes}, {1, true, true, other}} << "Mac NOT Found";
    QTest::newRow("status fails") << QList<Adapter>{{0, true, false, bytes}} << "Mac NOT Found";
    // Only the first adapter's bytes are used, whatever follows it.
    QTest::newRow("only the first counts") << QList<Adapter>{{0, true, true, other}, {1, true, true, bytes}}
                                           << "AA-BB-CC-DD-EE-FF";
}

void TestIdentity::macAddress()
{
    QFETCH(QList<Adapter>, adapters);
    QFETCH(QString, expected);
    test::TestContext context;
    context.platform.adapters = adapters;
    // The check after this call reads adapters.first() only inside the loop over recorded calls,
    // so for the empty list it is read only if a call was recorded.
    QCOMPARE(GetMACAddress(), expected);
    // Adapters after the first are never touched.
    for (std::uint8_t n : context.platform.resetCalls + context.platform.statusCalls)
        QCOMPARE(n, adapters.first().number);
}

void TestIdentity::diskSerial_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("serial");
    QTest::addColumn<QString>("expected");
    // The serial is printed as eight upper-case hex digits, zero-padded: 0x0000ABCD gives
    // "0000ABCD" and zero gives "00000000".
    QTest::newRow("leading zeros kept") << true << 0x0000ABCDu << "0000ABCD";
    QTest::newRow("largest") << true << 0xFFFFFFFFu << "FFFFFFFF";
    QTest::newRow("high half first") << true << 0x12340A0Bu << "12340A0B";
    QTest::newRow("zero") << true << 0u << "00000000";
    // An unreadable volume gives an empty string, not a number.
    QTest::newRow("volume not readable") << false << 0u << "";
}

void TestIdentity::diskSerial()
{
    QFETCH(bool, ok);
    QFETCH(uint, serial);
    QFETCH(QString, expected);
    test::TestContext context;
    context.platform.volumeOk = ok;
    context.platform.serial = serial;
    QCOMPARE(GetDiskSerial(), expected);
}

void TestIdentity::pcName()
{
    test::TestContext context;
    context.platform.name = QStringLiteral("BACKOFFICE-TILL-0123456789"); // 26 characters
    // The 26-character name is cut to its first 20 characters.
    QCOMPARE(GetPCName(), QStringLiteral("BACKOFFICE-TILL-0123"));
    context.platform.name = QStringLiteral("TILL01");
    QCOMPARE(GetPCName(), QStringLiteral("TILL01"));
    // An empty name comes back empty.
    context.platform.name.clear();
    QCOMPARE(GetPCName(), QString());
}

void TestIdentity::programVersion_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("ms");
    QTest::addColumn<uint>("ls");
    QTest::addColumn<QString>("expected");
    // ms holds the major and minor numbers in its high and low 16 bits, and ls holds the third in
    // its high bits; the fourth is dropped. Minor and third get at least two digits, so
    // 0x00010002/0x00030004 gives "1.02.03", while 100 and 123 keep three digits.
    QTest::newRow("1.2.3.4") << true << 0x00010002u << 0x00030004u << "1.02.03";
    QTest::newRow("7.4.12.0") << true << 0x00070004u << 0x000C0000u << "7.04.12";
    QTest::newRow("10.10.100.0") << true << 0x000A000Au << 0x00640000u << "10.10.100";
    QTest::newRow("15.3.41.0") << true << 0x000F0003u << 0x00290000u << "15.03.41";
    QTest::newRow("minor 123") << true << 0x0001007Bu << 0x00000000u << "1.123.00";
    // A failed lookup gives "0.0.0" and shows exactly one message box.
    QTest::newRow("missing") << false << 0u << 0u << "0.0.0";
}

void TestIdentity::programVersion()
{
    QFETCH(bool, ok);
    QFETCH(uint, ms);
    QFETCH(uint, ls);
    QFETCH(QString, expected);
    test::TestContext context;
    context.platform.versionOk = ok;
    context.platform.versionMS = ms;
    context.platform.versionLS = ls;
    QCOMPARE(GetProgramVersion(), expected);
    QCOMPARE(context.dialogs.messageBoxes,
             ok ? QStringList{} : QStringList{QStringLiteral("Get Program Version FAILED")});
}

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
