#include "console/CounterDevicesPage.h"

#include "app/ComboPickList.h"
#include "app/InputStyles.h"
#include "console/EnterAsTab.h"
#include "console/OperatorGuard.h"
#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "db/Sessions.h"
#include "registration/PageLists.h"
#include "registration/RegistrationPage.h"
#include "registration/SettingsSteps.h"
#include "ui_CounterDevicesPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <exception>
#include <stdexcept>

namespace qmr {

namespace {

// Characters the operator may type as a device serial.
constexpr int SerialTypedLimit = 10;

} // namespace

CounterDevicesPage::CounterDevicesPage(AppContext &context, QWidget *parent)
    : QWidget(parent), ui(new Ui::CounterDevicesPage), context_(context)
{
    ui->setupUi(this);

    for (QComboBox *combo : {ui->cmbBDDevice, ui->cmbSignPadType, ui->cmbScaleBaudRate, ui->cmbScaleDataBits,
                             ui->cmbScaleStopBits, ui->cmbScaleParity, ui->cmbScaleMachine, ui->cmbPoleBaudRate,
                             ui->cmbPoleByteSize, ui->cmbPoleStopBits, ui->cmbPoleParity}) {
        auto list = std::make_unique<ComboPickList>(combo);
        FillDesignTimeList(*list, combo->objectName());
        lists_[combo->objectName()] = std::move(list);
    }
    // The port lists also take a port typed by hand.
    for (QComboBox *ports : {ui->cmbScalePort, ui->cmbPolePort}) {
        ports->addItems(DesignTimeEntries(ports->objectName()));
        ports->setCurrentIndex(-1);
    }

    SetUpperCase(ui->edCardDeviceSerialID);
    // The MAC option is selected at creation, so the serial box starts as the
    // MAC option leaves it: read-only and out of the tab order.
    ui->edCardDeviceSerialID->setReadOnly(true);
    ui->edCardDeviceSerialID->setFocusPolicy(Qt::ClickFocus);

    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->edRevMaxURL, ui->cmbBDDevice, ui->edCardDeviceSerialID, ui->cmbSignPadType, ui->cmbScalePort,
             ui->cmbScaleBaudRate, ui->cmbScaleDataBits, ui->cmbScaleStopBits, ui->cmbScaleParity, ui->cmbScaleMachine,
             ui->cmbPolePort, ui->cmbPoleBaudRate, ui->cmbPoleByteSize, ui->cmbPoleStopBits, ui->cmbPoleParity,
             ui->cmbScaleDevice, ui->cmbPoleDevice})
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

PickList *CounterDevicesPage::pickList(const QString &control) const
{
    const auto found = lists_.find(control);
    return found == lists_.end() ? nullptr : found->second.get();
}

void CounterDevicesPage::tickQuietly(QGroupBox *group, bool ticked)
{
    quiet_ = true;
    group->setChecked(ticked);
    quiet_ = false;
}

void CounterDevicesPage::runForOperator(void (CounterDevicesPage::*handler)())
{
    if (quiet_)
        return;
    try {
        (this->*handler)();
    } catch (const ActionAbandoned &) {
        // The console closes once the tick's wait has ended; nothing is shown.
    } catch (const std::exception &e) {
        context_.dialogs.errorBox(QString::fromUtf8(e.what()));
    }
}

// ---- The value -------------------------------------------------------------

void CounterDevicesPage::show(const RegistrationPage &page)
{
    if (page.rbSerialNo) {
        quiet_ = true;
        ui->rbSerialNo->setChecked(true);
        quiet_ = false;
        rbSerialNoClick();
    } else {
        // The box keeps its text here; the save puts the MAC address into it.
        quiet_ = true;
        ui->rbMacAddress->setChecked(true);
        quiet_ = false;
        ui->edCardDeviceSerialID->setReadOnly(true);
        ui->edCardDeviceSerialID->setFocusPolicy(Qt::ClickFocus);
    }
    // A group ticked here runs its handler once, directly.
    if (page.grpSignaturePad) {
        tickQuietly(ui->grpSignaturePad, true);
        grpSignaturePadCheckBoxClick();
    }
    if (page.grpRevmax) {
        ui->grpRevmax->setChecked(true);
        ui->edRevMaxURL->setText(page.edRevMaxURL);
    }
    // Its handler opens the common database: the opening runs it last (openBiometrics).
    if (page.grpBiometrics)
        tickQuietly(ui->grpBiometrics, true);
    if (page.grpPoleDisplay) {
        ui->grpPoleDisplay->setChecked(true);
        QCoreApplication::processEvents();
    }
    if (page.grpScaleAttached) {
        ui->grpScaleAttached->setChecked(true);
        QCoreApplication::processEvents();
    }
    // The port lists show the port as stored; the pole's selects the entry
    // that stands for it.
    for (QComboBox *ports : {ui->cmbPolePort, ui->cmbScalePort}) {
        const QString &port = ports == ui->cmbPolePort ? page.cmbPolePort : page.cmbScalePort;
        ports->setCurrentIndex(-1);
        ports->setEditText(port);
    }
    const int entry = ui->cmbPolePort->findText(page.cmbPolePort, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!page.cmbPolePort.isEmpty() && entry >= 0)
        ui->cmbPolePort->setCurrentIndex(entry);
}

void CounterDevicesPage::openBiometrics()
{
    if (!ui->grpBiometrics->isChecked())
        return;
    // Not caught here: a common database that cannot be opened ends the opening.
    grpBiometricsCheckBoxClick();
    QCoreApplication::processEvents();
}

void CounterDevicesPage::read(RegistrationPage &page) const
{
    page.rbSerialNo = ui->rbSerialNo->isChecked();
    page.edCardDeviceSerialID = ui->edCardDeviceSerialID->text();
    page.grpSignaturePad = ui->grpSignaturePad->isChecked();
    page.grpRevmax = ui->grpRevmax->isChecked();
    page.edRevMaxURL = ui->edRevMaxURL->text();
    page.grpBiometrics = ui->grpBiometrics->isChecked();
    page.grpPoleDisplay = ui->grpPoleDisplay->isChecked();
    page.cmbPolePort = ui->cmbPolePort->currentText();
    page.grpScaleAttached = ui->grpScaleAttached->isChecked();
    page.cmbScalePort = ui->cmbScalePort->currentText();
}

void CounterDevicesPage::showCardSerial(const QString &text)
{
    if (ui->edCardDeviceSerialID->text() != text)
        ShowWholeText(ui->edCardDeviceSerialID, text, SerialTypedLimit);
}

void CounterDevicesPage::selectLineFallbacks()
{
    WorkstationSettings fallback;
    FillSerialDefaults(fallback);
    const std::pair<const char *, QString> lists[] = {
        {"cmbPoleBaudRate", fallback.PoleBaudRate},   {"cmbPoleByteSize", fallback.PoleByteSize},
        {"cmbPoleStopBits", fallback.PoleStopBits},   {"cmbPoleParity", fallback.PoleParity},
        {"cmbScaleBaudRate", fallback.ScaleBaudRate}, {"cmbScaleDataBits", fallback.ScaleDataBits},
        {"cmbScaleStopBits", fallback.ScaleStopBits}, {"cmbScaleParity", fallback.ScaleParity},
        {"cmbScaleMachine", fallback.ScaleMachine}};
    for (const auto &[name, text] : lists) {
        PickList &list = *pickList(QLatin1String(name));
        if (list.currentIndex() < 0)
            SelectComboItem(text, list, 0);
    }
}

// ---- Handlers --------------------------------------------------------------

void CounterDevicesPage::grpBiometricsCheckBoxClick()
{
    emit clearStatusPanel();
    if (!ui->grpBiometrics->isChecked())
        return;
    // The device list belongs to the common database, so every tick opens it
    // anew from the common settings in the record.
    TcData *common = context_.cData();
    if (!common)
        throw std::logic_error("The common database session does not exist.");
    common->ConnectDB_Common();
    showCommonConnected();
    SelectComboItem(context_.settings.BDDeviceCode, *pickList(QStringLiteral("cmbBDDevice")), 1);
}

void CounterDevicesPage::showCommonConnected()
{
    // The device list's hint asks for this connection: once made, it would mislead.
    ui->cmbBDDevice->setPlaceholderText(QString());
}

void CounterDevicesPage::grpSignaturePadCheckBoxClick()
{
    const QString type = context_.settings.SignPadType;
    if (ui->grpSignaturePad->isChecked() && !type.isEmpty())
        SelectComboItem(type, *pickList(QStringLiteral("cmbSignPadType")), 0);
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
