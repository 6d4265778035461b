#pragma once
// The operator at the log-in window: types the code, Enter, the password,
// Enter, as at the till. Queued on the fake dialogs for the next modal window.

#include "FakeDialogs.h"

#include <QString>

namespace qmr::test {

void QueueOperatorLogIn(FakeDialogs &dialogs, const QString &code = QStringLiteral("KADNULP"),
                        const QString &password = QStringLiteral("1312"));

} // namespace qmr::test
