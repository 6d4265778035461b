#pragma once
// The demo databases and the demo login, built into the executable from sandbox/demo/.

#include <QString>

namespace qmr::sandbox {

class ServerState;

// Reads the demo login (user, password) from the embedded demo-login.conf.
bool demoLogin(QString *user, QString *password);

// Creates every demo database that does not exist yet; existing files are never touched.
// Hosts in vcSettings become "127.0.0.1,<port>".
bool createDemoDatabases(ServerState &state, int port, QString *error);

} // namespace qmr::sandbox
