#include "platform/Windows1252.h"

namespace qmr {

namespace {

// The characters of bytes 0x80..0x9F; every other byte is the Latin-1
// character of the same number. The unassigned positions hold their own C1
// control character, which is how Windows reads and writes them.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of `code`, or -1 when the code page has none.
int byteOf(char16_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return code;
    for (int i = 0; i < 32; ++i) {
        if (High[i] == code)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QByteArray EncodeWindows1252(const QString &text, bool *lossless)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool exact = true;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair is one character (outside the code page): one "?".
        if (ch.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        const int byte = ch.isSurrogate() ? -1 : byteOf(ch.unicode());
        if (byte < 0) {
            exact = false;
            bytes.append('?');
        } else {
            bytes.append(char(byte));
        }
    }
    if (lossless)
        *lossless = exact;
    return bytes;
}

QString DecodeWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

} // namespace qmr
