#pragma once
// Connector codes and the connection string every session shows and keeps.

#include <QString>

namespace qmr {

// The connector code meaning "no connector chosen".
inline constexpr const char *NoConnectorCode = "*NONE*";
// The connector every connection starts with.
inline constexpr const char *DefaultConnectorCode = "SQLOLEDB.1";

// The connection string of one connection: ten pieces, the four values inserted
// exactly as passed. The connector code and the cloud flag are accepted and
// have no effect on the text. Never fails.
QString BuildConnectString(const QString &host, const QString &dbName, const QString &user,
                           const QString &password, const QString &connector,
                           const QString &onCloud);

// The code kept for a tested connection: the entry's code part (CodePart),
// with "*NONE*" kept as the empty text.
QString StoredConnectorCode(const QString &entryText);

// A value as a quoted SQL string literal: enclosed in single quotes, every
// single quote inside doubled. Values never reach a statement any other way.
QString QuotedSql(const QString &value);

} // namespace qmr
