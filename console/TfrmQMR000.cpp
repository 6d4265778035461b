#include "console/TfrmQMR000.h"

#include "app/InitGlobals.h"
#include "app/LogIn.h"
#include "app/StatusLine.h"
#include "app/WindowWaits.h"
#include "console/ConnStringMemos.h"
#include "console/ConnectionsPage.h"
#include "console/CashGuardPrintersPage.h"
#include "console/CounterDevicesPage.h"
#include "console/EnterAsTab.h"
#include "console/WindowCommands.h"
#include "console/SslLibraries.h"
#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/MessageWindows.h"
#include "core/TextRoutines.h"
#include "db/ConnectString.h"
#include "db/Sessions.h"
#include "db/SqlClient.h"
#include "lists/SysLoadCommon.h"
#include "lists/SysLoadData.h"
#include "platform/Platform.h"
#include "registration/ConsoleReaders.h"
#include "registration/SettingsSteps.h"
#include "settings/SettingsFile.h"
#include "ui_TfrmQMR000.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

namespace qmr {

namespace {

const QString ErrorKind = QStringLiteral("Error");

bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

void letEventsRun()
{
    QCoreApplication::processEvents();
}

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
}

void TfrmQMR000::buildWindow()
{
    if (page0)
        return;
    // The form keeps the name and caption the constructor gave it.
    ui->setupUi(this);

    // Waits on the databases run off the window thread from now on; panel 1
    // says what the console waits for.
    waits_ = std::make_unique<WindowWaits>(
        [this](const DatabaseWait &wait, qint64 elapsedMs) { showWait(wait, elapsedMs); });

    page0 = new ConnectionsPage(ui->tsConnections);
    ui->tsConnectionsLayout->addWidget(scrolling(page0));

    statusBar1_ = new StatusBar(ui->centralwidget);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1_->addPanel(QStringLiteral("QMR000"), 70);
    statusBar1_->addPanel(QString(), 420);
    statusBar1_->addPanel(QStringLiteral("Version : "), 140);
    statusBar1_->addPanel(QStringLiteral("Software Registration"), -1);
    ui->centralLayout->addWidget(statusBar1_);
    NameControlsFromLabels(ui->tsConnStrings);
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

    fitScreen();
}

QWidget *TfrmQMR000::scrolling(QWidget *page)
{
    // On a small screen (800x600) a tab page scrolls, so the status line and
    // the Cancel and Save buttons stay on the screen.
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

void TfrmQMR000::fitScreen()
{
    // The console's own size, or less where the screen is smaller (a till's
    // 1024x768), with room left for the window manager's frame.
    QSize size(1000, 740);
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 32));
    resize(size);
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
    // While an action runs, the operator's keys and clicks on the console are refused.
    qApp->installEventFilter(this);
    add("acSave", Qt::Key_F10, &TfrmQMR000::btnSaveClick);
    add("acConnectCommon", Qt::Key_F9, &TfrmQMR000::btnConnectCommonClick);
    add("acConnectDBHost", Qt::Key_F5, &TfrmQMR000::btnConnectDBHostClick);
    add("acShowPswd", Qt::Key_F2, &TfrmQMR000::acShowPswdExecute);
}

TfrmQMR000::~TfrmQMR000()
{
    qApp->removeEventFilter(this);
    waits_.reset();
    delete ui;
}

void TfrmQMR000::buildDevicePages()
{
    if (page1_)
        return;
    buildWindow();
    page1_ = new CounterDevicesPage(context_, ui->tsDevices1);
    ui->tsDevices1Layout->addWidget(scrolling(page1_));
    page2_ = new CashGuardPrintersPage(context_, ui->tsDevices2);
    ui->tsDevices2Layout->addWidget(scrolling(page2_));
    page1_->clearStatusPanel = [this] { ClearStatusPanel(*statusBar1_, 1); };
}

CounterDevicesPage *TfrmQMR000::page1()
{
    buildDevicePages();
    return page1_;
}

CashGuardPrintersPage *TfrmQMR000::page2()
{
    buildDevicePages();
    return page2_;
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
    return actionRunning_ || DatabaseWaitInProgress();
}

void TfrmQMR000::runAction(const std::function<void()> &action)
{
    // One action at a time: a key or click that reaches here while another
    // action runs (from a step that lets pending events run) is refused.
    if (busy())
        return;
    actionRunning_ = true;
    try {
        action();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unexpected failure"));
    }
    actionRunning_ = false;
    // A close asked for meanwhile happens now, once nothing is left to show.
    if (closeRequested_ && !closing_)
        close();
}

void TfrmQMR000::showWait(const DatabaseWait &wait, qint64 elapsedMs)
{
    if (!statusBar1_)
        return;
    if (elapsedMs < 0) {
        // A close asked for during a wait outside an action (a group tick)
        // happens once the step that waited has returned.
        if (closeRequested_)
            QTimer::singleShot(0, this, [this] {
                if (closeRequested_ && !busy() && !closing_)
                    close();
            });
        if (!waitShown_)
            return;
        waitShown_ = false;
        if (panelWasDrawn_) {
            ShowStatusMessage(panelKind_, panelText_, *statusBar1_, 1);
        } else {
            StatusSlots()[0] = StatusSlot{panelKind_, panelText_};
            ClearStatusPanel(*statusBar1_, 1);
        }
        return;
    }
    if (!waitShown_) {
        // A wait of the opening (a ticked biometrics group opens the common
        // database) shows the console rather than an empty screen.
        if (accepted_ && !isVisible() && !closing_)
            QMainWindow::setVisible(true);
        waitShown_ = true;
        panelWasDrawn_ = statusBar1_->panel(1).style == StatusBar::PanelStyle::OwnerDrawn;
        panelKind_ = StatusSlots()[0].kind;
        panelText_ = StatusSlots()[0].text;
    }
    ShowStatusMessage(QStringLiteral("Info"), DatabaseWaitText(wait, elapsedMs), *statusBar1_, 1);
}

void TfrmQMR000::showError(const QString &text)
{
    context_.dialogs.errorBox(text);
}

void TfrmQMR000::failCheck(const PageCheckFailure &failure)
{
    ShowStatusMessage(ErrorKind, failure.message, *statusBar1_, 1);
    // A control on a tab that is not shown cannot take the focus: its tab
    // comes to the front first.
    ui->pcMain->setCurrentIndex(failure.tab);
    if (failure.focus) {
        // The style draws the focus mark of lists and buttons only after a
        // keyboard focus change; the operator must see where the check points.
        setAttribute(Qt::WA_KeyboardFocusChange);
        failure.focus->setFocus(Qt::OtherFocusReason);
    }
}

// ---------------------------------------------------------------- opening

void TfrmQMR000::FormShow()
{
    if (opened_)
        return;
    opened_ = true;
    sFixIP = QStringLiteral("N");
    sCommonConnected = false;
    sAllowDBConnect = QStringLiteral("N");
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
    page0->focusCommonHost();
}

void TfrmQMR000::openPages()
{
    WorkstationSettings &s = context_.settings;
    // The window is still hidden: it is built now, and the page gets the
    // machine's identity and the status line before anything else.
    buildWindow();
    buildDevicePages();
    ui->pcMain->setCurrentIndex(0);
    page0->openIdentity(s);
    ClearStatusPanel(*statusBar1_, 1);
    statusBar1_->setPanelText(1, QStringLiteral("Register this Machine to QUORVEX"));
    statusBar1_->setPanelText(2, QStringLiteral("Version : ") + s.ProgramVersion);

    if (defaultCredentialsMissing())
        ShowStatusMessage(QStringLiteral("Warn"),
                          QStringLiteral("registration.conf sets no default SQL user and password: "
                                         "empty user and password boxes stay empty"),
                          *statusBar1_, 1);

    page2()->addPrinters(context_.platform.installedPrinters());
    page0->selectFirstConnectors();
    page1()->clearScaleSelections();
    defaultCredentials();
}

bool TfrmQMR000::readSettings()
{
    try {
        return ReadSettingsFile();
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
    page0->openConnections(s);
    page0->openStoredListEntries(s);
    sTillDBName = s.TillDBName;
    sAllowDBConnect = s.TillAllowDBConnect;
    FillSerialDefaults(s);

    page0->openLoginWarehouse(s);
    page1()->openCardDevice(s);
    page0->openLoginDatabase(s);
    page1()->openSignaturePad(s);
    page2()->openCashGuard(s);
    page1()->openRevmax(s);
    // Ticking the biometrics group opens the common session. When that
    // fails the error box says why and the opening goes on: a console left
    // half-filled here would save what it never showed.
    try {
        page1()->openBiometrics(s);
    } catch (const std::exception &e) {
        SetScreenCursor(QStringLiteral("RESET"));
        showError(QString::fromUtf8(e.what()));
    }
    page2()->openAltPrinters(s);
    page1()->openPoleDisplay(s);
    page1()->openScale(s);
}

void TfrmQMR000::defaultCredentials()
{
    // The defaults come from the Linux settings file installed with the
    // program, never from the program itself.
    page0->fillDefaultCredentials(context_.config.defaultSqlUser, context_.config.defaultSqlPassword);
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

bool TfrmQMR000::refuseInput(QObject *watched, QEvent *event)
{
    if (!busy() || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Windows the action itself shows (error boxes, message windows, the
    // log-in window) take their input as usual; the window menu stays open
    // to Minimize and Close.
    if (widget->window() != this || widget == menuBar() || menuBar()->isAncestorOf(widget))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Esc and Cancel are close requests: held until the action ends.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && event->type() == QEvent::KeyPress
            && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            closeRequested_ = true;
        // An accepted override keeps the window's shortcuts (F9, F10, ...) from running.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (ui && widget == ui->btnCancel) {
            if (event->type() == QEvent::MouseButtonRelease)
                closeRequested_ = true;
            return true;
        }
        return true;
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool TfrmQMR000::eventFilter(QObject *watched, QEvent *event)
{
    if (refuseInput(watched, event))
        return true;
    // Enter on a focused button presses it, as Windows technicians expect.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *button = qobject_cast<QPushButton *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (button && button->window() == this && (key == Qt::Key_Return || key == Qt::Key_Enter)
            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            button->animateClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmQMR000::closeEvent(QCloseEvent *event)
{
    // Closing in the middle of an action would leave its windows (error
    // boxes, list failures) with no console behind them: the close waits.
    if (busy() && !closing_) {
        closeRequested_ = true;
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
    WorkstationSettings &s = context_.settings;
    ClearStatusPanel(*statusBar1_, 1);
    if (blank(page0->commonHost()) || blank(page0->commonDBName())) {
        ShowStatusMessage(ErrorKind, QStringLiteral("Common Database Details Missing"), *statusBar1_, 1);
        return;
    }
    s.CommonConnector = StoredConnectorCode(page0->commonConnectorEntry());
    page0->takeCommonConnection(s);
    ScreenCursorScope wait(QStringLiteral("SQL"));
    connectSession(ConnStringMemos::Common, s.CommonConnString, s.CommonPswd,
                   [this] { context_.cData()->ConnectDB_Common(); });
    sCommonConnected = true;
    page0->showCommonConnected(s.CommonDBName);
    letEventsRun();

    LoadSQLDrivers();
    page0->selectStoredConnectors(s);
    LoadDatabases();

    try {
        context_.mData()->ConnectDB_MST(s.CommonConnector, s.CommonHost, QStringLiteral("master"), s.CommonUser,
                                        s.CommonPswd, QStringLiteral("N"));
    } catch (const std::exception &) {
        context_.dialogs.messageBox(QStringLiteral("Quorvex Server not Registered"));
    }
    page0->showMasterTried();

    slc_LoadCombo(QStringLiteral("vcSvrCategory"), *page0->serverCategory, QStringLiteral("N"), QString(), QString());
    if (!blank(s.CommonSvrCat))
        SelectComboItem(s.CommonSvrCat, *page0->serverCategory, 1);

    page0->showLogInListLoaded();
    letEventsRun();
}

bool TfrmQMR000::LoadSQLDrivers()
{
    PickList *const lists[] = {page0->cmnConnector.get(), page0->qvxConnector.get(), page0->locConnector.get()};
    return ReadSQLDrivers(commonRows(), ShowSystemError, lists);
}

bool TfrmQMR000::LoadDatabases()
{
    return ReadDatabases(commonRows(), ShowSystemError, *page0->tillDBName, page0->tillHost(), sTillDBName);
}

LookupRowSource TfrmQMR000::commonRows() const
{
    TcData *common = context_.cData();
    return [common](const QString &sql) { return common->open(sql); };
}

void TfrmQMR000::cmbTillDBNameChange()
{
    runAction([this] {
        if (sCommonConnected)
            GetMachineInfo();
    });
}

void TfrmQMR000::cmbTillDBNameEnter()
{
    runAction([this] {
        if (sCommonConnected)
            GetMachineInfo();
        page0->focusCompany();
    });
}

bool TfrmQMR000::GetMachineInfo()
{
    sTillDBName = ComboColumnText(*page0->tillDBName, 1);
    TcData &common = *context_.cData();
    common.Close_Query_Common();
    std::optional<MachineRecord> record;
    const bool read = ReadMachineRecord(commonRows(), ShowSystemError, sTillDBName, record);
    common.Close_Query_Common();
    if (read && record)
        page0->openMachineRecord(*record);
    return read;
}

void TfrmQMR000::ConnectDBHost()
{
    WorkstationSettings &s = context_.settings;
    if (!ValidateEntries())
        return;
    ClearStatusPanel(*statusBar1_, 1);
    sTillDBName = ComboColumnText(*page0->tillDBName, 1);
    if (blank(page0->tillHost()) || blank(sTillDBName)) {
        ShowStatusMessage(ErrorKind, QStringLiteral("Host Database Details NOT Set"), *statusBar1_, 1);
        return;
    }
    sQVXConnector = StoredConnectorCode(page0->tillConnectorEntry());
    ScreenCursorScope wait(QStringLiteral("SQL"));
    const QString password = page0->tillPassword();
    connectSession(ConnStringMemos::Quorvex, s.TillConnString, password, [&] {
        context_.gData()->ConnectDB_QVX(sQVXConnector, page0->tillHost(), sTillDBName, page0->tillUser(), password,
                                        QStringLiteral("N"));
    });
    s.WorkCO = page0->company();
    s.WorkBranch = page0->branch();
    sld_LoadCombo(QStringLiteral("SysWH"), *page0->warehouse, QStringLiteral("*BLANK*"), QString(), QString(),
                  QString());
    if (!blank(page0->loginWarehouse()))
        SelectComboItem(page0->loginWarehouse(), *page0->warehouse, 1);
    page0->showTillConnected(sTillDBName);
}

void TfrmQMR000::ConnectLocal()
{
    WorkstationSettings &s = context_.settings;
    ClearStatusPanel(*statusBar1_, 1);
    if (blank(page0->localHost()) || blank(page0->localDBName())) {
        ShowStatusMessage(ErrorKind, QStringLiteral("Local Database Details not Entered"), *statusBar1_, 1);
        return;
    }
    page0->takeLocalConnection(s);
    ScreenCursorScope wait(QStringLiteral("SQL"));
    connectSession(ConnStringMemos::Till, s.LocalConnString, s.LocalPswd,
                   [this] { context_.tData()->ConnectDB_TIL(); });
    page0->showLocalConnected();
}

void TfrmQMR000::connectSession(int memo, const QString &connString, const QString &password,
                                const std::function<void()> &sessionConnect)
{
    // The memo shows the string the session built, whether it connected or not.
    const auto showString = [&] {
        memos_->set(ConnStringMemos::Memo(memo), connString, password);
        showConnectionStrings();
    };
    try {
        sessionConnect();
    } catch (...) {
        showString();
        // A label that still said "connected" would tell of an earlier session.
        page0->showNotConnected(memo == ConnStringMemos::Common    ? ConnectionsPage::Group::Common
                                : memo == ConnStringMemos::Quorvex ? ConnectionsPage::Group::LogIn
                                                                   : ConnectionsPage::Group::Local);
        throw;
    }
    showString();
}

void TfrmQMR000::showConnectionStrings()
{
    // The memos follow the password boxes: masked while they are masked.
    memos_->show(page0->passwordsShown());
}

// ---------------------------------------------------------------- validation and save

bool TfrmQMR000::ValidateEntries()
{
    WorkstationSettings &s = context_.settings;
    sFixIP = QStringLiteral("N");
    sFormat = QStringLiteral("A");
    sAllowDBConnect = QStringLiteral("N");
    sStandAlone = QStringLiteral("Y");
    ClearPeripheralSettings(s);

    // The checks in the save's order; the first failure stops the save.
    const auto fails = [this](const std::optional<PageCheckFailure> &failure) {
        if (failure)
            failCheck(*failure);
        return failure.has_value();
    };
    page2()->takeAltPrinters(s);
    if (fails(page1()->takeCardDevice(s)))
        return false;
    if (page0->allowDBConnect())
        sAllowDBConnect = QStringLiteral("Y");
    if (!page0->standAloneTill())
        sStandAlone = QStringLiteral("N");
    page1()->takeSignaturePad(s);

    sCmnConnector = ConnectorCodeOf(page0->commonConnectorEntry());
    sQVXConnector = ConnectorCodeOf(page0->tillConnectorEntry());
    sLocConnector = ConnectorCodeOf(page0->localConnectorEntry());
    if (fails(page0->checkConnectorsAndHosts()))
        return false;
    defaultCredentials();
    sTillDBName = page0->tillDBNameToSave(sTillDBName);
    if (fails(page0->checkTillLogIn(sTillDBName)))
        return false;

    page0->takeLoginWarehouse(s);
    page2()->takeCashGuard(s);
    page1()->takeRevmax(s);
    page1()->takeBiometrics(s);
    return !fails(page1()->takePoleDisplay(s)) && !fails(page1()->takeScale(s));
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
    if (!sCommonConnected) {
        page0->takeCommonConnection(s);
        ScreenCursorScope wait(QStringLiteral("SQL"));
        context_.cData()->ConnectDB_Common();
    }

    const SettingsPage page = currentSettingsPage();
    warnBlankCredentials(page);
    if (!WriteRegistry(page))
        return;

    if (page0->registerSSL())
        RegisterSSLLibraries(context_.platform, s.AppFolder);

    ShowSystemMessage(QStringLiteral("This Machine is now registered to use the\r\rQ U O R V E X\r\rSystem"), 0);
    close();
}

bool TfrmQMR000::defaultCredentialsMissing() const
{
    return TrimBlanks(context_.config.defaultSqlUser).isEmpty()
        || TrimBlanks(context_.config.defaultSqlPassword).isEmpty();
}

void TfrmQMR000::warnBlankCredentials(const SettingsPage &page)
{
    // Blank boxes are filled from the defaults of registration.conf; without
    // them a blank user or password would be saved blank, unannounced.
    if (!defaultCredentialsMissing())
        return;
    const std::pair<const char *, const QString &> boxes[] = {
        {"Common user", page.edCommonUser}, {"Common password", page.edCommonPswd},
        {"Till DB user", page.edTillUser},  {"Till DB password", page.edTillPswd},
        {"Local user", page.edLocUser},     {"Local password", page.edLocPswd}};
    QStringList blanks;
    for (const auto &[name, text] : boxes)
        if (TrimBlanks(text).isEmpty())
            blanks.append(QString::fromLatin1(name));
    if (blanks.isEmpty())
        return;
    context_.dialogs.messageBox(QStringLiteral("No default SQL user and password are set in registration.conf.\r"
                                               "Saved blank: %1.")
                                    .arg(blanks.join(QStringLiteral(", "))));
}

SettingsPage TfrmQMR000::currentSettingsPage() const
{
    SettingsPage page;
    page.sFormat = sFormat;
    page.sCmnConnector = sCmnConnector;
    page.sLocConnector = sLocConnector;
    page.sStandAlone = sStandAlone;
    page.sQVXConnector = sQVXConnector;
    page.sTillDBName = sTillDBName;
    page.sAllowDBConnect = sAllowDBConnect;
    page.sFixIP = sFixIP;
    page0->takeSettingsPage(page);
    return page;
}

// ---------------------------------------------------------------- passwords

void TfrmQMR000::acShowPswdExecute()
{
    page0->togglePasswords();
    showConnectionStrings();
}

void TfrmQMR000::systemCommand(int command)
{
    if (command == SystemViewCommand && context_.settings.UserCode == u"TORVEK")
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
