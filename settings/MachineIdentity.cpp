/*
 * Builds the workstation's identifying strings through the platform layer held by ctx(). These are
 * the first adapter's hardware address as six dash-separated hex bytes, the volume serial as eight
 * hex digits, the computer name cut to 20 characters, and the version as major.minor.release.
 * Failures return fixed text or an empty string. Only a failed version lookup also shows a message
 * box.
 */
#include "settings/MachineIdentity.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "platform/Platform.h"

namespace qmr {

namespace {
// Size of the buffer passed to adapterStatus; only its first six bytes are used.
constexpr int AdapterStatusSize = 60;
constexpr int MaxIdentityLength = 20;
constexpr int MaxComputerNameLength = 128;

QString hex(std::uint32_t value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}
} // namespace

QString GetMACAddress()
{
    const std::vector<std::uint8_t> adapters = ctx().platform.adapterNumbers();
    if (adapters.empty())
        return QStringLiteral("MACAddress Not Found");
    // Only the first adapter counts, even when it does not answer.
    return GetAdapterMACAddress(adapters.front());
}

QString GetAdapterMACAddress(std::uint8_t adapter)
{
    Platform &platform = ctx().platform;
    if (!platform.resetAdapter(adapter))
        return QStringLiteral("Mac NOT Found");
    QByteArray answer(AdapterStatusSize, '\0');
    if (!platform.adapterStatus(adapter, answer) || answer.size() < 6)
        return QStringLiteral("Mac NOT Found");
    QStringList bytes;
    for (int i = 0; i < 6; ++i)
        bytes.append(hex(std::uint8_t(answer.at(i)), 2));
    return bytes.join(u'-');
}

QString GetDiskSerial()
{
    std::uint32_t serial = 0;
    if (!ctx().platform.volumeSerial(serial))
        return {};
    // The two 16-bit halves give four digits each: 0x1A2B00FF becomes "1A2B00FF".
    return (hex(serial >> 16, 4) + hex(serial & 0xFFFFu, 4)).left(MaxIdentityLength);
}

QString GetPCName()
{
    // Cut to 128 and then to 20 characters, so the result is never longer than 20.
    return ctx().platform.computerName().left(MaxComputerNameLength).left(MaxIdentityLength);
}

QString FormatProgramVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant)
{
    // For example, 0x00030005 and 0x00020000 give "3.05.02"; the low half of leastSignificant is
    // ignored.
    const std::uint32_t major = mostSignificant >> 16;
    const std::uint32_t minor = mostSignificant & 0xFFFFu;
    const std::uint32_t release = leastSignificant >> 16;
    return QString::number(major) + u'.' + QString::number(minor).rightJustified(2, u'0') + u'.'
           + QString::number(release).rightJustified(2, u'0');
}

QString GetProgramVersion()
{
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    if (!ctx().platform.ownFileVersion(ms, ls)) {
        ctx().dialogs.messageBox(QStringLiteral("Get Program Version FAILED"));
        return QStringLiteral("0.0.0");
    }
    return FormatProgramVersion(ms, ls);
}

} // namespace qmr
