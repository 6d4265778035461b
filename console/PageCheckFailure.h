#pragma once
// A failed check of the save as a page reports it: the status-line message,
// the control that takes the focus and the tab that holds it.

#include <QString>

class QWidget;

namespace qmr {

struct PageCheckFailure {
    QString message;
    QWidget *focus = nullptr;
    int tab = 0; // the console tab that holds `focus`
};

} // namespace qmr
