// quorvex-registration: the workstation registration console.

#include "check/Check.h"
#include "check/PrintSettingsCommand.h"
#include "app/DataModules.h"
#include "app/DesktopPlatform.h"
#include "app/QtDialogs.h"
#include "app/QtMessageWindows.h"
#include "core/AppContext.h"
#include "console/TfrmQMR000.h"
#include "platform/LinuxPlatform.h"
#include "platform/ProgramSetup.h"
#include "settings/MachineIdentity.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

const char usage[] = "Usage: quorvex-registration [--drive-c DIR]\n"
                     "       quorvex-registration [--drive-c DIR] --print-settings [--json]\n"
                     "       quorvex-registration [--drive-c DIR] --check [--json]\n"
                     "       quorvex-registration -h | --help | --version\n"
                     "\n"
                     "Records how this workstation reaches the QUORVEX databases and which\n"
                     "peripherals are attached, in the settings file MSHelp16.cnf.\n"
                     "\n"
                     "  --drive-c DIR, --drive-c=DIR\n"
                     "                     directory that stands for drive C (default: drive_c in\n"
                     "                     registration.conf, else /var/lib/quorvex/drive_c)\n"
                     "  --print-settings   print the stored settings (passwords hidden) and exit\n"
                     "  --check            try the stored database connections without a window and exit:\n"
                     "                     0 all work, 1 one fails, 2 the settings file cannot be read\n"
                     "  --json             with --print-settings or --check: print JSON\n"
                     "  --version          print the program version and exit\n"
                     "  -h, --help         print this text and exit\n";

struct Options {
    QString driveC; // empty: registration.conf's drive_c or the default
    bool help = false;
    bool version = false;
    bool printSettings = false;
    bool check = false;
    bool json = false;
    std::string error;
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h"))
            o.help = true;
        else if (!std::strcmp(a, "--version"))
            o.version = true;
        else if (!std::strcmp(a, "--print-settings"))
            o.printSettings = true;
        else if (!std::strcmp(a, "--check"))
            o.check = true;
        else if (!std::strcmp(a, "--json"))
            o.json = true;
        else if (!std::strcmp(a, "--drive-c") && i + 1 < argc)
            o.driveC = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strncmp(a, "--drive-c=", 10))
            o.driveC = QString::fromLocal8Bit(a + 10);
        else
            o.error = std::string("unknown or incomplete option: ") + a;
    }
    if (o.error.empty() && o.check && o.printSettings)
        o.error = "--check and --print-settings cannot be combined";
    if (o.error.empty() && o.json && !o.check && !o.printSettings)
        o.error = "--json needs --check or --print-settings";
    if (!o.driveC.isEmpty())
        o.driveC = QDir::cleanPath(QFileInfo(o.driveC).absoluteFilePath());
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s\n\n%s", options.error.c_str(), usage);
        return 2;
    }
    if (options.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (options.version) {
        std::uint32_t ms = 0;
        std::uint32_t ls = 0;
        qmr::LinuxPlatform platform(options.driveC);
        if (!platform.ownFileVersion(ms, ls)) {
            std::fputs("Get Program Version FAILED\n0.0.0\n", stderr);
            return 1;
        }
        std::printf("%s\n", qmr::FormatProgramVersion(ms, ls).toStdString().c_str());
        return 0;
    }
    if (options.check) {
        // Runs where no display exists (over ssh, from a monitoring agent): Qt
        // Core only, and the log-in gate does not apply since nothing is changed.
        QCoreApplication app(argc, argv);
        try {
            const qmr::ProgramSetup setup = qmr::LoadProgramSetup(options.driveC);
            const qmr::CheckReport report = qmr::CheckConnections(setup.driveC, setup.config.odbcDriver);
            if (options.json) {
                std::fputs(qmr::CheckReportJson(report).constData(), stdout);
            } else {
                const QByteArray text = qmr::CheckReportText(report).toUtf8();
                std::fputs(text.constData(), report.fileError.isEmpty() ? stdout : stderr);
            }
            return report.exitCode();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "quorvex-registration: %s\n", e.what());
            return 1;
        }
    }
    if (options.printSettings) {
        // Support output only: no window, no database.
        QCoreApplication app(argc, argv);
        return qmr::PrintSettingsCommand(qmr::LoadProgramSetup(options.driveC).driveC, options.json);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvex-registration"));
    // The title is the main window's caption and the error box's caption; it is
    // not set as the display name, which the X11 platform would append to every
    // window's caption.

    const qmr::ProgramSetup setup = qmr::LoadProgramSetup(options.driveC);
    qmr::DesktopPlatform platform(setup.driveC);
    platform.setProgramFolder(setup.appFolder);
    qmr::QtDialogs dialogs;
    qmr::QtMessageWindows messageWindows;
    qmr::AppContext context(platform, dialogs, messageWindows);
    context.config = setup.config;

    try {
        // The console first, so it is the main window; then the data modules.
        qmr::TfrmQMR000 console(context);
        qmr::CreateDataModules(context);
        // Showing runs the opening first (the log-in); a refused operator
        // closes the console before it ever appears.
        console.show();
        if (console.closed())
            return 0;
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvex-registration: %s\n", e.what());
        return 1;
    }
}
