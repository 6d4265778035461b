#pragma once
// The console's page as values and the checks its Save runs over them, in the
// console's order. Unattended registration fills the page from a settings
// page instead of the keyboard and then runs exactly these steps, so that a
// till registered from a controller passes the same checks, in the same order
// and with the same texts, as one registered at the keyboard.

#include "settings/SettingsFile.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qmr {

struct WorkstationSettings;

// What the operator leaves on the console's pages, control by control: a box's
// text, a list's shown text (empty when nothing is chosen), a box or group's tick.
struct ConsoleEntries {
    // Tab 0: [ Common Database Settings ]
    QString cmbCmnConnector;
    QString edCommonHost;
    QString edCommonDBName;
    QString edCommonUser;
    QString edCommonPswd;
    // [ Default Log-in Database for Quorvex ]
    QString cmbQVXConnector;
    QString cmbServerCategory;
    QString edTillHost;
    QString edTillUser;
    QString edTillPswd;
    QString edCurrTillDBName;
    QString edCO;
    QString edBranch;
    QString cmbWH;
    QString edTillLoginWH;
    bool chkAllowDBConnect = false;
    // [ Local Database Settings ]
    QString cmbLocConnector;
    QString edLocHost;
    QString edLocUser;
    QString edLocPswd;
    QString edLocDBName;
    bool chkLocStandAloneTill = false;
    // [ This Workstation Information ]
    QString edKestrix;
    bool chkRegSSL = false;

    // Tab 1
    bool rbSerialNo = false; // otherwise "Use Machine MAC Addresss"
    QString edCardDeviceSerialID;
    bool grpSignaturePad = false;
    QString cmbSignPadType;
    bool grpRevmax = false;
    QString edRevMaxURL;
    bool grpBiometrics = false;
    QString cmbBDDevice;
    bool grpPoleDisplay = false;
    QString cmbPolePort;
    QString cmbPoleBaudRate;
    QString cmbPoleByteSize;
    QString cmbPoleStopBits;
    QString cmbPoleParity;
    bool grpScaleAttached = false;
    QString cmbScalePort;
    QString cmbScaleBaudRate;
    QString cmbScaleDataBits;
    QString cmbScaleStopBits;
    QString cmbScaleParity;
    QString cmbScaleMachine;

    // Tab 2
    bool grpCashGuard = false;
    QString edCGInitSettings;
    bool rbCGComPort = false;
    bool rbCGTcpIP = false;
    QString edCGComPort;
    QString edCGIPAddress;
    QString edCGIPPort;
    QString cmbTillAltPrinter1;
    QString cmbTillAltPrinter2;
    QString cmbTillAltPrinter3;
};

// The console's own fields that Save's checks set and the writer reads.
struct ConsoleFields {
    QString sFormat;
    QString sFixIP = QStringLiteral("N");
    QString sAllowDBConnect = QStringLiteral("N");
    QString sStandAlone;
    QString sTillDBName;
    QString sQVXConnector;
    QString sCmnConnector;
    QString sLocConnector;
};

// One check of Save, numbered in the console's order.
struct ConsoleCheck {
    int number;
    const char *name; // stable name for scripts: "common-host", "pole-port", ...
    const char *message; // the console's status-line text
    const char *control; // the control the console moves the focus to
};
// The twelve checks, in order.
const ConsoleCheck *ConsoleChecks();
inline constexpr int ConsoleCheckCount = 12;

// A failed check: which one, and the text the console shows for it.
struct ConsoleCheckFailure {
    int number = 0;
    QString message;
};

// Runs Save's validation over the page: resets the device fields of the record,
// takes the page's values into the record and the console fields, and checks
// them, stopping at the first failure (as the console does, which leaves the
// record as far as it got). Blank credential boxes get `defaultUser` and
// `defaultPassword` on the way, as on the console. Returns the failed check.
std::optional<ConsoleCheckFailure> RunConsoleChecks(ConsoleEntries &page, ConsoleFields &fields, WorkstationSettings &s,
                                                    const QString &defaultUser, const QString &defaultPassword);

// What Save hands to the settings writer once the checks have passed.
SettingsPage SettingsPageOf(const ConsoleEntries &page, const ConsoleFields &fields);

} // namespace qmr
