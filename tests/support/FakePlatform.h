/*
 * Stands in for the platform with public fields. Each query returns what its field holds, and the
 * ok flags turn the matching call into a failure. The Calls lists record each request in order, so
 * a test can check what the code asked for.
 */
#pragma once
// A platform whose every answer a test sets beforehand; it records what was asked.

#include "platform/Platform.h"

#include <QMap>

namespace qmr::test {

class FakePlatform : public Platform {
public:
    // Both paths point nowhere by default, so code that touches the disk works only after a test
    // sets them, for example to a temporary folder.
    QString driveC = QStringLiteral("/nonexistent-drive-c");
    QString programDir = QStringLiteral("/nonexistent-program/");

    // Adapters: number -> (reset succeeds, status succeeds, address bytes).
    struct Adapter {
        std::uint8_t number = 0;
        bool resetOk = true;
        bool statusOk = true;
        QByteArray address;
    };
    // Order matters here: adapterNumbers() lists numbers in this order, and lookups by number take
    // the first match.
    QList<Adapter> adapters;
    QList<std::uint8_t> resetCalls;
    QList<std::uint8_t> statusCalls;

    bool volumeOk = true;
    std::uint32_t serial = 0;
    QString name = QStringLiteral("TESTPC");
    bool versionOk = true;
    std::uint32_t versionMS = 0x00070004;
    std::uint32_t versionLS = 0x000C0000;
    QStringList printers;
    QString today = QStringLiteral("2026-12-13");
    // resource() fails for any name that is missing from this map; a name that is present with
    // empty bytes still succeeds.
    QMap<QString, QByteArray> resources;
    bool registrationStarts = true;
    QStringList registrationCalls;
    QList<QPair<QString, QString>> copyCalls;

    QString driveCRoot() const override { return driveC; }
    QString programFolder() const override { return programDir; }
    std::vector<std::uint8_t> adapterNumbers() override;
    bool resetAdapter(std::uint8_t adapter) override;
    bool adapterStatus(std::uint8_t adapter, QByteArray &answer) override;
    bool volumeSerial(std::uint32_t &value) override;
    QString computerName() override { return name; }
    bool ownFileVersion(std::uint32_t &ms, std::uint32_t &ls) override;
    QStringList installedPrinters() override { return printers; }
    // Built from driveC on each call, so it follows any change a test makes to that field.
    QString windowsFolder() override { return driveC + QStringLiteral("/Windows"); }
    bool copyFile(const QString &source, const QString &target, bool failIfExists) override;
    bool resource(const QString &resourceName, QByteArray &data) override;
    bool startRegistration(const QString &libraryPath) override;
    QString todayShortDate() override { return today; }
};

} // namespace qmr::test
