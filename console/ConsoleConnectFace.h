#pragma once
// The console's side of the connect actions: its sessions, its pages, the
// memos of the connection strings and the status line. One for each action:
// the database-wait cursor it sets when the first log-in begins goes when the
// action ends.

#include "app/StatusLine.h"
#include "registration/ConnectActions.h"

#include <optional>

namespace qmr {

class AppContext;
class ConnStringMemos;
class ConnectionsPage;
class ConsolePages;
class StatusBar;

class ConsoleConnectFace : public ConnectFace {
public:
    ConsoleConnectFace(AppContext &context, ConsolePages &pages, ConnectionsPage &connections, StatusBar &statusBar,
                       ConnStringMemos &memos);

    PageLists &lists() override;
    void clearStatus() override;
    void refuse(Connection connection, const QString &text) override;
    void failCheck(const SaveCheck &failure) override;
    void logIn(Connection connection, const ConnectionValues &values) override;
    void showConnected(Connection connection, const QString &database) override;
    void showNotConnected(Connection connection) override;
    LookupRowSource rows(Connection connection) override;
    LookupRowStream rowStream(Connection connection) override;
    SystemErrorReport systemErrors() override;
    bool logInMaster(const ConnectionValues &values) override;
    void warn(const QString &text) override;
    void showMasterTested() override;
    void showListsLoaded() override;

private:
    // The memo shows the string the session built, whether it connected or not.
    void showConnectionString(Connection connection, const QString &password);

    AppContext &context_;
    ConsolePages &pages_;
    ConnectionsPage &connections_;
    StatusBar &statusBar_;
    ConnStringMemos &memos_;
    std::optional<ScreenCursorScope> wait_;
};

// Where the reads of a connected database take their rows: its session.
LookupRowSource SessionRows(AppContext &context, Connection connection);

} // namespace qmr
