#pragma once
// Dialogs seam for tests: message boxes are recorded, modal windows are handed
// to queued handlers that read or drive them and return the window's result.

#include "core/Dialogs.h"

#include <QDialog>
#include <QStringList>
#include <functional>

namespace qmr::test {

class FakeDialogs : public Dialogs {
public:
    using Handler = std::function<int(QDialog &)>;

    // Handlers are used in order, one per exec(); with none queued, exec()
    // records the window as unexpected (TestContext fails the test for it) and
    // returns QDialog::Rejected.
    void queue(Handler handler) { handlers_.append(std::move(handler)); }
    int pendingHandlers() const { return int(handlers_.size()); }

    int exec(QDialog &window) override;
    void messageBox(const QString &text) override;
    void errorBox(const QString &text) override;

    QStringList messageBoxes;     // texts of plain message boxes, in order
    QStringList errorBoxes;       // texts of standard error boxes, in order
    QStringList windows;          // objectName (or class name) of each window run
    QStringList unexpectedWindows; // windows run while no handler was queued
    // Called for each message box (after recording), e.g. to act while a dialog is open.
    std::function<void(const QString &)> onMessageBox;

private:
    QList<Handler> handlers_;
};

} // namespace qmr::test
