#pragma once
// The save's checks of the connection entries (the common, log-in and local
// database groups), over plain values: the console runs them on what its
// page shows, and a run without a window can run the very same checks on a
// settings record. A failure names the entry, not a control; the page that
// shows the entry decides which control takes the focus.

#include <QString>

#include <optional>

namespace qmr {

struct WorkstationSettings;

// The entries the checks read, named after the settings record's fields.
struct ConnectionEntries {
    // Connector codes as taken from a list entry ("*NONE*" included).
    QString CommonConnector;
    QString TillConnector;
    QString LocalConnector;
    QString CommonHost;
    QString CommonDBName;
    QString TillHost;
    QString TillDBName; // the log-in database chosen
    QString TillCO;
    QString TillBranch;
};

// The entries a settings record holds.
ConnectionEntries ConnectionEntriesOf(const WorkstationSettings &s);

enum class ConnectionEntry {
    CommonConnector,
    TillConnector,
    LocalConnector,
    CommonHost,
    CommonDBName,
    TillHost,
    TillDBName,
    TillCO,
    TillBranch,
};

struct ConnectionCheckFailure {
    QString message; // the status-line text
    ConnectionEntry entry;
};

// The three connectors, then the common host and database and the log-in
// host, in that order: the first that is blank.
std::optional<ConnectionCheckFailure> CheckConnectorsAndHosts(const ConnectionEntries &entries);

// The log-in database the save keeps: the one chosen, else the one stored
// when something was stored.
QString TillDBNameToSave(const QString &chosen, const QString &stored);

// The log-in database (as TillDBNameToSave gives it), company and branch, in
// that order: the first that is blank.
std::optional<ConnectionCheckFailure> CheckTillLogIn(const ConnectionEntries &entries);

// Every check above in the console's order.
std::optional<ConnectionCheckFailure> CheckConnectionEntries(const ConnectionEntries &entries);

} // namespace qmr
