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
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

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

// The bytes that follow a UTF-8 lead byte for the profile API's decoder; 0
// for a byte that starts no sequence (C0, C1 and F5 to FF included).
int Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 3;
    return 0;
}

// One line of a UTF-8 file as the profile API decodes it: a malformed
// sequence becomes a single U+FFFD made of its lead byte and the continuation
// bytes taken before it went wrong (a sequence cut short by the line end is
// one U+FFFD, not one per byte); overlong forms, surrogates and values past
// U+10FFFF are malformed.
void DecodeUtf8AsProfile(const char *bytes, qsizetype size, std::u16string &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const auto *end = p + size;
    const auto next = [&p, end](unsigned &value) {
        if (p == end || (*p ^ 0x80u) >= 0x40u)
            return false;
        value = (value << 6) | (*p ^ 0x80u);
        return true;
    };
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            continue;
        }
        const int more = Utf8SequenceLength(lead);
        unsigned value = lead & (more == 1 ? 0x1Fu : more == 2 ? 0x0Fu : 0x07u);
        bool good = false;
        switch (more) {
        case 3:
            if (!next(value))
                break;
            ++p;
            if (value < 0x10)
                break;
            [[fallthrough]];
        case 2:
            if (!next(value))
                break;
            if (value >= (0x110000u >> 6))
                break;
            ++p;
            if (value < 0x20 || (value >= (0xD800u >> 6) && value <= (0xDFFFu >> 6)))
                break;
            [[fallthrough]];
        case 1:
            if (!next(value))
                break;
            ++p;
            good = value >= 0x80;
            break;
        default:
            break;
        }
        if (!good) {
            out.push_back(u'\uFFFD');
        } else if (value > 0xFFFF) {
            value -= 0x10000;
            out.push_back(char16_t(0xD800 | (value >> 10)));
            out.push_back(char16_t(0xDC00 | (value & 0x3FF)));
        } else {
            out.push_back(char16_t(value));
        }
    }
}

// Names are compared as the profile API compares them: trimmed, cut at a NUL,
// and letter case ignored for the ASCII letters only. The API folds no other
// letter, so "Hoſt" (long s) or a Kelvin sign in "Kestrix" names another key.
bool sameName(const char *want, qsizetype wantSize, const auto *p, qsizetype n)
{
    if (n != wantSize)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        auto c = p[i];
        if (c >= 'A' && c <= 'Z')
            c = decltype(c)(c + ('a' - 'A'));
        if (c != decltype(c)(static_cast<unsigned char>(want[i])))
            return false;
    }
    return true;
}

template <typename Ch> bool isBlankUnit(Ch c)
{
    const auto u = static_cast<std::make_unsigned_t<Ch>>(c);
    return (u >= 0x09 && u <= 0x0d) || u == 0x1a || u == 0x20;
}

template <typename Ch> qsizetype nulCut(const Ch *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == Ch(0))
            return i;
    }
    return n;
}

QString textOf(const char *p, qsizetype n)
{
    return DecodeWindows1252(QByteArray::fromRawData(p, n));
}

QString textOf(const char16_t *p, qsizetype n)
{
    return QString(reinterpret_cast<const QChar *>(p), n);
}

// What the reader looks for: the sections of the key table and, in each, the
// keys it reads, with their names as the comparison wants them (lower case).
struct WantedSection {
    QByteArray name;
    std::vector<std::pair<QByteArray, int>> keys; // name, row of the key table
    bool recorded = false; // one of its keys fills a field of the record
};

const std::vector<WantedSection> &wantedSections()
{
    static const std::vector<WantedSection> sections = [] {
        std::vector<WantedSection> list;
        for (int row = 0; row < int(std::size(KeyTable)); ++row) {
            const QByteArray section = QByteArray(KeyTable[row].section).toLower();
            auto s = std::find_if(list.begin(), list.end(), [&](const WantedSection &w) { return w.name == section; });
            if (s == list.end())
                s = list.insert(list.end(), WantedSection{section, {}});
            s->keys.emplace_back(QByteArray(KeyTable[row].key).trimmed().toLower(), row);
            s->recorded = s->recorded || KeyTable[row].field;
        }
        return list;
    }();
    return sections;
}

// The file as the suite's programs see it, taken line by line. Lines before
// the first section header hold no keys; the first occurrence of a section and
// of a key within it wins. A line without "=" is a key without a value: it
// reads as missing, yet it still hides a later line with the same key.
// Comment lines (";") need no rule of their own: their names never match a key.
//
// Only what the record is read from is kept: the value of each key of the key
// table (or that it appeared without a value), and which of its sections have
// been seen. A file shared with other programs may hold millions of keys the
// console never reads; they cost time, never memory.
class ProfileReader {
public:
    ProfileReader() : slots_(std::size(KeyTable)), seen_(wantedSections().size(), false) {}

    // One line, without its line end: bytes of the ANSI code page, or UTF-16 units.
    template <typename Ch> void line(const Ch *p, qsizetype n)
    {
        qsizetype first = 0;
        while (first < n && isBlankUnit(p[first]))
            ++first;
        while (n > first && isBlankUnit(p[n - 1]))
            --n;
        if (first == n)
            return;
        if (p[first] == Ch('[')) {
            qsizetype close = n - 1;
            while (close > first && p[close] != Ch(']'))
                --close;
            if (close > first) {
                enterSection(p + first + 1, close - first - 1);
                return;
            }
            // "[Name" without its bracket is no header: the line belongs
            // to the section before it.
        }
        // A byte-order mark inside a wide file is a character like any other
        // to the suite's programs: a header after it is no header to them.
        if constexpr (sizeof(Ch) == 2) {
            if (p[first] == Ch(0xFEFF))
                noteHiddenHeader(p + first, n - first);
        }
        if (current_ < 0)
            return;
        qsizetype eq = first;
        while (eq < n && p[eq] != Ch('='))
            ++eq;
        qsizetype keyEnd = eq;
        while (keyEnd > first && isBlankUnit(p[keyEnd - 1]))
            --keyEnd;
        const qsizetype keySize = nulCut(p + first, keyEnd - first);
        for (const auto &[name, row] : wantedSections()[size_t(current_)].keys) {
            if (!sameName(name.constData(), name.size(), p + first, keySize))
                continue;
            Slot &slot = slots_[size_t(row)];
            if (slot.state != Slot::Unseen)
                return;
            if (eq == n) {
                slot.state = Slot::NoValue;
                return;
            }
            qsizetype v = eq + 1;
            while (v < n && isBlankUnit(p[v]))
                ++v;
            slot.state = Slot::Value;
            slot.value = textOf(p + v, nulCut(p + v, n - v));
            return;
        }
    }

    // The value of the key table's row, or its default when the file lacks
    // the key or holds it without "=". One pair of enclosing quotes (the same
    // character first and last) is removed.
    QString value(int row) const
    {
        const Slot &slot = slots_[size_t(row)];
        if (slot.state != Slot::Value)
            return QLatin1String(KeyTable[row].missing);
        return unquoted(slot.value);
    }

    // Whether a line that begins with these units (bytes of the ANSI code page
    // or of UTF-8, or UTF-16 units) may still matter, whatever follows: a
    // header, or in a section the record reads a key line whose name may still
    // be one of the record's keys not seen yet. A very long line that cannot
    // matter is passed over rather than held.
    template <typename Ch> bool lineMayMatter(const Ch *p, qsizetype n) const
    {
        qsizetype first = 0;
        while (first < n && isBlankUnit(p[first]))
            ++first;
        if (first == n || p[first] == Ch('['))
            return true;
        // A byte-order mark (U+FEFF, or the first of its UTF-8 bytes) may hide a header.
        if (sizeof(Ch) == 2 ? p[first] == Ch(0xFEFF) : p[first] == Ch(0xEF))
            return true;
        if (current_ < 0)
            return false;
        qsizetype eq = first;
        while (eq < n && p[eq] != Ch('=') && p[eq] != Ch(0))
            ++eq;
        qsizetype keyEnd = eq;
        while (keyEnd > first && isBlankUnit(p[keyEnd - 1]))
            --keyEnd;
        for (const auto &[name, row] : wantedSections()[size_t(current_)].keys) {
            if (slots_[size_t(row)].state != Slot::Unseen)
                continue;
            if (eq < n ? sameName(name.constData(), name.size(), p + first, keyEnd - first)
                       : keyEnd - first <= name.size())
                return true;
        }
        return false;
    }

    // A section of the record that only appears behind a byte-order mark:
    // the suite's programs read the file without it, so the console would
    // show (and a Save would store) its defaults. Empty when there is none.
    // A section none of whose keys fills the record ([System]) loses nothing.
    QString lostSection() const
    {
        const auto &sections = wantedSections();
        for (size_t i = 0; i < sections.size(); ++i) {
            if (sections[i].recorded && hidden_.contains(int(i)) && !seen_[i])
                return sectionTitle(int(i));
        }
        return {};
    }

    static QString unquoted(const QString &value)
    {
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            return value.mid(1, value.size() - 2);
        return value;
    }

private:
    struct Slot {
        enum State : unsigned char { Unseen, NoValue, Value } state = Unseen;
        QString value;
    };

    static QString sectionTitle(int section)
    {
        const QByteArray &name = wantedSections()[size_t(section)].name;
        for (const KeyDef &k : KeyTable) {
            if (QByteArray(k.section).toLower() == name)
                return QLatin1String(k.section);
        }
        return QString::fromLatin1(name);
    }

    // The index of the wanted section a header names, or -1.
    template <typename Ch> static int sectionIndex(const Ch *p, qsizetype n)
    {
        qsizetype first = 0;
        while (first < n && isBlankUnit(p[first]))
            ++first;
        while (n > first && isBlankUnit(p[n - 1]))
            --n;
        const qsizetype size = nulCut(p + first, n - first);
        const auto &sections = wantedSections();
        for (size_t i = 0; i < sections.size(); ++i) {
            if (sameName(sections[i].name.constData(), sections[i].name.size(), p + first, size))
                return int(i);
        }
        return -1;
    }

    template <typename Ch> void enterSection(const Ch *p, qsizetype n)
    {
        const int index = sectionIndex(p, n);
        if (index >= 0 && !seen_[size_t(index)]) {
            seen_[size_t(index)] = true;
            current_ = index;
        } else {
            current_ = -1;
        }
    }

    template <typename Ch> void noteHiddenHeader(const Ch *p, qsizetype n)
    {
        qsizetype first = 0;
        while (first < n && (p[first] == Ch(0xFEFF) || isBlankUnit(p[first])))
            ++first;
        if (first == n || p[first] != Ch('['))
            return;
        qsizetype close = n - 1;
        while (close > first && p[close] != Ch(']'))
            --close;
        if (close <= first)
            return;
        const int index = sectionIndex(p + first + 1, close - first - 1);
        if (index >= 0)
            hidden_.insert(index);
    }

    std::vector<Slot> slots_;
    std::vector<bool> seen_;
    QSet<int> hidden_;
    int current_ = -1; // the wanted section being read, -1 outside them
};

// The settings file's bytes, fed in pieces of any size, split into lines as
// the profile API decodes the file: a UTF-8 byte-order mark makes it UTF-8, a
// UTF-16 one (either byte order) makes it UTF-16, and anything else is the
// ANSI code page, where every byte is a character. Only the line being read
// is held, and each byte is looked at a bounded number of times, so that
// reading takes time in proportion to the file's size whatever its lines are
// like. Where the pieces begin and end never changes what the reader sees.
class ProfileStream {
public:
    explicit ProfileStream(ProfileReader &reader, qsizetype longLine = SettingsReadPieces().longLine)
        : reader_(reader), longLine_(qMax<qsizetype>(1, longLine)), checkAt_(longLine_)
    {}

    void feed(const char *data, qsizetype size)
    {
        if (encoding_ == Encoding::Unknown) {
            head_.append(data, size);
            if (head_.size() < 3)
                return;
            decideEncoding();
            const QByteArray head = std::exchange(head_, QByteArray());
            take(head.constData(), head.size());
            return;
        }
        take(data, size);
    }

    void finish()
    {
        if (encoding_ == Encoding::Unknown) {
            decideEncoding();
            const QByteArray head = std::exchange(head_, QByteArray());
            take(head.constData(), head.size());
        }
        if (encoding_ == Encoding::Utf8) {
            cutUtf8Tail();
            scanBytes(tail_.constData(), tail_.size());
            tail_.clear();
        }
        if (!passingOver_) {
            if (isWide())
                reader_.line(wide_.data(), qsizetype(wide_.size()));
            else
                takeByteLine(line_.constData(), line_.size());
        }
        line_.clear();
        wide_.clear();
    }

private:
    enum class Encoding { Unknown, Ansi, Utf8, Utf16Le, Utf16Be };

    bool isWide() const { return encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be; }

    void decideEncoding()
    {
        if (head_.startsWith("\xEF\xBB\xBF")) {
            encoding_ = Encoding::Utf8;
            head_.remove(0, 3);
        } else if (head_.startsWith("\xFF\xFE") || head_.startsWith("\xFE\xFF")) {
            encoding_ = head_.startsWith("\xFF\xFE") ? Encoding::Utf16Le : Encoding::Utf16Be;
            head_.remove(0, 2);
        } else {
            encoding_ = Encoding::Ansi;
        }
    }

    void take(const char *data, qsizetype size)
    {
        if (isWide()) {
            scanWide(data, size);
        } else if (encoding_ == Encoding::Ansi) {
            scanBytes(data, size);
        } else {
            // The end-of-file rule of UTF-8 (cutUtf8Tail) needs the file's last
            // three bytes: the last three seen so far wait until more come.
            const qsizetype ready = tail_.size() + size - 3;
            if (ready <= 0) {
                tail_.append(data, size);
                return;
            }
            const qsizetype fromTail = qMin(ready, tail_.size());
            scanBytes(tail_.constData(), fromTail);
            scanBytes(data, ready - fromTail);
            tail_ = tail_.mid(fromTail) + QByteArray(data + (ready - fromTail), size - (ready - fromTail));
        }
    }

    // Bytes of the ANSI code page or of UTF-8, continuing where the last ones left off.
    void scanBytes(const char *p, qsizetype n)
    {
        const char *end = p + n;
        while (p < end) {
            const char *eol = p;
            while (eol < end && *eol != '\n' && *eol != '\r')
                ++eol;
            if (eol < end) {
                if (!passingOver_) {
                    if (line_.isEmpty()) {
                        takeByteLine(p, eol - p);
                    } else {
                        line_.append(p, eol - p);
                        takeByteLine(line_.constData(), line_.size());
                    }
                }
                nextLine();
                line_.clear();
                p = eol + 1;
                continue;
            }
            if (passingOver_)
                return;
            // Blanks at the start of a line are trimmed by every reading of it:
            // they are not held, so a line of nothing but blanks costs no memory.
            if (line_.isEmpty()) {
                while (p < end && isBlankUnit(*p))
                    ++p;
            }
            line_.append(p, end - p);
            if (line_.size() >= checkAt_) {
                if (reader_.lineMayMatter(line_.constData(), line_.size())) {
                    checkAt_ = 2 * line_.size();
                } else {
                    line_.clear();
                    passingOver_ = true;
                }
            }
            return;
        }
    }

    // UTF-16 bytes, continuing where the last ones left off (an odd byte
    // waits for its pair; at the end of the file it is no character).
    void scanWide(const char *data, qsizetype size)
    {
        const auto *b = reinterpret_cast<const unsigned char *>(data);
        const bool little = encoding_ == Encoding::Utf16Le;
        for (qsizetype i = 0; i < size; ++i) {
            if (!hasOddByte_) {
                oddByte_ = b[i];
                hasOddByte_ = true;
                continue;
            }
            hasOddByte_ = false;
            const unsigned hi = little ? b[i] : oddByte_;
            const unsigned lo = little ? oddByte_ : b[i];
            const char16_t u = char16_t((hi << 8) | lo);
            if (u == u'\n' || u == u'\r') {
                if (!passingOver_)
                    reader_.line(wide_.data(), qsizetype(wide_.size()));
                nextLine();
                wide_.clear();
            } else if (!passingOver_ && !(wide_.empty() && isBlankUnit(u))) {
                wide_.push_back(u);
                if (qsizetype(wide_.size()) >= checkAt_) {
                    if (reader_.lineMayMatter(wide_.data(), qsizetype(wide_.size()))) {
                        checkAt_ = 2 * qsizetype(wide_.size());
                    } else {
                        wide_.clear();
                        passingOver_ = true;
                    }
                }
            }
        }
    }

    void nextLine()
    {
        passingOver_ = false;
        checkAt_ = longLine_;
    }

    void takeByteLine(const char *p, qsizetype n)
    {
        if (encoding_ == Encoding::Ansi) {
            reader_.line(p, n);
            return;
        }
        wide_.clear();
        DecodeUtf8AsProfile(p, n, wide_);
        reader_.line(wide_.data(), qsizetype(wide_.size()));
        wide_.clear();
    }

    // At the very end of the file the API's decoder takes a sequence whose
    // lead byte announces more bytes than are left as one U+FFFD, and those
    // bytes with it (line ends included); within the file a sequence simply
    // ends at the first byte that does not continue it.
    void cutUtf8Tail()
    {
        const qsizetype n = tail_.size();
        for (qsizetype i = 0; i < n; ++i) {
            const int more = Utf8SequenceLength(static_cast<unsigned char>(tail_[i]));
            if (more > 0 && i + 1 + more > n) {
                tail_.truncate(i + 1);
                return;
            }
        }
    }

    ProfileReader &reader_;
    const qsizetype longLine_; // a line held this long is asked whether it may still matter
    qsizetype checkAt_; // ... and again each time it has doubled
    Encoding encoding_ = Encoding::Unknown;
    QByteArray head_; // the first bytes, until they show the encoding
    QByteArray tail_; // UTF-8: the last bytes seen, at most three
    QByteArray line_; // the line being read, as far as it came (bytes)
    std::u16string wide_; // the same in UTF-16 (and a UTF-8 line decoded)
    unsigned char oddByte_ = 0;
    bool hasOddByte_ = false;
    bool passingOver_ = false; // inside a long line that cannot matter
};

void applyProfile(const ProfileReader &profile, WorkstationSettings &record)
{
    if (const QString lost = profile.lostSection(); !lost.isEmpty())
        throw SettingsFileError(
            QStringLiteral("The settings file cannot be used as it is: its [%1] section header is preceded by an "
                           "extra byte-order mark (U+FEFF), which hides the section from the QUORVEX programs. Remove "
                           "that mark from the start of the line and open the console again.")
                .arg(lost));
    for (int row = 0; row < int(std::size(KeyTable)); ++row) {
        if (KeyTable[row].field)
            record.*(KeyTable[row].field) = profile.value(row);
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

// Feeds the settings file's bytes to `stream` piece by piece, so that only
// what the record needs is ever held. Only a regular file is read: a FIFO or a device
// under the settings file's name would block the console or feed it endless
// data, so it is refused before it is opened and again once it is (in case
// the name was swapped in between).
void readSettingsStream(const QString &path, ProfileStream &stream)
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

    std::vector<char> buffer(size_t(SettingsReadPieces().pieceSize));
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw cannotRead(errno);
        }
        if (n == 0)
            break;
        stream.feed(buffer.data(), qsizetype(n));
    }
    stream.finish();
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
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == EACCES) {
            ProfileReader unread;
            ProfileStream stream(unread);
            readSettingsStream(path, stream); // throws: the file cannot be read
        }
        return ReadResult::NoFile;
    }
    if (info.isDir())
        return ReadResult::NoFile;

    // A file that is there but cannot be read is reported rather than taken
    // as "every key missing": that would put defaults on the page, and the
    // next Save would store them over the real settings.
    ProfileReader profile;
    ProfileStream stream(profile);
    readSettingsStream(path, stream);
    applyProfile(profile, record);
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
    if (ProfileReader::unquoted(seen) != seen)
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
    QString what = QStringLiteral("Cannot create file");
    QString why = systemText(result.error);
    if (result.failedAt == ReplaceStage::Refused)
        what = QStringLiteral("Cannot replace file");
    else if (result.failedAt == ReplaceStage::Write || result.failedAt == ReplaceStage::Lock)
        what = QStringLiteral("Cannot write file");
    if (result.failedAt == ReplaceStage::Refused || result.failedAt == ReplaceStage::Lock)
        why = ReplaceFailureText(result) + u'.';
    throw SettingsFileError(QStringLiteral("%1 \"%2\". %3").arg(what, QDir::toNativeSeparators(path), why));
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
    ProfileReader profile;
    ProfileStream stream(profile);
    stream.feed(bytes.constData(), bytes.size());
    stream.finish();
    applyProfile(profile, record);
}

void ReadSettingsBytes(const QByteArray &bytes, WorkstationSettings &record, const SettingsReadPieces &pieces)
{
    ProfileReader profile;
    ProfileStream stream(profile, pieces.longLine);
    const qsizetype piece = qMax<qsizetype>(1, pieces.pieceSize);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        stream.feed(bytes.constData() + at, qMin(piece, bytes.size() - at));
    stream.finish();
    applyProfile(profile, record);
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

namespace {

// Where the writer takes a key that the page gives (the rest come from the record).
QString *pageSource(SettingsPage &p, const QString &section, const QString &key)
{
    const std::tuple<const char *, const char *, QString SettingsPage::*> sources[] = {
        {"Common", "Connector", &SettingsPage::sCmnConnector},
        {"Common", "Host", &SettingsPage::edCommonHost},
        {"Common", "User", &SettingsPage::edCommonUser},
        {"Common", "Pswd", &SettingsPage::edCommonPswd},
        {"Common", "DBName", &SettingsPage::edCommonDBName},
        {"Common", "SvrCat", &SettingsPage::cmbServerCategory},
        {"Local", "Connector", &SettingsPage::sLocConnector},
        {"Local", "Host", &SettingsPage::edLocHost},
        {"Local", "User", &SettingsPage::edLocUser},
        {"Local", "Pswd", &SettingsPage::edLocPswd},
        {"Local", "DBName", &SettingsPage::edLocDBName},
        {"Local", "StandAloneTill", &SettingsPage::sStandAlone},
        {"Till", "Connector", &SettingsPage::sQVXConnector},
        {"Till", "Host", &SettingsPage::edTillHost},
        {"Till", "User", &SettingsPage::edTillUser},
        {"Till", "Pswd", &SettingsPage::edTillPswd},
        {"Till", "DBName", &SettingsPage::sTillDBName},
        {"Till", "Company", &SettingsPage::edCO},
        {"Till", "Branch", &SettingsPage::edBranch},
        {"Till", "AllowDBConnect", &SettingsPage::sAllowDBConnect},
        {"Till", "Kestrix", &SettingsPage::edKestrix},
    };
    for (const auto &[sec, k, field] : sources)
        if (section == QLatin1String(sec) && key == QLatin1String(k))
            return &(p.*field);
    return nullptr;
}

} // namespace

SettingsMerge MergeOtherWriter(const QStringList &fileFields, const QStringList &shownFields,
                               const WorkstationSettings &onDisk, SettingsPage &page, WorkstationSettings &record)
{
    SettingsMerge merge;
    const QList<Entry> written = fileEntries(page, record);
    qsizetype row = -1; // the row of SettingsFileFields
    for (const KeyDef &k : KeyTable) {
        if (!k.field)
            continue;
        ++row;
        const QString section = QLatin1String(k.section);
        const QString key = TrimBlanks(QLatin1String(k.key));
        const auto entry = std::find_if(written.cbegin(), written.cend(), [&](const Entry &e) {
            return e.key && section == QLatin1String(e.section) && key == QLatin1String(e.key);
        });
        if (entry == written.cend())
            continue;
        // Compared as the reader gives them back: trimmed. "Section.Key=value":
        // the value is all after the key's "=".
        const QString read = fileFields.value(row).section(u'=', 1);
        const QString shown = shownFields.value(row).section(u'=', 1);
        const QString other = onDisk.*(k.field);
        const QString mine = profileTrimmed(entry->value);
        if (other == read || other == mine)
            continue;
        const QString name = section + u'.' + key;
        if (mine != shown) {
            merge.overwritten.append(name);
            continue;
        }
        merge.kept.append(name);
        if (QString *source = pageSource(page, section, key))
            *source = other;
        else
            record.*(k.field) = other;
    }
    return merge;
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

QStringList SettingsFileFields(const WorkstationSettings &record, bool hidePasswords)
{
    QStringList lines;
    for (const KeyDef &k : KeyTable) {
        if (!k.field)
            continue;
        const QString value = record.*(k.field);
        lines.append(QLatin1String(k.section) + u'.' + TrimBlanks(QLatin1String(k.key)) + u'='
                     + (hidePasswords && k.password && !value.isEmpty() ? QStringLiteral("****") : value));
    }
    return lines;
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
    for (const QString &line : SettingsFileFields(record, true))
        out << line << u'\n';
    out.flush();
    return 0;
}

int PrintSettings(QTextStream &out)
{
    return PrintSettings(out, ctx().platform.driveCRoot());
}

} // namespace qmr
