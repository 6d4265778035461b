#include "app/LogIn.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "app/TfrmCMN990.h"

#include <QLabel>

namespace qmr {

bool OperatorLogIn()
{
    AppContext &app = ctx();
    QString outcome;
    QString userCode;
    {
        // Created for this one call and destroyed before it returns. A failure
        // while it is shown propagates: the caller treats anything but an
        // accepted operator as a refusal.
        TfrmCMN990 dialog;
        dialog.lblVersion->setText(QStringLiteral("Version: ") + app.settings.ProgramVersion);
        dialog.setWindowTitle(QStringLiteral("Q U O R V E X    Workstation Registration : Log-In"));
        app.dialogs.exec(dialog);
        outcome = dialog.xReturn;
        userCode = dialog.xUserCode;
    }
    app.settings.UserCode = userCode;
    return outcome == u"OK";
}

} // namespace qmr
