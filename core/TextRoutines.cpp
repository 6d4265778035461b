/*
 * Trims text, tests flags, masks secrets, and builds or searches list entries. Every trim uses
 * trimmedView's rule: code 32 and below counts as blank, and the kept range is found without
 * copying. MaskSecrets flags hidden characters in two passes, known secrets and then password
 * keys, before writing the output once, so overlapping hits merge. The combo routines search a
 * PickList through one texts() snapshot.
 */
#include "core/TextRoutines.h"

#include "core/PickList.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace qmr {

namespace {
bool isBlankOrControl(QChar c)
{
    // Space, tab, line breaks and NUL count as blank; a non-breaking space (160) does not.
    return c.unicode() <= 32;
}

QStringView trimmedView(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlankOrControl(text.at(first)))
        ++first;
    while (last > first && isBlankOrControl(text.at(last - 1)))
        --last;
    return text.sliced(first, last - first);
}

QString applyFlag(QString part, const QString &flag)
{
    // Only "N" drops inner blanks, and any other flag just trims: "A B" with "N" gives "AB".
    if (flag == u"N")
        part.removeIf(isBlankOrControl);
    return TrimBlanks(part);
}
} // namespace

QString TrimBlanks(const QString &text)
{
    if (text.isEmpty())
        return text;
    // mid() shares the text when nothing is trimmed.
    const QStringView trimmed = trimmedView(text);
    // The offset is how far the view starts into the text: "  ab " gives offset 2 and length 2, so
    // "ab".
    return text.mid(trimmed.data() - text.constData(), trimmed.size());
}

bool IsBlank(QStringView text)
{
    return trimmedView(text).isEmpty();
}

bool IsYes(QStringView flag)
{
    return flag == u"Y";
}

bool IsYesAnyCase(QStringView flag)
{
    // This compares the whole text: "y" passes here but not in IsYes, and "Yes" fails both.
    return flag.compare(u"Y", Qt::CaseInsensitive) == 0;
}

namespace {
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// True when a word runs on across the boundary before position `at`.
bool joinsWord(const QString &text, qsizetype at)
{
    // Position 0 and the end of the text never join, so a secret at either end of the text stands
    // alone on that side.
    return at > 0 && at < text.size() && isWordChar(text.at(at - 1)) && isWordChar(text.at(at));
}

void hide(std::vector<bool> &hidden, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        hidden[size_t(i)] = true;
}
} // namespace

QString MaskSecrets(const QString &text, const QStringList &secrets, SecretMask mask)
{
    std::vector<bool> hidden(size_t(text.size()), false);

    for (const QString &secret : secrets) {
        if (secret.isEmpty())
            continue;
        // Secrets of six or more characters are hidden even inside a word.
        const bool anywhere = secret.size() >= LongSecretLength;
        // Every occurrence, overlapping ones too.
        for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
            const qsizetype end = at + secret.size();
            // Secret "x" in "expired" joins the "e" before it, so it stays; in "key x;" both
            // boundaries break, so it is hidden.
            if (anywhere || (!joinsWord(text, at) && !joinsWord(text, end)))
                hide(hidden, at, end);
        }
    }

    // Password pieces of a connection string, whatever their value.
    static const QRegularExpression key(QStringLiteral("(?<![A-Za-z0-9_])(?:password|pwd)[ \t]*=[ \t]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = key.globalMatch(text); it.hasNext();) {
        const qsizetype value = it.next().capturedEnd();
        qsizetype longest = -1;
        for (const QString &secret : secrets) {
            const qsizetype end = value + secret.size();
            // A known secret counts only when the end of the text, a ";" or white space follows
            // it. The longest such secret wins, so one holding a ";" is hidden whole.
            if (!secret.isEmpty() && secret.size() > longest && QStringView(text).sliced(value).startsWith(secret)
                && (end == text.size() || text.at(end) == u';' || text.at(end).isSpace()))
                longest = secret.size();
        }
        qsizetype end = value + std::max<qsizetype>(longest, 0);
        // With no known secret at the value, the hidden part runs to a ";" or a line break: "Pwd =
        // a1;User" hides "a1".
        if (longest < 0) {
            while (end < text.size() && text.at(end) != u';' && text.at(end) != u'\n' && text.at(end) != u'\r')
                ++end;
        }
        hide(hidden, value, end);
    }

    QString out;
    out.reserve(text.size());
    // With secret "abc", "pwd=abc;x" becomes "pwd=****;x" in Stars mode, with one "****" per
    // hidden run, and "pwd=###;x" with HashPerChar.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!hidden[size_t(i)]) {
            out += text.at(i);
        } else if (mask == SecretMask::HashPerChar) {
            out += u'#';
        } else if (i == 0 || !hidden[size_t(i - 1)]) {
            out += QStringLiteral("****");
        }
    }
    return out;
}

QString CodeAndText(QStringView code, QStringView text)
{
    // One allocation of the exact size: lists of thousands of entries are built this way.
    QString entry(code.size() + 3 + text.size(), Qt::Uninitialized);
    QChar *out = entry.data();
    // Code "AB" and text "Main" fill the 9 characters exactly: "AB - Main".
    out = std::copy(code.begin(), code.end(), out);
    *out++ = u' ';
    *out++ = u'-';
    *out++ = u' ';
    std::copy(text.begin(), text.end(), out);
    return entry;
}

QString CodeAndText(QStringView code, QStringView text, const QString &entry)
{
    const QStringView shown(entry);
    // The length, both ends and the middle " - " together pin the whole entry, so a match returns
    // `entry` with its storage shared.
    if (shown.size() == code.size() + 3 + text.size() && shown.endsWith(text) && shown.startsWith(code)
        && shown.sliced(code.size(), 3) == QLatin1String(" - "))
        return entry;
    return CodeAndText(code, text);
}

QString TextBefore(const QString &text, QChar separator, const QString &flag)
{
    const qsizetype at = text.indexOf(separator);
    return applyFlag(at < 0 ? text : text.left(at), flag);
}

QString TextAfter(const QString &text, QChar separator, const QString &flag)
{
    const qsizetype at = text.indexOf(separator);
    return applyFlag(at < 0 ? QString() : text.mid(at + 1), flag);
}

QString CodePart(const QString &entryText)
{
    // Flag "Y" only trims, so the code keeps its inner blanks.
    return TextBefore(entryText, QLatin1Char('-'), QStringLiteral("Y"));
}

int FindComboItem(const QString &value, const PickList &list, int mode)
{
    // Lists hold thousands of entries: the parts are compared where they lie.
    const QStringView wanted = trimmedView(value);
    const QStringList entries = list.texts();
    const int n = int(entries.size());
    for (int i = 0; i < n; ++i) {
        QStringView compared(entries.at(i));
        // Mode 1 compares the part before the first "-", or the whole entry when it has none: "
        // MYSQL " matches "MYSQL- MySQL Default Driver".
        if (mode == 1) {
            const qsizetype at = compared.indexOf(u'-');
            if (at >= 0)
                compared.truncate(at);
        }
        if (trimmedView(compared) == wanted)
            return i;
    }
    return -1;
}

void SelectComboItem(const QString &value, PickList &list, int mode)
{
    list.setCurrentIndex(FindComboItem(value, list, mode));
}

QString ComboColumnText(const PickList &list, int column)
{
    const int selected = list.currentIndex();
    // An out-of-range selection gives empty text, as no selection does, rather than reading a row
    // that does not exist.
    if (selected < 0 || selected >= list.count())
        return {};
    return TrimBlanks(list.columnText(selected, column));
}

QString PadLeft(const QString &text, QChar fill, int width)
{
    // Text is never cut: "7" with '0' and width 3 gives "007", and "1234" stays as it is.
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

} // namespace qmr
