#pragma once
// Unattended registration reads the password of the day and the settings page
// from descriptors that may never deliver: a FIFO nobody opens for writing, a
// pipe whose writer hangs, a terminal nobody types at. Every wait on them is
// bounded, so a fleet run fails with a reason instead of hanging the job.

#include <QDeadlineTimer>
#include <QString>

namespace qmr {

// How long the password and the page may each take to arrive (set by the
// build, which states the same figure in the manual page).
inline constexpr int InputTimeLimitSeconds = QMR_INPUT_TIME_LIMIT_SECONDS;
static_assert(InputTimeLimitSeconds > 0 && InputTimeLimitSeconds <= 60, "a fleet job waits a minute at most");

// The limit in force, in milliseconds: InputTimeLimitSeconds, or a shorter one
// that a test gives in QMR_TEST_INPUT_TIME_LIMIT_MS, so that a time-out is
// tried without waiting a minute. A longer one is never taken.
qint64 InputTimeLimitMs();

// The limit in force as a message says it: "60 s", "0.3 s".
QString InputTimeLimitText();

enum class InputWait { Ready, TimedOut, Failed };

// Waits until `fd` has bytes to read, or its end, or the deadline passes.
// Failed leaves errno set.
InputWait WaitForInput(int fd, const QDeadlineTimer &deadline);

} // namespace qmr
