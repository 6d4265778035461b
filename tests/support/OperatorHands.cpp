/*
 * Drives widgets the way an operator would, with real mouse clicks and key presses sent through
 * QTest instead of setting values directly. Every helper first brings forward the tab page that
 * holds the control, so the control is shown before it gets input. Each event then goes where a
 * user would aim it, such as a check box's box or the check in a group box's title.
 */
#include "OperatorHands.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

namespace qmr::test {

void ClickTabOf(QWidget *control)
{
    // Walks up from the control through every enclosing tab widget, innermost first, so nested
    // tabs are each switched to the page on the control's path.
    for (QWidget *w = control; w; w = w->parentWidget()) {
        auto *tabs = qobject_cast<QTabWidget *>(w);
        if (!tabs)
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(control) && tabs->currentIndex() != i)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        }
    }
}

void Click(QAbstractButton *button)
{
    ClickTabOf(button);
    // A check box or option takes the click on its box, left.
    const QPoint at = qobject_cast<QPushButton *>(button) ? button->rect().center() : QPoint(8, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

void ClickThroughWindow(QWidget *control, QPoint at)
{
    if (at.isNull())
        at = control->rect().center();
    QWidget *window = control->window();
    // The click is sent to the top-level window at the mapped point, so Qt delivers it to whatever
    // widget lies there, even one covering the control.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, at));
}

void ClickGroupCheckBox(QGroupBox *group)
{
    ClickTabOf(group);
    // The option is filled from the group box's own title, alignment and check state, so
    // subControlRect returns where its style puts the check box.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    option.state |= group->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const QRect box = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, group);
    QTest::mouseClick(group, Qt::LeftButton, {}, box.center());
}

void TypeInto(QLineEdit *box, const QString &text)
{
    ClickTabOf(box);
    QTest::mouseClick(box, Qt::LeftButton);
    // Ctrl+A selects the old text so that typing replaces it; an empty text is cleared with
    // Delete, because typing nothing would leave the old text in place.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

bool ChooseEntry(QComboBox *list, const QString &prefix)
{
    // The first entry starting with the prefix wins: prefix "B" in "Alpha", "Beta", "Bravo" picks
    // row 1.
    int row = -1;
    for (int i = 0; i < list->count() && row < 0; ++i)
        if (list->itemText(i).startsWith(prefix))
            row = i;
    if (row < 0)
        return false;
    // A click drops the list down; typing the entry's first letters finds
    // it, Enter takes it.
    ClickTabOf(list);
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView *view = list->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }))
        return false;
    QTest::keyClicks(view, prefix);
    QTest::keyClick(view, Qt::Key_Return);
    // Returns true only if the popup closed and the selection landed on the row found above; a
    // timeout on either wait returns false.
    return QTest::qWaitFor([view] { return !view->isVisible(); }) && list->currentIndex() == row;
}

} // namespace qmr::test
