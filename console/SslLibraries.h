#pragma once
// Places the OpenSSL libraries the suite's programs load beside them, copies
// the crypto library into the system folders and asks the system to register it.

#include <QString>

namespace qmr {

class Platform;

// Writes LibEAY32.DLL, sslEAY32.DLL and zlib1.DLL from the program's resources
// into appFolder + "Help/" (appFolder ends in "/"; the Help folder must exist),
// copies the crypto library into the System32 and SysWOW64 folders that exist
// and registers one copy. Throws std::runtime_error, naming the file, when a
// resource is missing or a file cannot be written. Returns true otherwise.
bool RegisterSSLLibraries(Platform &platform, const QString &appFolder);

// Starts the library registration program silently on one file without
// waiting for it; its outcome is not looked at.
void RegisterLibrary(Platform &platform, const QString &libraryPath);

} // namespace qmr
