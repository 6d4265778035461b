#include "console/TfrmQMR000.h"

#include "app/ComboPickList.h"
#include "app/InitGlobals.h"
#include "app/InputStyles.h"
#include "app/LogIn.h"
#include "app/StatusLine.h"
#include "app/TabRepaints.h"
#include "console/ConnectionsPage.h"
#include "console/DevicePages.h"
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
#include "settings/SettingsFile.h"
#include "ui_ConnectionsPage.h"
#include "ui_TfrmQMR000.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

namespace qmr {

namespace {

const QString ErrorKind = QStringLiteral("Error");

// The window-menu commands besides System View, numbered as the system's own.
constexpr int MinimizeCommand = 0xF020;
constexpr int CloseCommand = 0xF060;

bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

void letEventsRun()
{
    QCoreApplication::processEvents();
}

QString joinLines(std::initializer_list<const char *> lines)
{
    QStringList text;
    for (const char *line : lines)
        text.append(QString::fromUtf8(line));
    return text.join(QStringLiteral("\r\n"));
}

} // namespace

QString MaskedConnectString(const QString &connString, const QString &password)
{
    // The password is the value between "Password=" and the fixed tail that
    // every connection string ends with; it may itself hold ";" or "=".
    const QString tail = QStringLiteral(";Login Prompt=False;Connect Timeout=0;");
    const QString piece = QStringLiteral("Password=") + password + tail;
    if (password.isEmpty() || !connString.endsWith(piece))
        return connString;
    return connString.left(connString.size() - piece.size()) + QStringLiteral("Password=")
        + QString(password.size(), QLatin1Char('#')) + tail;
}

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
    LimitTabRepaints(*ui->pcMain);

    page0 = new ConnectionsPage(ui->tsConnections);
    ui->tsConnectionsLayout->addWidget(page0);

    statusBar1_ = new StatusBar(ui->centralwidget);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1_->addPanel(QStringLiteral("QMR000"), 70);
    statusBar1_->addPanel(QString(), 420);
    statusBar1_->addPanel(QStringLiteral("Version : "), 140);
    statusBar1_->addPanel(QStringLiteral("Software Registration"), -1);
    ui->centralLayout->addWidget(statusBar1_);
    NameControlsFromLabels(ui->tsConnStrings);

    // The window menu: Linux window managers keep their own menu to
    // themselves, so the console carries one that every command passes through.
    windowMenu_ = menuBar()->addMenu(QStringLiteral("&Window"));
    windowMenu_->setObjectName(QStringLiteral("mnuWindow"));
    const auto addCommand = [this](const QString &text, int command) {
        QAction *action = windowMenu_->addAction(text);
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { systemCommand(command); });
        return action;
    };
    addCommand(QStringLiteral("Mi&nimize"), MinimizeCommand);
    addCommand(QStringLiteral("&Close"), CloseCommand);
    windowMenu_->addSeparator();
    addCommand(QStringLiteral("System View"), SystemViewCommand)->setObjectName(QStringLiteral("mnuSystemView"));

    // Shortcuts active anywhere in the window.
    const auto addShortcut = [this](const char *name, Qt::Key key, void (TfrmQMR000::*slot)()) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    addShortcut("acCancel", Qt::Key_Escape, &TfrmQMR000::acCancelExecute);
    // Esc that closes a dropped-down list must not also cancel the console:
    // the window's shortcut still sees that key press once the list is gone.
    qApp->installEventFilter(this);
    addShortcut("acSave", Qt::Key_F10, &TfrmQMR000::btnSaveClick);
    addShortcut("acConnectCommon", Qt::Key_F9, &TfrmQMR000::btnConnectCommonClick);
    addShortcut("acConnectDBHost", Qt::Key_F5, &TfrmQMR000::btnConnectDBHostClick);
    addShortcut("acShowPswd", Qt::Key_F2, &TfrmQMR000::acShowPswdExecute);

    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmQMR000::btnCancelClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmQMR000::btnSaveClick);
    connect(page0->ui->btnConnectCommon, &QPushButton::clicked, this, &TfrmQMR000::btnConnectCommonClick);
    connect(page0->ui->btnConnectDBHost, &QPushButton::clicked, this, &TfrmQMR000::btnConnectDBHostClick);
    connect(page0->ui->btnConnectLocal, &QPushButton::clicked, this, &TfrmQMR000::btnConnectLocalClick);
    // Only the operator's choice runs the change action, never a selection from code.
    connect(page0->ui->cmbTillDBName, &QComboBox::activated, this, &TfrmQMR000::cmbTillDBNameChange);
    connect(page0, &ConnectionsPage::tillDBNameEnter, this, &TfrmQMR000::cmbTillDBNameEnter);

    resize(1000, 700);
}

TfrmQMR000::~TfrmQMR000()
{
    delete ui;
}

void TfrmQMR000::buildDevicePages()
{
    if (page1_)
        return;
    buildWindow();
    page1_ = new DevicesPage1(context_, ui->tsDevices1);
    ui->tsDevices1Layout->addWidget(page1_);
    page2_ = new DevicesPage2(context_, ui->tsDevices2);
    ui->tsDevices2Layout->addWidget(page2_);
    page1_->clearStatusPanel = [this] { ClearStatusPanel(*statusBar1_, 1); };
}

DevicesPage1 *TfrmQMR000::page1()
{
    buildDevicePages();
    return page1_;
}

DevicesPage2 *TfrmQMR000::page2()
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

void TfrmQMR000::runAction(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        SetScreenCursor(QStringLiteral("RESET"));
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        SetScreenCursor(QStringLiteral("RESET"));
        showError(QStringLiteral("Unexpected failure"));
    }
}

void TfrmQMR000::showError(const QString &text)
{
    context_.dialogs.errorBox(text);
}

void TfrmQMR000::failCheck(const QString &message, QWidget *focus, int tab)
{
    ShowStatusMessage(ErrorKind, message, *statusBar1_, 1);
    // A control on a tab that is not shown cannot take the focus: its tab
    // comes to the front first.
    if (tab >= 0)
        ui->pcMain->setCurrentIndex(tab);
    else if (focus)
        for (int i = 0; i < ui->pcMain->count(); ++i)
            if (ui->pcMain->widget(i)->isAncestorOf(focus))
                ui->pcMain->setCurrentIndex(i);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- opening

void TfrmQMR000::FormShow()
{
    if (opened_)
        return;
    opened_ = true;
    WorkstationSettings &s = context_.settings;

    sFixIP = QStringLiteral("N");
    sCommonConnected = false;
    sAllowDBConnect = QStringLiteral("N");
    s.SystemCode = QStringLiteral("QUORVEX");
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

    // The window is still hidden: it is built now, and the page gets the
    // machine's identity and the status line before anything else.
    buildWindow();
    buildDevicePages();
    ::Ui::ConnectionsPage &p = *page0->ui;
    ui->pcMain->setCurrentIndex(0);
    p.edMACAddr->setText(s.MACAddress);
    p.edMACSerial->setText(s.SerialNo);
    p.edMACPCName->setText(s.PCName);
    ClearStatusPanel(*statusBar1_, 1);
    statusBar1_->setPanelText(1, QStringLiteral("Register this Machine to QUORVEX"));
    statusBar1_->setPanelText(2, QStringLiteral("Version : ") + s.ProgramVersion);

    page2()->addPrinters(context_.platform.installedPrinters());

    p.cmbCmnConnector->setCurrentIndex(0);
    p.cmbQVXConnector->setCurrentIndex(0);
    p.cmbLocConnector->setCurrentIndex(0);
    page1()->clearScaleSelections();

    defaultCredentials();

    bool found = false;
    try {
        found = ReadSettingsFile();
    } catch (const SettingsFileError &e) {
        // The page keeps its defaults, and Save refuses until the file can be
        // read: otherwise those defaults would replace the real settings.
        unreadableSettingsFile_ = SettingsFilePath(context_.platform.driveCRoot());
        showError(e.text());
    }
    if (found) {
        p.edCommonHost->setText(s.CommonHost);
        p.edCommonUser->setText(s.CommonUser);
        p.edCommonPswd->setText(s.CommonPswd);
        p.edCommonDBName->setText(s.CommonDBName);
        p.edLocHost->setText(s.LocalHost);
        p.edLocUser->setText(s.LocalUser);
        p.edLocPswd->setText(s.LocalPswd);
        p.edLocDBName->setText(s.LocalDBName);
        p.edTillHost->setText(s.TillHost);
        p.edTillUser->setText(s.TillUser);
        p.edTillPswd->setText(s.TillPswd);
        sTillDBName = s.TillDBName;
        sAllowDBConnect = s.TillAllowDBConnect;
        p.edCO->setText(s.TillCO);
        p.edBranch->setText(s.TillBranch);
        p.edKestrix->setText(s.TillKestrix);

        const auto fallback = [](QString &field, const char *value) {
            if (field.isEmpty())
                field = QString::fromLatin1(value);
        };
        fallback(s.PoleBaudRate, "9600");
        fallback(s.PoleByteSize, "8");
        fallback(s.PoleStopBits, "ONESTOPBIT");
        fallback(s.PoleParity, "None");
        fallback(s.ScaleBaudRate, "9600");
        fallback(s.ScaleDataBits, "8");
        fallback(s.ScaleStopBits, "1");
        fallback(s.ScaleParity, "None");
        fallback(s.ScaleMachine, "Others");

        p.edTillLoginWH->setText(s.TillLoginWH);
        page1()->openCardDevice(s);
        p.edCurrTillDBName->setText(sTillDBName);
        p.chkAllowDBConnect->setChecked(sAllowDBConnect == u"Y");
        p.chkLocStandAloneTill->setChecked(s.LocalStandAloneTill == u"Y");
        page1()->openSignaturePad(s);
        page2()->openCashGuard(s);
        page1()->openRevmax(s);
        // Ticking the biometrics group opens the common session; when that
        // fails the rest of the opening does not run (the error box shows why).
        page1()->openBiometrics(s);
        page2()->openAltPrinters(s);
        page1()->openPoleDisplay(s);
        page1()->openScale(s);
    }
    p.edCommonHost->setFocus(Qt::OtherFocusReason);
}

void TfrmQMR000::defaultCredentials()
{
    // The defaults come from the Linux settings file installed with the
    // program, never from the program itself.
    const QString user = context_.config.defaultSqlUser;
    const QString password = context_.config.defaultSqlPassword;
    ::Ui::ConnectionsPage &p = *page0->ui;
    const std::pair<QLineEdit *, QLineEdit *> boxes[] = {
        {p.edCommonUser, p.edCommonPswd}, {p.edTillUser, p.edTillPswd}, {p.edLocUser, p.edLocPswd}};
    for (const auto &[userBox, passwordBox] : boxes) {
        if (blank(userBox->text()))
            userBox->setText(user);
        if (blank(passwordBox->text()))
            passwordBox->setText(password);
    }
}

// ---------------------------------------------------------------- closing

void TfrmQMR000::btnCancelClick()
{
    close();
}

void TfrmQMR000::acCancelExecute()
{
    if (!escapeClosesList_)
        btnCancelClick();
}

bool TfrmQMR000::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of one Esc press passes here before the shortcut runs: the
    // first one that sees a list dropped down marks the press as the list's.
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            if (type == QEvent::KeyRelease)
                escapeClosesList_ = false;
            else if (QApplication::activePopupWidget())
                escapeClosesList_ = true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmQMR000::closeEvent(QCloseEvent *event)
{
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
    ::Ui::ConnectionsPage &p = *page0->ui;
    ClearStatusPanel(*statusBar1_, 1);
    if (blank(p.edCommonHost->text()) || blank(p.edCommonDBName->text())) {
        ShowStatusMessage(ErrorKind, QStringLiteral("Common Database Details Missing"), *statusBar1_, 1);
        return;
    }
    s.CommonConnector = StoredConnectorCode(p.cmbCmnConnector->currentText());
    s.CommonHost = p.edCommonHost->text();
    s.CommonDBName = p.edCommonDBName->text();
    s.CommonUser = p.edCommonUser->text();
    s.CommonPswd = p.edCommonPswd->text();
    SetScreenCursor(QStringLiteral("SQL"));
    try {
        context_.cData()->ConnectDB_Common();
    } catch (...) {
        commonConnString_.set(s.CommonConnString, s.CommonPswd);
        showConnectionStrings();
        SetScreenCursor(QStringLiteral("RESET"));
        throw;
    }
    sCommonConnected = true;
    p.lblCOmmonStatus->setText(QStringLiteral("Connected to: ") + s.CommonDBName);
    p.lblCOmmonStatus->show();
    p.lblConnecting->setText(QStringLiteral("* Loading Log-in Database List....."));
    p.lblConnecting->setPalette(QPalette()); // the window's colours
    p.lblConnecting->show();
    letEventsRun();
    commonConnString_.set(s.CommonConnString, s.CommonPswd);
    showConnectionStrings();

    try {
        LoadSQLDrivers();
        const std::pair<PickList *, QString> reselect[] = {{page0->cmnConnector.get(), s.CommonConnector},
                                                            {page0->qvxConnector.get(), s.TillConnector},
                                                            {page0->locConnector.get(), s.LocalConnector}};
        for (const auto &[list, code] : reselect) {
            if (blank(code))
                list->setCurrentIndex(0);
            else
                SelectComboItem(code, *list, 1);
        }
        LoadDatabases();

        try {
            context_.mData()->ConnectDB_MST(s.CommonConnector, s.CommonHost, QStringLiteral("master"),
                                            s.CommonUser, s.CommonPswd, QStringLiteral("N"));
        } catch (const std::exception &) {
            context_.dialogs.messageBox(QStringLiteral("Quorvex Server not Registered"));
        }
        p.lblMaster->show();

        slc_LoadCombo(QStringLiteral("vcSvrCategory"), *page0->serverCategory, QStringLiteral("N"), QString(),
                      QString());
        if (!blank(s.CommonSvrCat))
            SelectComboItem(s.CommonSvrCat, *page0->serverCategory, 1);

        p.lblConnecting->setText(QStringLiteral("Log-in List Loaded. Ready to Connect..."));
        // A palette rather than a style sheet: restyling a widget costs more
        // than the rest of the action.
        QPalette green = p.lblConnecting->palette();
        green.setColor(QPalette::WindowText, Qt::darkGreen);
        p.lblConnecting->setPalette(green);
        letEventsRun();
    } catch (...) {
        SetScreenCursor(QStringLiteral("RESET"));
        throw;
    }
    SetScreenCursor(QStringLiteral("RESET"));
}

bool TfrmQMR000::LoadSQLDrivers()
{
    TcData &common = *context_.cData();
    std::unique_ptr<SqlRows> rows;
    try {
        rows = common.open(joinLines({"SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers WITH (NOLOCK) ",
                                      " ORDER BY [SQLDriver]"}));
    } catch (const SqlError &) {
        ShowSystemError(QStringLiteral("900001"), QStringLiteral("SQL Error Reading vcSysSQLDrivers"),
                        QString::fromLatin1(QueryModuleName), QStringLiteral("LoadSQLDrivers"));
        return false;
    }
    PickList *lists[] = {page0->cmnConnector.get(), page0->qvxConnector.get(), page0->locConnector.get()};
    // The old entries go once the statement has run, before the new ones are
    // built: a reload never holds two generations of a long list.
    for (PickList *list : lists)
        list->clear();
    std::vector<PickEntry> entries;
    entries.reserve(size_t(rows->rowCountHint()) + 1);
    entries.push_back({QStringLiteral("*NONE* - No Provider"), {}});
    // The three lists get the same entries, each in one step.
    const auto fill = [&] {
        for (PickList *list : lists)
            list->addItems(entries);
    };
    try {
        int driver = -1;
        int description = -1;
        while (rows->next()) {
            if (driver < 0) {
                driver = rows->columnIndex(QStringLiteral("SQLDriver"));
                description = rows->columnIndex(QStringLiteral("Description"));
            }
            QString held[2];
            entries.push_back({CodeAndText(FieldView(*rows, driver, held[0]), FieldView(*rows, description, held[1])),
                               {}});
        }
    } catch (const SqlError &) {
        // A read that fails part-way is reported as a failed read; the lists
        // keep the entries read before it.
        fill();
        ShowSystemError(QStringLiteral("900001"), QStringLiteral("SQL Error Reading vcSysSQLDrivers"),
                        QString::fromLatin1(QueryModuleName), QStringLiteral("LoadSQLDrivers"));
        return false;
    }
    fill();
    return true;
}

bool TfrmQMR000::LoadDatabases()
{
    TcData &common = *context_.cData();
    ::Ui::ConnectionsPage &p = *page0->ui;
    std::unique_ptr<SqlRows> rows;
    try {
        rows = common.open(joinLines({"SELECT [DisplayName], [DBDbase], [DefCO], [DefBranch], [DBHost] ",
                                      " FROM vcSettings WITH (NOLOCK)", " ORDER BY [DisplaySeq]"}));
    } catch (const SqlError &) {
        ShowSystemError(QStringLiteral("900001"), QStringLiteral("SQL Error Reading vcMachines"),
                        QString::fromLatin1(QueryModuleName), QStringLiteral("LoadDatabases"));
        return false;
    }
    PickList &list = *page0->tillDBName;
    list.clear();
    QString rememberedHost;
    QString rememberedDatabase;
    const QString tillHost = p.edTillHost->text();
    // The entries go into the list in one step, those read before a failure too.
    std::vector<PickEntry> entries;
    entries.reserve(size_t(rows->rowCountHint()));
    try {
        int name = -1, dbase = -1, company = -1, branch = -1, dbHost = -1;
        while (rows->next()) {
            if (name < 0) {
                name = rows->columnIndex(QStringLiteral("DisplayName"));
                dbase = rows->columnIndex(QStringLiteral("DBDbase"));
                company = rows->columnIndex(QStringLiteral("DefCO"));
                branch = rows->columnIndex(QStringLiteral("DefBranch"));
                dbHost = rows->columnIndex(QStringLiteral("DBHost"));
            }
            QString host = FieldText(*rows, dbHost);
            QString database = FieldText(*rows, dbase);
            QString held[3];
            const QStringView nameText = FieldView(*rows, name, held[0]);
            const QStringView companyText = FieldView(*rows, company, held[1]);
            const QStringView branchText = FieldView(*rows, branch, held[2]);
            QString display;
            display.reserve(nameText.size() + companyText.size() + branchText.size() + 4);
            display.append(nameText).append(QLatin1String(" [")).append(companyText).append(QLatin1Char('-'));
            display.append(branchText).append(QLatin1Char(']'));
            if (host == tillHost && database == sTillDBName) {
                rememberedHost = host;
                rememberedDatabase = database;
            }
            entries.push_back({display, {display, std::move(database), std::move(host)}});
        }
    } catch (const SqlError &) {
        list.addItems(std::move(entries));
        list.setCurrentIndex(-1);
        ShowSystemError(QStringLiteral("900001"), QStringLiteral("SQL Error Reading vcMachines"),
                        QString::fromLatin1(QueryModuleName), QStringLiteral("LoadDatabases"));
        return false;
    }
    list.addItems(std::move(entries));
    // Only a stored host and name pick an entry; the list itself picks none.
    list.setCurrentIndex(-1);
    if (!blank(rememberedDatabase)) {
        for (int i = 0; i < list.count(); ++i) {
            if (TrimBlanks(list.columnText(i, 1)) == TrimBlanks(rememberedDatabase)
                && TrimBlanks(list.columnText(i, 2)) == TrimBlanks(rememberedHost)) {
                list.setCurrentIndex(i);
                break;
            }
        }
    }
    return true;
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
        page0->ui->edCO->setFocus(Qt::OtherFocusReason);
    });
}

bool TfrmQMR000::GetMachineInfo()
{
    ::Ui::ConnectionsPage &p = *page0->ui;
    sTillDBName = ComboColumnText(*page0->tillDBName, 1);
    TcData &common = *context_.cData();
    common.Close_Query_Common();
    const QString sql = QStringLiteral("SELECT * FROM vcSettings WITH (NOLOCK)\r\n")
        + QStringLiteral(" WHERE [Suite] = ") + QuotedSql(QStringLiteral("QUORVEX")) + QStringLiteral("\r\n")
        + QStringLiteral("   AND [DBDBase] = ") + QuotedSql(sTillDBName);
    QString driverCode;
    try {
        std::unique_ptr<SqlRows> rows = common.open(sql);
        if (rows->next()) {
            driverCode = rows->value(QStringLiteral("DBConnector")).toString();
            p.edTillHost->setText(rows->value(QStringLiteral("DBHost")).toString());
            p.edTillUser->setText(rows->value(QStringLiteral("DBUser")).toString());
            p.edTillPswd->setText(rows->value(QStringLiteral("DBPswd")).toString());
            p.edCO->setText(rows->value(QStringLiteral("DefCO")).toString());
            p.edBranch->setText(rows->value(QStringLiteral("DefBranch")).toString());
        }
    } catch (const SqlError &) {
        ShowSystemError(QStringLiteral("900001"), QStringLiteral("SQL Error Reading vcMachines"),
                        QString::fromLatin1(QueryModuleName), QStringLiteral("GetMachineInfo"));
        common.Close_Query_Common();
        return false;
    }
    common.Close_Query_Common();
    if (!blank(driverCode))
        SelectComboItem(driverCode, *page0->qvxConnector, 1);
    return true;
}

void TfrmQMR000::ConnectDBHost()
{
    WorkstationSettings &s = context_.settings;
    ::Ui::ConnectionsPage &p = *page0->ui;
    if (!ValidateEntries())
        return;
    ClearStatusPanel(*statusBar1_, 1);
    sTillDBName = ComboColumnText(*page0->tillDBName, 1);
    if (blank(p.edTillHost->text()) || blank(sTillDBName)) {
        ShowStatusMessage(ErrorKind, QStringLiteral("Host Database Details NOT Set"), *statusBar1_, 1);
        return;
    }
    sQVXConnector = StoredConnectorCode(p.cmbQVXConnector->currentText());
    SetScreenCursor(QStringLiteral("SQL"));
    try {
        context_.gData()->ConnectDB_QVX(sQVXConnector, p.edTillHost->text(), sTillDBName, p.edTillUser->text(),
                                        p.edTillPswd->text(), QStringLiteral("N"));
        quorvexConnString_.set(s.TillConnString, p.edTillPswd->text());
        showConnectionStrings();
        s.WorkCO = p.edCO->text();
        s.WorkBranch = p.edBranch->text();
        sld_LoadCombo(QStringLiteral("SysWH"), *page0->warehouse, QStringLiteral("*BLANK*"), QString(), QString(),
                      QString());
        if (!blank(p.edTillLoginWH->text()))
            SelectComboItem(p.edTillLoginWH->text(), *page0->warehouse, 1);
    } catch (...) {
        quorvexConnString_.set(s.TillConnString, p.edTillPswd->text());
        showConnectionStrings();
        SetScreenCursor(QStringLiteral("RESET"));
        throw;
    }
    p.lblConnecting->hide();
    p.lblTillDBStatus->setText(QStringLiteral(">> Connected to : ") + sTillDBName);
    p.lblTillDBStatus->show();
    SetScreenCursor(QStringLiteral("RESET"));
}

void TfrmQMR000::ConnectLocal()
{
    WorkstationSettings &s = context_.settings;
    ::Ui::ConnectionsPage &p = *page0->ui;
    ClearStatusPanel(*statusBar1_, 1);
    if (blank(p.edLocHost->text()) || blank(p.edLocDBName->text())) {
        ShowStatusMessage(ErrorKind, QStringLiteral("Local Database Details not Entered"), *statusBar1_, 1);
        return;
    }
    s.LocalConnector = StoredConnectorCode(p.cmbLocConnector->currentText());
    s.LocalHost = p.edLocHost->text();
    s.LocalDBName = p.edLocDBName->text();
    s.LocalUser = p.edLocUser->text();
    s.LocalPswd = p.edLocPswd->text();
    SetScreenCursor(QStringLiteral("SQL"));
    try {
        context_.tData()->ConnectDB_TIL();
    } catch (...) {
        tillConnString_.set(s.LocalConnString, s.LocalPswd);
        showConnectionStrings();
        SetScreenCursor(QStringLiteral("RESET"));
        throw;
    }
    tillConnString_.set(s.LocalConnString, s.LocalPswd);
    showConnectionStrings();
    p.lblLocalStatus->show();
    SetScreenCursor(QStringLiteral("RESET"));
}

void TfrmQMR000::showConnectionStrings()
{
    // The memos follow the password boxes: masked while they are masked.
    const bool reveal = !IsMasked(page0->ui->edCommonPswd);
    const auto shown = [reveal](const ShownConnString &c) { return reveal ? c.raw : c.masked; };
    // Setting a memo's text lays out a whole document: only changed texts are set.
    const std::pair<QPlainTextEdit *, QString> memos[] = {{ui->memCommon, shown(commonConnString_)},
                                                          {ui->memQuorvex, shown(quorvexConnString_)},
                                                          {ui->memTill, shown(tillConnString_)}};
    for (size_t i = 0; i < std::size(memos); ++i) {
        if (memos[i].second == memoTexts_[i])
            continue;
        memoTexts_[i] = memos[i].second;
        memos[i].first->setPlainText(memos[i].second);
    }
}

// ---------------------------------------------------------------- validation and save

bool TfrmQMR000::ValidateEntries()
{
    WorkstationSettings &s = context_.settings;
    ::Ui::ConnectionsPage &p = *page0->ui;

    sFixIP = QStringLiteral("N");
    sFormat = QStringLiteral("A");
    sAllowDBConnect = QStringLiteral("N");
    sStandAlone = QStringLiteral("Y");
    const QString no = QStringLiteral("N");
    s.ScaleAttached = no;
    s.PoleAttached = no;
    s.DeviceActive = no;
    s.DeviceIni.clear();
    s.DeviceUseCP = no;
    s.DeviceCP.clear();
    s.DeviceUseIP = no;
    s.DeviceIPAddr.clear();
    s.DeviceIPPort.clear();
    s.RevmaxActive = no;
    s.RevmaxURL.clear();
    s.BDActive = no;
    s.BDDeviceCode.clear();
    s.BDDeviceName.clear();
    s.SignPad = no;
    s.SignPadType.clear();
    s.TillLoginWH.clear();

    page2()->takeAltPrinters(s);
    if (auto failure = page1()->takeCardDevice(s)) {
        failCheck(failure->message, failure->focus, 1);
        return false;
    }
    if (p.chkAllowDBConnect->isChecked())
        sAllowDBConnect = QStringLiteral("Y");
    if (!p.chkLocStandAloneTill->isChecked())
        sStandAlone = QStringLiteral("N");
    page1()->takeSignaturePad(s);

    sCmnConnector = ConnectorCodeOf(p.cmbCmnConnector->currentText());
    if (blank(sCmnConnector)) {
        failCheck(QStringLiteral("Select the Common DB Connection Driver"), p.cmbCmnConnector, -1);
        return false;
    }
    sQVXConnector = ConnectorCodeOf(p.cmbQVXConnector->currentText());
    if (blank(sQVXConnector)) {
        failCheck(QStringLiteral("Select the Database Connection Driver"), p.cmbQVXConnector, -1);
        return false;
    }
    sLocConnector = ConnectorCodeOf(p.cmbLocConnector->currentText());
    if (blank(sLocConnector)) {
        failCheck(QStringLiteral("Select the Local DB Connection Driver"), p.cmbLocConnector, -1);
        return false;
    }
    if (blank(p.edCommonHost->text())) {
        failCheck(QStringLiteral("Enter the Common Database HOST Name"), p.edCommonHost, -1);
        return false;
    }
    if (blank(p.edCommonDBName->text())) {
        failCheck(QStringLiteral("Enter the Common Database Name"), p.edCommonDBName, -1);
        return false;
    }
    if (blank(p.edTillHost->text())) {
        failCheck(QStringLiteral("Enter the Default Till Log-In HOST Name"), p.edTillHost, -1);
        return false;
    }

    defaultCredentials();

    if (blank(sTillDBName) && !blank(p.edCurrTillDBName->text()))
        sTillDBName = p.edCurrTillDBName->text();
    if (blank(sTillDBName)) {
        failCheck(QStringLiteral("Enter the Default Till Database User Code"), p.cmbTillDBName, -1);
        return false;
    }
    if (blank(p.edCO->text())) {
        failCheck(QStringLiteral("Enter the Default Till Company"), p.cmbTillDBName, -1);
        return false;
    }
    if (blank(p.edBranch->text())) {
        failCheck(QStringLiteral("Enter the Default Till Branch"), p.cmbTillDBName, -1);
        return false;
    }

    s.TillLoginWH = ConnectorCodeOf(p.cmbWH->currentText());
    page2()->takeCashGuard(s);
    page1()->takeRevmax(s);
    page1()->takeBiometrics(s);
    if (auto failure = page1()->takePoleDisplay(s)) {
        failCheck(failure->message, failure->focus, 1);
        return false;
    }
    if (auto failure = page1()->takeScale(s)) {
        failCheck(failure->message, failure->focus, 1);
        return false;
    }
    return true;
}

void TfrmQMR000::btnSaveClick()
{
    runAction([this] { Save(); });
}

void TfrmQMR000::Save()
{
    WorkstationSettings &s = context_.settings;
    ::Ui::ConnectionsPage &p = *page0->ui;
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
        s.CommonHost = p.edCommonHost->text();
        s.CommonDBName = p.edCommonDBName->text();
        s.CommonUser = p.edCommonUser->text();
        s.CommonPswd = p.edCommonPswd->text();
        ScreenCursorScope wait(QStringLiteral("SQL"));
        context_.cData()->ConnectDB_Common();
    }

    if (!WriteRegistry(currentSettingsPage()))
        return;

    if (p.chkRegSSL->isChecked())
        RegisterSSLLibraries(context_.platform, s.AppFolder);

    ShowSystemMessage(QStringLiteral("This Machine is now registered to use the\r\rQ U O R V E X\r\rSystem"), 0);
    close();
}

SettingsPage TfrmQMR000::currentSettingsPage() const
{
    const ::Ui::ConnectionsPage &p = *page0->ui;
    SettingsPage page;
    page.sFormat = sFormat;
    page.sCmnConnector = sCmnConnector;
    page.sLocConnector = sLocConnector;
    page.sStandAlone = sStandAlone;
    page.sQVXConnector = sQVXConnector;
    page.sTillDBName = sTillDBName;
    page.sAllowDBConnect = sAllowDBConnect;
    page.sFixIP = sFixIP;
    page.edCommonHost = p.edCommonHost->text();
    page.edCommonUser = p.edCommonUser->text();
    page.edCommonPswd = p.edCommonPswd->text();
    page.edCommonDBName = p.edCommonDBName->text();
    page.cmbServerCategory = p.cmbServerCategory->currentText();
    page.edLocHost = p.edLocHost->text();
    page.edLocUser = p.edLocUser->text();
    page.edLocPswd = p.edLocPswd->text();
    page.edLocDBName = p.edLocDBName->text();
    page.edTillHost = p.edTillHost->text();
    page.edTillUser = p.edTillUser->text();
    page.edTillPswd = p.edTillPswd->text();
    page.edCO = p.edCO->text();
    page.edBranch = p.edBranch->text();
    page.edKestrix = p.edKestrix->text();
    return page;
}

// ---------------------------------------------------------------- passwords

void TfrmQMR000::acShowPswdExecute()
{
    ::Ui::ConnectionsPage &p = *page0->ui;
    const bool reveal = IsMasked(p.edCommonPswd);
    for (QLineEdit *box : {p.edCommonPswd, p.edTillPswd, p.edLocPswd})
        SetHashMask(box, !reveal);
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
    ::Ui::ConnectionsPage &p = *page0->ui;
    const bool reveal = IsMasked(p.edCommonUser);
    for (QLineEdit *box : {p.edCommonUser, p.edCommonPswd, p.edTillUser, p.edTillPswd, p.edLocUser, p.edLocPswd})
        SetHashMask(box, !reveal);
    showConnectionStrings();
}

} // namespace qmr
