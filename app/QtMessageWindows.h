#pragma once
// The System Error and System Message windows behind the message-window seam:
// each call creates its window, runs it through the dialogs seam and destroys it.

#include "core/MessageWindows.h"

namespace qmr {

class QtMessageWindows : public MessageWindows {
public:
    void systemError(const QString &errorNo, const QString &message, const QString &prgName,
                     const QString &routine) override;
    void systemMessage(const QString &message, int timerMs) override;
};

} // namespace qmr
