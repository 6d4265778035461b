#include "console/CashGuardPrintersPage.h"

#include "app/ComboPickList.h"
#include "app/InputStyles.h"
#include "console/EnterAsTab.h"
#include "core/TextRoutines.h"
#include "ui_CashGuardPrintersPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace qmr {

namespace {

const QString Yes = QStringLiteral("Y");
// Characters the operator may type into the connection boxes.
constexpr int ComPortTypedLimit = 10;
constexpr int AddressTypedLimit = 15;
constexpr int PortTypedLimit = 10;

void selectTextIfSet(QComboBox *combo, const QString &value)
{
    if (TrimBlanks(value).isEmpty())
        return;
    ComboPickList list(combo);
    SelectComboItem(value, list, 0);
}

} // namespace

CashGuardPrintersPage::CashGuardPrintersPage(AppContext &context, QWidget *parent)
    : QWidget(parent), ui(new Ui::CashGuardPrintersPage), context_(context)
{
    ui->setupUi(this);

    // The cash-guard boxes take what the device's set-up sheet says in capitals.
    // The address box takes 15 characters, so that every IPv4 address fits.
    for (QLineEdit *box : {ui->edCGComPort, ui->edCGIPAddress, ui->edCGIPPort})
        SetUpperCase(box);

    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->edCGInitSettings, ui->edCGComPort, ui->edCGIPAddress, ui->edCGIPPort, ui->cmbTillAltPrinter1,
             ui->cmbTillAltPrinter2, ui->cmbTillAltPrinter3, ui->cmb2ScreenRatio, ui->ed2ScrollTimer})
        InstallEnterAsTab(w);
}

CashGuardPrintersPage::~CashGuardPrintersPage()
{
    delete ui;
}

void CashGuardPrintersPage::addPrinters(const QStringList &printers)
{
    // The empty entry first, so that "no alternate printer" can be chosen.
    for (QComboBox *combo : {ui->cmbTillAltPrinter1, ui->cmbTillAltPrinter2, ui->cmbTillAltPrinter3})
        combo->addItem(QString());
    for (const QString &printer : printers)
        for (QComboBox *combo : {ui->cmbTillAltPrinter1, ui->cmbTillAltPrinter2, ui->cmbTillAltPrinter3})
            combo->addItem(printer);
}

void CashGuardPrintersPage::openCashGuard(const WorkstationSettings &s)
{
    if (s.DeviceActive == Yes)
        ui->grpCashGuard->setChecked(true);
    ui->edCGInitSettings->setText(s.DeviceIni);
    // Only the opening decides which connection boxes are usable; a box
    // disabled here stays disabled while the group is ticked and unticked.
    if (s.DeviceUseCP == Yes) {
        ui->rbCGComPort->setChecked(true);
        ui->edCGComPort->setEnabled(true);
        ui->edCGIPAddress->setEnabled(false);
        ui->edCGIPPort->setEnabled(false);
        ShowWholeText(ui->edCGComPort, s.DeviceCP, ComPortTypedLimit);
    }
    if (s.DeviceUseIP == Yes) {
        ui->rbCGTcpIP->setChecked(true);
        ui->edCGIPAddress->setEnabled(true);
        ui->edCGIPPort->setEnabled(true);
        ui->edCGComPort->setEnabled(false);
        ShowWholeText(ui->edCGIPAddress, s.DeviceIPAddr, AddressTypedLimit);
        ShowWholeText(ui->edCGIPPort, s.DeviceIPPort, PortTypedLimit);
    }
}

void CashGuardPrintersPage::openAltPrinters(const WorkstationSettings &s)
{
    selectTextIfSet(ui->cmbTillAltPrinter1, s.AltPrinter1);
    selectTextIfSet(ui->cmbTillAltPrinter2, s.AltPrinter2);
    selectTextIfSet(ui->cmbTillAltPrinter3, s.AltPrinter3);
}

void CashGuardPrintersPage::takeAltPrinters(WorkstationSettings &s)
{
    s.AltPrinter1 = ui->cmbTillAltPrinter1->currentText();
    s.AltPrinter2 = ui->cmbTillAltPrinter2->currentText();
    s.AltPrinter3 = ui->cmbTillAltPrinter3->currentText();
}

void CashGuardPrintersPage::takeCashGuard(WorkstationSettings &s)
{
    if (!ui->grpCashGuard->isChecked())
        return;
    s.DeviceActive = Yes;
    s.DeviceIni = ui->edCGInitSettings->text();
    if (ui->rbCGComPort->isChecked()) {
        s.DeviceUseCP = Yes;
        s.DeviceCP = ui->edCGComPort->text();
    }
    if (ui->rbCGTcpIP->isChecked()) {
        s.DeviceUseIP = Yes;
        s.DeviceIPAddr = ui->edCGIPAddress->text();
        s.DeviceIPPort = ui->edCGIPPort->text();
    }
}

} // namespace qmr
