#pragma once
// The registration as values: what the console's pages hold, control by
// control, and the console's own fields. The console fills it from its
// controls and shows it on them; unattended registration fills it from a
// settings page. Everything that makes a registration of it (the checks, the
// steps into the settings record, the connect actions, the page the settings
// writer takes) works on this one value, so both faces register alike.

#include "registration/PageLists.h"
#include "settings/SettingsFile.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qmr {

struct WorkstationSettings;

// The installed default SQL log-in that empty user and password boxes get.
struct DefaultCredentials {
    QString user;
    QString password;
};

// A box's text, a list's shown text (empty when nothing is chosen), a box or
// group's tick. The names are the controls' names.
struct RegistrationPage {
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
    QString edLocHost = QStringLiteral("(local)");
    QString edLocUser;
    QString edLocPswd;
    QString edLocDBName;
    bool chkLocStandAloneTill = false;
    // [ This Workstation Information ]
    QString edMACAddr;
    QString edMACSerial;
    QString edMACPCName;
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

    // The console's own fields.
    bool sCommonConnected = false;
    QString sFormat;
    QString sFixIP = QStringLiteral("N");
    QString sAllowDBConnect = QStringLiteral("N");
    QString sStandAlone;
    QString sTillDBName;
    QString sQVXConnector;
    QString sCmnConnector;
    QString sLocConnector;
};

// The opening's steps, in its order: the page before the settings file is read
// (the machine's identity, the first entry of each connector list, no scale
// settings, the default log-in in every empty user and password box).
RegistrationPage NewPage(const WorkstationSettings &s, const DefaultCredentials &defaults, PageLists &lists);
// A settings file's values, read into `s`, onto the page's boxes, ticks and
// options...
void OpenStoredSettings(const WorkstationSettings &s, RegistrationPage &page);
// ... then, once the ticked groups are shown, into its lists (the connectors
// apart, below). A stored value that no entry matches leaves its list without
// a selection.
void SelectStoredEntries(const WorkstationSettings &s, PageLists &lists);
// The stored connectors in the three connector lists (SelectStoredCode).
void SelectStoredConnectors(const WorkstationSettings &s, PageLists &lists);

// The common group's host, database, user and password into the record, as
// typed (connect-common, and Save when the common database was never connected).
void TakeCommonConnection(const RegistrationPage &page, WorkstationSettings &s);

// Empty (after trimming) user and password boxes get the default log-in.
void FillDefaultCredentials(RegistrationPage &page, const DefaultCredentials &defaults);

// What the pages' choose-only lists show, into the page.
void ReadLists(RegistrationPage &page, PageLists &lists);

// The pages' choose-only lists as plain values, as the console creates them:
// the design-time entries, and in the alternate-printer lists an empty entry
// and then `printers`.
class ValuePageLists : public PageLists {
public:
    explicit ValuePageLists(const QStringList &printers);
    ~ValuePageLists() override;
    PickList &list(const char *control) override;

private:
    struct Lists;
    std::unique_ptr<Lists> lists_;
};

// The user and password boxes left blank, by name ("Till DB password").
QStringList BlankCredentials(const RegistrationPage &page);

// What Save hands to the settings writer once the checks have passed.
SettingsPage SettingsPageOf(const RegistrationPage &page);

} // namespace qmr
