#pragma once
// MSHelp16.cnf: the workstation's settings file, read into the settings record
// at console opening and rewritten in full by Save. The suite's other programs
// read the same file through the Windows profile API, so the reader follows
// that API's rules and the writer keeps the file's layout line for line.

#include <QString>
#include <QStringList>
#include <stdexcept>

class QTextStream;

namespace qmr {

struct WorkstationSettings;

// File and folder names under the Program Files root.
inline constexpr const char *SettingsSubFolder = "/Common Files/Microsoft Shared";
inline constexpr const char *SettingsFolderName = "/MSHelp16";
inline constexpr const char *SettingsFileName = "/MSHelp16.cnf";

// Permissions of a settings file this program creates: it holds the SQL
// passwords, so only its owner writes it and only its group reads it. The file
// takes its folder's group (the installed package gives the settings folder
// the group of the accounts that run the suite's programs). A file that already
// exists keeps its own owner, group and mode.
inline constexpr unsigned NewSettingsFileMode = 0640;

// "<drive C>/Program Files (x86)" when that folder exists, else
// "<drive C>/Program Files" when that one exists, else empty. Taken afresh by
// every read and write.
QString ProgramFilesRoot(const QString &driveCRoot);
// ProgramFilesRoot + "/Common Files/Microsoft Shared/MSHelp16" (empty when the root is).
QString SettingsFolderPath(const QString &driveCRoot);
// SettingsFolderPath + "/MSHelp16.cnf" (empty when the root is).
QString SettingsFilePath(const QString &driveCRoot);

// Fills `record` from the settings file under `driveCRoot`. False, with the
// record untouched, when no Program Files folder exists, a folder on the way
// is missing, or the file is missing. A file that exists but cannot be read,
// or is no regular file (a FIFO, a device), throws SettingsFileError (record
// untouched): taking it as empty would put
// defaults on the page that the next Save would store over the real settings.
bool ReadSettingsFile(const QString &driveCRoot, WorkstationSettings &record);
// The same for the current application: drive C of its platform, its record.
bool ReadSettingsFile();
// Fills `record` from a settings file's bytes, as ReadSettingsFile does once
// it has read them: the UTF-8 or UTF-16 byte-order mark decides the encoding
// as it does for the profile API, otherwise the bytes are Windows-1252.
void ReadSettingsBytes(const QByteArray &bytes, WorkstationSettings &record);

// How the reader takes a file: in pieces of `pieceSize` bytes (the size of
// each read), and a line it holds is asked once it is `longLine` long (and
// again each time it has doubled) whether it may still matter; one that
// cannot is passed over, not held.
struct SettingsReadPieces {
    qsizetype pieceSize = 64 * 1024;
    qsizetype longLine = 64 * 1024;
};
// Test seam: ReadSettingsBytes with the bytes fed in pieces of other sizes.
// The record (or the refusal) never depends on the pieces.
void ReadSettingsBytes(const QByteArray &bytes, WorkstationSettings &record, const SettingsReadPieces &pieces);

// What WriteRegistry takes from the console: the page's boxes and pick-list
// texts and the console's own fields. Boxes are given as typed.
struct SettingsPage {
    // Console fields
    QString sFormat;
    QString sCmnConnector;
    QString sLocConnector;
    QString sStandAlone;
    QString sQVXConnector;
    QString sTillDBName;
    QString sAllowDBConnect;
    QString sFixIP;

    // [ Common Database Settings ]
    QString edCommonHost;
    QString edCommonUser;
    QString edCommonPswd;
    QString edCommonDBName;
    // Text of the server category pick list; its code part is stored.
    QString cmbServerCategory;

    // [ Local Database Settings ]
    QString edLocHost;
    QString edLocUser;
    QString edLocPswd;
    QString edLocDBName;

    // [ Default Log-in Database for Quorvex ]
    QString edTillHost;
    QString edTillUser;
    QString edTillPswd;
    QString edCO;
    QString edBranch;

    // [ This Workstation Information ]
    QString edKestrix;
};

// A settings file that could not be read or written, or a value that the file
// cannot hold. what() is the operator's text (UTF-8); the action that called
// the reader or writer shows it in the standard error box. On a failed write
// the previous file is unchanged.
class SettingsFileError : public std::runtime_error {
public:
    explicit SettingsFileError(const QString &text);
    QString text() const { return text_; }

private:
    QString text_;
};

// The 65 lines of the settings file, as written (without line ends).
QStringList SettingsFileLines(const SettingsPage &page, const WorkstationSettings &record);

// A Save over a settings file that another writer changed after this one
// read it: what another writer changed is kept where this one left the key
// as it found it; where both changed a key, this writer's value stands.
struct SettingsMerge {
    QStringList kept; // "Section.Key" another writer changed, kept
    QStringList overwritten; // "Section.Key" both changed: this writer's value written
};
// Merges into what the writer would write from `page` and `record`:
// `fileFields` is SettingsFileFields (passwords shown) of the file as this
// writer read it (of the reader's defaults for a file that did not exist),
// `shownFields` of the record once the writer had filled its own defaults in
// (what its page showed), `onDisk` the file as it is now. A key differs on
// disk from `fileFields`: another writer changed it; the page's value differs
// from `shownFields`: this writer did. Call it under the settings folder's
// lock (SettingsFolderLock), with the write that follows.
SettingsMerge MergeOtherWriter(const QStringList &fileFields, const QStringList &shownFields,
                               const WorkstationSettings &onDisk, SettingsPage &page, WorkstationSettings &record);

// Writes the settings file under `driveCRoot` from the page and the record.
// Returns false after showing the System Error window when no Program Files
// folder exists ("Windows Folders NOT Set") or the settings folder cannot be
// made ("Setup File Creation Path Error : $0000FFFFF"); true when written.
// Throws SettingsFileError when a value cannot be stored (a line break inside,
// a character outside Windows-1252, or a value the suite would read back
// differently) or the file cannot be written; nothing is changed on disk then.
bool WriteRegistry(const QString &driveCRoot, const SettingsPage &page, const WorkstationSettings &record);
// The same for the current application: drive C of its platform, its record.
bool WriteRegistry(const SettingsPage &page);

// "Section.Key=value" for every field of the settings file's key table that
// fills the record, in the table's order; passwords as "****" (unless empty)
// when `hidePasswords`.
QStringList SettingsFileFields(const WorkstationSettings &record, bool hidePasswords);

// Support option --print-settings: prints "Section.Key=value" for every field
// of the settings file's key table, in the table's order, as ReadSettingsFile
// yields it for the current drive C (passwords as "****" unless empty), and
// returns 0; or prints that no settings file was found and returns 1.
int PrintSettings(QTextStream &out);
// The same for an explicit drive C directory (no application context needed).
int PrintSettings(QTextStream &out, const QString &driveCRoot);

} // namespace qmr
