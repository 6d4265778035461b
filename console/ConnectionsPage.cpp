#include "console/ConnectionsPage.h"

#include "app/InputStyles.h"
#include "console/EnterAsTab.h"
#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "db/ConnectString.h"
#include "registration/ConnectionChecks.h"
#include "registration/ConsoleReaders.h"
#include "settings/SettingsFile.h"
#include "ui_ConnectionsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

#include <tuple>

namespace qmr {

namespace {
constexpr const char *TypedLimitProperty = "qmrTypedLimit";
} // namespace

void ConnectionsPage::showStored(QLineEdit *box, const QString &text)
{
    ShowWholeText(box, text, box->property(TypedLimitProperty).toInt());
}

ConnectionsPage::ConnectionsPage(QWidget *parent) : QWidget(parent), ui(new Ui::ConnectionsPage)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("pgPage0"));
    // The boxes' length limits are for typing: stored and looked-up values
    // show whole (showStored), and the limit comes back for a shorter text.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setProperty(TypedLimitProperty, box->maxLength());

    // The loaded lists keep their entries as plain texts (lists of thousands).
    cmnConnector = std::make_unique<ComboPickList>(ui->cmbCmnConnector, 1);
    qvxConnector = std::make_unique<ComboPickList>(ui->cmbQVXConnector, 1);
    locConnector = std::make_unique<ComboPickList>(ui->cmbLocConnector, 1);
    serverCategory = std::make_unique<ComboPickList>(ui->cmbServerCategory, 1);
    tillDBName = std::make_unique<ComboPickList>(ui->cmbTillDBName, 3, QList<int>{250, 100, 100});
    tillDBName->setVisibleRows(15);
    warehouse = std::make_unique<ComboPickList>(ui->cmbWH, 1);
    ui->cmbServerCategory->setCurrentIndex(0);
    // Long driver descriptions must not widen the window past a till's screen.
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
    }

    for (QLineEdit *edit : {ui->edCO, ui->edBranch, ui->edTillLoginWH, ui->edKestrix})
        SetUpperCase(edit);
    for (QLineEdit *edit : {ui->edCommonUser, ui->edCommonPswd, ui->edTillUser, ui->edTillPswd,
                            ui->edLocUser, ui->edLocPswd})
        SetHashMask(edit, true);

    // A driver list shows its driver's whole entry ("MSOLEDBSQL - Microsoft Driver > 2025").
    for (QComboBox *combo : {ui->cmbCmnConnector, ui->cmbQVXConnector, ui->cmbLocConnector})
        combo->setMinimumContentsLength(31);
    // Each connect button shares one row with its status label, so the label
    // column is as narrow as the labels and the lists get the room.
    const std::tuple<QGridLayout *, QPushButton *, QLabel *> buttonRows[] = {
        {ui->grpCommon_layout, ui->btnConnectCommon, ui->lblCOmmonStatus},
        {ui->grpTillDB_layout, ui->btnConnectDBHost, ui->lblTillDBStatus},
        {ui->grpLocal_layout, ui->btnConnectLocal, ui->lblLocalStatus}};
    for (const auto &[grid, button, label] : buttonRows) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(button), &row, &column, &rows, &columns);
        grid->removeWidget(button);
        grid->removeWidget(label);
        auto *line = new QHBoxLayout;
        line->addWidget(button);
        line->addWidget(label, 1);
        grid->addLayout(line, row, 0, 1, grid->columnCount());
    }
    // Short code boxes are wide enough for their whole value.
    for (QLineEdit *box : {ui->edCO, ui->edBranch, ui->edTillLoginWH, ui->edKestrix})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(box->maxLength() + 3, QLatin1Char('W'))));

    // Hidden until their action shows them; their room is kept meanwhile, so
    // that nothing on the page moves when an action shows them.
    for (QLabel *label : {ui->lblCOmmonStatus, ui->lblMaster, ui->lblTillDBStatus, ui->lblConnecting,
                          ui->lblLocalStatus}) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
        label->hide();
    }

    // Enter moves on like Tab everywhere except in the password boxes, the
    // identity boxes and the log-in database list.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->cmbCmnConnector, ui->edCommonHost, ui->edCommonDBName, ui->edCommonUser,
             ui->cmbQVXConnector, ui->cmbServerCategory, ui->edTillHost, ui->edTillUser,
             ui->edCurrTillDBName, ui->edCO, ui->edBranch, ui->cmbWH, ui->edTillLoginWH,
             ui->cmbLocConnector, ui->edLocHost, ui->edLocUser, ui->edLocDBName, ui->edKestrix})
        InstallEnterAsTab(w);
    ui->cmbTillDBName->installEventFilter(this);

    ui->edTillLoginWH->setAccessibleName(QStringLiteral("Default Warehouse Code"));
    NameControlsFromLabels(this);

    connect(ui->btnConnectCommon, &QPushButton::clicked, this, &ConnectionsPage::connectCommonClicked);
    connect(ui->btnConnectDBHost, &QPushButton::clicked, this, &ConnectionsPage::connectDBHostClicked);
    connect(ui->btnConnectLocal, &QPushButton::clicked, this, &ConnectionsPage::connectLocalClicked);
    connect(ui->cmbTillDBName, &QComboBox::activated, this, &ConnectionsPage::tillDBNameActivated);
}

ConnectionsPage::~ConnectionsPage()
{
    delete ui;
}

bool ConnectionsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->cmbTillDBName && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit tillDBNameEnter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- opening

void ConnectionsPage::openIdentity(const WorkstationSettings &s)
{
    ui->edMACAddr->setText(s.MACAddress);
    ui->edMACSerial->setText(s.SerialNo);
    ui->edMACPCName->setText(s.PCName);
}

void ConnectionsPage::selectFirstConnectors()
{
    for (QComboBox *list : {ui->cmbCmnConnector, ui->cmbQVXConnector, ui->cmbLocConnector})
        list->setCurrentIndex(0);
}

void ConnectionsPage::selectStoredConnectors(const WorkstationSettings &s)
{
    const std::pair<PickList *, QString> stored[] = {{cmnConnector.get(), s.CommonConnector},
                                                     {qvxConnector.get(), s.TillConnector},
                                                     {locConnector.get(), s.LocalConnector}};
    for (const auto &[list, code] : stored) {
        if (TrimBlanks(code).isEmpty())
            list->setCurrentIndex(0);
        else
            SelectComboItem(code, *list, 1);
    }
}

void ConnectionsPage::fillDefaultCredentials(const QString &user, const QString &password)
{
    const std::pair<QLineEdit *, QLineEdit *> boxes[] = {
        {ui->edCommonUser, ui->edCommonPswd}, {ui->edTillUser, ui->edTillPswd}, {ui->edLocUser, ui->edLocPswd}};
    for (const auto &[userBox, passwordBox] : boxes) {
        if (TrimBlanks(userBox->text()).isEmpty())
            userBox->setText(user);
        if (TrimBlanks(passwordBox->text()).isEmpty())
            passwordBox->setText(password);
    }
}

void ConnectionsPage::openConnections(const WorkstationSettings &s)
{
    const std::pair<QLineEdit *, const QString &> boxes[] = {
        {ui->edCommonHost, s.CommonHost}, {ui->edCommonUser, s.CommonUser}, {ui->edCommonPswd, s.CommonPswd},
        {ui->edCommonDBName, s.CommonDBName}, {ui->edLocHost, s.LocalHost}, {ui->edLocUser, s.LocalUser},
        {ui->edLocPswd, s.LocalPswd}, {ui->edLocDBName, s.LocalDBName}, {ui->edTillHost, s.TillHost},
        {ui->edTillUser, s.TillUser}, {ui->edTillPswd, s.TillPswd}, {ui->edCO, s.TillCO},
        {ui->edBranch, s.TillBranch}, {ui->edKestrix, s.TillKestrix}};
    for (const auto &[box, text] : boxes)
        showStored(box, text);
}

void ConnectionsPage::openStoredListEntries(const WorkstationSettings &s)
{
    const std::pair<PickList *, QString> stored[] = {{cmnConnector.get(), s.CommonConnector},
                                                      {qvxConnector.get(), s.TillConnector},
                                                      {locConnector.get(), s.LocalConnector},
                                                      {serverCategory.get(), s.CommonSvrCat},
                                                      {warehouse.get(), s.TillLoginWH}};
    for (const auto &[list, code] : stored) {
        if (TrimBlanks(code).isEmpty())
            continue;
        int found = FindComboItem(code, *list, 1);
        if (found < 0) {
            // A code the list does not know yet stands as its own entry.
            list->addItem(TrimBlanks(code));
            found = list->count() - 1;
        }
        list->setCurrentIndex(found);
    }
}

void ConnectionsPage::openLoginWarehouse(const WorkstationSettings &s)
{
    showStored(ui->edTillLoginWH, s.TillLoginWH);
}

void ConnectionsPage::openLoginDatabase(const WorkstationSettings &s)
{
    showStored(ui->edCurrTillDBName, s.TillDBName);
    ui->chkAllowDBConnect->setChecked(s.TillAllowDBConnect == u"Y");
    ui->chkLocStandAloneTill->setChecked(s.LocalStandAloneTill == u"Y");
}

void ConnectionsPage::openMachineRecord(const MachineRecord &record)
{
    // The record's values are copied as read.
    showStored(ui->edTillHost, record.host);
    showStored(ui->edTillUser, record.user);
    showStored(ui->edTillPswd, record.password);
    showStored(ui->edCO, record.company);
    showStored(ui->edBranch, record.branch);
    // A blank driver code leaves the driver list as it is.
    if (!TrimBlanks(record.connector).isEmpty())
        SelectComboItem(record.connector, *qvxConnector, 1);
}

void ConnectionsPage::focusCommonHost()
{
    ui->edCommonHost->setFocus(Qt::OtherFocusReason);
}

void ConnectionsPage::focusCompany()
{
    ui->edCO->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- entries

QString ConnectionsPage::commonHost() const
{
    return ui->edCommonHost->text();
}
QString ConnectionsPage::commonDBName() const
{
    return ui->edCommonDBName->text();
}
QString ConnectionsPage::tillHost() const
{
    return ui->edTillHost->text();
}
QString ConnectionsPage::tillUser() const
{
    return ui->edTillUser->text();
}
QString ConnectionsPage::tillPassword() const
{
    return ui->edTillPswd->text();
}
QString ConnectionsPage::company() const
{
    return ui->edCO->text();
}
QString ConnectionsPage::branch() const
{
    return ui->edBranch->text();
}
QString ConnectionsPage::loginWarehouse() const
{
    return ui->edTillLoginWH->text();
}
QString ConnectionsPage::localHost() const
{
    return ui->edLocHost->text();
}
QString ConnectionsPage::localDBName() const
{
    return ui->edLocDBName->text();
}
QString ConnectionsPage::commonConnectorEntry() const
{
    return ui->cmbCmnConnector->currentText();
}
QString ConnectionsPage::tillConnectorEntry() const
{
    return ui->cmbQVXConnector->currentText();
}
QString ConnectionsPage::localConnectorEntry() const
{
    return ui->cmbLocConnector->currentText();
}
bool ConnectionsPage::allowDBConnect() const
{
    return ui->chkAllowDBConnect->isChecked();
}
bool ConnectionsPage::standAloneTill() const
{
    return ui->chkLocStandAloneTill->isChecked();
}
bool ConnectionsPage::registerSSL() const
{
    return ui->chkRegSSL->isChecked();
}

void ConnectionsPage::takeCommonConnection(WorkstationSettings &s) const
{
    s.CommonHost = ui->edCommonHost->text();
    s.CommonDBName = ui->edCommonDBName->text();
    s.CommonUser = ui->edCommonUser->text();
    s.CommonPswd = ui->edCommonPswd->text();
}

void ConnectionsPage::takeLocalConnection(WorkstationSettings &s) const
{
    s.LocalConnector = StoredConnectorCode(ui->cmbLocConnector->currentText());
    s.LocalHost = ui->edLocHost->text();
    s.LocalDBName = ui->edLocDBName->text();
    s.LocalUser = ui->edLocUser->text();
    s.LocalPswd = ui->edLocPswd->text();
}

void ConnectionsPage::takeLoginWarehouse(WorkstationSettings &s) const
{
    s.TillLoginWH = ConnectorCodeOf(ui->cmbWH->currentText());
}

void ConnectionsPage::takeSettingsPage(SettingsPage &page) const
{
    page.edCommonHost = ui->edCommonHost->text();
    page.edCommonUser = ui->edCommonUser->text();
    page.edCommonPswd = ui->edCommonPswd->text();
    page.edCommonDBName = ui->edCommonDBName->text();
    page.cmbServerCategory = ui->cmbServerCategory->currentText();
    page.edLocHost = ui->edLocHost->text();
    page.edLocUser = ui->edLocUser->text();
    page.edLocPswd = ui->edLocPswd->text();
    page.edLocDBName = ui->edLocDBName->text();
    page.edTillHost = ui->edTillHost->text();
    page.edTillUser = ui->edTillUser->text();
    page.edTillPswd = ui->edTillPswd->text();
    page.edCO = ui->edCO->text();
    page.edBranch = ui->edBranch->text();
    page.edKestrix = ui->edKestrix->text();
}

// ---------------------------------------------------------------- checks

QWidget *ConnectionsPage::controlOf(ConnectionEntry entry) const
{
    switch (entry) {
    case ConnectionEntry::CommonConnector:
        return ui->cmbCmnConnector;
    case ConnectionEntry::TillConnector:
        return ui->cmbQVXConnector;
    case ConnectionEntry::LocalConnector:
        return ui->cmbLocConnector;
    case ConnectionEntry::CommonHost:
        return ui->edCommonHost;
    case ConnectionEntry::CommonDBName:
        return ui->edCommonDBName;
    case ConnectionEntry::TillHost:
        return ui->edTillHost;
    // The log-in database's company and branch come with the database chosen
    // in the list: the list takes the focus for all three.
    case ConnectionEntry::TillDBName:
    case ConnectionEntry::TillCO:
    case ConnectionEntry::TillBranch:
        return ui->cmbTillDBName;
    }
    return nullptr;
}

namespace {

ConnectionEntries pageEntries(const ::Ui::ConnectionsPage &ui, const QString &tillDBName)
{
    ConnectionEntries e;
    e.CommonConnector = ConnectorCodeOf(ui.cmbCmnConnector->currentText());
    e.TillConnector = ConnectorCodeOf(ui.cmbQVXConnector->currentText());
    e.LocalConnector = ConnectorCodeOf(ui.cmbLocConnector->currentText());
    e.CommonHost = ui.edCommonHost->text();
    e.CommonDBName = ui.edCommonDBName->text();
    e.TillHost = ui.edTillHost->text();
    e.TillDBName = tillDBName;
    e.TillCO = ui.edCO->text();
    e.TillBranch = ui.edBranch->text();
    return e;
}

} // namespace

std::optional<PageCheckFailure> ConnectionsPage::checkConnectorsAndHosts() const
{
    if (auto failure = CheckConnectorsAndHosts(pageEntries(*ui, QString())))
        return PageCheckFailure{failure->message, controlOf(failure->entry), 0};
    return std::nullopt;
}

std::optional<PageCheckFailure> ConnectionsPage::checkTillLogIn(const QString &dbNameToSave) const
{
    if (auto failure = CheckTillLogIn(pageEntries(*ui, dbNameToSave)))
        return PageCheckFailure{failure->message, controlOf(failure->entry), 0};
    return std::nullopt;
}

QString ConnectionsPage::tillDBNameToSave(const QString &chosen) const
{
    return TillDBNameToSave(chosen, ui->edCurrTillDBName->text());
}

// ---------------------------------------------------------------- what the actions show

void ConnectionsPage::showCommonConnected(const QString &dbName)
{
    ui->lblCOmmonStatus->setText(QStringLiteral("Connected to: ") + dbName);
    ui->lblCOmmonStatus->show();
    ui->lblConnecting->setText(QStringLiteral("* Loading Log-in Database List....."));
    ui->lblConnecting->setPalette(QPalette()); // the window's colours
    ui->lblConnecting->show();
}

void ConnectionsPage::showMasterTried()
{
    ui->lblMaster->show();
}

void ConnectionsPage::showLogInListLoaded()
{
    ui->lblConnecting->setText(QStringLiteral("Log-in List Loaded. Ready to Connect..."));
    // A palette rather than a style sheet: restyling a widget costs more
    // than the rest of the action.
    QPalette green = ui->lblConnecting->palette();
    green.setColor(QPalette::WindowText, Qt::darkGreen);
    ui->lblConnecting->setPalette(green);
}

void ConnectionsPage::showTillConnected(const QString &dbName)
{
    ui->lblConnecting->hide();
    ui->lblTillDBStatus->setText(QStringLiteral(">> Connected to : ") + dbName);
    ui->lblTillDBStatus->show();
}

void ConnectionsPage::showLocalConnected()
{
    ui->lblLocalStatus->show();
}

void ConnectionsPage::showNotConnected(Group group)
{
    switch (group) {
    case Group::Common:
        // The log-in list and master test labels belong to the common session too.
        for (QLabel *label : {ui->lblCOmmonStatus, ui->lblConnecting, ui->lblMaster})
            label->hide();
        break;
    case Group::LogIn:
        ui->lblTillDBStatus->hide();
        break;
    case Group::Local:
        ui->lblLocalStatus->hide();
        break;
    }
}

bool ConnectionsPage::passwordsShown() const
{
    return !IsMasked(ui->edCommonPswd);
}

void ConnectionsPage::togglePasswords()
{
    const bool reveal = IsMasked(ui->edCommonPswd);
    for (QLineEdit *box : {ui->edCommonPswd, ui->edTillPswd, ui->edLocPswd})
        SetHashMask(box, !reveal);
}

void ConnectionsPage::toggleCredentials()
{
    const bool reveal = IsMasked(ui->edCommonUser);
    for (QLineEdit *box :
         {ui->edCommonUser, ui->edCommonPswd, ui->edTillUser, ui->edTillPswd, ui->edLocUser, ui->edLocPswd})
        SetHashMask(box, !reveal);
}

void NameControlsFromLabels(QWidget *root)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
    }
}

} // namespace qmr
