// The console under a technician's hands while it waits on a database: keys
// and clicks during the wait are refused, a close waits for the action, the
// window says what it waits for, and Save runs once.
#include "app/StatusLine.h"
#include "app/TfrmCMN001.h"
#include "app/TfrmCMN003.h"
#include "app/TfrmCMN990.h"
#include "console/TfrmQMR000.h"
#include "core/AppContext.h"
#include "support/OperatorLogIn.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace qmr;
using qmr::test::QueueOperatorLogIn;
using qmr::test::SandboxServer;
using qmr::test::TestContext;

namespace {
const QString SettingsDir = QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
// Long enough for the steps a test takes during the wait.
const QString SlowCommonLogIn = QStringLiteral("delay=1500|@login QVXCommon");
} // namespace

class TestOperator : public QObject {
    Q_OBJECT

private:
    SandboxServer server_;
    std::unique_ptr<QTemporaryDir> driveC_;
    std::unique_ptr<TestContext> test_;
    std::unique_ptr<TfrmQMR000> window_;
    int systemMessages_ = 0;

    QLineEdit *edit(const char *name) const { return window_->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QString settingsFile() const { return driveC_->path() + SettingsDir + QStringLiteral("/MSHelp16.cnf"); }
    QString panel1() const { return StatusSlots()[0].text; }

    void queueLogIn()
    {
        QueueOperatorLogIn(test_->dialogs);
    }
    void queueSystemMessage()
    {
        test_->dialogs.queue([this](QDialog &window) {
            (void)dynamic_cast<TfrmCMN003 &>(window);
            ++systemMessages_;
            return int(QDialog::Accepted);
        });
    }
    void installSettings(const QStringList &lines)
    {
        QVERIFY(QDir().mkpath(driveC_->path() + SettingsDir));
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
    QByteArray fileBytes() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString fileValue(const QString &key) const
    {
        for (const QByteArray &line : fileBytes().split('\n'))
            if (line.startsWith((key + QLatin1Char('=')).toLatin1()))
                return QString::fromLatin1(line.mid(key.size() + 1)).trimmed();
        return QStringLiteral("<absent>");
    }
    QString sectionValue(const char *section, const char *key) const
    {
        QString current;
        for (const QByteArray &raw : fileBytes().split('\n')) {
            const QString line = QString::fromLatin1(raw).trimmed();
            if (line.startsWith(QLatin1Char('[')))
                current = line.mid(1, line.size() - 2);
            else if (current == QLatin1String(section) && line.startsWith(QLatin1String(key) + QLatin1Char('=')))
                return line.mid(int(qstrlen(key)) + 1);
        }
        return QStringLiteral("<absent>");
    }
    // A new console on the same drive C, as when the program is started again.
    void restart() { window_ = std::make_unique<TfrmQMR000>(test_->context()); }
    // The console shown past the log-in, as the opening left it.
    void showConsole()
    {
        queueLogIn();
        window_->show();
        QVERIFY(window_->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // F10 as the operator presses it, answering the closing message.
    void pressSave()
    {
        queueSystemMessage();
        QTest::keyClick(window_.get(), Qt::Key_F10);
        QTRY_VERIFY(window_->closed());
    }
    // The console shown past the log-in, its common group pointed at the sandbox.
    void openConsole()
    {
        showConsole();
        edit("edCommonHost")->setText(server_.server());
        edit("edCommonDBName")->setText(QStringLiteral("QVXCommon"));
        edit("edCommonUser")->setText(SandboxServer::demoUser());
        edit("edCommonPswd")->setText(SandboxServer::demoPassword());
    }
    // Runs `during` once the action started by `start` has waited `afterMs`.
    void duringWait(int afterMs, const std::function<void()> &during, const std::function<void()> &start)
    {
        bool ran = false;
        QTimer::singleShot(afterMs, window_.get(), [&] {
            ran = true;
            during();
        });
        start();
        QVERIFY2(ran, "the window ran no events while the action waited");
    }

private slots:
    void initTestCase() { QVERIFY(server_.start()); }

    void init()
    {
        driveC_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(driveC_->path() + QStringLiteral("/Program Files/Common Files/Microsoft Shared")));
        QVERIFY(QDir().mkpath(driveC_->path() + QStringLiteral("/prog")));
        test_ = std::make_unique<TestContext>();
        test_->platform.driveC = driveC_->path();
        test_->platform.programDir = driveC_->path() + QStringLiteral("/prog/");
        test_->platform.adapters = {{0, true, true, QByteArray::fromHex("001A2B3C4D5E")}};
        test_->context().config.defaultSqlUser = SandboxServer::demoUser();
        test_->context().config.defaultSqlPassword = SandboxServer::demoPassword();
        window_ = std::make_unique<TfrmQMR000>(test_->context());
        systemMessages_ = 0;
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

    // While F9 waits on a slow log-in, the window runs its events and says
    // what it waits for, with the database cursor; every other key and click
    // is refused, and nothing of them runs once the wait is over.
    void keysAndClicksDuringAWaitAreRefused()
    {
        openConsole();
        QVERIFY(server_.addFault(SlowCommonLogIn));
        const int readsBefore = server_.statementCount(QStringLiteral("FROM vcSysSQLDrivers"));
        QString shown;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        duringWait(
            1200,
            [&] {
                shown = panel1();
                cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
                QTest::keyClick(window_.get(), Qt::Key_F10);
                QTest::keyClick(window_.get(), Qt::Key_F9);
                QTest::keyClick(window_.get(), Qt::Key_F5);
                QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("btnConnectLocal")), Qt::LeftButton);
                QTest::keyClicks(edit("edCommonDBName"), QStringLiteral("XYZ"));
            },
            [&] { QTest::keyClick(window_.get(), Qt::Key_F9); });
        QVERIFY2(QRegularExpression(QStringLiteral("^Connecting to 127\\.0\\.0\\.1,\\d+ \\[QVXCommon\\] \u2026 \\d+ s "
                                                   "\\(time-out 15 s\\)$"))
                     .match(shown)
                     .hasMatch(),
                 qPrintable(shown));
        QCOMPARE(cursor, Qt::BusyCursor);
        QTest::qWait(50);
        // One connect-common (one driver list read), no Save, the boxes as they were.
        QCOMPARE(server_.statementCount(QStringLiteral("FROM vcSysSQLDrivers")) - readsBefore, 1);
        QVERIFY(!QFile::exists(settingsFile()));
        QCOMPARE(edit("edCommonDBName")->text(), QStringLiteral("QVXCommon"));
        QVERIFY(!window_->closed());
        QVERIFY(test_->dialogs.errorBoxes.isEmpty());
        QVERIFY(!panel1().startsWith(QStringLiteral("Connecting")));
    }

    // Esc, Cancel and the title bar during a wait close the console once the
    // action has ended, after the windows the action shows (here a failed
    // list read), never before them.
    void closeDuringAWaitClosesAfterTheAction_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Esc") << 0;
        QTest::newRow("Cancel") << 1;
        QTest::newRow("title bar") << 2;
    }
    void closeDuringAWaitClosesAfterTheAction()
    {
        QFETCH(int, how);
        openConsole();
        QVERIFY(server_.addFault(SlowCommonLogIn));
        QVERIFY(server_.addFault(QStringLiteral("error=208|vcSysSQLDrivers|Invalid object name.")));
        bool consoleBehindError = false;
        test_->dialogs.queue([&](QDialog &window) {
            (void)dynamic_cast<TfrmCMN001 &>(window);
            consoleBehindError = window_->isVisible() && !window_->closed();
            return int(QDialog::Rejected);
        });
        duringWait(
            600,
            [&] {
                if (how == 0)
                    QTest::keyClick(window_.get(), Qt::Key_Escape);
                else if (how == 1)
                    QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
                else
                    window_->close();
                QVERIFY(window_->isVisible());
                QVERIFY(!window_->closed());
            },
            [&] { QTest::keyClick(window_.get(), Qt::Key_F9); });
        QVERIFY(consoleBehindError);
        QTRY_VERIFY(window_->closed());
        QVERIFY(!window_->isVisible());
    }

    // F10 pressed again while Save waits on its common log-in: Save runs once.
    void saveRunsOnce()
    {
        openConsole();
        edit("edTillHost")->setText(server_.server());
        edit("edCurrTillDBName")->setText(QStringLiteral("QVXCompany01"));
        edit("edCO")->setText(QStringLiteral("01"));
        edit("edBranch")->setText(QStringLiteral("HO"));
        QVERIFY(server_.addFault(SlowCommonLogIn));
        queueSystemMessage();
        duringWait(
            600, [&] { QTest::keyClick(window_.get(), Qt::Key_F10); },
            [&] { QTest::keyClick(window_.get(), Qt::Key_F10); });
        QTRY_VERIFY(window_->closed());
        QCOMPARE(systemMessages_, 1);
        QVERIFY(QFile::exists(settingsFile()));
    }

    // A registration saved, reopened and saved again with no change is the
    // same file, byte for byte: stored values longer than the boxes' typing
    // limits stay whole, and the lists that F9 and F5 load keep their stored
    // entries until then.
    void reopenAndSaveChangesNothing()
    {
        const QString host = server_.server();
        installSettings({"[System]",
                         "Format=A",
                         "[Common]",
                         "Connector=SQLOLEDB.1",
                         "Host=" + host,
                         "User=" + SandboxServer::demoUser(),
                         "Pswd=" + SandboxServer::demoPassword(),
                         "DBName=QVXCommon",
                         "SvrCat=PRD",
                         "[Local]",
                         "Connector=SQLNCLI11.1",
                         "Host=(local)",
                         "DBName=QVXTill",
                         "[Till]",
                         "Connector=ODBC18",
                         "Host=" + host,
                         "DBName=QVXCompany01",
                         "Company=ABCDEFG",
                         "Branch=BRANCH99",
                         "Kestrix=12345",
                         "TillLoginWH=HO1XYZ",
                         "PoleAttached=Y",
                         "PolePort=COM12",
                         "PoleBaudRate=19200"});
        showConsole();
        pressSave();
        const QByteArray first = fileBytes();
        const std::pair<const char *, const char *> kept[] = {
            {"Company", "ABCDEFG"}, {"Branch", "BRANCH99"}, {"Kestrix", "12345"},     {"TillLoginWH", "HO1XYZ"},
            {"SvrCat", "PRD"},      {"PolePort", "COM12"},  {"PoleBaudRate", "19200"}};
        for (const auto &[key, value] : kept)
            QCOMPARE(fileValue(QString::fromLatin1(key)), QString::fromLatin1(value));
        // Each section's connector, as stored.
        const QList<QByteArray> connectors = [&] {
            QList<QByteArray> found;
            for (const QByteArray &line : first.split('\n'))
                if (line.startsWith("Connector="))
                    found.append(line.trimmed());
            return found;
        }();
        QCOMPARE(connectors, (QList<QByteArray>{"Connector=SQLOLEDB.1", "Connector=SQLNCLI11.1", "Connector=ODBC18"}));

        restart();
        showConsole();
        pressSave();
        QCOMPARE(fileBytes(), first);
    }

    // Ticking the pole display or the scale selects the line settings the
    // opening falls back to, so Save never writes them empty.
    void tickingPoleOrScaleSelectsLineSettings()
    {
        openConsole();
        edit("edTillHost")->setText(server_.server());
        edit("edCurrTillDBName")->setText(QStringLiteral("QVXCompany01"));
        edit("edCO")->setText(QStringLiteral("01"));
        edit("edBranch")->setText(QStringLiteral("HO"));
        for (const char *name : {"grpPoleDisplay", "grpScaleAttached"}) {
            auto *group = window_->findChild<QGroupBox *>(QString::fromLatin1(name));
            window_->findChild<QTabWidget *>(QStringLiteral("pcMain"))->setCurrentWidget(group->parentWidget());
            group->setFocus(Qt::TabFocusReason);
            QTest::keyClick(group, Qt::Key_Space);
            QVERIFY(group->isChecked());
        }
        window_->findChild<QComboBox *>(QStringLiteral("cmbPolePort"))->setEditText(QStringLiteral("COM1"));
        window_->findChild<QComboBox *>(QStringLiteral("cmbScalePort"))->setEditText(QStringLiteral("COM2"));
        pressSave();
        const std::pair<const char *, const char *> expected[] = {
            {"PoleBaudRate", "9600"}, {"PoleByteSize", "8"},     {"PoleStopBits", "ONESTOPBIT"},
            {"PoleParity", "None"},   {"ScaleBaudRate", "9600"}, {"ScaleDataBits", "8"},
            {"ScaleStopBits", "1"},   {"ScaleParity", "None"},   {"ScaleMachine", "Others"}};
        for (const auto &[key, value] : expected)
            QCOMPARE(fileValue(QString::fromLatin1(key)), QString::fromLatin1(value));
    }

    // A stored biometrics device whose common database cannot be opened: the
    // error box says why and the rest of the opening still shows what the
    // file holds.
    void biometricsFailureLeavesTheRestOfTheOpening()
    {
        installSettings({"[Common]", "Host=" + server_.server(), "User=" + SandboxServer::demoUser(),
                         "Pswd=" + SandboxServer::demoPassword(), "DBName=QVXCommon", "[Till]", "PoleAttached=Y",
                         "PolePort=COM3", "ScaleAttached=Y", "ScalePort=COM4", "[HelpDevice]", "BDActive=Y"});
        QVERIFY(server_.addFault(QStringLiteral("error=18456|@login QVXCommon|Login failed for user.")));
        showConsole();
        QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
        QVERIFY2(test_->dialogs.errorBoxes.first().contains(QStringLiteral("Login failed")),
                 qPrintable(test_->dialogs.errorBoxes.first()));
        QVERIFY(window_->findChild<QGroupBox *>(QStringLiteral("grpPoleDisplay"))->isChecked());
        QVERIFY(window_->findChild<QGroupBox *>(QStringLiteral("grpScaleAttached"))->isChecked());
        QCOMPARE(window_->findChild<QComboBox *>(QStringLiteral("cmbScalePort"))->currentText(),
                 QStringLiteral("COM4"));
    }

    // Without default credentials in registration.conf the operator is told
    // at opening, and Save says which users and passwords it saves blank.
    void missingDefaultCredentialsAreShown()
    {
        test_->context().config.defaultSqlUser.clear();
        test_->context().config.defaultSqlPassword.clear();
        showConsole();
        QCOMPARE(StatusSlots()[0].kind, QStringLiteral("Warn"));
        QVERIFY2(panel1().contains(QStringLiteral("registration.conf")), qPrintable(panel1()));
        edit("edCommonHost")->setText(server_.server());
        edit("edCommonDBName")->setText(QStringLiteral("QVXCommon"));
        edit("edCommonUser")->setText(SandboxServer::demoUser());
        edit("edCommonPswd")->setText(SandboxServer::demoPassword());
        edit("edTillHost")->setText(server_.server());
        edit("edCurrTillDBName")->setText(QStringLiteral("QVXCompany01"));
        edit("edCO")->setText(QStringLiteral("01"));
        edit("edBranch")->setText(QStringLiteral("HO"));
        pressSave();
        QCOMPARE(
            test_->dialogs.messageBoxes,
            QStringList{QStringLiteral("No default SQL user and password are set in registration.conf.\r"
                                       "Saved blank: Till DB user, Till DB password, Local user, Local password.")});
        QCOMPARE(sectionValue("Till", "User"), QString());
        QCOMPARE(sectionValue("Till", "Pswd"), QString());
        QCOMPARE(sectionValue("Common", "User"), SandboxServer::demoUser());
    }
};

QTEST_MAIN(TestOperator)
#include "tst_operator.moc"
