#pragma once
// The operator's hands on a window: clicks on tabs, buttons, check boxes and
// list entries, and typing into boxes, each where the operator would do it
// (the control's tab is clicked to the front first).

#include <QPoint>
#include <QString>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace qmr::test {

// Clicks the tab that holds `control`, when it is on a tab page.
void ClickTabOf(QWidget *control);
// Clicks a button, check box or option.
void Click(QAbstractButton *button);
// A click as the window system delivers it: to the control's window, at the
// control's place (`at` in the control, its middle when null), so that the
// window sees the press before the control under it does.
void ClickThroughWindow(QWidget *control, QPoint at = {});
// Clicks the check box in a group's title.
void ClickGroupCheckBox(QGroupBox *group);
// Clicks into the box, selects all it holds and types `text` over it.
void TypeInto(QLineEdit *box, const QString &text);
// Drops the list down and clicks the first entry that starts with `prefix`;
// false when the list has none.
bool ChooseEntry(QComboBox *list, const QString &prefix);

} // namespace qmr::test
