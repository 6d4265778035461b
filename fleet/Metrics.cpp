/*
 * Renders a CheckReport as Prometheus text-format gauges and writes them to a file.
 * PrometheusMetrics builds the text one family at a time: family writes each HELP and TYPE header,
 * and the samples follow. labels builds a connection's label set, and labelValue escapes each
 * value in it. WriteMetricsFile hands the finished text to ReplaceFileContents and turns a failure
 * into a message.
 */
#include "fleet/Metrics.h"

#include "check/Check.h"
#include "platform/SafeFile.h"

namespace qmr {

namespace {

// Label values escape backslash, double quote and line feed, as the text
// format requires ("db01\SQLEXPRESS" becomes "db01\\SQLEXPRESS").
QByteArray labelValue(const QString &text)
{
    // Works on the UTF-8 bytes, so a multi-byte character passes through unchanged and only the
    // three ASCII bytes are escaped.
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Every family is declared a gauge. Its header is written even when no sample follows, for example
// when no connection is stored.
void family(QByteArray &out, const char *name, const char *help)
{
    out += QByteArray("# HELP ") + name + ' ' + help + '\n';
    out += QByteArray("# TYPE ") + name + " gauge\n";
}

QByteArray labels(const ConnectionCheck &c)
{
    return "{connection=\"" + labelValue(c.name) + "\",host=\"" + labelValue(c.host) + "\",database=\""
        + labelValue(c.database) + "\",required=\"" + (c.required ? "1" : "0") + "\"}";
}

} // namespace

QByteArray PrometheusMetrics(const CheckReport &report, qint64 unixSeconds)
{
    QByteArray out;
    family(out, "quorvex_registration_settings_readable", "1 when the workstation settings file could be read.");
    out += "quorvex_registration_settings_readable " + QByteArray(report.fileError.isEmpty() ? "1" : "0") + '\n';

    family(out, "quorvex_registration_connection_stored", "1 when the settings file names the connection.");
    for (const ConnectionCheck &c : report.connections)
        out += "quorvex_registration_connection_stored" + labels(c) + ' ' + (c.stored ? "1" : "0") + '\n';

    // A connection the file does not name gets no up sample, and a failed one gets no
    // login_seconds sample, so a missing series carries meaning rather than a 0.
    family(out, "quorvex_registration_connection_up", "1 when the stored connection logged in, 0 when it failed.");
    for (const ConnectionCheck &c : report.connections)
        if (c.stored)
            out += "quorvex_registration_connection_up" + labels(c) + ' ' + (c.ok ? "1" : "0") + '\n';

    family(out, "quorvex_registration_connection_login_seconds", "Time the connection's log-in took.");
    for (const ConnectionCheck &c : report.connections)
        if (c.stored && c.ok)
            out += "quorvex_registration_connection_login_seconds" + labels(c) + ' '
                + QByteArray::number(double(c.milliseconds) / 1000.0, 'f', 3) + '\n';

    family(out, "quorvex_registration_check_exit_code",
           "Exit code of the check: 0 all work, 1 one fails, 2 no readable settings file.");
    out += "quorvex_registration_check_exit_code " + QByteArray::number(report.exitCode()) + '\n';

    family(out, "quorvex_registration_check_timestamp_seconds", "Unix time at which the check ran.");
    out += "quorvex_registration_check_timestamp_seconds " + QByteArray::number(unixSeconds) + '\n';
    return out;
}

QString WriteMetricsFile(const QString &path, const QByteArray &metrics)
{
    // The file gets mode 0644. A true result means it was replaced, and the empty text then
    // reports success.
    const ReplaceResult result = ReplaceFileContents(path, metrics, 0644);
    if (result)
        return {};
    return QStringLiteral("%1: cannot be written (%2)").arg(path, ReplaceFailureText(result));
}

} // namespace qmr
