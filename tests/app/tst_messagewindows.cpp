// The System Error and System Message windows, driven through the dialogs seam;
// catalogue numbers are looked up on the sandbox server through the real driver.

#include "core/MessageWindows.h"
#include "app/QtDialogs.h"
#include "app/TfrmCMN001.h"
#include "app/TfrmCMN003.h"
#include "db/Sessions.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace qmr;
using qmr::test::SandboxServer;
using qmr::test::TestContext;

namespace {

// What a System Error window showed while it was open.
struct Shown {
    // Texts read from the window's labels, editors and caption.
    QString errorNo, prgName, routine, logMsg, message, comment, title;
    // One entry per label in the status bar, in child order.
    QStringList status;
    // Whether the comment panel was hidden.
    bool commentsHidden = false;
    // The window's height; the tests expect 320 when the comment panel is hidden.
    int height = 0;
};

// Makes a handler that reads the window's fields without pressing anything and returns result as
// its outcome; shown is held by reference and must outlive the call.
test::FakeDialogs::Handler capture(Shown &shown, int result = QDialog::Accepted)
{
    return [&shown, result](QDialog &window) {
        shown.title = window.windowTitle();
        shown.errorNo = window.findChild<QLabel *>("lblErrorNo")->text();
        shown.prgName = window.findChild<QLabel *>("lblPrgName")->text();
        shown.routine = window.findChild<QLabel *>("lblRoutine")->text();
        shown.logMsg = window.findChild<QLabel *>("lblLogMsg")->text();
        shown.message = window.findChild<QTextEdit *>("edMessage")->toPlainText();
        shown.comment = window.findChild<QPlainTextEdit *>("memComment")->toPlainText();
        shown.commentsHidden = window.findChild<QFrame *>("pnlComments")->isHidden();
        shown.height = window.height();
        // Each QLabel child of the status bar counts as one panel text.
        for (QLabel *panel : window.findChild<QStatusBar *>("StatusBar1")->findChildren<QLabel *>())
            shown.status << panel->text();
        return result;
    };
}

} // namespace

class TestMessageWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plainNumbersShownAsPassed_data();
    void plainNumbersShownAsPassed();
    void badCatalogueNumberFailsBeforeAnyWindow();
    void closeAndEnterCloseEscDoesNot();
    void terminateButtonEndsTheRun();
    void errorBoxCaptionWhole();

    void catalogueLookup_data();
    void catalogueLookup();
    void secondWindowNeverShowsFirstComment();
    void catalogueFailureRaisesOutOfShowSystemError();

    void systemMessageTexts();
    void systemMessageTimer_data();
    void systemMessageTimer();

private:
    void connectCommon();
    // Starts the sandbox once and seeds the catalogue; later calls return at once.
    bool startServer();
    // Shared by all tests in the run, unlike test_.
    SandboxServer server_;
    // Rebuilt in init and dropped in cleanup, so each test sees fresh settings and dialog queue.
    std::unique_ptr<TestContext> test_;
};

void TestMessageWindows::initTestCase()
{
}

// The sandbox starts with the first test that needs the catalogue.
bool TestMessageWindows::startServer()
{
    // Running already means the rows are in place, so the seeding below happens once per run.
    if (server_.isRunning())
        return true;
    if (!server_.start())
        return false;
    // Created only if absent, so a reused sandbox keeps its table.
    const QString table = "CREATE TABLE IF NOT EXISTS vcErrorMessages (Suite TEXT, ErrorNo TEXT, Message TEXT, Comment TEXT)";
    // The DELETE removes rows left by an earlier run before the INSERT, so no number appears
    // twice; the && chain stops at the first statement that fails.
    return server_.execSqlite("QVXCommon", table)
        && server_.execSqlite("QVXCommon", "DELETE FROM vcErrorMessages WHERE ErrorNo IN ('4101','4102','4103','4104')")
        && server_.execSqlite(
            "QVXCommon",
            "INSERT INTO vcErrorMessages (Suite, ErrorNo, Message, Comment) VALUES "
            "('QUORVEX','4101','Till drawer is locked','Unlock the drawer' || char(13) || 'then retry'),"
            "('QUORVEX','4102','Blank comment message','   '),"
            "('QUORVEX','4103','Null comment message',NULL),"
            "('O''QVX','4101','Quoted suite message','Quoted suite comment'),"
            "('OTHER','4104','Other suite message','x')");
}

void TestMessageWindows::init()
{
    test_ = std::make_unique<TestContext>();
    WorkstationSettings &s = test_->settings();
    // Matches the suite of the seeded catalogue rows.
    s.SystemCode = "QUORVEX";
    s.ProgramVersion = "7.04.12";
}

void TestMessageWindows::cleanup()
{
    // Drops faults injected by one test so they cannot reach the next one's queries.
    if (server_.isRunning())
        server_.clearFaults();
    test_.reset();
}

// A QVERIFY failure here only returns from connectCommon, so every caller checks currentTestFailed
// before going on.
void TestMessageWindows::connectCommon()
{
    QVERIFY(startServer());
    WorkstationSettings &s = test_->settings();
    s.CommonHost = server_.server();
    s.CommonDBName = "QVXCommon";
    s.CommonUser = SandboxServer::user();
    s.CommonPswd = SandboxServer::password();
    QVERIFY(test_->context().cData()->ConnectDB_Common());
}

void TestMessageWindows::plainNumbersShownAsPassed_data()
{
    QTest::addColumn<QString>("errorNo");
    // Numbers without '&' are shown as passed, with no catalogue lookup.
    QTest::newRow("900001") << "900001";
    QTest::newRow("999999") << "999999";
    QTest::newRow("SLC-001") << "SLC-001";
}

void TestMessageWindows::plainNumbersShownAsPassed()
{
    QFETCH(QString, errorNo);
    // Not connected: any catalogue lookup would fail, so none may happen.
    test_->settings().ErrorMessage = "left by an earlier lookup";
    Shown shown;
    test_->dialogs.queue(capture(shown));
    // The message uses \r as line separator.
    ShowSystemError(errorNo, "SQL Error Reading vcMachines\rInvalid object name", "OdbcClient", "LoadDatabases");

    QCOMPARE(test_->dialogs.windows, QStringList{"TfrmCMN001"});
    QCOMPARE(shown.title, QString("System Error"));
    QCOMPARE(shown.errorNo, errorNo);
    QCOMPARE(shown.prgName, QString("OdbcClient"));
    QCOMPARE(shown.routine, QString("LoadDatabases"));
    // No log message was given, so the label stays empty.
    QCOMPARE(shown.logMsg, QString());
    // A leading newline is added and each \r becomes \n.
    QCOMPARE(shown.message, QString("\nSQL Error Reading vcMachines\nInvalid object name"));
    QCOMPARE(shown.status, (QStringList{"CMN001", "Version : 7.04.12", "System Error"}));
    QVERIFY(shown.commentsHidden);
    // 320 is the height with the comment panel hidden.
    QCOMPARE(shown.height, 320);
    // ErrorMessage is emptied even when no lookup ran.
    QCOMPARE(test_->settings().ErrorMessage, QString());
}

void TestMessageWindows::badCatalogueNumberFailsBeforeAnyWindow()
{
    // This '&' number is refused with std::invalid_argument before any window opens.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ShowSystemError("&12a", "m", "p", "r"));
    QVERIFY(test_->dialogs.windows.isEmpty());
}

// Uses the real window rather than the fake dialogs, so the key handling itself is exercised.
void TestMessageWindows::closeAndEnterCloseEscDoesNot()
{
    TfrmCMN001 window;
    // FormShow prepares the window's contents before it is shown.
    window.FormShow();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Escape is ignored: the window stays visible.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    // No title bar of the window manager's (whose buttons would close or
    // hide it): the window shows its caption itself, and keeps its size.
    if (qEnvironmentVariableIsSet("QMR_HOLD_WINDOW"))
        QTest::qWait(4000);
    // Frameless, so the window manager adds no title bar or close buttons.
    QVERIFY(window.windowHandle()->flags() & Qt::FramelessWindowHint);
    QCOMPARE(window.findChild<QLabel *>("lblCaption")->text(), QString("System Error"));
    QVERIFY(window.findChild<QLabel *>("lblCaption")->isVisible());
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(window.windowHandle()->minimumSize(), window.windowHandle()->maximumSize());
    // Return presses the default button, which closes and accepts.
    QTest::keyClick(&window, Qt::Key_Return);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The Close button also hides the window.
    window.findChild<QPushButton *>("btnClose")->click();
    QVERIFY(!window.isVisible());
}

void TestMessageWindows::errorBoxCaptionWhole()
{
    // The standard error box with a short text is still as wide as its caption.
    QtDialogs dialogs;
    int width = 0;
    // A zero-delay timer fires inside errorBox's modal loop, when the box is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QFont bold = box->font();
        bold.setBold(true);
        // Room left after a bold rendering of the caption; more than 100 pixels means the caption
        // fits whole.
        width = box->width() - QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        // Return closes the box so errorBox returns.
        QTest::keyClick(box, Qt::Key_Return);
    });
    dialogs.errorBox(QStringLiteral("Failed."));
    QVERIFY2(width > 100, qPrintable(QString::number(width)));
}

void TestMessageWindows::terminateButtonEndsTheRun()
{
    bool closedByButton = false;
    test_->dialogs.queue([&](QDialog &window) {
        // The spy is made before the click so it counts the finished signal the click emits.
        QSignalSpy finished(&window, &QDialog::finished);
        window.findChild<QToolButton *>("btnAppTerminate")->click();
        // The button must end the window exactly once.
        closedByButton = finished.count() == 1;
        return window.result();
    });
    ShowSystemError("999999", "Windows Folders NOT Set", "QMR000", "WriteRegistry");
    QVERIFY(closedByButton);
    // The button also sets the context's request to end the run.
    QVERIFY(test_->context().terminateRequested);
}

void TestMessageWindows::catalogueLookup_data()
{
    QTest::addColumn<QString>("suite");
    QTest::addColumn<QString>("errorNo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("comment"); // empty = panel hidden
    // The '&' form asks for a lookup: message and comment come from the catalogue, each with a
    // leading newline and \r turned into \n.
    QTest::newRow("found with comment") << "QUORVEX" << "&4101" << "\nTill drawer is locked" << "\nUnlock the drawer\nthen retry";
    // A blank or NULL comment hides the panel as if there were none.
    QTest::newRow("blank comment") << "QUORVEX" << "&4102" << "\nBlank comment message" << "";
    QTest::newRow("null comment") << "QUORVEX" << "&4103" << "\nNull comment message" << "";
    // An unknown number falls back to the caller's message.
    QTest::newRow("not found") << "QUORVEX" << "&4999" << "\ncaller's message" << "";
    // A number seeded only for another suite also falls back, so the lookup filters by suite.
    QTest::newRow("other suite's number") << "QUORVEX" << "&4104" << "\ncaller's message" << "";
    // The apostrophe in the suite name must still find its row.
    QTest::newRow("suite with quote") << "O'QVX" << "&4101" << "\nQuoted suite message" << "\nQuoted suite comment";
}

void TestMessageWindows::catalogueLookup()
{
    QFETCH(QString, suite);
    QFETCH(QString, errorNo);
    QFETCH(QString, message);
    QFETCH(QString, comment);
    connectCommon();
    // Stops here if connectCommon failed, since its QVERIFY returned only from itself.
    if (QTest::currentTestFailed())
        return;
    // Looked up by this suite instead of the one set in init.
    test_->settings().SystemCode = suite;
    Shown shown;
    test_->dialogs.queue(capture(shown));
    ShowSystemError(errorNo, "caller's message", "p", "r");

    QCOMPARE(shown.errorNo, errorNo);
    QCOMPARE(shown.message, message);
    QCOMPARE(shown.commentsHidden, comment.isEmpty());
    // The window has height 320 exactly when the comment panel is hidden.
    QCOMPARE(shown.height == 320, comment.isEmpty());
    if (!comment.isEmpty())
        QCOMPARE(shown.comment, comment);
    QCOMPARE(test_->settings().ErrorMessage, QString());
    // Both settings are emptied once the window has shown them.
    QCOMPARE(test_->settings().ErrorComment, QString());
}

void TestMessageWindows::secondWindowNeverShowsFirstComment()
{
    connectCommon();
    if (QTest::currentTestFailed())
        return;
    Shown first, second;
    // Queued handlers are used in turn, one per window.
    test_->dialogs.queue(capture(first));
    test_->dialogs.queue(capture(second));
    ShowSystemError("&4101", "m", "p", "r");
    ShowSystemError("900001", "SQL Error Reading vcSysSQLDrivers", "OdbcClient", "LoadSQLDrivers");
    QVERIFY(!first.commentsHidden);
    QVERIFY(second.commentsHidden);
    // Trimmed, so leftover whitespace would not fail this; only text from the first comment would.
    QCOMPARE(second.comment.trimmed(), QString());
    QCOMPARE(second.message, QString("\nSQL Error Reading vcSysSQLDrivers"));
}

void TestMessageWindows::catalogueFailureRaisesOutOfShowSystemError()
{
    connectCommon();
    if (QTest::currentTestFailed())
        return;
    // Makes queries on vcErrorMessages fail with server error 208.
    QVERIFY(server_.addFault("error=208|vcErrorMessages|Invalid object name 'vcErrorMessages'."));
    Shown shown;
    test_->dialogs.queue(capture(shown));
    bool raised = false;
    try {
        ShowSystemError("&4101", "asked-for message", "p", "r");
    } catch (const SqlError &error) {
        raised = error.text().contains("Invalid object name 'vcErrorMessages'.");
    }
    QVERIFY(raised);
    // Only the catalogue's own window was shown; the one asked for never was.
    QCOMPARE(test_->dialogs.windows, QStringList{"TfrmCMN001"});
    // The lookup's own error window uses the plain number 999999, the query module's name and no
    // routine.
    QCOMPARE(shown.errorNo, QString("999999"));
    QCOMPARE(shown.prgName, QString(QueryModuleName));
    QCOMPARE(shown.routine, QString());
    QVERIFY2(shown.message.startsWith("\nSQL Error on Table: vcErrorMessages :-\n"), qPrintable(shown.message));
    QVERIFY(shown.message.contains("Invalid object name 'vcErrorMessages'."));
}

void TestMessageWindows::systemMessageTexts()
{
    QString title, text;
    bool defaultClose = false;
    test_->dialogs.queue([&](QDialog &window) {
        title = window.windowTitle();
        text = window.findChild<QTextEdit *>("edMessage")->toPlainText();
        defaultClose = window.findChild<QPushButton *>("btnClose")->isDefault();
        return int(QDialog::Accepted);
    });
    // Each \r becomes \n, so \r\r gives an empty line.
    ShowSystemMessage("This Machine is now registered to use the\r\rQ U O R V E X\r\rSystem", 0);
    QCOMPARE(title, QString("System Message"));
    QCOMPARE(text, QString("\nThis Machine is now registered to use the\n\nQ U O R V E X\n\nSystem"));
    // Close is the default button, so Enter closes the window.
    QVERIFY(defaultClose);
}

void TestMessageWindows::systemMessageTimer_data()
{
    QTest::addColumn<int>("timer");
    QTest::addColumn<bool>("closesItself");
    QTest::newRow("0 stays") << 0 << false;
    // Zero and negative timers never close the window.
    QTest::newRow("negative stays") << -5 << false;
    QTest::newRow("150 ms closes") << 150 << true;
}

void TestMessageWindows::systemMessageTimer()
{
    QFETCH(int, timer);
    QFETCH(bool, closesItself);
    bool closed = false;
    test_->dialogs.queue([&](QDialog &window) {
        QSignalSpy finished(&window, &QDialog::finished);
        window.show();
        // Waits longer for rows that should close themselves, so a slow timer is not mistaken for
        // no timer.
        closed = finished.wait(closesItself ? 5000 : 600);
        if (!closed)
            window.findChild<QPushButton *>("btnClose")->click();
        return window.result();
    });
    ShowSystemMessage("msg", timer);
    QCOMPARE(closed, closesItself);
}

QTEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
