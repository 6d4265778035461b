/*
 * Runs Save's validation as a table of rows. Each row's take function copies its part of the
 * registration page into the settings record or the page's own s-fields, and the row's check, when
 * it has a name, then tests what was just taken. One Run bundles the page, the record and the
 * default credentials for every step. ValidateEntries walks the rows in order and stops at the
 * first check that fails. SaveChecks lists the named checks once; its numbers agree with
 * ValidateEntries' because both count only the rows with a name. resetFields must come first,
 * since later steps set a field only when its group is ticked.
 */
#include "registration/ValidateEntries.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "registration/SettingsSteps.h"

namespace qmr {

namespace {

const QString Yes = QStringLiteral("Y");
const QString No = QStringLiteral("N");
// The tabs the checks show: the connections, and the first device tab.
constexpr int ConnectionsTab = 0;
constexpr int DevicesTab = 1;

// Holds references only: the steps write straight into the caller's page and record, so both must
// outlive the run.
struct Run {
    RegistrationPage &p;
    WorkstationSettings &s;
    const DefaultCredentials &defaults;
};

// ---- What the steps take from the page, in Save's order ---------------------

void resetFields(Run &r)
{
    // The console's fields start from these values; the tick steps below only move them away from
    // them.
    r.p.sFixIP = No;
    r.p.sFormat = QStringLiteral("A");
    r.p.sAllowDBConnect = No;
    r.p.sStandAlone = Yes;
    // Clearing first is what lets an unticked group end as "N" with empty fields, since its take
    // step then sets nothing.
    ClearPeripheralSettings(r.s);
    r.s.AltPrinter1 = r.p.cmbTillAltPrinter1;
    r.s.AltPrinter2 = r.p.cmbTillAltPrinter2;
    r.s.AltPrinter3 = r.p.cmbTillAltPrinter3;
}

void takeCardDeviceType(Run &r)
{
    // Only rbSerialNo gives "S"; any other choice counts as the MAC option.
    r.s.CardDeviceType = r.p.rbSerialNo ? QStringLiteral("S") : QStringLiteral("M");
    // The MAC option needs no serial typed: the adapter's address stands in the box.
    if (r.s.CardDeviceType == u"M")
        r.p.edCardDeviceSerialID = r.s.MACAddress;
}

void takeCardDeviceIdAndTicks(Run &r)
{
    r.s.CardDeviceID = TrimBlanks(r.p.edCardDeviceSerialID);
    if (r.p.chkAllowDBConnect)
        r.p.sAllowDBConnect = Yes;
    if (!r.p.chkLocStandAloneTill)
        r.p.sStandAlone = No;
    if (r.p.grpSignaturePad) {
        r.s.SignPad = Yes;
        r.s.SignPadType = CodePart(r.p.cmbSignPadType);
    }
    // An entry with no code part leaves sCmnConnector blank, which fails the common-driver check
    // that follows this step.
    r.p.sCmnConnector = CodePart(r.p.cmbCmnConnector);
}

void takeLogInConnector(Run &r)
{
    r.p.sQVXConnector = CodePart(r.p.cmbQVXConnector);
}

void takeLocalConnector(Run &r)
{
    r.p.sLocConnector = CodePart(r.p.cmbLocConnector);
}

void takeCredentialsAndLogInDatabase(Run &r)
{
    // Runs before the login-database check, so that check sees the stored name whenever the list
    // was left blank.
    FillDefaultCredentials(r.p, r.defaults);
    // No log-in database chosen in the list: the one stored stays.
    if (IsBlank(r.p.sTillDBName) && !IsBlank(r.p.edCurrTillDBName))
        r.p.sTillDBName = r.p.edCurrTillDBName;
}

void takeDevicesAndPolePort(Run &r)
{
    // Set whether or not any device group is ticked, because resetFields cleared it beforehand.
    r.s.TillLoginWH = CodePart(r.p.cmbWH);
    if (r.p.grpCashGuard) {
        r.s.DeviceActive = Yes;
        r.s.DeviceIni = r.p.edCGInitSettings;
        // The two radio buttons are tested separately; the connection not chosen keeps the empty
        // values resetFields gave it.
        if (r.p.rbCGComPort) {
            r.s.DeviceUseCP = Yes;
            r.s.DeviceCP = r.p.edCGComPort;
        }
        if (r.p.rbCGTcpIP) {
            r.s.DeviceUseIP = Yes;
            r.s.DeviceIPAddr = r.p.edCGIPAddress;
            r.s.DeviceIPPort = r.p.edCGIPPort;
        }
    }
    if (r.p.grpRevmax) {
        r.s.RevmaxActive = Yes;
        r.s.RevmaxURL = r.p.edRevMaxURL;
    }
    if (r.p.grpBiometrics) {
        r.s.BDActive = Yes;
        r.s.BDDeviceCode = CodePart(r.p.cmbBDDevice);
        r.s.BDDeviceName = TextAfter(r.p.cmbBDDevice, u'-', Yes);
    }
    // Unticked, the stored port and line settings stay for the next time the
    // pole is attached; the same for the scale.
    if (r.p.grpPoleDisplay) {
        r.s.PoleAttached = Yes;
        r.s.PolePort = TrimBlanks(r.p.cmbPolePort);
    }
}

void takePoleLinesAndScalePort(Run &r)
{
    // Runs after the pole-port check, so that a missing port stops Save before the line settings
    // are taken.
    if (r.p.grpPoleDisplay) {
        r.s.PoleBaudRate = TrimBlanks(r.p.cmbPoleBaudRate);
        r.s.PoleByteSize = TrimBlanks(r.p.cmbPoleByteSize);
        r.s.PoleStopBits = TrimBlanks(r.p.cmbPoleStopBits);
        r.s.PoleParity = TrimBlanks(r.p.cmbPoleParity);
    }
    if (r.p.grpScaleAttached) {
        r.s.ScaleAttached = Yes;
        r.s.ScalePort = TrimBlanks(r.p.cmbScalePort);
    }
}

void takeScaleLines(Run &r)
{
    if (!r.p.grpScaleAttached)
        return;
    r.s.ScaleBaudRate = TrimBlanks(r.p.cmbScaleBaudRate);
    r.s.ScaleDataBits = TrimBlanks(r.p.cmbScaleDataBits);
    r.s.ScaleStopBits = TrimBlanks(r.p.cmbScaleStopBits);
    r.s.ScaleParity = TrimBlanks(r.p.cmbScaleParity);
    r.s.ScaleMachine = TrimBlanks(r.p.cmbScaleMachine);
}

// ---- The steps: each takes its part of the page, then checks what Save needs

struct Check {
    const char *name;
    const char *message;
    const char *control;
    int tab;
    // Reads the state the take steps have left; true means Save stops at this check.
    bool (*fails)(const Run &);
};

// take is null for a row that only checks something already taken.
struct Step {
    void (*take)(Run &);
    Check check; // no name: the step checks nothing
};

// Save's validation. The order of the rows is the order of the checks.
const Step Steps[] = {
    {resetFields, {}},
    {takeCardDeviceType,
     {"device-serial", "Enter the Device Serial ID", "edCardDeviceSerialID", DevicesTab,
      [](const Run &r) { return IsBlank(r.p.edCardDeviceSerialID); }}},
    {takeCardDeviceIdAndTicks,
     {"common-driver", "Select the Common DB Connection Driver", "cmbCmnConnector", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.sCmnConnector); }}},
    {takeLogInConnector,
     {"login-driver", "Select the Database Connection Driver", "cmbQVXConnector", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.sQVXConnector); }}},
    {takeLocalConnector,
     {"local-driver", "Select the Local DB Connection Driver", "cmbLocConnector", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.sLocConnector); }}},
    {nullptr,
     {"common-host", "Enter the Common Database HOST Name", "edCommonHost", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.edCommonHost); }}},
    {nullptr,
     {"common-database", "Enter the Common Database Name", "edCommonDBName", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.edCommonDBName); }}},
    {nullptr,
     {"login-host", "Enter the Default Till Log-In HOST Name", "edTillHost", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.edTillHost); }}},
    // The log-in database's company and branch come with the database chosen
    // in the list: the list takes the focus for all three.
    {takeCredentialsAndLogInDatabase,
     {"login-database", "Enter the Default Till Database User Code", "cmbTillDBName", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.sTillDBName); }}},
    {nullptr,
     {"company", "Enter the Default Till Company", "cmbTillDBName", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.edCO); }}},
    {nullptr,
     {"branch", "Enter the Default Till Branch", "cmbTillDBName", ConnectionsTab,
      [](const Run &r) { return IsBlank(r.p.edBranch); }}},
    {takeDevicesAndPolePort,
     {"pole-port", "The Display Pole Port must be Entered", "cmbPolePort", DevicesTab,
      [](const Run &r) { return r.p.grpPoleDisplay && r.s.PolePort.isEmpty(); }}},
    {takePoleLinesAndScalePort,
     {"scale-port", "The Scale Port must be Entered", "cmbScalePort", DevicesTab,
      [](const Run &r) { return r.p.grpScaleAttached && r.s.ScalePort.isEmpty(); }}},
    {takeScaleLines, {}},
};

// The number is passed in rather than stored, so that SaveChecks and ValidateEntries count the
// checks alike.
SaveCheck saveCheck(const Check &c, int number)
{
    return {number, QString::fromLatin1(c.name), QString::fromLatin1(c.message), QString::fromLatin1(c.control), c.tab};
}

} // namespace

const std::vector<SaveCheck> &SaveChecks()
{
    // Built once, on the first call. Rows without a name are skipped, so the 12 checks run from 1
    // to 12: device-serial 1, common-driver 2, login-driver 3, local-driver 4, common-host 5, and
    // so on to scale-port 12.
    static const std::vector<SaveCheck> checks = [] {
        std::vector<SaveCheck> all;
        for (const Step &step : Steps)
            if (step.check.name)
                all.push_back(saveCheck(step.check, int(all.size()) + 1));
        return all;
    }();
    return checks;
}

std::optional<SaveCheck> ValidateEntries(RegistrationPage &page, WorkstationSettings &s,
                                         const DefaultCredentials &defaults)
{
    Run run{page, s, defaults};
    int number = 0;
    for (const Step &step : Steps) {
        // A take runs even on a row with no check, so the last row still copies the scale lines
        // once every check has passed.
        if (step.take)
            step.take(run);
        if (!step.check.name)
            continue;
        // Counted before the test, so the number returned matches the check's position in
        // SaveChecks.
        ++number;
        if (step.check.fails(run))
            return saveCheck(step.check, number);
    }
    // Every check passed and every take step ran, so the record holds the whole page.
    return std::nullopt;
}

} // namespace qmr
