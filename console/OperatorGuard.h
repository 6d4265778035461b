#pragma once
// The console under the operator's hands: one action at a time, a close that
// waits for the running action, and a window that says what it waits for.
// While an action runs or a database wait is in progress, the operator's keys
// and clicks on the window are refused (windows the action itself opens take
// theirs as usual), and Esc, Cancel and the title bar only ask for a close
// that happens once the action has ended: panel 1 says so at once, and the
// action is abandoned when its wait ends, its failure written to the SQL
// folder's log rather than shown. Database waits run off the window thread
// (WindowWaits) and status panel 1 counts them.

#include "db/DbSession.h"

#include <QFontMetrics>
#include <QObject>
#include <QString>
#include <memory>

class QAbstractButton;
class QMainWindow;
class QWindow;

namespace qmr {

class StatusBar;
class WindowWaits;

// Raised out of a database wait that ends while a close is held: the action
// that waited stops there, and nothing it would have done next (a list
// loaded, a file saved, a box shown) happens. Deliberately not a
// std::exception: the lists and readers report every std::exception they
// catch in a window, and an abandoned action shows none. Caught where the
// console runs an action or a group tick.
struct ActionAbandoned {};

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
    // True once a close is held: the running action is abandoned.
    bool closeHeld() const { return closeRequested_; }

    // The text panel 1 shows for a wait, cut in the middle of its host and
    // database when the panel is too narrow, so that the counter and the
    // time-out always show.
    static QString FittedWaitText(const QString &note, const DatabaseWait &wait, qint64 elapsedMs, int width,
                                  const QFontMetrics &metrics);

signals:
    // A close held during a wait outside any action is due.
    void closeNow();
    // A wait starts before the window is on the screen.
    void revealWindow();
    // An action was abandoned for a held close: the wait it was in and what
    // that wait raised (empty when it ended well).
    void abandoned(const QString &wait, const QString &failure);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refuseInput(QObject *watched, QEvent *event);
    bool refuseWindowInput(QWindow *watched, QEvent *event);
    void requestClose();
    void showWait(const DatabaseWait &wait, qint64 elapsedMs);
    void drawWait();
    void runWait(const DatabaseWait &wait, const std::function<void()> &work);

    QMainWindow *window_;
    QAbstractButton *cancel_ = nullptr;
    StatusBar *statusBar_ = nullptr;
    std::unique_ptr<WindowWaits> waits_;
    DatabaseWaitRunner windowRunner_; // the runner of waits_, which runWait wraps
    bool running_ = false;
    bool closeRequested_ = false;
    // Panel 1 as it was before a wait took it over, put back when the wait ends.
    bool waitShown_ = false;
    bool panelWasDrawn_ = false;
    QString panelKind_;
    QString panelText_;
    DatabaseWait shownWait_;
    qint64 shownElapsedMs_ = 0;
};

} // namespace qmr
