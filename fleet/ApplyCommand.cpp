#include "fleet/ApplyCommand.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/OperatorGate.h"
#include "fleet/Apply.h"
#include "fleet/TimedInput.h"
#include "platform/LinuxPlatform.h"
#include "platform/ProgramSetup.h"
#include "settings/SettingsFile.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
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

// The terminal whose echo the prompt turned off, for the signal handler.
int quietTerminal = -1;
termios echoingTerminal{};
const int PromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Ctrl-C (or a kill) at the prompt: the shell gets its terminal back as it
// lent it, echo on, and the program ends by the same signal.
extern "C" void restoreTerminalAndEnd(int signal)
{
    if (quietTerminal >= 0)
        tcsetattr(quietTerminal, TCSANOW, &echoingTerminal);
    const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
    (void)written;
    // SA_RESETHAND has put back the default action; it ends the program as
    // soon as this handler returns.
    ::raise(signal);
}

// A terminal without echo while the password is typed; echo comes back when
// this ends, and on a signal that ends the program meanwhile.
class QuietTerminal {
public:
    explicit QuietTerminal(int fd)
    {
        if (!isatty(fd) || tcgetattr(fd, &echoingTerminal) != 0)
            return;
        struct sigaction action {};
        action.sa_handler = restoreTerminalAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        quietTerminal = fd;
        for (size_t i = 0; i < std::size(PromptSignals); ++i)
            sigaction(PromptSignals[i], &action, &previous_[i]);
        termios quiet = echoingTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
        // Asked only once the echo is off, so nothing typed at the prompt shows.
        std::fputs("Password of the day: ", stderr);
        std::fflush(stderr);
        active_ = true;
    }
    ~QuietTerminal()
    {
        if (!active_)
            return;
        tcsetattr(quietTerminal, TCSAFLUSH, &echoingTerminal);
        quietTerminal = -1;
        for (size_t i = 0; i < std::size(PromptSignals); ++i)
            sigaction(PromptSignals[i], &previous_[i], nullptr);
        std::fputs("\n", stderr);
    }
    QuietTerminal(const QuietTerminal &) = delete;
    QuietTerminal &operator=(const QuietTerminal &) = delete;

private:
    bool active_ = false;
    struct sigaction previous_[std::size(PromptSignals)]{};
};

// Far longer than any password the log-in window takes: a line longer than
// this is not a password.
constexpr qsizetype MaxPasswordBytes = 256;

// One line from `fd`, without its line end, read byte by byte so that what
// follows it (a page on standard input) stays unread. Returns the reason when
// no password could be read, or an empty text.
QString readPassword(int fd, QString &password)
{
    QString failure;
    QByteArray line;
    {
        const QuietTerminal quiet(fd);
        const QDeadlineTimer deadline(InputTimeLimitMs());
        for (;;) {
            const InputWait wait = WaitForInput(fd, deadline);
            if (wait == InputWait::TimedOut) {
                failure = QStringLiteral("No password of the day came within %1.").arg(InputTimeLimitText());
                break;
            }
            char c = 0;
            const ssize_t n = wait == InputWait::Ready ? ::read(fd, &c, 1) : -1;
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0) {
                failure = QStringLiteral("The password of the day could not be read (%1).")
                              .arg(QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            if (n == 0 || c == '\n')
                break;
            if (line.size() >= MaxPasswordBytes) {
                failure = QStringLiteral("The password of the day is too long (more than %1 characters).")
                              .arg(MaxPasswordBytes);
                break;
            }
            line += c;
        }
    }
    if (line.endsWith('\r'))
        line.chop(1);
    password = failure.isEmpty() ? QString::fromLocal8Bit(line) : QString();
    line.fill('\0');
    return failure;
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
    const QString unread = readPassword(options.passwordFd >= 0 ? options.passwordFd : STDIN_FILENO, password);
    if (!unread.isEmpty())
        return gateRefused(options, settingsFile, unread);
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
    request.comMappings = options.comMappings;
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
