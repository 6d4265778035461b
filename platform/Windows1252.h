#pragma once
// The Windows-1252 code page, which the suite's text files (the settings file,
// the SQL error logs) are written in. Table-based and exact: a character
// either has its own byte or it has none; there is no "best fit" look-alike.

#include <QByteArray>
#include <QString>

namespace qmr {

// `text` as Windows-1252 bytes. A character the code page cannot hold becomes
// "?" (one per character, also for one outside the Basic Multilingual Plane
// or a lone surrogate); `*lossless` is then false, otherwise true.
QByteArray EncodeWindows1252(const QString &text, bool *lossless = nullptr);

// Windows-1252 bytes as text. Every byte has a character: the five positions
// the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the
// control characters U+0081 etc., as Windows itself reads them, so decoding
// and encoding again gives back the same bytes.
QString DecodeWindows1252(const QByteArray &bytes);

} // namespace qmr
