// The operator log-in gate: the dialog driven through its controls, as an
// operator would, with today's date text set on the fake platform.

#include "app/LogIn.h"
#include "app/StatusLine.h"
#include "app/TfrmCMN990.h"
#include "platform/LinuxPlatform.h"
#include "support/TestContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qmr;

// How a row ends the password entry: Enter in the password box, a click on OK, or neither, in
// which case operatorTypes closes the still-open dialog as a title-bar close would.
enum class Submit { Enter, OK, None };
// Registered so that Submit can be a column of the QTest data tables; QFETCH in check needs the
// metatype.
Q_DECLARE_METATYPE(Submit)

namespace {

// What one run of the dialog saw before it ended.
struct Run {
    // The dialog's xReturn after it ended: the tests expect OK after a log-in, START after a close
    // without one, and CANCEL after the Cancel button.
    QString xReturn;
    QString focus;         // control with the focus when the operator stopped
    QString codeText;      // box contents at that moment
    QString pswdText;
};

// Casts the window handed over by the fake dialogs to the log-in form and makes it the active
// window, so key clicks land in its focused control; Q_ASSERT aborts debug builds if another class
// arrives.
TfrmCMN990 &shown(QDialog &window)
{
    auto *dialog = qobject_cast<TfrmCMN990 *>(&window);
    Q_ASSERT(dialog);
    dialog->show();
    dialog->activateWindow();
    (void)QTest::qWaitForWindowActive(dialog);
    return *dialog;
}

// Types the code, presses Enter, types the password and submits the way the
// row says; a dialog still open afterwards is closed through its title bar.
test::FakeDialogs::Handler operatorTypes(const QString &code, const QString &pswd, Submit submit, Run &run)
{
    // Code, password and submit are captured by value and run by reference, so the Run must
    // outlive the call of the handler, as each caller's local Run does.
    return [=, &run](QDialog &window) {
        TfrmCMN990 &dialog = shown(window);
        QTest::keyClicks(dialog.edUserCode, code);
        // Enter in the code box moves the focus to the password box; checkDesign checks the same
        // step.
        QTest::keyClick(dialog.edUserCode, Qt::Key_Return);
        QTest::keyClicks(dialog.edUserPswd, pswd);
        if (submit == Submit::Enter)
            QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
        else if (submit == Submit::OK)
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        // Read before any close, so a refused attempt records where the dialog itself left the
        // focus and what the boxes held.
        run.focus = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        run.codeText = dialog.edUserCode->text();
        run.pswdText = dialog.edUserPswd->text();
        // An accepted dialog is already hidden; a refused or unsubmitted one is still open and is
        // closed here like a title-bar close, which the tests expect to leave xReturn at START.
        if (dialog.isVisible())
            dialog.close();
        // Read after the close, so the value reflects how the dialog really ended.
        run.xReturn = dialog.xReturn;
        // The dialog's own result is what the handler returns for this run of the dialog.
        return dialog.result();
    };
}

// Checked while the dialog is open: the form as designed and its input rules.
void checkDesign(TfrmCMN990 &dialog)
{
    QCOMPARE(dialog.objectName(), QStringLiteral("TfrmCMN990"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Q U O R V E X    Workstation Registration : Log-In"));
    // Fixed size in pixels, as designed.
    QCOMPARE(dialog.size(), QSize(455, 185));
    // The label repeats the settings' ProgramVersion, which dialogAsDesigned sets before the
    // dialog opens.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version: 7.4.12"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(), QStringLiteral("&Cancel"));

    // Two panels in order: the form name, 70 wide, then the caption, 240 wide.
    auto *bar = dialog.findChild<StatusBar *>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    QCOMPARE(bar->panelCount(), 2);
    QCOMPARE(bar->panel(0).text, QStringLiteral("CMN990"));
    QCOMPARE(bar->panel(0).width, 70);
    QCOMPARE(bar->panel(1).text, QStringLiteral("Q U O R V E X   : Utilities Log-In"));
    QCOMPARE(bar->panel(1).width, 240);

    auto *code = dialog.findChild<QLineEdit *>(QStringLiteral("edUserCode"));
    auto *pswd = dialog.findChild<QLineEdit *>(QStringLiteral("edUserPswd"));
    // The focus starts in the code box.
    QCOMPARE(dialog.focusWidget(), code);
    // At most 10 characters, capitals as typed, "#" for every password character.
    QTest::keyClicks(code, QStringLiteral("abcdefghijkl"));
    // Twelve letters typed, only the first ten kept, and all upper-cased.
    QCOMPARE(code->text(), QStringLiteral("ABCDEFGHIJ"));
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), pswd);
    QTest::keyClicks(pswd, QStringLiteral("x9y8z7w6v5u4"));
    // The password box also caps at ten and upper-cases, while displayText masks each kept
    // character with '#'.
    QCOMPARE(pswd->text(), QStringLiteral("X9Y8Z7W6V5"));
    QCOMPARE(pswd->displayText(), QStringLiteral("##########"));
}

} // namespace

class TestLogIn : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void retryAfterWrongPassword();
    void dailyPasswords_data();
    void dailyPasswords();
    void cancelAndTitleBarClose_data();
    void cancelAndTitleBarClose();
    void dialogAsDesigned();
};

// Each row types a code and a password, submits them one way, and gives the message boxes
// expected, the UserCode stored on success (empty means refused) and the control left focused
// after a refusal.
void TestLogIn::check_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("pswd");
    QTest::addColumn<Submit>("submit");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("userCode"); // empty = not accepted
    QTest::addColumn<QString>("focus");

    // Today is 2026-12-13: "KADNULP" takes 1312, "TORVEK" takes 261213.
    const QStringList none;
    // Exact texts of the two refusal boxes; a row expects at most one of them.
    const QStringList badCode{QStringLiteral("User Code INVALID")};
    const QStringList badPswd{QStringLiteral("Password INVALID")};
    QTest::newRow("ordinary operator, OK") << "KADNULP" << "1312" << Submit::OK << none << "KADNULP" << "";
    QTest::newRow("ordinary operator, Enter") << "KADNULP" << "1312" << Submit::Enter << none << "KADNULP" << "";
    QTest::newRow("privileged operator, Enter") << "TORVEK" << "261213" << Submit::Enter << none << "TORVEK" << "";
    QTest::newRow("typed in lower case") << "kadnulp" << "1312" << Submit::Enter << none << "KADNULP" << "";
    // Passwords belong to their code: the privileged code refuses the ordinary password, and the
    // next row shows the reverse.
    QTest::newRow("privileged code, ordinary password")
        << "TORVEK" << "1312" << Submit::OK << badPswd << "" << "edUserPswd";
    QTest::newRow("ordinary code, privileged password")
        << "KADNULP" << "261213" << Submit::Enter << badPswd << "" << "edUserPswd";
    // The trailing blank stays in the code and the code is refused, sending the focus back to the
    // code box.
    QTest::newRow("code with trailing blank") << "KADNULP " << "1312" << Submit::OK << badCode << "" << "edUserCode";
    // A trailing blank in the password likewise makes it refused, with focus left in the password
    // box.
    QTest::newRow("password with trailing blank")
        << "KADNULP" << "1312 " << Submit::Enter << badPswd << "" << "edUserPswd";
    // A code that is neither of the two known ones is refused as a user code even with a valid
    // password.
    QTest::newRow("unknown code") << "ADMIN" << "1312" << Submit::OK << badCode << "" << "edUserCode";
    // Enter in an empty or all-blank password box does nothing at all: no box, the dialog stays
    // open and the focus stays put. Only OK checks an empty password, as the row after next shows.
    QTest::newRow("empty password, Enter does nothing") << "KADNULP" << "" << Submit::Enter << none << "" << "edUserPswd";
    QTest::newRow("blank password, Enter does nothing") << "KADNULP" << "  " << Submit::Enter << none << "" << "edUserPswd";
    QTest::newRow("empty password, OK checks") << "KADNULP" << "" << Submit::OK << badPswd << "" << "edUserPswd";
    // An empty code is caught on OK before the password is considered, so the focus goes to the
    // code box.
    QTest::newRow("empty code, OK") << "" << "1312" << Submit::OK << badCode << "" << "edUserCode";
}

void TestLogIn::check()
{
    QFETCH(QString, code);
    QFETCH(QString, pswd);
    QFETCH(Submit, submit);
    QFETCH(QStringList, messages);
    QFETCH(QString, userCode);
    QFETCH(QString, focus);

    // A new context per row, so its dialog queue, message boxes and settings start empty.
    test::TestContext context(false);
    // Pins the date text the passwords are built from, so each row's password holds whatever the
    // real day is.
    context.platform.today = QStringLiteral("2026-12-13");
    // The stale value shows that success overwrites UserCode and that a refusal clears it to
    // empty.
    context.settings().UserCode = QStringLiteral("stale");
    Run run;
    context.dialogs.queue(operatorTypes(code, pswd, submit, run));

    const bool accepted = OperatorLogIn();

    // Exactly one log-in window per call, however many attempts the row made inside it.
    QCOMPARE(context.dialogs.windows, QStringList{QStringLiteral("TfrmCMN990")});
    QCOMPARE(context.dialogs.messageBoxes, messages);
    // A row with an expected UserCode must be accepted; one with none must be refused.
    QCOMPARE(accepted, !userCode.isEmpty());
    QCOMPARE(context.settings().UserCode, userCode);
    // Accepted dialogs report OK; refused rows end through the title-bar close in operatorTypes,
    // so START.
    QCOMPARE(run.xReturn, accepted ? QStringLiteral("OK") : QStringLiteral("START"));
    if (!accepted) {
        // Wrong input never closes the dialog, and the boxes keep what was typed.
        QCOMPARE(run.focus, focus);
        // The code box shows upper case, so the typed code is compared upper-cased; the password
        // rows use only digits and blanks, which upper-casing leaves as typed.
        QCOMPARE(run.codeText, code.toUpper());
        QCOMPARE(run.pswdText, pswd);
    }
}

// Three wrong passwords each give one box and leave the dialog open; the fourth, correct one still
// logs in within the same dialog.
void TestLogIn::retryAfterWrongPassword()
{
    test::TestContext context(false);
    context.platform.today = QStringLiteral("2026-12-13");
    context.dialogs.queue([](QDialog &window) {
        TfrmCMN990 &dialog = shown(window);
        // Typed in lower case, stored in upper case as checked at the end.
        QTest::keyClicks(dialog.edUserCode, QStringLiteral("torvek"));
        QTest::keyClick(dialog.edUserCode, Qt::Key_Return);
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTest::keyClicks(dialog.edUserPswd, QStringLiteral("000000"));
            QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
            // A refused password stays in the box, so it is cleared before the next try.
            dialog.edUserPswd->clear();
        }
        QTest::keyClicks(dialog.edUserPswd, QStringLiteral("261213"));
        QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
        return dialog.result();
    });

    QVERIFY(OperatorLogIn());
    // One box per wrong attempt and none for the correct one.
    QCOMPARE(context.dialogs.messageBoxes, QStringList(3, QStringLiteral("Password INVALID")));
    QCOMPARE(context.settings().UserCode, QStringLiteral("TORVEK"));
}

void TestLogIn::dailyPasswords_data()
{
    // Locale whose short date format builds the date text for the row.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("ordinary");   // password of "KADNULP"
    QTest::addColumn<QString>("privileged"); // password of "TORVEK"

    // 7 March 2024 in the system short date format of each locale; the
    // passwords come from fixed character positions of that text.
    QTest::newRow("year-first (sv_SE)") << QLocale(QStringLiteral("sv_SE")) << "2024-03-07" << "0703" << "240307";
    QTest::newRow("year-first with slashes (ja_JP)")
        << QLocale(QStringLiteral("ja_JP")) << "2024/03/07" << "0703" << "240307";
    // Day-first text puts separator characters into both passwords, since they come from fixed
    // positions of the text.
    QTest::newRow("day-first, two-digit year (de_DE)")
        << QLocale(QStringLiteral("de_DE")) << "07.03.24" << "24.2" << ".0.224";
    QTest::newRow("day-first, four-digit year (en_GB)")
        << QLocale(QStringLiteral("en_GB")) << "07/03/2024" << "24/2" << "/0/224";
    // Month names could not be typed into an upper-case box: such a format
    // gives the ISO text, and so the year-first passwords.
    QTest::newRow("month names (C locale)") << QLocale::c() << "2024-03-07" << "0703" << "240307";
}

void TestLogIn::dailyPasswords()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, dateText);
    QFETCH(QString, ordinary);
    QFETCH(QString, privileged);

    test::TestContext context(false);
    // Builds the date text as the Linux platform would for the row's locale; the next compare pins
    // that text, so a changed locale format shows up there instead of as a refused password.
    context.platform.today = LinuxPlatform::shortDateText(QDate(2024, 3, 7), locale);
    QCOMPARE(context.platform.today, dateText);

    Run run;
    // One Run serves all three log-ins; only OperatorLogIn's result and the settings are checked.
    context.dialogs.queue(operatorTypes(QStringLiteral("KADNULP"), ordinary, Submit::Enter, run));
    QVERIFY(OperatorLogIn());
    QCOMPARE(context.settings().UserCode, QStringLiteral("KADNULP"));

    // The privileged code is submitted with OK, so both submit paths are covered.
    context.dialogs.queue(operatorTypes(QStringLiteral("TORVEK"), privileged, Submit::OK, run));
    QVERIFY(OperatorLogIn());
    QCOMPARE(context.settings().UserCode, QStringLiteral("TORVEK"));

    // Each code refuses the other's password.
    context.dialogs.queue(operatorTypes(QStringLiteral("TORVEK"), ordinary, Submit::OK, run));
    // The refused dialog stays open until operatorTypes closes it, so OperatorLogIn returns false.
    QVERIFY(!OperatorLogIn());
    // messageBoxes holds only this refusal, so the two accepted log-ins raised none.
    QCOMPARE(context.dialogs.messageBoxes, QStringList{QStringLiteral("Password INVALID")});
}

void TestLogIn::cancelAndTitleBarClose_data()
{
    QTest::addColumn<bool>("viaCancel");
    QTest::addColumn<QString>("xReturn");
    // Cancel sets CANCEL, while a title-bar close leaves START.
    QTest::newRow("Cancel button") << true << "CANCEL";
    QTest::newRow("title-bar close") << false << "START";
}

void TestLogIn::cancelAndTitleBarClose()
{
    QFETCH(bool, viaCancel);
    QFETCH(QString, xReturn);

    test::TestContext context(false);
    // Giving up must clear this stale value, not keep it.
    context.settings().UserCode = QStringLiteral("stale");
    QString seen;
    context.dialogs.queue([&](QDialog &window) {
        TfrmCMN990 &dialog = shown(window);
        // Even with a valid code and password typed, giving up is giving up.
        QTest::keyClicks(dialog.edUserCode, QStringLiteral("KADNULP"));
        QTest::keyClicks(dialog.edUserPswd, QStringLiteral("1312"));
        if (viaCancel)
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        else
            dialog.close();
        // Read inside the handler, while the dialog is at hand.
        seen = dialog.xReturn;
        return dialog.result();
    });

    QVERIFY(!OperatorLogIn());
    QCOMPARE(seen, xReturn);
    // UserCode ends empty after either way of giving up.
    QCOMPARE(context.settings().UserCode, QString());
    // No check ran, so no refusal box appeared.
    QVERIFY(context.dialogs.messageBoxes.isEmpty());
}

void TestLogIn::dialogAsDesigned()
{
    test::TestContext context(false);
    // The version label compared in checkDesign repeats this value.
    context.settings().ProgramVersion = QStringLiteral("7.4.12");
    bool checked = false;
    context.dialogs.queue([&](QDialog &window) {
        TfrmCMN990 &dialog = shown(window);
        checkDesign(dialog);
        checked = true;
        // A title-bar close, so OperatorLogIn returns false as asserted below.
        dialog.close();
        return dialog.result();
    });
    QVERIFY(!OperatorLogIn());
    // Proves the handler ran and reached the end of checkDesign.
    QVERIFY(checked);
    // A failing QCOMPARE inside checkDesign only returns from checkDesign, so the handler still
    // sets checked and returns; this catches such failures afterwards.
    QVERIFY(!QTest::currentTestFailed());
}

QTEST_MAIN(TestLogIn)
#include "tst_login.moc"
