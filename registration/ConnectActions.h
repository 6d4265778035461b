#pragma once
// The three connect actions (connect-common, connect-DB-host, connect-local)
// as decisions: what each takes from the page, in which order it logs in and
// reads, and where a failure ends it. The face that runs them carries them
// out: the console with its sessions and its window, unattended registration
// with connections of its own and its report.

#include "lists/SysLoadCommon.h"
#include "registration/ConsoleReaders.h"
#include "registration/RegistrationPage.h"

#include <QString>

namespace qmr {

struct SaveCheck;
class PageLists;

// The three connections the console takes, one name each everywhere: the
// common database, the company log-in database on its host, the local till
// database.
enum class Connection { Common, LogIn, Local };

// What one log-in is made with, as typed.
struct ConnectionValues {
    QString connector;
    QString host;
    QString database;
    QString user;
    QString password;
};

class ConnectFace {
public:
    virtual ~ConnectFace() = default;

    // The pages' lists, which connect-common and connect-DB-host fill.
    virtual PageLists &lists() = 0;
    // An action begins: the last status message goes.
    virtual void clearStatus() = 0;
    // The action stops before any log-in, with this text: its details are missing.
    virtual void refuse(Connection connection, const QString &text) = 0;
    // A check of Save failed ahead of connect-DB-host.
    virtual void failCheck(const SaveCheck &failure) = 0;
    // Logs in to the connection's database. Throws (std::exception, the
    // failure's text) when that fails, which ends the action; the connection
    // string the session built is shown either way.
    virtual void logIn(Connection connection, const ConnectionValues &values) = 0;
    virtual void showConnected(Connection connection, const QString &database) = 0;
    // The action failed after its log-in: what said it connected (and, for
    // the common database, that its lists are loaded) comes down.
    virtual void showNotConnected(Connection connection) = 0;
    // Where the reads of a connected database take their rows, and where a
    // failed read of the common database is reported.
    virtual LookupRowSource rows(Connection connection) = 0;
    // The same rows taken one by one as they are read; by default from rows().
    virtual LookupRowStream rowStream(Connection connection) { return EachRowOf(rows(connection)); }
    virtual SystemErrorReport systemErrors() = 0;
    // The master test: true when the log-in to the common server's "master" worked.
    virtual bool logInMaster(const ConnectionValues &values) = 0;
    // Something the operator must know while the action goes on.
    virtual void warn(const QString &text) = 0;
    virtual void showMasterTested() = 0;
    virtual void showListsLoaded() = 0;
};

// Connect-common: the common database, then its driver and log-in database
// lists, the master test and the server categories. A log-in that fails
// throws (the face's text); a list that cannot be read is reported once
// through the face's System Error report and ends the action, the lists it
// did not read to their end showing what they showed before (the log-in
// database list nothing: its entries would be a failed server's).
void ConnectCommon(RegistrationPage &page, WorkstationSettings &s, ConnectFace &face);
// Connect-DB-host: Save's checks, then the log-in database chosen in its list
// and its warehouses. A failed log-in or warehouse read throws (its text),
// the warehouse list showing what it showed before.
void ConnectDBHost(RegistrationPage &page, WorkstationSettings &s, const DefaultCredentials &defaults,
                   ConnectFace &face);
// Connect-local: the local till database.
void ConnectLocal(RegistrationPage &page, WorkstationSettings &s, ConnectFace &face);

// A log-in database's record from vcSettings onto the page, as read (empty
// values included); a blank driver code leaves the driver list as it is.
void OpenMachineRecord(const MachineRecord &record, RegistrationPage &page, PageLists &lists);

} // namespace qmr
