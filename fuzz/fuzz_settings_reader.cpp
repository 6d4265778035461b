// The settings file reader on arbitrary bytes: whatever a hand edit, another
// program or a damaged disk leaves in MSHelp16.cnf, reading it must not crash.
// It yields a record or refuses the file with its reason (a refusal is an
// outcome like a record), and that outcome is the same however the bytes
// reach the reader: whole, or in pieces of any size, with long lines asked
// early or late whether they may still matter.

#include "settings/SettingsFile.h"
#include "core/WorkstationSettings.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList outcome(const QByteArray &bytes, const qmr::SettingsReadPieces *pieces)
{
    qmr::WorkstationSettings record;
    record.DefConnector = QStringLiteral("SQLOLEDB.1");
    try {
        if (pieces)
            qmr::ReadSettingsBytes(bytes, record, *pieces);
        else
            qmr::ReadSettingsBytes(bytes, record);
    } catch (const qmr::SettingsFileError &e) {
        return {QStringLiteral("refused: ") + e.text()};
    }
    return qmr::SettingsFileFields(record, false);
}

// Piece sizes against line lengths at which a held line is asked: a line end
// or a multi-byte character cut anywhere, lines passed over early and late.
const qmr::SettingsReadPieces Cuts[] = {
    {1, 1}, {2, 5}, {3, 2}, {5, 64 * 1024}, {7, 3}, {64, 16}, {4096, 100},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList whole = outcome(bytes, nullptr);
    for (const qmr::SettingsReadPieces &cut : Cuts) {
        const QStringList pieces = outcome(bytes, &cut);
        if (pieces != whole) {
            for (qsizetype i = 0; i < qMax(whole.size(), pieces.size()); ++i) {
                if (whole.value(i) != pieces.value(i))
                    std::fprintf(stderr, "pieces of %lld, lines asked at %lld:\n  whole:  %s\n  pieces: %s\n",
                                 static_cast<long long>(cut.pieceSize), static_cast<long long>(cut.longLine),
                                 qPrintable(whole.value(i)), qPrintable(pieces.value(i)));
            }
            std::abort();
        }
    }
    return 0;
}
