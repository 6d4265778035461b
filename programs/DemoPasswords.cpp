// qmr-demo-passwords: prints today's two operator passwords as the console
// computes them on this machine (system locale). Used by scripts/demo only;
// not installed.
#include "platform/LinuxPlatform.h"
#include "app/TfrmCMN990.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qmr::LinuxPlatform platform(qmr::LinuxPlatform::defaultDriveC());
    const QString date = platform.todayShortDate();
    const qmr::DailyPasswords today = qmr::DailyPasswordsFor(date);
    std::printf("Today's short date: %s\n", qPrintable(date));
    std::printf("Operator KADNULP, password %s\n", qPrintable(today.operatorPassword));
    std::printf("Operator TORVEK,  password %s\n", qPrintable(today.privilegedPassword));
    return 0;
}
