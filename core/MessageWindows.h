#pragma once
// The two message windows (System Error, System Message) as the lower layers
// see them: a seam on the application context. The windows themselves live in
// the GUI layer; lower layers report through these two calls and never see a
// widget.

#include <QString>

namespace qmr {

class MessageWindows {
public:
    virtual ~MessageWindows() = default;

    // Shows the System Error window modally; an error number starting with "&"
    // is looked up in the error-message catalogue first.
    virtual void systemError(const QString &errorNo, const QString &message, const QString &prgName,
                             const QString &routine) = 0;
    // Shows the System Message window modally; a timer above 0 closes it by
    // itself after that many milliseconds.
    virtual void systemMessage(const QString &message, int timerMs) = 0;
};

// Both report through the current application context's message windows.
void ShowSystemError(const QString &errorNo, const QString &message, const QString &prgName,
                     const QString &routine);
void ShowSystemMessage(const QString &message, int timerMs);

} // namespace qmr
