// Where the program finds its configuration, its program folder and drive C:
// a build tree (registration.conf beside the executable) against an installed
// program (the compiled-in configuration file and state folder).

#include "platform/ProgramSetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qmr;

// Each test gets a fresh scratch folder with usr/bin and etc/quorvex created. resolves writes the
// configuration files its row asks for, then calls ResolveProgramSetup with the executable folder,
// the drive C option, the installed file and the state folder.
class TestProgramSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void resolves_data();
    void resolves();
    void unreadableConfigIsReported();

private:
    // The QFile closes at the end of the call, so the text is on disk before ResolveProgramSetup
    // reads it.
    void write(const QString &path, const QByteArray &text);
    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_; // the executable's folder, ending in "/"
    QString etcConf_; // the installed configuration file
    QString state_; // the installed state folder
};

void TestProgramSetup::init()
{
    // Replacing the previous QTemporaryDir deletes it, so no file from an earlier row is seen.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    bin_ = dir_->path() + "/usr/bin/";
    etcConf_ = dir_->path() + "/etc/quorvex/registration.conf";
    state_ = dir_->path() + "/var/lib/quorvex/registration";
    // The state folder itself is never created; only the etc folder is, so the installed file can
    // be written.
    QVERIFY(QDir().mkpath(bin_));
    QVERIFY(QDir().mkpath(dir_->path() + "/etc/quorvex"));
}

void TestProgramSetup::write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestProgramSetup::resolves_data()
{
    // Paths in the table are relative to the scratch folder; "@" stands for it.
    QTest::addColumn<QByteArray>("besideExecutable"); // registration.conf there; empty = none
    QTest::addColumn<QByteArray>("installed"); // the installed registration.conf; empty = none
    QTest::addColumn<QString>("driveCOption");
    QTest::addColumn<QString>("configFile");
    QTest::addColumn<QString>("appFolder");
    QTest::addColumn<QString>("driveC");
    QTest::addColumn<QString>("odbcDriver");

    // Only the installed file exists, so it is the one read, and the state folder with a trailing
    // "/" becomes the program folder.
    QTest::newRow("installed") << QByteArray() << QByteArray("odbc_driver=Etc\n") << ""
                               << "@/etc/quorvex/registration.conf"
                               << "@/var/lib/quorvex/registration/" << DefaultDriveC() << "Etc";
    QTest::newRow("installed, no configuration file")
        << QByteArray() << QByteArray() << ""
        << "@/etc/quorvex/registration.conf"
        << "@/var/lib/quorvex/registration/" << DefaultDriveC() << LocalConfig::defaultOdbcDriver();
    // A file beside the executable wins over the installed one and makes the executable folder the
    // program folder.
    QTest::newRow("build tree") << QByteArray("odbc_driver=Beside\n") << QByteArray("odbc_driver=Etc\n") << ""
                                << "@/usr/bin/registration.conf"
                                << "@/usr/bin/" << DefaultDriveC() << "Beside";
    // Spaces around "=" are ignored. drive_c loses its trailing "/", state_folder gains one, and
    // the driver the file leaves out comes out as FreeTDS.
    QTest::newRow("installed, folders named")
        << QByteArray() << QByteArray("drive_c = /srv/wine/drive_c/\nstate_folder=/srv/state\n") << ""
        << "@/etc/quorvex/registration.conf"
        << "/srv/state/"
        << "/srv/wine/drive_c"
        << "FreeTDS";
    // Relative paths resolve against the file's folder: from @/etc/quorvex, "../c" gives @/etc/c
    // and "s" gives @/etc/quorvex/s/.
    QTest::newRow("relative to the file") << QByteArray() << QByteArray("drive_c=../c\nstate_folder=s\n") << ""
                                          << "@/etc/quorvex/registration.conf"
                                          << "@/etc/quorvex/s/"
                                          << "@/etc/c"
                                          << "FreeTDS";
    // The command line option overrides the file's drive_c and also loses its trailing "/".
    QTest::newRow("command line wins") << QByteArray() << QByteArray("drive_c=/srv/wine/drive_c\n") << "/tmp/c/"
                                       << "@/etc/quorvex/registration.conf"
                                       << "@/var/lib/quorvex/registration/"
                                       << "/tmp/c"
                                       << "FreeTDS";
}

void TestProgramSetup::resolves()
{
    QFETCH(QByteArray, besideExecutable);
    QFETCH(QByteArray, installed);
    QFETCH(QString, driveCOption);
    QFETCH(QString, configFile);
    QFETCH(QString, appFolder);
    QFETCH(QString, driveC);
    QFETCH(QString, odbcDriver);
    if (!besideExecutable.isEmpty())
        write(bin_ + "registration.conf", besideExecutable);
    if (!installed.isEmpty())
        write(etcConf_, installed);
    // Turns a table path into a real one by putting the scratch folder in place of "@".
    const auto here = [this](QString path) { return path.replace(u'@', dir_->path()); };

    const ProgramSetup setup = ResolveProgramSetup(bin_, driveCOption, etcConf_, state_);

    QCOMPARE(setup.configFile, here(configFile));
    // Build tree mode holds exactly when a file beside the executable was written.
    QCOMPARE(setup.buildTree, !besideExecutable.isEmpty());
    QCOMPARE(setup.appFolder, here(appFolder));
    QCOMPARE(setup.driveC, here(driveC));
    QCOMPARE(setup.config.odbcDriver, odbcDriver);
    // None of these rows may report a configuration error.
    QCOMPARE(setup.configError, QString());
}

void TestProgramSetup::unreadableConfigIsReported()
{
    // Root reads any file whatever its mode, so the file that cannot be read
    // is a folder of that name.
    QVERIFY(QDir().mkpath(etcConf_));
    const ProgramSetup setup = ResolveProgramSetup(bin_, QString(), etcConf_, state_);
    QVERIFY2(setup.configError.contains(etcConf_), qPrintable(setup.configError));
    QVERIFY2(setup.configError.contains("cannot read"), qPrintable(setup.configError));
    // When the file cannot be read, the default driver is used and the state folder, with "/"
    // added, becomes the program folder.
    QCOMPARE(setup.config.odbcDriver, LocalConfig::defaultOdbcDriver());
    QCOMPARE(setup.appFolder, state_ + "/");
}

QTEST_GUILESS_MAIN(TestProgramSetup)
#include "tst_programsetup.moc"
