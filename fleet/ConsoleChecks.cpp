/*
 * Turns the console's Save validation into code over plain values. RunConsoleChecks resets the
 * record's device fields and copies the page into the WorkstationSettings record and the
 * ConsoleFields. It then runs the numbered checks in order and returns the first one that fails,
 * leaving the record as far as it got. Failures from the shared connection checks are mapped onto
 * numbers 2 to 10 by the entry they name. After a pass, SettingsPageOf gathers what the settings
 * writer needs.
 */
#include "fleet/ConsoleChecks.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "db/ConnectString.h"
#include "registration/ConnectionChecks.h"
#include "registration/SettingsSteps.h"

namespace qmr {

namespace {

const QString Yes = QStringLiteral("Y");
const QString No = QStringLiteral("N");

// A box holding only blanks counts as empty, so "   " fails the same check as "".
bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

// Indexed by number minus one, which failed() relies on; checks 8, 9 and 10 all send the focus to
// the same list.
const ConsoleCheck Checks[ConsoleCheckCount] = {
    {1, "device-serial", "Enter the Device Serial ID", "edCardDeviceSerialID"},
    {2, "common-driver", "Select the Common DB Connection Driver", "cmbCmnConnector"},
    {3, "login-driver", "Select the Database Connection Driver", "cmbQVXConnector"},
    {4, "local-driver", "Select the Local DB Connection Driver", "cmbLocConnector"},
    {5, "common-host", "Enter the Common Database HOST Name", "edCommonHost"},
    {6, "common-database", "Enter the Common Database Name", "edCommonDBName"},
    {7, "login-host", "Enter the Default Till Log-In HOST Name", "edTillHost"},
    {8, "login-database", "Enter the Default Till Database User Code", "cmbTillDBName"},
    {9, "company", "Enter the Default Till Company", "cmbTillDBName"},
    {10, "branch", "Enter the Default Till Branch", "cmbTillDBName"},
    {11, "pole-port", "The Display Pole Port must be Entered", "cmbPolePort"},
    {12, "scale-port", "The Scale Port must be Entered", "cmbScalePort"},
};

// Precondition: number is 1 to 12, otherwise the table is read out of range.
std::optional<ConsoleCheckFailure> failed(int number)
{
    return ConsoleCheckFailure{number, QString::fromUtf8(Checks[number - 1].message)};
}

// The check of the shared connection checks that failed, by the entry it names.
std::optional<ConsoleCheckFailure> failedEntry(const ConnectionCheckFailure &failure)
{
    // An entry outside the switch falls back to check 10. The text is the shared check's own
    // message, not the table's.
    int number = 10;
    switch (failure.entry) {
    case ConnectionEntry::CommonConnector:
        number = 2;
        break;
    case ConnectionEntry::TillConnector:
        number = 3;
        break;
    case ConnectionEntry::LocalConnector:
        number = 4;
        break;
    case ConnectionEntry::CommonHost:
        number = 5;
        break;
    case ConnectionEntry::CommonDBName:
        number = 6;
        break;
    case ConnectionEntry::TillHost:
        number = 7;
        break;
    case ConnectionEntry::TillDBName:
        number = 8;
        break;
    case ConnectionEntry::TillCO:
        number = 9;
        break;
    case ConnectionEntry::TillBranch:
        number = 10;
        break;
    }
    return ConsoleCheckFailure{number, failure.message};
}

} // namespace

const ConsoleCheck *ConsoleChecks()
{
    return Checks;
}

std::optional<ConsoleCheckFailure> RunConsoleChecks(ConsoleEntries &p, ConsoleFields &f, WorkstationSettings &s,
                                                    const QString &defaultUser, const QString &defaultPassword)
{
    // The console's starting values are set before anything is read, so a page that ticks nothing
    // still leaves defined flags, e.g. sStandAlone "Y" and sAllowDBConnect "N".
    f.sFixIP = No;
    f.sFormat = QStringLiteral("A");
    f.sAllowDBConnect = No;
    f.sStandAlone = Yes;
    ClearPeripheralSettings(s);

    s.AltPrinter1 = p.cmbTillAltPrinter1;
    s.AltPrinter2 = p.cmbTillAltPrinter2;
    s.AltPrinter3 = p.cmbTillAltPrinter3;

    // Card device: the MAC option puts the adapter address into the serial box.
    s.CardDeviceType = p.rbSerialNo ? QStringLiteral("S") : QStringLiteral("M");
    // With the MAC option the serial box is overwritten before the blank test, so an empty
    // MACAddress fails check 1 whatever the page typed.
    if (s.CardDeviceType == u"M")
        p.edCardDeviceSerialID = s.MACAddress;
    if (blank(p.edCardDeviceSerialID))
        return failed(1);
    s.CardDeviceID = TrimBlanks(p.edCardDeviceSerialID);

    if (p.chkAllowDBConnect)
        f.sAllowDBConnect = Yes;
    // Stand-alone defaults to "Y" above and only an unticked box turns it to "N".
    if (!p.chkLocStandAloneTill)
        f.sStandAlone = No;
    if (p.grpSignaturePad) {
        s.SignPad = Yes;
        s.SignPadType = TextBefore(p.cmbSignPadType, u'-', Yes);
    }

    // Checks 2 to 10 are the console's own, over the same values its page
    // hands them: connection drivers, hosts and names, then the log-in
    // database, company and branch.
    f.sCmnConnector = ConnectorCodeOf(p.cmbCmnConnector);
    f.sQVXConnector = ConnectorCodeOf(p.cmbQVXConnector);
    f.sLocConnector = ConnectorCodeOf(p.cmbLocConnector);
    ConnectionEntries entries;
    entries.CommonConnector = f.sCmnConnector;
    entries.TillConnector = f.sQVXConnector;
    entries.LocalConnector = f.sLocConnector;
    entries.CommonHost = p.edCommonHost;
    entries.CommonDBName = p.edCommonDBName;
    entries.TillHost = p.edTillHost;
    entries.TillCO = p.edCO;
    entries.TillBranch = p.edBranch;
    // TillDBName is not filled yet, so only connectors, hosts, company and branch are judged here;
    // the log-in database waits for CheckTillLogIn.
    if (auto failure = CheckConnectorsAndHosts(entries))
        return failedEntry(*failure);

    // Blank credentials get the defaults only once checks 1 to 7 have passed. An earlier failure
    // leaves them blank. User and password are filled independently.
    const std::pair<QString *, QString *> credentials[] = {
        {&p.edCommonUser, &p.edCommonPswd}, {&p.edTillUser, &p.edTillPswd}, {&p.edLocUser, &p.edLocPswd}};
    for (const auto &[user, password] : credentials) {
        if (blank(*user))
            *user = defaultUser;
        if (blank(*password))
            *password = defaultPassword;
    }

    // The name to save is derived from the field's current value and the shown log-in database,
    // and only then checked as check 8.
    f.sTillDBName = TillDBNameToSave(f.sTillDBName, p.edCurrTillDBName);
    entries.TillDBName = f.sTillDBName;
    if (auto failure = CheckTillLogIn(entries))
        return failedEntry(*failure);

    // Everything from here runs only after checks 1 to 10 pass; an unticked group keeps the values
    // ClearPeripheralSettings left.
    s.TillLoginWH = ConnectorCodeOf(p.cmbWH);
    if (p.grpCashGuard) {
        s.DeviceActive = Yes;
        s.DeviceIni = p.edCGInitSettings;
        // The two transport ticks are tested separately, so a page with both set records both the
        // COM port and the IP address.
        if (p.rbCGComPort) {
            s.DeviceUseCP = Yes;
            s.DeviceCP = p.edCGComPort;
        }
        if (p.rbCGTcpIP) {
            s.DeviceUseIP = Yes;
            s.DeviceIPAddr = p.edCGIPAddress;
            s.DeviceIPPort = p.edCGIPPort;
        }
    }
    if (p.grpRevmax) {
        s.RevmaxActive = Yes;
        s.RevmaxURL = p.edRevMaxURL;
    }
    if (p.grpBiometrics) {
        s.BDActive = Yes;
        s.BDDeviceCode = TextBefore(p.cmbBDDevice, u'-', Yes);
        s.BDDeviceName = TextAfter(p.cmbBDDevice, u'-', Yes);
    }
    if (p.grpPoleDisplay) {
        s.PoleAttached = Yes;
        s.PolePort = TrimBlanks(p.cmbPolePort);
        // A ticked pole group with a blank or all-blank port stops at check 11 with PoleAttached
        // already "Y" and the rest of the pole and scale values unset.
        if (s.PolePort.isEmpty())
            return failed(11);
        s.PoleBaudRate = TrimBlanks(p.cmbPoleBaudRate);
        s.PoleByteSize = TrimBlanks(p.cmbPoleByteSize);
        s.PoleStopBits = TrimBlanks(p.cmbPoleStopBits);
        s.PoleParity = TrimBlanks(p.cmbPoleParity);
    }
    if (p.grpScaleAttached) {
        s.ScaleAttached = Yes;
        s.ScalePort = TrimBlanks(p.cmbScalePort);
        // Same rule for the scale, check 12; the scale's other values are taken only when a port
        // is given.
        if (s.ScalePort.isEmpty())
            return failed(12);
        s.ScaleBaudRate = TrimBlanks(p.cmbScaleBaudRate);
        s.ScaleDataBits = TrimBlanks(p.cmbScaleDataBits);
        s.ScaleStopBits = TrimBlanks(p.cmbScaleStopBits);
        s.ScaleParity = TrimBlanks(p.cmbScaleParity);
        s.ScaleMachine = TrimBlanks(p.cmbScaleMachine);
    }
    // An empty result means all twelve checks passed and the record and fields are complete.
    return std::nullopt;
}

// Credentials come as RunConsoleChecks left them, defaults included, so this is meant to follow a
// passing run.
SettingsPage SettingsPageOf(const ConsoleEntries &p, const ConsoleFields &f)
{
    SettingsPage page;
    page.sFormat = f.sFormat;
    page.sCmnConnector = f.sCmnConnector;
    page.sLocConnector = f.sLocConnector;
    page.sStandAlone = f.sStandAlone;
    page.sQVXConnector = f.sQVXConnector;
    page.sTillDBName = f.sTillDBName;
    page.sAllowDBConnect = f.sAllowDBConnect;
    page.sFixIP = f.sFixIP;
    page.edCommonHost = p.edCommonHost;
    page.edCommonUser = p.edCommonUser;
    page.edCommonPswd = p.edCommonPswd;
    page.edCommonDBName = p.edCommonDBName;
    page.cmbServerCategory = p.cmbServerCategory;
    page.edLocHost = p.edLocHost;
    page.edLocUser = p.edLocUser;
    page.edLocPswd = p.edLocPswd;
    page.edLocDBName = p.edLocDBName;
    page.edTillHost = p.edTillHost;
    page.edTillUser = p.edTillUser;
    page.edTillPswd = p.edTillPswd;
    page.edCO = p.edCO;
    page.edBranch = p.edBranch;
    page.edKestrix = p.edKestrix;
    return page;
}

} // namespace qmr
