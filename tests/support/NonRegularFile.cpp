/*
 * Makes one kind of non-regular entry at a path in the constructor. When a step fails, it stores a
 * readable reason in error_ instead of throwing. Only the socket kind keeps an open descriptor,
 * and the destructor closes it.
 */
#include "support/NonRegularFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace qmr::test {

NonRegularFile::NonRegularFile(const QString &kind, const QString &path, const QString &pointee,
                               const QByteArray &pointeeBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // errno is read when failed() runs, so it must be called right after the call that failed. The
    // message names the kind and the step, for example "fifo: mkfifo failed: ...".
    const auto failed = [this, &kind](const char *step) {
        error_ = QStringLiteral("%1: %2 failed: %3").arg(kind, QLatin1String(step), qt_error_string(errno));
    };
    // All three link kinds end in the same symlink call; they differ only in what is made at
    // pointee first: a file, a folder or nothing.
    if (kind == u"link" || kind == u"dangling" || kind == u"folder-link") {
        if (kind == u"link") {
            QFile f(pointee);
            if (!f.open(QIODevice::WriteOnly) || f.write(pointeeBytes) != pointeeBytes.size()) {
                failed("writing the file the link points to");
                return;
            }
        }
        if (kind == u"folder-link" && !QDir().mkpath(pointee)) {
            failed("making the folder the link points to");
            return;
        }
        if (::symlink(QFile::encodeName(pointee).constData(), name.constData()) != 0) {
            failed("symlink");
            return;
        }
    } else if (kind == u"folder") {
        // Making path/inside also makes path itself, so the folder is left non-empty.
        if (!QDir().mkpath(path + QStringLiteral("/inside"))) {
            failed("mkpath");
            return;
        }
    } else if (kind == u"fifo") {
        if (::mkfifo(name.constData(), 0644) != 0) {
            failed("mkfifo");
            return;
        }
    } else if (kind == u"socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path must also hold a terminating zero, which the zero-initialised address supplies,
        // so a name that would fill the whole array is refused.
        if (size_t(name.size()) >= sizeof address.sun_path) {
            error_ = QStringLiteral("socket: the path is too long");
            return;
        }
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // SOCK_CLOEXEC keeps the descriptor out of any program a test later starts with exec.
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            failed("bind");
            return;
        }
    } else if (kind == u"device") {
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            // EPERM marks missing privilege, so a test can skip rather than fail; any other error
            // leaves needsRoot_ false.
            needsRoot_ = errno == EPERM;
            failed("mknod");
            return;
        }
    } else {
        error_ = QStringLiteral("unknown kind ") + kind;
    }
}

NonRegularFile::~NonRegularFile()
{
    // Only the descriptor is closed; the socket's path stays on disk.
    if (socket_ >= 0)
        ::close(socket_);
}

} // namespace qmr::test
