#pragma once
// Parsing a remote procedure call request (sp_executesql, sp_prepexec, ...) into its procedure and
// parameters. Parameter values are turned into SQLite literals, so that a statement's @P1 becomes
// a quoted value exactly as if the client had written it into the text.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace qmr::sandbox {

struct RpcParam {
    QString name;        // "@P1", or empty for a positional parameter
    bool output = false;
    bool isNull = true;
    QString literal;     // SQLite literal ("NULL", "12", "'text'", "x'0A'")
    QString text;        // the value as text (string parameters, e.g. the statement)
    qint64 integer = 0;  // integer parameters
};

struct RpcRequest {
    int procId = 0;      // 0 when called by name
    QString procName;    // lower case
    QVector<RpcParam> params;
};

// payload starts right after ALL_HEADERS. Returns nullopt (with a reason) on a malformed request.
std::optional<RpcRequest> parseRpc(const QByteArray &payload, int pos, bool utf8Varchar, QString *why);

// Parameter names declared in "@P1 INT,@P2 VARCHAR(50)", in order.
QStringList declaredParameters(const QString &declaration);

} // namespace qmr::sandbox
