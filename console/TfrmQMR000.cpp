#include "console/TfrmQMR000.h"

#include "app/InitGlobals.h"
#include "app/LogIn.h"
#include "app/StatusLine.h"
#include "app/TabRepaints.h"
#include "console/CashGuardPrintersPage.h"
#include "console/ConnStringMemos.h"
#include "console/ConnectionsPage.h"
#include "console/ConsoleConnectFace.h"
#include "console/ConsolePages.h"
#include "console/CounterDevicesPage.h"
#include "console/EnterAsTab.h"
#include "console/OperatorGuard.h"
#include "console/PeripheralActions.h"
#include "console/SslLibraries.h"
#include "console/WindowCommands.h"
#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/MessageWindows.h"
#include "core/OperatorGate.h"
#include "core/TextRoutines.h"
#include "db/ErrorLog.h"
#include "db/Sessions.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "registration/ConnectActions.h"
#include "registration/ConsoleReaders.h"
#include "registration/SettingsSteps.h"
#include "registration/ValidateEntries.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFolderLock.h"
#include "ui_TfrmQMR000.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QScopeGuard>

#include <cerrno>
#include <optional>

namespace qmr {

namespace {

const QString ErrorKind = QStringLiteral("Error");
// In the SQL folder: the last action abandoned by a close during its wait.
const QString AbandonedActionLog = QStringLiteral("QMR000-Abandoned.log");
// Another writer's hold on the settings folder is asked after again this
// often, and shown on panel 1 once it has lasted this long.
constexpr int SettingsWaitPollMs = 100;
constexpr qint64 SettingsWaitShownAfterMs = 200;

} // namespace

TfrmQMR000::TfrmQMR000(AppContext &context, QWidget *parent)
    : QMainWindow(parent), ui(new ::Ui::TfrmQMR000()), context_(context)
{
    // Only the shell: the window's contents are built once the operator is
    // accepted (buildWindow), so that the log-in window, which comes first,
    // does not wait for them.
    setObjectName(QStringLiteral("frmQMR000"));
    setWindowTitle(QStringLiteral("Workstation Registration"));
    resize(1000, 700);
    guard_ = new OperatorGuard(this);
    connect(guard_, &OperatorGuard::closeNow, this, [this] {
        if (!closing_)
            close();
    });
    connect(guard_, &OperatorGuard::revealWindow, this, [this] {
        if (accepted_ && !isVisible() && !closing_)
            QMainWindow::setVisible(true);
    });
    connect(guard_, &OperatorGuard::abandoned, this, &TfrmQMR000::logAbandoned);
}

void TfrmQMR000::logAbandoned(const QString &wait, const QString &failure)
{
    // The operator asked to close and is shown nothing more; the technician
    // who wonders what the abandoned action ran into finds it here.
    const QStringList lines{
        QDateTime::currentDateTime().toString(Qt::ISODate),
        QStringLiteral("Closed by the operator while: ") + wait,
        failure.isEmpty() ? QStringLiteral("The wait ended without a failure; the action was abandoned.")
                          : QStringLiteral("The wait ended in a failure; the action was abandoned: ") + failure,
    };
    try {
        WriteSqlErrorLog(SqlErrorLogPath(context_.settings.SQLFolder, AbandonedActionLog), lines);
    } catch (const std::exception &) {
        // Closing: there is no window left to say that the log is missing.
    }
}

void TfrmQMR000::buildWindow()
{
    if (page0)
        return;
    // The form keeps the name and caption the constructor gave it.
    ui->setupUi(this);
    LimitTabRepaints(*ui->pcMain);

    page0 = new ConnectionsPage(ui->tsConnections);
    ui->tsConnectionsLayout->addWidget(ScrollingPage(page0));
    auto *page1 = new CounterDevicesPage(context_, ui->tsDevices1);
    ui->tsDevices1Layout->addWidget(ScrollingPage(page1));
    auto *page2 = new CashGuardPrintersPage(ui->tsDevices2);
    ui->tsDevices2Layout->addWidget(ScrollingPage(page2));

    statusBar1_ = new StatusBar(ui->centralwidget);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    // The message panel takes the room the others leave: a wait's counter
    // and time-out must show at every window size, and the last panel needs
    // no more than its own text.
    const QString lastPanel = QStringLiteral("Software Registration");
    statusBar1_->addPanel(QStringLiteral("QMR000"), 70);
    statusBar1_->addPanel(QString(), -1);
    statusBar1_->addPanel(QStringLiteral("Version : "), 140);
    statusBar1_->addPanel(lastPanel, statusBar1_->fontMetrics().horizontalAdvance(lastPanel) + 16);
    ui->centralLayout->addWidget(statusBar1_);
    pages_ = std::make_unique<ConsolePages>(*ui->pcMain, *statusBar1_, *page0, *page1, *page2);
    // The device groups' tests and COM port mappings, each one of the console's actions.
    new PeripheralActions(context_, *ui->pcMain, *statusBar1_,
                          [this](const std::function<void()> &action) { runAction(action); });
    NameControlsFromLabels(ui->tsConnStrings);
    // From here on the operator's input is watched and the database waits
    // leave the window thread, with panel 1 saying what the console waits for.
    guard_->attach(ui->btnCancel, statusBar1_);
    memos_ = std::make_unique<ConnStringMemos>(ui->memCommon, ui->memQuorvex, ui->memTill);

    windowMenu_ = AddWindowMenu(*this, [this](int command) { systemCommand(command); });
    buildShortcuts();

    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmQMR000::btnCancelClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmQMR000::btnSaveClick);
    connect(page0, &ConnectionsPage::connectCommonClicked, this, &TfrmQMR000::btnConnectCommonClick);
    connect(page0, &ConnectionsPage::connectDBHostClicked, this, &TfrmQMR000::btnConnectDBHostClick);
    connect(page0, &ConnectionsPage::connectLocalClicked, this, &TfrmQMR000::btnConnectLocalClick);
    // Only the operator's choice runs the change action, never a selection from code.
    connect(page0, &ConnectionsPage::tillDBNameActivated, this, &TfrmQMR000::cmbTillDBNameChange);
    connect(page0, &ConnectionsPage::tillDBNameEnter, this, &TfrmQMR000::cmbTillDBNameEnter);
    connect(page1, &CounterDevicesPage::clearStatusPanel, this, [this] { ClearStatusPanel(*statusBar1_, 1); });

    FitToScreen(*this, QSize(1000, 740));
}

void TfrmQMR000::buildShortcuts()
{
    const auto add = [this](const char *name, Qt::Key key, void (TfrmQMR000::*slot)()) {
        AddWindowShortcut(*this, name, QKeySequence(key), [this, slot] { (this->*slot)(); });
    };
    add("acCancel", Qt::Key_Escape, &TfrmQMR000::acCancelExecute);
    // Esc that closes a dropped-down list must not also cancel the console:
    // the window's shortcut still sees that key press once the list is gone.
    escapeWatch_ = new ListEscapeWatch(this);
    add("acSave", Qt::Key_F10, &TfrmQMR000::btnSaveClick);
    add("acConnectCommon", Qt::Key_F9, &TfrmQMR000::btnConnectCommonClick);
    add("acConnectDBHost", Qt::Key_F5, &TfrmQMR000::btnConnectDBHostClick);
    add("acShowPswd", Qt::Key_F2, &TfrmQMR000::acShowPswdExecute);
}

TfrmQMR000::~TfrmQMR000()
{
    delete ui;
}

void TfrmQMR000::setVisible(bool visible)
{
    // The opening runs when the window is first asked to appear, before it
    // does, as a form's show event does on Windows: the log-in window comes
    // first, alone, and an operator who is refused never sees the console.
    if (visible && !opened_) {
        runAction([this] { FormShow(); });
        // Only an accepted operator ever sees the console: an opening that
        // failed before its log-in closes it too.
        if (!closing_ && !accepted_)
            close();
        if (closing_)
            return;
        QMainWindow::setVisible(true);
        // The keyboard goes to the console, as it went to the log-in window.
        activateWindow();
        return;
    }
    QMainWindow::setVisible(visible);
}

bool TfrmQMR000::busy() const
{
    return guard_->busy();
}

void TfrmQMR000::runAction(const std::function<void()> &action)
{
    // One action at a time: a key or click that reaches here while another
    // action runs (from a step that lets pending events run) is refused.
    if (!guard_->begin())
        return;
    try {
        action();
    } catch (const ActionAbandoned &) {
        // Closed during a wait: the guard has logged what the wait left.
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unexpected failure"));
    }
    // A close asked for meanwhile happens now, once nothing is left to show.
    if (guard_->end() && !closing_)
        close();
}

void TfrmQMR000::showError(const QString &text)
{
    context_.dialogs.errorBox(text);
}

// ---------------------------------------------------------------- defaults

DefaultCredentials TfrmQMR000::defaultCredentials() const
{
    // The defaults come from the Linux settings file installed with the
    // program, never from the program itself.
    return {context_.config.defaultSqlUser, context_.config.defaultSqlPassword};
}

// ---------------------------------------------------------------- opening

void TfrmQMR000::FormShow()
{
    if (opened_)
        return;
    opened_ = true;
    page_.sFixIP = QStringLiteral("N");
    page_.sCommonConnected = false;
    page_.sAllowDBConnect = QStringLiteral("N");
    context_.settings.SystemCode = QStringLiteral("QUORVEX");
    InitGlobals();

    // Nobody gets past this point without an accepted operator: a refusal,
    // a cancel and a log-in window that fails all end the program.
    bool accepted = false;
    try {
        accepted = OperatorLogIn();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    if (!accepted) {
        close();
        return;
    }
    accepted_ = true;

    openPages();
    if (readSettings())
        openStoredSettings();
    else
        pages_->show(page_);
    page0->focusCommonHost();
}

void TfrmQMR000::openPages()
{
    WorkstationSettings &s = context_.settings;
    // The window is still hidden: it is built now, and the page gets the
    // machine's identity and the status line before anything else.
    buildWindow();
    ui->pcMain->setCurrentIndex(0);
    ClearStatusPanel(*statusBar1_, 1);
    statusBar1_->setPanelText(1, QStringLiteral("Register this Machine to QUORVEX"));
    statusBar1_->setPanelText(2, QStringLiteral("Version : ") + s.ProgramVersion);

    if (defaultCredentialsMissing())
        ShowStatusMessage(QStringLiteral("Warn"),
                          QStringLiteral("registration.conf sets no default SQL user and password: "
                                         "empty user and password boxes stay empty"),
                          *statusBar1_, 1);

    pages_->addPrinters(context_.platform.installedPrinters());
    page_ = NewPage(s, defaultCredentials(), *pages_);
}

bool TfrmQMR000::readSettings()
{
    try {
        const bool found = ReadSettingsFile();
        if (found) {
            openedFields_ = SettingsFileFields(context_.settings, false);
        } else {
            WorkstationSettings none;
            ReadSettingsBytes(QByteArray(), none);
            openedFields_ = SettingsFileFields(none, false);
        }
        shownFields_ = openedFields_;
        return found;
    } catch (const SettingsFileError &e) {
        // The page keeps its defaults, and Save refuses until the file can be
        // read: otherwise those defaults would replace the real settings.
        unreadableSettingsFile_ = SettingsFilePath(context_.platform.driveCRoot());
        showError(e.text());
    }
    return false;
}

void TfrmQMR000::openStoredSettings()
{
    WorkstationSettings &s = context_.settings;
    FillSerialDefaults(s);
    shownFields_ = SettingsFileFields(s, false);
    OpenStoredSettings(s, page_);
    // The ticked groups first: their handlers give the lists their fallbacks,
    // which the stored entries then replace.
    pages_->show(page_);
    SelectStoredConnectors(s, *pages_);
    SelectStoredEntries(s, *pages_);
    // Ticking the biometrics group opens the common session. When that
    // fails the error box says why and the opening is complete anyway: a
    // console left half-filled here would save what it never showed.
    try {
        pages_->openBiometrics();
    } catch (const std::exception &e) {
        SetScreenCursor(QStringLiteral("RESET"));
        showError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- closing

void TfrmQMR000::btnCancelClick()
{
    close();
}

void TfrmQMR000::acCancelExecute()
{
    if (!escapeWatch_->closesList())
        btnCancelClick();
}

void TfrmQMR000::closeEvent(QCloseEvent *event)
{
    // Closing in the middle of an action would leave its windows (error
    // boxes, list failures) with no console behind them: the close waits.
    if (!closing_ && guard_->holdClose()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmQMR000::FormClose()
{
    if (closing_)
        return;
    closing_ = true;
    if (TcData *common = context_.cData())
        common->CloseDB_Common();
}

// ---------------------------------------------------------------- connections

void TfrmQMR000::btnConnectCommonClick()
{
    runAction([this] { ConnectCommon(); });
}

void TfrmQMR000::btnConnectDBHostClick()
{
    runAction([this] { ConnectDBHost(); });
}

void TfrmQMR000::btnConnectLocalClick()
{
    runAction([this] { ConnectLocal(); });
}

void TfrmQMR000::ConnectCommon()
{
    pages_->read(page_);
    ConsoleConnectFace face(context_, *pages_, *page0, *statusBar1_, *memos_);
    qmr::ConnectCommon(page_, context_.settings, face);
}

void TfrmQMR000::ConnectDBHost()
{
    pages_->read(page_);
    ConsoleConnectFace face(context_, *pages_, *page0, *statusBar1_, *memos_);
    // Save's checks run first and fill boxes, also when the log-in then fails.
    const auto filled = qScopeGuard([this] { pages_->showFilled(page_); });
    qmr::ConnectDBHost(page_, context_.settings, defaultCredentials(), face);
}

void TfrmQMR000::ConnectLocal()
{
    pages_->read(page_);
    ConsoleConnectFace face(context_, *pages_, *page0, *statusBar1_, *memos_);
    qmr::ConnectLocal(page_, context_.settings, face);
}

void TfrmQMR000::showConnectionStrings()
{
    // The memos follow the password boxes: masked while they are masked.
    memos_->show(page0->passwordsShown());
}

void TfrmQMR000::cmbTillDBNameChange()
{
    runAction([this] {
        if (page_.sCommonConnected)
            GetMachineInfo();
    });
}

void TfrmQMR000::cmbTillDBNameEnter()
{
    runAction([this] {
        if (page_.sCommonConnected)
            GetMachineInfo();
        page0->focusCompany();
    });
}

bool TfrmQMR000::GetMachineInfo()
{
    page_.sTillDBName = ComboColumnText(pages_->list("cmbTillDBName"), 1);
    TcData &common = *context_.cData();
    common.Close_Query_Common();
    std::optional<MachineRecord> record;
    const bool read =
        ReadMachineRecord(SessionRows(context_, Connection::Common), ShowSystemError, page_.sTillDBName, record);
    common.Close_Query_Common();
    if (read && record) {
        OpenMachineRecord(*record, page_, *pages_);
        page0->showLogInDetails(page_);
    }
    return read;
}

// ---------------------------------------------------------------- validation and save

bool TfrmQMR000::ValidateEntries()
{
    pages_->read(page_);
    const std::optional<SaveCheck> failure = qmr::ValidateEntries(page_, context_.settings, defaultCredentials());
    pages_->showFilled(page_);
    if (failure)
        pages_->showFailure(*failure);
    return !failure;
}

void TfrmQMR000::btnSaveClick()
{
    runAction([this] { Save(); });
}

void TfrmQMR000::Save()
{
    WorkstationSettings &s = context_.settings;
    ClearStatusPanel(*statusBar1_, 1);
    if (!unreadableSettingsFile_.isEmpty()) {
        // The settings on disk were never shown; saving would replace them.
        ShowStatusMessage(ErrorKind,
                          QStringLiteral("Settings file %1 could not be read: not saved").arg(unreadableSettingsFile_),
                          *statusBar1_, 1);
        return;
    }
    if (!ValidateEntries())
        return;
    if (!page_.sCommonConnected) {
        TakeCommonConnection(page_, s);
        ScreenCursorScope wait(QStringLiteral("SQL"));
        context_.cData()->ConnectDB_Common();
    }

    warnBlankCredentials();
    SettingsMerge merge;
    {
        // One writer at a time from here to the write. The operator has had
        // the page for minutes: what another program wrote meanwhile to keys
        // this operator left alone is kept.
        const QString driveC = context_.platform.driveCRoot();
        const std::unique_ptr<SettingsFolderLock> lock = waitForSettingsFolder(driveC);
        SettingsPage settingsPage = SettingsPageOf(page_);
        // Read as the opening read it: a missing connector key falls back to
        // the installed default, so an untouched one is not taken for another
        // writer's change.
        WorkstationSettings onDisk;
        onDisk.DefConnector = s.DefConnector;
        if (ReadSettingsFile(driveC, onDisk))
            merge = MergeOtherWriter(openedFields_, shownFields_, onDisk, settingsPage, s);
        if (!WriteRegistry(driveC, settingsPage, s))
            return;
    }
    if (!merge.overwritten.isEmpty())
        context_.dialogs.messageBox(
            QStringLiteral("Another program changed these settings after they were shown; saved with the values "
                           "on screen:\r%1")
                .arg(merge.overwritten.join(QStringLiteral(", "))));

    if (page_.chkRegSSL)
        RegisterSSLLibraries(context_.platform, s.AppFolder);

    ShowSystemMessage(QStringLiteral("This Machine is now registered to use the\r\rQ U O R V E X\r\rSystem"), 0);
    close();
}

std::unique_ptr<SettingsFolderLock> TfrmQMR000::waitForSettingsFolder(const QString &driveC)
{
    // The lock belongs to this thread (the write under it runs here too), so
    // it is asked for without blocking, again and again, while the window
    // stays alive and panel 1 says what it waits for.
    QElapsedTimer waited;
    waited.start();
    const QString folder = SettingsFolderPath(driveC);
    for (;;) {
        try {
            auto lock = std::make_unique<SettingsFolderLock>(driveC, 0);
            if (waited.elapsed() >= SettingsWaitShownAfterMs)
                ClearStatusPanel(*statusBar1_, 1);
            return lock;
        } catch (const SettingsFileError &) {
            // Only a folder another writer holds is waited for; any other
            // failure is the writer's to report at once.
            const FolderLock busy(folder, 0);
            if (busy.held() || busy.error() != ETIMEDOUT)
                throw;
            if (waited.elapsed() >= qint64(FolderLockWaitSeconds) * 1000)
                throw SettingsFileError(
                    QStringLiteral("Cannot write file \"%1\". Another program has been writing in the folder "
                                   "\"%2\" for %3 s; try again when it has finished.")
                        .arg(QDir::toNativeSeparators(SettingsFilePath(driveC)), QDir::toNativeSeparators(folder))
                        .arg(FolderLockWaitSeconds));
        }
        if (waited.elapsed() >= SettingsWaitShownAfterMs)
            ShowStatusMessage(QStringLiteral("Warn"),
                              QStringLiteral("Waiting for another program writing in %1 \u2026 %2 s")
                                  .arg(folder)
                                  .arg(waited.elapsed() / 1000),
                              *statusBar1_, 1);
        QEventLoop idle;
        QTimer::singleShot(SettingsWaitPollMs, &idle, &QEventLoop::quit);
        idle.exec();
    }
}

bool TfrmQMR000::defaultCredentialsMissing() const
{
    return IsBlank(context_.config.defaultSqlUser) || IsBlank(context_.config.defaultSqlPassword);
}

void TfrmQMR000::warnBlankCredentials()
{
    // Blank boxes are filled from the defaults of registration.conf; without
    // them a blank user or password would be saved blank, unannounced.
    const QStringList blanks = defaultCredentialsMissing() ? BlankCredentials(page_) : QStringList();
    if (!blanks.isEmpty())
        context_.dialogs.messageBox(QStringLiteral("No default SQL user and password are set in "
                                                   "registration.conf.\rSaved blank: %1.")
                                        .arg(blanks.join(QStringLiteral(", "))));
}

// ---------------------------------------------------------------- passwords

void TfrmQMR000::acShowPswdExecute()
{
    page0->togglePasswords();
    showConnectionStrings();
}

void TfrmQMR000::systemCommand(int command)
{
    if (command == SystemViewCommand && context_.settings.UserCode == QLatin1String(PrivilegedOperatorCode))
        SystemView();
    // Then the command's own handling; System View has none.
    if (command == MinimizeCommand)
        showMinimized();
    else if (command == CloseCommand)
        close();
}

void TfrmQMR000::SystemView()
{
    page0->toggleCredentials();
    showConnectionStrings();
}

} // namespace qmr
