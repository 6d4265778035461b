/*
 * Records every window and message box shown through the dialogs seam, and hands each modal window
 * to the next queued handler, whose return value becomes the window's result.
 */
#include "FakeDialogs.h"

namespace qmr::test {

int FakeDialogs::exec(QDialog &window)
{
    windows.append(window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                 : window.objectName());
    // With no handler queued, the window is logged as unexpected and rejected without being shown
    // or driven.
    if (handlers_.isEmpty()) {
        unexpectedWindows.append(windows.last());
        return QDialog::Rejected;
    }
    Handler handler = handlers_.takeFirst();
    return handler(window);
}

void FakeDialogs::messageBox(const QString &text)
{
    messageBoxes.append(text);
    if (onMessageBox)
        onMessageBox(text);
}

void FakeDialogs::errorBox(const QString &text)
{
    errorBoxes.append(text);
}

} // namespace qmr::test
