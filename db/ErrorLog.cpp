#include "db/ErrorLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmr {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned positions.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char toCp1252(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return char(code);
    for (int i = 0; i < 32; ++i) {
        if (Cp1252High[i] != 0 && Cp1252High[i] == code)
            return char(0x80 + i);
    }
    return '?';
}

[[noreturn]] void fail(const QString &path, int error)
{
    throw FileError(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

QByteArray ToWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t code : text.toUcs4())
        bytes.append(toCp1252(code));
    return bytes;
}

QStringList BatchLines(const QString &batchText)
{
    if (batchText.isEmpty())
        return {};
    QStringList lines = batchText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A text ending in a line break has no further (empty) line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString SqlErrorLogPath(const QString &folder, const QString &name)
{
    QString path = folder + name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

void WriteSqlErrorLog(const QString &path, const QStringList &lines)
{
    QByteArray content;
    for (const QString &line : lines) {
        content += ToWindows1252(line);
        content += "\r\n";
    }

    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray temporary = target + ".XXXXXX";

    struct stat previous {};
    const bool existed = ::stat(target.constData(), &previous) == 0;

    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail(path, errno);
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        fail(path, error);
    };
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        data += written;
        left -= written;
    }
    if (existed) {
        // Keep the old file's mode and, where allowed, its owner.
        ::fchmod(fd, previous.st_mode & 07777);
        if (::fchown(fd, previous.st_uid, previous.st_gid) != 0) {
            // Not the owner's right to give away: the file stays ours.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    if (::fsync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(path, error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(path, error);
    }
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace qmr
