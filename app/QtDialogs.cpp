#include "app/QtDialogs.h"

#include "core/AppContext.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>

namespace qmr {

namespace {
// The title bar's buttons and icon, and the frame's edges.
constexpr int CaptionButtonsRoom = 140;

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
    // A short text makes a box narrower than its caption, which the window
    // manager then cuts ("QUORVEX… istration"): the box is at least as wide
    // as the caption in a bold title font, with room for the title-bar buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(title) * 5 / 4 + CaptionButtonsRoom;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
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
