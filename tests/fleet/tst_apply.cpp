// Unattended registration (--apply) against the sandbox: the file it writes is
// the console's own for the same entries, a second run changes nothing, each
// of Save's checks and each connection refuses with its reason and writes
// nothing, the gate holds, no password leaves the program, and the check's
// Prometheus file parses.

#include "app/TfrmCMN003.h"
#include "app/TfrmCMN990.h"
#include "console/ConnectionsPage.h"
#include "console/TfrmQMR000.h"
#include "core/AppContext.h"
#include "core/OperatorGate.h"
#include "fleet/Apply.h"
#include "platform/LinuxPlatform.h"
#include "support/OperatorHands.h"
#include "support/OperatorLogIn.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qmr;
using qmr::test::SandboxServer;
using qmr::test::TestContext;

namespace {

// Folder of the settings file under drive C. newDriveC stops one level above it, so on a fresh
// drive C the folder does not exist; tests that need a stored file make it first with mkpath.
const QString SettingsDir = QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
// The single adapter given to the test platform, both for the console's window and for apply().
// writesWhatTheConsoleWrites compares the two files byte for byte, so both runs must see the same
// adapter.
const QByteArray MacAddress = QByteArray::fromHex("001A2B3C4D5E");
// Passwords no output may show.
const QString LocalSecret = QStringLiteral("Loc#Secret9");
// Wrong password given for the common or local log-in. The refusal's JSON is checked never to
// contain it.
const QString WrongSecret = QStringLiteral("Wrong#Secret7");

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// alike. Tests tell absence apart with QFile::exists, and refusals checks that the registered file
// is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page as a settings file: "Section.Key" -> value.
using Page = QMap<QString, QString>;

// Builds an INI-style page with LF line ends; the settings files checked below use CR LF. QMap
// orders sections and keys alphabetically, so the text never follows insertion order. For example
// {"Till.Kestrix":"7","Common.Host":"h"} gives "[Common]\nHost=h\n[Till]\nKestrix=7\n".
QByteArray profileText(const Page &page)
{
    QMap<QString, QStringList> sections;
    for (auto it = page.cbegin(); it != page.cend(); ++it) {
        // Splits at the first dot only. A key with no dot gives -1, and then left(-1) and mid(0)
        // both return the whole key as section and key.
        const qsizetype dot = it.key().indexOf(u'.');
        sections[it.key().left(dot)].append(it.key().mid(dot + 1) + u'=' + it.value());
    }
    QByteArray text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        text += ("[" + it.key() + "]\n" + it.value().join(u'\n') + u'\n').toUtf8();
    return text;
}

// The same page as JSON: an object under "settings" whose members are sections, with every value
// as a string. The page file is still named .cnf by writePage, so --apply tells JSON from profile
// text by the content.
QByteArray jsonText(const Page &page)
{
    QJsonObject sections;
    for (auto it = page.cbegin(); it != page.cend(); ++it) {
        const qsizetype dot = it.key().indexOf(u'.');
        // toObject returns a copy, so the section is read, extended and stored back on every key;
        // without the store at 322 every key after the first of a section would be lost.
        QJsonObject keys = sections.value(it.key().left(dot)).toObject();
        keys[it.key().mid(dot + 1)] = it.value();
        sections[it.key().left(dot)] = keys;
    }
    QJsonObject root;
    root[QStringLiteral("settings")] = sections;
    return QJsonDocument(root).toJson();
}

// The default, code -1 with empty streams, is what runProgram returns when the program does not
// finish in time. Every caller compares the code with 0, 1 or 2, so a timeout fails the test.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The program with the password of the day given on standard input (or not).
Run runProgram(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(qmr::test::consoleProgram(), args);
    p.waitForStarted();
    // Everything on standard input is written at once: the password line first, then, for --apply
    // -, the page itself.
    p.write(input);
    // Closing the channel gives the program end of input after the password or page, so a read for
    // more input returns instead of waiting.
    p.closeWriteChannel();
    // Sixty seconds per run; past that the default Run is returned.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The operator password of today, from the date the platform reports for the default drive C.
// Callers add a newline and send it on standard input.
QString todaysPassword()
{
    LinuxPlatform platform(LinuxPlatform::defaultDriveC());
    return DailyPasswordsFor(platform.todayShortDate()).operatorPassword;
}

} // namespace

// Runs --apply in-process through RunApply and the console program as a child process against one
// sandbox server. Every test makes its own drive C folders under scratch_, so no test sees the
// settings file of another.
class TestApply : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test. A test that adds fault rules clears
    // them right after its run, so later tests meet a server that answers normally.
    SandboxServer server_;
    // Holds every drive C, page file, Wine prefix and metrics file of the run; the folder and its
    // contents go when the test object is destroyed.
    QTemporaryDir scratch_;
    // One counter numbers drive C folders, page files and Wine prefixes alike, so every name is
    // new within a run: c1, page2, c3 and so on.
    int pages_ = 0;

    // Creates the folder above MSHelp16 but not MSHelp16 itself, as a till that was never
    // registered has it. The prog folder becomes the platform's program folder.
    QString newDriveC()
    {
        const QString dir = scratch_.filePath(QStringLiteral("c%1").arg(++pages_));
        QDir().mkpath(dir + QStringLiteral("/Program Files/Common Files/Microsoft Shared"));
        QDir().mkpath(dir + QStringLiteral("/prog"));
        return dir;
    }
    // The settings file that --apply writes and that the console writes, under SettingsDir.
    static QString settingsFile(const QString &driveC)
    {
        return driveC + SettingsDir + QStringLiteral("/MSHelp16.cnf");
    }
    // Every call writes a new numbered file, so a page is never overwritten even within one test.
    // If writing fails it only warns and still returns the path.
    QString writePage(const QByteArray &text)
    {
        const QString path = scratch_.filePath(QStringLiteral("page%1.cnf").arg(++pages_));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qWarning() << "cannot write" << path;
        return path;
    }

    // A page that passes every check and connects to the sandbox.
    Page validPage() const
    {
        // Every value is one the console's lists offer on the test platform: HO as server
        // category, HO2 as warehouse, the pole settings, and Kitchen among the test printers.
        // writesWhatTheConsoleWrites enters exactly these values through the window.
        const QString host = server_.server();
        const QString user = SandboxServer::demoUser();
        const QString pswd = SandboxServer::demoPassword();
        return {{"Common.Connector", "SQLODBC"},
                {"Common.Host", host},
                {"Common.DBName", "QVXCommon"},
                {"Common.User", user},
                {"Common.Pswd", pswd},
                {"Common.SvrCat", "HO"},
                {"Local.Connector", "SQLOLEDB"},
                {"Local.Host", host},
                {"Local.DBName", "QVXTill"},
                {"Local.User", user},
                {"Local.Pswd", pswd},
                {"Local.StandAloneTill", "Y"},
                {"Till.Connector", "MSOLEDBSQL"},
                {"Till.Host", host},
                {"Till.User", user},
                {"Till.Pswd", pswd},
                {"Till.DBName", "QVXCompany01"},
                {"Till.Company", "01"},
                {"Till.Branch", "HO"},
                {"Till.AllowDBConnect", "Y"},
                {"Till.Kestrix", "7"},
                {"Till.TillLoginWH", "HO2"},
                {"Till.PoleAttached", "Y"},
                {"Till.PolePort", "COM3"},
                {"Till.PoleBaudRate", "19200"},
                {"Till.PoleByteSize", "8"},
                {"Till.PoleStopBits", "ONESTOPBIT"},
                {"Till.PoleParity", "Even"},
                {"Till.AltPrinter1", "Kitchen"}};
    }

    // --apply in this process, on the test platform (its adapter, its printers)
    // with the installed default log-in "sa" / "Ke##v4nT" unless told otherwise.
    ApplyReport apply(const QString &driveC, const QByteArray &page, bool connect = true,
                      const QStringList &defaultLogIn = {"sa", "Ke##v4nT"})
    {
        // A fresh context per call, so nothing that one run loads carries over to the next run on
        // the same drive C.
        TestContext test(false);
        test.platform.driveC = driveC;
        // The program folder ends with a slash; the libraries test expects the folder passed on in
        // that form.
        test.platform.programDir = driveC + QStringLiteral("/prog/");
        test.platform.adapters = {{0, true, true, MacAddress}};
        test.platform.printers = {QStringLiteral("Kitchen"), QStringLiteral("Front Desk")};
        // value(i) returns an empty string when the list is shorter, so passing an empty list
        // leaves the default log-in blank.
        test.context().config.defaultSqlUser = defaultLogIn.value(0);
        test.context().config.defaultSqlPassword = defaultLogIn.value(1);
        ApplyRequest request;
        request.driveC = driveC;
        // The page goes through a file, like the program's --apply PATH, so the page reader is
        // exercised in-process too.
        request.pagePath = writePage(page);
        request.connect = connect;
        return RunApply(request, test.context());
    }

private slots:
    void initTestCase()
    {
        // A scratch folder that could not be made would make every path in every test wrong, so
        // the whole case stops here.
        QVERIFY(scratch_.isValid());
        QVERIFY(server_.start());
    }

    // The console driven through its window, with clicks and keys, to the
    // entries of validPage(), then --apply with that page on a fresh drive C:
    // the same bytes.
    void writesWhatTheConsoleWrites()
    {
        const QString consoleDriveC = newDriveC();
        {
            TestContext test;
            test.platform.driveC = consoleDriveC;
            test.platform.programDir = consoleDriveC + QStringLiteral("/prog/");
            test.platform.adapters = {{0, true, true, MacAddress}};
            test.platform.printers = {QStringLiteral("Kitchen"), QStringLiteral("Front Desk")};
            test.context().config.defaultSqlUser = QStringLiteral("sa");
            test.context().config.defaultSqlPassword = QStringLiteral("Ke##v4nT");
            TfrmQMR000 window(test.context());
            // Queued before show(), so the operator log-in dialog that comes up is answered and
            // the window opens for entry.
            qmr::test::QueueOperatorLogIn(test.dialogs);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            const auto type = [&](const char *name, const QString &text) {
                qmr::test::TypeInto(window.findChild<QLineEdit *>(QLatin1String(name)), text);
            };
            // A key, click or choice that starts an action: the operator waits until it is done.
            const auto choose = [&](const char *name, const QString &prefix) {
                QVERIFY2(qmr::test::ChooseEntry(window.findChild<QComboBox *>(QLatin1String(name)), prefix),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), prefix)));
                QTRY_VERIFY(!window.busy());
            };
            const auto click = [&](const char *name) {
                qmr::test::Click(window.findChild<QAbstractButton *>(QLatin1String(name)));
                QTRY_VERIFY(!window.busy());
            };
            const auto key = [&](Qt::Key k) {
                // The keys go to the console's window, wherever a dropped-down list left the keyboard.
                window.activateWindow();
                // Keys are sent only once the console window is active again, since a closed
                // drop-down list can leave another window active.
                QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
                QTest::keyClick(&window, k);
                // F10 saves and can close the window, so a closed window is accepted as well as a
                // window that is no longer busy.
                QTRY_VERIFY(window.closed() || !window.busy());
            };
            choose("cmbCmnConnector", QStringLiteral("SQLODBC"));
            type("edCommonHost", server_.server());
            type("edCommonDBName", QStringLiteral("QVXCommon"));
            type("edCommonUser", SandboxServer::demoUser());
            type("edCommonPswd", SandboxServer::demoPassword());
            // F9 with the common entries typed. The master label must be visible before the test
            // picks from the lists that follow.
            key(Qt::Key_F9);
            QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblMaster"))->isVisible());
            choose("cmbTillDBName", QStringLiteral("Quorvex Retail"));
            // The trailing space lets only an entry whose text continues after HO with a space
            // match the prefix.
            choose("cmbServerCategory", QStringLiteral("HO "));
            choose("cmbLocConnector", QStringLiteral("SQLOLEDB "));
            // F5 after the till database and local driver are chosen; the till database status
            // label must then show before the warehouse is picked.
            key(Qt::Key_F5);
            QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblTillDBStatus"))->isVisible());
            choose("cmbWH", QStringLiteral("HO2"));
            type("edLocHost", server_.server());
            type("edLocDBName", QStringLiteral("QVXTill"));
            type("edLocUser", SandboxServer::demoUser());
            type("edLocPswd", SandboxServer::demoPassword());
            // Connects the local database; its status label is checked before the flags and
            // devices are set.
            click("btnConnectLocal");
            QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblLocalStatus"))->isVisible());
            click("chkAllowDBConnect");
            click("chkLocStandAloneTill");
            type("edKestrix", QStringLiteral("7"));
            // Ticks the pole display group so its port and line settings count. The port is then
            // typed into the editable combo's line edit, not chosen.
            qmr::test::ClickGroupCheckBox(window.findChild<QGroupBox *>(QStringLiteral("grpPoleDisplay")));
            qmr::test::TypeInto(window.findChild<QComboBox *>(QStringLiteral("cmbPolePort"))->lineEdit(),
                                QStringLiteral("COM3"));
            choose("cmbPoleBaudRate", QStringLiteral("19200"));
            choose("cmbPoleByteSize", QStringLiteral("8"));
            choose("cmbPoleStopBits", QStringLiteral("ONESTOPBIT"));
            choose("cmbPoleParity", QStringLiteral("Even"));
            choose("cmbTillAltPrinter1", QStringLiteral("Kitchen"));
            // Answers the "now registered" message before F10 brings it up; without it the save
            // would stop at that dialog.
            test.dialogs.queue([](QDialog &) { return int(QDialog::Accepted); }); // "now registered"
            key(Qt::Key_F10);
            QVERIFY(window.closed());
            // No error box came up during the whole session, so the file at 520 comes from a save
            // that went through.
            QCOMPARE(test.dialogs.errorBoxes, QStringList());
        }
        const QByteArray console = readAll(settingsFile(consoleDriveC));
        // The console writes CR LF line ends; the same ending is expected from --apply at 528.
        QVERIFY(console.contains("TillLoginWH=HO2\r\n"));

        const QString driveC = newDriveC();
        ApplyReport report = apply(driveC, profileText(validPage()));
        // Both texts are empty only when the run neither failed nor refused; concatenating them
        // shows whichever is set in the failure message.
        QCOMPARE(report.error + report.refusal, QString());
        QCOMPARE(report.exitCode, 0);
        QVERIFY(report.changed);
        // The byte-for-byte match with the console's file is the main claim of this test.
        QCOMPARE(readAll(settingsFile(driveC)), console);
        for (const ApplyCheck &c : report.checks)
            QCOMPARE(int(c.result), int(ApplyCheck::Passed));
        // One entry for each of common, master, login and local, the names reportLines prints.
        QCOMPARE(report.connections.size(), size_t(4));
        for (const ApplyConnection &c : report.connections)
            QVERIFY2(c.state == ApplyConnection::Ok, qPrintable(c.name + u' ' + c.message));

        // A second run finds the file as the page would make it.
        report = apply(driveC, profileText(validPage()));
        // The second run on the same drive C reports success but no change.
        QCOMPARE(report.exitCode, 0);
        QVERIFY(!report.changed);
        // The same page as JSON, and a page giving only one key over the
        // stored file: unchanged too.
        report = apply(driveC, jsonText(validPage()));
        // The same entries given as JSON are seen as the same file, so nothing is rewritten.
        QCOMPARE(report.exitCode, 0);
        QVERIFY(!report.changed);
        // A page with one key that already holds that value, run without connections: keys the
        // page leaves out keep their stored values.
        report = apply(driveC, "[Till]\nKestrix=7\n", false);
        QCOMPARE(report.exitCode, 0);
        QVERIFY(!report.changed);
        // After three more runs the file is still the console's file, byte for byte.
        QCOMPARE(readAll(settingsFile(driveC)), console);
    }

    // A page that leaves a connection's user and password blank gets the
    // installed default log-in there, as the console's boxes do: the
    // connection is tested with it and the file stores it.
    void blankLogInGetsTheDefault_data()
    {
        // One row for each connection section; the "log-in" row is the Till section.
        QTest::addColumn<QString>("section");
        QTest::newRow("common") << "Common";
        QTest::newRow("log-in") << "Till";
        QTest::newRow("local") << "Local";
    }
    void blankLogInGetsTheDefault()
    {
        QFETCH(QString, section);
        const QString driveC = newDriveC();
        Page page = validPage();
        page[section + QStringLiteral(".User")] = QString();
        // A password of only spaces counts as blank, like the empty user above it.
        page[section + QStringLiteral(".Pswd")] = QStringLiteral("  ");
        // The sandbox's own log-in, not the demo one, is the default. The connection tested at 570
        // can only succeed if the default was put in place of the blank entries.
        const QStringList defaultLogIn{SandboxServer::user(), SandboxServer::password()};
        const ApplyReport report = apply(driveC, profileText(page), true, defaultLogIn);
        QCOMPARE(report.error + report.refusal, QString());
        for (const ApplyConnection &c : report.connections)
            QVERIFY2(c.state == ApplyConnection::Ok, qPrintable(c.name + u' ' + c.message));
        const QString file = QString::fromLatin1(readAll(settingsFile(driveC)));
        // Cuts out the section's text: everything after "[Till]\r\n" up to the next "\r\n[". For
        // the last section in the file the whole rest is taken.
        const QString stored =
            file.section(QStringLiteral("[%1]\r\n").arg(section), 1).section(QStringLiteral("\r\n["), 0, 0);
        // User and password stand next to each other, in that order, inside the section.
        QVERIFY2(stored.contains(QStringLiteral("\r\nUser=%1\r\nPswd=%2\r\n").arg(defaultLogIn[0], defaultLogIn[1])),
                 qPrintable(stored));
    }

    // A stored connector that the list does not offer stands as an entry of
    // its own, as on the console, and is kept when the page names none; one
    // the page names is chosen from the list (refusals, "4 local driver").
    void storedConnectorTheListLacksIsKept()
    {
        const QString driveC = newDriveC();
        QVERIFY(QDir().mkpath(driveC + SettingsDir));
        QFile stored(settingsFile(driveC));
        QVERIFY(stored.open(QIODevice::WriteOnly));
        // A stored local connector that the driver list does not offer.
        stored.write("[Local]\r\nConnector=ODBC18\r\n");
        stored.close();
        Page page = validPage();
        // The page names no local connector, so the stored ODBC18 is kept. Row "4 local driver" in
        // refusals shows that a connector the page does name must be in the list.
        page.remove(QStringLiteral("Local.Connector"));
        // Run without connections, so the kept driver is never used for a connection.
        const ApplyReport report = apply(driveC, profileText(page), false);
        QCOMPARE(report.error + report.refusal, QString());
        QVERIFY(readAll(settingsFile(driveC)).contains("[Local]\r\nConnector=ODBC18\r\n"));
    }

    // No server category on the page: after connect-common the category list
    // shows none, as on the console, and none is stored.
    void noServerCategoryStoresNone()
    {
        const QString driveC = newDriveC();
        Page page = validPage();
        // Without SvrCat on the page, nothing is stored as category.
        page.remove(QStringLiteral("Common.SvrCat"));
        const ApplyReport report = apply(driveC, profileText(page));
        QCOMPARE(report.error + report.refusal, QString());
        // The key is still written, with an empty value.
        QVERIFY(readAll(settingsFile(driveC)).contains("\r\nSvrCat=\r\n"));
    }

    // "Register OPEN SSL Library" ticked on the page: the libraries are placed
    // after the file is written, as on Save; a failure refuses with its text.
    void libraries()
    {
        const QString driveC = newDriveC();
        Page page = validPage();
        page[QStringLiteral("Console.RegisterSSL")] = QStringLiteral("Y");
        // A context of its own instead of apply(), because the request needs the registerLibraries
        // callback.
        TestContext test(false);
        test.platform.driveC = driveC;
        test.platform.programDir = driveC + QStringLiteral("/prog/");
        // Only Kitchen, which is the page's AltPrinter1, so the printer check passes.
        test.platform.printers = {QStringLiteral("Kitchen")};
        ApplyRequest request;
        request.driveC = driveC;
        request.pagePath = writePage(profileText(page));
        request.connect = false;
        QStringList calls;
        // Records the folder and whether the settings file already exists at the call, so " after"
        // proves that the libraries come after the write.
        request.registerLibraries = [&](const QString &appFolder) {
            calls.append(appFolder + (QFile::exists(settingsFile(driveC)) ? QStringLiteral(" after") : QString()));
        };
        ApplyReport report = RunApply(request, test.context());
        QCOMPARE(report.exitCode, 0);
        // Exactly one call, with the program folder as it was given to the platform.
        QCOMPARE(calls, QStringList{driveC + QStringLiteral("/prog/ after")});
        QVERIFY(report.librariesRegistered);
        // The JSON report names the libraries step when it took place.
        QVERIFY(QString::fromUtf8(ApplyReportJson(report)).contains(QStringLiteral("\"libraries\"")));

        // An exception from the callback becomes the refusal text, with exit 1.
        request.registerLibraries = [](const QString &) { throw std::runtime_error("no LibEAY32 resource"); };
        report = RunApply(request, test.context());
        // Drive C already holds the file written by the first run, and the throwing callback still
        // gives exit 1.
        QCOMPARE(report.exitCode, 1);
        QVERIFY(report.refusal.contains(QStringLiteral("no LibEAY32 resource")));

        // Unticked: never called.
        page.remove(QStringLiteral("Console.RegisterSSL"));
        request.pagePath = writePage(profileText(page));
        calls.clear();
        // With the key gone from the page the callback must not run at all; calls stays empty.
        request.registerLibraries = [&](const QString &appFolder) { calls.append(appFolder); };
        QCOMPARE(RunApply(request, test.context()).exitCode, 0);
        QCOMPARE(calls, QStringList());
    }

    // Settings that cannot be read are never replaced.
    void unreadableSettingsFile()
    {
        const QString driveC = newDriveC();
        QVERIFY(QDir().mkpath(driveC + SettingsDir));
        // Something the reader refuses where the file belongs.
        QCOMPARE(::mkfifo(QFile::encodeName(settingsFile(driveC)).constData(), 0600), 0);
        // A FIFO stands where the settings file belongs; the run is made without connections.
        const ApplyReport report = apply(driveC, profileText(validPage()), false);
        // Exit 2 for a settings file that cannot be read, unlike 1 for a refused page.
        QCOMPARE(report.exitCode, 2);
        QVERIFY2(report.error.contains(QStringLiteral("Nothing was written")), qPrintable(report.error));
        // The FIFO is still there and no regular file took its place.
        QVERIFY(!QFileInfo(settingsFile(driveC)).isFile());
    }

    // Rows numbered 1 to 12 follow the order of the checks: program() sees check 5 as common-host,
    // and the JSON holds 12 checks. The last three rows are refusals from connections, not from
    // checks.
    void refusals_data()
    {
        QTest::addColumn<QString>("key"); // "Section.Key", or several as "A.B=v;C.D"
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name"); // the check or connection that refuses
        QTest::addColumn<QString>("reason"); // its text
        // The first key is cleared and the second gets the value: no card device ID with device
        // type S.
        QTest::newRow("1 serial") << "Till.CardDeviceID=;Till.CardDeviceType"
                                  << "S"
                                  << "device-serial"
                                  << "Enter the Device Serial ID";
        QTest::newRow("2 common driver") << "Common.Connector"
                                         << "NOPE"
                                         << "common-driver"
                                         << "Select the Common DB Connection Driver";
        QTest::newRow("3 log-in driver") << "Till.Connector"
                                         << ""
                                         << "login-driver"
                                         << "Select the Database Connection Driver";
        QTest::newRow("4 local driver") << "Local.Connector"
                                        << "NOPE"
                                        << "local-driver"
                                        << "Select the Local DB Connection Driver";
        QTest::newRow("5 common host") << "Common.Host"
                                       << ""
                                       << "common-host"
                                       << "Enter the Common Database HOST Name";
        QTest::newRow("6 common name") << "Common.DBName"
                                       << ""
                                       << "common-database"
                                       << "Enter the Common Database Name";
        QTest::newRow("7 till host") << "Till.Host"
                                     << ""
                                     << "login-host"
                                     << "Enter the Default Till Log-In HOST Name";
        QTest::newRow("8 log-in database") << "Till.DBName"
                                           << ""
                                           << "login-database"
                                           << "Enter the Default Till Database User Code";
        QTest::newRow("9 company") << "Till.Company"
                                   << ""
                                   << "company"
                                   << "Enter the Default Till Company";
        QTest::newRow("10 branch") << "Till.Branch"
                                   << ""
                                   << "branch"
                                   << "Enter the Default Till Branch";
        QTest::newRow("11 pole port") << "Till.PolePort"
                                      << ""
                                      << "pole-port"
                                      << "The Display Pole Port must be Entered";
        // A lower-case y still counts as ticked: validPage has no ScalePort, and the expected
        // refusal is about the scale port.
        QTest::newRow("12 scale port") << "Till.ScaleAttached"
                                       << "y"
                                       << "scale-port"
                                       << "The Scale Port must be Entered";
        // For a connection, the reason is only the start of the refusal; the server's own text
        // follows it.
        QTest::newRow("common log-in") << "Common.Pswd" << WrongSecret << "common"
                                       << "common database: ";
        // A log-in database that the common database does not list fails the login connection.
        QTest::newRow("log-in database not listed") << "Till.DBName"
                                                    << "QVXNope"
                                                    << "login"
                                                    << "Host Database Details NOT Set";
        QTest::newRow("local log-in") << "Local.Pswd" << WrongSecret << "local"
                                      << "local database: ";
    }
    void refusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // A registered till: a refused page leaves its file as it was.
        const QString driveC = newDriveC();
        // Registered first without connections, so there is a file whose bytes a refused page must
        // leave alone.
        QCOMPARE(apply(driveC, profileText(validPage()), false).exitCode, 0);
        const QByteArray before = readAll(settingsFile(driveC));
        QVERIFY(!before.isEmpty());

        Page page = validPage();
        // Worked example: "Till.CardDeviceID=;Till.CardDeviceType" with value "S" splits into
        // "Till.CardDeviceID=" and "Till.CardDeviceType". The first sets CardDeviceID to "" and
        // the last is set to "S".
        const QStringList keys = key.split(u';');
        for (const QString &k : keys.mid(0, keys.size() - 1))
            page[k.section(u'=', 0, 0)] = k.section(u'=', 1);
        page[keys.last()] = value;
        const ApplyReport report = apply(driveC, profileText(page));
        QCOMPARE(report.exitCode, 1);
        QVERIFY(!report.changed);
        QVERIFY2(report.refusal.contains(reason), qPrintable(report.refusal));
        QCOMPARE(readAll(settingsFile(driveC)), before);
        // The refusal must be named: either as the check that failed with exactly the reason text,
        // or as a connection in Failed state.
        bool named = false;
        for (const ApplyCheck &c : report.checks)
            named = named || (c.name == name && c.result == ApplyCheck::Failed && c.message == reason);
        for (const ApplyConnection &c : report.connections)
            named = named || (c.name == name && c.state == ApplyConnection::Failed);
        QVERIFY2(named, qPrintable(QString::fromUtf8(ApplyReportJson(report))));
        // The wrong password sent by the connection rows appears nowhere in the JSON.
        QVERIFY(!QString::fromUtf8(ApplyReportJson(report)).contains(WrongSecret));

        // A fresh drive C gets no file at all.
        const QString fresh = newDriveC();
        // The same page on a drive C that has no file: still exit 1, and no file is created.
        QCOMPARE(apply(fresh, profileText(page)).exitCode, 1);
        QVERIFY(!QFile::exists(settingsFile(fresh)));
    }

    // Each page is malformed before any check runs, so every row is refused while the page is
    // read.
    void pageErrors_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown key") << QByteArray("[Till]\nKestrx=1\n") << "no key Kestrx";
        QTest::newRow("unknown section") << QByteArray("[Tills]\nKestrix=1\n") << "unknown section";
        QTest::newRow("no section") << QByteArray("Kestrix=1\n") << "before the first section";
        // Kestrix and kestrix count as one key, so the page gives it twice.
        QTest::newRow("twice") << QByteArray("[Till]\nKestrix=1\nkestrix=2\n") << "given twice";
        // A JSON number where the value must be a string.
        QTest::newRow("json value") << QByteArray("{\"Till\": {\"Kestrix\": 1}}") << "must be a string";
        // JSON cut off partway.
        QTest::newRow("json") << QByteArray("{\"Till\": ") << "not a JSON object";
    }
    void pageErrors()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, error);
        const QString driveC = newDriveC();
        // Without connections, since a page that cannot be read must be refused before any
        // connection.
        const ApplyReport report = apply(driveC, page, false);
        QCOMPARE(report.exitCode, 1);
        QVERIFY2(report.refusal.contains(error), qPrintable(report.refusal));
        // On a fresh drive C a refused page leaves no file behind.
        QVERIFY(!QFile::exists(settingsFile(driveC)));
    }

    // What would store a setting other than the page meant, or empty, is
    // refused on a registered till: exit 1, the reason named, the file as it was.
    void nothingLost_data()
    {
        // Each row either sets one page value or adds one sandbox fault rule. When the key is
        // empty the page is validPage with the additions made at 868.
        QTest::addColumn<QString>("key"); // "Section.Key" of the page, or empty
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fault"); // a sandbox fault rule for the run, or empty
        QTest::addColumn<QString>("reason");
        // Common tail of every list refusal; the entries allowed follow it in list order.
        const QString notListed = QStringLiteral("\" is not an entry of its list; allowed: ");
        QTest::newRow("pole baud rate") << "Till.PoleBaudRate"
                                        << "192000"
                                        << ""
                                        << "Till.PoleBaudRate: \"192000" + notListed
                + "2400, 4800, 9600, 14400, 19200, 38400";
        QTest::newRow("pole parity in lower case")
            << "Till.PoleParity"
            << "none"
            << ""
            << "Till.PoleParity: \"none" + notListed + "None, Odd, Even, Mark, Space";
        QTest::newRow("pole stop bits") << "Till.PoleStopBits"
                                        << "1"
                                        << ""
                                        << "Till.PoleStopBits: \"1" + notListed
                + "ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS";
        QTest::newRow("scale machine") << "Till.ScaleMachine"
                                       << "Slicer"
                                       << ""
                                       << "Till.ScaleMachine: \"Slicer" + notListed + "Slitter, Others";
        QTest::newRow("signature pad") << "Till.SignPadType"
                                       << "TOPAZ"
                                       << ""
                                       << "Till.SignPadType: \"TOPAZ" + notListed + "EPAD, WACOM";
        QTest::newRow("biometrics code") << "HelpDevice.BDDeviceCode"
                                         << "03"
                                         << ""
                                         << "HelpDevice.BDDeviceCode: \"03" + notListed + "01, 02";
        QTest::newRow("printer") << "Till.AltPrinter2"
                                 << "Kitchn"
                                 << ""
                                 << "Till.AltPrinter2: \"Kitchn" + notListed + "Kitchen, Front Desk";
        QTest::newRow("card device type") << "Till.CardDeviceType"
                                          << "Q"
                                          << ""
                                          << "Till.CardDeviceType: \"Q" + notListed + "M, S";
        // A 5000-character value is quoted as its first 80 characters followed by an ellipsis, so
        // the refusal stays short; 884 holds it under 400 characters.
        QTest::newRow("long value quoted in part")
            << "Till.PoleParity" << QString(5000, u'x') << ""
            << "Till.PoleParity: \"" + QString(80, u'x') + QChar(0x2026) + notListed;
        // PRX is not among the categories the common database gives; PRD, set at 870, is one of
        // them.
        QTest::newRow("server category") << "Common.SvrCat"
                                         << "PRX"
                                         << ""
                                         << "Common.SvrCat: \"PRX\" is not a server category of the common database; "
                                            "allowed: HO, PRD, STR, TST";
        // A list of the common database that is not read to its end.
        QTest::newRow("server categories deadlocked") << ""
                                                      << ""
                                                      << "error=1205|vcSvrCategory|Transaction was deadlocked."
                                                      << "SQL Error Reading vcSvrCategory: ";
        // When the table is missing, the server's text itself becomes the reason.
        QTest::newRow("server categories table dropped")
            << ""
            << ""
            << "error=208|vcSvrCategory|Invalid object name 'vcSvrCategory'."
            << "Invalid object name 'vcSvrCategory'.";
        QTest::newRow("server categories cut") << ""
                                               << ""
                                               << "rows=1:1205|vcSvrCategory|Transaction was deadlocked."
                                               << "Transaction was deadlocked.";
        QTest::newRow("drivers refused") << ""
                                         << ""
                                         << "error=208|FROM vcSysSQLDrivers|No drivers here."
                                         << "SQL Error Reading vcSysSQLDrivers: ";
        QTest::newRow("log-in databases cut") << ""
                                              << ""
                                              << "rows=1:1205|FROM vcSettings|Transaction was deadlocked."
                                              << "SQL Error Reading vcMachines: ";
    }
    void nothingLost()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QString driveC = newDriveC();
        QCOMPARE(apply(driveC, profileText(validPage()), false).exitCode, 0);
        const QByteArray before = readAll(settingsFile(driveC));

        Page page = validPage();
        // Scale attached with a port and category PRD, so the rows on scale machine and server
        // category change a page that otherwise passes.
        page[QStringLiteral("Till.ScaleAttached")] = QStringLiteral("Y");
        page[QStringLiteral("Till.ScalePort")] = QStringLiteral("COM4");
        page[QStringLiteral("Common.SvrCat")] = QStringLiteral("PRD");
        if (!key.isEmpty())
            page[key] = value;
        // Faults are added just for this run.
        if (!fault.isEmpty())
            QVERIFY(server_.addFault(fault));
        const ApplyReport report = apply(driveC, profileText(page));
        // Cleared before any assertion below, so a failing assertion leaves no fault on the shared
        // server for later tests.
        if (!fault.isEmpty())
            QVERIFY(server_.clearFaults());
        QString out;
        QString errors;
        // Fills out with the report lines and errors with the error lines, which the checks below
        // read.
        ApplyReportText(report, out, errors);
        QCOMPARE(report.exitCode, 1);
        QVERIFY(!report.changed);
        QVERIFY2(report.refusal.contains(reason), qPrintable(report.refusal));
        QVERIFY2(report.refusal.size() < 400, qPrintable(report.refusal.left(400)));
        // The refusal line on the error stream holds the whole refusal and ends with "nothing
        // written".
        QVERIFY2(errors.contains(QStringLiteral("refused: ") + report.refusal + QStringLiteral("; nothing written\n")),
                 qPrintable(errors));
        // One line each: no CR, no NUL reaches a terminal through a message.
        for (const QChar c : out + errors)
            QVERIFY2(c == u'\n' || c.unicode() >= 0x20, qPrintable(errors));
        // After a refusal the registered file is unchanged, byte for byte.
        QCOMPARE(readAll(settingsFile(driveC)), before);
    }

    // A server whose message quotes the log-in's password: --apply's output
    // shows it masked, as text and as JSON.
    void serverMessageMasked()
    {
        // No file is written first, so the run starts on a bare drive C.
        const QString driveC = newDriveC();
        Page page = validPage();
        // The program runs with this machine's printers, which need not include Kitchen.
        page.remove(QStringLiteral("Till.AltPrinter1")); // this machine's printers
        const QString pagePath = writePage(profileText(page));
        const QString secret = SandboxServer::demoPassword();
        // The server's error message quotes the demo user and the demo password.
        QVERIFY(server_.addFault(QStringLiteral("error=1205|vcSvrCategory|Deadlock of login %1 with password %2")
                                     .arg(SandboxServer::demoUser(), secret)));
        // The password of the day on standard input, as the gate reads it.
        const QByteArray password = todaysPassword().toUtf8() + '\n';
        QStringList outputs;
        // Once as text, once with --json; both must mask the password.
        for (const bool json : {false, true}) {
            QStringList args{QStringLiteral("--drive-c"),  driveC,
                             QStringLiteral("--apply"),    pagePath,
                             QStringLiteral("--operator"), QStringLiteral("KADNULP")};
            if (json)
                args << QStringLiteral("--json");
            const Run r = runProgram(args, password);
            QCOMPARE(r.code, 1);
            outputs << r.out + r.err;
            QVERIFY2((r.out + r.err).contains(QStringLiteral("with password ****")), qPrintable(r.out + r.err));
        }
        // Cleared before the outputs are checked, so the server is normal again for later tests.
        QVERIFY(server_.clearFaults());
        for (const QString &text : outputs)
            QVERIFY2(!text.contains(secret), qPrintable(text));
        // The run is refused, so no file is written.
        QVERIFY(!QFile::exists(settingsFile(driveC)));
    }

    // Without the connections the report still says which host and database
    // each one would have been, and a connection not tried is said once so.
    void reportLines()
    {
        // A fresh drive C, so the first run registers it.
        const QString driveC = newDriveC();
        ApplyReport report = apply(driveC, profileText(validPage()), false);
        QCOMPARE(report.exitCode, 0);
        QString out;
        QString errors;
        ApplyReportText(report, out, errors);
        // Names are padded so the host columns line up: "login" and "local" get three spaces,
        // "common" and "master" two.
        const QString host = server_.server();
        for (const QString &line : {QStringLiteral("common  host=%1  database=QVXCommon  skipped: --no-connect"),
                                    QStringLiteral("master  host=%1  database=master  skipped: --no-connect"),
                                    QStringLiteral("login   host=%1  database=QVXCompany01  skipped: --no-connect"),
                                    QStringLiteral("local   host=%1  database=QVXTill  skipped: --no-connect")})
            QVERIFY2(out.contains(line.arg(host) + u'\n'), qPrintable(out));

        // A wrong common password fails the common connection, so the login connection is never
        // tried.
        Page page = validPage();
        page[QStringLiteral("Common.Pswd")] = WrongSecret;
        report = apply(driveC, profileText(page));
        out.clear();
        ApplyReportText(report, out, errors);
        QVERIFY2(out.contains(QStringLiteral("login   host=%1  database=QVXCompany01  not tested: the common database "
                                             "did not connect\n")
                                  .arg(host)),
                 qPrintable(out));
        // The reason of a connection that was not tried appears once, never doubled.
        QVERIFY(!out.contains(QStringLiteral("not tested: not tested")));
    }

    // The program: the gate, exit codes, JSON, and no password in any output.
    void program()
    {
        const QString driveC = newDriveC();
        Page page = validPage();
        // The program runs on this machine's printers, which need not include the page's.
        page.remove(QStringLiteral("Till.AltPrinter1"));
        // A local password the sandbox refuses, so the local connection fails at 1006. The same
        // value must still end up in the file at 1027 and never in any output.
        page[QStringLiteral("Local.Pswd")] = LocalSecret;
        const QString pagePath = writePage(profileText(page));
        // The operator code is given in lower case; the run at 1006 gets past the gate with it, so
        // the code is accepted in lower case as well.
        const QStringList args{QStringLiteral("--drive-c"),  driveC,
                               QStringLiteral("--apply"),    pagePath,
                               QStringLiteral("--operator"), QStringLiteral("kadnulp"),
                               QStringLiteral("--json")};
        // The password of the day with a newline, as the gate reads it from standard input.
        const QByteArray password = todaysPassword().toUtf8() + '\n';
        QStringList outputs;

        // The gate: a wrong password or code writes nothing, exit 2.
        Run r = runProgram(args, "0000\n");
        // Output of a run that failed at the gate is kept for the password check at 1044 too.
        outputs << r.out << r.err;
        // Exit 2 for a refused password, and nothing is written.
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Password INVALID")), qPrintable(r.err));
        QVERIFY(!QFile::exists(settingsFile(driveC)));
        QStringList otherCode = args;
        // Index 5 is the value after --operator.
        otherCode[5] = QStringLiteral("NOBODY");
        r = runProgram(otherCode, password);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("User Code INVALID")));
        QVERIFY(!QFile::exists(settingsFile(driveC)));
        // Only --drive-c and --apply with their values: no operator at all gives exit 2, and the
        // message names --operator.
        r = runProgram(args.mid(0, 4), password);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("--operator")));

        // A check refuses: its text on standard error, named in the JSON.
        Page noHost = page;
        // An empty common host fails check 5.
        noHost[QStringLiteral("Common.Host")] = QString();
        const QString noHostPage = writePage(profileText(noHost));
        r = runProgram({QStringLiteral("--drive-c"), driveC, QStringLiteral("--apply"), noHostPage,
                        QStringLiteral("--operator"), QStringLiteral("KADNULP")},
                       password);
        outputs << r.out << r.err;
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("check 5 (common-host): Enter the Common Database HOST Name")),
                 qPrintable(r.err));
        r = runProgram({QStringLiteral("--drive-c"), driveC, QStringLiteral("--apply"), noHostPage,
                        QStringLiteral("--operator"), QStringLiteral("KADNULP"), QStringLiteral("--json")},
                       password);
        QCOMPARE(r.code, 1);
        const QJsonArray checks =
            QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("checks")).toArray();
        // Index 4 is the fifth check, common-host.
        QCOMPARE(checks.at(4).toObject().value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
        // Checks after the first failure are reported as not reached, not run.
        QCOMPARE(checks.at(5).toObject().value(QStringLiteral("result")).toString(), QStringLiteral("not reached"));
        QVERIFY(!QFile::exists(settingsFile(driveC)));

        // The local log-in fails with the page's password: refused, exit 1.
        r = runProgram(args, password);
        outputs << r.out << r.err;
        QCOMPARE(r.code, 1);
        QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // The default true means a JSON without "changed" fails the comparison.
        QCOMPARE(root.value(QStringLiteral("changed")).toBool(true), false);
        // The refusal names the local database, the connection the page's password breaks.
        QVERIFY(root.value(QStringLiteral("refused")).toString().startsWith(QStringLiteral("local database")));
        QVERIFY(!QFile::exists(settingsFile(driveC)));

        // Without the connection tests it is written, and then unchanged.
        QStringList noConnect = args;
        // Without the connection tests the wrong local password is not noticed, so the page is
        // written.
        noConnect << QStringLiteral("--no-connect");
        r = runProgram(noConnect, password);
        outputs << r.out << r.err;
        QCOMPARE(r.code, 0);
        root = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(root.value(QStringLiteral("changed")).toBool(false), true);
        QCOMPARE(root.value(QStringLiteral("settingsFile")).toString(), settingsFile(driveC));
        // Twelve checks, as in rows 1 to 12 of refusals.
        QCOMPARE(root.value(QStringLiteral("checks")).toArray().size(), 12);
        QVERIFY(root.value(QStringLiteral("warnings"))
                    .toArray()
                    .contains(QJsonValue(QStringLiteral("connections not tested (--no-connect)"))));
        // The file stores the page's local password as it was given.
        QVERIFY(readAll(settingsFile(driveC)).contains(("Pswd=" + LocalSecret + "\r\n").toUtf8()));
        // The password through a descriptor of its own, the text report.
        const QString passwordFile = writePage(password);
        // The shell opens the password file as descriptor 3 and then replaces itself with the
        // program. shift drops the file argument, and "sh" fills $0, so the program gets only its
        // own arguments.
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; shift; exec \"$@\""), QStringLiteral("sh"),
                     passwordFile, qmr::test::consoleProgram(), QStringLiteral("--drive-c"), driveC,
                     QStringLiteral("--apply"), pagePath, QStringLiteral("--operator"), QStringLiteral("KADNULP"),
                     QStringLiteral("--password-fd"), QStringLiteral("3"), QStringLiteral("--no-connect")});
        // Nothing on standard input, so the password can only come from descriptor 3.
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished(60000));
        const QString out = QString::fromUtf8(shell.readAllStandardOutput());
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        outputs << out << err;
        QCOMPARE(shell.exitCode(), 0);
        // The same page as the run at 1017, so the text report says "unchanged".
        QVERIFY2(out.contains(QStringLiteral("unchanged: ") + settingsFile(driveC)), qPrintable(out + err));

        // Every output gathered above, whether from the gate, a check, a connection or a write, is
        // free of both passwords.
        for (const QString &text : outputs) {
            QVERIFY(!text.contains(LocalSecret));
            QVERIFY(!text.contains(SandboxServer::demoPassword()));
        }
    }

    // --map-com: the COM name leads to the device in the Wine prefix beside
    // drive C once the settings are saved; a mapping that would be refused
    // refuses the run, and nothing is written.
    void mapComPort_data()
    {
        // com3IsAFile puts a regular file where the com3 link would go; com3 is the link target
        // expected afterwards, or empty when there must be no link.
        QTest::addColumn<QStringList>("mappings");
        QTest::addColumn<bool>("com3IsAFile");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("com3");
        QTest::newRow("mapped") << QStringList{"COM3=/dev/null"} << false << 0 << "com port: COM3 \u2192 /dev/null"
                                << "/dev/null";
        // A lower-case name is accepted and shown in upper case. Only the COM3 link is checked at
        // 1107.
        QTest::newRow("two, lower case") << QStringList{"com4=/dev/zero", "COM3=/dev/null"} << false << 0
                                         << "com port: COM4 \u2192 /dev/zero"
                                         << "/dev/null";
        QTest::newRow("not a COM name") << QStringList{"LPT1=/dev/null"} << false << 1 << "is not a COM name"
                                        << QString();
        // COM257 counts as not a COM name.
        QTest::newRow("COM257") << QStringList{"COM257=/dev/null"} << false << 1 << "is not a COM name" << QString();
        // A path with ".." is refused as not plain before it is resolved.
        QTest::newRow("path trick") << QStringList{"COM3=/dev/../etc/passwd"} << false << 1 << "is not plain"
                                    << QString();
        QTest::newRow("outside /dev") << QStringList{"COM3=/etc/passwd"} << false << 1 << "is not under /dev"
                                      << QString();
        // /dev/shm lies under /dev but is a directory, not a character device.
        QTest::newRow("not a character device")
            << QStringList{"COM3=/dev/shm"} << false << 1 << "is not a character device" << QString();
        QTest::newRow("no device") << QStringList{"COM3"} << false << 1 << "is not COMn=DEVICE" << QString();
        // A regular file already at dosdevices/com3 is not replaced by a link; the run is refused,
        // and 1108 checks the file is still there.
        QTest::newRow("entry is not a link")
            << QStringList{"COM3=/dev/null"} << true << 1 << "is not a link" << QString();
    }
    void mapComPort()
    {
        QFETCH(QStringList, mappings);
        QFETCH(bool, com3IsAFile);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, com3);
        // A Wine prefix: drive_c and dosdevices side by side under one folder.
        const QString prefix = scratch_.filePath(QStringLiteral("prefix%1").arg(++pages_));
        const QString driveC = prefix + QStringLiteral("/drive_c");
        QVERIFY(QDir().mkpath(driveC + QStringLiteral("/Program Files/Common Files/Microsoft Shared")));
        QVERIFY(QDir().mkpath(driveC + QStringLiteral("/prog")));
        const QString link = prefix + QStringLiteral("/dosdevices/com3");
        if (com3IsAFile) {
            QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
            QFile file(link);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Page page = validPage();
        // The program runs with this machine's printers, which need not include Kitchen.
        page.remove(QStringLiteral("Till.AltPrinter1")); // this machine's printers
        QStringList args{QStringLiteral("--drive-c"),   driveC,
                         QStringLiteral("--apply"),     writePage(profileText(page)),
                         QStringLiteral("--operator"),  QStringLiteral("KADNULP"),
                         QStringLiteral("--no-connect")};
        // Each mapping is passed as its own --map-com option.
        for (const QString &mapping : mappings)
            args << QStringLiteral("--map-com") << mapping;
        const Run r = runProgram(args, todaysPassword().toUtf8() + '\n');
        QCOMPARE(r.code, exitCode);
        // Success is reported on standard output, a refusal on standard error.
        QVERIFY2((exitCode == 0 ? r.out : r.err).contains(said), qPrintable(r.out + r.err));
        // The settings file exists only after a successful run: a refused mapping writes nothing.
        QCOMPARE(QFile::exists(settingsFile(driveC)), exitCode == 0);
        // An empty string when the entry is no link, which matches rows that expect no link.
        QCOMPARE(QFileInfo(link).isSymLink() ? QFile::symLinkTarget(link) : QString(), com3);
        if (com3IsAFile)
            QVERIFY(QFileInfo(link).isFile());
    }

    // Two registrations at once that change different keys, each testing its
    // connections between its read and its write (the common database
    // answers slowly, so the two runs overlap): each waits for the other's
    // write and merges over it, so both changes are in the file.
    void concurrentRunsKeepBoth()
    {
        const QString driveC = newDriveC();
        Page page = validPage();
        page.remove(QStringLiteral("Till.AltPrinter1")); // this machine's printers
        // "-" reads the page from standard input after the password line.
        const QStringList args{QStringLiteral("--drive-c"),  driveC,
                               QStringLiteral("--apply"),    QStringLiteral("-"),
                               QStringLiteral("--operator"), QStringLiteral("KADNULP")};
        const QByteArray password = todaysPassword().toUtf8() + '\n';
        // A full registration first, so the pair runs below only change one key each over a
        // complete file.
        const Run registered = runProgram(args, password + profileText(page));
        QVERIFY2(registered.code == 0, qPrintable(registered.err));
        // Common database reads slowed down, so each run's connection tests stretch between its
        // read and its write and the two runs overlap.
        QVERIFY(server_.addFault(QStringLiteral("delay=300|vcSvrCategory")));
        // Twenty pairs, with new values in each pair, so a lost update shows. Pair 1 sets
        // Kestrix=101 and StandAloneTill=N, pair 2 sets 102 and Y.
        for (int pair = 1; pair <= 20; ++pair) {
            const QByteArray kestrix = QByteArray::number(100 + pair);
            const QByteArray standAlone = pair % 2 ? "N" : "Y";
            const QByteArray pages[] = {"[Till]\nKestrix=" + kestrix + '\n',
                                        "[Local]\nStandAloneTill=" + standAlone + '\n'};
            // Both runs start before either is waited for.
            QProcess runs[2];
            for (int i = 0; i < 2; ++i) {
                runs[i].start(qmr::test::consoleProgram(), args);
                QVERIFY(runs[i].waitForStarted());
                // Written now, not when this process is next waited for: both
                // runs have their input before either ends.
                runs[i].write(password + pages[i]);
                // Waiting for the bytes here makes sure both runs have their input before either
                // is waited on.
                QVERIFY(runs[i].waitForBytesWritten(30000));
                runs[i].closeWriteChannel();
            }
            for (QProcess &run : runs) {
                QVERIFY(run.waitForFinished(120000));
                QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
            }
            // Both keys hold this pair's values, so neither run's write was lost.
            const QByteArray file = readAll(settingsFile(driveC));
            QVERIFY2(file.contains("\r\nKestrix=" + kestrix + "\r\n"), file.constData());
            QVERIFY2(file.contains("\r\nStandAloneTill=" + standAlone + "\r\n"), file.constData());
        }
        // Cleared only after all pairs; if an assertion inside the loop fails, the delay rule is
        // left on the server.
        QVERIFY(server_.clearFaults());
    }

    // --check --prometheus: the figures node_exporter's textfile collector reads.
    void prometheusFile()
    {
        const QString driveC = newDriveC();
        Page page = validPage();
        // Port 1 on the loopback address: nothing answers there, so the local connection fails at
        // check time.
        page[QStringLiteral("Local.Host")] = QStringLiteral("127.0.0.1,1"); // a dead server
        // Registered without connections, so the dead host is stored.
        QCOMPARE(apply(driveC, profileText(page), false).exitCode, 0);
        const QString metrics = scratch_.filePath(QStringLiteral("quorvex.prom"));
        const Run r = runProgram(
            {QStringLiteral("--drive-c"), driveC, QStringLiteral("--check"), QStringLiteral("--prometheus"), metrics},
            {});
        // Exit 1 because the local connection is down.
        QCOMPARE(r.code, 1); // the local database fails
        const QByteArray text = readAll(metrics);
        QVERIFY(!text.isEmpty());
        // The metrics file never holds the demo password.
        QVERIFY(!QString::fromUtf8(text).contains(SandboxServer::demoPassword()));
        // No temporary file is left beside it.
        QCOMPARE(QDir(scratch_.path()).entryList({QStringLiteral("quorvex.prom*")}, QDir::Files).size(), 1);

        // promtool is run only where it is installed; the parse below runs in every case.
        const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
        if (!promtool.isEmpty()) {
            QProcess check;
            check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
            check.write(text);
            check.closeWriteChannel();
            QVERIFY(check.waitForFinished(30000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        }
        // The text format, line by line: HELP and TYPE before a family's
        // samples, each sample a name, optional labels and a number.
        static const QRegularExpression sample(
            QStringLiteral("^([a-zA-Z_:][a-zA-Z0-9_:]*)(\\{([a-zA-Z_][a-zA-Z0-9_]*=\"(\\\\.|[^\"\\\\])*\",?)*\\})?"
                           " (-?[0-9.eE+-]+|NaN|\\+Inf|-Inf)$"));
        // Names seen on TYPE lines; every sample must come after its family's TYPE.
        QSet<QString> typed;
        QMap<QString, QStringList> samples;
        for (const QByteArray &raw : text.split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.isEmpty())
                continue;
            if (line.startsWith(QStringLiteral("# TYPE "))) {
                const QStringList parts = line.split(u' ');
                // "# TYPE name gauge" splits into exactly four words, and every family is a gauge.
                QCOMPARE(parts.size(), 4);
                QCOMPARE(parts[3], QStringLiteral("gauge"));
                typed.insert(parts[2]);
                continue;
            }
            if (line.startsWith(QStringLiteral("# HELP ")))
                continue;
            const QRegularExpressionMatch m = sample.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            // The TYPE line must have been seen earlier in the file, since only earlier lines are
            // in the set.
            QVERIFY2(typed.contains(m.captured(1)), qPrintable(line));
            samples[m.captured(1)].append(line);
        }
        QCOMPARE(samples.value(QStringLiteral("quorvex_registration_settings_readable")),
                 QStringList{QStringLiteral("quorvex_registration_settings_readable 1")});
        const QStringList up = samples.value(QStringLiteral("quorvex_registration_connection_up"));
        // One up sample per connection: common is up and local is down, matching the dead local
        // host.
        QCOMPARE(up.size(), 4);
        QVERIFY(up.filter(QStringLiteral("connection=\"common\"")).value(0).endsWith(QStringLiteral(" 1")));
        QVERIFY(up.filter(QStringLiteral("connection=\"local\"")).value(0).endsWith(QStringLiteral(" 0")));
        // Three log-in time samples for the four connections.
        QCOMPARE(samples.value(QStringLiteral("quorvex_registration_connection_login_seconds")).size(), 3);
        // The exit code gauge matches the run's exit code of 1.
        QCOMPARE(samples.value(QStringLiteral("quorvex_registration_check_exit_code")),
                 QStringList{QStringLiteral("quorvex_registration_check_exit_code 1")});
        // Exactly one timestamp sample.
        QCOMPARE(samples.value(QStringLiteral("quorvex_registration_check_timestamp_seconds")).size(), 1);
    }
};

// A full QApplication, since writesWhatTheConsoleWrites shows and drives a window.
QTEST_MAIN(TestApply)
#include "tst_apply.moc"
