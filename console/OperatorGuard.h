#pragma once
// The console under the operator's hands: one action at a time, a close that
// waits for the running action, and a window that says what it waits for.
// While an action runs or a database wait is in progress, the operator's keys
// and clicks on the window are refused (windows the action itself opens take
// theirs as usual), and Esc, Cancel and the title bar only ask for a close
// that happens once the action has ended. Database waits run off the window
// thread (WindowWaits) and status panel 1 counts them.

#include <QObject>
#include <QString>
#include <memory>

class QAbstractButton;
class QMainWindow;

namespace qmr {

class StatusBar;
class WindowWaits;
struct DatabaseWait;

class OperatorGuard : public QObject {
    Q_OBJECT
public:
    explicit OperatorGuard(QMainWindow *window);
    ~OperatorGuard() override;

    // Once the window's contents exist: its Cancel button and status line.
    // From then on input is watched and database waits leave the window thread.
    void attach(QAbstractButton *cancel, StatusBar *statusBar);

    // True while an action runs or the window waits on a database.
    bool busy() const;
    // Starts an action; false (nothing to run) while another runs.
    bool begin();
    // Ends it; true when a close was asked for meanwhile and is due now.
    bool end();
    // A close asked for while busy is held: true when it must wait.
    bool holdClose();

signals:
    // A close held during a wait outside any action is due.
    void closeNow();
    // A wait starts before the window is on the screen.
    void revealWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refuseInput(QObject *watched, QEvent *event);
    void showWait(const DatabaseWait &wait, qint64 elapsedMs);

    QMainWindow *window_;
    QAbstractButton *cancel_ = nullptr;
    StatusBar *statusBar_ = nullptr;
    std::unique_ptr<WindowWaits> waits_;
    bool running_ = false;
    bool closeRequested_ = false;
    // Panel 1 as it was before a wait took it over, put back when the wait ends.
    bool waitShown_ = false;
    bool panelWasDrawn_ = false;
    QString panelKind_;
    QString panelText_;
};

} // namespace qmr
