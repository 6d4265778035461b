#include "console/SslLibraries.h"

#include "platform/Platform.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

namespace qmr {

namespace {

const QString CryptoLibrary = QStringLiteral("LibEAY32.DLL");

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Writes one resource out unchanged, replacing any file of that name. The
// Help folder is the installation's; it is never created here.
void writeResource(Platform &platform, const QString &name, const QString &path)
{
    QByteArray bytes;
    if (!platform.resource(name, bytes))
        fail(QStringLiteral("Cannot write file \"%1\": this program holds no resource \"%2\".")
                 .arg(QDir::toNativeSeparators(path), name));
    const ReplaceResult result = ReplaceFileContents(path, bytes, 0644);
    if (!result)
        fail(QStringLiteral("Cannot write file \"%1\". %2")
                 .arg(QDir::toNativeSeparators(path), ReplaceFailureText(result)));
}

} // namespace

bool RegisterSSLLibraries(Platform &platform, const QString &appFolder)
{
    const QString windows = platform.windowsFolder();
    const QString system32 = windows + QStringLiteral("/System32");
    const QString sysWow64 = windows + QStringLiteral("/SysWOW64");
    const bool has32 = QFileInfo(system32).isDir();
    const bool has64 = QFileInfo(sysWow64).isDir();

    const QString help = appFolder + QStringLiteral("Help/");
    writeResource(platform, QStringLiteral("LibEAY32"), help + CryptoLibrary);
    writeResource(platform, QStringLiteral("sslEAY32"), help + QStringLiteral("sslEAY32.DLL"));
    writeResource(platform, QStringLiteral("zlib1"), help + QStringLiteral("zlib1.DLL"));

    // Copies need administrator rights; one that fails passes without notice.
    if (has32)
        platform.copyFile(help + CryptoLibrary, system32 + QLatin1Char('/') + CryptoLibrary, false);
    if (has64)
        platform.copyFile(help + CryptoLibrary, sysWow64 + QLatin1Char('/') + CryptoLibrary, false);

    // On a 64-bit system the 32-bit library belongs in SysWOW64.
    if (has32 && has64)
        RegisterLibrary(platform, sysWow64 + QLatin1Char('/') + CryptoLibrary);
    else if (has32)
        RegisterLibrary(platform, system32 + QLatin1Char('/') + CryptoLibrary);
    return true;
}

void RegisterLibrary(Platform &platform, const QString &libraryPath)
{
    platform.startRegistration(libraryPath);
}

} // namespace qmr
