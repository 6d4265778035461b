#pragma once
// Tab 0 "Till Connection Settings": the common, log-in and local database
// groups and the workstation's identity. The page moves the registration page
// value between its controls and the value, and shows what the connect actions
// report; what the entries mean and what is done with them is decided below
// the window (registration/).

#include "app/ComboPickList.h"
#include "registration/ConnectActions.h"

#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class QLineEdit;

namespace Ui {
class ConnectionsPage;
}

namespace qmr {

struct RegistrationPage;

class ConnectionsPage : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionsPage(QWidget *parent = nullptr);
    ~ConnectionsPage() override;

    // The page's choose-only list of that control name, null for another name.
    PickList *pickList(const QString &control) const;

    // The value onto the controls (the opening), and the controls into the value.
    void show(const RegistrationPage &page);
    void read(RegistrationPage &page) const;
    // The user and password boxes as Save's checks filled them.
    void showCredentials(const RegistrationPage &page);
    // A log-in database's record as the lookup put it into the value.
    void showLogInDetails(const RegistrationPage &page);
    void focusCommonHost();
    void focusCompany();

    // What the connect actions show.
    void showConnected(Connection connection, const QString &database);
    // A failed connect: the connection's "connected" labels go.
    void showNotConnected(Connection connection);
    void showMasterTried();
    void showLogInListLoaded();

    // The password boxes' masks (F2) and, for System View, the user boxes' too.
    bool passwordsShown() const;
    void togglePasswords();
    void toggleCredentials();

signals:
    void connectCommonClicked();
    void connectDBHostClicked();
    void connectLocalClicked();
    // The operator chose a log-in database (never a selection made in code).
    void tillDBNameActivated();
    // Enter pressed in the log-in database list (it has its own Enter handling).
    void tillDBNameEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A text that did not come from the keyboard, shown whole.
    static void showStored(QLineEdit *box, const QString &text);

    ::Ui::ConnectionsPage *ui;
    std::map<QString, std::unique_ptr<ComboPickList>> lists_;
};

// Every label's text (without its "&") becomes the accessible name of the
// control it labels, so screen readers announce each box by its caption.
void NameControlsFromLabels(QWidget *root);

} // namespace qmr
