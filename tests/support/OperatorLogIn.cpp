/*
 * Queues a handler for the next modal window: it takes the window as the log-in dialog, types code
 * and password each followed by Enter, and returns the dialog's result.
 */
#include "OperatorLogIn.h"

#include "app/TfrmCMN990.h"

#include <QLineEdit>
#include <QTest>

namespace qmr::test {

void QueueOperatorLogIn(FakeDialogs &dialogs, const QString &code, const QString &password)
{
    dialogs.queue([code, password](QDialog &window) {
        auto &dialog = dynamic_cast<TfrmCMN990 &>(window);
        dialog.show(); // the dialog makes today's passwords when it is shown
        QTest::keyClicks(dialog.edUserCode, code);
        QTest::keyClick(dialog.edUserCode, Qt::Key_Return);
        QTest::keyClicks(dialog.edUserPswd, password);
        QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
        // A dialog still shown after both Enters is closed before its result is read.
        if (dialog.isVisible())
            dialog.close();
        return dialog.result();
    });
}

} // namespace qmr::test
