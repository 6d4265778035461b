/*
 * Moves a workstation's stored settings onto the page and its lists, and reads the page back for
 * Save. The opening runs NewPage, then OpenStoredSettings for boxes and ticks, then
 * SelectStoredEntries and SelectStoredConnectors on the lists. Later, ReadLists copies each list's
 * shown text into the page, and SettingsPageOf picks the fields the settings writer takes.
 * ListFields is shared by ReadLists and ValuePageLists, so a list named there is both read back
 * and, in a windowless run, created. ValuePageLists keeps one ValueList per control name in a map
 * and throws for a name it lacks.
 */
#include "registration/RegistrationPage.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "registration/PageLists.h"

#include <map>
#include <stdexcept>
#include <string>

namespace qmr {

namespace {

// The choose-only lists that the page keeps the shown text of.
struct ListField {
    const char *control;
    QString RegistrationPage::*field;
};
using P = RegistrationPage;
// Each entry pairs a control name with the page member that receives its shown text. cmbPolePort
// and cmbScalePort are absent: OpenStoredSettings writes those page fields directly, and
// ValuePageLists creates no list for them.
const ListField ListFields[] = {
    {"cmbCmnConnector", &P::cmbCmnConnector},
    {"cmbQVXConnector", &P::cmbQVXConnector},
    {"cmbLocConnector", &P::cmbLocConnector},
    {"cmbServerCategory", &P::cmbServerCategory},
    {"cmbWH", &P::cmbWH},
    {"cmbSignPadType", &P::cmbSignPadType},
    {"cmbBDDevice", &P::cmbBDDevice},
    {"cmbPoleBaudRate", &P::cmbPoleBaudRate},
    {"cmbPoleByteSize", &P::cmbPoleByteSize},
    {"cmbPoleStopBits", &P::cmbPoleStopBits},
    {"cmbPoleParity", &P::cmbPoleParity},
    {"cmbScaleBaudRate", &P::cmbScaleBaudRate},
    {"cmbScaleDataBits", &P::cmbScaleDataBits},
    {"cmbScaleStopBits", &P::cmbScaleStopBits},
    {"cmbScaleParity", &P::cmbScaleParity},
    {"cmbScaleMachine", &P::cmbScaleMachine},
    {"cmbTillAltPrinter1", &P::cmbTillAltPrinter1},
    {"cmbTillAltPrinter2", &P::cmbTillAltPrinter2},
    {"cmbTillAltPrinter3", &P::cmbTillAltPrinter3},
};

// Selects by text only when the stored value holds something: for an empty
// value the opening keeps the list as it is.
void selectTextIfSet(PickList &list, const QString &value)
{
    if (!IsBlank(value))
        SelectComboItem(value, list, 0);
}

} // namespace

RegistrationPage NewPage(const WorkstationSettings &s, const DefaultCredentials &defaults, PageLists &lists)
{
    RegistrationPage page;
    page.edMACAddr = s.MACAddress;
    page.edMACSerial = s.SerialNo;
    page.edMACPCName = s.PCName;
    // The lists must already hold their entries; on a ValueList with no entries, index 0 is
    // clamped to no selection.
    for (const char *connector : {"cmbCmnConnector", "cmbQVXConnector", "cmbLocConnector"})
        lists.list(connector).setCurrentIndex(0);
    page.cmbScalePort.clear();
    for (const char *scale :
         {"cmbScaleBaudRate", "cmbScaleDataBits", "cmbScaleStopBits", "cmbScaleParity", "cmbScaleMachine"})
        lists.list(scale).setCurrentIndex(-1);
    // The page is fresh here, so all six user and password boxes are blank and every one takes the
    // default log-in.
    FillDefaultCredentials(page, defaults);
    return page;
}

void OpenStoredSettings(const WorkstationSettings &s, RegistrationPage &page)
{
    // The boxes take the stored values, empty ones included.
    page.edCommonHost = s.CommonHost;
    page.edCommonUser = s.CommonUser;
    page.edCommonPswd = s.CommonPswd;
    page.edCommonDBName = s.CommonDBName;
    page.edLocHost = s.LocalHost;
    page.edLocUser = s.LocalUser;
    page.edLocPswd = s.LocalPswd;
    page.edLocDBName = s.LocalDBName;
    page.edTillHost = s.TillHost;
    page.edTillUser = s.TillUser;
    page.edTillPswd = s.TillPswd;
    page.sTillDBName = s.TillDBName;
    page.sAllowDBConnect = s.TillAllowDBConnect;
    page.edCO = s.TillCO;
    page.edBranch = s.TillBranch;
    page.edKestrix = s.TillKestrix;
    page.edTillLoginWH = s.TillLoginWH;

    // "M" keeps the serial box's text (Save puts the MAC address into it);
    // "S" asks for the serial anew.
    if (s.CardDeviceType == u"M") {
        page.rbSerialNo = false;
    } else if (s.CardDeviceType == u"S") {
        page.rbSerialNo = true;
        page.edCardDeviceSerialID.clear();
    }
    // This must follow the copy of TillDBName above, since it reads the page's field, not the
    // record.
    page.edCurrTillDBName = page.sTillDBName;
    page.chkAllowDBConnect = IsYes(page.sAllowDBConnect);
    page.chkLocStandAloneTill = IsYes(s.LocalStandAloneTill);
    page.grpSignaturePad = IsYes(s.SignPad);

    page.grpCashGuard = IsYes(s.DeviceActive);
    page.edCGInitSettings = s.DeviceIni;
    if (IsYes(s.DeviceUseCP)) {
        page.rbCGComPort = true;
        page.edCGComPort = s.DeviceCP;
    }
    // Runs after the COM-port block, so when both flags are yes the TCP/IP option wins and
    // rbCGComPort ends false.
    if (IsYes(s.DeviceUseIP)) {
        page.rbCGComPort = false;
        page.rbCGTcpIP = true;
        page.edCGIPAddress = s.DeviceIPAddr;
        page.edCGIPPort = s.DeviceIPPort;
    }
    // When the flag is not yes, grpRevmax and the URL keep what the page already had; the pole and
    // scale groups below behave the same way.
    if (IsYesAnyCase(s.RevmaxActive)) {
        page.grpRevmax = true;
        page.edRevMaxURL = s.RevmaxURL;
    }
    page.grpBiometrics = IsYesAnyCase(s.BDActive);

    // The port lists also take typed text: a stored port stands as stored,
    // or as the entry of its code (a port typed by hand, COM12, is in none).
    if (IsYesAnyCase(s.PoleAttached)) {
        page.grpPoleDisplay = true;
        // Example: a stored port that matches an entry by code shows that entry's text. COM12
        // matches none and stays as stored, and a blank port stays blank.
        const QString entry = IsBlank(s.PolePort)
            ? QString()
            : ChosenEntry(DesignTimeEntries(QStringLiteral("cmbPolePort")), s.PolePort, 1);
        page.cmbPolePort = entry.isEmpty() ? s.PolePort : entry;
    }
    if (IsYesAnyCase(s.ScaleAttached)) {
        page.grpScaleAttached = true;
        // The scale port is taken as stored, with no lookup in the port entries.
        page.cmbScalePort = s.ScalePort;
    }
}

void SelectStoredEntries(const WorkstationSettings &s, PageLists &lists)
{
    SelectStoredCode(lists.list("cmbServerCategory"), s.CommonSvrCat);
    SelectStoredCode(lists.list("cmbWH"), s.TillLoginWH);
    // Only an exactly empty sign pad type is skipped; one made of spaces still goes to
    // SelectComboItem.
    if (IsYes(s.SignPad) && !s.SignPadType.isEmpty())
        SelectComboItem(s.SignPadType, lists.list("cmbSignPadType"), 0);
    // The biometric device is matched by code part (mode 1), unlike the whole-text matches around
    // it.
    if (!IsBlank(s.BDDeviceCode))
        SelectComboItem(s.BDDeviceCode, lists.list("cmbBDDevice"), 1);
    selectTextIfSet(lists.list("cmbTillAltPrinter1"), s.AltPrinter1);
    selectTextIfSet(lists.list("cmbTillAltPrinter2"), s.AltPrinter2);
    selectTextIfSet(lists.list("cmbTillAltPrinter3"), s.AltPrinter3);
    // Pole and scale lists are touched only when their group is attached; otherwise they keep
    // whatever selection they already had.
    if (IsYesAnyCase(s.PoleAttached)) {
        selectTextIfSet(lists.list("cmbPoleBaudRate"), s.PoleBaudRate);
        selectTextIfSet(lists.list("cmbPoleByteSize"), s.PoleByteSize);
        selectTextIfSet(lists.list("cmbPoleStopBits"), s.PoleStopBits);
        selectTextIfSet(lists.list("cmbPoleParity"), s.PoleParity);
    }
    if (IsYesAnyCase(s.ScaleAttached)) {
        selectTextIfSet(lists.list("cmbScaleBaudRate"), s.ScaleBaudRate);
        selectTextIfSet(lists.list("cmbScaleDataBits"), s.ScaleDataBits);
        selectTextIfSet(lists.list("cmbScaleStopBits"), s.ScaleStopBits);
        selectTextIfSet(lists.list("cmbScaleParity"), s.ScaleParity);
        selectTextIfSet(lists.list("cmbScaleMachine"), s.ScaleMachine);
    }
}

void SelectStoredConnectors(const WorkstationSettings &s, PageLists &lists)
{
    SelectStoredCode(lists.list("cmbCmnConnector"), s.CommonConnector);
    SelectStoredCode(lists.list("cmbQVXConnector"), s.TillConnector);
    SelectStoredCode(lists.list("cmbLocConnector"), s.LocalConnector);
}

void TakeCommonConnection(const RegistrationPage &page, WorkstationSettings &s)
{
    // Copied as typed: nothing is trimmed, and blank boxes overwrite the stored values.
    s.CommonHost = page.edCommonHost;
    s.CommonDBName = page.edCommonDBName;
    s.CommonUser = page.edCommonUser;
    s.CommonPswd = page.edCommonPswd;
}

void FillDefaultCredentials(RegistrationPage &page, const DefaultCredentials &defaults)
{
    const std::pair<QString *, QString *> boxes[] = {{&page.edCommonUser, &page.edCommonPswd},
                                                     {&page.edTillUser, &page.edTillPswd},
                                                     {&page.edLocUser, &page.edLocPswd}};
    // User and password are filled independently: a typed user with a blank password keeps the
    // user and gets only the default password.
    for (const auto &[user, password] : boxes) {
        if (IsBlank(*user))
            *user = defaults.user;
        if (IsBlank(*password))
            *password = defaults.password;
    }
}

void ReadLists(RegistrationPage &page, PageLists &lists)
{
    // Assigns through the member pointer, so each ListFields entry lands in its own page field.
    for (const ListField &f : ListFields)
        page.*f.field = ShownText(lists.list(f.control));
}

struct ValuePageLists::Lists {
    std::map<QString, ValueList> byName;
};

ValuePageLists::ValuePageLists(const QStringList &printers) : lists_(std::make_unique<Lists>())
{
    // operator[] creates an empty cmbTillDBName list, so list() finds it; since it is not in
    // ListFields, ReadLists never reads it.
    lists_->byName[QStringLiteral("cmbTillDBName")];
    for (const ListField &f : ListFields)
        FillDesignTimeList(lists_->byName[QLatin1String(f.control)], QLatin1String(f.control));
    // FillDesignTimeList gave these lists no design-time entries and no selection. The empty entry
    // comes first, then the printers, and addItem leaves the selection at none.
    for (const char *alternate : {"cmbTillAltPrinter1", "cmbTillAltPrinter2", "cmbTillAltPrinter3"}) {
        ValueList &list = lists_->byName[QLatin1String(alternate)];
        list.addItem(QString());
        for (const QString &printer : printers)
            list.addItem(printer);
    }
}

ValuePageLists::~ValuePageLists() = default;

PickList &ValuePageLists::list(const char *control)
{
    const auto found = lists_->byName.find(QLatin1String(control));
    // Example: list("cmbPolePort") throws, since that name is neither in ListFields nor among the
    // lists added in the constructor.
    if (found == lists_->byName.end())
        throw std::logic_error(std::string("The page has no list ") + control);
    return found->second;
}

QStringList BlankCredentials(const RegistrationPage &page)
{
    const std::pair<const char *, const QString &> boxes[] = {
        {"Common user", page.edCommonUser}, {"Common password", page.edCommonPswd},
        {"Till DB user", page.edTillUser},  {"Till DB password", page.edTillPswd},
        {"Local user", page.edLocUser},     {"Local password", page.edLocPswd}};
    // Names come back in the fixed order above, common first; the result is empty when none of the
    // six boxes is blank.
    QStringList blanks;
    for (const auto &[name, box] : boxes)
        if (IsBlank(box))
            blanks.append(QString::fromLatin1(name));
    return blanks;
}

SettingsPage SettingsPageOf(const RegistrationPage &p)
{
    // Only the console's own fields, the connection boxes, company, branch, the Kestrix box and
    // cmbServerCategory go across. The device, printer and other list fields of the page are not
    // copied.
    SettingsPage page;
    page.sFormat = p.sFormat;
    page.sCmnConnector = p.sCmnConnector;
    page.sLocConnector = p.sLocConnector;
    page.sStandAlone = p.sStandAlone;
    page.sQVXConnector = p.sQVXConnector;
    page.sTillDBName = p.sTillDBName;
    page.sAllowDBConnect = p.sAllowDBConnect;
    page.sFixIP = p.sFixIP;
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
