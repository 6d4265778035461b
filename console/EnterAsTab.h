#pragma once
// Enter moves to the next field as Tab does, in the boxes and lists the console
// names; an event filter so that each page installs it on its own controls.

class QWidget;

namespace qmr {

// Installs the Enter-as-Tab behaviour on each widget (an editable pick list
// gets it on its line edit too). Enter and the keypad's Enter both move on.
void InstallEnterAsTab(QWidget *widget);

} // namespace qmr
