#pragma once
// The console's three working tabs as one: the registration page value moved
// onto their controls and back, their choose-only lists by control name, and
// a failed check of Save shown where the operator sees it.

#include "registration/PageLists.h"

#include <QStringList>

class QTabWidget;

namespace qmr {

class CashGuardPrintersPage;
class ConnectionsPage;
class CounterDevicesPage;
class StatusBar;
struct RegistrationPage;
struct SaveCheck;

class ConsolePages : public PageLists {
public:
    ConsolePages(QTabWidget &tabs, StatusBar &statusBar, ConnectionsPage &connections, CounterDevicesPage &devices,
                 CashGuardPrintersPage &cashGuardPrinters);

    PickList &list(const char *control) override;

    // The alternate-printer lists: an empty entry, then each printer.
    void addPrinters(const QStringList &printers);
    // The opening's move of the value onto the pages...
    void show(const RegistrationPage &page);
    // ... and the tick of a stored biometrics group, which opens the common
    // database (throws when that fails).
    void openBiometrics();
    // The common database is connected: hints that ask for it go.
    void showCommonConnected();
    // What the pages hold, into the value (the console's own fields stay).
    void read(RegistrationPage &page);
    // What Save's checks put into the boxes: the MAC address, the default log-in.
    void showFilled(const RegistrationPage &page);
    // A failed check: its message as an error on status panel 1, its tab in
    // front and the focus on its control.
    void showFailure(const SaveCheck &failure);

private:
    QTabWidget &tabs_;
    StatusBar &statusBar_;
    ConnectionsPage &connections_;
    CounterDevicesPage &devices_;
    CashGuardPrintersPage &cashGuardPrinters_;
};

} // namespace qmr
