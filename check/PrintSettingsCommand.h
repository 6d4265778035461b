#pragma once
// --print-settings: what the settings file under a drive C holds, passwords
// hidden.

#include <QString>

namespace qmr {

// Prints the settings (or, with `json`, one JSON object) on standard output
// and returns the exit code. Without `json`, a missing or unreadable settings
// file is reported on standard error, as --check reports it.
int PrintSettingsCommand(const QString &driveCRoot, bool json);

} // namespace qmr
