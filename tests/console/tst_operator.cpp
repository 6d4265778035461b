// The console under a technician's hands while it waits on a database: keys
// and clicks during the wait are refused, a close waits for the action, the
// window says what it waits for, and Save runs once.
#include "app/StatusLine.h"
#include "app/TfrmCMN001.h"
#include "app/TfrmCMN003.h"
#include "app/TfrmCMN990.h"
#include "console/TfrmQMR000.h"
#include "core/AppContext.h"
#include "support/OperatorHands.h"
#include "support/OperatorLogIn.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextEdit>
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
using qmr::test::ClickGroupCheckBox;
using qmr::test::ClickTabOf;
using qmr::test::ClickThroughWindow;
using qmr::test::QueueOperatorLogIn;
using qmr::test::SandboxServer;
using qmr::test::TestContext;
using qmr::test::TypeInto;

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

    // Esc, Cancel, the title bar and the window menu's Close during a wait
    // are answered at once: panel 1 says the console closes when the wait
    // ends, and it then closes without a box to answer. The abandoned action
    // goes no further (no list is read), and what its wait ran into is in the
    // SQL folder's log.
    void closeDuringAWaitIsAnsweredAtOnce_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Esc, log-in refused") << 0 << true;
        QTest::newRow("Cancel") << 1 << false;
        QTest::newRow("title bar") << 2 << false;
        QTest::newRow("window menu, log-in refused") << 3 << true;
    }
    void closeDuringAWaitIsAnsweredAtOnce()
    {
        QFETCH(int, how);
        QFETCH(bool, refused);
        openConsole();
        if (refused)
            edit("edCommonPswd")->setText(QStringLiteral("not-the-password"));
        QVERIFY(server_.addFault(SlowCommonLogIn));
        const int readsBefore = server_.statementCount(QStringLiteral("FROM vcSysSQLDrivers"));
        QString shown;
        duringWait(
            600,
            [&] {
                if (how == 0) {
                    QTest::keyClick(window_.get(), Qt::Key_Escape);
                } else if (how == 1) {
                    ClickThroughWindow(window_->findChild<QPushButton *>(QStringLiteral("btnCancel")));
                } else if (how == 2) {
                    window_->close();
                } else {
                    for (QAction *action : window_->windowMenu()->actions())
                        if (action->text() == QStringLiteral("&Close"))
                            action->trigger();
                }
                shown = panel1();
                QVERIFY(window_->isVisible());
                QVERIFY(!window_->closed());
            },
            [&] { QTest::keyClick(window_.get(), Qt::Key_F9); });
        QVERIFY2(shown.startsWith(QStringLiteral("Closing when this ends: Connecting to ")), qPrintable(shown));
        QVERIFY(shown.endsWith(QStringLiteral("(time-out 15 s)")));
        QTRY_VERIFY(window_->closed());
        QVERIFY(!window_->isVisible());
        QVERIFY(test_->dialogs.errorBoxes.isEmpty());
        QVERIFY(!test_->dialogs.windows.contains(QStringLiteral("TfrmCMN001")));
        QCOMPARE(server_.statementCount(QStringLiteral("FROM vcSysSQLDrivers")) - readsBefore, 0);
        QFile log(driveC_->path() + QStringLiteral("/prog/SQL/QMR000-Abandoned.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromLatin1(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("Closed by the operator while: Connecting to ")), qPrintable(logged));
        QCOMPARE(logged.contains(QStringLiteral("Login failed")), refused);
    }

    // Save's common log-in abandoned by Esc writes no settings file.
    void closeDuringSavesWaitSavesNothing()
    {
        openConsole();
        edit("edTillHost")->setText(server_.server());
        edit("edCurrTillDBName")->setText(QStringLiteral("QVXCompany01"));
        edit("edCO")->setText(QStringLiteral("01"));
        edit("edBranch")->setText(QStringLiteral("HO"));
        QVERIFY(server_.addFault(SlowCommonLogIn));
        duringWait(
            600, [&] { QTest::keyClick(window_.get(), Qt::Key_Escape); },
            [&] { QTest::keyClick(window_.get(), Qt::Key_F10); });
        QTRY_VERIFY(window_->closed());
        QVERIFY(!QFile::exists(settingsFile()));
        QVERIFY(!test_->dialogs.windows.contains(QStringLiteral("TfrmCMN001")));
    }

    // A click refused during a wait changes nothing: not the focus, a tick,
    // a text or a selection. What the operator types after the wait lands in
    // the box that had the focus before it.
    void refusedClicksChangeNothing()
    {
        openConsole();
        auto *host = edit("edTillHost");
        TypeInto(host, QStringLiteral("HOST"));
        auto *local = edit("edLocDBName");
        auto *category = window_->findChild<QComboBox *>(QStringLiteral("cmbWH"));
        const int categoryBefore = category->currentIndex();
        QVERIFY(server_.addFault(SlowCommonLogIn));
        duringWait(
            600,
            [&] {
                ClickThroughWindow(local);
                ClickThroughWindow(category);
                QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {},
                                   local->mapTo(window_.get(), QPoint(4, 4)));
            },
            [&] { QTest::keyClick(host, Qt::Key_F9); });
        QCOMPARE(QApplication::focusWidget(), host);
        QVERIFY(!category->view()->isVisible());
        QCOMPARE(category->currentIndex(), categoryBefore);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("XY"));
        QCOMPARE(host->text(), QStringLiteral("HOSTXY"));
        QCOMPARE(local->text(), QString());
    }

    // A close held during a group tick's wait (the biometrics group opens the
    // common database): the clicks and keys that follow are refused, and the
    // console closes when the wait ends, with no box and nothing saved.
    void inputDuringAGroupTickWaitWithTheCloseHeld()
    {
        installSettings({"[Common]", "Host=" + server_.server(), "User=" + SandboxServer::demoUser(),
                         "Pswd=" + SandboxServer::demoPassword(), "DBName=QVXCommon"});
        showConsole();
        auto *biometrics = window_->findChild<QGroupBox *>(QStringLiteral("grpBiometrics"));
        auto *signaturePad = window_->findChild<QGroupBox *>(QStringLiteral("grpSignaturePad"));
        auto *serial = edit("edCardDeviceSerialID");
        auto *serialNo = window_->findChild<QAbstractButton *>(QStringLiteral("rbSerialNo"));
        const QString serialBefore = serial->text();
        const bool serialNoBefore = serialNo->isChecked();
        QVERIFY(server_.addFault(SlowCommonLogIn));
        QString shown;
        QWidget *focused = nullptr;
        duringWait(
            600,
            [&] {
                QTest::keyClick(window_.get(), Qt::Key_Escape);
                shown = panel1();
                ClickThroughWindow(signaturePad, QPoint(12, 8));
                ClickThroughWindow(serialNo, QPoint(8, serialNo->height() / 2));
                ClickThroughWindow(serial);
                focused = QApplication::focusWidget();
                QTest::keyClicks(focused, QStringLiteral("XY"));
            },
            [&] { ClickGroupCheckBox(biometrics); });
        QVERIFY2(shown.startsWith(QStringLiteral("Closing when this ends: ")), qPrintable(shown));
        QCOMPARE(focused, biometrics);
        QVERIFY(!signaturePad->isChecked());
        QCOMPARE(serialNo->isChecked(), serialNoBefore);
        QCOMPARE(serial->text(), serialBefore);
        QTRY_VERIFY(window_->closed());
        QVERIFY(test_->dialogs.errorBoxes.isEmpty());
        QVERIFY(!test_->dialogs.windows.contains(QStringLiteral("TfrmCMN001")));
        QCOMPARE(fileValue(QStringLiteral("BDActive")), QStringLiteral("<absent>"));
    }

    // Every Tab stop of every page shows its focus (no stop on a bare frame
    // or scroll area), and the focused control is in view, on a till's
    // screen and on a smaller one, forwards and backwards.
    void everyTabStopShowsItsFocus_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("forward");
        QTest::newRow("800x600, Tab") << QSize(790, 560) << true;
        QTest::newRow("800x600, Shift+Tab") << QSize(790, 560) << false;
        QTest::newRow("1024x768, Tab") << QSize(1000, 700) << true;
    }
    void everyTabStopShowsItsFocus()
    {
        QFETCH(QSize, size);
        QFETCH(bool, forward);
        showConsole();
        window_->resize(size);
        auto *tabs = window_->findChild<QTabWidget *>(QStringLiteral("pcMain"));
        for (int page = 0; page < tabs->count(); ++page) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
            QApplication::processEvents();
            QWidget *first = QApplication::focusWidget();
            QVERIFY(first);
            for (int stop = 0; stop < 100; ++stop) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                QTest::qWait(0);
                QWidget *focused = QApplication::focusWidget();
                QVERIFY(focused);
                const QString name = focused->objectName() + QLatin1Char(' ') + focused->metaObject()->className();
                const bool showsFocus = qobject_cast<QLineEdit *>(focused) || qobject_cast<QComboBox *>(focused)
                    || qobject_cast<QAbstractButton *>(focused) || qobject_cast<QTabBar *>(focused)
                    || qobject_cast<QGroupBox *>(focused) || qobject_cast<QTextEdit *>(focused)
                    || qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QAbstractSpinBox *>(focused);
                QVERIFY2(showsFocus, qPrintable(name));
                // The control's start (a check box's square, a box's first
                // characters) is inside every scroll area it lies in.
                for (QWidget *w = focused->parentWidget(); w; w = w->parentWidget()) {
                    auto *area = qobject_cast<QScrollArea *>(w);
                    if (!area || !area->widget() || !area->widget()->isAncestorOf(focused))
                        continue;
                    const QRect start(focused->mapTo(area->viewport(), QPoint(0, 0)),
                                      QSize(std::min(focused->width(), 16), std::min(focused->height(), 16)));
                    QVERIFY2(area->viewport()->rect().contains(start), qPrintable(name));
                }
                if (focused == first)
                    break;
            }
        }
    }

    // The loaded lists drop down at most their rows (20 for the connectors,
    // 15 for the log-in databases), and a connector box shows its whole entry.
    void dropDownsShowTheirRows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("rows");
        QTest::newRow("common connector") << QStringLiteral("cmbCmnConnector") << 20;
        QTest::newRow("log-in connector") << QStringLiteral("cmbQVXConnector") << 20;
        QTest::newRow("local connector") << QStringLiteral("cmbLocConnector") << 20;
        QTest::newRow("log-in database") << QStringLiteral("cmbTillDBName") << 15;
    }
    void dropDownsShowTheirRows()
    {
        QFETCH(QString, list);
        QFETCH(int, rows);
        const QString seed =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) ");
        QVERIFY(server_.execSqlite(QStringLiteral("QVXCommon"),
                                   QStringLiteral("INSERT INTO vcSysSQLDrivers (SQLDriver, Description) ") + seed
                                       + QStringLiteral("SELECT printf('ZDRV%02d', i), 'Many rows' FROM n;")));
        QVERIFY(server_.execSqlite(
            QStringLiteral("QVXCommon"),
            QStringLiteral(
                "INSERT INTO vcSettings (Suite, DisplayName, DBType, SvrCatCode, DisplaySeq, DBDbase, DefCO, "
                "DefBranch, DBHost, DBConnector, DBUser, DBPswd) ")
                + seed
                + QStringLiteral("SELECT 'QUORVEX', printf('Many Rows %02d', i), 'LIVE', 'PRD', i + 1000, "
                                 "printf('QVXMany%02d', i), '01', 'HO', 'h', 'SQLOLEDB.1', 'u', 'p' FROM n;")));
        const auto seeded = qScopeGuard([this] {
            server_.execSqlite(QStringLiteral("QVXCommon"),
                               QStringLiteral("DELETE FROM vcSysSQLDrivers WHERE "
                                              "SQLDriver LIKE 'ZDRV%';"));
            server_.execSqlite(QStringLiteral("QVXCommon"),
                               QStringLiteral("DELETE FROM vcSettings WHERE DBDbase LIKE 'QVXMany%';"));
        });
        openConsole();
        window_->resize(790, 560);
        QTest::keyClick(window_.get(), Qt::Key_F9);
        QTest::qWait(0);
        auto *combo = window_->findChild<QComboBox *>(list);
        QVERIFY(combo->count() > 40);
        ClickTabOf(combo);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *view = combo->view();
        QTRY_VERIFY(view->isVisible());
        const int top = view->indexAt(QPoint(2, 2)).row();
        const int bottom = view->indexAt(QPoint(2, view->viewport()->height() - 2)).row();
        QCOMPARE(bottom - top + 1, rows);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!view->isVisible());
        if (list.endsWith(QLatin1String("Connector"))) {
            // The tab fits a till's screen without scrolling sideways; a
            // driver entry shows whole in the drop-down, and the closed box
            // says its whole entry when pointed at.
            window_->resize(1000, 700);
            QApplication::processEvents();
            for (QScrollArea *area : window_->findChildren<QScrollArea *>())
                if (area->isVisible())
                    QVERIFY(!area->horizontalScrollBar()->isVisible());
            const QString entry = QStringLiteral("SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]");
            const int at = combo->findText(entry);
            QVERIFY(at >= 0);
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(view->isVisible());
            QVERIFY2(view->visualRect(view->model()->index(at, 0)).width()
                         >= combo->fontMetrics().horizontalAdvance(entry),
                     qPrintable(entry));
            QTest::keyClick(view, Qt::Key_Escape);
            QTRY_VERIFY(!view->isVisible());
            combo->setCurrentIndex(at);
            QCOMPARE(combo->toolTip(), entry);
        }
    }

    // The biometrics list asks for the common database until it is connected.
    void biometricsHintGoesOnceConnected()
    {
        openConsole();
        auto *devices = window_->findChild<QComboBox *>(QStringLiteral("cmbBDDevice"));
        QVERIFY(devices->placeholderText().startsWith(QStringLiteral("Please connect to the common database")));
        QTest::keyClick(window_.get(), Qt::Key_F9);
        QTest::qWait(0);
        QVERIFY(window_->findChild<QLabel *>(QStringLiteral("lblCOmmonStatus"))->isVisible());
        QCOMPARE(devices->placeholderText(), QString());
    }

    // Panel 1 keeps a wait's counter and time-out at every window width: the
    // host and database give way in their middle.
    void waitCounterShowsAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024;
        QTest::newRow("800") << 800;
        QTest::newRow("640") << 640;
    }
    void waitCounterShowsAtEveryWidth()
    {
        QFETCH(int, width);
        openConsole();
        window_->resize(width, 560);
        QVERIFY(server_.addFault(SlowCommonLogIn));
        QString shown;
        int room = 0;
        QFont font = window_->statusBar1()->font();
        font.setPointSize(StatusPanelPointSize);
        duringWait(
            600,
            [&] {
                shown = panel1();
                room = StatusPanelTextWidth(*window_->statusBar1(), 1);
            },
            [&] { QTest::keyClick(window_.get(), Qt::Key_F9); });
        QVERIFY2(QRegularExpression(QStringLiteral("^Connecting to .+ \u2026 \\d+ s \\(time-out 15 s\\)$"))
                     .match(shown)
                     .hasMatch(),
                 qPrintable(shown));
        QVERIFY2(QFontMetrics(font).horizontalAdvance(shown) <= room, qPrintable(shown));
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
