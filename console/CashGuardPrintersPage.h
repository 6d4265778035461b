#pragma once
// The second "Peripheral Devices" tab (objectName "pgPage3"): cash guard,
// alternate printers and second monitor. Like the first, it moves each group
// between the settings record and its controls one step at a time.

#include "core/WorkstationSettings.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class CashGuardPrintersPage;
} // namespace Ui

namespace qmr {

class AppContext;

class CashGuardPrintersPage : public QWidget {
    Q_OBJECT
public:
    explicit CashGuardPrintersPage(AppContext &context, QWidget *parent = nullptr);
    ~CashGuardPrintersPage() override;

    Ui::CashGuardPrintersPage *ui;

    // The three alternate-printer lists: an empty entry, then each printer.
    void addPrinters(const QStringList &printers);
    void openCashGuard(const WorkstationSettings &s); // DeviceActive, DeviceIni, DeviceUseCP/IP and their boxes
    void openAltPrinters(const WorkstationSettings &s); // AltPrinter1..3 selected by text

    void takeAltPrinters(WorkstationSettings &s);
    void takeCashGuard(WorkstationSettings &s);

private:
    AppContext &context_;
};

} // namespace qmr
