#pragma once
// The Linux equivalents of the Windows services the console uses.

#include "platform/Platform.h"

#include <QDate>
#include <QLocale>

namespace qmr {

class LinuxPlatform : public Platform {
public:
    // `driveC` is the directory standing for "C:\".
    explicit LinuxPlatform(QString driveC);

    // The directory standing for drive C when nothing names another.
    static QString defaultDriveC();
    // The program folder (AppFolder), ending in "/": by default the folder of
    // the executable, as in a build tree; an installed program is given its
    // state folder (ProgramSetup).
    void setProgramFolder(const QString &folder) { programFolder_ = folder; }

    QString driveCRoot() const override { return driveC_; }
    QString programFolder() const override;
    std::vector<std::uint8_t> adapterNumbers() override;
    bool resetAdapter(std::uint8_t adapter) override;
    bool adapterStatus(std::uint8_t adapter, QByteArray &answer) override;
    bool volumeSerial(std::uint32_t &serial) override;
    QString computerName() override;
    bool ownFileVersion(std::uint32_t &mostSignificant, std::uint32_t &leastSignificant) override;
    QStringList installedPrinters() override;
    QString windowsFolder() override;
    bool copyFile(const QString &source, const QString &target, bool failIfExists) override;
    bool resource(const QString &name, QByteArray &data) override;
    bool startRegistration(const QString &libraryPath) override;
    QString todayShortDate() override;

    // The date text rule, separately testable: the locale's short format when
    // it is purely numeric, otherwise ISO yyyy-MM-dd.
    static QString shortDateText(const QDate &date, const QLocale &locale);
    // LAN adapters in the order they are numbered: interfaces backed by a
    // device with a permanent address first, then the others; kernel index
    // order within each group.
    struct AdapterCandidate {
        int index = 0;
        QString name;
        bool permanentDevice = false;
    };
    static QStringList PreferredAdapterOrder(QList<AdapterCandidate> candidates);
    // Reads the version record compiled into an executable file.
    static bool readVersionRecord(const QString &executable, std::uint32_t &ms, std::uint32_t &ls);

private:
    QString driveC_;
    QString programFolder_;
    QStringList adapters_; // interface names, in kernel index order, from the last enumeration
};

} // namespace qmr
