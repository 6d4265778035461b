#pragma once
// The device groups' own actions: beside each COM port list, where the COM
// name leads in the Wine prefix of drive C, the serial devices present and the
// mapping of the name to one of them; "Test Display", "Read Weight" and "Test
// Connection". Each action runs as one of the console's actions (one at a
// time, the operator's input refused meanwhile, a close held until it ends),
// waits off the window thread like a database wait, reports on status panel 1
// and saves nothing. The work itself lives below the windows (peripherals/).

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

namespace qmr {

class AppContext;
class StatusBar;
struct LineSettings;

class PeripheralActions : public QObject {
    Q_OBJECT
public:
    // Runs one action of the console; it refuses while another runs and
    // before the opening has finished.
    using ActionRunner = std::function<void(const std::function<void()> &action)>;

    // `pages` holds the device tabs' controls (found by objectName).
    PeripheralActions(AppContext &context, QWidget &pages, StatusBar &statusBar, ActionRunner run);

    void testDisplay();
    void readWeight();
    void testConnection();
    // Maps the chosen COM name of that group ("Pole" or "Scale") to the device
    // in its list, once the operator has confirmed.
    void mapPort(const QString &group);
    // Shows where each group's COM name leads now.
    void showPortTargets();

private:
    struct SerialGroup {
        QComboBox *port = nullptr;
        QLabel *target = nullptr;
        QComboBox *device = nullptr;
        QComboBox *baudRate = nullptr;
        QComboBox *dataBits = nullptr;
        QComboBox *stopBits = nullptr;
        QComboBox *parity = nullptr;
    };
    SerialGroup serialGroup(const QString &group) const;
    LineSettings lineSettings(const SerialGroup &group) const;
    // The Linux device behind the group's COM name, or empty with the report made.
    QString deviceOf(const QString &action, const SerialGroup &group);
    void fillDeviceLists();
    void report(bool ok, const QString &text);

    AppContext &context_;
    QWidget &pages_;
    StatusBar &statusBar_;
    ActionRunner run_;
};

} // namespace qmr
