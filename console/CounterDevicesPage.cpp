#include "console/CounterDevicesPage.h"

#include "app/ComboPickList.h"
#include "app/InputStyles.h"
#include "console/EnterAsTab.h"
#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/TextRoutines.h"
#include "db/Sessions.h"
#include "registration/SettingsSteps.h"
#include "ui_CounterDevicesPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

#include <algorithm>

#include <exception>
#include <stdexcept>

namespace qmr {

namespace {

const QString Yes = QStringLiteral("Y");
// Characters the operator may type as a device serial.
constexpr int SerialTypedLimit = 10;

bool isYesAnyCase(const QString &flag)
{
    return flag.compare(Yes, Qt::CaseInsensitive) == 0;
}

// Selects the entry FindComboItem finds (mode 0: whole text, 1: code part);
// no match leaves the list without a selection.
void selectIn(QComboBox *combo, const QString &value, int mode)
{
    ComboPickList list(combo);
    SelectComboItem(value, list, mode);
}

// Selects by text only when the stored value holds something, as the opening
// keeps the list as it is for an empty value.
void selectTextIfSet(QComboBox *combo, const QString &value)
{
    if (!TrimBlanks(value).isEmpty())
        selectIn(combo, value, 0);
}

QString listText(const QComboBox *combo)
{
    return TrimBlanks(combo->currentText());
}

} // namespace

CounterDevicesPage::CounterDevicesPage(AppContext &context, QWidget *parent)
    : QWidget(parent), ui(new Ui::CounterDevicesPage), context_(context)
{
    ui->setupUi(this);

    SetUpperCase(ui->edCardDeviceSerialID);
    // The MAC option is selected at creation, so the serial box starts as the
    // MAC option leaves it: read-only and out of the tab order.
    ui->edCardDeviceSerialID->setReadOnly(true);
    ui->edCardDeviceSerialID->setFocusPolicy(Qt::ClickFocus);

    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->edRevMaxURL, ui->cmbBDDevice, ui->edCardDeviceSerialID, ui->cmbSignPadType, ui->cmbScalePort,
             ui->cmbScaleBaudRate, ui->cmbScaleDataBits, ui->cmbScaleStopBits, ui->cmbScaleParity,
             ui->cmbScaleMachine, ui->cmbPolePort, ui->cmbPoleBaudRate, ui->cmbPoleByteSize, ui->cmbPoleStopBits,
             ui->cmbPoleParity})
        InstallEnterAsTab(w);

    connect(ui->grpBiometrics, &QGroupBox::toggled, this,
            [this] { runForOperator(&CounterDevicesPage::grpBiometricsCheckBoxClick); });
    connect(ui->grpSignaturePad, &QGroupBox::toggled, this,
            [this] { runForOperator(&CounterDevicesPage::grpSignaturePadCheckBoxClick); });
    // A pole display or scale ticked with no line settings chosen gets the
    // ones the opening falls back to, so that Save never stores them empty.
    connect(ui->grpPoleDisplay, &QGroupBox::toggled, this, [this](bool ticked) {
        if (ticked)
            selectLineFallbacks();
    });
    connect(ui->grpScaleAttached, &QGroupBox::toggled, this, [this](bool ticked) {
        if (ticked)
            selectLineFallbacks();
    });
    connect(ui->rbMacAddress, &QRadioButton::toggled, this,
            [this] { runForOperator(&CounterDevicesPage::rbMacAddressClick); });
    connect(ui->rbSerialNo, &QRadioButton::toggled, this,
            [this] { runForOperator(&CounterDevicesPage::rbSerialNoClick); });
}

CounterDevicesPage::~CounterDevicesPage()
{
    delete ui;
}

void CounterDevicesPage::tickQuietly(QGroupBox *group)
{
    quiet_ = true;
    group->setChecked(true);
    quiet_ = false;
}

void CounterDevicesPage::runForOperator(void (CounterDevicesPage::*handler)())
{
    if (quiet_)
        return;
    try {
        (this->*handler)();
    } catch (const std::exception &e) {
        context_.dialogs.errorBox(QString::fromUtf8(e.what()));
    }
}

// ---- Opening ---------------------------------------------------------------

void CounterDevicesPage::selectLineFallbacks()
{
    WorkstationSettings fallback;
    FillSerialDefaults(fallback);
    const std::pair<QComboBox *, QString> lists[] = {
        {ui->cmbPoleBaudRate, fallback.PoleBaudRate},   {ui->cmbPoleByteSize, fallback.PoleByteSize},
        {ui->cmbPoleStopBits, fallback.PoleStopBits},   {ui->cmbPoleParity, fallback.PoleParity},
        {ui->cmbScaleBaudRate, fallback.ScaleBaudRate}, {ui->cmbScaleDataBits, fallback.ScaleDataBits},
        {ui->cmbScaleStopBits, fallback.ScaleStopBits}, {ui->cmbScaleParity, fallback.ScaleParity},
        {ui->cmbScaleMachine, fallback.ScaleMachine}};
    for (const auto &[list, text] : lists)
        if (list->currentIndex() < 0)
            selectTextIfSet(list, text);
}

void CounterDevicesPage::clearScaleSelections()
{
    for (QComboBox *combo : {ui->cmbScalePort, ui->cmbScaleBaudRate, ui->cmbScaleDataBits, ui->cmbScaleStopBits,
                             ui->cmbScaleParity, ui->cmbScaleMachine})
        combo->setCurrentIndex(-1);
}

void CounterDevicesPage::openCardDevice(const WorkstationSettings &s)
{
    if (s.CardDeviceType == QLatin1String("M")) {
        // The box keeps its text here; the save puts the MAC address into it.
        quiet_ = true;
        ui->rbMacAddress->setChecked(true);
        quiet_ = false;
        ui->edCardDeviceSerialID->setReadOnly(true);
        ui->edCardDeviceSerialID->setFocusPolicy(Qt::ClickFocus);
    } else if (s.CardDeviceType == QLatin1String("S")) {
        quiet_ = true;
        ui->rbSerialNo->setChecked(true);
        quiet_ = false;
        rbSerialNoClick();
    }
}

void CounterDevicesPage::openSignaturePad(const WorkstationSettings &s)
{
    if (s.SignPad != Yes)
        return;
    tickQuietly(ui->grpSignaturePad);
    grpSignaturePadCheckBoxClick();
    if (!s.SignPadType.isEmpty())
        selectIn(ui->cmbSignPadType, s.SignPadType, 0);
}

void CounterDevicesPage::openRevmax(const WorkstationSettings &s)
{
    if (!isYesAnyCase(s.RevmaxActive))
        return;
    ui->grpRevmax->setChecked(true);
    ui->edRevMaxURL->setText(s.RevmaxURL);
}

void CounterDevicesPage::openBiometrics(const WorkstationSettings &s)
{
    if (!TrimBlanks(s.BDDeviceCode).isEmpty())
        selectIn(ui->cmbBDDevice, s.BDDeviceCode, 1);
    if (!isYesAnyCase(s.BDActive))
        return;
    tickQuietly(ui->grpBiometrics);
    // Not caught here: a common database that cannot be opened ends the opening.
    grpBiometricsCheckBoxClick();
    QCoreApplication::processEvents();
}

void CounterDevicesPage::openPoleDisplay(const WorkstationSettings &s)
{
    if (!isYesAnyCase(s.PoleAttached))
        return;
    ui->grpPoleDisplay->setChecked(true);
    QCoreApplication::processEvents();
    ui->cmbPolePort->setEditText(s.PolePort);
    // A port typed by hand (COM12) is in no entry and stays as it was typed.
    if (!TrimBlanks(s.PolePort).isEmpty()) {
        ComboPickList ports(ui->cmbPolePort);
        const int found = FindComboItem(s.PolePort, ports, 1);
        if (found >= 0)
            ports.setCurrentIndex(found);
    }
    selectTextIfSet(ui->cmbPoleBaudRate, s.PoleBaudRate);
    selectTextIfSet(ui->cmbPoleByteSize, s.PoleByteSize);
    selectTextIfSet(ui->cmbPoleStopBits, s.PoleStopBits);
    selectTextIfSet(ui->cmbPoleParity, s.PoleParity);
}

void CounterDevicesPage::openScale(const WorkstationSettings &s)
{
    if (!isYesAnyCase(s.ScaleAttached))
        return;
    ui->grpScaleAttached->setChecked(true);
    QCoreApplication::processEvents();
    ui->cmbScalePort->setEditText(s.ScalePort);
    selectTextIfSet(ui->cmbScaleBaudRate, s.ScaleBaudRate);
    selectTextIfSet(ui->cmbScaleDataBits, s.ScaleDataBits);
    selectTextIfSet(ui->cmbScaleStopBits, s.ScaleStopBits);
    selectTextIfSet(ui->cmbScaleParity, s.ScaleParity);
    selectTextIfSet(ui->cmbScaleMachine, s.ScaleMachine);
}

// ---- Save ------------------------------------------------------------------

std::optional<DeviceCheckFailure> CounterDevicesPage::takeCardDevice(WorkstationSettings &s)
{
    if (ui->rbMacAddress->isChecked())
        s.CardDeviceType = QStringLiteral("M");
    else if (ui->rbSerialNo->isChecked())
        s.CardDeviceType = QStringLiteral("S");
    if (s.CardDeviceType == QLatin1String("M"))
        ShowWholeText(ui->edCardDeviceSerialID, s.MACAddress, SerialTypedLimit);
    const QString id = TrimBlanks(ui->edCardDeviceSerialID->text());
    if (id.isEmpty())
        return DeviceCheckFailure{QStringLiteral("Enter the Device Serial ID"), ui->edCardDeviceSerialID, 1};
    s.CardDeviceID = id;
    return std::nullopt;
}

void CounterDevicesPage::takeSignaturePad(WorkstationSettings &s)
{
    if (!ui->grpSignaturePad->isChecked())
        return;
    s.SignPad = Yes;
    s.SignPadType = TextBefore(ui->cmbSignPadType->currentText(), u'-', Yes);
}

void CounterDevicesPage::takeRevmax(WorkstationSettings &s)
{
    if (!ui->grpRevmax->isChecked())
        return;
    s.RevmaxActive = Yes;
    s.RevmaxURL = ui->edRevMaxURL->text();
}

void CounterDevicesPage::takeBiometrics(WorkstationSettings &s)
{
    if (!ui->grpBiometrics->isChecked())
        return;
    const QString entry = ui->cmbBDDevice->currentText();
    s.BDActive = Yes;
    s.BDDeviceCode = TextBefore(entry, u'-', Yes);
    s.BDDeviceName = TextAfter(entry, u'-', Yes);
}

std::optional<DeviceCheckFailure> CounterDevicesPage::takePoleDisplay(WorkstationSettings &s)
{
    // Unticked, the stored port and line settings stay for the next time the
    // pole is attached.
    if (!ui->grpPoleDisplay->isChecked())
        return std::nullopt;
    s.PoleAttached = Yes;
    s.PolePort = listText(ui->cmbPolePort);
    if (s.PolePort.isEmpty())
        return DeviceCheckFailure{QStringLiteral("The Display Pole Port must be Entered"), ui->cmbPolePort, 1};
    s.PoleBaudRate = listText(ui->cmbPoleBaudRate);
    s.PoleByteSize = listText(ui->cmbPoleByteSize);
    s.PoleStopBits = listText(ui->cmbPoleStopBits);
    s.PoleParity = listText(ui->cmbPoleParity);
    return std::nullopt;
}

std::optional<DeviceCheckFailure> CounterDevicesPage::takeScale(WorkstationSettings &s)
{
    if (!ui->grpScaleAttached->isChecked())
        return std::nullopt;
    s.ScaleAttached = Yes;
    s.ScalePort = listText(ui->cmbScalePort);
    if (s.ScalePort.isEmpty())
        return DeviceCheckFailure{QStringLiteral("The Scale Port must be Entered"), ui->cmbScalePort, 1};
    s.ScaleBaudRate = listText(ui->cmbScaleBaudRate);
    s.ScaleDataBits = listText(ui->cmbScaleDataBits);
    s.ScaleStopBits = listText(ui->cmbScaleStopBits);
    s.ScaleParity = listText(ui->cmbScaleParity);
    s.ScaleMachine = listText(ui->cmbScaleMachine);
    return std::nullopt;
}

// ---- Handlers --------------------------------------------------------------

void CounterDevicesPage::grpBiometricsCheckBoxClick()
{
    if (clearStatusPanel)
        clearStatusPanel();
    if (!ui->grpBiometrics->isChecked())
        return;
    // The device list belongs to the common database, so every tick opens it
    // anew from the common settings in the record.
    TcData *common = context_.cData();
    if (!common)
        throw std::logic_error("The common database session does not exist.");
    common->ConnectDB_Common();
    selectIn(ui->cmbBDDevice, context_.settings.BDDeviceCode, 1);
}

void CounterDevicesPage::grpSignaturePadCheckBoxClick()
{
    const QString type = context_.settings.SignPadType;
    if (ui->grpSignaturePad->isChecked() && !type.isEmpty())
        selectIn(ui->cmbSignPadType, type, 0);
}

void CounterDevicesPage::rbMacAddressClick()
{
    if (!ui->rbMacAddress->isChecked())
        return;
    ui->edCardDeviceSerialID->setReadOnly(true);
    ui->edCardDeviceSerialID->setFocusPolicy(Qt::ClickFocus);
    ShowWholeText(ui->edCardDeviceSerialID, context_.settings.MACAddress, SerialTypedLimit);
}

void CounterDevicesPage::rbSerialNoClick()
{
    if (!ui->rbSerialNo->isChecked())
        return;
    ui->edCardDeviceSerialID->setReadOnly(false);
    ui->edCardDeviceSerialID->setFocusPolicy(Qt::StrongFocus);
    ShowWholeText(ui->edCardDeviceSerialID, QString(), SerialTypedLimit);
}

} // namespace qmr
