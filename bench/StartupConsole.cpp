// The console's start-up path as programs/main.cpp runs it (application object,
// platform, dialogs, Linux defaults file, main window, data modules, show, the
// opening), ending the process the moment the log-in window is on screen.
// Only the dialogs seam differs: it shows the log-in window instead of waiting
// for an operator, so the product itself carries no benchmark hook.

#include "app/DataModules.h"
#include "app/DesktopPlatform.h"
#include "app/QtDialogs.h"
#include "app/QtMessageWindows.h"
#include "console/TfrmQMR000.h"
#include "core/AppContext.h"
#include "platform/LocalConfig.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

class ShowThenExitDialogs : public qmr::QtDialogs {
public:
    int exec(QDialog &window) override
    {
        // What exec() would show, painted once; then the figure is complete.
        window.show();
        QCoreApplication::processEvents();
        std::fflush(stdout);
        _exit(window.isVisible() && window.objectName() == QLatin1String("TfrmCMN990") ? 0 : 3);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QString driveC = qmr::LinuxPlatform::defaultDriveC();
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--drive-c"))
            driveC = QString::fromLocal8Bit(argv[i + 1]);
    driveC = QDir::cleanPath(QFileInfo(driveC).absoluteFilePath());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvex-registration"));
    qmr::DesktopPlatform platform(driveC);
    ShowThenExitDialogs dialogs;
    qmr::QtMessageWindows messageWindows;
    qmr::AppContext context(platform, dialogs, messageWindows);
    context.config.load(qmr::LocalConfig::defaultPath(platform.programFolder()));

    qmr::TfrmQMR000 console(context);
    qmr::CreateDataModules(context);
    console.show();
    app.exec();
    // Reaching here means the log-in window never came.
    return 4;
}
