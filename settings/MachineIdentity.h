#pragma once
// How this workstation identifies itself: adapter address, volume serial of
// drive C, computer name and the program's own version.

#include <QString>
#include <cstdint>

namespace qmr {

QString GetMACAddress();
QString GetAdapterMACAddress(std::uint8_t adapter);
QString GetDiskSerial();
QString GetPCName();
// Shows "Get Program Version FAILED" and returns "0.0.0" when the version cannot be read.
QString GetProgramVersion();

// "major.minor.release" from the two 32-bit parts of a file version.
QString FormatProgramVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

} // namespace qmr
