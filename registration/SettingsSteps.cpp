/*
 * Fills the empty serial line settings of the pole display and the scale with fixed values, either
 * for both devices or only for the attached ones. It also resets every peripheral field to "N" or
 * empty, so that Save's later steps can set each group again from the page.
 */
#include "registration/SettingsSteps.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"

namespace qmr {

namespace {

// Only an empty field takes the value; a stored value stays, even one made of blanks, since
// isEmpty does not look past them.
void fallback(QString &field, const char *value)
{
    if (field.isEmpty())
        field = QString::fromLatin1(value);
}

void poleDefaults(WorkstationSettings &s)
{
    fallback(s.PoleBaudRate, "9600");
    fallback(s.PoleByteSize, "8");
    fallback(s.PoleStopBits, "ONESTOPBIT");
    fallback(s.PoleParity, "None");
}

void scaleDefaults(WorkstationSettings &s)
{
    fallback(s.ScaleBaudRate, "9600");
    fallback(s.ScaleDataBits, "8");
    fallback(s.ScaleStopBits, "1");
    fallback(s.ScaleParity, "None");
    fallback(s.ScaleMachine, "Others");
}

} // namespace

void FillSerialDefaults(WorkstationSettings &s)
{
    poleDefaults(s);
    scaleDefaults(s);
}

void FillAttachedSerialDefaults(WorkstationSettings &s)
{
    // Decided per device, without regard to case: a device that is not attached keeps its empty
    // fields as they are.
    if (IsYesAnyCase(s.PoleAttached))
        poleDefaults(s);
    if (IsYesAnyCase(s.ScaleAttached))
        scaleDefaults(s);
}

void ClearPeripheralSettings(WorkstationSettings &s)
{
    const QString no = QStringLiteral("N");
    s.ScaleAttached = no;
    s.PoleAttached = no;
    s.DeviceActive = no;
    s.DeviceIni.clear();
    s.DeviceUseCP = no;
    s.DeviceCP.clear();
    s.DeviceUseIP = no;
    s.DeviceIPAddr.clear();
    s.DeviceIPPort.clear();
    s.RevmaxActive = no;
    s.RevmaxURL.clear();
    s.BDActive = no;
    s.BDDeviceCode.clear();
    s.BDDeviceName.clear();
    s.SignPad = no;
    s.SignPadType.clear();
    s.TillLoginWH.clear();
}

} // namespace qmr
