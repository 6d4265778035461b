/*
 * Maps COM names to Linux serial devices through the symbolic links Wine keeps in a prefix's
 * dosdevices folder. ComNumber is the gate: ResolveComPort, ParseComMapping, ComMapRefusal and
 * MapComPort each stop at a name it does not accept. DeviceRefusal checks the target text and then
 * the file system, and ComMapRefusal adds the checks on drive C, the prefix and the dosdevices
 * entry. MapComPort repeats all of these before it creates the folder and swaps the link.
 * SerialDevicesPresent and DescribeSerialDevice list the devices Qt reports, so that one can be
 * chosen as a target.
 */
#include "peripherals/ComPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmr {

namespace {

// Must be called before anything else can change errno; callers pass errno straight into it.
QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Example: "/home/u/.wine/drive_c" gives "/home/u/.wine/dosdevices".
QString DosDevices(const QString &driveC)
{
    return WinePrefixOf(driveC) + QStringLiteral("/dosdevices");
}

} // namespace

// The pattern takes one to three digits with no leading zero, so "COM0" and "COM03" fail. The
// range check then cuts "COM257" to "COM999". Matching ignores case, so "com12" gives 12.
std::optional<int> ComNumber(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const int number = match.captured(1).toInt();
    if (number > HighestComNumber)
        return std::nullopt;
    return number;
}

QString WinePrefixOf(const QString &driveC)
{
    // A relative drive C is made absolute against the current folder, and cleanPath drops a
    // trailing slash so that the parent really is the prefix. Example: "wine/drive_c/" run from
    // /home/u gives "/home/u/wine".
    return QFileInfo(QDir::cleanPath(QDir(driveC).absolutePath())).absolutePath();
}

ComLink ResolveComPort(const QString &driveC, const QString &comName)
{
    // An invalid name returns with linkPath and target both empty. A valid name whose link is
    // missing, or is not a link, keeps linkPath and an empty target, because readlink then fails.
    ComLink link;
    link.comName = comName.trimmed().toUpper();
    const std::optional<int> number = ComNumber(link.comName);
    if (!number)
        return link;
    link.linkPath = DosDevices(driveC) + QStringLiteral("/com%1").arg(*number);
    // The link's own text is what Wine opens, relative or not.
    char buffer[4096];
    const QByteArray path = QFile::encodeName(link.linkPath);
    // readlink does not end the text with a zero byte, so only the n bytes it reports are used.
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer - 1);
    if (n > 0)
        link.target = QFile::decodeName(QByteArray(buffer, int(n)));
    return link;
}

QString DescribeComLink(const ComLink &link)
{
    // The checks run from the broadest failure to the narrowest, so an empty name never reaches
    // ComNumber.
    if (link.comName.isEmpty())
        return QStringLiteral("no port chosen");
    if (!ComNumber(link.comName))
        return QStringLiteral("%1: not a COM name").arg(link.comName);
    if (!link.mapped())
        return QStringLiteral("%1: not mapped").arg(link.comName);
    return QStringLiteral("%1 \u2192 %2").arg(link.comName, link.target);
}

// Checks run from the text to the file system, so a path that fails on its text is never stat'ed.
QString DeviceRefusal(const QString &device)
{
    if (device.isEmpty())
        return QStringLiteral("no device given");
    if (!device.startsWith(u'/'))
        return QStringLiteral("the device \"%1\" is not an absolute path").arg(device);
    // cleanPath changes any path with "..", "//", "." or a trailing slash, so only a path already
    // in plain form passes. Coming after this check, the "/dev/" prefix test cannot be got round
    // with "..".
    if (QDir::cleanPath(device) != device || device.contains(QLatin1String("/./")))
        return QStringLiteral("the device path \"%1\" is not plain (no \"..\", \".\" or \"//\")").arg(device);
    if (!device.startsWith(QLatin1String("/dev/")))
        return QStringLiteral("the device \"%1\" is not under /dev").arg(device);
    for (const QChar c : device)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("the device path holds a control character");
    // stat follows links, so a link under /dev passes when the node it leads to is a character
    // device.
    struct stat st {};
    const QByteArray path = QFile::encodeName(device);
    if (::stat(path.constData(), &st) != 0)
        return QStringLiteral("the device %1 does not exist (%2)").arg(device, SystemText(errno));
    if (!S_ISCHR(st.st_mode))
        return QStringLiteral("%1 is not a character device").arg(device);
    return QString();
}

std::optional<ComMapping> ParseComMapping(const QString &text, QString *refusal)
{
    const auto refuse = [&](const QString &why) -> std::optional<ComMapping> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // The split is at the first '=', so the device part may itself contain '='. Neither part is
    // trimmed, so " COM3=/dev/ttyS0" fails as a COM name.
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return refuse(QStringLiteral("\"%1\" is not COMn=DEVICE").arg(text.left(80)));
    ComMapping mapping{text.left(eq).toUpper(), text.mid(eq + 1)};
    if (!ComNumber(mapping.comName))
        return refuse(QStringLiteral("\"%1\" is not a COM name (COM1 to COM%2)")
                          .arg(text.left(eq).left(80))
                          .arg(HighestComNumber));
    if (const QString why = DeviceRefusal(mapping.device); !why.isEmpty())
        return refuse(why);
    return mapping;
}

QString ComMapRefusal(const QString &driveC, const ComMapping &mapping)
{
    const std::optional<int> number = ComNumber(mapping.comName);
    if (!number)
        return QStringLiteral("\"%1\" is not a COM name (COM1 to COM%2)")
            .arg(mapping.comName.left(80))
            .arg(HighestComNumber);
    if (const QString why = DeviceRefusal(mapping.device); !why.isEmpty())
        return why;
    // Both drive C and its parent must be existing folders before dosdevices is looked at.
    if (!QFileInfo(driveC).isDir() || !QFileInfo(WinePrefixOf(driveC)).isDir())
        return QStringLiteral("drive C (%1) is not a folder of a Wine prefix").arg(driveC);
    const QString folder = DosDevices(driveC);
    struct stat st {};
    // lstat is used so that a dosdevices that is itself a link counts as "not a folder". A missing
    // folder (ENOENT) is allowed, because MapComPort creates it.
    if (::lstat(QFile::encodeName(folder).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return QStringLiteral("%1 is not a folder").arg(folder);
    } else if (errno != ENOENT) {
        return QStringLiteral("%1: %2").arg(folder, SystemText(errno));
    }
    const QString linkPath = folder + QStringLiteral("/com%1").arg(*number);
    // A missing entry or an existing link may be replaced; any other kind of file there is
    // refused, so MapComPort never overwrites it.
    if (::lstat(QFile::encodeName(linkPath).constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            return QStringLiteral("%1 is not a link; it is left as it is").arg(linkPath);
    } else if (errno != ENOENT) {
        return QStringLiteral("%1: %2").arg(linkPath, SystemText(errno));
    }
    return QString();
}

ComMapResult MapComPort(const QString &driveC, const ComMapping &mapping)
{
    ComMapResult result;
    const auto refuse = [&](const QString &why) {
        result.refusal = why;
        return result;
    };
    if (const QString why = ComMapRefusal(driveC, mapping); !why.isEmpty())
        return refuse(why);
    // ComMapRefusal has already accepted the name, so the optional is known to hold a number.
    const int number = *ComNumber(mapping.comName);
    const QString prefix = WinePrefixOf(driveC);
    struct stat prefixStat {};
    // The prefix's owner and group are read here so the new folder and link can be handed to them
    // when running as root.
    if (::stat(QFile::encodeName(prefix).constData(), &prefixStat) != 0)
        return refuse(QStringLiteral("%1: %2").arg(prefix, SystemText(errno)));
    const QString folder = DosDevices(driveC);
    const QByteArray folderPath = QFile::encodeName(folder);
    struct stat folderStat {};
    const bool folderExists = ::lstat(folderPath.constData(), &folderStat) == 0;
    const QString linkPath = folder + QStringLiteral("/com%1").arg(number);
    const QByteArray link = QFile::encodeName(linkPath);
    result.previousTarget = ResolveComPort(driveC, mapping.comName).target;
    // The comparison is on the link text, so "/dev/serial/by-id/x" and the tty it resolves to
    // count as different and the link is rewritten.
    if (!result.previousTarget.isEmpty() && result.previousTarget == mapping.device) {
        result.unchanged = true;
        return result;
    }

    // Wine's own folder, made as Wine makes it when the prefix is new.
    const bool asRoot = ::geteuid() == 0;
    if (!folderExists) {
        if (::mkdir(folderPath.constData(), 0755) != 0)
            return refuse(QStringLiteral("%1 could not be made: %2").arg(folder, SystemText(errno)));
        // On a failed hand-over the newly made folder is removed again, so a refusal leaves no
        // root-owned folder behind.
        if (asRoot && ::lchown(folderPath.constData(), prefixStat.st_uid, prefixStat.st_gid) != 0) {
            const int error = errno;
            ::rmdir(folderPath.constData());
            return refuse(
                QStringLiteral("%1 could not be given to the prefix's owner: %2").arg(folder, SystemText(error)));
        }
    }
    const QByteArray target = QFile::encodeName(mapping.device);
    // Example: ".../dosdevices/com3.new-4711" for process 4711. A leftover from an earlier run
    // with the same pid is removed first, so symlink does not fail with EEXIST.
    const QByteArray temporary = link + ".new-" + QByteArray::number(qint64(::getpid()));
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) != 0)
        return refuse(QStringLiteral("%1 could not be written: %2").arg(linkPath, SystemText(errno)));
    if (asRoot && ::lchown(temporary.constData(), prefixStat.st_uid, prefixStat.st_gid) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return refuse(
            QStringLiteral("%1 could not be given to the prefix's owner: %2").arg(linkPath, SystemText(error)));
    }
    // rename replaces an existing link in one step, so Wine never sees com3 missing. On failure
    // the temporary link is removed.
    if (::rename(temporary.constData(), link.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return refuse(QStringLiteral("%1 could not be written: %2").arg(linkPath, SystemText(error)));
    }
    result.written = true;
    return result;
}

QList<SerialDevice> SerialDevicesPresent()
{
    QList<SerialDevice> devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices.append({info.systemLocation(), info.description(), info.serialNumber()});
    return devices;
}

// Example: path "/dev/ttyUSB0", description "FT232R", serial "A1" give "/dev/ttyUSB0 - FT232R
// (A1)". Empty parts are left out along with their separators.
QString DescribeSerialDevice(const SerialDevice &device)
{
    QString text = device.path;
    if (!device.description.isEmpty())
        text += QStringLiteral(" - ") + device.description;
    if (!device.serialNumber.isEmpty())
        text += QStringLiteral(" (%1)").arg(device.serialNumber);
    return text;
}

} // namespace qmr
