#include "console/CashGuardPrintersPage.h"

#include "app/ComboPickList.h"
#include "app/InputStyles.h"
#include "console/EnterAsTab.h"
#include "registration/RegistrationPage.h"
#include "ui_CashGuardPrintersPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace qmr {

namespace {

// Characters the operator may type into the connection boxes.
constexpr int ComPortTypedLimit = 10;
constexpr int AddressTypedLimit = 15;
constexpr int PortTypedLimit = 10;

} // namespace

CashGuardPrintersPage::CashGuardPrintersPage(QWidget *parent) : QWidget(parent), ui(new Ui::CashGuardPrintersPage)
{
    ui->setupUi(this);
    for (QComboBox *combo : {ui->cmbTillAltPrinter1, ui->cmbTillAltPrinter2, ui->cmbTillAltPrinter3})
        lists_[combo->objectName()] = std::make_unique<ComboPickList>(combo);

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

PickList *CashGuardPrintersPage::pickList(const QString &control) const
{
    const auto found = lists_.find(control);
    return found == lists_.end() ? nullptr : found->second.get();
}

void CashGuardPrintersPage::show(const RegistrationPage &page)
{
    if (page.grpCashGuard)
        ui->grpCashGuard->setChecked(true);
    ui->edCGInitSettings->setText(page.edCGInitSettings);
    // Only the opening decides which connection boxes are usable; a box
    // disabled here stays disabled while the group is ticked and unticked.
    if (page.rbCGComPort) {
        ui->rbCGComPort->setChecked(true);
        ui->edCGComPort->setEnabled(true);
        ui->edCGIPAddress->setEnabled(false);
        ui->edCGIPPort->setEnabled(false);
    }
    if (page.rbCGTcpIP) {
        ui->rbCGTcpIP->setChecked(true);
        ui->edCGIPAddress->setEnabled(true);
        ui->edCGIPPort->setEnabled(true);
        ui->edCGComPort->setEnabled(false);
    }
    ShowWholeText(ui->edCGComPort, page.edCGComPort, ComPortTypedLimit);
    ShowWholeText(ui->edCGIPAddress, page.edCGIPAddress, AddressTypedLimit);
    ShowWholeText(ui->edCGIPPort, page.edCGIPPort, PortTypedLimit);
}

void CashGuardPrintersPage::read(RegistrationPage &page) const
{
    page.grpCashGuard = ui->grpCashGuard->isChecked();
    page.edCGInitSettings = ui->edCGInitSettings->text();
    page.rbCGComPort = ui->rbCGComPort->isChecked();
    page.rbCGTcpIP = ui->rbCGTcpIP->isChecked();
    page.edCGComPort = ui->edCGComPort->text();
    page.edCGIPAddress = ui->edCGIPAddress->text();
    page.edCGIPPort = ui->edCGIPPort->text();
}

} // namespace qmr
