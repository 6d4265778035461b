#include "console/TfrmQMR000.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "app/InitGlobals.h"
#include "app/LogIn.h"
#include "settings/SettingsFile.h"
#include "app/StatusLine.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qmr {

TfrmQMR000::TfrmQMR000(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmQMR000"));
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addStretch();
    statusBar1_ = new StatusBar(central);
    statusBar1_->addPanel(QStringLiteral("QMR000"), 70);
    statusBar1_->addPanel(QString(), 400);
    statusBar1_->addPanel(QString(), -1);
    layout->addWidget(statusBar1_);
    setCentralWidget(central);
    resize(800, 560);
}

void TfrmQMR000::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    // Run the opening once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        try {
            FormShow();
        } catch (const std::exception &e) {
            ctx().dialogs.errorBox(QString::fromUtf8(e.what()));
        }
    });
}

void TfrmQMR000::FormShow()
{
    WorkstationSettings &s = settings();
    s.SystemCode = QStringLiteral("QUORVEX");
    InitGlobals();
    statusBar1_->setPanelText(2, QStringLiteral("Version : ") + s.ProgramVersion);
    // Nobody gets past this point without an accepted operator.
    if (!OperatorLogIn()) {
        close();
        return;
    }
    ReadSettingsFile();
}

void TfrmQMR000::closeEvent(QCloseEvent *event)
{
    event->accept();
}

} // namespace qmr
