#include "fleet/ApplyCommand.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/OperatorGate.h"
#include "fleet/Apply.h"
#include "platform/LinuxPlatform.h"
#include "platform/ProgramSetup.h"
#include "settings/SettingsFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace qmr {

namespace {

// No window exists: what a message box would say goes to standard error.
class StreamDialogs : public Dialogs {
public:
    int exec(QDialog &) override { return 0; }
    void messageBox(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void errorBox(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// One line from `fd`, without its line end; false when nothing could be read.
// A terminal does not echo what is typed.
bool readPassword(int fd, QString &password)
{
    termios saved{};
    const bool terminal = isatty(fd) && tcgetattr(fd, &saved) == 0;
    if (terminal) {
        std::fputs("Password of the day: ", stderr);
        std::fflush(stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0 || c == '\n')
            break;
        // Longer than any password the log-in window takes: not one.
        if (line.size() > 256) {
            ok = false;
            break;
        }
        line += c;
    }
    if (terminal) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    password = QString::fromLocal8Bit(line);
    line.fill('\0');
    return ok;
}

int gateRefused(const ApplyCommandOptions &options, const QString &settingsFile, const QString &text)
{
    if (options.json) {
        QJsonObject root;
        root[QStringLiteral("settingsFile")] = settingsFile;
        root[QStringLiteral("exitCode")] = 2;
        root[QStringLiteral("changed")] = false;
        root[QStringLiteral("error")] = text;
        std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
    }
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 2;
}

} // namespace

int RunApplyCommand(const ApplyCommandOptions &options,
                    const std::function<void(Platform &, const QString &appFolder)> &registerLibraries)
{
    // The same configuration, program folder and drive C as the console's.
    const ProgramSetup setup = LoadProgramSetup(options.driveC);
    LinuxPlatform platform(setup.driveC);
    platform.setProgramFolder(setup.appFolder);
    StreamDialogs dialogs;
    ApplyMessageWindows messageWindows;
    AppContext context(platform, dialogs, messageWindows);
    context.config = setup.config;
    const QString settingsFile = SettingsFilePath(setup.driveC);

    // The gate, as the log-in window applies it; its boxes turn letters into
    // capitals as they are typed.
    QString password;
    if (!readPassword(options.passwordFd >= 0 ? options.passwordFd : STDIN_FILENO, password))
        return gateRefused(options, settingsFile, QStringLiteral("The password of the day could not be read."));
    const QString code = options.operatorCode.toUpper();
    const GateVerdict verdict = CheckOperator(code, password.toUpper(), DailyPasswordsFor(platform.todayShortDate()));
    password.fill(QChar(u' '));
    if (verdict == GateVerdict::UnknownCode)
        return gateRefused(options, settingsFile, QStringLiteral("User Code INVALID"));
    if (verdict == GateVerdict::WrongPassword)
        return gateRefused(options, settingsFile, QStringLiteral("Password INVALID"));
    context.settings.UserCode = code;

    ApplyRequest request;
    request.driveC = setup.driveC;
    request.pagePath = options.pagePath;
    request.connect = options.connect;
    request.registerLibraries = [&](const QString &appFolder) {
        if (registerLibraries)
            registerLibraries(platform, appFolder);
    };
    const ApplyReport report = RunApply(request, context);
    if (options.json) {
        std::fputs(ApplyReportJson(report).constData(), stdout);
    } else {
        QString out;
        QString errors;
        ApplyReportText(report, out, errors);
        std::fputs(out.toUtf8().constData(), stdout);
        std::fputs(errors.toUtf8().constData(), stderr);
    }
    return report.exitCode;
}

} // namespace qmr
