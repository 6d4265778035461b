#pragma once
// Enter moves to the next field as Tab does, in the boxes and lists the console
// names; an event filter so that each page installs it on its own controls.

#include <QObject>

class QWidget;

namespace qmr {

// Installs the Enter-as-Tab behaviour on each widget (an editable pick list
// gets it on its line edit too). Enter and the keypad's Enter both move on.
void InstallEnterAsTab(QWidget *widget);

// Watches every Esc press of the application: an Esc that closes a dropped-down
// list belongs to the list, and a window's Esc shortcut, which still sees that
// key press once the list is gone, asks here before it acts.
class ListEscapeWatch : public QObject {
public:
    explicit ListEscapeWatch(QObject *parent);
    // True from the press that closed a list until its key comes up.
    bool closesList() const { return closesList_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool closesList_ = false;
};

} // namespace qmr
