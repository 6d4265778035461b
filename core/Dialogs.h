#pragma once
// The one seam through which every modal window and message box is shown.
// The Qt implementation (QtDialogs, GUI layer) runs them for real; tests
// install a fake that records the calls and answers modal windows from queued
// handlers. QDialog is only named here, so the layers below the windows build
// without Qt Widgets.

#include <QString>

class QDialog;

namespace qmr {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Run a modal window that the caller created; returns its result code.
    virtual int exec(QDialog &window) = 0;
    // Plain message box: error icon, the text, one OK button.
    virtual void messageBox(const QString &text) = 0;
    // The standard error box: error icon, caption "QUORVEX Machine Registration",
    // the failure's text, one OK button.
    virtual void errorBox(const QString &text) = 0;
};

} // namespace qmr
