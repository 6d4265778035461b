#include "registration/ConnectActions.h"

#include "core/PickList.h"
#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "db/ConnectString.h"
#include "lists/SysLoadData.h"
#include "registration/PageLists.h"
#include "registration/ValidateEntries.h"

#include <vector>

namespace qmr {

namespace {

// In the loaded driver lists each list shows its stored connector again, the
// first entry when none is stored.
void reselectConnectors(const WorkstationSettings &s, PageLists &lists)
{
    const std::pair<const char *, const QString &> stored[] = {{"cmbCmnConnector", s.CommonConnector},
                                                               {"cmbQVXConnector", s.TillConnector},
                                                               {"cmbLocConnector", s.LocalConnector}};
    for (const auto &[control, code] : stored) {
        PickList &list = lists.list(control);
        if (IsBlank(code))
            list.setCurrentIndex(0);
        else
            SelectComboItem(code, list, 1);
    }
}

// What a list shows, to put back when the action that refills it fails. The
// texts are held shared with the list, never copied; once the list is read
// to its end they are let go, so that the old entries do not outlive it.
class ShownList {
public:
    explicit ShownList(PickList &list) : list_(list), current_(list.currentIndex()), texts_(list.texts()) {}
    void putBack()
    {
        list_.clear();
        list_.addTexts(texts_);
        list_.setCurrentIndex(current_);
    }
    void forget() { texts_ = QStringList(); }

private:
    PickList &list_;
    int current_;
    QStringList texts_;
};

// A log-in database list that the action could not read (again) offers
// nothing: its entries would be those of a server that has just failed, and
// choosing one would ask that server for its record. The stored database
// stays in the page's own field, as at the opening.
void forgetLogInDatabases(PageLists &lists)
{
    PickList &databases = lists.list("cmbTillDBName");
    databases.clear();
    databases.setCurrentIndex(-1);
}

} // namespace

void ConnectCommon(RegistrationPage &page, WorkstationSettings &s, ConnectFace &face)
{
    face.clearStatus();
    if (IsBlank(page.edCommonHost) || IsBlank(page.edCommonDBName)) {
        face.refuse(Connection::Common, QStringLiteral("Common Database Details Missing"));
        return;
    }
    s.CommonConnector = StoredConnectorCode(page.cmbCmnConnector);
    TakeCommonConnection(page, s);
    PageLists &lists = face.lists();
    PickList *const drivers[] = {&lists.list("cmbCmnConnector"), &lists.list("cmbQVXConnector"),
                                 &lists.list("cmbLocConnector")};
    PickList &categories = lists.list("cmbServerCategory");
    // A failure at any step ends the action with its one error window. The
    // lists it could not read to their end show again what they showed
    // before it (their stored entries with them, so that a Save writes back
    // what the file held), and its labels come down.
    ShownList shownDrivers[] = {ShownList(*drivers[0]), ShownList(*drivers[1]), ShownList(*drivers[2])};
    ShownList shownCategories(categories);
    const auto failed = [&](bool driversRead) {
        if (!driversRead)
            for (ShownList &shown : shownDrivers)
                shown.putBack();
        shownCategories.putBack();
        face.showNotConnected(Connection::Common);
    };
    try {
        face.logIn(Connection::Common, {s.CommonConnector, s.CommonHost, s.CommonDBName, s.CommonUser, s.CommonPswd});
    } catch (...) {
        forgetLogInDatabases(lists);
        throw;
    }
    page.sCommonConnected = true;
    face.showConnected(Connection::Common, s.CommonDBName);

    const LookupRowStream rows = face.rowStream(Connection::Common);
    bool readFailed = false;
    const SystemErrorReport reported = face.systemErrors();
    const SystemErrorReport systemErrors = [&readFailed, reported](const QString &errorNo, const QString &message,
                                                                   const QString &prgName, const QString &routine) {
        readFailed = true;
        reported(errorNo, message, prgName, routine);
    };
    if (!ReadSQLDrivers(rows, systemErrors, drivers)) {
        forgetLogInDatabases(lists);
        failed(false);
        return;
    }
    for (ShownList &shown : shownDrivers)
        shown.forget();
    reselectConnectors(s, lists);
    // The log-in database list is read anew whatever happens (a failure
    // leaves it empty): its old entries go before the new ones are read.
    forgetLogInDatabases(lists);
    if (!ReadDatabases(rows, systemErrors, lists.list("cmbTillDBName"), page.edTillHost, page.sTillDBName)) {
        forgetLogInDatabases(lists);
        failed(true);
        return;
    }

    // The common server must know the suite: a failed master log-in is told
    // to the operator once the lists are read, and the action goes on.
    const bool registered =
        face.logInMaster({s.CommonConnector, s.CommonHost, QStringLiteral("master"), s.CommonUser, s.CommonPswd});
    face.showMasterTested();

    slc_LoadComboFrom(rows, systemErrors, s.SystemCode, QStringLiteral("vcSvrCategory"), categories,
                      QStringLiteral("N"), QString(), QString());
    if (readFailed) {
        failed(true);
        return;
    }
    if (!IsBlank(s.CommonSvrCat))
        SelectComboItem(s.CommonSvrCat, categories, 1);
    if (!registered)
        face.warn(QStringLiteral("Quorvex Server not Registered"));
    face.showListsLoaded();
}

void ConnectDBHost(RegistrationPage &page, WorkstationSettings &s, const DefaultCredentials &defaults,
                   ConnectFace &face)
{
    if (const auto failure = ValidateEntries(page, s, defaults)) {
        face.failCheck(*failure);
        return;
    }
    face.clearStatus();
    PageLists &lists = face.lists();
    page.sTillDBName = ComboColumnText(lists.list("cmbTillDBName"), 1);
    if (IsBlank(page.edTillHost) || IsBlank(page.sTillDBName)) {
        face.refuse(Connection::LogIn, QStringLiteral("Host Database Details NOT Set"));
        return;
    }
    page.sQVXConnector = StoredConnectorCode(page.cmbQVXConnector);
    // A failure ends the action: the warehouse list shows again what it
    // showed before (its stored entry with it) and the label comes down.
    PickList &warehouses = lists.list("cmbWH");
    ShownList shownWarehouses(warehouses);
    try {
        // The record keeps the stored log-in database; only the session gets the page's.
        face.logIn(Connection::LogIn,
                   {page.sQVXConnector, page.edTillHost, page.sTillDBName, page.edTillUser, page.edTillPswd});
        s.WorkCO = page.edCO;
        s.WorkBranch = page.edBranch;
        sld_LoadComboFrom(face.rows(Connection::LogIn), s, QStringLiteral("SysWH"), warehouses,
                          QStringLiteral("*BLANK*"), QString(), QString(), QString());
    } catch (...) {
        shownWarehouses.putBack();
        face.showNotConnected(Connection::LogIn);
        throw;
    }
    if (!IsBlank(page.edTillLoginWH))
        SelectComboItem(page.edTillLoginWH, warehouses, 1);
    face.showConnected(Connection::LogIn, page.sTillDBName);
}

void ConnectLocal(RegistrationPage &page, WorkstationSettings &s, ConnectFace &face)
{
    face.clearStatus();
    if (IsBlank(page.edLocHost) || IsBlank(page.edLocDBName)) {
        face.refuse(Connection::Local, QStringLiteral("Local Database Details not Entered"));
        return;
    }
    s.LocalConnector = StoredConnectorCode(page.cmbLocConnector);
    s.LocalHost = page.edLocHost;
    s.LocalDBName = page.edLocDBName;
    s.LocalUser = page.edLocUser;
    s.LocalPswd = page.edLocPswd;
    face.logIn(Connection::Local, {s.LocalConnector, s.LocalHost, s.LocalDBName, s.LocalUser, s.LocalPswd});
    face.showConnected(Connection::Local, s.LocalDBName);
}

void OpenMachineRecord(const MachineRecord &record, RegistrationPage &page, PageLists &lists)
{
    page.edTillHost = record.host;
    page.edTillUser = record.user;
    page.edTillPswd = record.password;
    page.edCO = record.company;
    page.edBranch = record.branch;
    if (!IsBlank(record.connector))
        SelectComboItem(record.connector, lists.list("cmbQVXConnector"), 1);
}

} // namespace qmr
