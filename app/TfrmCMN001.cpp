#include "app/TfrmCMN001.h"

#include "core/AppContext.h"
#include "ui_TfrmCMN001.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace qmr {

void SetCentredText(QTextEdit &box, const QString &text)
{
    // Line breaks in operator texts are single carriage returns; the text box
    // breaks lines on LF, so CR LF and CR both become one line break.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setPlainText(shown);
    QTextCursor cursor(box.document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(format);
}

void CentreOnScreen(QWidget &window)
{
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

TfrmCMN001::TfrmCMN001(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCMN001>())
{
    ui->setupUi(this);
    // No title-bar buttons: the window is left through its two buttons or Enter.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(559, 411);

    ui->btnAppTerminate->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    ui->acClose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addAction(ui->acClose);

    statusModule_ = new QLabel(QStringLiteral("CMN001"), ui->StatusBar1);
    statusModule_->setObjectName(QStringLiteral("stpModule"));
    statusModule_->setFixedWidth(80);
    statusVersion_ = new QLabel(ui->StatusBar1);
    statusVersion_->setObjectName(QStringLiteral("stpVersion"));
    statusVersion_->setFixedWidth(150);
    statusTitle_ = new QLabel(QStringLiteral("System Error"), ui->StatusBar1);
    statusTitle_->setObjectName(QStringLiteral("stpTitle"));
    statusTitle_->setFixedWidth(100);
    ui->StatusBar1->addWidget(statusModule_);
    ui->StatusBar1->addWidget(statusVersion_);
    ui->StatusBar1->addWidget(statusTitle_);

    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmCMN001::btnCloseClick);
    connect(ui->acClose, &QAction::triggered, this, &TfrmCMN001::btnCloseClick);
    connect(ui->btnAppTerminate, &QToolButton::clicked, this, &TfrmCMN001::btnAppTerminateClick);
}

TfrmCMN001::~TfrmCMN001() = default;

void TfrmCMN001::FormShow()
{
    SetCentredText(*ui->edMessage, xMessage);
    QString comment = xComment;
    comment.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    comment.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ui->memComment->setPlainText(comment);
    ui->lblErrorNo->setText(xErrorNo);
    ui->lblPrgName->setText(xPrgName);
    ui->lblRoutine->setText(xRoutine);
    ui->lblLogMsg->setText(xLogMsg);
    statusVersion_->setText(QStringLiteral("Version : ") + xVersion);
    fieldsShown_ = true;
}

void TfrmCMN001::HideComments()
{
    ui->pnlComments->hide();
    resize(width(), 320);
}

void TfrmCMN001::btnCloseClick()
{
    leaving_ = true;
    accept();
}

void TfrmCMN001::btnAppTerminateClick()
{
    // The calling action runs to its end with every further window closing at
    // once; the program ends when control is back in the main loop.
    if (AppContext::exists())
        ctx().terminateRequested = true;
    leaving_ = true;
    reject();
    QCoreApplication::quit();
}

void TfrmCMN001::showEvent(QShowEvent *event)
{
    if (!fieldsShown_)
        FormShow();
    QDialog::showEvent(event);
    CentreOnScreen(*this);
}

void TfrmCMN001::keyPressEvent(QKeyEvent *event)
{
    // Esc does not leave this window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmCMN001::closeEvent(QCloseEvent *event)
{
    if (!leaving_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace qmr
