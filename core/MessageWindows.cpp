/*
 * Forwards both reports to the current context's message windows; ctx() aborts the program when no
 * context exists.
 */
#include "core/MessageWindows.h"

#include "core/AppContext.h"

namespace qmr {

void ShowSystemError(const QString &errorNo, const QString &message, const QString &prgName,
                     const QString &routine)
{
    ctx().messageWindows.systemError(errorNo, message, prgName, routine);
}

void ShowSystemMessage(const QString &message, int timerMs)
{
    ctx().messageWindows.systemMessage(message, timerMs);
}

} // namespace qmr
