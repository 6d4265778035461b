#include "console/EnterAsTab.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace qmr {

namespace {
class EnterAsTabFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // A list's own line edit moves on from the list, not from itself.
        if (auto *combo = qobject_cast<QComboBox *>(widget ? widget->parentWidget() : nullptr))
            widget = combo;
        if (!widget)
            return false;
        // Exactly what Tab does: the widget's own focus-chain step.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }
};
} // namespace

void InstallEnterAsTab(QWidget *widget)
{
    if (!widget)
        return;
    auto *filter = new EnterAsTabFilter(widget);
    widget->installEventFilter(filter);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        if (QLineEdit *edit = combo->lineEdit())
            edit->installEventFilter(filter);
}

ListEscapeWatch::ListEscapeWatch(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ListEscapeWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of one Esc press passes here before the shortcut runs: the
    // first one that sees a list dropped down marks the press as the list's.
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            if (type == QEvent::KeyRelease)
                closesList_ = false;
            else if (QApplication::activePopupWidget())
                closesList_ = true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qmr
