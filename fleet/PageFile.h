#pragma once
// The settings page that unattended registration applies: the values an
// operator would leave on the console, given as a settings file (sections and
// keys as MSHelp16.cnf has them) or as the JSON that --print-settings --json
// prints. Only the keys it gives change anything; the rest keep their stored
// value.

#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qmr {

struct WorkstationSettings;

// A page that cannot be used: unreadable, malformed, or naming a key the
// settings file does not have. The text names the file and, where it can, the
// line or key.
class PageFileError : public std::runtime_error {
public:
    // Refused: the page was read and is no page (the run refuses it). Unread:
    // it could not be read, or did not come to its end in time.
    enum Kind { Refused, Unread };
    explicit PageFileError(const QString &text, Kind kind = Refused);
    QString text() const { return text_; }
    Kind kind() const { return kind_; }

private:
    QString text_;
    Kind kind_;
};

// Section "Console" holds what the console has besides the file's keys; its
// one key, RegisterSSL ("Y"/"N"), is the "Register OPEN SSL Library" box.
inline constexpr const char *ConsoleSection = "Console";
inline constexpr const char *RegisterSslKey = "RegisterSSL";

// What --print-settings shows in place of a stored password. Given back in a
// page, it keeps the stored password.
inline constexpr const char *HiddenPassword = "****";

// The page's values, section -> key -> value, with section and key spelt as
// the settings file spells them whatever case the page used.
struct PageValues {
    QMap<QString, QMap<QString, QString>> sections;
    bool has(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key) const;
    int count() const;
};

// The page's name that stands for standard input. When the password of the
// day also comes from there, it is the first line and the page the rest.
inline constexpr const char *StandardInputPage = "-";

// A page is a few kilobytes; one larger than this is refused, not cut.
inline constexpr qsizetype PageSizeLimit = qsizetype(1) << 20;

// Reads a page from `bytes`: JSON when the first non-blank character is "{",
// otherwise the settings file's own format. A page that is empty, gives no
// setting, is not text or holds a control character other than TAB is
// refused. `name` is used in error texts, which quote no more than 80
// characters of the page. Throws PageFileError.
PageValues ParsePage(const QByteArray &bytes, const QString &name);
// The same for a file, a pipe or FIFO, or standard input ("-"), read to its
// end within the input time limit (fleet/TimedInput.h). Throws PageFileError
// when it cannot be read, does not end in time or is larger than
// PageSizeLimit.
PageValues ReadPageFile(const QString &path);

// The first value of the page that its list on the console does not offer
// (a baud rate, a parity, a scale machine, a signature-pad type, a
// biometrics device code, an alternate printer of `printers`, the card
// device type), compared as the console's lists compare: blanks around
// either ignored, letter case not. The text names the key, the value (at most
// 80 characters of it) and the entries allowed; empty when every value is
// one. A blank value chooses nothing and is allowed.
QString ValueOutsideItsList(const PageValues &page, const QStringList &printers);

// Stores every value of the page's settings-file keys in the record field the
// reader fills from that key; keys the reader does not keep (Format, FixIP,
// OnAzure) and the Console section are left out. A password given as "****"
// is left as the record has it.
void OverlayPage(const PageValues &page, WorkstationSettings &record);

} // namespace qmr
