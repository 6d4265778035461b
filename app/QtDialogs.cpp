#include "app/QtDialogs.h"

#include "core/AppContext.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace qmr {

namespace {
bool terminating()
{
    // After the System Error window's terminate button every further window
    // closes at once, so the running action can finish and the program end.
    return AppContext::exists() && AppContext::current().terminateRequested;
}

void showBox(const QString &title, const QString &text)
{
    if (terminating())
        return;
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
} // namespace

int QtDialogs::exec(QDialog &window)
{
    if (terminating())
        return QDialog::Rejected;
    return window.exec();
}

void QtDialogs::messageBox(const QString &text)
{
    showBox(QString::fromLatin1(ApplicationTitle), text);
}

void QtDialogs::errorBox(const QString &text)
{
    showBox(QString::fromLatin1(ApplicationTitle), text);
}

} // namespace qmr
