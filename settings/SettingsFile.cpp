#include "settings/SettingsFile.h"

#include "core/AppContext.h"
#include "core/MessageWindows.h"
#include "core/TextRoutines.h"
#include "platform/Platform.h"
#include "platform/SafeFile.h"
#include "platform/Windows1252.h"
#include "core/WorkstationSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmr {

namespace {

// One row of the key table: where a field lives in the file and what a
// missing key gives. `field` is null for keys this program does not consult.
struct KeyDef {
    const char *section;
    const char *key;
    QString WorkstationSettings::*field;
    const char *missing;
    bool password;
};

using WS = WorkstationSettings;

// The keys in the reader's order. "BDActive " carries the trailing blank the
// suite has always asked with; key names are matched trimmed, so it finds
// the written "BDActive".
const KeyDef KeyTable[] = {
    {"System", "Format", nullptr, "A", false},
    {"Common", "Connector", &WS::CommonConnector, "", false},
    {"Common", "Host", &WS::CommonHost, "", false},
    {"Common", "User", &WS::CommonUser, "", false},
    {"Common", "Pswd", &WS::CommonPswd, "", true},
    {"Common", "DBName", &WS::CommonDBName, "", false},
    {"Common", "OnAzure", &WS::CommonOnAzure, "N", false},
    {"Common", "SvrCat", &WS::CommonSvrCat, "", false},
    {"Local", "Connector", &WS::LocalConnector, "", false},
    {"Local", "Host", &WS::LocalHost, "", false},
    {"Local", "User", &WS::LocalUser, "", false},
    {"Local", "Pswd", &WS::LocalPswd, "", true},
    {"Local", "DBName", &WS::LocalDBName, "", false},
    {"Local", "StandAloneTill", &WS::LocalStandAloneTill, "Y", false},
    {"Local", "OnAzure", &WS::LocalOnAzure, "N", false},
    {"Till", "Connector", &WS::TillConnector, "", false},
    {"Till", "Host", &WS::TillHost, "", false},
    {"Till", "User", &WS::TillUser, "", false},
    {"Till", "Pswd", &WS::TillPswd, "", true},
    {"Till", "DBName", &WS::TillDBName, "", false},
    {"Till", "AllowDBConnect", &WS::TillAllowDBConnect, "N", false},
    {"Till", "OnAzure", nullptr, "N", false},
    {"Till", "Company", &WS::TillCO, "", false},
    {"Till", "Branch", &WS::TillBranch, "", false},
    {"Till", "FixIP", nullptr, "N", false},
    {"Till", "Kestrix", &WS::TillKestrix, "", false},
    {"Till", "ScaleAttached", &WS::ScaleAttached, "N", false},
    {"Till", "ScalePort", &WS::ScalePort, "", false},
    {"Till", "ScaleBaudRate", &WS::ScaleBaudRate, "9600", false},
    {"Till", "ScaleDataBits", &WS::ScaleDataBits, "8", false},
    {"Till", "ScaleStopBits", &WS::ScaleStopBits, "1", false},
    {"Till", "ScaleParity", &WS::ScaleParity, "None", false},
    {"Till", "ScaleMachine", &WS::ScaleMachine, "Others", false},
    {"Till", "SignPad", &WS::SignPad, "N", false},
    {"Till", "SignPadType", &WS::SignPadType, "", false},
    {"Till", "TillLoginWH", &WS::TillLoginWH, "", false},
    {"Till", "CardDeviceType", &WS::CardDeviceType, "M", false},
    {"Till", "CardDeviceID", &WS::CardDeviceID, "", false},
    {"Till", "AltPrinter1", &WS::AltPrinter1, "", false},
    {"Till", "AltPrinter2", &WS::AltPrinter2, "", false},
    {"Till", "AltPrinter3", &WS::AltPrinter3, "", false},
    {"Till", "PoleAttached", &WS::PoleAttached, "", false},
    {"Till", "PolePort", &WS::PolePort, "", false},
    {"Till", "PoleBaudRate", &WS::PoleBaudRate, "", false},
    {"Till", "PoleByteSize", &WS::PoleByteSize, "", false},
    {"Till", "PoleStopBits", &WS::PoleStopBits, "", false},
    {"Till", "PoleParity", &WS::PoleParity, "", false},
    {"HelpDevice", "DeviceActive", &WS::DeviceActive, "N", false},
    {"HelpDevice", "DeviceIni", &WS::DeviceIni, "", false},
    {"HelpDevice", "DeviceUseCP", &WS::DeviceUseCP, "", false},
    {"HelpDevice", "DeviceCP", &WS::DeviceCP, "", false},
    {"HelpDevice", "DeviceUseIP", &WS::DeviceUseIP, "", false},
    {"HelpDevice", "DeviceIPAddr", &WS::DeviceIPAddr, "", false},
    {"HelpDevice", "DeviceIPPort", &WS::DeviceIPPort, "", false},
    {"HelpDevice", "RevmaxActive", &WS::RevmaxActive, "N", false},
    {"HelpDevice", "RevmaxURL", &WS::RevmaxURL, "", false},
    {"HelpDevice", "BDActive ", &WS::BDActive, "N", false},
    {"HelpDevice", "BDDeviceCode", &WS::BDDeviceCode, "", false},
    {"HelpDevice", "BDDeviceName", &WS::BDDeviceName, "", false},
};

bool isDir(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString systemText(int error)
{
    return qt_error_string(error);
}

// The only characters the profile API trims around lines, names and values:
// TAB, LF, VT, FF, CR, Ctrl-Z (an old end-of-file mark) and space. Any other
// control character is part of the text there, so it is here too.
bool isProfileBlank(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0d) || u == 0x1a || u == 0x20;
}

QString profileTrimmed(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isProfileBlank(text.at(first)))
        ++first;
    while (last > first && isProfileBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first).toString();
}

// The profile API keeps names and values as C strings: a NUL ends them.
QString cutAtNul(QString text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

// Names are compared as the profile API compares them: trimmed, letter case ignored.
QString nameKey(QStringView name)
{
    return cutAtNul(profileTrimmed(name)).toCaseFolded();
}

// The file's text as the profile API decodes it: a UTF-8 byte-order mark
// makes it UTF-8, a UTF-16 one (either byte order) makes it UTF-16, and
// anything else is the ANSI code page, where every byte is a character.
QString decodeProfileBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    const bool little = bytes.startsWith("\xFF\xFE");
    if (little || bytes.startsWith("\xFE\xFF")) {
        // An odd last byte is no character.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i, p += 2) {
            const unsigned hi = little ? p[1] : p[0];
            const unsigned lo = little ? p[0] : p[1];
            text[i] = QChar(char16_t((hi << 8) | lo));
        }
        return text;
    }
    return DecodeWindows1252(bytes);
}

// The file's sections as the suite's programs see them. Lines before the first
// section header hold no keys; the first occurrence of a section and of a key
// within it wins. A line without "=" is a key without a value: it reads as
// missing, yet it still hides a later line with the same key. Comment lines
// (";") need no rule of their own: their names never match a key.
//
// Only the sections in `wanted` (as name keys) are kept: a file shared with
// other programs may hold thousands of sections the console never reads.
class ProfileText {
public:
    ProfileText(const QByteArray &bytes, const QSet<QString> &wanted) : wanted_(wanted)
    {
        if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            const QString text = decodeProfileBytes(bytes);
            forEachLine(QStringView(text), [this](QStringView raw) {
                if (!outside() || raw.contains(u'['))
                    takeLine(raw);
            });
            return;
        }
        // The ANSI code page keeps every ASCII byte as its character, line
        // ends and brackets included: the lines are found in the bytes, and
        // only those that may matter are decoded.
        forEachLine(QByteArrayView(bytes), [this](QByteArrayView raw) {
            if (!outside() || raw.contains('['))
                takeLine(DecodeWindows1252(QByteArray::fromRawData(raw.data(), raw.size())));
        });
    }

    // The value of section/key, or `missing` when the file lacks it or holds
    // the key without "=". One pair of enclosing quotes (the same character
    // first and last) is removed.
    QString value(const QString &section, const QString &key, const QString &missing) const
    {
        const auto s = sections_.constFind(nameKey(section));
        if (s == sections_.cend())
            return missing;
        const auto k = s->constFind(nameKey(key));
        if (k == s->cend() || !k->has_value())
            return missing;
        return unquoted(**k);
    }

    static QString unquoted(const QString &value)
    {
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            return value.mid(1, value.size() - 2);
        return value;
    }

private:
    using Section = QHash<QString, std::optional<QString>>;

    // Calls `take` with every line of `text` (without its line end).
    template <typename View, typename Take> static void forEachLine(View text, Take take)
    {
        qsizetype pos = 0;
        const qsizetype size = text.size();
        while (pos < size) {
            qsizetype end = pos;
            while (end < size && text[end] != '\n' && text[end] != '\r')
                ++end;
            take(text.sliced(pos, end - pos));
            pos = end + 1;
        }
    }
    // Outside a kept section only a header matters, and a header has a "[".
    bool outside() const { return !current_ || skipping_; }

    void takeLine(QStringView raw)
    {
        const QString line = profileTrimmed(raw);
        if (line.isEmpty())
            return;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0) {
                const QString name = nameKey(QStringView(line).sliced(1, close - 1));
                skipping_ = !wanted_.contains(name) || sections_.contains(name);
                current_ = skipping_ ? nullptr : &sections_[name];
                return;
            }
            // "[Name" without its bracket is no header: the line belongs
            // to the section before it.
        }
        if (outside())
            return;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = nameKey(QStringView(line).left(eq < 0 ? line.size() : eq));
        if (current_->contains(key))
            return;
        if (eq < 0)
            current_->insert(key, std::nullopt);
        else
            current_->insert(key, cutAtNul(profileTrimmed(QStringView(line).sliced(eq + 1))));
    }

    const QSet<QString> &wanted_;
    QHash<QString, Section> sections_;
    Section *current_ = nullptr;
    bool skipping_ = false;
};

// The sections the record is read from, as name keys.
const QSet<QString> &recordSections()
{
    static const QSet<QString> sections = [] {
        QSet<QString> names;
        for (const KeyDef &k : KeyTable)
            names.insert(nameKey(QString::fromLatin1(k.section)));
        return names;
    }();
    return sections;
}

void applyProfile(const ProfileText &profile, WorkstationSettings &record)
{
    for (const KeyDef &k : KeyTable) {
        if (!k.field)
            continue;
        record.*(k.field) = profile.value(QLatin1String(k.section), QLatin1String(k.key), QLatin1String(k.missing));
    }

    if (TrimBlanks(record.CommonSvrCat) == u"ALL")
        record.CommonSvrCat.clear();
    if (TrimBlanks(record.TillConnector).isEmpty())
        record.TillConnector = record.DefConnector;
    if (TrimBlanks(record.LocalConnector).isEmpty())
        record.LocalConnector = record.DefConnector;
    if (TrimBlanks(record.CommonConnector).isEmpty())
        record.CommonConnector = record.DefConnector;
}


// The settings file's bytes. Only a regular file is read: a FIFO or a device
// under the settings file's name would block the console or feed it endless
// data, so it is refused before it is opened and again once it is (in case
// the name was swapped in between).
QByteArray readSettingsBytes(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const auto cannotRead = [&path](int error) {
        return SettingsFileError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(QDir::toNativeSeparators(path), systemText(error)));
    };
    const auto notAFile = [&path] {
        return SettingsFileError(QStringLiteral("Cannot read file \"%1\". It is not a regular file.")
                                     .arg(QDir::toNativeSeparators(path)));
    };
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        throw cannotRead(errno);
    if (!S_ISREG(st.st_mode))
        throw notAFile();
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw cannotRead(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        throw cannotRead(errno);
    if (!S_ISREG(st.st_mode))
        throw notAFile();

    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw cannotRead(errno);
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

enum class ReadResult { NoProgramFiles, NoFolder, NoFile, Read };

ReadResult readInto(const QString &driveCRoot, WorkstationSettings &record)
{
    const QString root = ProgramFilesRoot(driveCRoot);
    if (TrimBlanks(root).isEmpty())
        return ReadResult::NoProgramFiles;
    if (!isDir(root + QLatin1String(SettingsSubFolder)))
        return ReadResult::NoFolder;
    const QString folder = SettingsFolderPath(driveCRoot);
    if (!isDir(folder))
        return ReadResult::NoFolder;
    const QString path = SettingsFilePath(driveCRoot);
    const QFileInfo info(path);
    if (!info.exists()) {
        // A settings folder this account may not search (one outside its
        // group) hides whether the file is there: that is reported as the
        // file that cannot be read, not as a missing one.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == EACCES)
            readSettingsBytes(path);
        return ReadResult::NoFile;
    }
    if (info.isDir())
        return ReadResult::NoFile;

    // A file that is there but cannot be read is reported rather than taken
    // as "every key missing": that would put defaults on the page, and the
    // next Save would store them over the real settings.
    applyProfile(ProfileText(readSettingsBytes(path), recordSections()), record);
    return ReadResult::Read;
}

// ---- writer ----

struct Entry {
    const char *section;
    const char *key; // null for a section header or a separator
    QString value;
};

QString fieldName(const Entry &e)
{
    return QStringLiteral("[%1] %2").arg(QLatin1String(e.section), QLatin1String(e.key));
}

QList<Entry> fileEntries(const SettingsPage &p, const WorkstationSettings &r)
{
    auto trimmed = [](const QString &v) { return TrimBlanks(v); };
    const QString separator = QStringLiteral(" ");
    return {
        {"System", nullptr, QStringLiteral("[System]")},
        {"System", "Format", p.sFormat},
        {"Common", nullptr, QStringLiteral("[Common]")},
        {"Common", "Connector", p.sCmnConnector},
        {"Common", "Host", p.edCommonHost},
        {"Common", "User", p.edCommonUser},
        {"Common", "Pswd", p.edCommonPswd},
        {"Common", "DBName", p.edCommonDBName},
        {"Common", "SvrCat", TextBefore(p.cmbServerCategory, u'-', QStringLiteral("Y"))},
        {"Common", nullptr, separator},
        {"Local", nullptr, QStringLiteral("[Local]")},
        {"Local", "Connector", p.sLocConnector},
        {"Local", "Host", p.edLocHost},
        {"Local", "User", p.edLocUser},
        {"Local", "Pswd", p.edLocPswd},
        {"Local", "DBName", p.edLocDBName},
        {"Local", "StandAloneTill", p.sStandAlone},
        {"Local", nullptr, separator},
        {"Till", nullptr, QStringLiteral("[Till]")},
        {"Till", "Connector", p.sQVXConnector},
        {"Till", "Host", p.edTillHost},
        {"Till", "User", p.edTillUser},
        {"Till", "Pswd", p.edTillPswd},
        {"Till", "DBName", p.sTillDBName},
        {"Till", "Company", trimmed(p.edCO)},
        {"Till", "Branch", trimmed(p.edBranch)},
        {"Till", "AllowDBConnect", trimmed(p.sAllowDBConnect)},
        {"Till", "FixIP", p.sFixIP},
        {"Till", "Kestrix", trimmed(p.edKestrix)},
        {"Till", "PoleAttached", trimmed(r.PoleAttached)},
        {"Till", "PolePort", trimmed(r.PolePort)},
        {"Till", "PoleBaudRate", trimmed(r.PoleBaudRate)},
        {"Till", "PoleByteSize", trimmed(r.PoleByteSize)},
        {"Till", "PoleStopBits", trimmed(r.PoleStopBits)},
        {"Till", "PoleParity", trimmed(r.PoleParity)},
        {"Till", "ScaleAttached", trimmed(r.ScaleAttached)},
        {"Till", "ScalePort", trimmed(r.ScalePort)},
        {"Till", "ScaleBaudRate", trimmed(r.ScaleBaudRate)},
        {"Till", "ScaleDataBits", trimmed(r.ScaleDataBits)},
        {"Till", "ScaleStopBits", trimmed(r.ScaleStopBits)},
        {"Till", "ScaleParity", trimmed(r.ScaleParity)},
        {"Till", "ScaleMachine", trimmed(r.ScaleMachine)},
        {"Till", "SignPad", trimmed(r.SignPad)},
        {"Till", "SignPadType", trimmed(r.SignPadType)},
        {"Till", "TillLoginWH", trimmed(r.TillLoginWH)},
        {"Till", "CardDeviceType", trimmed(r.CardDeviceType)},
        {"Till", "CardDeviceID", trimmed(r.CardDeviceID)},
        {"Till", "AltPrinter1", trimmed(r.AltPrinter1)},
        {"Till", "AltPrinter2", trimmed(r.AltPrinter2)},
        {"Till", "AltPrinter3", trimmed(r.AltPrinter3)},
        {"Till", nullptr, separator},
        {"HelpDevice", nullptr, QStringLiteral("[HelpDevice]")},
        {"HelpDevice", "DeviceActive", r.DeviceActive},
        {"HelpDevice", "DeviceIni", r.DeviceIni},
        {"HelpDevice", "DeviceUseCP", r.DeviceUseCP},
        {"HelpDevice", "DeviceCP", r.DeviceCP},
        {"HelpDevice", "DeviceUseIP", r.DeviceUseIP},
        {"HelpDevice", "DeviceIPAddr", r.DeviceIPAddr},
        {"HelpDevice", "DeviceIPPort", r.DeviceIPPort},
        {"HelpDevice", "RevmaxActive", r.RevmaxActive},
        {"HelpDevice", "RevmaxURL", r.RevmaxURL},
        {"HelpDevice", "BDActive", r.BDActive},
        {"HelpDevice", "BDDeviceCode", r.BDDeviceCode},
        {"HelpDevice", "BDDeviceName", r.BDDeviceName},
        {"HelpDevice", nullptr, separator},
    };
}

QString lineOf(const Entry &e)
{
    return e.key ? QLatin1String(e.key) + u'=' + e.value : e.value;
}

// Refuses a value that the file cannot carry as it stands: the suite would
// read something else back, so storing it would silently lose the setting.
void checkStorable(const Entry &e)
{
    const QString &v = e.value;
    if (v.contains(u'\r') || v.contains(u'\n'))
        throw SettingsFileError(
            QStringLiteral("The value of %1 cannot be stored in the settings file: it contains a line break.")
                .arg(fieldName(e)));
    // The suite's programs stop reading a value at a NUL character.
    if (v.contains(QChar(u'\0')))
        throw SettingsFileError(
            QStringLiteral("The value of %1 cannot be stored in the settings file: it contains a NUL character.")
                .arg(fieldName(e)));

    // Only a character with its own byte is stored; a look-alike stand-in
    // would read back as a different value.
    bool lossless = false;
    EncodeWindows1252(v, &lossless);
    if (!lossless)
        throw SettingsFileError(QStringLiteral("The value of %1 cannot be stored in the settings file: it contains "
                                               "characters that the Windows-1252 code page cannot represent.")
                                    .arg(fieldName(e)));

    // The suite's programs drop one pair of enclosing quotes from a value, so
    // a value such as "abc" (quotes included) would come back as abc.
    const QString seen = profileTrimmed(v);
    if (ProfileText::unquoted(seen) != seen)
        throw SettingsFileError(QStringLiteral("The value of %1 cannot be stored in the settings file: it begins and "
                                               "ends with the same quote character, which the QUORVEX programs "
                                               "remove when they read the file.")
                                    .arg(fieldName(e)));
}

// Replaces the settings file without ever leaving it missing or half-written.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    const ReplaceResult result = ReplaceFileContents(path, bytes, mode_t(NewSettingsFileMode));
    if (result)
        return;
    const QString what = result.failedAt == ReplaceStage::Write ? QStringLiteral("Cannot write file")
                                                                : QStringLiteral("Cannot create file");
    throw SettingsFileError(
        QStringLiteral("%1 \"%2\". %3").arg(what, QDir::toNativeSeparators(path), systemText(result.error)));
}

void systemError(const QString &message)
{
    ShowSystemError(QStringLiteral("999999"), message, QStringLiteral("QMR000"), QStringLiteral("WriteRegistry"));
}

} // namespace

SettingsFileError::SettingsFileError(const QString &text)
    : std::runtime_error(text.toStdString()), text_(text)
{
}

QString ProgramFilesRoot(const QString &driveCRoot)
{
    // No drive C at all is treated like a drive C without Program Files,
    // rather than looking at the root of this machine.
    if (TrimBlanks(driveCRoot).isEmpty())
        return {};
    QString root;
    const QString plain = driveCRoot + QStringLiteral("/Program Files");
    if (isDir(plain))
        root = plain;
    const QString x86 = driveCRoot + QStringLiteral("/Program Files (x86)");
    if (isDir(x86))
        root = x86;
    return root;
}

QString SettingsFolderPath(const QString &driveCRoot)
{
    const QString root = ProgramFilesRoot(driveCRoot);
    if (root.isEmpty())
        return {};
    return root + QLatin1String(SettingsSubFolder) + QLatin1String(SettingsFolderName);
}

QString SettingsFilePath(const QString &driveCRoot)
{
    const QString folder = SettingsFolderPath(driveCRoot);
    if (folder.isEmpty())
        return {};
    return folder + QLatin1String(SettingsFileName);
}

bool ReadSettingsFile(const QString &driveCRoot, WorkstationSettings &record)
{
    return readInto(driveCRoot, record) == ReadResult::Read;
}

void ReadSettingsBytes(const QByteArray &bytes, WorkstationSettings &record)
{
    applyProfile(ProfileText(bytes, recordSections()), record);
}

bool ReadSettingsFile()
{
    AppContext &app = ctx();
    return ReadSettingsFile(app.platform.driveCRoot(), app.settings);
}

QStringList SettingsFileLines(const SettingsPage &page, const WorkstationSettings &record)
{
    QStringList lines;
    for (const Entry &e : fileEntries(page, record))
        lines.append(lineOf(e));
    return lines;
}

bool WriteRegistry(const QString &driveCRoot, const SettingsPage &page, const WorkstationSettings &record)
{
    // Every value is checked before anything on disk is touched.
    const QList<Entry> entries = fileEntries(page, record);
    QString text;
    for (const Entry &e : entries) {
        if (e.key)
            checkStorable(e);
        text += lineOf(e);
        text += QLatin1String("\r\n");
    }
    bool lossless = false;
    const QByteArray bytes = EncodeWindows1252(text, &lossless);
    if (!lossless)
        throw SettingsFileError(QStringLiteral("The settings file cannot be encoded in the Windows-1252 code page."));

    const QString root = ProgramFilesRoot(driveCRoot);
    if (TrimBlanks(root).isEmpty()) {
        systemError(QStringLiteral("Windows Folders NOT Set"));
        return false;
    }
    // The folder and file derive from the root found once (each lookup of the
    // root asks the disk again).
    const QString folder = root + QLatin1String(SettingsSubFolder) + QLatin1String(SettingsFolderName);
    if (!isDir(folder)) {
        // Only the last level is made; a missing "Common Files\Microsoft Shared"
        // is the installation's fault and is reported as such.
        QDir().mkdir(folder);
        if (!isDir(folder)) {
            systemError(QStringLiteral("Setup File Creation Path Error : $0000FFFFF"));
            return false;
        }
    }
    replaceFile(folder + QLatin1String(SettingsFileName), bytes);
    return true;
}

bool WriteRegistry(const SettingsPage &page)
{
    AppContext &app = ctx();
    return WriteRegistry(app.platform.driveCRoot(), page, app.settings);
}

int PrintSettings(QTextStream &out, const QString &driveCRoot)
{
    WorkstationSettings record;
    // The connector fallback InitGlobals would have set.
    record.DefConnector = QStringLiteral("SQLOLEDB.1");
    ReadResult result;
    try {
        result = readInto(driveCRoot, record);
    } catch (const SettingsFileError &e) {
        out << e.text() << Qt::endl;
        return 1;
    }
    switch (result) {
    case ReadResult::NoProgramFiles:
        out << QStringLiteral("No settings file found: neither \"%1\" nor \"%2\" exists.")
                   .arg(driveCRoot + QStringLiteral("/Program Files"), driveCRoot + QStringLiteral("/Program Files (x86)"))
            << Qt::endl;
        return 1;
    case ReadResult::NoFolder:
    case ReadResult::NoFile:
        out << QStringLiteral("No settings file found: \"%1\" does not exist.").arg(SettingsFilePath(driveCRoot))
            << Qt::endl;
        return 1;
    case ReadResult::Read:
        break;
    }
    for (const KeyDef &k : KeyTable) {
        if (!k.field)
            continue;
        const QString value = record.*(k.field);
        out << QLatin1String(k.section) << u'.' << TrimBlanks(QLatin1String(k.key)) << u'='
            << (k.password && !value.isEmpty() ? QStringLiteral("****") : value) << u'\n';
    }
    out.flush();
    return 0;
}

int PrintSettings(QTextStream &out)
{
    return PrintSettings(out, ctx().platform.driveCRoot());
}

} // namespace qmr
