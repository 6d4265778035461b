#include "console/OperatorGuard.h"

#include "app/StatusLine.h"
#include "app/WindowWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

namespace qmr {

OperatorGuard::OperatorGuard(QMainWindow *window) : QObject(window), window_(window) {}

OperatorGuard::~OperatorGuard()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void OperatorGuard::attach(QAbstractButton *cancel, StatusBar *statusBar)
{
    if (waits_)
        return;
    cancel_ = cancel;
    statusBar_ = statusBar;
    waits_ = std::make_unique<WindowWaits>(
        [this](const DatabaseWait &wait, qint64 elapsedMs) { showWait(wait, elapsedMs); });
    qApp->installEventFilter(this);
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
    closeRequested_ = true;
    return true;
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

bool OperatorGuard::refuseInput(QObject *watched, QEvent *event)
{
    if (!busy() || !watched->isWidgetType())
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
            closeRequested_ = true;
        // An accepted override keeps the window's shortcuts (F9, F10, ...) from running.
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // So is a click on Cancel.
        if (widget == cancel_)
            closeRequested_ = true;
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
    ShowStatusMessage(QStringLiteral("Info"), DatabaseWaitText(wait, elapsedMs), *statusBar_, 1);
}

} // namespace qmr
