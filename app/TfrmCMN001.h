#pragma once
// The System Error window: an error with its number, module and routine and,
// for catalogue numbers, the catalogue's suggestions; it can also end the program.

#include <QDialog>
#include <memory>

class QLabel;
class QTextEdit;

namespace Ui {
class TfrmCMN001;
}

namespace qmr {

class TfrmCMN001 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCMN001(QWidget *parent = nullptr);
    ~TfrmCMN001() override;

    // Filled by the caller before the window is shown.
    QString xMessage;
    QString xComment;
    QString xErrorNo;
    QString xPrgName;
    QString xRoutine;
    QString xLogMsg;
    QString xVersion;

    // Copies the fields into the controls (also done when the window shows).
    void FormShow();
    // Hides the suggestions panel and shrinks the window to 320 pixels.
    void HideComments();

    void btnCloseClick();
    void btnAppTerminateClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmCMN001> ui;
    QLabel *statusModule_ = nullptr;
    QLabel *statusVersion_ = nullptr;
    QLabel *statusTitle_ = nullptr;
    bool fieldsShown_ = false;
    bool leaving_ = false;
};

// The text of `text` shown centred in a read-only text box.
void SetCentredText(QTextEdit &box, const QString &text);
// Places a window in the middle of the screen it is on.
void CentreOnScreen(QWidget &window);

} // namespace qmr
