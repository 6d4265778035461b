#pragma once
// The connection check's figures in the Prometheus text format, for
// node_exporter's textfile collector: a monitoring system watches a fleet of
// tills by scraping each one's node_exporter.

#include <QByteArray>
#include <QString>

namespace qmr {

struct CheckReport;

// The metrics of one check run at `unixSeconds`:
//   quorvex_registration_settings_readable              1 when the settings file was read
//   quorvex_registration_connection_stored{connection}  1 when the file names the connection
//   quorvex_registration_connection_up{connection}      1 when its log-in worked (stored ones only)
//   quorvex_registration_connection_login_seconds{...}  the log-in's time (working ones only)
//   quorvex_registration_check_exit_code                what --check returned
//   quorvex_registration_check_timestamp_seconds        when the check ran
// Connection labels: connection ("common", "login", "local", "master"), host,
// database, required ("1"/"0": the master test does not count).
QByteArray PrometheusMetrics(const CheckReport &report, qint64 unixSeconds);

// Replaces `path` with `metrics` so that the collector never reads a partial
// file. Returns an empty text, or why it could not be written.
QString WriteMetricsFile(const QString &path, const QByteArray &metrics);

} // namespace qmr
