/*
 * Rebuilds, as plain values, what the console page shows once it has opened on a settings record.
 * The ValueList objects hold the entries of the page's combo boxes. ChosenEntry and
 * ChosenEntryIfSet select a stored value in one of these lists and return the text it would show.
 * OpenedPage runs the opening's steps in order: it copies text fields, turns "Y" flags into ticks
 * and picks list entries. ConsoleListEntries returns the same lists by control name.
 */
#include "fleet/OpenedPage.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"

namespace qmr {

namespace {

// Flags compared with == to Yes match only an upper-case "Y"; flags passed to isYesAnyCase also
// accept "y".
const QString Yes = QStringLiteral("Y");

bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

bool isYesAnyCase(const QString &flag)
{
    return flag.compare(Yes, Qt::CaseInsensitive) == 0;
}

// The console's design-time lists.
const ValueList &commonConnectors()
{
    // The two connector lists hold the same entries. This one puts *NONE* last and otherConnectors
    // puts it first, so every other entry sits one place later there.
    static const ValueList list{"MSOLEDBSQL - Microsoft Driver > 2025",
                                "SQLNCLI11.1 - SQL Server Native Client 11.1 [ > 2014  and  < 202",
                                "SQLODBC - ODBC Driver",
                                "SQLOLEDB - MSSQL Server [ < 2008]",
                                "SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]",
                                "SQLOLEDB.1.2 - MSSQL Server [ > 2020 ]",
                                "OLEDB - Legacy OLE DB",
                                "SQLNCLI - SQL Server Native Client 11.0",
                                "ADO - ADO.NET (commonly used with .NET apps)",
                                "MYSQL- MySQL Default Driver",
                                "*NONE* - No Providor"};
    return list;
}
const ValueList &otherConnectors()
{
    static const ValueList list{"*NONE* - No Providor",
                                "MSOLEDBSQL - Microsoft Driver > 2025",
                                "SQLNCLI11.1 - SQL Server Native Client 11.1 [ > 2014  and  < 202",
                                "SQLODBC - ODBC Driver",
                                "SQLOLEDB - MSSQL Server [ < 2008]",
                                "SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]",
                                "SQLOLEDB.1.2 - MSSQL Server [ > 2020 ]",
                                "OLEDB - Legacy OLE DB",
                                "SQLNCLI - SQL Server Native Client 11.0",
                                "ADO - ADO.NET (commonly used with .NET apps)",
                                "MYSQL- MySQL Default Driver"};
    return list;
}
const ValueList BDDevices{"01 - Digital Persona Biometic Device (U4500)", "02 - ZKTeco 9500"};
const ValueList SignPadTypes{"EPAD", "WACOM"};
const ValueList Ports{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};
const ValueList BaudRates{"2400", "4800", "9600", "14400", "19200", "38400"};
const ValueList ByteSizes{"4", "5", "6", "7", "8"};
const ValueList PoleStopBits{"ONESTOPBIT", "ONE5STOPBITS", "TWOSTOPBITS"};
const ValueList ScaleStopBits{"1", "1.5", "2"};
const ValueList Parities{"None", "Odd", "Even", "Mark", "Space"};
const ValueList ScaleMachines{"Slitter", "Others"};

// An editable port list: the stored text as typed, or the entry it names.
QString portText(const QString &port)
{
    // A blank port is returned as it stands. A non-blank one that matches no entry by code, such
    // as "COM12", is kept as typed.
    if (!blank(port)) {
        const QString entry = ChosenEntry(Ports, port, 1);
        if (!entry.isEmpty())
            return entry;
    }
    return port;
}

} // namespace

QString ChosenEntry(const PickList &list, const QString &value, int mode)
{
    // A value that matches no entry gives index -1 and so an empty text, as an empty list does.
    const int i = FindComboItem(value, list, mode);
    return i >= 0 ? list.itemText(i) : QString();
}

QString ChosenEntryIfSet(const PickList &list, const QString &value, int mode)
{
    // Blank means empty after TrimBlanks, so "  " returns empty without searching the list.
    return blank(value) ? QString() : ChosenEntry(list, value, mode);
}

ConsoleEntries OpenedPage(const WorkstationSettings &s, const ConnectorChoice &connectors, const QStringList &printers,
                          bool registerSsl)
{
    ConsoleEntries p;
    // Connectors are matched in mode 1 against the list that each control uses.
    p.cmbCmnConnector = ChosenEntry(commonConnectors(), connectors.common, 1);
    p.cmbQVXConnector = ChosenEntry(otherConnectors(), connectors.login, 1);
    p.cmbLocConnector = ChosenEntry(otherConnectors(), connectors.local, 1);
    p.edCommonHost = s.CommonHost;
    p.edCommonUser = s.CommonUser;
    p.edCommonPswd = s.CommonPswd;
    p.edCommonDBName = s.CommonDBName;
    p.edLocHost = s.LocalHost;
    p.edLocUser = s.LocalUser;
    p.edLocPswd = s.LocalPswd;
    p.edLocDBName = s.LocalDBName;
    p.edTillHost = s.TillHost;
    p.edTillUser = s.TillUser;
    p.edTillPswd = s.TillPswd;
    p.edCO = s.TillCO;
    p.edBranch = s.TillBranch;
    p.edKestrix = s.TillKestrix;
    p.edTillLoginWH = s.TillLoginWH;
    p.edCurrTillDBName = s.TillDBName;
    p.chkAllowDBConnect = s.TillAllowDBConnect == Yes;
    p.chkLocStandAloneTill = s.LocalStandAloneTill == Yes;
    p.chkRegSSL = registerSsl;
    // Without a connection the server category and warehouse lists hold
    // nothing to choose from; the stored codes stand for the operator's choice.
    p.cmbServerCategory = s.CommonSvrCat;
    p.cmbWH = s.TillLoginWH;

    // A serial typed for the card device stays; the MAC option needs none.
    p.rbSerialNo = s.CardDeviceType == u"S";
    // Any CardDeviceType other than "S", blank included, leaves the MAC option and an empty serial
    // box.
    if (p.rbSerialNo)
        p.edCardDeviceSerialID = s.CardDeviceID;
    p.grpSignaturePad = s.SignPad == Yes;
    if (p.grpSignaturePad)
        p.cmbSignPadType = ChosenEntryIfSet(SignPadTypes, s.SignPadType, 0);
    p.grpCashGuard = s.DeviceActive == Yes;
    p.edCGInitSettings = s.DeviceIni;
    // Both port steps may run. With DeviceUseCP and DeviceUseIP both "Y", the IP step clears
    // rbCGComPort and ticks rbCGTcpIP, while edCGComPort still holds DeviceCP.
    if (s.DeviceUseCP == Yes) {
        p.rbCGComPort = true;
        p.edCGComPort = s.DeviceCP;
    }
    if (s.DeviceUseIP == Yes) {
        p.rbCGComPort = false;
        p.rbCGTcpIP = true;
        p.edCGIPAddress = s.DeviceIPAddr;
        p.edCGIPPort = s.DeviceIPPort;
    }
    // RevmaxURL is copied only when the group is ticked; otherwise edRevMaxURL stays empty.
    p.grpRevmax = isYesAnyCase(s.RevmaxActive);
    if (p.grpRevmax)
        p.edRevMaxURL = s.RevmaxURL;
    // The biometric device is chosen whether or not BDActive ticks its group.
    p.cmbBDDevice = ChosenEntryIfSet(BDDevices, s.BDDeviceCode, 1);
    p.grpBiometrics = isYesAnyCase(s.BDActive);

    ValueList altPrinters;
    // An empty entry comes ahead of the installed printers, so a printer's index here is its
    // position in printers plus one.
    altPrinters.addItem(QString());
    for (const QString &printer : printers)
        altPrinters.addItem(printer);
    p.cmbTillAltPrinter1 = ChosenEntryIfSet(altPrinters, s.AltPrinter1, 0);
    p.cmbTillAltPrinter2 = ChosenEntryIfSet(altPrinters, s.AltPrinter2, 0);
    p.cmbTillAltPrinter3 = ChosenEntryIfSet(altPrinters, s.AltPrinter3, 0);

    p.grpPoleDisplay = isYesAnyCase(s.PoleAttached);
    if (p.grpPoleDisplay) {
        // The pole port goes through portText, while the scale port below is copied as stored
        // without any matching.
        p.cmbPolePort = portText(s.PolePort);
        p.cmbPoleBaudRate = ChosenEntryIfSet(BaudRates, s.PoleBaudRate, 0);
        p.cmbPoleByteSize = ChosenEntryIfSet(ByteSizes, s.PoleByteSize, 0);
        p.cmbPoleStopBits = ChosenEntryIfSet(PoleStopBits, s.PoleStopBits, 0);
        p.cmbPoleParity = ChosenEntryIfSet(Parities, s.PoleParity, 0);
    }
    p.grpScaleAttached = isYesAnyCase(s.ScaleAttached);
    if (p.grpScaleAttached) {
        p.cmbScalePort = s.ScalePort;
        p.cmbScaleBaudRate = ChosenEntryIfSet(BaudRates, s.ScaleBaudRate, 0);
        p.cmbScaleDataBits = ChosenEntryIfSet(ByteSizes, s.ScaleDataBits, 0);
        p.cmbScaleStopBits = ChosenEntryIfSet(ScaleStopBits, s.ScaleStopBits, 0);
        p.cmbScaleParity = ChosenEntryIfSet(Parities, s.ScaleParity, 0);
        p.cmbScaleMachine = ChosenEntryIfSet(ScaleMachines, s.ScaleMachine, 0);
    }
    return p;
}

QStringList ConsoleListEntries(const QString &control)
{
    // Some lists serve two controls. A name missing from this table, or spelt in another letter
    // case, yields an empty list.
    const std::pair<const char *, const ValueList *> lists[] = {
        {"cmbCmnConnector", &commonConnectors()},
        {"cmbQVXConnector", &otherConnectors()},
        {"cmbLocConnector", &otherConnectors()},
        {"cmbBDDevice", &BDDevices},
        {"cmbSignPadType", &SignPadTypes},
        {"cmbPolePort", &Ports},
        {"cmbScalePort", &Ports},
        {"cmbPoleBaudRate", &BaudRates},
        {"cmbScaleBaudRate", &BaudRates},
        {"cmbPoleByteSize", &ByteSizes},
        {"cmbScaleDataBits", &ByteSizes},
        {"cmbPoleStopBits", &PoleStopBits},
        {"cmbScaleStopBits", &ScaleStopBits},
        {"cmbPoleParity", &Parities},
        {"cmbScaleParity", &Parities},
        {"cmbScaleMachine", &ScaleMachines},
    };
    QStringList entries;
    // Each name occurs once in the table, so the entries of at most one list are appended.
    for (const auto &[name, list] : lists) {
        if (control == QLatin1String(name)) {
            for (int i = 0; i < list->count(); ++i)
                entries.append(list->itemText(i));
        }
    }
    return entries;
}

} // namespace qmr
