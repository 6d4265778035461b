// The library files as a packager's build embeds them (QMR_LIBRARY_RESOURCES_DIR),
// written, copied and registered through the Linux platform into a scratch
// drive C, with a stand-in "wine" on PATH that records how it was started.
// The test binary embeds three small stand-in files the same way the program
// embeds a packager's (or the packager's own, when the build has them).

#include "console/SslLibraries.h"
#include "platform/LinuxPlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qmr;

namespace {

const QString LibraryDir = QStringLiteral(QMR_TEST_LIBRARY_DIR);
const QStringList LibraryFiles{"LibEAY32.DLL", "sslEAY32.DLL", "zlib1.DLL"};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestLibraryFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void writesCopiesAndRegisters_data();
    void writesCopiesAndRegisters();

private:
    QString driveC() const { return dir_->path() + "/drive_c"; }
    QString app() const { return dir_->path() + "/state/"; }
    QString wineLog() const { return dir_->path() + "/wine.log"; }

    QTemporaryDir bin_;
    QByteArray oldPath_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestLibraryFiles::initTestCase()
{
    // A "wine" that writes its arguments, one a line, where the test looks.
    QVERIFY(bin_.isValid());
    QFile wine(bin_.path() + "/wine");
    QVERIFY(wine.open(QIODevice::WriteOnly));
    wine.write(
        "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$QMR_WINE_LOG.part\" && mv \"$QMR_WINE_LOG.part\" \"$QMR_WINE_LOG\"\n");
    wine.close();
    QVERIFY(wine.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    oldPath_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + oldPath_);
}

void TestLibraryFiles::cleanupTestCase()
{
    qputenv("PATH", oldPath_);
}

void TestLibraryFiles::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir().mkpath(app() + "Help"));
    qputenv("QMR_WINE_LOG", QFile::encodeName(wineLog()));
}

void TestLibraryFiles::writesCopiesAndRegisters_data()
{
    QTest::addColumn<QStringList>("systemFolders");
    QTest::addColumn<QString>("registered"); // under the Windows folder
    QTest::newRow("64-bit Windows") << QStringList{"System32", "SysWOW64"} << "SysWOW64/LibEAY32.DLL";
    QTest::newRow("32-bit Windows") << QStringList{"System32"} << "System32/LibEAY32.DLL";
}

void TestLibraryFiles::writesCopiesAndRegisters()
{
    QFETCH(QStringList, systemFolders);
    QFETCH(QString, registered);
    const QString windows = driveC() + "/Windows/";
    for (const QString &folder : systemFolders)
        QVERIFY(QDir().mkpath(windows + folder));
    LinuxPlatform platform(driveC());

    QVERIFY(RegisterSSLLibraries(platform, app()));

    for (const QString &name : LibraryFiles)
        QCOMPARE(contents(app() + "Help/" + name), contents(LibraryDir + "/" + name));
    // Only the crypto library reaches the system folders.
    for (const QString &folder : systemFolders) {
        QCOMPARE(QDir(windows + folder).entryList(QDir::Files), QStringList{"LibEAY32.DLL"});
        QCOMPARE(contents(windows + folder + "/LibEAY32.DLL"), contents(LibraryDir + "/LibEAY32.DLL"));
    }
    // Started without waiting: the record appears once the stand-in has run.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(wineLog()), 10000);
    QCOMPARE(QString::fromUtf8(contents(wineLog())), "regsvr32\n/s\n" + windows + registered + "\n");
}

QTEST_GUILESS_MAIN(TestLibraryFiles)
#include "tst_libraryfiles.moc"
