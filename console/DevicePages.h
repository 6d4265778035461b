#pragma once
// The two "Peripheral Devices" tabs. Each page moves its groups between the
// settings record and its controls one step at a time, so that the console's
// opening and its validation run those steps in their own order.

#include "console/PageCheckFailure.h"
#include "core/WorkstationSettings.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QGroupBox;
class QLineEdit;

namespace Ui {
class DevicesPage1;
class DevicesPage2;
} // namespace Ui

namespace qmr {

class AppContext;

// Shows a text that did not come from the keyboard (a stored setting, the MAC
// address) in full and unchanged: the box's length limit and upper case are
// for typing only, so the limit is raised to fit a longer text and is
// `typedLimit` again for a shorter one.
void ShowWholeText(QLineEdit *box, const QString &text, int typedLimit);

// A failed check of a device group: on the device tab that returns it.
using DeviceCheckFailure = PageCheckFailure;

// First device tab (objectName "pgPage1"): RevMax, biometrics, card device,
// signature pad, scale, pole display.
class DevicesPage1 : public QWidget {
    Q_OBJECT
public:
    explicit DevicesPage1(AppContext &context, QWidget *parent = nullptr);
    ~DevicesPage1() override;

    Ui::DevicesPage1 *ui;

    // Run by the biometrics handler before anything else: clears the
    // console's status panel 1.
    std::function<void()> clearStatusPanel;

    // Opening, record to page (each a step of the console's opening).
    // The opening's fallback line settings in the pole and scale lists that have none selected.
    void selectLineFallbacks();
    void clearScaleSelections();                             // no selection in the six scale lists
    void openCardDevice(const WorkstationSettings &s);       // "M" / "S"
    void openSignaturePad(const WorkstationSettings &s);     // SignPad, SignPadType
    void openRevmax(const WorkstationSettings &s);           // RevmaxActive (any case), RevmaxURL
    void openBiometrics(const WorkstationSettings &s);       // BDDeviceCode, BDActive; throws when the tick's connect fails
    void openPoleDisplay(const WorkstationSettings &s);      // PoleAttached (any case) and the pole lists
    void openScale(const WorkstationSettings &s);            // ScaleAttached (any case) and the scale lists

    // Save, page to record. The ones with a check return the failure, if any.
    std::optional<DeviceCheckFailure> takeCardDevice(WorkstationSettings &s); // CardDeviceType/ID
    void takeSignaturePad(WorkstationSettings &s);
    void takeRevmax(WorkstationSettings &s);
    void takeBiometrics(WorkstationSettings &s);
    std::optional<DeviceCheckFailure> takePoleDisplay(WorkstationSettings &s);
    std::optional<DeviceCheckFailure> takeScale(WorkstationSettings &s);

    // The group handlers (also run by the operator's clicks).
    void grpBiometricsCheckBoxClick();      // throws when the common session cannot be opened
    void grpSignaturePadCheckBoxClick();
    void rbMacAddressClick();
    void rbSerialNoClick();

private:
    // Ticks a group for the opening without running its handler through the
    // signal, so that the opening runs it once, directly, and sees its failure.
    void tickQuietly(QGroupBox *group);
    // Runs a handler for a change the operator made: a failure is shown in the
    // standard error box, as no exception may leave the event loop's call.
    void runForOperator(void (DevicesPage1::*handler)());

    AppContext &context_;
    bool quiet_ = false; // set while the opening changes a control itself
};

// Second device tab (objectName "pgPage3"): cash guard, alternate printers,
// second monitor.
class DevicesPage2 : public QWidget {
    Q_OBJECT
public:
    explicit DevicesPage2(AppContext &context, QWidget *parent = nullptr);
    ~DevicesPage2() override;

    Ui::DevicesPage2 *ui;

    // The three alternate-printer lists: an empty entry, then each printer.
    void addPrinters(const QStringList &printers);
    void openCashGuard(const WorkstationSettings &s);   // DeviceActive, DeviceIni, DeviceUseCP/IP and their boxes
    void openAltPrinters(const WorkstationSettings &s); // AltPrinter1..3 selected by text

    void takeAltPrinters(WorkstationSettings &s);
    void takeCashGuard(WorkstationSettings &s);

private:
    AppContext &context_;
};

} // namespace qmr
