#include "app/LogIn.h"

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "app/TfrmCMN990.h"

#include <QLabel>

namespace qmr {

bool OperatorLogIn()
{
    AppContext &app = ctx();
    QString outcome;
    QString userCode;
    {
        // Created for this one call and destroyed before it returns; the
        // outcome is read even when showing the dialog failed.
        TfrmCMN990 dialog;
        dialog.lblVersion->setText(QStringLiteral("Version: ") + app.settings.ProgramVersion);
        dialog.setWindowTitle(QStringLiteral("Q U O R V E X    Workstation Registration : Log-In"));
        try {
            app.dialogs.exec(dialog);
        } catch (...) {
            outcome = dialog.xReturn;
            userCode = dialog.xUserCode;
            throw;
        }
        outcome = dialog.xReturn;
        userCode = dialog.xUserCode;
    }
    app.settings.UserCode = userCode;
    return outcome == u"OK";
}

} // namespace qmr
