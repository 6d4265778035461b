#include "fleet/PageFile.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "fleet/TimedInput.h"
#include "registration/PageLists.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qmr {

namespace {

using Field = QString WorkstationSettings::*;

struct Key {
    const char *section;
    const char *key;
    Field field; // nullptr: the settings file has the key, the record does not keep it
};

// The settings file's key table, in the reader's order.
const Key Keys[] = {
    {"System", "Format", nullptr},
    {"Common", "Connector", &WorkstationSettings::CommonConnector},
    {"Common", "Host", &WorkstationSettings::CommonHost},
    {"Common", "User", &WorkstationSettings::CommonUser},
    {"Common", "Pswd", &WorkstationSettings::CommonPswd},
    {"Common", "DBName", &WorkstationSettings::CommonDBName},
    {"Common", "OnAzure", nullptr},
    {"Common", "SvrCat", &WorkstationSettings::CommonSvrCat},
    {"Local", "Connector", &WorkstationSettings::LocalConnector},
    {"Local", "Host", &WorkstationSettings::LocalHost},
    {"Local", "User", &WorkstationSettings::LocalUser},
    {"Local", "Pswd", &WorkstationSettings::LocalPswd},
    {"Local", "DBName", &WorkstationSettings::LocalDBName},
    {"Local", "StandAloneTill", &WorkstationSettings::LocalStandAloneTill},
    {"Local", "OnAzure", nullptr},
    {"Till", "Connector", &WorkstationSettings::TillConnector},
    {"Till", "Host", &WorkstationSettings::TillHost},
    {"Till", "User", &WorkstationSettings::TillUser},
    {"Till", "Pswd", &WorkstationSettings::TillPswd},
    {"Till", "DBName", &WorkstationSettings::TillDBName},
    {"Till", "AllowDBConnect", &WorkstationSettings::TillAllowDBConnect},
    {"Till", "OnAzure", nullptr},
    {"Till", "Company", &WorkstationSettings::TillCO},
    {"Till", "Branch", &WorkstationSettings::TillBranch},
    {"Till", "FixIP", nullptr},
    {"Till", "Kestrix", &WorkstationSettings::TillKestrix},
    {"Till", "ScaleAttached", &WorkstationSettings::ScaleAttached},
    {"Till", "ScalePort", &WorkstationSettings::ScalePort},
    {"Till", "ScaleBaudRate", &WorkstationSettings::ScaleBaudRate},
    {"Till", "ScaleDataBits", &WorkstationSettings::ScaleDataBits},
    {"Till", "ScaleStopBits", &WorkstationSettings::ScaleStopBits},
    {"Till", "ScaleParity", &WorkstationSettings::ScaleParity},
    {"Till", "ScaleMachine", &WorkstationSettings::ScaleMachine},
    {"Till", "SignPad", &WorkstationSettings::SignPad},
    {"Till", "SignPadType", &WorkstationSettings::SignPadType},
    {"Till", "TillLoginWH", &WorkstationSettings::TillLoginWH},
    {"Till", "CardDeviceType", &WorkstationSettings::CardDeviceType},
    {"Till", "CardDeviceID", &WorkstationSettings::CardDeviceID},
    {"Till", "AltPrinter1", &WorkstationSettings::AltPrinter1},
    {"Till", "AltPrinter2", &WorkstationSettings::AltPrinter2},
    {"Till", "AltPrinter3", &WorkstationSettings::AltPrinter3},
    {"Till", "PoleAttached", &WorkstationSettings::PoleAttached},
    {"Till", "PolePort", &WorkstationSettings::PolePort},
    {"Till", "PoleBaudRate", &WorkstationSettings::PoleBaudRate},
    {"Till", "PoleByteSize", &WorkstationSettings::PoleByteSize},
    {"Till", "PoleStopBits", &WorkstationSettings::PoleStopBits},
    {"Till", "PoleParity", &WorkstationSettings::PoleParity},
    {"HelpDevice", "DeviceActive", &WorkstationSettings::DeviceActive},
    {"HelpDevice", "DeviceIni", &WorkstationSettings::DeviceIni},
    {"HelpDevice", "DeviceUseCP", &WorkstationSettings::DeviceUseCP},
    {"HelpDevice", "DeviceCP", &WorkstationSettings::DeviceCP},
    {"HelpDevice", "DeviceUseIP", &WorkstationSettings::DeviceUseIP},
    {"HelpDevice", "DeviceIPAddr", &WorkstationSettings::DeviceIPAddr},
    {"HelpDevice", "DeviceIPPort", &WorkstationSettings::DeviceIPPort},
    {"HelpDevice", "RevmaxActive", &WorkstationSettings::RevmaxActive},
    {"HelpDevice", "RevmaxURL", &WorkstationSettings::RevmaxURL},
    {"HelpDevice", "BDActive", &WorkstationSettings::BDActive},
    {"HelpDevice", "BDDeviceCode", &WorkstationSettings::BDDeviceCode},
    {"HelpDevice", "BDDeviceName", &WorkstationSettings::BDDeviceName},
    {ConsoleSection, RegisterSslKey, nullptr},
};

bool isPassword(const Key &k)
{
    return qstrcmp(k.key, "Pswd") == 0;
}

// The key as the file spells it; nullptr when the file has no such key.
// Matching ignores letter case and surrounding blanks, as the reader's does.
const Key *findKey(const QString &section, const QString &key)
{
    const QString s = TrimBlanks(section);
    const QString k = TrimBlanks(key);
    for (const Key &entry : Keys) {
        if (s.compare(QLatin1String(entry.section), Qt::CaseInsensitive) == 0
            && k.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

bool knownSection(const QString &section)
{
    for (const Key &entry : Keys)
        if (TrimBlanks(section).compare(QLatin1String(entry.section), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first C0 control character of `text` other than TAB (a line end
// included), or U+FFFF when there is none. The settings file keeps none: the
// suite's programs stop a value at a NUL, drop some around it and keep others,
// so what a till reads back would not be what the page said.
char16_t firstControl(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\t')
            return c.unicode();
    return 0xFFFF;
}

bool holdsControl(QStringView text)
{
    return firstControl(text) != 0xFFFF;
}

QString controlName(char16_t c)
{
    if (c == 0)
        return QStringLiteral("a NUL character");
    if (c == u'\r' || c == u'\n')
        return QStringLiteral("a line break");
    return QStringLiteral("the control character U+") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
}

// Input quoted in a message: control characters shown as \xNN (a NUL would
// end the message on a terminal, a line break would split it), and no more
// than 80 characters of it, so a page of one enormous key does not flood the
// log it is reported to.
QString shown(QStringView text)
{
    constexpr qsizetype MaxShown = 80;
    qsizetype n = qMin(text.size(), MaxShown);
    if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    QString out;
    for (const QChar c : text.first(n)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    if (n < text.size())
        out += QChar(0x2026);
    return out;
}

void store(PageValues &page, const QString &name, const QString &section, const QString &key, QString value,
           const QString &where, bool trim)
{
    for (const QString *label : {&section, &key})
        if (holdsControl(*label))
            throw PageFileError(QStringLiteral("%1%2: the name \"%3\" holds %4")
                                    .arg(name, where, shown(*label), controlName(firstControl(*label))));
    const Key *k = findKey(section, key);
    if (!k) {
        if (!knownSection(section))
            throw PageFileError(QStringLiteral("%1%2: unknown section [%3]").arg(name, where, shown(section)));
        throw PageFileError(QStringLiteral("%1%2: the settings file has no key %3 in [%4]")
                                .arg(name, where, shown(key), shown(section)));
    }
    if (holdsControl(value))
        throw PageFileError(
            QStringLiteral("%1%2: the value of %3.%4 holds %5")
                .arg(name, where, QLatin1String(k->section), QLatin1String(k->key), controlName(firstControl(value))));
    // Values lose their surrounding blanks, as the reader takes them.
    if (trim)
        value = TrimBlanks(value);
    QMap<QString, QString> &keys = page.sections[QLatin1String(k->section)];
    const QString spelt = QLatin1String(k->key);
    if (keys.contains(spelt))
        throw PageFileError(
            QStringLiteral("%1%2: %3.%4 is given twice").arg(name, where, QLatin1String(k->section), spelt));
    keys.insert(spelt, value);
}

// A page is usually written by a template engine (UTF-8) or copied from a
// till (Windows-1252): a byte-order mark decides, then valid UTF-8, then the
// till's code page.
QString decodePage(const QByteArray &bytes, const QString &name)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    // Every page starts with plain ASCII ("[", "{", ";" or a blank), which
    // UTF-16 spells with a zero byte beside each character. Without its mark
    // neither the settings reader nor this one can know the byte order, and
    // read as bytes it would be a line of NULs.
    if (bytes.size() >= 4) {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
        if ((b[0] && !b[1] && b[2] && !b[3]) || (!b[0] && b[1] && !b[2] && b[3]))
            throw PageFileError(QStringLiteral("%1: UTF-16 text without a byte-order mark; save the page as UTF-8, or "
                                               "as UTF-16 with its byte-order mark")
                                    .arg(name));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(bytes);
}

PageValues parseProfile(const QString &text, const QString &name)
{
    PageValues page;
    QString section;
    int number = 0;
    qsizetype pos = 0;
    for (;;) {
        // A CR, an LF or a CR LF ends a line, as in the settings reader.
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString line = text.mid(pos, end - pos);
        ++number;
        const QString where = QStringLiteral(" line %1").arg(number);

        const qsizetype eq = line.indexOf(u'=');
        const QStringView head = eq < 0 ? QStringView(line) : QStringView(line).first(eq);
        if (holdsControl(head))
            throw PageFileError(QStringLiteral("%1%2 holds %3, which no settings page holds")
                                    .arg(name, where, controlName(firstControl(head))));
        const QString trimmed = TrimBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
            // Nothing to read.
        } else if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']'))
                throw PageFileError(
                    QStringLiteral("%1%2: a section line must end in \"]\": \"%3\"").arg(name, where, shown(trimmed)));
            section = TrimBlanks(trimmed.mid(1, trimmed.size() - 2));
            if (!knownSection(section))
                throw PageFileError(QStringLiteral("%1%2: unknown section [%3]").arg(name, where, shown(section)));
        } else if (eq < 0) {
            throw PageFileError(QStringLiteral("%1%2: expected Key=value: \"%3\"").arg(name, where, shown(trimmed)));
        } else if (section.isEmpty()) {
            throw PageFileError(QStringLiteral("%1%2: a key before the first section").arg(name, where));
        } else {
            store(page, name, section, line.left(eq), line.mid(eq + 1), where, true);
        }

        if (end == text.size())
            break;
        pos = end + 1;
        if (text.at(end) == u'\r' && pos < text.size() && text.at(pos) == u'\n')
            ++pos;
    }
    return page;
}

// `text` after its leading blanks and line ends.
QStringView skipBlanks(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && QStringView(u" \t\r\n").contains(text.at(first)))
        ++first;
    return text.sliced(first);
}

QString jsonKind(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    default:
        break;
    }
    return QStringLiteral("an object");
}

// Where a JSON parse failed, as an editor shows it.
QString jsonPlace(const QByteArray &bytes, int offset)
{
    const QByteArray before = bytes.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2").arg(before.count('\n') + 1).arg(offset - lineStart + 1);
}

PageValues parseJson(const QByteArray &bytes, const QString &name)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw PageFileError(QStringLiteral("%1: not a JSON object (%2 at %3)")
                                .arg(name, error.errorString(), jsonPlace(bytes, error.offset)));
    QJsonObject root = doc.object();
    // --print-settings --json wraps the sections in "settings"; a page may
    // also give the sections at the top.
    if (root.contains(QStringLiteral("settings"))) {
        const QJsonValue settings = root.value(QStringLiteral("settings"));
        if (!settings.isObject())
            throw PageFileError(
                QStringLiteral("%1: \"settings\" must be an object of sections, not %2").arg(name, jsonKind(settings)));
        root = settings.toObject();
    }
    PageValues page;
    for (auto s = root.begin(); s != root.end(); ++s) {
        if (s.key() == u"settingsFile" || s.key() == u"error")
            continue;
        if (!s.value().isObject())
            throw PageFileError(QStringLiteral("%1: \"%2\" must be an object of keys, not %3")
                                    .arg(name, shown(s.key()), jsonKind(s.value())));
        const QJsonObject keys = s.value().toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k) {
            if (!k.value().isString())
                throw PageFileError(QStringLiteral("%1: %2.%3 must be a string, as every value of the file is")
                                        .arg(name, shown(s.key()), shown(k.key())));
            // Every message names the key, which is where a JSON page goes wrong.
            store(page, name, s.key(), k.key(), k.value().toString(), QString(), false);
        }
    }
    return page;
}

// The page's bytes, read to their end within the input time limit, whatever
// the file is: a regular file, a pipe, a FIFO whose writer may never come, a
// terminal. No more than PageSizeLimit bytes are taken: a larger page is
// refused, not cut, so that no first part of one is ever applied.
QByteArray readPageBytes(const QString &path, const QString &name)
{
    const bool standardInput = path == QLatin1String(StandardInputPage);
    int fd = STDIN_FILENO;
    if (!standardInput) {
        // Non-blocking: opening a FIFO otherwise waits, without a limit, for a writer.
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            throw PageFileError(
                QStringLiteral("%1: cannot be read (%2)").arg(name, QString::fromLocal8Bit(std::strerror(errno))),
                PageFileError::Unread);
    }
    struct Closer {
        int fd;
        bool own;
        ~Closer()
        {
            if (own)
                ::close(fd);
        }
    } closer{fd, !standardInput};

    const QDeadlineTimer deadline(InputTimeLimitMs());
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const InputWait wait = WaitForInput(fd, deadline);
        if (wait == InputWait::TimedOut)
            throw PageFileError(
                QStringLiteral("%1: the page did not come to its end within %2 (a FIFO or pipe whose writer never "
                               "came or never finished); nothing was written")
                    .arg(name, InputTimeLimitText()),
                PageFileError::Unread);
        ssize_t n = -1;
        if (wait == InputWait::Ready) {
            const qsizetype room = PageSizeLimit + 1 - bytes.size();
            n = ::read(fd, buffer, size_t(qMin<qsizetype>(room, qsizetype(sizeof buffer))));
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            throw PageFileError(
                QStringLiteral("%1: cannot be read (%2)").arg(name, QString::fromLocal8Bit(std::strerror(errno))),
                PageFileError::Unread);
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
        if (bytes.size() > PageSizeLimit)
            break;
    }
    // An endless stream of zeros (/dev/zero) or a binary file is no page at
    // all; say so rather than that it is long.
    if (bytes.left(4096).contains('\0'))
        throw PageFileError(QStringLiteral("%1: not text (it holds NUL bytes)").arg(name));
    throw PageFileError(
        QStringLiteral("%1: larger than %2 MiB, too large for a settings page").arg(name).arg(PageSizeLimit >> 20));
}

} // namespace

PageFileError::PageFileError(const QString &text, Kind kind)
    : std::runtime_error(text.toStdString()), text_(text), kind_(kind)
{}

bool PageValues::has(const QString &section, const QString &key) const
{
    const auto s = sections.constFind(section);
    return s != sections.cend() && s->contains(key);
}

QString PageValues::value(const QString &section, const QString &key) const
{
    return sections.value(section).value(key);
}

int PageValues::count() const
{
    int n = 0;
    for (const auto &keys : sections)
        n += int(keys.size());
    return n;
}

PageValues ParsePage(const QByteArray &bytes, const QString &name)
{
    const QString text = decodePage(bytes, name);
    const QStringView start = skipBlanks(text);
    if (start.isEmpty())
        throw PageFileError(QStringLiteral("%1: the page is empty").arg(name));
    PageValues page;
    if (start.startsWith(u'{')) {
        page = parseJson(text.toUtf8(), name);
    } else {
        // A JSON text that is not an object ([1,2], "x", 5) is no page either;
        // read as sections and keys it would only get a puzzling message. A
        // section line starts with "[" and a letter, which no JSON does.
        const QStringView bracketed = start.startsWith(u'[') ? skipBlanks(start.sliced(1)) : QStringView();
        const bool sectionLine = !bracketed.isEmpty() && bracketed.front().isLetter();
        if (!sectionLine && !start.isEmpty() && QStringView(u"[\"-0123456789tfn").contains(start.front())) {
            QJsonParseError error{};
            const QJsonArray wrapped = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error).array();
            if (error.error == QJsonParseError::NoError && wrapped.size() == 1)
                throw PageFileError(
                    QStringLiteral("%1: not a JSON object (it is %2)").arg(name, jsonKind(wrapped.first())));
        }
        page = parseProfile(text, name);
    }
    // A template that rendered nothing must not pass for a registration.
    if (page.count() == 0)
        throw PageFileError(QStringLiteral("%1: the page gives no setting").arg(name));
    return page;
}

PageValues ReadPageFile(const QString &path)
{
    const QString name = path == QLatin1String(StandardInputPage) ? QStringLiteral("standard input") : path;
    return ParsePage(readPageBytes(path, name), name);
}

QString ValueOutsideItsList(const PageValues &page, const QStringList &printers)
{
    // Mode 0 matches an entry's whole text, mode 1 its code (the part before
    // "-"), as the opening selects a stored value in each list.
    struct ListKey {
        const char *section;
        const char *key;
        const char *control;
        int mode;
    };
    static const ListKey ListKeys[] = {
        {"Till", "ScaleBaudRate", "cmbScaleBaudRate", 0},
        {"Till", "ScaleDataBits", "cmbScaleDataBits", 0},
        {"Till", "ScaleStopBits", "cmbScaleStopBits", 0},
        {"Till", "ScaleParity", "cmbScaleParity", 0},
        {"Till", "ScaleMachine", "cmbScaleMachine", 0},
        {"Till", "SignPadType", "cmbSignPadType", 0},
        {"Till", "CardDeviceType", nullptr, 0},
        {"Till", "AltPrinter1", nullptr, 0},
        {"Till", "AltPrinter2", nullptr, 0},
        {"Till", "AltPrinter3", nullptr, 0},
        {"Till", "PoleBaudRate", "cmbPoleBaudRate", 0},
        {"Till", "PoleByteSize", "cmbPoleByteSize", 0},
        {"Till", "PoleStopBits", "cmbPoleStopBits", 0},
        {"Till", "PoleParity", "cmbPoleParity", 0},
        {"HelpDevice", "BDDeviceCode", "cmbBDDevice", 1},
    };
    for (const ListKey &k : ListKeys) {
        const QString section = QLatin1String(k.section);
        const QString key = QLatin1String(k.key);
        if (!page.has(section, key))
            continue;
        const QString value = page.value(section, key);
        if (TrimBlanks(value).isEmpty())
            continue;
        QStringList entries;
        if (k.control)
            entries = DesignTimeEntries(QLatin1String(k.control));
        else if (key.startsWith(QLatin1String("AltPrinter")))
            entries = printers;
        if (!k.control && !key.startsWith(QLatin1String("AltPrinter"))) {
            // The card device's two options: "M" the MAC address, "S" a serial typed.
            entries = {QStringLiteral("M"), QStringLiteral("S")};
            if (entries.contains(value))
                continue;
        } else if (!ChosenEntry(entries, value, k.mode).isEmpty()) {
            continue;
        }
        QStringList allowed;
        for (const QString &e : entries)
            allowed.append(k.mode == 1 ? TrimBlanks(e.section(u'-', 0, 0)) : e);
        const QString offered = allowed.isEmpty() ? QStringLiteral("its list is empty (no printer is installed)")
                                                  : QStringLiteral("allowed: ") + allowed.join(QStringLiteral(", "));
        return QStringLiteral("%1.%2: \"%3\" is not an entry of its list; %4").arg(section, key, shown(value), offered);
    }
    return {};
}

void OverlayPage(const PageValues &page, WorkstationSettings &record)
{
    for (const Key &k : Keys) {
        if (!k.field || !page.has(QLatin1String(k.section), QLatin1String(k.key)))
            continue;
        const QString value = page.value(QLatin1String(k.section), QLatin1String(k.key));
        if (isPassword(k) && value == QLatin1String(HiddenPassword))
            continue;
        record.*k.field = value;
    }
}

} // namespace qmr
