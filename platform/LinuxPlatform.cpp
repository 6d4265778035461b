#include "platform/LinuxPlatform.h"

#include "platform/ProgramSetup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <map>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#define QMR_STR2(x) #x
#define QMR_STR(x) QMR_STR2(x)

namespace qmr {

namespace {

// The program's version record, kept in the executable's data so that it is
// read back from the file at run time, as the version resource would be.
__attribute__((used)) const char qmrFileVersionRecord[] =
    "QMR_FILE_VERSION:" QMR_STR(QMR_VERSION_MAJOR) "." QMR_STR(QMR_VERSION_MINOR) "." QMR_STR(
        QMR_VERSION_PATCH) "." QMR_STR(QMR_VERSION_TWEAK) ";";

struct AdapterInfo {
    int index;
    QString name;
    QByteArray address;
};

// Whether the kernel says the interface is a device with the address it was
// made with (not a virtual interface with a random one).
bool permanentDevice(const QString &name)
{
    const QString sys = QStringLiteral("/sys/class/net/") + name;
    if (!QFileInfo::exists(sys + QStringLiteral("/device")))
        return false;
    QFile type(sys + QStringLiteral("/addr_assign_type"));
    return type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "0";
}

// Non-loopback interfaces with a six-byte, non-zero hardware address, in the
// order of LinuxPlatform::PreferredAdapterOrder.
std::vector<AdapterInfo> lanAdapters()
{
    std::map<int, AdapterInfo> byIndex;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    for (ifaddrs *it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto *ll = reinterpret_cast<const sockaddr_ll *>(it->ifa_addr);
        if (ll->sll_halen != 6)
            continue;
        QByteArray address(reinterpret_cast<const char *>(ll->sll_addr), 6);
        if (address == QByteArray(6, '\0'))
            continue;
        byIndex[ll->sll_ifindex] = AdapterInfo{ll->sll_ifindex, QString::fromLocal8Bit(it->ifa_name), address};
    }
    freeifaddrs(list);
    QList<LinuxPlatform::AdapterCandidate> candidates;
    for (auto &[index, info] : byIndex)
        candidates.append({index, info.name, permanentDevice(info.name)});
    std::vector<AdapterInfo> result;
    for (const QString &name : LinuxPlatform::PreferredAdapterOrder(candidates))
        for (auto &[index, info] : byIndex)
            if (info.name == name)
                result.push_back(info);
    return result;
}

} // namespace

LinuxPlatform::LinuxPlatform(QString driveC) : driveC_(std::move(driveC)) {}

QStringList LinuxPlatform::PreferredAdapterOrder(QList<AdapterCandidate> candidates)
{
    // The first adapter gives the workstation's MAC address and card-device ID,
    // which must not change across reboots: devices with their permanent
    // address first, then the rest (bridges, tunnels, ifb with random
    // addresses); kernel index order within each group.
    std::stable_sort(candidates.begin(), candidates.end(), [](const AdapterCandidate &a, const AdapterCandidate &b) {
        if (a.permanentDevice != b.permanentDevice)
            return a.permanentDevice;
        return a.index < b.index;
    });
    QStringList names;
    for (const AdapterCandidate &c : candidates)
        names.append(c.name);
    return names;
}

QString LinuxPlatform::defaultDriveC()
{
    return DefaultDriveC();
}

QString LinuxPlatform::programFolder() const
{
    if (!programFolder_.isEmpty())
        return programFolder_;
    return QCoreApplication::applicationDirPath() + u'/';
}

std::vector<std::uint8_t> LinuxPlatform::adapterNumbers()
{
    adapters_.clear();
    std::vector<std::uint8_t> numbers;
    for (const AdapterInfo &info : lanAdapters()) {
        if (numbers.size() == 255)
            break;
        numbers.push_back(std::uint8_t(numbers.size()));
        adapters_.append(info.name);
    }
    return numbers;
}

bool LinuxPlatform::resetAdapter(std::uint8_t adapter)
{
    // "Reset" succeeds when the interface enumerated under that number still exists.
    return adapter < adapters_.size() && if_nametoindex(adapters_.at(adapter).toLocal8Bit().constData()) != 0;
}

bool LinuxPlatform::adapterStatus(std::uint8_t adapter, QByteArray &answer)
{
    if (adapter >= adapters_.size())
        return false;
    for (const AdapterInfo &info : lanAdapters()) {
        if (info.name == adapters_.at(adapter)) {
            if (answer.size() < 6)
                answer.resize(6);
            answer.replace(0, 6, info.address);
            return true;
        }
    }
    return false;
}

bool LinuxPlatform::volumeSerial(std::uint32_t &serial)
{
    struct stat driveStat {};
    if (::stat(QFile::encodeName(driveC_).constData(), &driveStat) != 0)
        return false;
    // The filesystem's UUID, when udev lists it, gives a number that survives reboots.
    QDirIterator it(QStringLiteral("/dev/disk/by-uuid"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString link = it.next();
        struct stat devStat {};
        if (::stat(QFile::encodeName(link).constData(), &devStat) == 0 && S_ISBLK(devStat.st_mode)
            && devStat.st_rdev == driveStat.st_dev) {
            QString hex = QFileInfo(link).fileName();
            hex.remove(u'-');
            bool ok = false;
            const std::uint32_t value = hex.left(8).toUInt(&ok, 16);
            if (ok && hex.size() >= 8) {
                serial = value;
                return true;
            }
        }
    }
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(driveC_).constData(), &fs) != 0)
        return false;
    serial = std::uint32_t(fs.f_fsid & 0xFFFFFFFFu);
    return true;
}

QString LinuxPlatform::computerName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

bool LinuxPlatform::readVersionRecord(const QString &executable, std::uint32_t &ms, std::uint32_t &ls)
{
    QFile file(executable);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The record sits in the data section, near the start of a file that can
    // be tens of megabytes with its debug information: map the file and stop
    // at the first good record instead of reading all of it at every start.
    QByteArray copy;
    const char *bytes = nullptr;
    std::size_t size = 0;
    if (uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        bytes = reinterpret_cast<const char *>(mapped);
        size = std::size_t(file.size());
    } else {
        copy = file.readAll(); // e.g. a pipe or a file system without mapping
        bytes = copy.constData();
        size = std::size_t(copy.size());
    }
    static const QRegularExpression record(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5});"));
    static constexpr char marker[] = "QMR_FILE_VERSION:";
    constexpr std::size_t markerSize = sizeof marker - 1;
    std::size_t from = 0;
    while (from < size) {
        const void *hit = ::memmem(bytes + from, size - from, marker, markerSize);
        if (!hit)
            break;
        const std::size_t at = std::size_t(static_cast<const char *>(hit) - bytes);
        from = at + 1;
        const std::size_t tailStart = at + markerSize;
        const std::size_t tailSize = std::min<std::size_t>(32, size - tailStart);
        const QString tail = QString::fromLatin1(bytes + tailStart, qsizetype(tailSize));
        const QRegularExpressionMatch m = record.match(tail);
        if (!m.hasMatch())
            continue;
        const std::uint32_t part[4] = {m.captured(1).toUInt(), m.captured(2).toUInt(), m.captured(3).toUInt(),
                                       m.captured(4).toUInt()};
        if (part[0] > 0xFFFF || part[1] > 0xFFFF || part[2] > 0xFFFF || part[3] > 0xFFFF)
            continue;
        ms = (part[0] << 16) | part[1];
        ls = (part[2] << 16) | part[3];
        return true;
    }
    return false;
}

bool LinuxPlatform::ownFileVersion(std::uint32_t &mostSignificant, std::uint32_t &leastSignificant)
{
    return readVersionRecord(QStringLiteral("/proc/self/exe"), mostSignificant, leastSignificant);
}

QStringList LinuxPlatform::installedPrinters()
{
    // Printers come from the desktop libraries (DesktopPlatform); the core
    // platform answers none, as a workstation without printers would.
    return {};
}

QString LinuxPlatform::windowsFolder()
{
    return driveC_ + QStringLiteral("/Windows");
}

bool LinuxPlatform::copyFile(const QString &source, const QString &target, bool failIfExists)
{
    if (QFileInfo::exists(target)) {
        if (failIfExists)
            return false;
        if (!QFile::remove(target))
            return false;
    }
    return QFile::copy(source, target);
}

bool LinuxPlatform::resource(const QString &name, QByteArray &data)
{
    QFile file(QStringLiteral(":/libraries/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

bool LinuxPlatform::startRegistration(const QString &libraryPath)
{
    // Library registration only means something under Wine; elsewhere it is skipped.
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty())
        return true;
    return QProcess::startDetached(wine, {QStringLiteral("regsvr32"), QStringLiteral("/s"), libraryPath});
}

QString LinuxPlatform::shortDateText(const QDate &date, const QLocale &locale)
{
    const QString iso = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // Month or day names, or digits other than 0-9, would make the daily
    // passwords untypeable in the upper-case password box.
    if (format.contains(QStringLiteral("MMM")) || format.contains(QStringLiteral("ddd")))
        return iso;
    const QString text = locale.toString(date, format);
    for (QChar c : text)
        if (c.unicode() > 0x7E || c.isLetter())
            return iso;
    return text;
}

QString LinuxPlatform::todayShortDate()
{
    return shortDateText(QDate::currentDate(), QLocale::system());
}

} // namespace qmr
