#include "db/ErrorLog.h"

#include "platform/SafeFile.h"
#include "platform/Windows1252.h"

#include <QRegularExpression>

#include <sys/stat.h>

namespace qmr {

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
        content += EncodeWindows1252(line);
        content += "\r\n";
    }

    // A new log is made as an ordinary file of this account would be.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const ReplaceResult result = ReplaceFileContents(path, content, 0666 & ~mask);
    if (!result)
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, ReplaceFailureText(result)));
}

} // namespace qmr
