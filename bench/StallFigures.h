#pragma once
#include <QString>

namespace qmr::bench {
// Prints the longest time the shown console's window goes without running its
// events during a connect to a silent host, a slow log-in and F9 with 10,000
// entries.
void StallFigures(const QString &driveC, int scale);
} // namespace qmr::bench
