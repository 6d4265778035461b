#pragma once
// Unattended registration (--apply): registers this workstation from a
// settings page without a window, with the console's own rules. The page's
// values go where the operator would type and choose them, over the stored
// settings file (or the console's defaults when there is none); then, in the
// console's order, Save's checks, the three connect actions' tests, and the
// same crash-safe write as Save. Qt Core only: it runs over ssh and from
// configuration management where no display exists.

#include "core/MessageWindows.h"
#include "peripherals/ComPorts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qmr {

class AppContext;

// A log-in attempt as the console makes it: 15 s before a dead server is given up.
inline constexpr int ApplyLoginTimeoutSeconds = 15;

struct ApplyRequest {
    QString driveC;
    QString pagePath;
    // False: no database is reached (--no-connect); the report says so.
    bool connect = true;
    int loginTimeoutSeconds = ApplyLoginTimeoutSeconds;
    // Places and registers the secure-transport libraries under the program
    // folder when the page ticks "Register OPEN SSL Library"; throws
    // std::exception with the operator's text when that fails.
    std::function<void(const QString &appFolder)> registerLibraries;
    // COM names to lead to serial devices in the Wine prefix of drive C
    // (--map-com), made once the settings are saved. One that would be
    // refused refuses the run before anything is written.
    std::vector<ComMapping> comMappings;
};

struct ApplyCheck {
    int number = 0;
    QString name;
    QString message;
    enum Result { Passed, Failed, NotReached } result = NotReached;
};

struct ApplyConnection {
    QString name; // "common", "master", "login" or "local"
    QString host;
    QString database;
    // False for the master test: the console only warns when it fails.
    bool required = true;
    enum State { Ok, Failed, Skipped, NotTested } state = NotTested;
    qint64 milliseconds = 0;
    QString message; // why it failed or was not tested; passwords masked
};

struct ApplyReport {
    QString settingsFile;
    // 0 written or unchanged; 1 refused by the page, a value outside its
    // list, a check, a connection, a list read or the library registration;
    // 2 a page that could not be read, the gate, or a settings-file error.
    int exitCode = 0;
    bool changed = false;
    QString error; // exit 2
    QString refusal; // exit 1: the page's, the check's, the connection's or the list's text
    std::vector<ApplyCheck> checks;
    std::vector<ApplyConnection> connections;
    QStringList warnings;
    bool librariesRequested = false;
    bool librariesRegistered = false;
    QString librariesError;
    // One line per --map-com: "COM3 → /dev/ttyUSB0", with what it led to before.
    QStringList comPorts;
};

// The message windows of a run without a screen: what the System Error
// window would show (the settings writer's folder failures) is kept for the
// report. Give the context one of these to see those texts.
class ApplyMessageWindows : public MessageWindows {
public:
    QStringList texts;
    void systemError(const QString &errorNo, const QString &message, const QString &prgName,
                     const QString &routine) override;
    void systemMessage(const QString &, int) override {}
};

// Runs the registration on `context` (its platform, message windows and
// settings record); the gate has been passed by the caller. Never throws.
ApplyReport RunApply(const ApplyRequest &request, AppContext &context);

// For people: what happened, one line each, ending with a line break. Check
// and connection failures and warnings go to `errors` (standard error).
void ApplyReportText(const ApplyReport &report, QString &out, QString &errors);
// For scripts: one JSON object (indented, ends with a line break).
QByteArray ApplyReportJson(const ApplyReport &report);

} // namespace qmr
