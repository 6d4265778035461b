#pragma once
// Tab 0 "Till Connection Settings": the common, log-in and local database
// groups and the workstation's identity. Like the device pages, the page moves
// its groups between the settings record and its controls one step at a time
// (open…, take…), and returns a failed check as a value; the console runs
// those steps in its own order and never reaches into the page's controls.

#include "app/ComboPickList.h"
#include "console/PageCheckFailure.h"

#include <QString>
#include <QWidget>

class QLineEdit;
#include <memory>
#include <optional>

namespace Ui {
class ConnectionsPage;
}

namespace qmr {

struct WorkstationSettings;
struct SettingsPage;
struct MachineRecord;
enum class ConnectionEntry;

class ConnectionsPage : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionsPage(QWidget *parent = nullptr);
    ~ConnectionsPage() override;

    // Pick-list views of the page's lists for the loaders and text routines.
    std::unique_ptr<ComboPickList> cmnConnector;
    std::unique_ptr<ComboPickList> qvxConnector;
    std::unique_ptr<ComboPickList> locConnector;
    std::unique_ptr<ComboPickList> serverCategory;
    std::unique_ptr<ComboPickList> tillDBName; // three columns: display text, database, host
    std::unique_ptr<ComboPickList> warehouse;

    // Opening, record to page (each a step of the console's opening).
    void openIdentity(const WorkstationSettings &s); // MACAddress, SerialNo, PCName
    void selectFirstConnectors(); // the first entry of the three connector lists
    // CommonConnector, TillConnector, LocalConnector in the loaded lists; the first entry when blank.
    void selectStoredConnectors(const WorkstationSettings &s);
    // Empty user and password boxes get the default credentials.
    void fillDefaultCredentials(const QString &user, const QString &password);
    void openConnections(const WorkstationSettings &s); // the three groups' boxes as stored
    void openLoginWarehouse(const WorkstationSettings &s); // TillLoginWH
    // Until F9 and F5 load them, the connector, server category and warehouse
    // lists show the entries the file stores, so a Save keeps them.
    void openStoredListEntries(const WorkstationSettings &s);
    // TillDBName as the stored log-in database, TillAllowDBConnect, LocalStandAloneTill.
    void openLoginDatabase(const WorkstationSettings &s);
    void openMachineRecord(const MachineRecord &record); // a log-in database's record from vcSettings
    void focusCommonHost();
    void focusCompany();

    // The connection entries the actions use.
    QString commonHost() const;
    QString commonDBName() const;
    QString tillHost() const;
    QString tillUser() const;
    QString tillPassword() const;
    QString company() const;
    QString branch() const;
    QString loginWarehouse() const; // the warehouse code typed or stored
    QString localHost() const;
    QString localDBName() const;
    QString commonConnectorEntry() const; // the entry text of each connector list
    QString tillConnectorEntry() const;
    QString localConnectorEntry() const;
    bool allowDBConnect() const;
    bool standAloneTill() const;
    bool registerSSL() const;

    // Page to record, as the connect actions and the save take them.
    void takeCommonConnection(WorkstationSettings &s) const; // CommonHost, CommonDBName, CommonUser, CommonPswd
    void
    takeLocalConnection(WorkstationSettings &s) const; // LocalConnector, LocalHost, LocalDBName, LocalUser, LocalPswd
    void takeLoginWarehouse(WorkstationSettings &s) const; // TillLoginWH from the warehouse list
    void takeSettingsPage(SettingsPage &page) const; // the boxes the settings file keeps

    // The save's checks of the three groups, in order, the first failure as a
    // value: the connectors and hosts; then the log-in database (as the save
    // keeps it), company and branch.
    std::optional<PageCheckFailure> checkConnectorsAndHosts() const;
    std::optional<PageCheckFailure> checkTillLogIn(const QString &dbNameToSave) const;
    // The log-in database the save keeps: `chosen`, else the stored one.
    QString tillDBNameToSave(const QString &chosen) const;

    // What the connect actions show.
    void showCommonConnected(const QString &dbName); // and "loading the log-in list"
    void showMasterTried();
    void showLogInListLoaded();
    void showTillConnected(const QString &dbName);
    void showLocalConnected();
    // A failed connect: the group's "connected" labels go.
    enum class Group { Common, LogIn, Local };
    void showNotConnected(Group group);

    // The password boxes' masks (F2) and, for System View, the user boxes' too.
    bool passwordsShown() const;
    void togglePasswords();
    void toggleCredentials();

signals:
    void connectCommonClicked();
    void connectDBHostClicked();
    void connectLocalClicked();
    // The operator chose a log-in database (never a selection made in code).
    void tillDBNameActivated();
    // Enter pressed in the log-in database list (it has its own Enter handling).
    void tillDBNameEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *controlOf(ConnectionEntry entry) const;
    // A text that did not come from the keyboard, shown whole.
    static void showStored(QLineEdit *box, const QString &text);

    ::Ui::ConnectionsPage *ui;
};

// Every label's text (without its "&") becomes the accessible name of the
// control it labels, so screen readers announce each box by its caption.
void NameControlsFromLabels(QWidget *root);

} // namespace qmr
