#include "console/ConnectionsPage.h"

#include "app/InputStyles.h"
#include "console/EnterAsTab.h"
#include "registration/PageLists.h"
#include "registration/RegistrationPage.h"
#include "ui_ConnectionsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QAbstractItemView>

#include <algorithm>
#include <tuple>
#include <vector>

namespace qmr {

namespace {

constexpr const char *TypedLimitProperty = "qmrTypedLimit";

using Box = std::pair<QLineEdit *, QString RegistrationPage::*>;
using P = RegistrationPage;

// The boxes the value keeps (the identity boxes apart).
std::vector<Box> boxesOf(const ::Ui::ConnectionsPage &ui)
{
    return {{ui.edCommonHost, &P::edCommonHost},
            {ui.edCommonDBName, &P::edCommonDBName},
            {ui.edCommonUser, &P::edCommonUser},
            {ui.edCommonPswd, &P::edCommonPswd},
            {ui.edTillHost, &P::edTillHost},
            {ui.edTillUser, &P::edTillUser},
            {ui.edTillPswd, &P::edTillPswd},
            {ui.edCurrTillDBName, &P::edCurrTillDBName},
            {ui.edCO, &P::edCO},
            {ui.edBranch, &P::edBranch},
            {ui.edTillLoginWH, &P::edTillLoginWH},
            {ui.edLocHost, &P::edLocHost},
            {ui.edLocUser, &P::edLocUser},
            {ui.edLocPswd, &P::edLocPswd},
            {ui.edLocDBName, &P::edLocDBName},
            {ui.edKestrix, &P::edKestrix}};
}

std::vector<Box> credentialsOf(const ::Ui::ConnectionsPage &ui)
{
    return {{ui.edCommonUser, &P::edCommonUser}, {ui.edCommonPswd, &P::edCommonPswd}, {ui.edTillUser, &P::edTillUser},
            {ui.edTillPswd, &P::edTillPswd},     {ui.edLocUser, &P::edLocUser},       {ui.edLocPswd, &P::edLocPswd}};
}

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
    for (QComboBox *combo :
         {ui->cmbCmnConnector, ui->cmbQVXConnector, ui->cmbLocConnector, ui->cmbServerCategory, ui->cmbWH}) {
        auto list = std::make_unique<ComboPickList>(combo, 1);
        FillDesignTimeList(*list, combo->objectName());
        lists_[combo->objectName()] = std::move(list);
    }
    auto databases = std::make_unique<ComboPickList>(ui->cmbTillDBName, 3, QList<int>{250, 100, 100});
    databases->setVisibleRows(15);
    lists_[ui->cmbTillDBName->objectName()] = std::move(databases);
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
    // Two groups side by side must fit a till's 1024x768 screen, which
    // leaves a driver box room for about 40 characters: the drop-down is as
    // wide as the longest entry ("SQLOLEDB.1 - MSSQL Server [ > 2008 and <
    // 2014 ]"), and the closed box says its whole entry when pointed at.
    for (QComboBox *combo : {ui->cmbCmnConnector, ui->cmbQVXConnector, ui->cmbLocConnector}) {
        combo->setMinimumContentsLength(31);
        int longest = 0;
        for (int i = 0; i < combo->count(); ++i)
            longest = std::max(longest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
        combo->view()->setMinimumWidth(longest + combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24);
        combo->setToolTip(combo->currentText());
        connect(combo, &QComboBox::currentTextChanged, combo, &QWidget::setToolTip);
    }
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

    // Hidden until their action shows them. Their room is kept while hidden,
    // as on a form laid out by hand: showing one moves nothing, so a connect
    // action repaints its labels rather than the whole page.
    for (QLabel *label :
         {ui->lblCOmmonStatus, ui->lblMaster, ui->lblTillDBStatus, ui->lblConnecting, ui->lblLocalStatus}) {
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

PickList *ConnectionsPage::pickList(const QString &control) const
{
    const auto found = lists_.find(control);
    return found == lists_.end() ? nullptr : found->second.get();
}

// ---------------------------------------------------------------- the value

void ConnectionsPage::show(const RegistrationPage &page)
{
    ui->edMACAddr->setText(page.edMACAddr);
    ui->edMACSerial->setText(page.edMACSerial);
    ui->edMACPCName->setText(page.edMACPCName);
    for (const auto &[box, field] : boxesOf(*ui))
        showStored(box, page.*field);
    ui->chkAllowDBConnect->setChecked(page.chkAllowDBConnect);
    ui->chkLocStandAloneTill->setChecked(page.chkLocStandAloneTill);
    ui->chkRegSSL->setChecked(page.chkRegSSL);
}

void ConnectionsPage::read(RegistrationPage &page) const
{
    page.edMACAddr = ui->edMACAddr->text();
    page.edMACSerial = ui->edMACSerial->text();
    page.edMACPCName = ui->edMACPCName->text();
    for (const auto &[box, field] : boxesOf(*ui))
        page.*field = box->text();
    page.chkAllowDBConnect = ui->chkAllowDBConnect->isChecked();
    page.chkLocStandAloneTill = ui->chkLocStandAloneTill->isChecked();
    page.chkRegSSL = ui->chkRegSSL->isChecked();
}

void ConnectionsPage::showCredentials(const RegistrationPage &page)
{
    for (const auto &[box, field] : credentialsOf(*ui))
        if (box->text() != page.*field)
            box->setText(page.*field);
}

void ConnectionsPage::showLogInDetails(const RegistrationPage &page)
{
    const Box boxes[] = {{ui->edTillHost, &P::edTillHost},
                         {ui->edTillUser, &P::edTillUser},
                         {ui->edTillPswd, &P::edTillPswd},
                         {ui->edCO, &P::edCO},
                         {ui->edBranch, &P::edBranch}};
    for (const auto &[box, field] : boxes)
        showStored(box, page.*field);
}

void ConnectionsPage::focusCommonHost()
{
    ui->edCommonHost->setFocus(Qt::OtherFocusReason);
}

void ConnectionsPage::focusCompany()
{
    ui->edCO->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- what the actions show

void ConnectionsPage::showConnected(Connection connection, const QString &database)
{
    switch (connection) {
    case Connection::Common:
        ui->lblCOmmonStatus->setText(QStringLiteral("Connected to: ") + database);
        ui->lblCOmmonStatus->show();
        ui->lblConnecting->setText(QStringLiteral("* Loading Log-in Database List....."));
        ui->lblConnecting->setPalette(QPalette()); // the window's colours
        ui->lblConnecting->show();
        break;
    case Connection::LogIn:
        ui->lblConnecting->hide();
        ui->lblTillDBStatus->setText(QStringLiteral(">> Connected to : ") + database);
        ui->lblTillDBStatus->show();
        break;
    case Connection::Local:
        ui->lblLocalStatus->show();
        break;
    }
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

void ConnectionsPage::showNotConnected(Connection connection)
{
    switch (connection) {
    case Connection::Common:
        // The log-in list and master test labels belong to the common session too.
        for (QLabel *label : {ui->lblCOmmonStatus, ui->lblConnecting, ui->lblMaster})
            label->hide();
        break;
    case Connection::LogIn:
        ui->lblTillDBStatus->hide();
        break;
    case Connection::Local:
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
