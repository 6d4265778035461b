#pragma once
// The first "Peripheral Devices" tab (objectName "pgPage1"), the devices at the
// counter: RevMax fiscal interface, biometrics device, card device, signature
// pad, scale and pole display. The page moves each group between the settings
// record and its controls one step at a time, so that the console's opening and
// its validation run those steps in their own order.

#include "console/PageCheckFailure.h"
#include "core/WorkstationSettings.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QGroupBox;

namespace Ui {
class CounterDevicesPage;
} // namespace Ui

namespace qmr {

class AppContext;

// A failed check of a device group: on the device tab that returns it.
using DeviceCheckFailure = PageCheckFailure;

class CounterDevicesPage : public QWidget {
    Q_OBJECT
public:
    explicit CounterDevicesPage(AppContext &context, QWidget *parent = nullptr);
    ~CounterDevicesPage() override;

    Ui::CounterDevicesPage *ui;

    // Run by the biometrics handler before anything else: clears the
    // console's status panel 1.
    std::function<void()> clearStatusPanel;

    // Opening, record to page (each a step of the console's opening).
    // The opening's fallback line settings in the pole and scale lists that have none selected.
    void selectLineFallbacks();
    void clearScaleSelections(); // no selection in the six scale lists
    void openCardDevice(const WorkstationSettings &s); // "M" / "S"
    void openSignaturePad(const WorkstationSettings &s); // SignPad, SignPadType
    void openRevmax(const WorkstationSettings &s); // RevmaxActive (any case), RevmaxURL
    void openBiometrics(const WorkstationSettings &s); // BDDeviceCode, BDActive; throws when the tick's connect fails
    void openPoleDisplay(const WorkstationSettings &s); // PoleAttached (any case) and the pole lists
    void openScale(const WorkstationSettings &s); // ScaleAttached (any case) and the scale lists

    // Save, page to record. The ones with a check return the failure, if any.
    std::optional<DeviceCheckFailure> takeCardDevice(WorkstationSettings &s); // CardDeviceType/ID
    void takeSignaturePad(WorkstationSettings &s);
    void takeRevmax(WorkstationSettings &s);
    void takeBiometrics(WorkstationSettings &s);
    std::optional<DeviceCheckFailure> takePoleDisplay(WorkstationSettings &s);
    std::optional<DeviceCheckFailure> takeScale(WorkstationSettings &s);

    // The group handlers (also run by the operator's clicks).
    void grpBiometricsCheckBoxClick(); // throws when the common session cannot be opened
    void grpSignaturePadCheckBoxClick();
    void rbMacAddressClick();
    void rbSerialNoClick();

private:
    // Ticks a group for the opening without running its handler through the
    // signal, so that the opening runs it once, directly, and sees its failure.
    void tickQuietly(QGroupBox *group);
    // Runs a handler for a change the operator made: a failure is shown in the
    // standard error box, as no exception may leave the event loop's call.
    void runForOperator(void (CounterDevicesPage::*handler)());

    AppContext &context_;
    bool quiet_ = false; // set while the opening changes a control itself
};

} // namespace qmr
