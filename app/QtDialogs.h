#pragma once
// The dialogs seam run for real with Qt message boxes and modal windows.

#include "core/Dialogs.h"

namespace qmr {

class QtDialogs : public Dialogs {
public:
    int exec(QDialog &window) override;
    void messageBox(const QString &text) override;
    void errorBox(const QString &text) override;
};

} // namespace qmr
