/*
 * Tests LinuxPlatform's static helpers on controlled input: the version record read from a file's
 * bytes, the order of network adapters, and short date text per locale. Also checks an instance
 * against the live machine, using "/" as drive C. The version rows write each byte string to a
 * temporary file and read it back. The adapter and serial checks depend on the host having at
 * least one adapter and a readable root volume.
 */
#include "platform/LinuxPlatform.h"
#include "support/TestPaths.h"

#include <QTemporaryFile>
#include <QTest>

using namespace qmr;

namespace {
// The whole literal, embedded NULs included, without its terminating NUL.
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N - 1 drops only the terminating NUL. A plain QByteArray(const char *) would stop at the
    // first embedded NUL, cutting the decoy row short. For example, bytes("a\0b") gives three
    // bytes.
    return QByteArray(text, N - 1);
}
} // namespace

// Lets QList<AdapterCandidate> serve as a QTest data column.
Q_DECLARE_METATYPE(qmr::LinuxPlatform::AdapterCandidate)

class TestLinuxPlatform : public QObject {
    Q_OBJECT
private slots:
    void versionRecord_data();
    void versionRecord();
    void ownVersionIsReadFromTheExecutable();
    void adapterOrder_data();
    void adapterOrder();
    void shortDate_data();
    void shortDate();
    void adaptersAreConsistent();
    void missingDriveCHasNoSerial();
};

void TestLinuxPlatform::versionRecord_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("ms");
    QTest::addColumn<uint>("ls");
    QTest::newRow("record") << QByteArray("\x7f" "ELF....QMR_FILE_VERSION:7.4.12.0;....") << true << 0x00070004u << 0x000C0000u;
    QTest::newRow("decoy before record") << bytes("QMR_FILE_VERSION:\0junkQMR_FILE_VERSION:10.10.100.3;")
                                         << true << 0x000A000Au << 0x00640003u;
    QTest::newRow("no record") << QByteArray("nothing here") << false << 0u << 0u;
    // 70000 does not fit the 16 bits of a part, so the record is rejected.
    QTest::newRow("part too large") << QByteArray("QMR_FILE_VERSION:70000.1.1.1;") << false << 0u << 0u;
    // A rejected record does not end the search; the later valid one is returned.
    QTest::newRow("bad record before good") << QByteArray("QMR_FILE_VERSION:70000.1.1.1;QMR_FILE_VERSION:1.2.3.4;")
                                            << true << 0x00010002u << 0x00030004u;
}

void TestLinuxPlatform::versionRecord()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(uint, ms);
    QFETCH(uint, ls);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    file.close();
    std::uint32_t gotMs = 0, gotLs = 0;
    QCOMPARE(LinuxPlatform::readVersionRecord(file.fileName(), gotMs, gotLs), ok);
    if (ok) {
        QCOMPARE(gotMs, ms);
        QCOMPARE(gotLs, ls);
    }
    // A missing file reads as no record.
    QVERIFY(!LinuxPlatform::readVersionRecord(QStringLiteral("/no/such/file"), gotMs, gotLs));
}

void TestLinuxPlatform::ownVersionIsReadFromTheExecutable()
{
    // The console's own executable carries the project version 7.4.12.0.
    std::uint32_t ms = 0, ls = 0;
    QVERIFY(LinuxPlatform::readVersionRecord(qmr::test::consoleProgram(), ms, ls));
    QCOMPARE(ms, 0x00070004u);
    QCOMPARE(ls, 0x000C0000u);
}

void TestLinuxPlatform::adapterOrder_data()
{
    QTest::addColumn<QList<LinuxPlatform::AdapterCandidate>>("candidates");
    QTest::addColumn<QStringList>("expected");
    // Entries whose third field is true come first, each group sorted by index, even when a false
    // entry has a lower index.
    QTest::newRow("device before virtual with lower index")
        << QList<LinuxPlatform::AdapterCandidate>{{2, "ifb0", false}, {3, "eth0", true}}
        << QStringList{"eth0", "ifb0"};
    QTest::newRow("index order within each group")
        << QList<LinuxPlatform::AdapterCandidate>{{5, "br0", false}, {4, "enp2s0", true}, {2, "enp1s0", true},
                                                  {3, "docker0", false}}
        << QStringList{"enp1s0", "enp2s0", "docker0", "br0"};
    QTest::newRow("only virtual ones") << QList<LinuxPlatform::AdapterCandidate>{{7, "veth1", false}, {6, "veth0", false}}
                                       << QStringList{"veth0", "veth1"};
}

void TestLinuxPlatform::adapterOrder()
{
    QFETCH(QList<LinuxPlatform::AdapterCandidate>, candidates);
    QFETCH(QStringList, expected);
    QCOMPARE(LinuxPlatform::PreferredAdapterOrder(candidates), expected);
}

void TestLinuxPlatform::shortDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Numeric formats are used as they are; the daily passwords take fixed positions.
    QTest::newRow("year first (sv_SE)") << "sv_SE" << "2026-03-07";
    QTest::newRow("day first (de_DE)") << "de_DE" << "07.03.26";
    QTest::newRow("month first (en_US)") << "en_US" << "3/7/26";
    // Month names or non-Latin digits fall back to ISO.
    QTest::newRow("month name (C)") << "C" << "2026-03-07";
    QTest::newRow("Arabic digits (ar_EG)") << "ar_EG" << "2026-03-07";
}

void TestLinuxPlatform::shortDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The same date, 7 March 2026, for every locale, so only the format differs.
    QCOMPARE(LinuxPlatform::shortDateText(QDate(2026, 3, 7), QLocale(locale)), expected);
}

void TestLinuxPlatform::adaptersAreConsistent()
{
    LinuxPlatform platform(QStringLiteral("/"));
    const auto numbers = platform.adapterNumbers();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Adapter numbers run from 0 without gaps.
        QCOMPARE(numbers[i], std::uint8_t(i));
        QVERIFY(platform.resetAdapter(numbers[i]));
        QByteArray answer(60, '\0');
        QVERIFY(platform.adapterStatus(numbers[i], answer));
        QCOMPARE(answer.size(), 60);
        // The first six status bytes must not all be zero.
        QVERIFY(answer.left(6) != QByteArray(6, '\0'));
    }
    // Number 200 is expected to be out of range on the test host.
    QVERIFY(!platform.resetAdapter(200));
}

void TestLinuxPlatform::missingDriveCHasNoSerial()
{
    // A drive C folder that does not exist yields no serial; the root volume yields one.
    LinuxPlatform missing(QStringLiteral("/no/such/drive_c"));
    std::uint32_t serial = 0;
    QVERIFY(!missing.volumeSerial(serial));
    LinuxPlatform root(QStringLiteral("/"));
    QVERIFY(root.volumeSerial(serial));
}

QTEST_GUILESS_MAIN(TestLinuxPlatform)
#include "tst_linuxplatform.moc"
