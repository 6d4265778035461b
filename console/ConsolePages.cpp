#include "console/ConsolePages.h"

#include "app/StatusLine.h"
#include "console/CashGuardPrintersPage.h"
#include "console/ConnectionsPage.h"
#include "console/CounterDevicesPage.h"
#include "registration/RegistrationPage.h"
#include "registration/ValidateEntries.h"

#include <QTabWidget>

#include <stdexcept>
#include <string>

namespace qmr {

ConsolePages::ConsolePages(QTabWidget &tabs, StatusBar &statusBar, ConnectionsPage &connections,
                           CounterDevicesPage &devices, CashGuardPrintersPage &cashGuardPrinters)
    : tabs_(tabs), statusBar_(statusBar), connections_(connections), devices_(devices),
      cashGuardPrinters_(cashGuardPrinters)
{}

PickList &ConsolePages::list(const char *control)
{
    const QString name = QLatin1String(control);
    PickList *found = connections_.pickList(name);
    if (!found)
        found = devices_.pickList(name);
    if (!found)
        found = cashGuardPrinters_.pickList(name);
    if (!found)
        throw std::logic_error(std::string("The console has no list ") + control);
    return *found;
}

void ConsolePages::addPrinters(const QStringList &printers)
{
    cashGuardPrinters_.addPrinters(printers);
}

void ConsolePages::show(const RegistrationPage &page)
{
    connections_.show(page);
    devices_.show(page);
    cashGuardPrinters_.show(page);
}

void ConsolePages::showCommonConnected()
{
    devices_.showCommonConnected();
}

void ConsolePages::openBiometrics()
{
    devices_.openBiometrics();
}

void ConsolePages::read(RegistrationPage &page)
{
    connections_.read(page);
    devices_.read(page);
    cashGuardPrinters_.read(page);
    ReadLists(page, *this);
}

void ConsolePages::showFilled(const RegistrationPage &page)
{
    devices_.showCardSerial(page.edCardDeviceSerialID);
    connections_.showCredentials(page);
}

void ConsolePages::showFailure(const SaveCheck &failure)
{
    ShowStatusMessage(QStringLiteral("Error"), failure.message, statusBar_, 1);
    // A control on a tab that is not shown cannot take the focus: its tab
    // comes to the front first.
    tabs_.setCurrentIndex(failure.tab);
    if (QWidget *focus = tabs_.window()->findChild<QWidget *>(failure.control)) {
        // The style draws the focus mark of lists and buttons only after a
        // keyboard focus change; the operator must see where the check points.
        tabs_.window()->setAttribute(Qt::WA_KeyboardFocusChange);
        focus->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace qmr
