#pragma once
// Reading little-endian fields and UCS-2 text out of a request payload. Callers check the bounds
// first: every offset here has already been validated against the payload size.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qmr::sandbox {

inline uint16_t le16(const QByteArray &b, int pos) { return uint16_t(uint8_t(b[pos]) | (uint8_t(b[pos + 1]) << 8)); }
inline uint32_t le32(const QByteArray &b, int pos)
{
    return uint32_t(uint8_t(b[pos])) | (uint32_t(uint8_t(b[pos + 1])) << 8) | (uint32_t(uint8_t(b[pos + 2])) << 16)
        | (uint32_t(uint8_t(b[pos + 3])) << 24);
}

inline QString ucs2At(const QByteArray &b, int pos, int chars)
{
    QString s;
    s.reserve(chars);
    for (int i = 0; i < chars; ++i)
        s.append(QChar(le16(b, pos + 2 * i)));
    return s;
}

} // namespace qmr::sandbox
