#pragma once
// The Windows services the console relies on, behind one interface so that the
// logic above it runs the same against the Linux implementation and a test fake.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qmr {

class Platform {
public:
    virtual ~Platform() = default;

    // Directory that stands for "C:\" (every C: path is taken under it).
    virtual QString driveCRoot() const = 0;
    // The program folder (AppFolder), with a trailing "/": the folder of the
    // program file in a build tree, the program's state folder once installed.
    virtual QString programFolder() const = 0;

    // LAN adapters: the adapter numbers in enumeration order (empty = none).
    virtual std::vector<std::uint8_t> adapterNumbers() = 0;
    // Reset one adapter; true on success.
    virtual bool resetAdapter(std::uint8_t adapter) = 0;
    // Status of one adapter: on success the first six bytes of `answer` are its address.
    virtual bool adapterStatus(std::uint8_t adapter, QByteArray &answer) = 0;

    // 32-bit serial number of the volume holding drive C; false when it cannot be queried.
    virtual bool volumeSerial(std::uint32_t &serial) = 0;
    // The computer's name as the system reports it.
    virtual QString computerName() = 0;
    // The program's own file version as two 32-bit parts (most, least significant);
    // false when there is no version information.
    virtual bool ownFileVersion(std::uint32_t &mostSignificant, std::uint32_t &leastSignificant) = 0;

    // Installed printers by name; never blocks for longer than a bounded wait.
    virtual QStringList installedPrinters() = 0;
    // The Windows folder (under drive C).
    virtual QString windowsFolder() = 0;
    // Copy a file; with failIfExists an existing target is left alone and false returned.
    virtual bool copyFile(const QString &source, const QString &target, bool failIfExists) = 0;
    // A raw-data resource of the program by name; false when the program has none.
    virtual bool resource(const QString &name, QByteArray &data) = 0;
    // Start the library registration program on one file, silently, without waiting.
    // False when it could not be started (or is not available on this machine).
    virtual bool startRegistration(const QString &libraryPath) = 0;
    // Today's date in the system's short date format.
    virtual QString todayShortDate() = 0;
};

} // namespace qmr
