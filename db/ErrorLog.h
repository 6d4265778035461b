#pragma once
// The SQL error logs: per session, the text of the last batch that failed, in
// a plain text file beside the program (CR LF lines, Windows-1252, no BOM).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qmr {

// A file that could not be written; its text names the file and the reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

// The lines of a batch text as the log keeps them: split at CR LF, LF or CR.
QStringList BatchLines(const QString &batchText);

// Replaces `path` with the batch's lines, each ended by CR LF, characters
// outside Windows-1252 as "?". The file is written beside its final place and
// renamed over it, so a crash never leaves half a log; an existing file keeps
// its mode and, where this account may give it, its owner. Throws FileError.
void WriteSqlErrorLog(const QString &path, const QStringList &lines);

// The error log of an executor: `folder` (AppFolder or SQLFolder, ending in a
// separator) followed by the log's fixed name, Windows separators made "/".
QString SqlErrorLogPath(const QString &folder, const QString &name);

} // namespace qmr
