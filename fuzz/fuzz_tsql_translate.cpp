// The sandbox's T-SQL translation (lexer, statement splitter, translator) on
// arbitrary text, through its public entry points only.

#include "sandbox/SqlTranslator.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qmr::sandbox::LexResult lexed = qmr::sandbox::lexSql(sql);
    if (lexed.failure.number != 0)
        return 0;
    qmr::sandbox::TranslateContext ctx;
    ctx.spid = 52;
    ctx.database = QStringLiteral("QVXCommon");
    for (const qmr::sandbox::StatementRange &r : qmr::sandbox::splitStatements(sql, lexed.tokens)) {
        (void)qmr::sandbox::translateStatement(lexed.tokens, r.first, r.last, ctx);
        (void)qmr::sandbox::selectListCastTypes(lexed.tokens, r.first, r.last);
    }
    (void)qmr::sandbox::normaliseForMatch(sql);
    return 0;
}
