#pragma once
// The System Message window: an information text, closed by the operator or,
// with a timer above 0, by itself after that many milliseconds.

#include <QDialog>
#include <memory>

class QTimer;

namespace Ui {
class TfrmCMN003;
}

namespace qmr {

class TfrmCMN003 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCMN003(QWidget *parent = nullptr);
    ~TfrmCMN003() override;

    QString xMessage;
    int xTimer = 0; // milliseconds; 0 or less keeps the window until closed

    // Copies the message into the window and starts the timer (also done when
    // the window shows).
    void FormShow();
    void btnCloseClick();
    void DisplayTimer1Timer();
    QTimer *DisplayTimer1() const { return displayTimer1_; }

protected:
    void showEvent(QShowEvent *event) override;
    // Esc does nothing here: the window ends only through its own buttons,
    // Enter, its title-bar button (or its timer).
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmCMN003> ui;
    QTimer *displayTimer1_ = nullptr;
    bool fieldsShown_ = false;
};

} // namespace qmr
