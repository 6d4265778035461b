#pragma once
// The one process-wide record of this workstation's configuration. Every field is
// text; an empty text means "not set". Flags hold "Y"/"N", codes hold code parts.

#include <QString>

namespace qmr {

struct WorkstationSettings {
    // Run-time values
    QString SystemCode;
    QString UserCode;
    QString AppFolder;
    QString SQLFolder;
    QString MACAddress;
    QString SerialNo;
    QString PCName;
    QString ProgramVersion;
    QString DefConnector;
    QString CommonConnString;
    QString TillConnString;
    QString LocalConnString;
    QString ErrorMessage;
    QString ErrorComment;

    // Common connection
    QString CommonConnector;
    QString CommonHost;
    QString CommonUser;
    QString CommonPswd;
    QString CommonDBName;
    QString CommonOnAzure;
    QString CommonSvrCat;

    // Local till database
    QString LocalConnector;
    QString LocalHost;
    QString LocalUser;
    QString LocalPswd;
    QString LocalDBName;
    QString LocalStandAloneTill;
    QString LocalOnAzure;

    // Company log-in (DB host) connection and till identity
    QString TillConnector;
    QString TillHost;
    QString TillUser;
    QString TillPswd;
    QString TillDBName;
    QString TillAllowDBConnect;
    QString TillCO;
    QString TillBranch;
    QString TillKestrix;
    QString TillLoginWH;
    QString WorkCO;
    QString WorkBranch;

    // Card device and alternate printers
    QString CardDeviceType;
    QString CardDeviceID;
    QString AltPrinter1;
    QString AltPrinter2;
    QString AltPrinter3;

    // Pole display, scale and signature pad
    QString PoleAttached;
    QString PolePort;
    QString PoleBaudRate;
    QString PoleByteSize;
    QString PoleStopBits;
    QString PoleParity;
    QString ScaleAttached;
    QString ScalePort;
    QString ScaleBaudRate;
    QString ScaleDataBits;
    QString ScaleStopBits;
    QString ScaleParity;
    QString ScaleMachine;
    QString SignPad;
    QString SignPadType;

    // Cash-guard device, RevMax fiscal interface and biometrics
    QString DeviceActive;
    QString DeviceIni;
    QString DeviceUseCP;
    QString DeviceCP;
    QString DeviceUseIP;
    QString DeviceIPAddr;
    QString DeviceIPPort;
    QString RevmaxActive;
    QString RevmaxURL;
    QString BDActive;
    QString BDDeviceCode;
    QString BDDeviceName;

    WorkstationSettings() = default;
    // One instance per process: never copied.
    WorkstationSettings(const WorkstationSettings &) = delete;
    WorkstationSettings &operator=(const WorkstationSettings &) = delete;
};

} // namespace qmr
