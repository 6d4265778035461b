#include "registration/ConnectActions.h"

#include "core/PickList.h"
#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "db/ConnectString.h"
#include "lists/SysLoadData.h"
#include "registration/PageLists.h"
#include "registration/ValidateEntries.h"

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
    face.logIn(Connection::Common, {s.CommonConnector, s.CommonHost, s.CommonDBName, s.CommonUser, s.CommonPswd});
    page.sCommonConnected = true;
    face.showConnected(Connection::Common, s.CommonDBName);

    // A read that fails is reported and the action goes on with the list as it was.
    PageLists &lists = face.lists();
    const LookupRowSource rows = face.rows(Connection::Common);
    const SystemErrorReport systemErrors = face.systemErrors();
    PickList *const drivers[] = {&lists.list("cmbCmnConnector"), &lists.list("cmbQVXConnector"),
                                 &lists.list("cmbLocConnector")};
    ReadSQLDrivers(rows, systemErrors, drivers);
    reselectConnectors(s, lists);
    ReadDatabases(rows, systemErrors, lists.list("cmbTillDBName"), page.edTillHost, page.sTillDBName);

    // The common server must know the suite: a failed master log-in is told
    // to the operator, and the action goes on.
    if (!face.logInMaster({s.CommonConnector, s.CommonHost, QStringLiteral("master"), s.CommonUser, s.CommonPswd}))
        face.warn(QStringLiteral("Quorvex Server not Registered"));
    face.showMasterTested();

    PickList &categories = lists.list("cmbServerCategory");
    slc_LoadComboFrom(rows, systemErrors, s.SystemCode, QStringLiteral("vcSvrCategory"), categories,
                      QStringLiteral("N"), QString(), QString());
    if (!IsBlank(s.CommonSvrCat))
        SelectComboItem(s.CommonSvrCat, categories, 1);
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
    // The record keeps the stored log-in database; only the session gets the page's.
    face.logIn(Connection::LogIn,
               {page.sQVXConnector, page.edTillHost, page.sTillDBName, page.edTillUser, page.edTillPswd});
    s.WorkCO = page.edCO;
    s.WorkBranch = page.edBranch;
    PickList &warehouses = lists.list("cmbWH");
    sld_LoadComboFrom(face.rows(Connection::LogIn), s, QStringLiteral("SysWH"), warehouses, QStringLiteral("*BLANK*"),
                      QString(), QString(), QString());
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
