#pragma once
// QMR000: the registration console, the program's main window. It opens behind
// the log-in gate, shows the stored settings, tests the three connections and
// saves the settings file. What its pages hold is one registration page value
// (registration/RegistrationPage.h); the checks, the steps into the settings
// record and the connect actions' decisions live below the window.

#include "registration/RegistrationPage.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;

namespace Ui {
class TfrmQMR000;
}

namespace qmr {

class SettingsFolderLock;

class AppContext;
class StatusBar;
class ConnectionsPage;
class CounterDevicesPage;
class CashGuardPrintersPage;
class ConnStringMemos;
class ConsolePages;
class ListEscapeWatch;
class OperatorGuard;

class TfrmQMR000 : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmQMR000(AppContext &context, QWidget *parent = nullptr);
    ~TfrmQMR000() override;

    // Tests and the bench read the console's own state through this
    // (tests/support/ConsoleAccess.h); everything else they do through the window.
    struct TestAccess;
    StatusBar *statusBar1() const { return statusBar1_; }
    QMenu *windowMenu() const { return windowMenu_; }

    // The opening sequence; runs once, on first show (tests may call it directly).
    void FormShow();
    bool opened() const { return opened_; }
    // True once the window has been asked to close (the program then ends).
    bool closed() const { return closing_; }
    // True while an action runs or the window waits on a database: the
    // operator's keys and clicks are refused and a close request waits.
    bool busy() const;

    // Actions as the buttons and keys run them: each catches at its edge and
    // shows a failure in the standard error box.
    void btnConnectCommonClick();
    void btnConnectDBHostClick();
    void btnConnectLocalClick();
    void btnSaveClick();
    void btnCancelClick();
    void cmbTillDBNameChange();
    void cmbTillDBNameEnter();
    void acShowPswdExecute();
    // Every command of the window menu passes here.
    void systemCommand(int command);

    // The routines behind them (raise on failure, as the actions expect).
    void ConnectCommon();
    void ConnectDBHost();
    void ConnectLocal();
    void Save();
    bool GetMachineInfo();
    bool ValidateEntries();
    void SystemView();

    // The settings file that could not be read at opening (empty when it was
    // read or absent): Save refuses while it is set, so that defaults never
    // replace settings that are still on disk.
    QString unreadableSettingsFile() const { return unreadableSettingsFile_; }

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ::Ui::TfrmQMR000 *ui;
    // Tab 0 and the device tabs: built once the operator is accepted, so that
    // the window reaches the log-in window without them.
    ConnectionsPage *page0 = nullptr;
    std::unique_ptr<ConsolePages> pages_;
    // The pages as values, with the console's own fields (sCommonConnected,
    // sTillDBName, ...). Each action reads the pages into it first.
    RegistrationPage page_;

    void acCancelExecute();
    void buildWindow();
    void buildShortcuts();
    // The opening's steps after the log-in.
    void openPages();
    bool readSettings(); // true when a settings file was read
    void openStoredSettings();
    DefaultCredentials defaultCredentials() const;
    bool accepted_ = false; // the log-in gate accepted an operator
    ListEscapeWatch *escapeWatch_ = nullptr; // whether the Esc being pressed closes a dropped-down list
    // Runs one action; a raised failure is shown in the standard error box.
    void runAction(const std::function<void()> &action);
    void showError(const QString &text);
    void logAbandoned(const QString &wait, const QString &failure);
    void showConnectionStrings();
    void FormClose();
    bool defaultCredentialsMissing() const;
    void warnBlankCredentials();
    // The settings folder's lock for Save, waited for with the window alive.
    std::unique_ptr<SettingsFolderLock> waitForSettingsFolder(const QString &driveC);

    AppContext &context_;
    StatusBar *statusBar1_ = nullptr;
    QMenu *windowMenu_ = nullptr;
    bool opened_ = false;
    bool closing_ = false;
    OperatorGuard *guard_ = nullptr; // one action at a time, held closes, the waits shown
    QString unreadableSettingsFile_;
    // The settings file's keys as the opening read them (the reader's
    // defaults when there was no file): Save keeps what another writer
    // changed since.
    QStringList openedFields_;
    // The same once the opening filled its own defaults in: what the page
    // showed, against which the operator's changes are told.
    QStringList shownFields_;
    std::unique_ptr<ConnStringMemos> memos_;
};

} // namespace qmr
