#include "core/TextRoutines.h"

#include "core/PickList.h"

namespace qmr {

namespace {
bool isBlankOrControl(QChar c)
{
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
    return text.mid(trimmed.data() - text.constData(), trimmed.size());
}

QString CodeAndText(QStringView code, QStringView text)
{
    QString entry;
    entry.reserve(code.size() + 3 + text.size());
    entry.append(code).append(QLatin1String(" - ")).append(text);
    return entry;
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
    return TextBefore(entryText, QLatin1Char('-'), QStringLiteral("Y"));
}

int FindComboItem(const QString &value, const PickList &list, int mode)
{
    // Lists hold thousands of entries: the parts are compared where they lie.
    const QStringView wanted = trimmedView(value);
    const int n = list.count();
    for (int i = 0; i < n; ++i) {
        const QString entry = list.itemText(i);
        QStringView compared(entry);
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
    if (selected < 0 || selected >= list.count())
        return {};
    return TrimBlanks(list.columnText(selected, column));
}

QString PadLeft(const QString &text, QChar fill, int width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

} // namespace qmr
