// Connection values (server, database, user, password) as an operator may type
// them: the ODBC connection string either carries each one intact to the driver
// or is refused before connecting. The check parses the string back the way
// each driver does and compares.

#include "db/OdbcClient.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Reads the braced or plain value of `key` from a connection string, as the
// driver with `quoting` would: FreeTDS ends a braced value at the first "};"
// (or a final "}"), the ODBC rule undoubles "}}".
std::optional<QString> valueOf(const QString &text, const QString &key, qmr::OdbcQuoting quoting)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(u'=', pos);
        if (eq < 0)
            return std::nullopt;
        const QString name = text.mid(pos, eq - pos);
        qsizetype at = eq + 1;
        QString value;
        if (at < text.size() && text.at(at) == u'{') {
            ++at;
            if (quoting == qmr::OdbcQuoting::FreeTds) {
                qsizetype end = text.indexOf(QStringLiteral("};"), at);
                if (end < 0)
                    end = text.endsWith(u'}') ? text.size() - 1 : text.size();
                value = text.mid(at, end - at);
                at = end + 2;
            } else {
                while (at < text.size()) {
                    if (text.at(at) == u'}') {
                        if (at + 1 < text.size() && text.at(at + 1) == u'}') {
                            value += u'}';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    value += text.at(at++);
                }
                ++at; // the ";"
            }
        } else {
            qsizetype end = text.indexOf(u';', at);
            if (end < 0)
                end = text.size();
            value = text.mid(at, end - at);
            at = end + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
        pos = at;
    }
    return std::nullopt;
}

void check(const QString &driver, const qmr::SqlConnectParams &params)
{
    const qmr::OdbcQuoting quoting = qmr::QuotingForDriver(driver);
    QString text;
    try {
        text = qmr::BuildOdbcConnectionString(driver, params);
    } catch (const qmr::SqlError &) {
        return; // refused before connecting: allowed
    }
    if (valueOf(text, QStringLiteral("Database"), quoting) != params.database
        || valueOf(text, QStringLiteral("UID"), quoting) != params.user
        || valueOf(text, QStringLiteral("PWD"), quoting) != params.password)
        std::abort();
    if (quoting == qmr::OdbcQuoting::OdbcStandard && valueOf(text, QStringLiteral("Server"), quoting) != params.server)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Four values separated by a 0xFF byte (never part of UTF-8 text).
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\xff');
    qmr::SqlConnectParams params;
    params.server = QString::fromUtf8(parts.value(0));
    params.database = QString::fromUtf8(parts.value(1));
    params.user = QString::fromUtf8(parts.value(2));
    params.password = QString::fromUtf8(parts.value(3));

    for (const auto quoting : {qmr::OdbcQuoting::FreeTds, qmr::OdbcQuoting::OdbcStandard}) {
        try {
            const QString quoted = qmr::QuoteOdbcValue(params.password, quoting, QStringLiteral("password"));
            if (!quoted.startsWith(u'{') || !quoted.endsWith(u'}'))
                std::abort();
        } catch (const qmr::SqlError &) {
        }
    }
    (void)qmr::ParseServerName(params.server);
    check(QStringLiteral("FreeTDS"), params);
    check(QStringLiteral("ODBC Driver 18 for SQL Server"), params);
    return 0;
}
