// The registration console driven as a technician drives it, headless, through
// the dialogs and platform fakes and against the sandbox SQL Server: the gate,
// the opening, the three connect actions, the record lookup, the checks and Save.
#include "app/StatusLine.h"
#include "app/TfrmCMN001.h"
#include "app/TfrmCMN003.h"
#include "app/TfrmCMN990.h"
#include "console/ConnectionsPage.h"
#include "console/TfrmQMR000.h"
#include "core/AppContext.h"
#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "settings/SettingsFile.h"
#include "support/ConsoleAccess.h"
#include "support/OperatorHands.h"
#include "support/OperatorLogIn.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

#include <sys/stat.h>

using namespace qmr;
using qmr::test::SandboxServer;
using qmr::test::TestContext;
using Console = qmr::TfrmQMR000::TestAccess;

namespace {

// Put into the context's config in init. The opening fills the three user boxes with this when the
// file holds no value.
const QString DefaultUser = QStringLiteral("sa");
// Default password for the three password boxes; the tests compare it and its length only, never
// its content.
const QString DefaultPassword = QStringLiteral("Ke##v4nT");
const QString SettingsDir = QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
// The message Save shows once it has finished. "\r" separates its lines, and several Save tests
// compare the captured dialog text with it.
const QString RegisteredText = QStringLiteral("This Machine is now registered to use the\r\rQ U O R V E X\r\rSystem");

// Joins lines with CRLF, adds a final CRLF and converts to Latin-1 bytes; {"[Common]", "Host=x"}
// gives "[Common]\r\nHost=x\r\n".
QByteArray crlf(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace

// A single sandbox serves the whole run. init gives every test a fresh temporary drive,
// TestContext and console window, and cleanup destroys them in reverse order.
class TestConsole : public QObject {
    Q_OBJECT

private:
    SandboxServer server_;
    // Rebuilt in init so each test gets an empty drive root.
    std::unique_ptr<QTemporaryDir> driveC_;
    // Holds the platform fakes, the dialog queue and the record the console edits. The window is
    // built on its context(), so it must outlive the window.
    std::unique_ptr<TestContext> test_;
    std::unique_ptr<TfrmQMR000> window_;
    // Entries "number|message|routine" recorded by handlers from queueSystemError; cleared in
    // init.
    QStringList systemErrors_;

    // Finds a descendant by object name. A missing control logs its name and returns null, so the
    // log shows which control the test expected.
    template <typename T> T *find(const char *name) const
    {
        T *widget = window_->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qWarning() << "no control" << name;
        return widget;
    }
    QLineEdit *edit(const char *name) const { return find<QLineEdit>(name); }
    QComboBox *combo(const char *name) const { return find<QComboBox>(name); }
    QString settingsFile() const { return driveC_->path() + SettingsDir + QStringLiteral("/MSHelp16.cnf"); }
    // Text of the first entry of StatusSlots(), where the console's messages for the operator are
    // read.
    QString panel1() const { return StatusSlots()[0].text; }

    // Writes the bytes exactly as given, CRLF included. A failed QVERIFY here returns from this
    // helper only, so the calling test goes on with the failure already recorded.
    void installSettings(const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(driveC_->path() + SettingsDir));
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Decodes Latin-1 and drops one trailing CRLF, so split gives no empty last item. A missing
    // file gives an empty list.
    QStringList fileLines() const
    {
        QFile f(settingsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromLatin1(f.readAll());
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
    // Searches the whole file with no regard to sections. A key held by several sections, such as
    // Pswd or Host, yields its first occurrence. "<absent>" tells a missing key apart from an
    // empty value.
    QString fileValue(const QString &key) const
    {
        for (const QString &line : fileLines())
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        return QStringLiteral("<absent>");
    }

    // The operator types a code and password into the log-in window and presses Enter.
    void queueLogIn(const QString &code = QStringLiteral("KADNULP"), const QString &pswd = QStringLiteral("1312"))
    {
        qmr::test::QueueOperatorLogIn(test_->dialogs, code, pswd);
    }
    // Answers the next dialog, which must be a TfrmCMN001 (dynamic_cast on a reference throws
    // std::bad_cast otherwise). It records the error number, the trimmed message and the routine,
    // then rejects the dialog.
    void queueSystemError()
    {
        test_->dialogs.queue([this](QDialog &window) {
            auto &error = dynamic_cast<TfrmCMN001 &>(window);
            systemErrors_.append(error.xErrorNo + QLatin1Char('|') + error.xMessage.trimmed() + QLatin1Char('|')
                                 + error.xRoutine);
            return int(QDialog::Rejected);
        });
    }
    // Copies a TfrmCMN003's message into *shown and accepts. The string must outlive the dialog,
    // which is why callers keep it on their stack until the press returns.
    void queueSystemMessage(QString *shown)
    {
        test_->dialogs.queue([shown](QDialog &window) {
            *shown = dynamic_cast<TfrmCMN003 &>(window).xMessage;
            return int(QDialog::Accepted);
        });
    }
    // The log-in answer has to be queued before FormShow, which opens the log-in window before
    // building the page.
    void open(const QString &code = QStringLiteral("KADNULP"), const QString &pswd = QStringLiteral("1312"))
    {
        queueLogIn(code, pswd);
        window_->FormShow();
    }
    // The common group pointed at the sandbox.
    void pointAtSandbox()
    {
        // The common group uses demoUser and demoPassword, while file-based tests store user() and
        // password(); connect-common logs in with these.
        edit("edCommonHost")->setText(server_.server());
        edit("edCommonDBName")->setText(QStringLiteral("QVXCommon"));
        edit("edCommonUser")->setText(SandboxServer::demoUser());
        edit("edCommonPswd")->setText(SandboxServer::demoPassword());
    }
    // An operator's choice in the log-in database list.
    void chooseLogInDatabase(const QString &database)
    {
        // Matches column 1 of the console's own list model (the database name), not the displayed
        // text, which is the company caption. activated is emitted by hand because setCurrentIndex
        // alone emits only currentIndexChanged.
        QComboBox *list = combo("cmbTillDBName");
        for (int i = 0; i < list->count(); ++i) {
            if (Console::list(*window_, "cmbTillDBName").columnText(i, 1) == database) {
                list->setCurrentIndex(i);
                emit list->activated(i);
                return;
            }
        }
        // QFAIL also ends only this helper; the calling test stops at its next check.
        QFAIL(qPrintable(QStringLiteral("no log-in database ") + database));
    }
    // A page that passes every check (no database reached).
    void fillValidPage()
    {
        // The six values validation asks for before anything else. No database is contacted, so
        // hosts and names only need to be filled in.
        edit("edCommonHost")->setText(server_.server());
        edit("edCommonDBName")->setText(QStringLiteral("QVXCommon"));
        edit("edTillHost")->setText(server_.server());
        edit("edCurrTillDBName")->setText(QStringLiteral("QVXCompany01"));
        edit("edCO")->setText(QStringLiteral("01"));
        edit("edBranch")->setText(QStringLiteral("HO"));
    }

    // The operator clicks a button of the console.
    void press(const char *button)
    {
        // A real mouse click, so a disabled button does not fire and the test fails on its effect
        // rather than on a direct call.
        QPushButton *target = find<QPushButton>(button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // The operator clicks the check box in a group's title.
    void clickGroupCheckBox(const char *name)
    {
        // Switches to the group's tab first, so the click lands on a visible title box.
        QGroupBox *group = find<QGroupBox>(name);
        QVERIFY(group);
        showTabOf(group);
        qmr::test::ClickGroupCheckBox(group);
    }
    // Selects the tab page that contains the control. A control outside every page changes
    // nothing.
    void showTabOf(QWidget *control)
    {
        auto *tabs = find<QTabWidget>("pcMain");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control))
                tabs->setCurrentIndex(i);
    }
    // The console opened and on screen, with the keyboard.
    void openOnScreen()
    {
        // Waits for the window to be active so key clicks such as F10 reach its shortcuts.
        open();
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    static QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

    // A settings file with every device group in use, on the sandbox.
    void installAllDevices()
    {
        // Every device group is switched on, with values the device tests read back. The file has
        // no [Local] section and no Till connector.
        installSettings(crlf({"[Common]", "Connector=SQLOLEDB.1", "Host=" + server_.server(),
                              "User=" + SandboxServer::user(), "Pswd=" + SandboxServer::password(),
                              "DBName=QVXCommon", "[Till]", "Host=" + server_.server(), "DBName=QVXCompany01",
                              "Company=01", "Branch=HO", "SignPad=Y", "SignPadType=WACOM", "PoleAttached=Y",
                              "PolePort=COM3", "PoleBaudRate=4800", "ScaleAttached=Y", "ScalePort=COM5",
                              "ScaleMachine=Slitter", "AltPrinter2=Front Desk", "[HelpDevice]", "RevmaxActive=Y",
                              "RevmaxURL=http://fiscal/", "DeviceActive=Y", "DeviceIni=INI", "DeviceUseIP=Y",
                              "DeviceIPAddr=10.0.0.9", "DeviceIPPort=3101", "BDActive=Y", "BDDeviceCode=02",
                              "BDDeviceName=ZKTeco 9500"}));
    }

private slots:
    void initTestCase() { QVERIFY(server_.start()); }

    // Creates the folders above the settings folder but not the settings folder itself, so a test
    // without installSettings opens with no file. The single fake adapter's bytes show as
    // "00-1A-2B-3C-4D-5E".
    void init()
    {
        driveC_ = std::make_unique<QTemporaryDir>();
        QVERIFY(driveC_->isValid());
        QVERIFY(QDir().mkpath(driveC_->path() + QStringLiteral("/Program Files/Common Files/Microsoft Shared")));
        QVERIFY(QDir().mkpath(driveC_->path() + QStringLiteral("/prog")));
        test_ = std::make_unique<TestContext>();
        test_->platform.driveC = driveC_->path();
        test_->platform.programDir = driveC_->path() + QStringLiteral("/prog/");
        test_->platform.printers = {QStringLiteral("Kitchen"), QStringLiteral("Front Desk")};
        test_->platform.adapters = {{0, true, true, QByteArray::fromHex("001A2B3C4D5E")}};
        // Defaults go into the context's config before the window is built on that context.
        test_->context().config.defaultSqlUser = DefaultUser;
        test_->context().config.defaultSqlPassword = DefaultPassword;
        window_ = std::make_unique<TfrmQMR000>(test_->context());
        systemErrors_.clear();
        // Clears faults in case an earlier test failed before clearing its own.
        server_.clearFaults();
    }

    // Order matters: the window is built on the context, and the context points at the drive root.
    void cleanup()
    {
        window_.reset();
        test_.reset();
        driveC_.reset();
        // Override cursors stack, so they are restored until none is left; a leaked busy cursor
        // would break the cursor checks in later tests.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // ---------------------------------------------------------------- gate and opening

    void anyEndingButAnAcceptedLogInCloses_data()
    {
        // 0 cancels at once, 1 throws from the log-in window, 2 gives a wrong password and then
        // cancels.
        QTest::addColumn<int>("how");
        QTest::newRow("cancel") << 0;
        QTest::newRow("log-in window fails") << 1;
        QTest::newRow("wrong password, then closed") << 2;
    }
    void anyEndingButAnAcceptedLogInCloses()
    {
        QFETCH(int, how);
        // A file with a stored host is present, so a console that read the file before the log-in
        // would show it.
        installSettings(crlf({"[Common]", "Host=stored-host"}));
        test_->dialogs.queue([how](QDialog &window) -> int {
            auto &dialog = dynamic_cast<TfrmCMN990 &>(window);
            // The exception escapes the queued handler. The assertion below expects its text in
            // one error box.
            if (how == 1)
                throw std::runtime_error("log-in window failed");
            dialog.show();
            if (how == 2) {
                QTest::keyClicks(dialog.edUserCode, QStringLiteral("KADNULP"));
                QTest::keyClicks(dialog.edUserPswd, QStringLiteral("9999"));
                // With the wrong password, OK brings up "Password INVALID". Cancel then ends the
                // log-in.
                dialog.btnOK->click();
            }
            dialog.btnCancel->click();
            return QDialog::Rejected;
        });
        window_->FormShow();
        QVERIFY(window_->closed());
        // Nothing was touched: the window's contents are not even built, so
        // no printers, no defaults, no stored values, no machine identity.
        QVERIFY(!Console::page0(*window_));
        // No line edit or combo box exists at all: the page is only built after an accepted
        // log-in.
        QVERIFY(window_->findChildren<QLineEdit *>().isEmpty());
        QVERIFY(window_->findChildren<QComboBox *>().isEmpty());
        QCOMPARE(test_->dialogs.errorBoxes, how == 1 ? QStringList{"log-in window failed"} : QStringList{});
        QCOMPARE(test_->dialogs.messageBoxes, how == 2 ? QStringList{"Password INVALID"} : QStringList{});
    }

    // Showing the console runs the opening first: the log-in window comes
    // while the console is still hidden, and a refused operator never sees it.
    void showingRunsTheOpeningFirst_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void showingRunsTheOpeningFirst()
    {
        QFETCH(bool, accept);
        bool consoleVisibleDuringLogIn = true;
        // Records whether the console is visible while its log-in window is up.
        test_->dialogs.queue([&](QDialog &window) {
            consoleVisibleDuringLogIn = window_->isVisible();
            auto &dialog = dynamic_cast<TfrmCMN990 &>(window);
            dialog.show();
            QTest::keyClicks(dialog.edUserCode, QStringLiteral("KADNULP"));
            // Return in the code box moves on; Return in the password box submits.
            QTest::keyClick(dialog.edUserCode, Qt::Key_Return);
            QTest::keyClicks(dialog.edUserPswd, accept ? QStringLiteral("1312") : QStringLiteral("9999"));
            QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
            if (!accept)
                dialog.btnCancel->click();
            // Closes the dialog if it is still open, so result() is final when handed back.
            if (dialog.isVisible())
                dialog.close();
            return dialog.result();
        });
        window_->show();
        QVERIFY(!consoleVisibleDuringLogIn);
        QCOMPARE(window_->isVisible(), accept);
        QCOMPARE(window_->closed(), !accept);
        QCOMPARE(test_->dialogs.messageBoxes, accept ? QStringList{} : QStringList{"Password INVALID"});
        if (accept) // the opening went on: the defaults are in place
            QCOMPARE(edit("edCommonUser")->text(), DefaultUser);
        // Showing it again does not run the opening again.
        window_->hide();
        window_->show();
    }

    void openingWithoutSettingsFile()
    {
        open();
        QVERIFY(!window_->closed());
        for (const char *name : {"edCommonUser", "edTillUser", "edLocUser"})
            QCOMPARE(edit(name)->text(), DefaultUser);
        for (const char *name : {"edCommonPswd", "edTillPswd", "edLocPswd"})
            QCOMPARE(edit(name)->text(), DefaultPassword);
        // Local host default when the file stores none.
        QCOMPARE(edit("edLocHost")->text(), QStringLiteral("(local)"));
        // Passwords show as "#", one per character.
        for (const char *name : {"edCommonPswd", "edTillPswd", "edLocPswd"})
            QCOMPARE(edit(name)->displayText(), QString(DefaultPassword.size(), u'#'));
        QCOMPARE(combo("cmbCmnConnector")->currentText(), QStringLiteral("MSOLEDBSQL - Microsoft Driver > 2025"));
        QCOMPARE(combo("cmbQVXConnector")->currentText(), QStringLiteral("*NONE* - No Providor"));
        QCOMPARE(combo("cmbLocConnector")->currentText(), QStringLiteral("*NONE* - No Providor"));
        QCOMPARE(edit("edMACAddr")->text(), QStringLiteral("00-1A-2B-3C-4D-5E"));
        QCOMPARE(edit("edMACPCName")->text(), QStringLiteral("TESTPC"));
        for (const char *name : {"cmbTillAltPrinter1", "cmbTillAltPrinter2", "cmbTillAltPrinter3"}) {
            QComboBox *printers = combo(name);
            // A blank first entry, then the two fake printers in platform order, so "Front Desk"
            // sits at index 2.
            QCOMPARE(printers->count(), 3);
            QCOMPARE(printers->itemText(0), QString());
            QCOMPARE(printers->itemText(2), QStringLiteral("Front Desk"));
        }
        // No checkable group starts ticked when no file exists.
        for (QGroupBox *group : window_->findChildren<QGroupBox *>())
            QVERIFY2(!group->isCheckable() || !group->isChecked(), qPrintable(group->objectName()));
        // Panel 1 holds the title and panel 2 the version.
        QCOMPARE(window_->statusBar1()->panel(1).text, QStringLiteral("Register this Machine to QUORVEX"));
        QCOMPARE(window_->statusBar1()->panel(2).text, QStringLiteral("Version : 7.04.12"));
    }

    void openingWithSettingsFile()
    {
        installSettings(crlf({"[System]", "Format=A", "[Common]", "Connector=SQLOLEDB.1", "Host=cmnhost",
                              "User=", "Pswd=secret", "DBName=QVXCommon", "[Local]", "Host=lochost", "User=lu",
                              "Pswd=lp", "DBName=QVXTill", "StandAloneTill=Y", "[Till]", "Host=tillhost",
                              "User=tu", "Pswd=tp", "DBName=QVXCompany02", "AllowDBConnect=Y", "Company=02",
                              "Branch=CPT", "Kestrix=7", "TillLoginWH=HO2", "CardDeviceType=S",
                              "CardDeviceID=SER123", "PoleAttached=y", "PolePort=COM3", "ScaleAttached=N",
                              "[HelpDevice]", "RevmaxActive=y", "RevmaxURL=http://revmax:8096/api/RevmaxAPI/",
                              "DeviceActive=y", "DeviceIni=INI", "DeviceUseCP=Y", "DeviceCP=COM4",
                              "DeviceUseIP=Y", "DeviceIPAddr=192.168.100.200", "DeviceIPPort=3101"}));
        open();
        QCOMPARE(edit("edCommonHost")->text(), QStringLiteral("cmnhost"));
        QCOMPARE(edit("edCommonUser")->text(), QString()); // the file's empty value wins over "sa"
        QCOMPARE(edit("edCommonPswd")->text(), QStringLiteral("secret"));
        QCOMPARE(edit("edLocHost")->text(), QStringLiteral("lochost"));
        QCOMPARE(edit("edTillPswd")->text(), QStringLiteral("tp"));
        QCOMPARE(edit("edCurrTillDBName")->text(), QStringLiteral("QVXCompany02"));
        // The console keeps its own log-in database name besides the box; both come from the Till
        // DBName.
        QCOMPARE(Console::tillDBName(*window_), QStringLiteral("QVXCompany02"));
        QCOMPARE(edit("edCO")->text(), QStringLiteral("02"));
        QCOMPARE(edit("edKestrix")->text(), QStringLiteral("7"));
        QCOMPARE(edit("edTillLoginWH")->text(), QStringLiteral("HO2"));
        // Both tick boxes come from "Y" values in the file.
        QVERIFY(find<QCheckBox>("chkAllowDBConnect")->isChecked());
        QVERIFY(find<QCheckBox>("chkLocStandAloneTill")->isChecked());
        // Card device "S": the serial box is editable and empty whatever the file holds.
        QVERIFY(find<QRadioButton>("rbSerialNo")->isChecked());
        QVERIFY(!edit("edCardDeviceSerialID")->isReadOnly());
        QCOMPARE(edit("edCardDeviceSerialID")->text(), QString());
        // Letter case: "y" ticks RevMax and the pole display, not the cash guard.
        QVERIFY(find<QGroupBox>("grpRevmax")->isChecked());
        QVERIFY(find<QGroupBox>("grpPoleDisplay")->isChecked());
        QVERIFY(!find<QGroupBox>("grpCashGuard")->isChecked());
        QCOMPARE(combo("cmbPolePort")->currentText(), QStringLiteral("COM3"));
        // Both connection methods set: TCP/IP wins.
        QVERIFY(find<QRadioButton>("rbCGTcpIP")->isChecked());
        // The group is unticked (the flag is not exact "Y"); the operator ticks
        // it: only the TCP/IP boxes are usable.
        clickGroupCheckBox("grpCashGuard");
        QVERIFY(find<QGroupBox>("grpCashGuard")->isChecked());
        QVERIFY(!edit("edCGComPort")->isEnabled());
        QVERIFY(edit("edCGIPAddress")->isEnabled());
        QVERIFY(edit("edCGIPPort")->isEnabled());
        QCOMPARE(edit("edCGIPAddress")->text(), QStringLiteral("192.168.100.200"));
        // Record fallbacks for the empty line settings.
        QCOMPARE(test_->settings().PoleBaudRate, QStringLiteral("9600"));
        QCOMPARE(test_->settings().ScaleMachine, QStringLiteral("Others"));
    }

    // The opening shows every stored device. A ticked biometrics group opens
    // the common database; when that fails the error box says why and the
    // rest of the opening still runs.
    void openingShowsEveryStoredDevice_data()
    {
        QTest::addColumn<bool>("commonReachable");
        QTest::newRow("common database reachable") << true;
        QTest::newRow("common database unreachable") << false;
    }
    void openingShowsEveryStoredDevice()
    {
        QFETCH(bool, commonReachable);
        installAllDevices();
        if (!commonReachable)
            QVERIFY(server_.addFault(QStringLiteral("error=18456|@login QVXCommon|Login refused by the test.")));
        open();
        QVERIFY(!window_->closed());
        QCOMPARE(test_->dialogs.errorBoxes,
                 commonReachable ? QStringList() : QStringList{"DataUCMN.CommonConnect - Failed to connect to database [QVXCommon]. "
                                                             "Reason: Login refused by the test.\rUnable to connect to data source"});
        // No busy cursor is left behind, even after the failed connect.
        QVERIFY(!QApplication::overrideCursor());
        for (const char *group : {"grpSignaturePad", "grpRevmax", "grpCashGuard", "grpBiometrics", "grpPoleDisplay",
                                  "grpScaleAttached"})
            QVERIFY2(find<QGroupBox>(group)->isChecked(), group);
        QCOMPARE(combo("cmbSignPadType")->currentText(), QStringLiteral("WACOM"));
        QCOMPARE(edit("edRevMaxURL")->text(), QStringLiteral("http://fiscal/"));
        QCOMPARE(edit("edCGIPAddress")->text(), QStringLiteral("10.0.0.9"));
        // The biometrics entry reads "code - name", built from BDDeviceCode and BDDeviceName.
        QCOMPARE(combo("cmbBDDevice")->currentText(), QStringLiteral("02 - ZKTeco 9500"));
        // The steps after the biometrics group.
        QCOMPARE(combo("cmbTillAltPrinter2")->currentText(), QStringLiteral("Front Desk"));
        QCOMPARE(combo("cmbPolePort")->currentText(), QStringLiteral("COM3"));
        QCOMPARE(combo("cmbPoleBaudRate")->currentText(), QStringLiteral("4800"));
        QCOMPARE(combo("cmbScalePort")->currentText(), QStringLiteral("COM5"));
        QCOMPARE(combo("cmbScaleMachine")->currentText(), QStringLiteral("Slitter"));
    }

    // ---------------------------------------------------------------- connect-common

    void connectCommonFillsTheLists_data()
    {
        QTest::addColumn<QString>("storedDatabase");
        QTest::addColumn<int>("preselected");
        QTest::addColumn<QString>("storedCategory");
        // Row 1 holds this database on this host exactly, so it is preselected. A name differing
        // only in letter case selects nothing (-1), and no category is stored.
        QTest::newRow("exact host and name") << "QVXCompany02" << 1 << "PRD";
        QTest::newRow("name differs in case") << "qvxcompany02" << -1 << "";
    }
    void connectCommonFillsTheLists()
    {
        QFETCH(QString, storedDatabase);
        QFETCH(int, preselected);
        QFETCH(QString, storedCategory);
        // pointAtSandbox replaces the common host "x" before the connect. The Till host is the
        // sandbox, so the stored host and database can match row 1.
        installSettings(crlf({"[Common]", "Host=x", "DBName=QVXCommon", "SvrCat=" + storedCategory, "[Till]", "Connector=SQLOLEDB.1",
                              "Host=" + server_.server(), "DBName=" + storedDatabase}));
        open();
        pointAtSandbox();
        press("btnConnectCommon");
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QVERIFY(Console::commonConnected(*window_));
        QComboBox *drivers = combo("cmbCmnConnector");
        QCOMPARE(drivers->itemText(0), QStringLiteral("*NONE* - No Provider"));
        QVERIFY(drivers->count() > 5);
        // The file stores no common driver: the record's fallback (the default
        // connector, SQLOLEDB.1) is what the list showed and what it reselects.
        QCOMPARE(drivers->currentText(), QStringLiteral("SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]"));
        QVERIFY(combo("cmbQVXConnector")->currentText().startsWith(QStringLiteral("SQLOLEDB.1 - ")));
        QComboBox *databases = combo("cmbTillDBName");
        // The sandbox offers three log-in databases. Their captions combine company name, company
        // code and branch.
        QCOMPARE(databases->count(), 3);
        QCOMPARE(databases->itemText(0), QStringLiteral("Quorvex Retail [01-HO]"));
        QCOMPARE(databases->currentIndex(), preselected);
        QVERIFY(combo("cmbServerCategory")->count() > 1);
        // isVisibleTo judges visibility relative to the window, which these tests never show.
        QVERIFY(find<QLabel>("lblCOmmonStatus")->isVisibleTo(window_.get()));
        QCOMPARE(find<QLabel>("lblCOmmonStatus")->text(), QStringLiteral("Connected to: QVXCommon"));
        QVERIFY(find<QLabel>("lblMaster")->isVisibleTo(window_.get()));
        QCOMPARE(find<QLabel>("lblConnecting")->text(), QStringLiteral("Log-in List Loaded. Ready to Connect..."));
        QCOMPARE(find<QLabel>("lblConnecting")->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
        // The stored server category is reselected; with none the list stays as it was filled.
        if (storedCategory.isEmpty())
            QVERIFY(!combo("cmbServerCategory")->currentText().startsWith(QStringLiteral("PRD")));
        else
            QVERIFY2(combo("cmbServerCategory")->currentText().startsWith(storedCategory),
                     qPrintable(combo("cmbServerCategory")->currentText()));
        QVERIFY(!QApplication::overrideCursor());
        // The memo shows the connection string with the password masked.
        const QString memo = find<QPlainTextEdit>("memCommon")->toPlainText();
        QVERIFY2(memo.contains(QStringLiteral("Server=") + server_.server()), qPrintable(memo));
        // The password appears only as '#' characters, one per character of the real one.
        QVERIFY(!memo.contains(SandboxServer::demoPassword()));
        QVERIFY(memo.contains(QStringLiteral("Password=") + QString(SandboxServer::demoPassword().size(), u'#')));
    }

    void masterTestFailureIsReportedAndTheActionGoesOn()
    {
        open();
        pointAtSandbox();
        // Error 4060 on the master log-in is reported in the "not Registered" message box rather
        // than an error box. The master label and server categories are still filled.
        QVERIFY(server_.addFault(QStringLiteral("error=4060|@login master")));
        press("btnConnectCommon");
        QCOMPARE(test_->dialogs.messageBoxes, QStringList{"Quorvex Server not Registered"});
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QVERIFY(find<QLabel>("lblMaster")->isVisibleTo(window_.get()));
        QVERIFY(combo("cmbServerCategory")->count() > 1);
    }

    // A registered till: a failure at any step of connect-common (after one
    // that worked) or of connect-DB-host ends the action with one window
    // that names what failed and why, takes down the action's labels, and
    // leaves the lists such that Save writes back what the file held.
    void failureMidwayLosesNothing_data()
    {
        QTest::addColumn<QString>("action"); // "common" or "dbhost"
        QTest::addColumn<QString>("faults"); // sandbox fault rules, ";" between them
        QTest::addColumn<QString>("window"); // "System Error" or "error box"
        QTest::addColumn<QString>("shown"); // what the one window begins with
        QTest::addColumn<QString>("cause"); // and the reason it carries
        QTest::addColumn<bool>("databasesLeft"); // the log-in database list still offers entries
        const QString deadlock = QStringLiteral("Transaction was deadlocked.");
        // In this row and the next two the failure leaves the log-in database list empty. In the
        // category rows that follow, databasesLeft expects the list to keep entries.
        QTest::newRow("drivers refused") << "common"
                                         << "error=208|FROM vcSysSQLDrivers|Invalid object name."
                                         << "System Error"
                                         << "SQL Error Reading vcSysSQLDrivers"
                                         << "Invalid object name." << false;
        QTest::newRow("drivers cut after 2 rows") << "common"
                                                  << "rows=2:1205|FROM vcSysSQLDrivers|" + deadlock << "System Error"
                                                  << "SQL Error Reading vcSysSQLDrivers" << deadlock << false;
        QTest::newRow("log-in databases cut after 1 row") << "common"
                                                          << "rows=1:1205|FROM vcSettings|" + deadlock << "System Error"
                                                          << "SQL Error Reading vcMachines" << deadlock << false;
        QTest::newRow("server categories deadlocked") << "common"
                                                      << "error=1205|vcSvrCategory|" + deadlock << "System Error"
                                                      << "SQL Error Reading vcSvrCategory" << deadlock << true;
        QTest::newRow("server categories cut after 1 row") << "common"
                                                           << "rows=1:1205|vcSvrCategory|" + deadlock << "System Error"
                                                           << "SQL Error Reading vcSvrCategory" << deadlock << true;
        // Two faults separated by ';'. Only one window is allowed, so the master failure may not
        // add its own message box beside the System Error.
        QTest::newRow("master and server categories")
            << "common"
            << "error=4060|@login master|Cannot open master.;error=208|vcSvrCategory|Invalid object name."
            << "System Error"
            << "SQL Error Reading vcSvrCategory"
            << "Invalid object name." << true;
        // The server gone in the middle of a read: the driver's reason, whatever its words.
        QTest::newRow("connection lost reading the log-in databases") << "common"
                                                                      << "drop|FROM vcSettings"
                                                                      << "System Error"
                                                                      << "SQL Error Reading vcMachines"
                                                                      << "*" << false;
        QTest::newRow("connection lost reading the server categories") << "common"
                                                                       << "drop|vcSvrCategory"
                                                                       << "System Error"
                                                                       << "SQL Error Reading vcSvrCategory"
                                                                       << "*" << true;
        // A failed log-in shows an error box led by the session's routine, not a System Error.
        QTest::newRow("common log-in") << "common"
                                       << "error=18456|@login QVXCommon|Login failed for this user."
                                       << "error box"
                                       << "DataUCMN.CommonConnect"
                                       << "Login failed for this user." << false;
        QTest::newRow("log-in database log-in") << "dbhost"
                                                << "error=18456|@login QVXCompany01|Login failed for this user."
                                                << "error box"
                                                << "DataUQVX.QuorvexConnect"
                                                << "Login failed for this user." << true;
        // Rows sent in part and then a deadlock: the warehouse list must come back as it was
        // before the connect.
        QTest::newRow("warehouses cut after 1 row")
            << "dbhost"
            << "rows=1:1205|SYSWH|" + deadlock << "error box"
            << "[SysLoadData.sld_LoadCombo] SQL Error reading object" << deadlock << true;
    }
    void failureMidwayLosesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, faults);
        QFETCH(QString, window);
        QFETCH(QString, shown);
        QFETCH(QString, cause);
        QFETCH(bool, databasesLeft);
        const QString host = server_.server();
        const QString user = SandboxServer::demoUser();
        const QString pswd = SandboxServer::demoPassword();
        // A complete file on the sandbox with every device off. After Save, each field written is
        // compared with this file, allowing only the Kestrix change.
        const QByteArray stored = crlf({"[System]",
                                        "Format=A",
                                        "[Common]",
                                        "Connector=SQLOLEDB.1",
                                        "Host=" + host,
                                        "User=" + user,
                                        "Pswd=" + pswd,
                                        "DBName=QVXCommon",
                                        "SvrCat=PRD",
                                        "[Local]",
                                        "Connector=SQLOLEDB",
                                        "Host=" + host,
                                        "User=" + user,
                                        "Pswd=" + pswd,
                                        "DBName=QVXTill",
                                        "StandAloneTill=Y",
                                        "[Till]",
                                        "Connector=MSOLEDBSQL",
                                        "Host=" + host,
                                        "User=" + user,
                                        "Pswd=" + pswd,
                                        "DBName=QVXCompany01",
                                        "AllowDBConnect=Y",
                                        "Company=01",
                                        "Branch=HO",
                                        "Kestrix=7",
                                        "TillLoginWH=HO2",
                                        "CardDeviceType=M",
                                        "CardDeviceID=00-1A-2B-3C-4D-5E",
                                        "PoleAttached=N",
                                        "PoleBaudRate=9600",
                                        "PoleByteSize=8",
                                        "PoleStopBits=ONESTOPBIT",
                                        "PoleParity=None",
                                        "ScaleAttached=N",
                                        "SignPad=N",
                                        "[HelpDevice]",
                                        "DeviceActive=N",
                                        "DeviceUseCP=N",
                                        "DeviceUseIP=N",
                                        "RevmaxActive=N",
                                        "BDActive=N"});
        installSettings(stored);
        // The window has to be on screen for TypeInto and for the F10 press below.
        openOnScreen();
        // The operator's own change, the one difference Save may make.
        qmr::test::TypeInto(edit("edKestrix"), QStringLiteral("8"));
        // A connect that works first: its lists are what a failure must not leave behind.
        press("btnConnectCommon");
        QVERIFY(combo("cmbTillDBName")->count() > 1);
        // The stored SvrCat=PRD is reselected by the first connect.
        QCOMPARE(combo("cmbServerCategory")->currentText(), QStringLiteral("PRD - Production Server"));
        QStringList warehouses;
        int warehouse = -1;
        if (action == u"dbhost") {
            // For the dbhost rows a log-in database is chosen and connected first. The stored
            // TillLoginWH selects a warehouse beyond the blank first entry.
            chooseLogInDatabase(QStringLiteral("QVXCompany01"));
            press("btnConnectDBHost");
            QVERIFY(find<QLabel>("lblTillDBStatus")->isVisibleTo(window_.get()));
            for (int i = 0; i < combo("cmbWH")->count(); ++i)
                warehouses.append(combo("cmbWH")->itemText(i));
            warehouse = combo("cmbWH")->currentIndex();
            QVERIFY(warehouse > 0);
        }
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QCOMPARE(test_->dialogs.messageBoxes, QStringList());

        // Faults are added only now, after the first connect has worked.
        for (const QString &fault : faults.split(u';'))
            QVERIFY(server_.addFault(fault));
        // A System Error goes through the queued handler into systemErrors_; error and message
        // boxes are recorded by the dialog fake.
        if (window == u"System Error")
            queueSystemError();
        press(action == u"common" ? "btnConnectCommon" : "btnConnectDBHost");
        // Cleared before the checks, since Save below must reach the common database.
        QVERIFY(server_.clearFaults());
        // One window, naming what failed and why.
        const QStringList windows = systemErrors_ + test_->dialogs.errorBoxes + test_->dialogs.messageBoxes;
        QCOMPARE(windows.size(), 1);
        const QString text =
            window == u"System Error" ? systemErrors_.value(0).section(u'|', 1, 1) : test_->dialogs.errorBoxes.value(0);
        // With cause "*" and shown "SQL Error Reading vcMachines", whatever follows that lead must
        // be non-blank after trimming.
        const bool reasoned = cause == u"*" ? !TrimBlanks(text.mid(shown.size())).isEmpty() : text.contains(cause);
        QVERIFY2(text.startsWith(shown) && reasoned, qPrintable(windows.join(u'|')));
        // The action's labels come down.
        if (action == u"common") {
            for (const char *label : {"lblCOmmonStatus", "lblConnecting", "lblMaster"})
                QVERIFY2(!find<QLabel>(label)->isVisibleTo(window_.get()), label);
        } else {
            QVERIFY(!find<QLabel>("lblTillDBStatus")->isVisibleTo(window_.get()));
            QStringList after;
            for (int i = 0; i < combo("cmbWH")->count(); ++i)
                after.append(combo("cmbWH")->itemText(i));
            QCOMPARE(after, warehouses);
            QCOMPARE(combo("cmbWH")->currentIndex(), warehouse);
        }
        QCOMPARE(combo("cmbTillDBName")->count() > 0, databasesLeft);
        // Code before the first '-', so "PRD - Production Server" gives "PRD".
        QCOMPARE(combo("cmbServerCategory")->currentText().section(u'-', 0, 0).trimmed(), QStringLiteral("PRD"));

        // Save writes back what the file held, and the operator's change.
        QString registered;
        queueSystemMessage(&registered);
        // Focus goes to the window so F10 reaches the Save shortcut.
        window_->setFocus();
        QTest::keyClick(window_.get(), Qt::Key_F10);
        QCOMPARE(registered, RegisteredText);
        // Both the stored bytes and the saved file are parsed into records. SettingsFileFields
        // then lists them as "Section.Key=value" in a fixed order for a field-by-field comparison.
        WorkstationSettings before;
        ReadSettingsBytes(stored, before);
        QFile saved(settingsFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        WorkstationSettings after;
        ReadSettingsBytes(saved.readAll(), after);
        QStringList expected = SettingsFileFields(before, false);
        // The operator's only edit: Kestrix went from 7 to 8.
        expected.replaceInStrings(QStringLiteral("Till.Kestrix=7"), QStringLiteral("Till.Kestrix=8"));
        const QStringList written = SettingsFileFields(after, false);
        // value(i) gives an empty string past the end, so an extra field written fails the
        // comparison.
        for (qsizetype i = 0; i < written.size(); ++i)
            QCOMPARE(written[i], expected.value(i));
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("shown");
        // The driver's own words for a server that does not answer, after each session's lead.
        const QString refused = QStringLiteral(
            "Unable to connect: Adaptive Server is unavailable or does not exist\rUnable to connect to data source");
        // The leads differ per session. The local one ends its first line with "].\r" and has no
        // "Reason:".
        QTest::newRow("common") << "common" << "memCommon"
                                << "DataUCMN.CommonConnect - Failed to connect to database [QVXCommon]. Reason: " + refused;
        QTest::newRow("log-in database")
            << "dbhost" << "memQuorvex"
            << "DataUQVX.QuorvexConnect - Failed to connect to database [QVXCompany01]. Reason: " + refused;
        QTest::newRow("local") << "local" << "memTill"
                               << "DataUTIL.ConnectDB_TIL - Failed to connect to database [QVXTill].\r: " + refused;
    }
    void connectFailures()
    {
        QFETCH(QString, action);
        QFETCH(QString, memo);
        QFETCH(QString, shown);
        open();
        fillValidPage();
        // All three hosts point at the dead address, so whichever connect runs reaches no server.
        const QString dead = QStringLiteral("127.0.0.1,1");
        edit("edCommonHost")->setText(dead);
        edit("edTillHost")->setText(dead);
        edit("edLocHost")->setText(dead);
        edit("edLocDBName")->setText(QStringLiteral("QVXTill"));
        if (action == u"common") {
            press("btnConnectCommon");
            QVERIFY(!Console::commonConnected(*window_));
            QVERIFY(!find<QLabel>("lblCOmmonStatus")->isVisibleTo(window_.get()));
        } else if (action == u"dbhost") {
            // One list entry built by hand: caption, database and host, with the host dead, so
            // connect-DB-host has a row to use.
            Console::list(*window_, "cmbTillDBName")
                .addItem(QStringLiteral("Retail"), {QStringLiteral("Retail"), QStringLiteral("QVXCompany01"), dead});
            combo("cmbTillDBName")->setCurrentIndex(0);
            press("btnConnectDBHost");
            // This failure shows only in the error box; panel 1 stays empty.
            QCOMPARE(panel1(), QString());
            QVERIFY(!find<QLabel>("lblTillDBStatus")->isVisibleTo(window_.get()));
        } else {
            press("btnConnectLocal");
            QVERIFY(!find<QLabel>("lblLocalStatus")->isVisibleTo(window_.get()));
        }
        QCOMPARE(test_->dialogs.errorBoxes, QStringList{shown});
        QVERIFY(!QApplication::overrideCursor());
        // The memo shows the connection string that was tried, dead host included.
        QVERIFY2(find<QPlainTextEdit>(qPrintable(memo))->toPlainText().contains(QStringLiteral("Server=") + dead),
                 qPrintable(find<QPlainTextEdit>(qPrintable(memo))->toPlainText()));
    }

    // Each connect, and Save's connect to the common database, runs under the
    // "SQL" cursor; the cursor is back to normal afterwards.
    void connectsRunUnderTheSqlCursor_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("database");
        QTest::newRow("connect common") << "btnConnectCommon" << "QVXCommon";
        QTest::newRow("connect DB host") << "btnConnectDBHost" << "QVXCompany01";
        QTest::newRow("connect local") << "btnConnectLocal" << "QVXTill";
        QTest::newRow("save") << "btnSave" << "QVXCommon";
    }
    void connectsRunUnderTheSqlCursor()
    {
        QFETCH(QString, button);
        QFETCH(QString, database);
        open();
        fillValidPage();
        pointAtSandbox();
        edit("edTillUser")->setText(SandboxServer::demoUser());
        edit("edTillPswd")->setText(SandboxServer::demoPassword());
        edit("edLocHost")->setText(server_.server());
        edit("edLocDBName")->setText(QStringLiteral("QVXTill"));
        edit("edLocUser")->setText(SandboxServer::demoUser());
        edit("edLocPswd")->setText(SandboxServer::demoPassword());
        Console::list(*window_, "cmbTillDBName")
            .addItem(QStringLiteral("Retail"),
                     {QStringLiteral("Retail"), QStringLiteral("QVXCompany01"), server_.server()});
        combo("cmbTillDBName")->setCurrentIndex(0);
        QString shown;
        if (button == u"btnSave")
            queueSystemMessage(&shown);
        // Holds that database's log-in for 400, long enough for several 50 ms samples. The samples
        // only run if the event loop turns during the wait.
        QVERIFY(server_.addFault(QStringLiteral("delay=400|@login ") + database));
        // What the cursor is while the log-in waits.
        QList<int> shapes;
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [&] {
            // -1 stands for no override cursor at that sample.
            shapes.append(QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
        });
        sample.start(50);
        press(qPrintable(button));
        sample.stop();
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        // On failure the message gives the number of samples taken.
        QVERIFY2(shapes.contains(int(Qt::BusyCursor)), qPrintable(QString::number(shapes.size())));
        QVERIFY(!QApplication::overrideCursor());
    }

    void missingDetailsStopBeforeAnySession_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("common") << "common" << "Common Database Details Missing";
        QTest::newRow("local") << "local" << "Local Database Details not Entered";
    }
    void missingDetailsStopBeforeAnySession()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        open();
        // A host of only spaces counts as missing.
        edit("edCommonHost")->setText(QStringLiteral("   "));
        // An empty local database name stops connect-local before any session.
        edit("edLocDBName")->clear();
        if (action == u"common")
            press("btnConnectCommon");
        else
            press("btnConnectLocal");
        QCOMPARE(panel1(), message);
        QCOMPARE(StatusSlots()[0].kind, QStringLiteral("Error"));
        // No error box: the check stops the action before any session is opened.
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
    }

    // ---------------------------------------------------------------- record lookup and the company session

    void choosingALogInDatabaseFillsItsDetails()
    {
        open();
        pointAtSandbox();
        press("btnConnectCommon");
        // Set before the choice, to show the record's password replaces it.
        edit("edTillPswd")->setText(QStringLiteral("kept?"));
        chooseLogInDatabase(QStringLiteral("QVXCompany01"));
        QCOMPARE(Console::tillDBName(*window_), QStringLiteral("QVXCompany01"));
        QCOMPARE(edit("edTillHost")->text(), server_.server());
        QCOMPARE(edit("edTillUser")->text(), SandboxServer::demoUser());
        QCOMPARE(edit("edTillPswd")->text(), SandboxServer::demoPassword());
        QCOMPARE(edit("edCO")->text(), QStringLiteral("01"));
        QCOMPARE(edit("edBranch")->text(), QStringLiteral("HO"));
        QCOMPARE(combo("cmbQVXConnector")->currentText(), QStringLiteral("MSOLEDBSQL - Microsoft Driver > 2025"));

        // A blank driver code leaves the driver list as it was.
        chooseLogInDatabase(QStringLiteral("QVXTraining"));
        // The second record holds branch JHB and a blank driver code.
        QCOMPARE(edit("edBranch")->text(), QStringLiteral("JHB"));
        QCOMPARE(combo("cmbQVXConnector")->currentText(), QStringLiteral("MSOLEDBSQL - Microsoft Driver > 2025"));

        // A name with a quote goes to the server with the quote doubled; no row changes nothing else.
        Console::list(*window_, "cmbTillDBName")
            .addItem(QStringLiteral("Odd"), {QStringLiteral("Odd"), QStringLiteral("O'Brien"), QStringLiteral("h")});
        chooseLogInDatabase(QStringLiteral("O'Brien"));
        QCOMPARE(Console::tillDBName(*window_), QStringLiteral("O'Brien"));
        QCOMPARE(edit("edBranch")->text(), QStringLiteral("JHB"));
        // Counts statements on the sandbox containing this text; the quote in the name is sent
        // doubled.
        QVERIFY(server_.statementCount(QStringLiteral("[DBDBase] = 'O''Brien'")) >= 1);
        // A name matching no row raises no System Error.
        QVERIFY(systemErrors_.isEmpty());
    }

    void lookupFailureShowsTheSystemError()
    {
        open();
        pointAtSandbox();
        press("btnConnectCommon");
        // Error 208 on any statement containing "WHERE [Suite]", which includes the record lookup
        // a choice runs.
        QVERIFY(server_.addFault(QStringLiteral("error=208|WHERE [Suite]")));
        edit("edCO")->setText(QStringLiteral("KEEP"));
        queueSystemError();
        chooseLogInDatabase(QStringLiteral("QVXCompany01"));
        // Number 900001, "SQL Error Reading vcMachines", then "\r" and the sandbox's reason; the
        // routine is GetMachineInfo.
        QCOMPARE(systemErrors_,
                 QStringList{"900001|SQL Error Reading vcMachines\rSandbox fault: error 208.|GetMachineInfo"});
        // The failed lookup leaves the company box as the operator left it, but the chosen
        // database name is taken.
        QCOMPARE(edit("edCO")->text(), QStringLiteral("KEEP"));
        QCOMPARE(Console::tillDBName(*window_), QStringLiteral("QVXCompany01"));
    }

    void connectDBHostLoadsTheWarehouses()
    {
        open();
        pointAtSandbox();
        press("btnConnectCommon");
        chooseLogInDatabase(QStringLiteral("QVXCompany01"));
        // The warehouse the connect must preselect.
        edit("edTillLoginWH")->setText(QStringLiteral("HO2"));
        press("btnConnectDBHost");
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QComboBox *warehouses = combo("cmbWH");
        QVERIFY(warehouses->count() > 1);
        // The first warehouse entry is blank; the stored one is selected by its leading code.
        QCOMPARE(warehouses->itemText(0).trimmed(), QString());
        QVERIFY2(warehouses->currentText().startsWith(QStringLiteral("HO2")), qPrintable(warehouses->currentText()));
        QCOMPARE(find<QLabel>("lblTillDBStatus")->text(), QStringLiteral(">> Connected to : QVXCompany01"));
        QVERIFY(!find<QLabel>("lblConnecting")->isVisibleTo(window_.get()));
        // Connecting also puts the company into the record's WorkCO.
        QCOMPARE(test_->settings().WorkCO, QStringLiteral("01"));
        QVERIFY(!find<QPlainTextEdit>("memQuorvex")->toPlainText().contains(SandboxServer::demoPassword()));
    }

    void connectLocalWithTheLocalServerName()
    {
        open();
        // "(local)" followed by the sandbox port.
        edit("edLocHost")->setText(QStringLiteral("(local),") + QString::number(server_.port()));
        edit("edLocDBName")->setText(QStringLiteral("QVXTill"));
        edit("edLocUser")->setText(SandboxServer::demoUser());
        edit("edLocPswd")->setText(SandboxServer::demoPassword());
        press("btnConnectLocal");
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QVERIFY(find<QLabel>("lblLocalStatus")->isVisibleTo(window_.get()));
        // The memo keeps the host as typed.
        QVERIFY(find<QPlainTextEdit>("memTill")->toPlainText().contains(QStringLiteral("Server=(local),")));
    }

    // ---------------------------------------------------------------- validation

    void validationChecks_data()
    {
        // Rows follow the order of the checks. Each gives the message for panel 1, the control
        // that must get focus, and the tab shown afterwards. Rows 8 to 10 focus the log-in
        // database list, not the emptied box.
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("tab");
        QTest::newRow("1 serial") << "serial" << "Enter the Device Serial ID" << "edCardDeviceSerialID" << 1;
        QTest::newRow("2 common driver") << "cmbCmnConnector" << "Select the Common DB Connection Driver" << "cmbCmnConnector" << 0;
        QTest::newRow("3 log-in driver") << "cmbQVXConnector" << "Select the Database Connection Driver" << "cmbQVXConnector" << 0;
        QTest::newRow("4 local driver") << "cmbLocConnector" << "Select the Local DB Connection Driver" << "cmbLocConnector" << 0;
        QTest::newRow("5 common host") << "edCommonHost" << "Enter the Common Database HOST Name" << "edCommonHost" << 0;
        QTest::newRow("6 common name") << "edCommonDBName" << "Enter the Common Database Name" << "edCommonDBName" << 0;
        QTest::newRow("7 till host") << "edTillHost" << "Enter the Default Till Log-In HOST Name" << "edTillHost" << 0;
        QTest::newRow("8 log-in database") << "edCurrTillDBName" << "Enter the Default Till Database User Code" << "cmbTillDBName" << 0;
        QTest::newRow("9 company") << "edCO" << "Enter the Default Till Company" << "cmbTillDBName" << 0;
        QTest::newRow("10 branch") << "edBranch" << "Enter the Default Till Branch" << "cmbTillDBName" << 0;
        QTest::newRow("11 pole port") << "pole" << "The Display Pole Port must be Entered" << "cmbPolePort" << 1;
        QTest::newRow("12 scale port") << "scale" << "The Scale Port must be Entered" << "cmbScalePort" << 1;
    }
    void validationChecks()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(int, tab);
        open();
        fillValidPage();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Tab 3 is selected first so Save's switch to the right tab can be seen.
        find<QTabWidget>("pcMain")->setCurrentIndex(3);
        // The filled page passes as a whole, so only the one part broken below can stop Save.
        QVERIFY(window_->ValidateEntries());
        if (broken == u"serial") {
            // Choosing the serial option with its box still empty.
            find<QRadioButton>("rbSerialNo")->click();
        } else if (broken.startsWith(u"cmb")) {
            // Index -1 leaves the list with no selection.
            combo(qPrintable(broken))->setCurrentIndex(-1);
        } else if (broken == u"pole" || broken == u"scale") {
            auto *group = find<QGroupBox>(broken == u"pole" ? "grpPoleDisplay" : "grpScaleAttached");
            group->setChecked(true);
            // Two spaces count as no port.
            combo(broken == u"pole" ? "cmbPolePort" : "cmbScalePort")->setEditText(QStringLiteral("  "));
        } else {
            edit(qPrintable(broken))->setText(QStringLiteral("  "));
        }
        if (broken == u"edCurrTillDBName")
            Console::tillDBName(*window_).clear();
        find<QTabWidget>("pcMain")->setCurrentIndex(3);
        press("btnSave");
        QVERIFY(!window_->closed());
        // A refused Save writes no file at all.
        QVERIFY(!QFileInfo::exists(settingsFile()));
        QCOMPARE(panel1(), message);
        QCOMPARE(StatusSlots()[0].kind, QStringLiteral("Error"));
        QCOMPARE(find<QTabWidget>("pcMain")->currentIndex(), tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // For an editable list, focus may sit in its inner line edit, whose parent carries the
        // expected name.
        QVERIFY2(focused->objectName() == focus || (focused->parentWidget() && focused->parentWidget()->objectName() == focus),
                 qPrintable(focused->objectName()));
    }

    void blankCredentialsGetTheDefaults()
    {
        open();
        fillValidPage();
        // A user of only spaces counts as blank.
        edit("edTillUser")->setText(QStringLiteral("   "));
        edit("edLocPswd")->clear();
        // ValidateEntries puts the defaults back into the boxes themselves.
        QVERIFY(window_->ValidateEntries());
        QCOMPARE(edit("edTillUser")->text(), DefaultUser);
        QCOMPARE(edit("edLocPswd")->text(), DefaultPassword);
        // "Use Machine MAC Addresss" fills the serial box with the adapter address.
        QCOMPARE(test_->settings().CardDeviceID, QStringLiteral("00-1A-2B-3C-4D-5E"));
        // Type "M" with the adapter's address as the ID.
        QCOMPARE(test_->settings().CardDeviceType, QStringLiteral("M"));
    }

    // ---------------------------------------------------------------- save

    void saveWritesTheFileAndEnds()
    {
        open();
        fillValidPage();
        pointAtSandbox();
        // Values the file must carry intact.
        edit("edTillPswd")->setText(QStringLiteral("a;b'c"));
        edit("edKestrix")->setText(QStringLiteral("12"));
        find<QGroupBox>("grpPoleDisplay")->setChecked(true);
        combo("cmbPolePort")->setEditText(QStringLiteral("COM12"));
        QString shown;
        queueSystemMessage(&shown);
        press("btnSave");
        QCOMPARE(test_->dialogs.errorBoxes.join(u'|'), QString());
        QCOMPARE(panel1(), QString());
        QCOMPARE(shown, RegisteredText);
        QVERIFY(window_->closed());
        const QStringList lines = fileLines();
        // Save writes every key: 65 lines, starting with the [System] section.
        QCOMPARE(lines.size(), 65);
        QCOMPARE(lines.first(), QStringLiteral("[System]"));
        QCOMPARE(fileValue(QStringLiteral("Pswd")), SandboxServer::demoPassword()); // first Pswd: [Common]
        QVERIFY(lines.contains(QStringLiteral("Pswd=a;b'c")));
        QVERIFY(lines.contains(QStringLiteral("Connector=MSOLEDBSQL")));
        QVERIFY(lines.contains(QStringLiteral("PolePort=COM12")));
        // A warehouse left empty is still written as an empty value.
        QVERIFY(lines.contains(QStringLiteral("TillLoginWH=")));
        QVERIFY(lines.contains(QStringLiteral("CardDeviceID=00-1A-2B-3C-4D-5E")));
    }

    // Every device group ticked and filled, saved, and the console reopened on
    // the file: each group comes back as it was.
    void devicesRoundTrip()
    {
        open();
        fillValidPage();
        pointAtSandbox();
        // Connects to the common database first; several device values set below by index come
        // from lists the connect fills.
        press("btnConnectCommon");
        find<QGroupBox>("grpRevmax")->setChecked(true);
        edit("edRevMaxURL")->setText(QStringLiteral("http://fiscal:8096/api/RevmaxAPI/"));
        find<QGroupBox>("grpBiometrics")->setChecked(true);
        combo("cmbBDDevice")->setCurrentIndex(1);
        find<QRadioButton>("rbSerialNo")->click();
        // Typed in lower case, saved as "SER-42" in the table below.
        QTest::keyClicks(edit("edCardDeviceSerialID"), QStringLiteral("ser-42"));
        find<QGroupBox>("grpSignaturePad")->setChecked(true);
        combo("cmbSignPadType")->setCurrentIndex(1);
        find<QGroupBox>("grpScaleAttached")->setChecked(true);
        combo("cmbScalePort")->setEditText(QStringLiteral("COM12"));
        // Index 4 of the baud rate list saves as "19200"; index 2 of the pole port list as "COM3";
        // index 2 of the stop bits as "TWOSTOPBITS".
        combo("cmbScaleBaudRate")->setCurrentIndex(4);
        combo("cmbScaleMachine")->setCurrentIndex(0);
        find<QGroupBox>("grpPoleDisplay")->setChecked(true);
        combo("cmbPolePort")->setCurrentIndex(2);
        combo("cmbPoleStopBits")->setCurrentIndex(2);
        find<QGroupBox>("grpCashGuard")->setChecked(true);
        edit("edCGInitSettings")->setText(QStringLiteral("INIT;1"));
        find<QRadioButton>("rbCGTcpIP")->click();
        edit("edCGIPAddress")->setText(QStringLiteral("192.168.100.200"));
        edit("edCGIPPort")->setText(QStringLiteral("3101"));
        combo("cmbTillAltPrinter2")->setCurrentIndex(2);
        QString shown;
        queueSystemMessage(&shown);
        press("btnSave");
        QCOMPARE(test_->dialogs.errorBoxes.join(u'|'), QString());
        QVERIFY(window_->closed());
        // DeviceUseCP is "N" because TCP/IP was chosen for the cash guard.
        const std::pair<const char *, const char *> expected[] = {
            {"RevmaxActive", "Y"}, {"RevmaxURL", "http://fiscal:8096/api/RevmaxAPI/"}, {"BDActive", "Y"},
            {"BDDeviceCode", "02"}, {"BDDeviceName", "ZKTeco 9500"}, {"CardDeviceType", "S"},
            {"CardDeviceID", "SER-42"}, {"SignPad", "Y"}, {"SignPadType", "WACOM"}, {"ScaleAttached", "Y"},
            {"ScalePort", "COM12"}, {"ScaleBaudRate", "19200"}, {"ScaleMachine", "Slitter"},
            {"PoleAttached", "Y"}, {"PolePort", "COM3"}, {"PoleStopBits", "TWOSTOPBITS"}, {"DeviceActive", "Y"},
            {"DeviceIni", "INIT;1"}, {"DeviceUseCP", "N"}, {"DeviceUseIP", "Y"},
            {"DeviceIPAddr", "192.168.100.200"}, {"DeviceIPPort", "3101"}, {"AltPrinter2", "Front Desk"}};
        for (const auto &[key, value] : expected)
            QCOMPARE(fileValue(QString::fromLatin1(key)), QString::fromLatin1(value));

        // Reopen on the saved file.
        window_ = std::make_unique<TfrmQMR000>(test_->context());
        open();
        QCOMPARE(test_->dialogs.errorBoxes.join(u'|'), QString());
        for (const char *group : {"grpRevmax", "grpBiometrics", "grpSignaturePad", "grpScaleAttached",
                                  "grpPoleDisplay"})
            QVERIFY2(find<QGroupBox>(group)->isChecked(), group);
        QCOMPARE(combo("cmbBDDevice")->currentText(), QStringLiteral("02 - ZKTeco 9500"));
        QCOMPARE(combo("cmbSignPadType")->currentText(), QStringLiteral("WACOM"));
        QCOMPARE(combo("cmbScalePort")->currentText(), QStringLiteral("COM12"));
        QCOMPARE(combo("cmbPolePort")->currentText(), QStringLiteral("COM3"));
        QCOMPARE(combo("cmbPoleStopBits")->currentText(), QStringLiteral("TWOSTOPBITS"));
        QCOMPARE(combo("cmbTillAltPrinter2")->currentText(), QStringLiteral("Front Desk"));
        QCOMPARE(edit("edRevMaxURL")->text(), QStringLiteral("http://fiscal:8096/api/RevmaxAPI/"));
        // The cash guard's flag is exact "Y", and the file holds "Y": ticked, TCP/IP chosen.
        QVERIFY(find<QGroupBox>("grpCashGuard")->isChecked());
        QVERIFY(find<QRadioButton>("rbCGTcpIP")->isChecked());
        QCOMPARE(edit("edCGIPAddress")->text(), QStringLiteral("192.168.100.200"));
    }

    // A group the operator unticks is saved unused, with its values emptied;
    // the pole display and scale keep their port and line for next time.
    void saveWritesTheDeviceGroups_data()
    {
        QTest::addColumn<QString>("unticked");
        QTest::addColumn<QString>("written"); // Key=value|...
        // Each row lists the keys of the unticked group together with one key of another group
        // that must stay as stored.
        QTest::newRow("all ticked") << ""
                                    << "RevmaxActive=Y|RevmaxURL=http://fiscal/|DeviceActive=Y|DeviceIni=INI"
                                       "|DeviceUseCP=N|DeviceUseIP=Y|DeviceIPAddr=10.0.0.9|DeviceIPPort=3101"
                                       "|BDActive=Y|BDDeviceCode=02|BDDeviceName=ZKTeco 9500|SignPad=Y"
                                       "|SignPadType=WACOM|PoleAttached=Y|PolePort=COM3|PoleBaudRate=4800"
                                       "|ScaleAttached=Y|ScalePort=COM5|ScaleMachine=Slitter|AltPrinter2=Front Desk";
        QTest::newRow("RevMax") << "grpRevmax" << "RevmaxActive=N|RevmaxURL=|DeviceActive=Y";
        QTest::newRow("cash guard") << "grpCashGuard"
                                    << "DeviceActive=N|DeviceIni=|DeviceUseCP=N|DeviceCP=|DeviceUseIP=N"
                                       "|DeviceIPAddr=|DeviceIPPort=|RevmaxActive=Y";
        QTest::newRow("biometrics") << "grpBiometrics" << "BDActive=N|BDDeviceCode=|BDDeviceName=|SignPad=Y";
        QTest::newRow("signature pad") << "grpSignaturePad" << "SignPad=N|SignPadType=|BDActive=Y";
        // The pole display and scale keep their port and line settings even when unticked.
        QTest::newRow("pole display") << "grpPoleDisplay" << "PoleAttached=N|PolePort=COM3|PoleBaudRate=4800";
        QTest::newRow("scale") << "grpScaleAttached" << "ScaleAttached=N|ScalePort=COM5|ScaleMachine=Slitter";
    }
    void saveWritesTheDeviceGroups()
    {
        QFETCH(QString, unticked);
        QFETCH(QString, written);
        installAllDevices();
        openOnScreen();
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        if (!unticked.isEmpty()) {
            // Clicks the box in the group's title, which unticks it.
            clickGroupCheckBox(qPrintable(unticked));
            QVERIFY(!find<QGroupBox>(qPrintable(unticked))->isChecked());
        }
        QString shown;
        queueSystemMessage(&shown);
        press("btnSave");
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QCOMPARE(shown, RegisteredText);
        // Each "Key=value" is checked through fileValue, which returns the key's first line in the
        // file.
        for (const QString &pair : written.split(u'|'))
            QCOMPARE(pair.section(u'=', 0, 0) + u'=' + fileValue(pair.section(u'=', 0, 0)), pair);
    }

    // The operator keeps the console open while another program registers
    // the till: Save keeps that program's change to a key the operator left
    // alone, writes the operator's own changes over it, and names a key both
    // changed. With another writer holding the settings folder, Save waits
    // with the window alive and says so on panel 1.
    void saveKeepsAnotherWritersChange()
    {
        installAllDevices();
        openOnScreen();
        qmr::test::TypeInto(edit("edKestrix"), QStringLiteral("12"));
        qmr::test::TypeInto(edit("edBranch"), QStringLiteral("CPT"));
        QStringList lines = fileLines();
        // The other program changes DeviceIni (left alone by the operator) and Branch (also
        // changed by the operator).
        lines.replaceInStrings(QStringLiteral("DeviceIni=INI"), QStringLiteral("DeviceIni=OTHER"));
        lines.replaceInStrings(QStringLiteral("Branch=HO"), QStringLiteral("Branch=JHB"));
        // A key the file lacked and the console showed with its own default.
        lines.replaceInStrings(QStringLiteral("PoleBaudRate=4800"),
                               QStringLiteral("PoleBaudRate=9600\r\nPoleByteSize=7"));
        installSettings(crlf(lines));

        // Another program holds the folder until panel 1 has shown the wait
        // (flock holds it while cat runs, and cat ends with its input).
        QProcess holder;
        // flock -o takes a lock on the settings folder and holds it while cat runs. cat ends when
        // its input is closed, and that releases the lock.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-o"), driveC_->path() + SettingsDir, QStringLiteral("cat")});
        QVERIFY(holder.waitForStarted());
        QStringList waitsShown;
        QTimer watch;
        // Records panel 1 whenever it shows text. The lock is released only while the window is
        // still visible, proving Save waited with the window alive.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!panel1().isEmpty()) {
                waitsShown.append(panel1());
                if (window_->isVisible())
                    holder.closeWriteChannel();
            }
        });
        // Gives flock 300 to take the folder before Save starts.
        QTest::qWait(300); // let flock take the folder first
        watch.start(50);
        QString shown;
        queueSystemMessage(&shown);
        press("btnSave");
        watch.stop();
        // Closed again in case the timer never did, so the process ends.
        holder.closeWriteChannel();
        holder.waitForFinished();
        QCOMPARE(holder.state(), QProcess::NotRunning);
        QVERIFY2(!waitsShown.isEmpty()
                     && waitsShown.first().startsWith(QStringLiteral("Waiting for another program "
                                                                     "writing in ")),
                 qPrintable(waitsShown.join(u'|')));
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        // Only Till.Branch, changed on both sides, is named.
        QCOMPARE(test_->dialogs.messageBoxes,
                 QStringList{"Another program changed these settings after they were shown; saved with the values "
                             "on screen:\rTill.Branch"});
        QCOMPARE(shown, RegisteredText);
        // The other program's changes to keys the operator left alone survive: DeviceIni,
        // PoleBaudRate and the added PoleByteSize.
        QCOMPARE(fileValue(QStringLiteral("DeviceIni")), QStringLiteral("OTHER"));
        QCOMPARE(fileValue(QStringLiteral("PoleBaudRate")), QStringLiteral("9600"));
        QCOMPARE(fileValue(QStringLiteral("PoleByteSize")), QStringLiteral("7"));
        QCOMPARE(fileValue(QStringLiteral("Branch")), QStringLiteral("CPT"));
        QCOMPARE(fileValue(QStringLiteral("Kestrix")), QStringLiteral("12"));
    }

    // A file without connector keys opens with the installed default in its
    // connector lists; a Save that changes none of them writes that default
    // (the missing key read again at Save is no other writer's change).
    void saveWritesTheConnectorsShown()
    {
        installAllDevices(); // no [Local] section, no connector in [Till]
        openOnScreen();
        // The record's default connector, which the lists showed for the missing keys.
        const QString fallback = test_->settings().DefConnector;
        QVERIFY(!fallback.isEmpty());
        QString shown;
        queueSystemMessage(&shown);
        press("btnSave");
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QCOMPARE(test_->dialogs.messageBoxes, QStringList());
        QCOMPARE(shown, RegisteredText);
        QStringList connectors = fileLines().filter(QRegularExpression(QStringLiteral("^Connector=")));
        // Three connector lines, all the default, one for each of the three sections.
        QCOMPARE(connectors, QStringList(3, QStringLiteral("Connector=") + fallback));
    }

    // Save's last steps in order: the settings file, the library registration
    // (when its box is ticked), then the closing message. A registration that
    // fails leaves the file written and shows no message.
    void saveRegistersTheLibrariesAfterTheFile_data()
    {
        QTest::addColumn<bool>("libraries");
        QTest::newRow("registered") << true;
        QTest::newRow("library files missing") << false;
    }
    void saveRegistersTheLibrariesAfterTheFile()
    {
        QFETCH(bool, libraries);
        // Library files are written into the program folder's Help subfolder; registration targets
        // Windows/System32 under the drive root.
        const QString help = test_->platform.programDir + QStringLiteral("Help/");
        QVERIFY(QDir().mkpath(help));
        QVERIFY(QDir().mkpath(driveC_->path() + QStringLiteral("/Windows/System32")));
        // Three named resources. Without them, writing the first library file fails with the error
        // checked below.
        if (libraries)
            test_->platform.resources = {{"LibEAY32", "crypto"}, {"sslEAY32", "ssl"}, {"zlib1", "zlib"}};
        openOnScreen();
        fillValidPage();
        pointAtSandbox();
        // Clicks 8 pixels from the left edge at half the height, where the tick box itself sits.
        QTest::mouseClick(find<QCheckBox>("chkRegSSL"), Qt::LeftButton, {}, QPoint(8, find<QCheckBox>("chkRegSSL")->height() / 2));
        QVERIFY(find<QCheckBox>("chkRegSSL")->isChecked());
        QString atMessage;
        if (libraries)
            test_->dialogs.queue([&](QDialog &window) -> int {
                // Captured at the closing message: the message, whether the settings file exists,
                // whether zlib1.DLL was written, and the registration calls so far. Together they
                // prove the order file, libraries, message.
                atMessage = dynamic_cast<TfrmCMN003 &>(window).xMessage + u'|' + yesNo(QFileInfo::exists(settingsFile())) + u' ' + yesNo(QFileInfo::exists(help + "zlib1.DLL"))
                    + u' ' + test_->platform.registrationCalls.join(u',');
                return int(QDialog::Accepted);
            });
        press("btnSave");
        QVERIFY(QFileInfo::exists(settingsFile()));
        QCOMPARE(fileValue(QStringLiteral("Company")), QStringLiteral("01"));
        if (libraries) {
            QCOMPARE(test_->dialogs.errorBoxes, QStringList());
            // Both files exist by then, and exactly one registration call was made, for
            // System32/LibEAY32.DLL.
            QCOMPARE(atMessage, RegisteredText + "|yes yes " + driveC_->path() + "/Windows/System32/LibEAY32.DLL");
            QVERIFY(window_->closed());
        } else {
            // The error names the first missing resource. No closing message comes, and the window
            // stays open.
            QCOMPARE(test_->dialogs.errorBoxes,
                     QStringList{"Cannot write file \"" + help + "LibEAY32.DLL\": this program holds no resource \"LibEAY32\"."});
            QVERIFY(!window_->closed());
        }
    }

    void saveWithTheCommonDatabaseUnreachableWritesNothing()
    {
        open();
        fillValidPage();
        // Save connects to the common database before writing, so a dead common host stops it with
        // one error box.
        edit("edCommonHost")->setText(QStringLiteral("127.0.0.1,1"));
        press("btnSave");
        QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
        QVERIFY(!QFileInfo::exists(settingsFile()));
        QVERIFY(!window_->closed());
    }

    void saveWithoutProgramFilesShowsTheSystemError()
    {
        open();
        fillValidPage();
        pointAtSandbox();
        // Without Program Files, Save raises a System Error containing "Windows Folders NOT Set".
        QVERIFY(QDir(driveC_->path() + QStringLiteral("/Program Files")).removeRecursively());
        queueSystemError();
        press("btnSave");
        QCOMPARE(systemErrors_.size(), 1);
        QVERIFY2(systemErrors_.first().contains(QStringLiteral("Windows Folders NOT Set")), qPrintable(systemErrors_.first()));
        QVERIFY(!window_->closed());
    }

    void saveRefusedAfterAnUnreadableSettingsFile()
    {
        // A FIFO stands for any settings file that exists but cannot be read.
        QVERIFY(QDir().mkpath(driveC_->path() + SettingsDir));
        // Owner read and write, others read, on the named pipe.
        QVERIFY(::mkfifo(QFile::encodeName(settingsFile()).constData(), 0644) == 0);
        open();
        // Opening reports the unreadable file in one error box and remembers its path.
        QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
        QCOMPARE(window_->unreadableSettingsFile(), settingsFile());
        fillValidPage();
        pointAtSandbox();
        press("btnSave");
        QVERIFY(!window_->closed());
        // The refused Save names the file on panel 1.
        QVERIFY2(panel1().contains(settingsFile()), qPrintable(panel1()));
        QCOMPARE(StatusSlots()[0].kind, QStringLiteral("Error"));
        QVERIFY(QFileInfo(settingsFile()).isFile() == false); // still the FIFO, nothing written
        // The connect actions still work.
        press("btnConnectCommon");
        QVERIFY(Console::commonConnected(*window_));
    }

    // Every box and editable list given a long hostile text: each action ends
    // with a clear message, and Save either writes an intact file or nothing.
    void hostileTypedInput_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("storable");
        QTest::newRow("quotes and separators") << QStringLiteral("a'b\"c;d{e}f=g[h]i ") << true;
        QTest::newRow("outside Windows-1252") << QStringLiteral("x\u4e2d\U0001F600y") << false;
        QTest::newRow("pasted line breaks") << QStringLiteral("x\r\ny\n") << false;
    }
    void hostileTypedInput()
    {
        QFETCH(QString, piece);
        QFETCH(bool, storable);
        open();
        pointAtSandbox();
        press("btnConnectCommon");
        QVERIFY(Console::commonConnected(*window_));
        QString text;
        // Repeats the piece until it reaches 1000 characters; a 19-character piece ends at 1007.
        while (text.size() < 1000)
            text += piece;
        const QString host = server_.server();
        for (QLineEdit *box : window_->findChildren<QLineEdit *>()) {
            // Skips read-only boxes and the inner line edits of lists, which setEditText below
            // fills.
            if (box->isReadOnly() || qobject_cast<QComboBox *>(box->parentWidget()))
                continue;
            box->setText(text);
        }
        for (QComboBox *list : window_->findChildren<QComboBox *>())
            if (list->isEditable())
                list->setEditText(text);
        // The hosts stay reachable so that every action gets as far as the server.
        edit("edCommonHost")->setText(host);
        edit("edTillHost")->setText(host);
        edit("edLocHost")->setText(host);
        press("btnConnectCommon");
        press("btnConnectLocal");
        press("btnConnectDBHost");
        // Each refused connect says why in the error box, connect-DB-host on the
        // status line (no log-in database chosen); nothing crashed or hung.
        QCOMPARE(test_->dialogs.errorBoxes.size(), 2);
        QVERIFY(!panel1().isEmpty());
        // The failed reconnect left no log-in database of the earlier
        // session to choose from.
        QCOMPARE(combo("cmbTillDBName")->count(), 0);
        test_->dialogs.errorBoxes.clear();
        // These boxes get the hostile text again after the connects, and the till host is set
        // back.
        for (const char *name : {"edCO", "edBranch", "edTillPswd"})
            edit(name)->setText(text);
        edit("edTillHost")->setText(host);
        QString shown;
        if (storable)
            queueSystemMessage(&shown);
        press("btnSave");
        QVERIFY(!QApplication::overrideCursor());
        if (storable) {
            QCOMPARE(shown, RegisteredText);
            // Still 65 lines, and the stored values equal the trimmed box text.
            QCOMPARE(fileLines().size(), 65);
            QCOMPARE(fileValue(QStringLiteral("Company")), edit("edCO")->text().trimmed());
            QCOMPARE(fileValue(QStringLiteral("Kestrix")), edit("edKestrix")->text().trimmed());
        } else {
            // Text the file cannot hold stops Save with one error box and leaves no file.
            QVERIFY(!window_->closed());
            QVERIFY(!QFileInfo::exists(settingsFile()));
            QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
        }
    }

    // ---------------------------------------------------------------- passwords and shortcuts

    void passwordSwitches_data()
    {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("steps");    // F = F2, S = System View
        QTest::addColumn<QString>("expected"); // per step: users masked, passwords masked ("MM", "MU", ...)
        QTest::newRow("ordinary operator: System View does nothing") << "KADNULP" << "1312" << "S" << "MM";
        // TORVEK with its password is the privileged operator. For such an operator System View
        // switches users and passwords between masked and unmasked; for KADNULP it changes
        // nothing.
        QTest::newRow("privileged: System View twice") << "TORVEK" << "261213" << "SS" << "UU MM";
        QTest::newRow("privileged: F2, S, S, F2") << "TORVEK" << "261213" << "FSSF" << "MU UU MM MU";
        // F2 touches only the passwords. After "S" has unmasked both rows, F2 masks the passwords
        // again: "UM".
        QTest::newRow("privileged: S then F2") << "TORVEK" << "261213" << "SF" << "UU UM";
    }
    void passwordSwitches()
    {
        QFETCH(QString, operatorCode);
        QFETCH(QString, password);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        open(operatorCode, password);
        const QStringList states = expected.split(u' ');
        QAction *systemView = window_->findChild<QAction *>(QStringLiteral("mnuSystemView"));
        QVERIFY(systemView);
        QCOMPARE(systemView->text(), QStringLiteral("System View"));
        // The System View entry carries the number 1026 as its data.
        QCOMPARE(systemView->data().toInt(), 1026);
        for (int i = 0; i < steps.size(); ++i) {
            if (steps.at(i) == u'F')
                window_->findChild<QAction *>(QStringLiteral("acShowPswd"))->trigger();
            else
                systemView->trigger();
            // One letter per row of boxes: "M" when all three are masked, "U" when
            // none is, "?" when they disagree.
            const auto state = [this](const char *a, const char *b, const char *c) {
                const bool ma = edit(a)->echoMode() == QLineEdit::Password;
                const bool mb = edit(b)->echoMode() == QLineEdit::Password;
                const bool mc = edit(c)->echoMode() == QLineEdit::Password;
                if (ma != mb || ma != mc)
                    return QChar(u'?');
                return QChar(ma ? u'M' : u'U');
            };
            // Two letters: the user row, then the password row.
            const QString got = QString(state("edCommonUser", "edTillUser", "edLocUser"))
                + state("edCommonPswd", "edTillPswd", "edLocPswd");
            QCOMPARE(got, states.at(i));
        }
    }

    void memosFollowThePasswordMask()
    {
        open();
        pointAtSandbox();
        press("btnConnectCommon");
        const QString password = SandboxServer::demoPassword();
        auto *memo = find<QPlainTextEdit>("memCommon");
        QAction *showPasswords = window_->findChild<QAction *>(QStringLiteral("acShowPswd"));
        showPasswords->trigger();
        // Unmasked, the memo shows the password followed by ';'.
        QVERIFY(memo->toPlainText().contains(QStringLiteral("Password=") + password + u';'));
        showPasswords->trigger();
        QVERIFY(!memo->toPlainText().contains(password));
        // Changing the box afterwards does not unmask what the memo shows.
        edit("edCommonPswd")->setText(QStringLiteral("other"));
        showPasswords->trigger();
        showPasswords->trigger();
        QVERIFY(!memo->toPlainText().contains(password));
    }

    // Each control and key as the operator uses it, and what it visibly does.
    // The effect must not hold before the action, so a control that is not
    // wired to its action fails its row.
    void operatorControls_data()
    {
        QTest::addColumn<QString>("action"); // click, tick (mouse on the title's box), space, key, enter, menu
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("prepare"); // valid, sandbox, record, clear:<list>
        QTest::addColumn<QString>("observed");
        QTest::addColumn<QString>("expected");
        const QString missing = QStringLiteral("Common Database Details Missing");
        const QString notSet = QStringLiteral("Host Database Details NOT Set");
        const QString local = QStringLiteral("Local Database Details not Entered");
        // With no file the common host is empty, so the action ends on panel 1 with its message.
        QTest::newRow("Connect Common button") << "click" << "btnConnectCommon" << "" << "panel" << missing;
        QTest::newRow("F9") << "key" << "F9" << "" << "panel" << missing;
        // "valid" fills the page but chooses no log-in database, so connect-DB-host says the host
        // details are not set.
        QTest::newRow("Connect DB host button") << "click" << "btnConnectDBHost" << "valid" << "panel" << notSet;
        QTest::newRow("F5") << "key" << "F5" << "valid" << "panel" << notSet;
        QTest::newRow("Connect Local button") << "click" << "btnConnectLocal" << "" << "panel" << local;
        QTest::newRow("Enter on a focused button") << "enter" << "btnConnectLocal" << "" << "panel" << local;
        // "sandbox" also queues the closing message, which observe's "saved" requires.
        QTest::newRow("Save button") << "click" << "btnSave" << "sandbox" << "saved" << "yes";
        QTest::newRow("F10") << "key" << "F10" << "sandbox" << "saved" << "yes";
        QTest::newRow("Cancel button") << "click" << "btnCancel" << "" << "closed" << "yes";
        QTest::newRow("Esc") << "key" << "Esc" << "" << "closed" << "yes";
        QTest::newRow("F2") << "key" << "F2" << "" << "echo:edCommonPswd" << "normal";
        QTest::newRow("Alt+W") << "key" << "Alt+W" << "" << "popup" << "mnuWindow";
        QTest::newRow("window menu Minimize") << "menu" << "N" << "" << "minimized" << "yes";
        QTest::newRow("window menu Close") << "menu" << "C" << "" << "closed" << "yes";
        // "record" puts the values the tick reads into the record; the observed list must show
        // them.
        QTest::newRow("biometrics ticked") << "tick" << "grpBiometrics" << "record" << "list:cmbBDDevice"
                                           << "02 - ZKTeco 9500";
        QTest::newRow("biometrics, Space") << "space" << "grpBiometrics" << "record" << "list:cmbBDDevice"
                                           << "02 - ZKTeco 9500";
        QTest::newRow("signature pad ticked") << "tick" << "grpSignaturePad" << "record|clear:cmbSignPadType"
                                              << "list:cmbSignPadType" << "WACOM";
        QTest::newRow("signature pad, Space") << "space" << "grpSignaturePad" << "record|clear:cmbSignPadType"
                                              << "list:cmbSignPadType" << "WACOM";
        // "clear:" empties the list first, so the tick's refill with the default is visible.
        QTest::newRow("pole display ticked") << "tick" << "grpPoleDisplay" << "clear:cmbPoleBaudRate"
                                             << "list:cmbPoleBaudRate" << "9600";
        QTest::newRow("scale, Space") << "space" << "grpScaleAttached" << "clear:cmbScaleMachine"
                                      << "list:cmbScaleMachine" << "Others";
        QTest::newRow("RevMax ticked") << "tick" << "grpRevmax" << "" << "enabled:edRevMaxURL" << "yes";
        QTest::newRow("cash guard, Space") << "space" << "grpCashGuard" << "" << "enabled:edCGInitSettings" << "yes";
        QTest::newRow("register library ticked") << "tick" << "chkRegSSL" << "" << "checked:chkRegSSL" << "yes";
    }
    void operatorControls()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QString, prepare);
        QFETCH(QString, observed);
        QFETCH(QString, expected);
        openOnScreen();
        QString shown;
        for (const QString &step : prepare.split(u'|', Qt::SkipEmptyParts)) {
            if (step == u"valid") {
                fillValidPage();
            } else if (step == u"sandbox") {
                fillValidPage();
                pointAtSandbox();
                queueSystemMessage(&shown);
            } else if (step == u"record") {
                // What the ticks read from the record: the common database and the stored devices.
                WorkstationSettings &s = test_->settings();
                s.CommonHost = server_.server();
                s.CommonDBName = QStringLiteral("QVXCommon");
                s.CommonUser = SandboxServer::user();
                s.CommonPswd = SandboxServer::password();
                s.BDDeviceCode = QStringLiteral("02");
                s.SignPadType = QStringLiteral("WACOM");
            } else if (step.startsWith(u"clear:")) {
                combo(qPrintable(step.mid(6)))->setCurrentIndex(-1);
            }
        }
        // Turns the observed kind into one string; the part after ':' names the control.
        const auto observe = [&]() -> QString {
            const QString what = observed.section(u':', 0, 0);
            const QByteArray name = observed.section(u':', 1).toLatin1();
            if (what == u"panel")
                return panel1();
            if (what == u"saved")
                return yesNo(window_->closed() && QFileInfo::exists(settingsFile()) && shown == RegisteredText);
            if (what == u"closed")
                return yesNo(window_->closed() && !QFileInfo::exists(settingsFile()));
            if (what == u"minimized")
                return yesNo(window_->isMinimized());
            if (what == u"popup")
                return QApplication::activePopupWidget() ? QApplication::activePopupWidget()->objectName() : QString();
            if (what == u"echo")
                return edit(name)->echoMode() == QLineEdit::Normal ? QStringLiteral("normal") : QStringLiteral("masked");
            if (what == u"list")
                return combo(name)->currentText();
            if (what == u"enabled")
                return yesNo(find<QWidget>(name)->isEnabled());
            if (what == u"checked")
                return yesNo(find<QAbstractButton>(name)->isChecked());
            return QStringLiteral("<unknown effect>");
        };
        // The expected effect must not hold before the action.
        QVERIFY2(observe() != expected, "the effect already holds before the action");

        if (action == u"click") {
            press(qPrintable(target));
        } else if (action == u"tick") {
            // Plain tick boxes are clicked at their indicator; anything else is taken to be a
            // group's title box.
            if (auto *box = window_->findChild<QCheckBox *>(target)) {
                showTabOf(box);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            } else {
                clickGroupCheckBox(qPrintable(target));
            }
        } else if (action == u"space") {
            auto *group = find<QGroupBox>(qPrintable(target));
            showTabOf(group);
            QTest::keyClick(group, Qt::Key_Space);
        } else if (action == u"enter") {
            QWidget *button = find<QPushButton>(qPrintable(target));
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        } else if (action == u"key") {
            // The first key of the parsed sequence, so "Alt+W" gives key W with the Alt modifier.
            const QKeyCombination key = QKeySequence::fromString(target)[0];
            QTest::keyClick(window_.get(), key.key(), key.keyboardModifiers());
        } else if (action == u"menu") {
            // Alt+W opens the window menu; the row's letter, such as "N" or "C", then picks its
            // entry.
            QTest::keyClick(window_.get(), Qt::Key_W, Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClick(QApplication::activePopupWidget(), QKeySequence::fromString(target)[0].key());
        }
        // Retries until the effect shows or QTRY's default time-out runs out.
        QTRY_COMPARE(observe(), expected);
        // A group that was the target must end up ticked.
        if (auto *group = window_->findChild<QGroupBox *>(target))
            QVERIFY(group->isChecked());
        // Closes a popup left open, so it does not reach cleanup.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
    }

    void shortcuts()
    {
        open();
        // Each action's name and its one-key shortcut.
        const std::pair<const char *, Qt::Key> keys[] = {{"acCancel", Qt::Key_Escape}, {"acSave", Qt::Key_F10},
                                                         {"acConnectCommon", Qt::Key_F9},
                                                         {"acConnectDBHost", Qt::Key_F5}, {"acShowPswd", Qt::Key_F2}};
        for (const auto &[name, key] : keys) {
            auto *action = window_->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->shortcut(), QKeySequence(key));
        }
        // Triggering cancel directly must close the window without writing a file.
        window_->findChild<QAction *>(QStringLiteral("acCancel"))->trigger();
        QVERIFY(window_->closed());
        QVERIFY(!QFileInfo::exists(settingsFile()));
    }

    // Esc closes an open drop-down, not the console; with none open it cancels.
    void escapeClosesAnOpenListFirst()
    {
        open();
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QComboBox *list = combo("cmbCmnConnector");
        // A drop-down is opened so the first Escape has something to close.
        list->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The key as the window gets it from the display: to its focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window_->closed());
        // The first Escape closed only the drop-down; the second reaches the cancel action.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(window_->closed());
    }

    void controlsCarryTheirLabelsForScreenReaders()
    {
        open();
        QCOMPARE(edit("edCommonHost")->accessibleName(), QStringLiteral("Host Name"));
        QCOMPARE(combo("cmbTillDBName")->accessibleName(), QStringLiteral("Log-in Database"));
        QCOMPARE(find<QPlainTextEdit>("memCommon")->accessibleName(), QStringLiteral("Common Connection String"));
        for (QWidget *control : window_->findChildren<QWidget *>()) {
            const bool input = qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)
                || qobject_cast<QPlainTextEdit *>(control);
            // Skips the inner edits of lists, unnamed widgets and Qt's own "qt_" widgets; every
            // other input needs a name.
            if (input && !qobject_cast<QComboBox *>(control->parentWidget()) && !control->objectName().isEmpty()
                && !control->objectName().startsWith(QLatin1String("qt_")))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
        // A log-in window built on its own, outside the dialog queue.
        TfrmCMN990 logIn;
        QCOMPARE(logIn.edUserCode->accessibleName(), QStringLiteral("User Code"));
        QCOMPARE(logIn.edUserPswd->accessibleName(), QStringLiteral("Password"));
        // The status bar's accessible description carries panel 1's message.
        press("btnConnectCommon"); // no host: the message goes to panel 1
        QVERIFY2(window_->statusBar1()->accessibleDescription().contains(QStringLiteral("Common Database Details Missing")),
                 qPrintable(window_->statusBar1()->accessibleDescription()));
    }
};

// QTEST_MAIN builds a QApplication, which the console's widgets need.
QTEST_MAIN(TestConsole)
#include "tst_console.moc"
