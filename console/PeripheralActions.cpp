/*
 * Each device group's controls are found by objectName under `pages_` and wired to actions, and
 * every button action goes through `run_`, so it runs as one console action. Serial actions
 * resolve the group's COM name to a device through the Wine prefix on drive C (deviceOf) and run
 * the device work inside DbSession::runWait, which limits it in seconds. They then report on
 * status panel 1. mapPort parses and checks the mapping, asks for confirmation, writes it and
 * refreshes the port labels.
 */
#include "console/PeripheralActions.h"

#include "app/StatusLine.h"
#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "db/DbSession.h"
#include "peripherals/ComPorts.h"
#include "peripherals/DeviceTests.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace qmr {

namespace {

// Passed to TestPoleDisplay as the first line the display test writes.
const QString DisplayFirstLine = QStringLiteral("QUORVEX REGISTRATION");

// Searches the whole tree under `pages` and yields nullptr when no child has that name and type.
template <typename T> T *Control(QWidget &pages, const QString &name)
{
    return pages.findChild<T *>(name);
}

// The device an entry of a device list stands for: its text before " - ".
QString DevicePart(const QString &entry)
{
    // Example: "/dev/ttyUSB0 - USB serial" gives "/dev/ttyUSB0". Text without " - " is returned
    // whole, trimmed.
    const qsizetype dash = entry.indexOf(QLatin1String(" - "));
    return (dash < 0 ? entry : entry.left(dash)).trimmed();
}

} // namespace

PeripheralActions::PeripheralActions(AppContext &context, QWidget &pages, StatusBar &statusBar, ActionRunner run)
    : QObject(&pages), context_(context), pages_(pages), statusBar_(statusBar), run_(std::move(run))
{
    fillDeviceLists();
    // The group name builds the control names, e.g. "Pole" gives cmbPolePort, lblPolePortTarget
    // and btnPoleMap.
    for (const QString &group : {QStringLiteral("Pole"), QStringLiteral("Scale")}) {
        const SerialGroup controls = serialGroup(group);
        if (controls.port)
            connect(controls.port, &QComboBox::currentTextChanged, this, [this] { showPortTargets(); });
        // A device plugged in since the console opened is listed once the group is ticked.
        const QString groupName =
            group == QLatin1String("Pole") ? QStringLiteral("grpPoleDisplay") : QStringLiteral("grpScaleAttached");
        if (auto *box = Control<QGroupBox>(pages_, groupName))
            connect(box, &QGroupBox::toggled, this, [this](bool ticked) {
                // Only ticking refills the lists; unticking leaves them as they are.
                if (ticked)
                    fillDeviceLists();
            });
        if (auto *map = Control<QPushButton>(pages_, QStringLiteral("btn%1Map").arg(group)))
            connect(map, &QPushButton::clicked, this, [this, group] { run_([this, group] { mapPort(group); }); });
    }
    // Each button name is paired with the member it runs; a missing button is skipped.
    const std::pair<const char *, void (PeripheralActions::*)()> tests[] = {
        {"btnPoleTest", &PeripheralActions::testDisplay},
        {"btnScaleTest", &PeripheralActions::readWeight},
        {"btnCGTest", &PeripheralActions::testConnection}};
    for (const auto &[name, action] : tests)
        if (auto *button = Control<QPushButton>(pages_, QLatin1String(name)))
            connect(button, &QPushButton::clicked, this,
                    [this, action = action] { run_([this, action] { (this->*action)(); }); });
    // Fills the target labels once at start, before any port list changes.
    showPortTargets();
}

PeripheralActions::SerialGroup PeripheralActions::serialGroup(const QString &group) const
{
    const bool pole = group == QLatin1String("Pole");
    const auto combo = [&](const QString &name) {
        return Control<QComboBox>(pages_, QStringLiteral("cmb") + group + name);
    };
    // Any control missing from `pages` stays nullptr.
    SerialGroup controls;
    controls.port = combo(QStringLiteral("Port"));
    controls.target = Control<QLabel>(pages_, QStringLiteral("lbl%1PortTarget").arg(group));
    controls.device = combo(QStringLiteral("Device"));
    controls.baudRate = combo(QStringLiteral("BaudRate"));
    // The pole display's data-bits list is named ByteSize; the scale's is DataBits.
    controls.dataBits = combo(pole ? QStringLiteral("ByteSize") : QStringLiteral("DataBits"));
    controls.stopBits = combo(QStringLiteral("StopBits"));
    controls.parity = combo(QStringLiteral("Parity"));
    return controls;
}

LineSettings PeripheralActions::lineSettings(const SerialGroup &group) const
{
    // Dereferences all four line lists, so they must all exist for the group.
    return {group.baudRate->currentText(), group.dataBits->currentText(), group.stopBits->currentText(),
            group.parity->currentText()};
}

void PeripheralActions::fillDeviceLists()
{
    const QList<SerialDevice> devices = SerialDevicesPresent();
    for (const QString &group : {QStringLiteral("Pole"), QStringLiteral("Scale")}) {
        QComboBox *list = serialGroup(group).device;
        if (!list)
            continue;
        // Clearing the list would drop the text the operator typed, so it is kept here and put
        // back.
        const QString typed = list->currentText();
        list->clear();
        for (const SerialDevice &device : devices)
            list->addItem(DescribeSerialDevice(device), device.path);
        // No entry is selected, so the restored text stays exactly as typed.
        list->setCurrentIndex(-1);
        list->setEditText(typed);
    }
}

void PeripheralActions::showPortTargets()
{
    // Drive C's root is read once and shared by both groups.
    const QString driveC = context_.platform.driveCRoot();
    for (const QString &group : {QStringLiteral("Pole"), QStringLiteral("Scale")}) {
        const SerialGroup controls = serialGroup(group);
        if (!controls.port || !controls.target)
            continue;
        // The tooltip carries the same text in case the label is too narrow to show all of it.
        const QString text = DescribeComLink(ResolveComPort(driveC, controls.port->currentText()));
        controls.target->setText(text);
        controls.target->setToolTip(text);
    }
}

void PeripheralActions::report(bool ok, const QString &text)
{
    ShowStatusMessage(ok ? QStringLiteral("Msg") : QStringLiteral("Error"), text, statusBar_, 1);
}

QString PeripheralActions::deviceOf(const QString &action, const SerialGroup &group)
{
    const QString comName = group.port->currentText().trimmed();
    const ComLink link = ResolveComPort(context_.platform.driveCRoot(), comName);
    // Labels are refreshed first, so they agree with whatever is reported next.
    showPortTargets();
    // Checks run in order: empty name, not a COM name, not mapped. The first failure reports and
    // returns empty.
    if (comName.isEmpty()) {
        report(false, QStringLiteral("%1: no COM port chosen").arg(action));
        return QString();
    }
    if (!ComNumber(comName)) {
        // Only the first 20 characters of the typed name are quoted.
        report(false, QStringLiteral("%1: \"%2\" is not a COM name").arg(action, comName.left(20)));
        return QString();
    }
    if (!link.mapped()) {
        report(false,
               QStringLiteral("%1: port not mapped: %2 leads nowhere in the Wine prefix (%3)")
                   .arg(action, link.comName, link.linkPath));
        return QString();
    }
    return link.target;
}

void PeripheralActions::testDisplay()
{
    const QString action = QStringLiteral("Test Display");
    const SerialGroup group = serialGroup(QStringLiteral("Pole"));
    const QString device = deviceOf(action, group);
    if (device.isEmpty())
        return;
    const LineSettings settings = lineSettings(group);
    const QString pcName = context_.settings.PCName;
    DeviceTestResult result;
    // The wait is labelled "COMx (device)" and its time-out is DeviceAnswerLimitMs in whole
    // seconds, e.g. 2500 ms gives 2. The work writes `result` by reference; if the wait throws, no
    // report is made.
    DbSession::runWait({true, QStringLiteral("%1 (%2)").arg(group.port->currentText().trimmed(), device), QString(),
                        DeviceAnswerLimitMs / 1000},
                       [&] { result = TestPoleDisplay(device, settings, DisplayFirstLine, pcName); });
    report(result.ok, QStringLiteral("%1: %2").arg(action, result.text));
}

void PeripheralActions::readWeight()
{
    const QString action = QStringLiteral("Read Weight");
    const SerialGroup group = serialGroup(QStringLiteral("Scale"));
    const QString device = deviceOf(action, group);
    if (device.isEmpty())
        return;
    const LineSettings settings = lineSettings(group);
    DeviceTestResult result;
    DbSession::runWait({true, QStringLiteral("%1 (%2)").arg(group.port->currentText().trimmed(), device), QString(),
                        DeviceAnswerLimitMs / 1000},
                       [&] { result = ReadWeight(device, settings); });
    report(result.ok, QStringLiteral("%1: %2").arg(action, result.text));
}

void PeripheralActions::testConnection()
{
    // Host and port are passed on as typed text, only trimmed.
    const QString host = Control<QLineEdit>(pages_, QStringLiteral("edCGIPAddress"))->text().trimmed();
    const QString port = Control<QLineEdit>(pages_, QStringLiteral("edCGIPPort"))->text().trimmed();
    DeviceTestResult result;
    DbSession::runWait({true, QStringLiteral("%1:%2").arg(host, port), QString(), DeviceAnswerLimitMs / 1000},
                       [&] { result = TestTcpConnection(host, port); });
    report(result.ok, QStringLiteral("Test Connection: %1").arg(result.text));
}

void PeripheralActions::mapPort(const QString &group)
{
    const SerialGroup controls = serialGroup(group);
    const QString driveC = context_.platform.driveCRoot();
    // Upper-casing lets "com3" map as "COM3".
    const QString comName = controls.port->currentText().trimmed().toUpper();
    const QString typed = controls.device->currentText().trimmed();
    // An exact, case-sensitive match on a listed entry uses that entry's stored path. Hand-typed
    // text falls back to its part before " - ".
    const int entry = controls.device->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QString device = entry >= 0 ? controls.device->itemData(entry).toString() : DevicePart(typed);
    QString refusal;
    // Built as "NAME=device" so it goes through the same parser as other mapping text; on failure
    // `refusal` holds the reason.
    const std::optional<ComMapping> mapping = ParseComMapping(QStringLiteral("%1=%2").arg(comName, device), &refusal);
    if (!mapping) {
        report(false, QStringLiteral("Map COM Port: %1; nothing was written").arg(refusal));
        return;
    }
    // Refusals found before asking leave the prefix untouched.
    if (const QString why = ComMapRefusal(driveC, *mapping); !why.isEmpty()) {
        report(false, QStringLiteral("Map COM Port: %1; nothing was written").arg(why));
        return;
    }
    const ComLink now = ResolveComPort(driveC, comName);
    // Already leading to that device counts as success, and no question is asked.
    if (now.target == mapping->device) {
        report(true, QStringLiteral("Map COM Port: %1 already leads to %2").arg(comName, mapping->device));
        return;
    }
    QString question =
        QStringLiteral("Map %1 to %2 in the Wine prefix %3?").arg(comName, mapping->device, WinePrefixOf(driveC));
    question += now.mapped() ? QStringLiteral("\n%1 leads to %2 now.").arg(comName, now.target)
                             : QStringLiteral("\n%1 is not mapped now.").arg(comName);
    QMessageBox box(QMessageBox::Question, QStringLiteral("QUORVEX Machine Registration"), question,
                    QMessageBox::Yes | QMessageBox::No, pages_.window());
    box.setObjectName(QStringLiteral("dlgMapComPort"));
    // With No as the default, a bare Enter declines.
    box.setDefaultButton(QMessageBox::No);
    // Shown through the context's dialog runner rather than box.exec().
    if (context_.dialogs.exec(box) != QMessageBox::Yes) {
        report(false, QStringLiteral("Map COM Port: not confirmed; nothing was written"));
        return;
    }
    const ComMapResult result = MapComPort(driveC, *mapping);
    // Labels are refreshed after the attempt, whether or not it was refused.
    showPortTargets();
    if (!result.refusal.isEmpty()) {
        report(false, QStringLiteral("Map COM Port: %1; nothing was written").arg(result.refusal));
        return;
    }
    // An empty previousTarget means the name led nowhere before.
    report(true,
           result.previousTarget.isEmpty()
               ? QStringLiteral("Map COM Port: %1 now leads to %2").arg(comName, mapping->device)
               : QStringLiteral("Map COM Port: %1 now leads to %2 (before: %3)")
                     .arg(comName, mapping->device, result.previousTarget));
}

} // namespace qmr
