/*
 * Answers each platform call from the fields a test set on FakePlatform. Adapter resets, status
 * queries, copies and registrations first append their arguments to the matching call lists, so
 * even failing calls are recorded.
 */
#include "FakePlatform.h"

#include <QFile>

namespace qmr::test {

std::vector<std::uint8_t> FakePlatform::adapterNumbers()
{
    std::vector<std::uint8_t> numbers;
    for (const Adapter &a : adapters)
        numbers.push_back(a.number);
    return numbers;
}

// An adapter number that is not in the list fails the reset; when numbers are duplicated, the
// first matching entry decides.
bool FakePlatform::resetAdapter(std::uint8_t adapter)
{
    resetCalls.append(adapter);
    for (const Adapter &a : adapters)
        if (a.number == adapter)
            return a.resetOk;
    return false;
}

bool FakePlatform::adapterStatus(std::uint8_t adapter, QByteArray &answer)
{
    statusCalls.append(adapter);
    for (const Adapter &a : adapters) {
        if (a.number == adapter && a.statusOk) {
            // The first address.size() bytes of answer become the address, and any longer tail of
            // the caller's buffer stays as it was.
            answer.replace(0, a.address.size(), a.address);
            return true;
        }
    }
    return false;
}

bool FakePlatform::volumeSerial(std::uint32_t &value)
{
    if (!volumeOk)
        return false;
    value = serial;
    return true;
}

bool FakePlatform::ownFileVersion(std::uint32_t &ms, std::uint32_t &ls)
{
    if (!versionOk)
        return false;
    ms = versionMS;
    ls = versionLS;
    return true;
}

// Copies real files, so the source must exist on disk. QFile::copy does not overwrite, which is
// why an existing target is removed first, unless failIfExists makes the call fail instead.
bool FakePlatform::copyFile(const QString &source, const QString &target, bool failIfExists)
{
    copyCalls.append({source, target});
    if (QFile::exists(target)) {
        if (failIfExists)
            return false;
        QFile::remove(target);
    }
    return QFile::copy(source, target);
}

bool FakePlatform::resource(const QString &resourceName, QByteArray &data)
{
    if (!resources.contains(resourceName))
        return false;
    data = resources.value(resourceName);
    return true;
}

bool FakePlatform::startRegistration(const QString &libraryPath)
{
    registrationCalls.append(libraryPath);
    return registrationStarts;
}

} // namespace qmr::test
