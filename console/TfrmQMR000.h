#pragma once
// QMR000: the registration console, the program's main window. It opens behind
// the log-in gate, shows the stored settings, tests the three connections and
// saves the settings file.

#include "console/WindowCommands.h"
#include "lists/LookupList.h"
#include "settings/SettingsFile.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace Ui {
class TfrmQMR000;
}

namespace qmr {

class AppContext;
class StatusBar;
class ConnectionsPage;
class CounterDevicesPage;
class CashGuardPrintersPage;
class PickList;
class ConnStringMemos;
class ListEscapeWatch;
class WindowWaits;
struct DatabaseWait;
struct PageCheckFailure;
struct WorkstationSettings;

class TfrmQMR000 : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmQMR000(AppContext &context, QWidget *parent = nullptr);
    ~TfrmQMR000() override;

    // Tests and the bench read the console's own state through this
    // (tests/support/ConsoleAccess.h); everything else they do through the window.
    struct TestAccess;
    // Tabs 1 and 2, hidden behind tab 0 until the operator is accepted: they
    // are built when first needed (at the latest right after the log-in), so
    // that the window reaches the log-in window without them.
    CounterDevicesPage *page1();
    CashGuardPrintersPage *page2();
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
    bool LoadSQLDrivers();
    bool LoadDatabases();
    bool GetMachineInfo();
    bool ValidateEntries();
    void SystemView();
    // What Save hands to the settings writer once the checks have passed.
    SettingsPage currentSettingsPage() const;

    // The settings file that could not be read at opening (empty when it was
    // read or absent): Save refuses while it is set, so that defaults never
    // replace settings that are still on disk.
    QString unreadableSettingsFile() const { return unreadableSettingsFile_; }

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ::Ui::TfrmQMR000 *ui;
    ConnectionsPage *page0 = nullptr; // tab 0; the window is built once the operator is accepted

    // Console fields.
    bool sCommonConnected = false;
    QString sFormat;
    QString sFixIP = QStringLiteral("N");
    QString sAllowDBConnect = QStringLiteral("N");
    QString sStandAlone;
    QString sTillDBName;
    QString sQVXConnector;
    QString sCmnConnector;
    QString sLocConnector;

    void acCancelExecute();
    void buildWindow();
    void buildDevicePages();
    void buildShortcuts();
    // The opening's steps after the log-in.
    void openPages();
    bool readSettings(); // true when a settings file was read
    void openStoredSettings();
    bool accepted_ = false; // the log-in gate accepted an operator
    ListEscapeWatch *escapeWatch_ = nullptr; // whether the Esc being pressed closes a dropped-down list
    CounterDevicesPage *page1_ = nullptr;
    CashGuardPrintersPage *page2_ = nullptr;
    // Runs one action; a raised failure is shown in the standard error box.
    void runAction(const std::function<void()> &action);
    void showError(const QString &text);
    void failCheck(const PageCheckFailure &failure);
    void defaultCredentials();
    void showConnectionStrings();
    void FormClose();
    static QWidget *scrolling(QWidget *page);
    void fitScreen();
    bool defaultCredentialsMissing() const;
    void warnBlankCredentials(const SettingsPage &page);
    bool refuseInput(QObject *watched, QEvent *event);
    void showWait(const DatabaseWait &wait, qint64 elapsedMs);
    // The common session's rows, for the readers below the window.
    LookupRowSource commonRows() const;

    AppContext &context_;
    StatusBar *statusBar1_ = nullptr;
    QMenu *windowMenu_ = nullptr;
    bool opened_ = false;
    bool closing_ = false;
    bool actionRunning_ = false;
    bool closeRequested_ = false; // asked to close while busy: closes when the action ends
    std::unique_ptr<WindowWaits> waits_;
    // Panel 1 as it was before a wait took it over, put back when the wait ends.
    bool waitShown_ = false;
    bool panelWasDrawn_ = false;
    QString panelKind_;
    QString panelText_;
    QString unreadableSettingsFile_;
    std::unique_ptr<ConnStringMemos> memos_;
    // Runs one session's connect (the wait on the database), then shows the
    // connection string it built in its memo, whether it connected or not.
    void connectSession(int memo, const QString &connString, const QString &password,
                        const std::function<void()> &sessionConnect);
};

} // namespace qmr
