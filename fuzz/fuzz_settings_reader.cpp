// The settings file reader on arbitrary bytes: whatever a hand edit, another
// program or a damaged disk leaves in MSHelp16.cnf, reading it must not crash,
// and what it yields must be what a second read of the same bytes yields.

#include "settings/SettingsFile.h"
#include "core/WorkstationSettings.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qmr::WorkstationSettings first;
    first.DefConnector = QStringLiteral("SQLOLEDB.1");
    qmr::WorkstationSettings second;
    second.DefConnector = first.DefConnector;
    qmr::ReadSettingsBytes(bytes, first);
    qmr::ReadSettingsBytes(bytes, second);
    if (first.CommonHost != second.CommonHost || first.TillPswd != second.TillPswd
        || first.BDDeviceName != second.BDDeviceName)
        std::abort();
    return 0;
}
