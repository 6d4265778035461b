#include "console/ConnectionsPage.h"

#include "app/InputStyles.h"
#include "console/EnterAsTab.h"
#include "ui_ConnectionsPage.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace qmr {

ConnectionsPage::ConnectionsPage(QWidget *parent) : QWidget(parent), ui(new Ui::ConnectionsPage)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("pgPage0"));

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
        combo->setMinimumContentsLength(24);
    }

    for (QLineEdit *edit : {ui->edCO, ui->edBranch, ui->edTillLoginWH, ui->edKestrix})
        SetUpperCase(edit);
    for (QLineEdit *edit : {ui->edCommonUser, ui->edCommonPswd, ui->edTillUser, ui->edTillPswd,
                            ui->edLocUser, ui->edLocPswd})
        SetHashMask(edit, true);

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

void NameControlsFromLabels(QWidget *root)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
    }
}

} // namespace qmr
