#pragma once

namespace qmr {

// Application folders created under the program folder, in this order.
inline constexpr const char *ApplicationFolders[] = {"TEMP", "SQL", "LOGS", "PDF", "Upgrades", "Session"};

// One-time initialisation of the settings record: program folder, machine
// identity, connector defaults, SQL buffers and application folders.
void InitGlobals();

} // namespace qmr
