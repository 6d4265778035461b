#pragma once
#include <QString>

namespace qmr::bench {
// Prints the longest time the shown console's window goes without running its
// events (wall time, and the window thread's CPU time in that one turn) during
// a connect to a silent host, a slow log-in, and F9 and F5 with 10,000 and
// 100,000 entries.
void StallFigures(const QString &driveC, int scale);
} // namespace qmr::bench
