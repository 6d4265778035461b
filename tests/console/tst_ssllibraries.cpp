// Placing and registering the OpenSSL libraries, on a fake platform whose
// drive C and program folder are temporary directories.

#include "console/SslLibraries.h"
#include "support/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <stdexcept>

using namespace qmr;
using qmr::test::FakePlatform;

namespace {

// Resource bytes the fake platform hands out by name. The explicit length 20 keeps the bytes after
// the embedded NUL, which the one-argument QByteArray constructor would cut off. The CR LF pair
// makes any text-mode conversion during writing show up in the byte comparisons.
const QMap<QString, QByteArray> Resources = {
    {"LibEAY32", QByteArray("crypto library\0bytes", 20)},
    {"sslEAY32", QByteArray("ssl library bytes")},
    {"zlib1", QByteArray("zlib\r\nbytes")},
};

// Yields the marker "<missing>" when the file cannot be opened, so a failed comparison prints a
// visible value rather than an empty array.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only when the file opens and every byte is written. WriteOnly truncates an existing file,
// which lets the seeding steps below replace earlier content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSslLibraries : public QObject {
    Q_OBJECT
private slots:
    void init();

    void writesCopiesAndRegisters_data();
    void writesCopiesAndRegisters();
    void stopsAtAFileItCannotWrite_data();
    void stopsAtAFileItCannotWrite();

private:
    // app() ends in a slash and callers append "Help/..." directly; windows() does not, so callers
    // add "/" themselves.
    QString app() const { return dir_->path() + "/app/"; }
    QString windows() const { return dir_->path() + "/C/Windows"; }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakePlatform> platform_;
};

// QtTest calls init before every test function and every data row, so each row gets a fresh
// temporary tree. Replacing dir_ destroys the previous QTemporaryDir, which removes its directory.
void TestSslLibraries::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    platform_ = std::make_unique<FakePlatform>();
    // Pointing drive C into the temporary tree puts windows() under it, and the copies and
    // registrations asserted below are all expected at paths under windows().
    platform_->driveC = dir_->path() + "/C";
    platform_->resources = Resources;
    QVERIFY(QDir().mkpath(app() + "Help"));
    QVERIFY(QDir().mkpath(windows()));
}

// copiedTo lists the expected copy targets in call order, and an empty registered column means no
// registration call at all. The SysWOW64-only row copies but registers nothing, and the none row
// copies nothing yet still succeeds.
void TestSslLibraries::writesCopiesAndRegisters_data()
{
    QTest::addColumn<QStringList>("systemFolders");
    QTest::addColumn<QStringList>("copiedTo");   // under the Windows folder
    QTest::addColumn<QString>("registered");     // under the Windows folder, or empty
    QTest::addColumn<bool>("registrationStarts");

    QTest::newRow("both") << QStringList{"System32", "SysWOW64"}
                          << QStringList{"System32/LibEAY32.DLL", "SysWOW64/LibEAY32.DLL"}
                          << "SysWOW64/LibEAY32.DLL" << true;
    QTest::newRow("System32 only") << QStringList{"System32"} << QStringList{"System32/LibEAY32.DLL"}
                                   << "System32/LibEAY32.DLL" << true;
    QTest::newRow("SysWOW64 only") << QStringList{"SysWOW64"} << QStringList{"SysWOW64/LibEAY32.DLL"} << ""
                                   << true;
    QTest::newRow("none") << QStringList{} << QStringList{} << "" << true;
    // A registration that does not start still counts as success: the row expects the same copy
    // and registration call and a true result from RegisterSSLLibraries.
    QTest::newRow("registration does not start") << QStringList{"System32"}
                                                 << QStringList{"System32/LibEAY32.DLL"}
                                                 << "System32/LibEAY32.DLL" << false;
}

void TestSslLibraries::writesCopiesAndRegisters()
{
    QFETCH(QStringList, systemFolders);
    QFETCH(QStringList, copiedTo);
    QFETCH(QString, registered);
    QFETCH(bool, registrationStarts);
    for (const QString &folder : systemFolders)
        QVERIFY(QDir().mkpath(windows() + "/" + folder));
    platform_->registrationStarts = registrationStarts;
    // Files of an earlier run are overwritten without asking.
    QVERIFY(writeFile(app() + "Help/LibEAY32.DLL", "old library"));
    // Seeding each expected target with other bytes makes the later content check prove that the
    // copy replaced it.
    for (const QString &target : copiedTo)
        QVERIFY(writeFile(windows() + "/" + target, "old copy"));

    QVERIFY(RegisterSSLLibraries(*platform_, app()));

    QCOMPARE(contents(app() + "Help/LibEAY32.DLL"), Resources["LibEAY32"]);
    QCOMPARE(contents(app() + "Help/sslEAY32.DLL"), Resources["sslEAY32"]);
    QCOMPARE(contents(app() + "Help/zlib1.DLL"), Resources["zlib1"]);
    QStringList copies;
    // Each target is made relative to windows(), so windows() + "/SysWOW64/LibEAY32.DLL" becomes
    // "SysWOW64/LibEAY32.DLL" and the list can be compared with copiedTo.
    for (const auto &[source, target] : platform_->copyCalls) {
        QCOMPARE(source, app() + "Help/LibEAY32.DLL");
        copies << QDir(windows()).relativeFilePath(target);
        QCOMPARE(contents(target), Resources["LibEAY32"]);
    }
    QCOMPARE(copies, copiedTo);
    // Only the crypto library leaves the Help folder.
    for (const QString &folder : systemFolders)
        QCOMPARE(QDir(windows() + "/" + folder).entryList(QDir::Files), QStringList{"LibEAY32.DLL"});
    QCOMPARE(platform_->registrationCalls,
             registered.isEmpty() ? QStringList{} : QStringList{windows() + "/" + registered});
}

// The rows show the write order LibEAY32, sslEAY32, zlib1: removing one resource leaves exactly
// the earlier files in Help. In the last row the empty name removes nothing, and the deleted Help
// folder makes the very first write fail.
void TestSslLibraries::stopsAtAFileItCannotWrite_data()
{
    QTest::addColumn<QString>("missingResource");
    QTest::addColumn<bool>("helpFolder");
    QTest::addColumn<QString>("failedFile");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("no crypto resource") << "LibEAY32" << true << "LibEAY32.DLL" << QStringList{};
    QTest::newRow("no ssl resource") << "sslEAY32" << true << "sslEAY32.DLL" << QStringList{"LibEAY32.DLL"};
    QTest::newRow("no zlib resource") << "zlib1" << true << "zlib1.DLL"
                                      << QStringList{"LibEAY32.DLL", "sslEAY32.DLL"};
    QTest::newRow("no Help folder") << "" << false << "LibEAY32.DLL" << QStringList{};
}

void TestSslLibraries::stopsAtAFileItCannotWrite()
{
    QFETCH(QString, missingResource);
    QFETCH(bool, helpFolder);
    QFETCH(QString, failedFile);
    QFETCH(QStringList, written);
    platform_->resources.remove(missingResource);
    if (!helpFolder)
        QVERIFY(QDir(app() + "Help").removeRecursively());
    // Both system folders exist, so the empty copy and registration lists at the end can only come
    // from the failure stopping the run.
    QVERIFY(QDir().mkpath(windows() + "/System32"));
    QVERIFY(QDir().mkpath(windows() + "/SysWOW64"));

    QString text;
    // QFAIL ends the test if no exception is thrown; an exception of another type is not caught
    // here.
    try {
        RegisterSSLLibraries(*platform_, app());
        QFAIL("no failure raised");
    } catch (const std::runtime_error &e) {
        text = QString::fromUtf8(e.what());
    }
    // The message must hold the full path of the failed file and either the missing resource name
    // or the system text for ENOENT.
    QVERIFY2(text.contains(app() + "Help/" + failedFile), qPrintable(text));
    if (!missingResource.isEmpty())
        QVERIFY2(text.contains(missingResource), qPrintable(text));
    else
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(text));

    // Nothing after the failed step ran; the Help folder is never created.
    QCOMPARE(QDir(app() + "Help").exists(), helpFolder);
    if (helpFolder)
        QCOMPARE(QDir(app() + "Help").entryList(QDir::Files), written);
    QVERIFY(platform_->copyCalls.isEmpty());
    QVERIFY(platform_->registrationCalls.isEmpty());
}

QTEST_MAIN(TestSslLibraries)
#include "tst_ssllibraries.moc"
