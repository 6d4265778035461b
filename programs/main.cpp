// quorvex-registration: the workstation registration console.

#include "check/Check.h"
#include "check/PrintSettingsCommand.h"
#include "app/DataModules.h"
#include "app/DesktopPlatform.h"
#include "app/QtDialogs.h"
#include "app/QtMessageWindows.h"
#include "core/AppContext.h"
#include "console/SslLibraries.h"
#include "console/TfrmQMR000.h"
#include "fleet/ApplyCommand.h"
#include "fleet/Metrics.h"
#include "fleet/PageFile.h"
#include "fleet/TimedInput.h"
#include "peripherals/ComPorts.h"
#include "platform/LinuxPlatform.h"
#include "platform/ProgramSetup.h"
#include "settings/MachineIdentity.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// The limits of --apply's input are the ones it applies.
const std::string usage =
    std::string("Usage: quorvex-registration [--drive-c DIR]\n"
                "       quorvex-registration [--drive-c DIR] --print-settings [--json]\n"
                "       quorvex-registration [--drive-c DIR] --check [--json] [--prometheus FILE]\n"
                "       quorvex-registration [--drive-c DIR] --apply FILE --operator CODE [--password-fd N]\n"
                "                            [--no-connect] [--map-com COMn=DEVICE]... [--json]\n"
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
                "  --prometheus FILE  with --check: also write the figures for node_exporter's textfile\n"
                "                     collector to FILE (replaced atomically)\n"
                "  --apply FILE       register this workstation from a settings page (MSHelp16.cnf format\n"
                "                     or --print-settings --json; - for standard input) with the console's\n"
                "                     checks and tests. Exit 0 written or unchanged; 1 refused, nothing\n"
                "                     written: a check, a connection or a list read failed, a value is\n"
                "                     not an entry of its list, or the page is empty, not text, holds a\n"
                "                     control character or is over ")
    + std::to_string(qmr::PageSizeLimit >> 20)
    + " MiB; 2 usage error, wrong operator\n"
      "                     or password, input unread or late, settings file unreadable or\n"
      "                     not written.\n"
      "  --operator CODE    with --apply: the operator code; its password of the day is read\n"
      "                     as one line from standard input (before a page given as -), or from\n"
      "                     descriptor N with --password-fd N. The password and the page must\n"
      "                     each arrive within "
    + std::to_string(qmr::InputTimeLimitSeconds)
    + " s.\n"
      "  --no-connect       with --apply: do not test the three connections\n"
      "  --map-com COMn=DEVICE\n"
      "                     with --apply, repeatable: once the settings are saved, make COMn lead\n"
      "                     to DEVICE (a character device under /dev) in the Wine prefix that\n"
      "                     holds drive C (its dosdevices/comn link); a refused mapping exits 1\n"
      "                     before anything is written\n"
      "  --json             with --print-settings, --check or --apply: print JSON\n"
      "  --version          print the program version and exit\n"
      "  -h, --help         print this text and exit\n";

// Each field is set only by parse(); main() acts on them in a fixed order and ignores every other
// field once error is non-empty.
struct Options {
    QString driveC; // empty: registration.conf's drive_c or the default
    bool help = false;
    bool version = false;
    bool printSettings = false;
    bool check = false;
    bool json = false;
    QString apply;
    QString operatorCode;
    // -1 means no --password-fd was given; parseDescriptor() gives -2 for a value that is not a
    // descriptor, and parse() turns that into a usage error.
    int passwordFd = -1;
    bool noConnect = false;
    std::vector<qmr::ComMapping> comMappings;
    // Kept apart from error so that a --map-com that does not parse ends an --apply run with exit
    // 1 rather than the usage exit 2. Only the first refusal is kept, and the mappings that did
    // parse are still collected.
    std::string mapRefusal; // an invalid --map-com: exit 1
    QString prometheus;
    std::string error;
};

// A descriptor number; -2 when the text is not one.
int parseDescriptor(const char *text)
{
    // QByteArray::toInt accepts a sign, so "-1" parses; the fd >= 0 test turns it into -2, as it
    // does "abc". For example, "3" gives 3 and "-1" gives -2.
    bool ok = false;
    const int fd = QByteArray(text).toInt(&ok);
    return ok && fd >= 0 ? fd : -2;
}

// Reads argv from index 1, which skips the program name. An option that takes a value consumes the
// next argument only when one exists; otherwise it falls through to the unknown-option branch. For
// example, a trailing "--apply" gives "unknown or incomplete option: --apply". After the loop,
// each consistency rule writes its error only when none is set, so the first rule broken, in the
// order below, is the one reported.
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
        else if (!std::strcmp(a, "--apply") && i + 1 < argc)
            o.apply = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(a, "--operator") && i + 1 < argc)
            o.operatorCode = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(a, "--password-fd") && i + 1 < argc)
            o.passwordFd = parseDescriptor(argv[++i]);
        else if (!std::strcmp(a, "--no-connect"))
            o.noConnect = true;
        else if (!std::strcmp(a, "--map-com") && i + 1 < argc) {
            // ParseComMapping fills why when it refuses the text; it becomes the refusal message.
            QString why;
            if (const auto mapping = qmr::ParseComMapping(QString::fromLocal8Bit(argv[++i]), &why))
                o.comMappings.push_back(*mapping);
            else if (o.mapRefusal.empty())
                o.mapRefusal = "--map-com: " + why.toStdString();
        } else if (!std::strcmp(a, "--prometheus") && i + 1 < argc)
            o.prometheus = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(a, "--drive-c") && i + 1 < argc)
            o.driveC = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strncmp(a, "--drive-c=", 10))
            o.driveC = QString::fromLocal8Bit(a + 10);
        else
            o.error = std::string("unknown or incomplete option: ") + a;
    }
    // The consistency rules run only after every argument has been seen, so the order of options
    // on the command line does not matter to them.
    if (o.error.empty() && o.check && o.printSettings)
        o.error = "--check and --print-settings cannot be combined";
    const bool applying = !o.apply.isEmpty();
    if (o.error.empty() && applying && (o.check || o.printSettings))
        o.error = "--apply cannot be combined with --check or --print-settings";
    if (o.error.empty() && applying && o.operatorCode.isEmpty())
        o.error = "--apply needs --operator CODE (the password of the day is read from standard input)";
    // A --map-com refusal without --apply counts here too. It therefore becomes usage exit 2, not
    // the refusal exit 1 that an --apply run gets.
    if (o.error.empty() && !applying
        && (!o.operatorCode.isEmpty() || o.passwordFd != -1 || o.noConnect || !o.comMappings.empty()
            || !o.mapRefusal.empty()))
        o.error = "--operator, --password-fd, --no-connect and --map-com go with --apply";
    // Only parseDescriptor's -2 can be below -1 here.
    if (o.error.empty() && o.passwordFd < -1)
        o.error = "--password-fd needs a descriptor number";
    if (o.error.empty() && !o.prometheus.isEmpty() && !o.check)
        o.error = "--prometheus goes with --check";
    // --json alone has nothing to format.
    if (o.error.empty() && o.json && !o.check && !o.printSettings && !applying)
        o.error = "--json needs --check, --print-settings or --apply";
    // A relative drive-C path is resolved against the working directory and cleaned. For example,
    // "x/../drive_c" run from /home/op becomes "/home/op/drive_c". When empty, the path is left
    // for LoadProgramSetup to pick the registration.conf value or the default.
    if (!o.driveC.isEmpty())
        o.driveC = QDir::cleanPath(QFileInfo(o.driveC).absoluteFilePath());
    return o;
}

} // namespace

// Dispatches in a fixed order: usage error, help, version, check, map refusal, apply,
// print-settings, and only then the windowed console. Because the error is tested first, "--help
// --bogus" exits 2, and help outranks --version.
int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s\n\n%s", options.error.c_str(), usage.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (options.version) {
        // ownFileVersion fills the two halves of the program's file version, which
        // FormatProgramVersion turns into text.
        std::uint32_t ms = 0;
        std::uint32_t ls = 0;
        qmr::LinuxPlatform platform(options.driveC);
        if (!platform.ownFileVersion(ms, ls)) {
            // On failure, both the message and a zero version go to standard error, and the exit
            // code is 1.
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
            // The report's own code is 0, 1 or 2, as the usage text describes.
            int code = report.exitCode();
            // A metrics file that cannot be written turns the exit code into 2 even when every
            // connection worked. The report is still printed.
            if (!options.prometheus.isEmpty()) {
                const QString failure = qmr::WriteMetricsFile(
                    options.prometheus, qmr::PrometheusMetrics(report, QDateTime::currentSecsSinceEpoch()));
                if (!failure.isEmpty()) {
                    std::fprintf(stderr, "quorvex-registration: %s\n", qPrintable(failure));
                    code = 2;
                }
            }
            if (options.json) {
                std::fputs(qmr::CheckReportJson(report).constData(), stdout);
            } else {
                const QByteArray text = qmr::CheckReportText(report).toUtf8();
                // The text report goes to standard error only when the settings file could not be
                // read. JSON output always goes to standard output.
                std::fputs(text.constData(), report.fileError.isEmpty() ? stdout : stderr);
            }
            // Any exception from loading the setup or checking is reported and gives exit 1.
            return code;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "quorvex-registration: %s\n", e.what());
            return 1;
        }
    }
    // Because parse() rejects a map refusal without --apply, this test is met only on an --apply
    // run. It exits before RunApplyCommand, so no operator password is read and nothing is
    // written.
    if (!options.apply.isEmpty() && !options.mapRefusal.empty()) {
        // A mapping that could never be made refuses the run before the gate.
        std::fprintf(stderr, "refused: %s; nothing written\n", options.mapRefusal.c_str());
        return 1;
    }
    if (!options.apply.isEmpty()) {
        // Registration without a window, behind the same gate and checks.
        QCoreApplication app(argc, argv);
        // The parsed options are copied over one by one; connect is the inverse of --no-connect.
        qmr::ApplyCommandOptions apply;
        apply.driveC = options.driveC;
        apply.pagePath = options.apply;
        apply.operatorCode = options.operatorCode;
        apply.passwordFd = options.passwordFd;
        apply.connect = !options.noConnect;
        apply.json = options.json;
        apply.comMappings = options.comMappings;
        // The return value of RunApplyCommand is the process exit code. The callback hands the
        // platform and application folder it is given to RegisterSSLLibraries.
        return qmr::RunApplyCommand(apply, [](qmr::Platform &platform, const QString &appFolder) {
            qmr::RegisterSSLLibraries(platform, appFolder);
        });
    }
    if (options.printSettings) {
        // Support output only: no window, no database.
        QCoreApplication app(argc, argv);
        // LoadProgramSetup resolves drive C, falling back to the configured or default directory
        // when none was given. PrintSettingsCommand's result is the exit code.
        return qmr::PrintSettingsCommand(qmr::LoadProgramSetup(options.driveC).driveC, options.json);
    }

    // A full QApplication is created only here, so the windowed console is the only path that
    // needs a display.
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
    // The context holds the platform, dialogs and message windows by reference. Declaring them
    // before it in the same scope makes them outlive it.
    qmr::AppContext context(platform, dialogs, messageWindows);
    // The loaded configuration is copied in after construction.
    context.config = setup.config;

    int code = 0;
    // Exceptions from building the console, creating the data modules or running the event loop
    // all end in exit 1.
    try {
        // The console first, so it is the main window; then the data modules.
        qmr::TfrmQMR000 console(context);
        qmr::CreateDataModules(context);
        // Showing runs the opening first (the log-in); a refused operator
        // closes the console before it ever appears.
        console.show();
        // When the log-in was refused, the event loop never starts and the exit code stays 0.
        if (!console.closed())
            code = app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvex-registration: %s\n", e.what());
        code = 1;
    }
    // The console has closed its sessions and written its files. A printer
    // lookup stuck in the printing system past its time cannot be stopped;
    // the process ends here rather than wait for it.
    if (!platform.printerLookupEnded()) {
        // quick_exit does not flush stdio buffers, so everything printed so far is flushed first.
        // No destructors of the objects still alive in main run after this point.
        std::fflush(nullptr);
        std::quick_exit(code);
    }
    // The normal return destroys the context, the platform and the application in reverse order.
    return code;
}
