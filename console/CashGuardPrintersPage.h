#pragma once
// The second "Peripheral Devices" tab (objectName "pgPage3"): cash guard,
// alternate printers and second monitor. Like the first, it moves the
// registration page value between its controls and the value.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

namespace Ui {
class CashGuardPrintersPage;
} // namespace Ui

namespace qmr {

class ComboPickList;
class PickList;
struct RegistrationPage;

class CashGuardPrintersPage : public QWidget {
    Q_OBJECT
public:
    explicit CashGuardPrintersPage(QWidget *parent = nullptr);
    ~CashGuardPrintersPage() override;

    // The page's choose-only list of that control name, null for another name.
    PickList *pickList(const QString &control) const;

    // The three alternate-printer lists: an empty entry, then each printer.
    void addPrinters(const QStringList &printers);
    // The opening's move of the value onto the controls: the cash guard's
    // tick, its settings and which of its connection boxes are usable.
    void show(const RegistrationPage &page);
    void read(RegistrationPage &page) const;

private:
    Ui::CashGuardPrintersPage *ui;
    std::map<QString, std::unique_ptr<ComboPickList>> lists_;
};

} // namespace qmr
