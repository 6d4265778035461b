#include "console/OperatorGuard.h"

#include "app/StatusLine.h"
#include "app/WindowWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <exception>

namespace qmr {

OperatorGuard::OperatorGuard(QMainWindow *window) : QObject(window), window_(window) {}

namespace {
const QString ClosingNote = QStringLiteral("Closing when this ends: ");
} // namespace

OperatorGuard::~OperatorGuard()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The window's runner goes back before waits_ puts back the one it replaced.
    if (waits_)
        DbSession::setWaitRunner(std::move(windowRunner_));
}

void OperatorGuard::attach(QAbstractButton *cancel, StatusBar *statusBar)
{
    if (waits_)
        return;
    cancel_ = cancel;
    statusBar_ = statusBar;
    waits_ = std::make_unique<WindowWaits>(
        [this](const DatabaseWait &wait, qint64 elapsedMs) { showWait(wait, elapsedMs); });
    windowRunner_ = DbSession::setWaitRunner(
        [this](const DatabaseWait &wait, const std::function<void()> &work) { runWait(wait, work); });
    qApp->installEventFilter(this);
}

void OperatorGuard::runWait(const DatabaseWait &wait, const std::function<void()> &work)
{
    // No new wait once the close is held: the action ends here.
    if (closeRequested_)
        throw ActionAbandoned{};
    try {
        windowRunner_(wait, work);
    } catch (const std::exception &e) {
        if (!closeRequested_)
            throw;
        emit abandoned(DatabaseWaitText(wait, shownElapsedMs_), QString::fromUtf8(e.what()));
        throw ActionAbandoned{};
    }
    if (closeRequested_) {
        emit abandoned(DatabaseWaitText(wait, shownElapsedMs_), QString());
        throw ActionAbandoned{};
    }
}

bool OperatorGuard::busy() const
{
    return running_ || DatabaseWaitInProgress();
}

bool OperatorGuard::begin()
{
    if (busy())
        return false;
    running_ = true;
    return true;
}

bool OperatorGuard::end()
{
    running_ = false;
    return closeRequested_;
}

bool OperatorGuard::holdClose()
{
    if (!busy())
        return false;
    requestClose();
    return true;
}

void OperatorGuard::requestClose()
{
    if (closeRequested_)
        return;
    closeRequested_ = true;
    // The operator is told at once that the close is taken.
    if (waitShown_)
        drawWait();
}

bool OperatorGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (refuseInput(watched, event))
        return true;
    // Enter on a focused button presses it, as Windows technicians expect.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *button = qobject_cast<QPushButton *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (button && button->window() == window_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            button->animateClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool OperatorGuard::refuseWindowInput(QWindow *watched, QEvent *event)
{
    // A press reaches the window before the control under it, and the
    // control takes the focus before any filter on it sees the press: a
    // refused click must be stopped here to leave the focus where it was.
    if (watched != window_->windowHandle())
        return false;
    QPoint at;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        at = static_cast<QSinglePointEvent *>(event)->position().toPoint();
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
    // The window menu stays open to Minimize and Close.
    QWidget *menu = window_->menuWidget();
    QWidget *target = window_->childAt(at);
    if (menu && target && (target == menu || menu->isAncestorOf(target)))
        return false;
    // Cancel is a close request, as Esc is.
    if (event->type() == QEvent::MouseButtonRelease && cancel_ && target
        && (target == cancel_ || cancel_->isAncestorOf(target)))
        requestClose();
    return true;
}

bool OperatorGuard::refuseInput(QObject *watched, QEvent *event)
{
    if (!busy())
        return false;
    if (watched->isWindowType())
        return refuseWindowInput(static_cast<QWindow *>(watched), event);
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Windows the action itself shows (error boxes, message windows, the
    // log-in window) take their input as usual; the window menu stays open
    // to Minimize and Close.
    // (menuWidget(), unlike menuBar(), never creates a menu bar.)
    if (widget->window() != window_)
        return false;
    if (QWidget *menu = window_->menuWidget(); menu && (widget == menu || menu->isAncestorOf(widget)))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Esc is a close request: held until the action ends.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            requestClose();
        // An accepted override keeps the window's shortcuts (F9, F10, ...) from running.
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // So is a click on Cancel.
        if (widget == cancel_)
            requestClose();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

void OperatorGuard::showWait(const DatabaseWait &wait, qint64 elapsedMs)
{
    if (elapsedMs < 0) {
        // A close asked for during a wait outside an action (a group tick)
        // happens once the step that waited has returned.
        if (closeRequested_ && !running_)
            QTimer::singleShot(0, this, [this] {
                if (closeRequested_ && !busy())
                    emit closeNow();
            });
        if (!waitShown_)
            return;
        waitShown_ = false;
        if (panelWasDrawn_) {
            ShowStatusMessage(panelKind_, panelText_, *statusBar_, 1);
        } else {
            StatusSlots()[0] = StatusSlot{panelKind_, panelText_};
            ClearStatusPanel(*statusBar_, 1);
        }
        return;
    }
    if (!waitShown_) {
        // A wait of the opening (a ticked biometrics group opens the common
        // database) shows the console rather than an empty screen.
        emit revealWindow();
        waitShown_ = true;
        panelWasDrawn_ = statusBar_->panel(1).style == StatusBar::PanelStyle::OwnerDrawn;
        panelKind_ = StatusSlots()[0].kind;
        panelText_ = StatusSlots()[0].text;
    }
    shownWait_ = wait;
    shownElapsedMs_ = elapsedMs;
    drawWait();
}

void OperatorGuard::drawWait()
{
    QFont font = statusBar_->font();
    font.setPointSize(StatusPanelPointSize);
    const int width = StatusPanelTextWidth(*statusBar_, 1);
    ShowStatusMessage(closeRequested_ ? QStringLiteral("Warn") : QStringLiteral("Info"),
                      FittedWaitText(closeRequested_ ? ClosingNote : QString(), shownWait_, shownElapsedMs_, width,
                                     QFontMetrics(font)),
                      *statusBar_, 1);
}

QString OperatorGuard::FittedWaitText(const QString &note, const DatabaseWait &wait, qint64 elapsedMs, int width,
                                      const QFontMetrics &metrics)
{
    const QString whole = note + DatabaseWaitText(wait, elapsedMs);
    const int over = metrics.horizontalAdvance(whole) - width;
    if (width <= 0 || over <= 0)
        return whole;
    // The host and database give up their middle; what the console waits
    // for, the counter and the time-out stay whole.
    QString where = wait.server;
    if (!wait.database.isEmpty())
        where += QStringLiteral(" [%1]").arg(wait.database);
    DatabaseWait cut = wait;
    cut.database.clear();
    cut.server = metrics.elidedText(where, Qt::ElideMiddle, std::max(metrics.horizontalAdvance(where) - over, 0));
    return note + DatabaseWaitText(cut, elapsedMs);
}

} // namespace qmr
