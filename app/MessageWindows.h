#pragma once
// Entry points of the two message windows (System Error, System Message).

#include <QString>

namespace qmr {

// Shows the System Error window modally; an error number starting with "&" is
// looked up in the error-message catalogue first.
void ShowSystemError(const QString &errorNo, const QString &message, const QString &prgName,
                     const QString &routine);

// Shows the System Message window modally; a timer above 0 closes it by itself
// after that many milliseconds.
void ShowSystemMessage(const QString &message, int timerMs);

} // namespace qmr
