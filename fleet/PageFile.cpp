#include "fleet/PageFile.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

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

void store(PageValues &page, const QString &name, const QString &section, const QString &key, const QString &value,
           const QString &where)
{
    const Key *k = findKey(section, key);
    if (!k) {
        if (!knownSection(section))
            throw PageFileError(QStringLiteral("%1%2: unknown section [%3]").arg(name, where, section));
        throw PageFileError(
            QStringLiteral("%1%2: the settings file has no key %3 in [%4]").arg(name, where, key, section));
    }
    if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0)))
        throw PageFileError(QStringLiteral("%1%2: the value of %3.%4 holds a line break")
                                .arg(name, where, QLatin1String(k->section), QLatin1String(k->key)));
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
QString decodePage(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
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
    for (const QString &raw : text.split(u'\n')) {
        ++number;
        QString line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = TrimBlanks(line);
        const QString where = QStringLiteral(" line %1").arg(number);
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']'))
                throw PageFileError(QStringLiteral("%1%2: a section line must end in \"]\"").arg(name, where));
            section = TrimBlanks(trimmed.mid(1, trimmed.size() - 2));
            if (!knownSection(section))
                throw PageFileError(QStringLiteral("%1%2: unknown section [%3]").arg(name, where, section));
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            throw PageFileError(QStringLiteral("%1%2: expected Key=value").arg(name, where));
        if (section.isEmpty())
            throw PageFileError(QStringLiteral("%1%2: a key before the first section").arg(name, where));
        // Values lose their surrounding blanks, as the reader takes them.
        store(page, name, section, line.left(eq), TrimBlanks(line.mid(eq + 1)), where);
    }
    return page;
}

PageValues parseJson(const QByteArray &bytes, const QString &name)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw PageFileError(
            QStringLiteral("%1: not a JSON object (%2 at offset %3)").arg(name, error.errorString()).arg(error.offset));
    QJsonObject root = doc.object();
    // --print-settings --json wraps the sections in "settings"; a page may
    // also give the sections at the top.
    if (root.contains(QStringLiteral("settings")))
        root = root.value(QStringLiteral("settings")).toObject();
    PageValues page;
    for (auto s = root.begin(); s != root.end(); ++s) {
        if (s.key() == u"settingsFile" || s.key() == u"error")
            continue;
        if (!s.value().isObject())
            throw PageFileError(QStringLiteral("%1: \"%2\" must be an object of keys").arg(name, s.key()));
        const QJsonObject keys = s.value().toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k) {
            if (!k.value().isString())
                throw PageFileError(QStringLiteral("%1: %2.%3 must be a string, as every value of the file is")
                                        .arg(name, s.key(), k.key()));
            store(page, name, s.key(), k.key(), k.value().toString(), QString());
        }
    }
    return page;
}

} // namespace

PageFileError::PageFileError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}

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
    const QString text = decodePage(bytes);
    if (TrimBlanks(text).startsWith(u'{'))
        return parseJson(text.toUtf8(), name);
    return parseProfile(text, name);
}

PageValues ReadPageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PageFileError(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    // A page is a few kilobytes; anything far larger is not one.
    const QByteArray bytes = file.read(1 << 20);
    if (!file.atEnd())
        throw PageFileError(QStringLiteral("%1: too large for a settings page").arg(path));
    return ParsePage(bytes, path);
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
