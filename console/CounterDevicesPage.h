#pragma once
// The first "Peripheral Devices" tab (objectName "pgPage1"), the devices at the
// counter: RevMax fiscal interface, biometrics device, card device, signature
// pad, scale and pole display. The page moves the registration page value
// between its controls and the value and runs the groups' handlers; what
// the value means for the settings is decided below the window (registration/).

#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class QGroupBox;

namespace Ui {
class CounterDevicesPage;
} // namespace Ui

namespace qmr {

class AppContext;
class ComboPickList;
class PickList;
struct RegistrationPage;

class CounterDevicesPage : public QWidget {
    Q_OBJECT
public:
    explicit CounterDevicesPage(AppContext &context, QWidget *parent = nullptr);
    ~CounterDevicesPage() override;

    // The page's choose-only list of that control name, null for another name.
    PickList *pickList(const QString &control) const;

    // The opening's move of the value onto the controls: options, ticks (a
    // ticked group's handler runs, the biometrics group's apart) and ports.
    void show(const RegistrationPage &page);
    // The biometrics group as the opening ticked it: its handler runs (it
    // opens the common database). Throws when that fails.
    void openBiometrics();
    // The common database is connected (by F9 or the biometrics tick).
    void showCommonConnected();
    void read(RegistrationPage &page) const;
    // The serial box as Save's checks filled it (the MAC address).
    void showCardSerial(const QString &text);

signals:
    // The biometrics handler's first step: the console's status panel 1 is cleared.
    void clearStatusPanel();

private:
    // The group handlers (run by the operator's clicks).
    void grpBiometricsCheckBoxClick(); // throws when the common session cannot be opened
    void grpSignaturePadCheckBoxClick();
    void rbMacAddressClick();
    void rbSerialNoClick();
    // The opening's fallback line settings in the pole and scale lists that have none selected.
    void selectLineFallbacks();
    // Ticks a group without running its handler through the signal.
    void tickQuietly(QGroupBox *group, bool ticked);
    // Runs a handler for a change the operator made: a failure is shown in the
    // standard error box, as no exception may leave the event loop's call.
    void runForOperator(void (CounterDevicesPage::*handler)());

    Ui::CounterDevicesPage *ui;
    AppContext &context_;
    std::map<QString, std::unique_ptr<ComboPickList>> lists_;
    bool quiet_ = false; // set while the opening changes a control itself
};

} // namespace qmr
