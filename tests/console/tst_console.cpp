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
#include "settings/SettingsFile.h"
#include "support/ConsoleAccess.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <sys/stat.h>

using namespace qmr;
using qmr::test::SandboxServer;
using qmr::test::TestContext;
using Console = qmr::TfrmQMR000::TestAccess;

namespace {

const QString DefaultUser = QStringLiteral("sa");
const QString DefaultPassword = QStringLiteral("Ke##v4nT");
const QString SettingsDir = QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
const QString RegisteredText = QStringLiteral("This Machine is now registered to use the\r\rQ U O R V E X\r\rSystem");

QByteArray crlf(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace

class TestConsole : public QObject {
    Q_OBJECT

private:
    SandboxServer server_;
    std::unique_ptr<QTemporaryDir> driveC_;
    std::unique_ptr<TestContext> test_;
    std::unique_ptr<TfrmQMR000> window_;
    QStringList systemErrors_;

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
    QString panel1() const { return StatusSlots()[0].text; }

    void installSettings(const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(driveC_->path() + SettingsDir));
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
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
        test_->dialogs.queue([code, pswd](QDialog &window) {
            auto &dialog = dynamic_cast<TfrmCMN990 &>(window);
            dialog.show(); // the dialog makes today's passwords when it is shown
            QTest::keyClicks(dialog.edUserCode, code);
            QTest::keyClick(dialog.edUserCode, Qt::Key_Return);
            QTest::keyClicks(dialog.edUserPswd, pswd);
            QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
            if (dialog.isVisible())
                dialog.close();
            return dialog.result();
        });
    }
    void queueSystemError()
    {
        test_->dialogs.queue([this](QDialog &window) {
            auto &error = dynamic_cast<TfrmCMN001 &>(window);
            systemErrors_.append(error.xErrorNo + QLatin1Char('|') + error.xMessage.trimmed() + QLatin1Char('|')
                                 + error.xRoutine);
            return int(QDialog::Rejected);
        });
    }
    void queueSystemMessage(QString *shown)
    {
        test_->dialogs.queue([shown](QDialog &window) {
            *shown = dynamic_cast<TfrmCMN003 &>(window).xMessage;
            return int(QDialog::Accepted);
        });
    }
    void open(const QString &code = QStringLiteral("KADNULP"), const QString &pswd = QStringLiteral("1312"))
    {
        queueLogIn(code, pswd);
        window_->FormShow();
    }
    // The common group pointed at the sandbox.
    void pointAtSandbox()
    {
        edit("edCommonHost")->setText(server_.server());
        edit("edCommonDBName")->setText(QStringLiteral("QVXCommon"));
        edit("edCommonUser")->setText(SandboxServer::demoUser());
        edit("edCommonPswd")->setText(SandboxServer::demoPassword());
    }
    // An operator's choice in the log-in database list.
    void chooseLogInDatabase(const QString &database)
    {
        QComboBox *list = combo("cmbTillDBName");
        for (int i = 0; i < list->count(); ++i) {
            if (Console::page0(*window_)->tillDBName->columnText(i, 1) == database) {
                list->setCurrentIndex(i);
                emit list->activated(i);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no log-in database ") + database));
    }
    // A page that passes every check (no database reached).
    void fillValidPage()
    {
        edit("edCommonHost")->setText(server_.server());
        edit("edCommonDBName")->setText(QStringLiteral("QVXCommon"));
        edit("edTillHost")->setText(server_.server());
        edit("edCurrTillDBName")->setText(QStringLiteral("QVXCompany01"));
        edit("edCO")->setText(QStringLiteral("01"));
        edit("edBranch")->setText(QStringLiteral("HO"));
    }

private slots:
    void initTestCase() { QVERIFY(server_.start()); }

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
        test_->context().config.defaultSqlUser = DefaultUser;
        test_->context().config.defaultSqlPassword = DefaultPassword;
        window_ = std::make_unique<TfrmQMR000>(test_->context());
        systemErrors_.clear();
        StatusSlots().fill({});
        server_.clearFaults();
    }

    void cleanup()
    {
        window_.reset();
        test_.reset();
        driveC_.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // ---------------------------------------------------------------- gate and opening

    void anyEndingButAnAcceptedLogInCloses_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("cancel") << 0;
        QTest::newRow("log-in window fails") << 1;
        QTest::newRow("wrong password, then closed") << 2;
    }
    void anyEndingButAnAcceptedLogInCloses()
    {
        QFETCH(int, how);
        installSettings(crlf({"[Common]", "Host=stored-host"}));
        test_->dialogs.queue([how](QDialog &window) -> int {
            auto &dialog = dynamic_cast<TfrmCMN990 &>(window);
            if (how == 1)
                throw std::runtime_error("log-in window failed");
            dialog.show();
            if (how == 2) {
                QTest::keyClicks(dialog.edUserCode, QStringLiteral("KADNULP"));
                QTest::keyClicks(dialog.edUserPswd, QStringLiteral("9999"));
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
        test_->dialogs.queue([&](QDialog &window) {
            consoleVisibleDuringLogIn = window_->isVisible();
            auto &dialog = dynamic_cast<TfrmCMN990 &>(window);
            dialog.show();
            QTest::keyClicks(dialog.edUserCode, QStringLiteral("KADNULP"));
            QTest::keyClick(dialog.edUserCode, Qt::Key_Return);
            QTest::keyClicks(dialog.edUserPswd, accept ? QStringLiteral("1312") : QStringLiteral("9999"));
            QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
            if (!accept)
                dialog.btnCancel->click();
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
        QCOMPARE(edit("edLocHost")->text(), QStringLiteral("(local)"));
        QCOMPARE(combo("cmbCmnConnector")->currentText(), QStringLiteral("MSOLEDBSQL - Microsoft Driver > 2025"));
        QCOMPARE(combo("cmbQVXConnector")->currentText(), QStringLiteral("*NONE* - No Providor"));
        QCOMPARE(combo("cmbLocConnector")->currentText(), QStringLiteral("*NONE* - No Providor"));
        QCOMPARE(edit("edMACAddr")->text(), QStringLiteral("00-1A-2B-3C-4D-5E"));
        QCOMPARE(edit("edMACPCName")->text(), QStringLiteral("TESTPC"));
        for (const char *name : {"cmbTillAltPrinter1", "cmbTillAltPrinter2", "cmbTillAltPrinter3"}) {
            QComboBox *printers = combo(name);
            QCOMPARE(printers->count(), 3);
            QCOMPARE(printers->itemText(0), QString());
            QCOMPARE(printers->itemText(2), QStringLiteral("Front Desk"));
        }
        for (QGroupBox *group : window_->findChildren<QGroupBox *>())
            QVERIFY2(!group->isCheckable() || !group->isChecked(), qPrintable(group->objectName()));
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
        QCOMPARE(Console::tillDBName(*window_), QStringLiteral("QVXCompany02"));
        QCOMPARE(edit("edCO")->text(), QStringLiteral("02"));
        QCOMPARE(edit("edKestrix")->text(), QStringLiteral("7"));
        QCOMPARE(edit("edTillLoginWH")->text(), QStringLiteral("HO2"));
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
        QVERIFY(!edit("edCGComPort")->isEnabled() || !find<QGroupBox>("grpCashGuard")->isChecked());
        QCOMPARE(edit("edCGIPAddress")->text(), QStringLiteral("192.168.100.200"));
        // Record fallbacks for the empty line settings.
        QCOMPARE(test_->settings().PoleBaudRate, QStringLiteral("9600"));
        QCOMPARE(test_->settings().ScaleMachine, QStringLiteral("Others"));
    }

    // ---------------------------------------------------------------- connect-common

    void connectCommonFillsTheLists_data()
    {
        QTest::addColumn<QString>("storedDatabase");
        QTest::addColumn<int>("preselected");
        QTest::newRow("exact host and name") << "QVXCompany02" << 1;
        QTest::newRow("name differs in case") << "qvxcompany02" << -1;
    }
    void connectCommonFillsTheLists()
    {
        QFETCH(QString, storedDatabase);
        QFETCH(int, preselected);
        installSettings(crlf({"[Common]", "Host=x", "DBName=QVXCommon", "[Till]", "Connector=SQLOLEDB.1",
                              "Host=" + server_.server(), "DBName=" + storedDatabase}));
        open();
        pointAtSandbox();
        window_->btnConnectCommonClick();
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
        QCOMPARE(databases->count(), 3);
        QCOMPARE(databases->itemText(0), QStringLiteral("Quorvex Retail [01-HO]"));
        QCOMPARE(databases->currentIndex(), preselected);
        QVERIFY(combo("cmbServerCategory")->count() > 1);
        QVERIFY(find<QLabel>("lblCOmmonStatus")->isVisibleTo(window_.get()));
        QCOMPARE(find<QLabel>("lblCOmmonStatus")->text(), QStringLiteral("Connected to: QVXCommon"));
        QVERIFY(find<QLabel>("lblMaster")->isVisibleTo(window_.get()));
        QCOMPARE(find<QLabel>("lblConnecting")->text(), QStringLiteral("Log-in List Loaded. Ready to Connect..."));
        QVERIFY(!QApplication::overrideCursor());
        // The memo shows the connection string with the password masked.
        const QString memo = find<QPlainTextEdit>("memCommon")->toPlainText();
        QVERIFY2(memo.contains(QStringLiteral("Server=") + server_.server()), qPrintable(memo));
        QVERIFY(!memo.contains(SandboxServer::demoPassword()));
        QVERIFY(memo.contains(QStringLiteral("Password=") + QString(SandboxServer::demoPassword().size(), u'#')));
    }

    void masterTestFailureIsReportedAndTheActionGoesOn()
    {
        open();
        pointAtSandbox();
        QVERIFY(server_.addFault(QStringLiteral("error=4060|@login master")));
        window_->btnConnectCommonClick();
        QCOMPARE(test_->dialogs.messageBoxes, QStringList{"Quorvex Server not Registered"});
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QVERIFY(find<QLabel>("lblMaster")->isVisibleTo(window_.get()));
        QVERIFY(combo("cmbServerCategory")->count() > 1);
    }

    void loaderFailuresAreReportedAndTheActionGoesOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::newRow("drivers refused") << "error=208|FROM vcSysSQLDrivers"
                                         << "900001|SQL Error Reading vcSysSQLDrivers|LoadSQLDrivers";
        QTest::newRow("drivers cut after 2 rows") << "rows=2|FROM vcSysSQLDrivers"
                                                  << "900001|SQL Error Reading vcSysSQLDrivers|LoadSQLDrivers";
        QTest::newRow("log-in databases cut after 1 row") << "rows=1|FROM vcSettings"
                                                          << "900001|SQL Error Reading vcMachines|LoadDatabases";
    }
    void loaderFailuresAreReportedAndTheActionGoesOn()
    {
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        open();
        pointAtSandbox();
        QVERIFY(server_.addFault(fault));
        queueSystemError();
        window_->btnConnectCommonClick();
        QCOMPARE(systemErrors_, QStringList{shown});
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QVERIFY(Console::commonConnected(*window_));
        QVERIFY(combo("cmbServerCategory")->count() > 1);
        QCOMPARE(combo("cmbTillDBName")->currentIndex(), -1);
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("memo");
        QTest::newRow("common") << "common" << "memCommon";
        QTest::newRow("log-in database") << "dbhost" << "memQuorvex";
        QTest::newRow("local") << "local" << "memTill";
    }
    void connectFailures()
    {
        QFETCH(QString, action);
        QFETCH(QString, memo);
        open();
        fillValidPage();
        const QString dead = QStringLiteral("127.0.0.1,1");
        edit("edCommonHost")->setText(dead);
        edit("edTillHost")->setText(dead);
        edit("edLocHost")->setText(dead);
        edit("edLocDBName")->setText(QStringLiteral("QVXTill"));
        if (action == u"common") {
            window_->btnConnectCommonClick();
            QVERIFY(!Console::commonConnected(*window_));
            QVERIFY(!find<QLabel>("lblCOmmonStatus")->isVisibleTo(window_.get()));
        } else if (action == u"dbhost") {
            Console::page0(*window_)->tillDBName->addItem(
                QStringLiteral("Retail"), {QStringLiteral("Retail"), QStringLiteral("QVXCompany01"), dead});
            combo("cmbTillDBName")->setCurrentIndex(0);
            window_->btnConnectDBHostClick();
            QCOMPARE(panel1(), QString());
            QVERIFY(!find<QLabel>("lblTillDBStatus")->isVisibleTo(window_.get()));
        } else {
            window_->btnConnectLocalClick();
            QVERIFY(!find<QLabel>("lblLocalStatus")->isVisibleTo(window_.get()));
        }
        QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY2(find<QPlainTextEdit>(qPrintable(memo))->toPlainText().contains(QStringLiteral("Server=") + dead),
                 qPrintable(find<QPlainTextEdit>(qPrintable(memo))->toPlainText()));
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
        edit("edCommonHost")->setText(QStringLiteral("   "));
        edit("edLocDBName")->clear();
        if (action == u"common")
            window_->btnConnectCommonClick();
        else
            window_->btnConnectLocalClick();
        QCOMPARE(panel1(), message);
        QCOMPARE(StatusSlots()[0].kind, QStringLiteral("Error"));
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
    }

    // ---------------------------------------------------------------- record lookup and the company session

    void choosingALogInDatabaseFillsItsDetails()
    {
        open();
        pointAtSandbox();
        window_->btnConnectCommonClick();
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
        QCOMPARE(edit("edBranch")->text(), QStringLiteral("JHB"));
        QCOMPARE(combo("cmbQVXConnector")->currentText(), QStringLiteral("MSOLEDBSQL - Microsoft Driver > 2025"));

        // A name with a quote goes to the server with the quote doubled; no row changes nothing else.
        Console::page0(*window_)->tillDBName->addItem(
            QStringLiteral("Odd"), {QStringLiteral("Odd"), QStringLiteral("O'Brien"), QStringLiteral("h")});
        chooseLogInDatabase(QStringLiteral("O'Brien"));
        QCOMPARE(Console::tillDBName(*window_), QStringLiteral("O'Brien"));
        QCOMPARE(edit("edBranch")->text(), QStringLiteral("JHB"));
        QVERIFY(server_.statementCount(QStringLiteral("[DBDBase] = 'O''Brien'")) >= 1);
        QVERIFY(systemErrors_.isEmpty());
    }

    void lookupFailureShowsTheSystemError()
    {
        open();
        pointAtSandbox();
        window_->btnConnectCommonClick();
        QVERIFY(server_.addFault(QStringLiteral("error=208|WHERE [Suite]")));
        edit("edCO")->setText(QStringLiteral("KEEP"));
        queueSystemError();
        chooseLogInDatabase(QStringLiteral("QVXCompany01"));
        QCOMPARE(systemErrors_, QStringList{"900001|SQL Error Reading vcMachines|GetMachineInfo"});
        QCOMPARE(edit("edCO")->text(), QStringLiteral("KEEP"));
        QCOMPARE(Console::tillDBName(*window_), QStringLiteral("QVXCompany01"));
    }

    void connectDBHostLoadsTheWarehouses()
    {
        open();
        pointAtSandbox();
        window_->btnConnectCommonClick();
        chooseLogInDatabase(QStringLiteral("QVXCompany01"));
        edit("edTillLoginWH")->setText(QStringLiteral("HO2"));
        window_->btnConnectDBHostClick();
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QComboBox *warehouses = combo("cmbWH");
        QVERIFY(warehouses->count() > 1);
        QCOMPARE(warehouses->itemText(0).trimmed(), QString());
        QVERIFY2(warehouses->currentText().startsWith(QStringLiteral("HO2")), qPrintable(warehouses->currentText()));
        QCOMPARE(find<QLabel>("lblTillDBStatus")->text(), QStringLiteral(">> Connected to : QVXCompany01"));
        QVERIFY(!find<QLabel>("lblConnecting")->isVisibleTo(window_.get()));
        QCOMPARE(test_->settings().WorkCO, QStringLiteral("01"));
        QVERIFY(!find<QPlainTextEdit>("memQuorvex")->toPlainText().contains(SandboxServer::demoPassword()));
    }

    void connectLocalWithTheLocalServerName()
    {
        open();
        edit("edLocHost")->setText(QStringLiteral("(local),") + QString::number(server_.port()));
        edit("edLocDBName")->setText(QStringLiteral("QVXTill"));
        edit("edLocUser")->setText(SandboxServer::demoUser());
        edit("edLocPswd")->setText(SandboxServer::demoPassword());
        window_->btnConnectLocalClick();
        QCOMPARE(test_->dialogs.errorBoxes, QStringList());
        QVERIFY(find<QLabel>("lblLocalStatus")->isVisibleTo(window_.get()));
        // The memo keeps the host as typed.
        QVERIFY(find<QPlainTextEdit>("memTill")->toPlainText().contains(QStringLiteral("Server=(local),")));
    }

    // ---------------------------------------------------------------- validation

    void validationChecks_data()
    {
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
        find<QTabWidget>("pcMain")->setCurrentIndex(3);
        QVERIFY(window_->ValidateEntries());
        if (broken == u"serial") {
            find<QRadioButton>("rbSerialNo")->click();
        } else if (broken.startsWith(u"cmb")) {
            combo(qPrintable(broken))->setCurrentIndex(-1);
        } else if (broken == u"pole" || broken == u"scale") {
            auto *group = find<QGroupBox>(broken == u"pole" ? "grpPoleDisplay" : "grpScaleAttached");
            group->setChecked(true);
            combo(broken == u"pole" ? "cmbPolePort" : "cmbScalePort")->setEditText(QStringLiteral("  "));
        } else {
            edit(qPrintable(broken))->setText(QStringLiteral("  "));
        }
        if (broken == u"edCurrTillDBName")
            Console::tillDBName(*window_).clear();
        find<QTabWidget>("pcMain")->setCurrentIndex(3);
        QVERIFY(!window_->ValidateEntries());
        QCOMPARE(panel1(), message);
        QCOMPARE(StatusSlots()[0].kind, QStringLiteral("Error"));
        QCOMPARE(find<QTabWidget>("pcMain")->currentIndex(), tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(focused->objectName() == focus || (focused->parentWidget() && focused->parentWidget()->objectName() == focus),
                 qPrintable(focused->objectName()));
    }

    void blankCredentialsGetTheDefaults()
    {
        open();
        fillValidPage();
        edit("edTillUser")->setText(QStringLiteral("   "));
        edit("edLocPswd")->clear();
        QVERIFY(window_->ValidateEntries());
        QCOMPARE(edit("edTillUser")->text(), DefaultUser);
        QCOMPARE(edit("edLocPswd")->text(), DefaultPassword);
        // "Use Machine MAC Addresss" fills the serial box with the adapter address.
        QCOMPARE(test_->settings().CardDeviceID, QStringLiteral("00-1A-2B-3C-4D-5E"));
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
        window_->btnSaveClick();
        QCOMPARE(test_->dialogs.errorBoxes.join(u'|'), QString());
        QCOMPARE(panel1(), QString());
        QCOMPARE(shown, RegisteredText);
        QVERIFY(window_->closed());
        const QStringList lines = fileLines();
        QCOMPARE(lines.size(), 65);
        QCOMPARE(lines.first(), QStringLiteral("[System]"));
        QCOMPARE(fileValue(QStringLiteral("Pswd")), SandboxServer::demoPassword()); // first Pswd: [Common]
        QVERIFY(lines.contains(QStringLiteral("Pswd=a;b'c")));
        QVERIFY(lines.contains(QStringLiteral("Connector=MSOLEDBSQL")));
        QVERIFY(lines.contains(QStringLiteral("PolePort=COM12")));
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
        window_->btnConnectCommonClick();
        find<QGroupBox>("grpRevmax")->setChecked(true);
        edit("edRevMaxURL")->setText(QStringLiteral("http://fiscal:8096/api/RevmaxAPI/"));
        find<QGroupBox>("grpBiometrics")->setChecked(true);
        combo("cmbBDDevice")->setCurrentIndex(1);
        find<QRadioButton>("rbSerialNo")->click();
        QTest::keyClicks(edit("edCardDeviceSerialID"), QStringLiteral("ser-42"));
        find<QGroupBox>("grpSignaturePad")->setChecked(true);
        combo("cmbSignPadType")->setCurrentIndex(1);
        find<QGroupBox>("grpScaleAttached")->setChecked(true);
        combo("cmbScalePort")->setEditText(QStringLiteral("COM12"));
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
        window_->btnSaveClick();
        QCOMPARE(test_->dialogs.errorBoxes.join(u'|'), QString());
        QVERIFY(window_->closed());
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

    void saveWithTheCommonDatabaseUnreachableWritesNothing()
    {
        open();
        fillValidPage();
        edit("edCommonHost")->setText(QStringLiteral("127.0.0.1,1"));
        window_->btnSaveClick();
        QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
        QVERIFY(!QFileInfo::exists(settingsFile()));
        QVERIFY(!window_->closed());
    }

    void saveWithoutProgramFilesShowsTheSystemError()
    {
        open();
        fillValidPage();
        pointAtSandbox();
        QVERIFY(QDir(driveC_->path() + QStringLiteral("/Program Files")).removeRecursively());
        queueSystemError();
        window_->btnSaveClick();
        QCOMPARE(systemErrors_.size(), 1);
        QVERIFY2(systemErrors_.first().contains(QStringLiteral("Windows Folders NOT Set")), qPrintable(systemErrors_.first()));
        QVERIFY(!window_->closed());
    }

    void saveRefusedAfterAnUnreadableSettingsFile()
    {
        // A FIFO stands for any settings file that exists but cannot be read.
        QVERIFY(QDir().mkpath(driveC_->path() + SettingsDir));
        QVERIFY(::mkfifo(QFile::encodeName(settingsFile()).constData(), 0644) == 0);
        open();
        QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
        QCOMPARE(window_->unreadableSettingsFile(), settingsFile());
        fillValidPage();
        pointAtSandbox();
        window_->btnSaveClick();
        QVERIFY(!window_->closed());
        QVERIFY2(panel1().contains(settingsFile()), qPrintable(panel1()));
        QCOMPARE(StatusSlots()[0].kind, QStringLiteral("Error"));
        QVERIFY(QFileInfo(settingsFile()).isFile() == false); // still the FIFO, nothing written
        // The connect actions still work.
        window_->btnConnectCommonClick();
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
        window_->btnConnectCommonClick();
        QVERIFY(Console::commonConnected(*window_));
        QString text;
        while (text.size() < 1000)
            text += piece;
        const QString host = server_.server();
        for (QLineEdit *box : window_->findChildren<QLineEdit *>()) {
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
        window_->btnConnectCommonClick();
        window_->btnConnectLocalClick();
        window_->btnConnectDBHostClick();
        // Each refused connect says why in the error box, connect-DB-host on the
        // status line (no log-in database chosen); nothing crashed or hung.
        QCOMPARE(test_->dialogs.errorBoxes.size(), 2);
        QVERIFY(!panel1().isEmpty());
        // The failed reconnect left no common session: the lookup reports that.
        queueSystemError();
        chooseLogInDatabase(QStringLiteral("QVXCompany01"));
        QCOMPARE(systemErrors_, QStringList{"900001|SQL Error Reading vcMachines|GetMachineInfo"});
        test_->dialogs.errorBoxes.clear();
        for (const char *name : {"edCO", "edBranch", "edTillPswd"})
            edit(name)->setText(text);
        edit("edTillHost")->setText(host);
        QString shown;
        if (storable)
            queueSystemMessage(&shown);
        window_->btnSaveClick();
        QVERIFY(!QApplication::overrideCursor());
        if (storable) {
            QCOMPARE(shown, RegisteredText);
            QCOMPARE(fileLines().size(), 65);
            QCOMPARE(fileValue(QStringLiteral("Company")), edit("edCO")->text().trimmed());
            QCOMPARE(fileValue(QStringLiteral("Kestrix")), edit("edKestrix")->text().trimmed());
        } else {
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
        QTest::newRow("privileged: System View twice") << "TORVEK" << "261213" << "SS" << "UU MM";
        QTest::newRow("privileged: F2, S, S, F2") << "TORVEK" << "261213" << "FSSF" << "MU UU MM MU";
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
            const QString got = QString(state("edCommonUser", "edTillUser", "edLocUser"))
                + state("edCommonPswd", "edTillPswd", "edLocPswd");
            QCOMPARE(got, states.at(i));
        }
    }

    void memosFollowThePasswordMask()
    {
        open();
        pointAtSandbox();
        window_->btnConnectCommonClick();
        const QString password = SandboxServer::demoPassword();
        auto *memo = find<QPlainTextEdit>("memCommon");
        QAction *showPasswords = window_->findChild<QAction *>(QStringLiteral("acShowPswd"));
        showPasswords->trigger();
        QVERIFY(memo->toPlainText().contains(QStringLiteral("Password=") + password + u';'));
        showPasswords->trigger();
        QVERIFY(!memo->toPlainText().contains(password));
        // Changing the box afterwards does not unmask what the memo shows.
        edit("edCommonPswd")->setText(QStringLiteral("other"));
        showPasswords->trigger();
        showPasswords->trigger();
        QVERIFY(!memo->toPlainText().contains(password));
    }

    void shortcuts()
    {
        open();
        const std::pair<const char *, Qt::Key> keys[] = {{"acCancel", Qt::Key_Escape}, {"acSave", Qt::Key_F10},
                                                         {"acConnectCommon", Qt::Key_F9},
                                                         {"acConnectDBHost", Qt::Key_F5}, {"acShowPswd", Qt::Key_F2}};
        for (const auto &[name, key] : keys)
            QCOMPARE(window_->findChild<QAction *>(QString::fromLatin1(name))->shortcut(), QKeySequence(key));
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
        list->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The key as the window gets it from the display: to its focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window_->closed());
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
            if (input && !qobject_cast<QComboBox *>(control->parentWidget()) && !control->objectName().isEmpty()
                && !control->objectName().startsWith(QLatin1String("qt_")))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
        TfrmCMN990 logIn;
        QCOMPARE(logIn.edUserCode->accessibleName(), QStringLiteral("User Code"));
        QCOMPARE(logIn.edUserPswd->accessibleName(), QStringLiteral("Password"));
        window_->btnConnectCommonClick(); // no host: the message goes to panel 1
        QVERIFY2(window_->statusBar1()->accessibleDescription().contains(QStringLiteral("Common Database Details Missing")),
                 qPrintable(window_->statusBar1()->accessibleDescription()));
    }
};

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
