/*
 * Runs the operator log-in dialog. Each show the program makes resets the outcome to START,
 * derives today's two passwords from the platform's short date and focuses the code box. Enter
 * moves from the code box to the password box. Enter with a non-blank password, or OK, checks the
 * code against the two fixed operator codes and the password through CheckOperator, setting
 * xUserCode and OK only on acceptance. Cancel sets CANCEL; Esc is swallowed.
 */
#include "app/TfrmCMN990.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "app/InputStyles.h"
#include "app/StatusLine.h"
#include "core/TextRoutines.h"
#include "platform/Platform.h"
#include "ui_TfrmCMN990.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace qmr {

namespace {

// Built once from the two operator-code constants; btnOKClick compares the typed code with these.
const QString PrivilegedCode = QLatin1String(PrivilegedOperatorCode);
const QString OperatorCode = QLatin1String(OrdinaryOperatorCode);

} // namespace

TfrmCMN990::TfrmCMN990(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCMN990>())
{
    ui->setupUi(this);
    edUserCode = ui->edUserCode;
    edUserPswd = ui->edUserPswd;
    lblVersion = ui->lblVersion;
    btnOK = ui->btnOK;
    btnCancel = ui->btnCancel;
    StatusBar1 = ui->StatusBar1;

    SetUpperCase(edUserCode);
    SetUpperCase(edUserPswd);
    SetHashMask(edUserPswd, true);
    // Screen readers announce the boxes by their captions.
    edUserCode->setAccessibleName(QStringLiteral("User Code"));
    edUserPswd->setAccessibleName(QStringLiteral("Password"));

    StatusBar1->addPanel(QStringLiteral("CMN990"), 70);
    StatusBar1->addPanel(QStringLiteral("Q U O R V E X   : Utilities Log-In"), 240);

    connect(edUserCode, &QLineEdit::returnPressed, this, &TfrmCMN990::edUserCodeKeyPress);
    connect(edUserPswd, &QLineEdit::returnPressed, this, &TfrmCMN990::edUserPswdKeyPress);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCMN990::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCMN990::btnCancelClick);
}

TfrmCMN990::~TfrmCMN990() = default;

void TfrmCMN990::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a window restored by the window system, keep the typed text and
    // the passwords from the last show.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCMN990::FormShow()
{
    xUserCode.clear();
    xReturn = QStringLiteral("START");
    MakeDailyPasswords();
    edUserCode->setFocus();
}

void TfrmCMN990::MakeDailyPasswords()
{
    // The passwords are worked out at each show, so a dialog left open past midnight still checks
    // against the date it was shown on.
    const DailyPasswords today = DailyPasswordsFor(ctx().platform.todayShortDate());
    sPswd = today.operatorPassword;
    sPswd2 = today.privilegedPassword;
}

void TfrmCMN990::edUserCodeKeyPress()
{
    edUserPswd->setFocus();
}

void TfrmCMN990::edUserPswdKeyPress()
{
    // Enter with a blank or all-blank password does nothing, while OK still checks it.
    if (!TrimBlanks(edUserPswd->text()).isEmpty())
        btnOKClick();
}

void TfrmCMN990::btnOKClick()
{
    // Both boxes are compared exactly as they stand: a trailing blank is wrong.
    const QString code = edUserCode->text();
    const QString pswd = edUserPswd->text();
    if (code != PrivilegedCode && code != OperatorCode) {
        ctx().dialogs.messageBox(QStringLiteral("User Code INVALID"));
        edUserCode->setFocus();
        return;
    }
    // Any verdict other than Accepted counts as a wrong password; the code box keeps its text.
    if (CheckOperator(code, pswd, {sPswd, sPswd2}) != GateVerdict::Accepted) {
        ctx().dialogs.messageBox(QStringLiteral("Password INVALID"));
        edUserPswd->setFocus();
        return;
    }
    xUserCode = code;
    xReturn = QStringLiteral("OK");
    accept();
}

void TfrmCMN990::btnCancelClick()
{
    xReturn = QStringLiteral("CANCEL");
    reject();
}

void TfrmCMN990::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qmr
