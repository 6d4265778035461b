#include "app/TfrmCMN001.h"

#include "core/AppContext.h"
#include "ui_TfrmCMN001.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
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

namespace {

// The window's caption in the colours of a title bar; dragging it moves the window.
class CaptionStrip : public QLabel {
public:
    explicit CaptionStrip(QWidget *parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Highlight);
        setForegroundRole(QPalette::HighlightedText);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setMinimumHeight(fontMetrics().height() + 8);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
        QLabel::mousePressEvent(event);
    }
};

} // namespace

void TfrmCMN001::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The border a window manager would have drawn.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TfrmCMN001::TfrmCMN001(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCMN001>())
{
    ui->setupUi(this);
    // No title-bar buttons: the window is left through its two buttons or Enter.
    // Window managers put their buttons on every title bar they draw (the
    // Motif hints that would ask for none are ignored by some, Openbox among
    // them), so the window draws its own: a caption strip with no button,
    // by which it can still be moved, inside a plain border.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *caption = new CaptionStrip(this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    ui->layMain->insertWidget(0, caption);
    ui->layMain->setContentsMargins(1, 1, 1, 1);
    connect(this, &QWidget::windowTitleChanged, caption, &QLabel::setText);
    caption->setText(windowTitle());
    setFixedSize(559, 411);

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
    setFixedSize(width(), 320);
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
