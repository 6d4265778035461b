/*
 * Bounds the waits for the password and the settings page. The limit is the build's constant, and
 * only a test variable can shorten it. WaitForInput polls the descriptor until it is readable, at
 * its end, or past the deadline.
 */
#include "fleet/TimedInput.h"

#include <QByteArray>
#include <QtGlobal>
#include <cerrno>
#include <poll.h>

namespace qmr {

qint64 InputTimeLimitMs()
{
    constexpr qint64 limit = qint64(InputTimeLimitSeconds) * 1000;
    bool ok = false;
    const qint64 shorter = qEnvironmentVariable("QMR_TEST_INPUT_TIME_LIMIT_MS").toLongLong(&ok);
    // Text that does not parse, zero, a negative value or a value not below the limit all fall
    // back to the build limit; with a 60 s build, "300" gives 300 ms.
    return ok && shorter > 0 && shorter < limit ? shorter : limit;
}

QString InputTimeLimitText()
{
    return QString::number(double(InputTimeLimitMs()) / 1000.0) + QStringLiteral(" s");
}

InputWait WaitForInput(int fd, const QDeadlineTimer &deadline)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return InputWait::TimedOut;
        pollfd p{fd, POLLIN, 0};
        // One poll waits at most a minute. When it returns 0, the loop checks the deadline again,
        // and a signal restarts the wait with the time then left.
        const int n = ::poll(&p, 1, int(qMin<qint64>(left, 60000)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return InputWait::Failed;
        // Readable, or at its end (POLLHUP), or in error: the read says which.
        if (n > 0)
            return InputWait::Ready;
    }
}

} // namespace qmr
