/*
 * Shows the System Error and System Message windows modally through the context's dialogs seam.
 * systemError swaps in the catalogue text for an error number written with a leading "&", fills a
 * TfrmCMN001, runs it and then clears the catalogue texts in the workstation settings.
 * systemMessage fills and runs a TfrmCMN003 with an optional auto-close timer. Both process
 * pending events once the window is gone.
 */
#include "app/QtMessageWindows.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "app/TfrmCMN001.h"
#include "app/TfrmCMN003.h"
#include "db/ErrorCatalogue.h"

#include <QCoreApplication>
#include <stdexcept>

namespace qmr {

void QtMessageWindows::systemError(const QString &errorNo, const QString &message, const QString &prgName,
                     const QString &routine)
{
    AppContext &app = ctx();
    WorkstationSettings &s = app.settings;
    QString shownMessage = message;

    // Only "&" plus digits counts as a catalogue number: "& 12" trims to 12, while "&x" throws
    // before any window opens.
    if (errorNo.startsWith(QLatin1Char('&'))) {
        const QString digits = errorNo.mid(1);
        bool ok = false;
        const int number = digits.trimmed().toInt(&ok);
        if (!ok)
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid integer value").arg(digits).toStdString());
        // A catalogue that cannot be read reports itself and raises out of here.
        if (LookupErrorMessage(number))
            shownMessage = s.ErrorMessage;
    }

    {
        TfrmCMN001 window;
        window.xErrorNo = errorNo;
        // The leading carriage return becomes a blank first line once the window turns CR into a
        // line break.
        window.xMessage = QStringLiteral("\r") + shownMessage;
        window.xComment = QStringLiteral("\r") + s.ErrorComment;
        window.xRoutine = routine;
        window.xPrgName = prgName;
        window.xVersion = s.ProgramVersion;
        window.xLogMsg = QString();
        if (s.ErrorComment.trimmed().isEmpty())
            window.HideComments();
        window.FormShow();
        // exec returns when the window closes, and the block destroys it before events are
        // processed.
        app.dialogs.exec(window);
    }
    // A later error never shows this one's catalogue texts.
    s.ErrorMessage.clear();
    s.ErrorComment.clear();
    QCoreApplication::processEvents();
}

void QtMessageWindows::systemMessage(const QString &message, int timerMs)
{
    AppContext &app = ctx();
    {
        TfrmCMN003 window;
        window.xMessage = message;
        window.xTimer = timerMs;
        window.FormShow();
        app.dialogs.exec(window);
    }
    QCoreApplication::processEvents();
}

} // namespace qmr
