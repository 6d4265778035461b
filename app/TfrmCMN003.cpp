/*
 * Runs the System Message window. FormShow puts the message into the text box once and, for a
 * positive timer, starts a single-shot timer. The timer's timeout accepts the dialog just as the
 * close button does.
 */
#include "app/TfrmCMN003.h"

#include "app/TfrmCMN001.h"
#include "ui_TfrmCMN003.h"

#include <QKeyEvent>
#include <QTimer>

namespace qmr {

TfrmCMN003::TfrmCMN003(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCMN003>())
{
    ui->setupUi(this);
    resize(500, 169);
    ui->acClose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addAction(ui->acClose);

    displayTimer1_ = new QTimer(this);
    displayTimer1_->setObjectName(QStringLiteral("DisplayTimer1"));
    displayTimer1_->setSingleShot(true);

    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmCMN003::btnCloseClick);
    connect(ui->acClose, &QAction::triggered, this, &TfrmCMN003::btnCloseClick);
    connect(displayTimer1_, &QTimer::timeout, this, &TfrmCMN003::DisplayTimer1Timer);
}

TfrmCMN003::~TfrmCMN003() = default;

void TfrmCMN003::FormShow()
{
    // showEvent calls FormShow again, so this guard stops a caller's earlier call from being
    // repeated and the timer from restarting.
    if (fieldsShown_)
        return;
    fieldsShown_ = true;
    SetCentredText(*ui->edMessage, QStringLiteral("\r") + xMessage);
    if (xTimer > 0) {
        displayTimer1_->setInterval(xTimer);
        displayTimer1_->start();
    }
}

void TfrmCMN003::btnCloseClick()
{
    // Stopping the timer keeps a pending timeout from accepting the window a second time after the
    // operator closed it.
    displayTimer1_->stop();
    accept();
}

void TfrmCMN003::DisplayTimer1Timer()
{
    displayTimer1_->stop();
    accept();
}

void TfrmCMN003::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    CentreOnScreen(*this);
}

void TfrmCMN003::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qmr
