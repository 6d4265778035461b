#pragma once
// COM names on a Linux till. The suite's programs run under Wine, which
// reaches "COMn" through the link dosdevices/comn of its prefix, the folder
// that holds drive_c. The settings file keeps the COM name; this is where the
// console shows, and sets, the device behind it.

#include <QList>
#include <QString>

#include <optional>

namespace qmr {

// Wine accepts COM1 to COM256.
constexpr int HighestComNumber = 256;

// The number of a COM name ("COM3", "com12"), or nothing for another text.
std::optional<int> ComNumber(const QString &name);

// The Wine prefix of a drive C: the folder that holds it.
QString WinePrefixOf(const QString &driveC);

// Where one COM name leads.
struct ComLink {
    QString comName; // as given, upper case ("COM3")
    QString linkPath; // <prefix>/dosdevices/com3
    QString target; // what the link names; empty when not mapped
    bool mapped() const { return !target.isEmpty(); }
};
// Reads the link of `comName` in the prefix of `driveC`; an invalid COM name
// or a missing link gives a link that is not mapped.
ComLink ResolveComPort(const QString &driveC, const QString &comName);
// "COM3 → /dev/ttyUSB0", or "COM3: not mapped".
QString DescribeComLink(const ComLink &link);

// Why `device` may not be the target of a COM name, or empty when it may: an
// absolute, clean path under /dev that is a character device (a link such
// as /dev/serial/by-id/... is followed to one).
QString DeviceRefusal(const QString &device);

// One mapping as --apply takes it: "COM3=/dev/ttyUSB0".
struct ComMapping {
    QString comName; // upper case
    QString device;
};
// The mapping, or nothing with the reason in `refusal` (COM name and device
// checked as above).
std::optional<ComMapping> ParseComMapping(const QString &text, QString *refusal);

// Why MapComPort would refuse the mapping, or empty: what it checks before it
// writes anything.
QString ComMapRefusal(const QString &driveC, const ComMapping &mapping);

struct ComMapResult {
    bool written = false;
    QString refusal; // why nothing was written
    QString previousTarget; // what the link named before (empty: not mapped)
    bool unchanged = false; // it already led there; nothing was written
};
// Makes `mapping.comName` lead to `mapping.device` in the prefix of `driveC`:
// the link is replaced in one step (a new link renamed over the old one) and
// given to the prefix's owner, so that Wine, run as that user, may replace it
// again. Refused, writing nothing, for an invalid mapping, a prefix without
// drive_c, or a dosdevices entry that is not a link.
ComMapResult MapComPort(const QString &driveC, const ComMapping &mapping);

// One serial device present on this machine, as Qt's serial-port information
// lists it.
struct SerialDevice {
    QString path; // /dev/ttyUSB0
    QString description;
    QString serialNumber;
};
QList<SerialDevice> SerialDevicesPresent();
// "/dev/ttyUSB0 - FT232R USB UART (A10K3XYZ)": the path first, so a list
// entry's text before " - " is the device.
QString DescribeSerialDevice(const SerialDevice &device);

} // namespace qmr
