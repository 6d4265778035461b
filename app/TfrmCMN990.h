#pragma once
// CMN990: the operator log-in dialog. It accepts one of the two operator codes
// with that code's password of the day, which it derives from today's date
// each time it is shown.

#include "core/OperatorGate.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qmr {

class StatusBar;

namespace Ui {
class TfrmCMN990;
}

class TfrmCMN990 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCMN990(QWidget *parent = nullptr);
    ~TfrmCMN990() override;

    // Outcome, read by the gate after the dialog has closed: "START" (shown,
    // or closed through the title bar), "CANCEL" or "OK".
    QString xReturn;
    // The accepted operator code; empty unless a log-in was accepted.
    QString xUserCode;

    QLineEdit *edUserCode = nullptr;
    QLineEdit *edUserPswd = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    StatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Esc does nothing here: the window ends only through its own buttons,
    // Enter, its title-bar button (or its timer).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void edUserCodeKeyPress();
    void edUserPswdKeyPress();
    void btnOKClick();
    void btnCancelClick();
    void MakeDailyPasswords();

    std::unique_ptr<Ui::TfrmCMN990> ui;
    // Today's passwords: sPswd for the ordinary operator, sPswd2 for the privileged one.
    QString sPswd;
    QString sPswd2;
};

} // namespace qmr
