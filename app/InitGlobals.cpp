#include "app/InitGlobals.h"

#include "core/AppContext.h"
#include "platform/Platform.h"
#include "settings/MachineIdentity.h"

#include <QDir>
#include <QFileInfo>

#include <malloc.h>

namespace qmr {

namespace {
constexpr int LargeBlockBytes = 128 * 1024;
} // namespace

void InitGlobals()
{
    // A list read of 100,000 rows holds megabytes for a moment (its result,
    // its entries). The C library serves blocks that large from the heap once
    // such blocks have been freed, and the heap keeps what it has: every F9
    // would then raise the program's peak. A fixed limit keeps them apart
    // from the heap and gives them back when freed.
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);

    AppContext &app = ctx();
    WorkstationSettings &s = app.settings;

    s.AppFolder = app.platform.programFolder();
    s.MACAddress = GetMACAddress();
    s.SerialNo = GetDiskSerial();
    s.PCName = GetPCName();
    s.ProgramVersion = GetProgramVersion();

    const QString defaultConnector = QStringLiteral("SQLOLEDB.1");
    s.DefConnector = defaultConnector;
    s.TillConnector = defaultConnector;
    s.CommonConnector = defaultConnector;
    s.LocalConnector = defaultConnector;

    s.SQLFolder = s.AppFolder + QStringLiteral("SQL/");

    app.SQLMemo1.clear();
    app.SQLMemo2.clear();

    for (const char *name : ApplicationFolders) {
        const QString path = s.AppFolder + QLatin1String(name);
        if (QFileInfo(path).isDir())
            continue;
        // Only the last level is made; a folder that cannot be made is left to
        // whatever needs it later to report.
        QDir().mkdir(path.trimmed());
    }
}

} // namespace qmr
