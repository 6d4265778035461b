/*
 * Applies a page file of registration values to a workstation without the console window, by
 * replaying the console's own steps. Run::go reads the page, overlays it on the stored settings,
 * runs the page checks and, unless connections are off, the three shared connect actions. It then
 * writes the settings file only when its bytes differ, registers libraries and maps COM ports.
 * Run::Face stands in for the console window, so the shared actions report into an ApplyReport and
 * use connections that Run owns. A refusal sets exit code 1 and keeps the first reason; a failure
 * sets exit code 2. ApplyReportText and ApplyReportJson render the finished report.
 */
#include "fleet/Apply.h"

#include "core/AppContext.h"
#include "core/MessageWindows.h"
#include "core/PickList.h"
#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "db/ConnectString.h"
#include "db/OdbcClient.h"
#include "fleet/PageFile.h"
#include "registration/ConnectActions.h"
#include "registration/PageLists.h"
#include "registration/RegistrationPage.h"
#include "registration/SettingsSteps.h"
#include "registration/ValidateEntries.h"
#include "platform/Platform.h"
#include "platform/Windows1252.h"
#include "settings/MachineIdentity.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFolderLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

namespace qmr {

namespace {

// A driver or server message may quote a log-in or a connection text: no
// password leaves the program through it. The report is read line by line.
QString masked(const QString &text, const QStringList &passwords)
{
    // Runs MaskSecrets over the text with the given passwords, then folds every run of line
    // breaks, with the blanks around it, into one blank.
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return MaskSecrets(text, passwords).replace(breaks, QStringLiteral(" ")).trimmed();
}

// A server's or driver's text as one line of the report: its line breaks
// become ": " or a blank (a list's failure comes as "SQL Error Reading X" CR
// cause) and any other control character shows as \xNN, so that no CR or NUL
// reaches a terminal or a log through it.
QString oneLine(const QString &text)
{
    // Worked example: "SQL Error Reading X\r\ncause" becomes "SQL Error Reading X: cause", while
    // "Login failed.\r\nRetry" becomes "Login failed. Retry". A tab left inside a part is shown as
    // \x09.
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString joined;
    for (const QString &part : text.trimmed().split(breaks)) {
        // A sentence that has ended is followed by a blank, a title by ": ".
        if (!joined.isEmpty())
            joined += QStringView(u".:;!?").contains(joined.back()) ? QStringLiteral(" ") : QStringLiteral(": ");
        joined += part;
    }
    QString out;
    out.reserve(joined.size());
    for (const QChar c : joined) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

// A log-in that failed: the report holds why; the connect action ends.
struct NotConnected : std::runtime_error {
    // Thrown only once tryConnection has already recorded the failed attempt and refused, so the
    // catchers in connect() only swallow it.
    NotConnected() : std::runtime_error("not connected") {}
};

// Used both as the row name in the report and as the prefix of refusal texts.
QString connectionName(Connection connection)
{
    switch (connection) {
    case Connection::Common:
        return QStringLiteral("common");
    case Connection::LogIn:
        return QStringLiteral("login");
    case Connection::Local:
        break;
    }
    return QStringLiteral("local");
}

// Holds one run's state: the settings, the page built from them, the lists and the connections
// that the connect actions open. go() is the only entry point, and each Run is used once.
class Run {
public:
    Run(const ApplyRequest &request, AppContext &context)
        : request_(request), context_(context), s_(context.settings), printers_(context.platform.installedPrinters()),
          lists_(printers_)
    {}
    ApplyReport go();

private:
    class Face;

    void machineValues();
    void seedDefaults();
    void openPage(const PageValues &pageFile, bool found, bool registerSsl);
    bool validate();
    void connect();
    ApplyConnection &notTried(const QString &name, const QString &host, const QString &database, const QString &why);
    std::unique_ptr<OdbcConnection> tryConnection(const QString &name, const QString &host, const QString &database,
                                                  const QString &user, const QString &password, bool required,
                                                  bool mars);
    DefaultCredentials defaults() const { return {context_.config.defaultSqlUser, context_.config.defaultSqlPassword}; }
    // Only the first refusal is kept. A refusal never lowers exit code 2, because fail()
    // overwrites unconditionally.
    void refuse(const QString &text)
    {
        if (report_.exitCode == 0) {
            report_.exitCode = 1;
            report_.refusal = text;
        }
    }
    void fail(const QString &text)
    {
        report_.exitCode = 2;
        report_.error = text;
    }
    // Covers the stored passwords read before the page overlaid them, so a password the page
    // replaces is still masked in driver texts.
    QStringList passwords() const
    {
        return {s_.CommonPswd,
                s_.TillPswd,
                s_.LocalPswd,
                page_.edCommonPswd,
                page_.edTillPswd,
                page_.edLocPswd,
                context_.config.defaultSqlPassword,
                storedPasswords_[0],
                storedPasswords_[1],
                storedPasswords_[2]};
    }

    const ApplyRequest &request_;
    AppContext &context_;
    WorkstationSettings &s_;
    ApplyReport report_;
    RegistrationPage page_;
    QStringList printers_;
    ValuePageLists lists_;
    // Captured right after the settings file is read, before seedDefaults or OverlayPage change
    // s_.
    QString storedPasswords_[3];
    // Set by Face::logIn and read through Face::rows, so list lookups run on the connections this
    // run opened.
    std::unique_ptr<OdbcConnection> common_;
    std::unique_ptr<OdbcConnection> login_;
    // The log-in database the page asks for, before connect-DB-host takes the
    // one the common database lists.
    QString wantedLogInDatabase_;
    // Set when the log-in connection reports connected. Only then can an empty warehouse choice be
    // told apart from lists that were never loaded.
    bool warehousesLoaded_ = false;
};

// The connect actions run with this run's own connections; what a console
// would show goes into the report.
class Run::Face : public ConnectFace {
public:
    // Lives on connect()'s stack, so everything it hands out is used only while the connect
    // actions run.
    explicit Face(Run &run) : run_(run) {}

    PageLists &lists() override { return run_.lists_; }
    void clearStatus() override {}
    // For the log-in database the refusal names the database wanted from the page, because
    // connect-DB-host found no matching entry in the common database.
    void refuse(Connection connection, const QString &text) override
    {
        if (connection == Connection::Local) {
            // No local database on the page: nothing to test, nothing refused.
            run_.notTried(QStringLiteral("local"), run_.page_.edLocHost, run_.page_.edLocDBName, text).state =
                ApplyConnection::Skipped;
            return;
        }
        const QString host = connection == Connection::LogIn ? run_.page_.edTillHost : run_.page_.edCommonHost;
        const QString database =
            connection == Connection::LogIn ? run_.wantedLogInDatabase_ : run_.page_.edCommonDBName;
        run_.notTried(connectionName(connection), host, database, text).state = ApplyConnection::Failed;
        run_.refuse(connection == Connection::LogIn
                        ? QStringLiteral("login database: %1 (the common database lists no log-in database %2 on %3)")
                              .arg(text, database, host)
                        : text);
    }
    void failCheck(const SaveCheck &failure) override { run_.refuse(failure.message); }
    // MARS is asked for only on the common connection. The connection is kept by Run; a failure
    // ends the current connect action by throwing NotConnected.
    void logIn(Connection connection, const ConnectionValues &values) override
    {
        std::unique_ptr<OdbcConnection> opened =
            run_.tryConnection(connectionName(connection), values.host, values.database, values.user, values.password,
                               true, connection == Connection::Common);
        if (!opened)
            throw NotConnected();
        if (connection == Connection::Common)
            run_.common_ = std::move(opened);
        else if (connection == Connection::LogIn)
            run_.login_ = std::move(opened);
    }
    void showConnected(Connection connection, const QString &) override
    {
        if (connection == Connection::LogIn)
            run_.warehousesLoaded_ = true;
    }
    void showNotConnected(Connection) override {}
    // The returned lookup holds a plain pointer, not ownership, so it relies on Run keeping
    // common_ or login_ alive.
    LookupRowSource rows(Connection connection) override
    {
        OdbcConnection *opened = connection == Connection::Common ? run_.common_.get() : run_.login_.get();
        return [opened](const QString &sql) { return opened->open(sql); };
    }
    // A list that could not be read completely would be stored as far as it
    // was read (a server category emptied, a connector gone): the run refuses.
    SystemErrorReport systemErrors() override
    {
        return [this](const QString &errorNo, const QString &message, const QString &, const QString &routine) {
            run_.refuse(QStringLiteral("common database: %1 (%2, %3)")
                            .arg(masked(oneLine(message), run_.passwords()), errorNo, routine));
        };
    }
    // Only tests that master can be reached: the connection is dropped at once. Because it is not
    // required, a failure becomes a warning, not a refusal.
    bool logInMaster(const ConnectionValues &values) override
    {
        return run_.tryConnection(QStringLiteral("master"), values.host, values.database, values.user, values.password,
                                  false, false)
            != nullptr;
    }
    void warn(const QString &text) override { run_.report_.warnings.append(oneLine(text)); }
    void showMasterTested() override {}
    void showListsLoaded() override {}

private:
    Run &run_;
};

// Every connector starts as the default code, so a section the page leaves without a connector
// keeps that code.
void Run::machineValues()
{
    // What InitGlobals gives the console: its folder, identity and connectors.
    s_.SystemCode = QStringLiteral("QUORVEX");
    s_.AppFolder = context_.platform.programFolder();
    s_.MACAddress = GetMACAddress();
    s_.SerialNo = GetDiskSerial();
    s_.PCName = GetPCName();
    s_.ProgramVersion = GetProgramVersion();
    const QString connector = QLatin1String(DefaultConnectorCode);
    s_.DefConnector = connector;
    s_.CommonConnector = connector;
    s_.TillConnector = connector;
    s_.LocalConnector = connector;
    s_.SQLFolder = s_.AppFolder + QStringLiteral("SQL/");
}

// Copies only the credentials and the local host from a fresh page into s_. Every other field
// keeps what ReadSettingsFile left.
void Run::seedDefaults()
{
    // With no settings file the console opens on its defaults: the installed
    // SQL log-in in every credential box and "(local)" as the local server.
    const RegistrationPage fresh = NewPage(s_, defaults(), lists_);
    s_.CommonUser = fresh.edCommonUser;
    s_.TillUser = fresh.edTillUser;
    s_.LocalUser = fresh.edLocUser;
    s_.CommonPswd = fresh.edCommonPswd;
    s_.TillPswd = fresh.edTillPswd;
    s_.LocalPswd = fresh.edLocPswd;
    s_.LocalHost = fresh.edLocHost;
}

// Rebuilds the page the way the console opens it. The connector codes come from s_, which already
// carries the page file's overlay.
void Run::openPage(const PageValues &pageFile, bool found, bool registerSsl)
{
    // The console's opening on the record that the page overlays...
    page_ = NewPage(s_, defaults(), lists_);
    OpenStoredSettings(s_, page_);
    SelectStoredEntries(s_, lists_);
    // ... and what its operator chooses to match the page: a connector the
    // page names is chosen from its list (one the list does not offer is not
    // chosen, and Save's check refuses it); otherwise each list keeps the
    // stored one, or with no settings file its first entry.
    const std::tuple<const char *, const char *, const QString &> connectors[] = {
        {"Common", "cmbCmnConnector", s_.CommonConnector},
        {"Till", "cmbQVXConnector", s_.TillConnector},
        {"Local", "cmbLocConnector", s_.LocalConnector}};
    // Each tuple binds a page section and a list control to a reference into s_, so the loop reads
    // the codes as they currently stand.
    for (const auto &[section, control, code] : connectors) {
        PickList &list = lists_.list(control);
        if (pageFile.has(QLatin1String(section), QStringLiteral("Connector")))
            SelectComboItem(code, list, 1);
        else if (found)
            SelectStoredCode(list, code);
    }
    // A serial typed for the card device is typed again; the MAC option needs none.
    if (page_.rbSerialNo)
        page_.edCardDeviceSerialID = s_.CardDeviceID;
    page_.chkRegSSL = registerSsl;
    ReadLists(page_, lists_);
}

// Safe to call twice: the check rows are rebuilt on every call.
bool Run::validate()
{
    const std::optional<SaveCheck> failure = ValidateEntries(page_, s_, defaults());
    report_.checks.clear();
    for (const SaveCheck &check : SaveChecks()) {
        ApplyCheck c;
        c.number = check.number;
        c.name = check.name;
        // Worked example: if check 4 fails, checks 1 to 3 are marked Passed and 4 Failed, while 5
        // onward keep their default result. With no failure, every check is marked Passed.
        if (failure && failure->number == c.number) {
            c.result = ApplyCheck::Failed;
            c.message = failure->message;
        } else if (!failure || c.number < failure->number) {
            c.result = ApplyCheck::Passed;
        }
        report_.checks.push_back(c);
    }
    if (failure) {
        refuse(failure->message);
        return false;
    }
    return true;
}

// Records one report row per attempt, with the elapsed milliseconds only on success. Returns null
// when the connect throws SqlError.
std::unique_ptr<OdbcConnection> Run::tryConnection(const QString &name, const QString &host, const QString &database,
                                                   const QString &user, const QString &password, bool required,
                                                   bool mars)
{
    ApplyConnection c;
    c.name = name;
    c.host = host;
    c.database = database;
    c.required = required;
    SqlConnectParams params;
    params.server = host;
    params.database = database;
    params.user = user;
    params.password = password;
    params.mars = mars;
    params.loginTimeoutSeconds = request_.loginTimeoutSeconds;
    auto connection = std::make_unique<OdbcConnection>(context_.config.odbcDriver);
    QElapsedTimer timer;
    timer.start();
    try {
        connection->connect(params);
        c.milliseconds = timer.elapsed();
        c.state = ApplyConnection::Ok;
    } catch (const SqlError &e) {
        c.state = ApplyConnection::Failed;
        c.message = masked(oneLine(e.text()), passwords());
        if (c.message.isEmpty())
            c.message = QStringLiteral("Unable to connect to the database server.");
        connection.reset();
    }
    params.password.fill(QChar(u' '));
    report_.connections.push_back(c);
    // A required connection refuses the run; an optional one adds a warning with the same text.
    if (c.state == ApplyConnection::Failed) {
        if (required)
            refuse(QStringLiteral("%1 database: %2").arg(name, c.message));
        else
            report_.warnings.append(QStringLiteral("%1 database: %2").arg(name, c.message));
    }
    return connection;
}

// Callers set fields on the returned reference at once, before any other row is added to the
// report.
ApplyConnection &Run::notTried(const QString &name, const QString &host, const QString &database, const QString &why)
{
    ApplyConnection c;
    c.name = name;
    c.host = host;
    c.database = database;
    c.message = why;
    report_.connections.push_back(c);
    return report_.connections.back();
}

void Run::connect()
{
    // The console's three connect actions, in the order of its page.
    Face face(*this);
    wantedLogInDatabase_ = page_.sTillDBName;
    try {
        ConnectCommon(page_, s_, face);
    } catch (const NotConnected &) {
    }
    // Without a common connection neither master nor the log-in database can be looked up, so both
    // are recorded as not tried, and master as not required.
    if (!common_) {
        const QString why = QStringLiteral("the common database did not connect");
        notTried(QStringLiteral("master"), page_.edCommonHost, QStringLiteral("master"), why).required = false;
        notTried(QStringLiteral("login"), page_.edTillHost, wantedLogInDatabase_, why);
    } else {
        try {
            // Other exceptions from connect-DB-host are turned into a masked refusal instead of
            // ending the whole run.
            ConnectDBHost(page_, s_, defaults(), face);
        } catch (const NotConnected &) {
        } catch (const std::exception &e) {
            refuse(QStringLiteral("login database: ") + masked(oneLine(QString::fromUtf8(e.what())), passwords()));
        }
    }
    // Tried whatever happened to the common connection, so the local result is always reported.
    try {
        ConnectLocal(page_, s_, face);
    } catch (const NotConnected &) {
    }
}

// The settings path is set first so that every early return still reports it.
ApplyReport Run::go()
{
    report_.settingsFile = SettingsFilePath(request_.driveC);
    // System Error texts are collected only when the message windows are ApplyMessageWindows. They
    // are cleared so that a write failure below quotes this run's text.
    auto *systemErrors = dynamic_cast<ApplyMessageWindows *>(&context_.messageWindows);
    if (systemErrors)
        systemErrors->texts.clear();

    PageValues page;
    try {
        page = ReadPageFile(request_.pagePath);
    } catch (const PageFileError &e) {
        // A file that could not be read at all is a failure (exit 2). Any other page-file problem
        // is a refusal (exit 1).
        if (e.kind() == PageFileError::Unread)
            fail(e.text());
        else
            refuse(e.text());
        return report_;
    }
    // A value its list does not offer would be stored empty, or the list's
    // first entry kept: a typo in a template must not clear a device's settings.
    if (const QString outside = ValueOutsideItsList(page, printers_); !outside.isEmpty()) {
        refuse(outside);
        return report_;
    }

    machineValues();
    // One writer at a time from the read to the write: a registration that
    // runs meanwhile merges over this one's result, or this one over its.
    std::optional<SettingsFolderLock> lock;
    // The lock lives in the optional until go() returns, so it spans everything from the read to
    // the write.
    try {
        lock.emplace(request_.driveC);
    } catch (const SettingsFileError &e) {
        fail(masked(oneLine(e.text()), passwords()) + QStringLiteral(" Nothing was written."));
        return report_;
    }
    bool found = false;
    try {
        found = ReadSettingsFile(request_.driveC, s_);
    } catch (const SettingsFileError &e) {
        // As on the console: settings that cannot be read are never replaced.
        fail(e.text() + QStringLiteral(" Nothing was written."));
        return report_;
    }
    // Slots 0 to 2 follow the order common, till, local.
    storedPasswords_[0] = s_.CommonPswd;
    storedPasswords_[1] = s_.TillPswd;
    storedPasswords_[2] = s_.LocalPswd;
    if (!found)
        seedDefaults();
    OverlayPage(page, s_);
    FillAttachedSerialDefaults(s_);
    const bool registerSsl = IsYes(page.value(QLatin1String(ConsoleSection), QLatin1String(RegisterSslKey)));
    report_.librariesRequested = registerSsl;
    openPage(page, found, registerSsl);

    if (!validate())
        return report_;

    // After connecting, the lists are read again and the page is checked a second time, because
    // the connect actions can refill or empty those lists.
    if (request_.connect) {
        connect();
        if (report_.exitCode != 0)
            return report_;
        // Save checks the page as the connections left its lists.
        ReadLists(page_, lists_);
        // A server category the common database does not list would be
        // stored empty, as the console's list would show none.
        const QString category = page.value(QStringLiteral("Common"), QStringLiteral("SvrCat"));
        // The refusal is raised only when the common database connected, because only then were
        // the categories loaded.
        if (page_.sCommonConnected && !IsBlank(category) && IsBlank(page_.cmbServerCategory)) {
            QStringList codes;
            const PickList &categories = lists_.list("cmbServerCategory");
            // Each code is the item text before the first '-', with blanks trimmed. Worked
            // example: "01 - Main" gives "01".
            for (int i = 0; i < categories.count(); ++i)
                if (const QString code = TrimBlanks(categories.itemText(i).section(u'-', 0, 0)); !code.isEmpty())
                    codes.append(code);
            refuse(QStringLiteral("Common.SvrCat: \"%1\" is not a server category of the common database; allowed: %2")
                       .arg(oneLine(category.left(80)),
                            codes.isEmpty() ? QStringLiteral("none") : codes.join(QStringLiteral(", "))));
            return report_;
        }
        if (warehousesLoaded_ && !IsBlank(page_.edTillLoginWH) && page_.cmbWH.isEmpty())
            report_.warnings.append(QStringLiteral("warehouse %1 is not a warehouse of company %2: stored empty")
                                        .arg(page_.edTillLoginWH, page_.edCO));
        if (!validate())
            return report_;
    } else {
        report_.warnings.append(QStringLiteral("connections not tested (--no-connect)"));
        // All four connections are recorded as skipped, so the report has the same rows it would
        // have after connecting.
        const std::tuple<const char *, QString, QString> untested[] = {
            {"common", page_.edCommonHost, page_.edCommonDBName},
            {"master", page_.edCommonHost, QStringLiteral("master")},
            {"login", page_.edTillHost, page_.sTillDBName},
            {"local", page_.edLocHost, page_.edLocDBName}};
        for (const auto &[name, host, database] : untested)
            notTried(QLatin1String(name), host, database, QStringLiteral("--no-connect")).state =
                ApplyConnection::Skipped;
    }

    // Every COM mapping is checked before the save, so a refused mapping stops the run before
    // anything is written.
    for (const ComMapping &mapping : request_.comMappings)
        if (const QString why = ComMapRefusal(request_.driveC, mapping); !why.isEmpty()) {
            refuse(QStringLiteral("--map-com %1: %2").arg(mapping.comName, why));
            return report_;
        }

    // Save: the same lines as the console writes, through the same writer,
    // only when they differ from the file on disk.
    const SettingsPage settingsPage = SettingsPageOf(page_);
    // Lines are joined with CRLF, plus one trailing CRLF, and encoded as Windows-1252.
    const QString text = SettingsFileLines(settingsPage, s_).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    bool lossless = false;
    const QByteArray bytes = EncodeWindows1252(text, &lossless);
    QFile existing(report_.settingsFile);
    // The file is left alone only if the encoding lost nothing, a settings file was found, and its
    // bytes match exactly. Otherwise it is written.
    const bool same = lossless && found && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes;
    if (!same) {
        try {
            // A false return is reported with the first System Error text this run collected, or a
            // generic text when none was collected.
            if (!WriteRegistry(request_.driveC, settingsPage, s_)) {
                fail(systemErrors && !systemErrors->texts.isEmpty()
                         ? systemErrors->texts.first()
                         : QStringLiteral("The settings file could not be written."));
                return report_;
            }
        } catch (const SettingsFileError &e) {
            fail(masked(e.text(), passwords()));
            return report_;
        }
        report_.changed = true;
    }

    // Runs only after a successful save. A missing registration callback is treated like any other
    // registration failure and refuses the run.
    if (registerSsl) {
        try {
            if (!request_.registerLibraries)
                throw std::runtime_error("this program cannot register the libraries");
            request_.registerLibraries(s_.AppFolder);
            report_.librariesRegistered = true;
        } catch (const std::exception &e) {
            report_.librariesError = QString::fromUtf8(e.what());
            refuse(QStringLiteral("libraries: ") + report_.librariesError);
        }
    }
    for (const ComMapping &mapping : request_.comMappings) {
        const ComMapResult mapped = MapComPort(request_.driveC, mapping);
        // A refused mapping refuses the run but does not stop the remaining mappings from being
        // tried.
        if (!mapped.refusal.isEmpty()) {
            refuse(QStringLiteral("--map-com %1: %2").arg(mapping.comName, mapped.refusal));
            continue;
        }
        QString line = QStringLiteral("%1 \u2192 %2").arg(mapping.comName, mapping.device);
        if (mapped.unchanged)
            line += QStringLiteral(" (unchanged)");
        else if (!mapped.previousTarget.isEmpty())
            line += QStringLiteral(" (before: %1)").arg(mapped.previousTarget);
        report_.comPorts.append(line);
    }
    return report_;
}

// Falls through to "not tested" for NotTested and for any value the switch does not name.
QString stateText(const ApplyConnection &c)
{
    switch (c.state) {
    case ApplyConnection::Ok:
        return QStringLiteral("ok");
    case ApplyConnection::Failed:
        return QStringLiteral("failed");
    case ApplyConnection::Skipped:
        return QStringLiteral("skipped");
    case ApplyConnection::NotTested:
        break;
    }
    return QStringLiteral("not tested");
}

QString resultText(const ApplyCheck &c)
{
    switch (c.result) {
    case ApplyCheck::Passed:
        return QStringLiteral("passed");
    case ApplyCheck::Failed:
        return QStringLiteral("failed");
    case ApplyCheck::NotReached:
        break;
    }
    return QStringLiteral("not reached");
}

} // namespace

// Collects each System Error as one line, so that go() can quote the first one.
void ApplyMessageWindows::systemError(const QString &errorNo, const QString &message, const QString &,
                                      const QString &routine)
{
    texts.append(QStringLiteral("%1 (%2, %3)").arg(oneLine(message), errorNo, routine));
}

// Any std::exception that escapes the run becomes exit code 2, with the settings path still filled
// in.
ApplyReport RunApply(const ApplyRequest &request, AppContext &context)
{
    try {
        return Run(request, context).go();
    } catch (const std::exception &e) {
        ApplyReport report;
        report.settingsFile = SettingsFilePath(request.driveC);
        report.exitCode = 2;
        report.error = QString::fromUtf8(e.what());
        return report;
    }
}

// With exit code 2 only the error line is printed. Otherwise connection rows and results go to
// out, while failed checks, warnings and a refusal go to errors.
void ApplyReportText(const ApplyReport &report, QString &out, QString &errors)
{
    if (report.exitCode == 2) {
        errors += report.error + u'\n';
        return;
    }
    for (const ApplyCheck &c : report.checks)
        if (c.result == ApplyCheck::Failed)
            errors += QStringLiteral("check %1 (%2): %3\n").arg(c.number).arg(c.name, c.message);
    for (const ApplyConnection &c : report.connections) {
        // The name is padded to six characters, giving for example "login   host=H  database=D  ok
        // 120 ms".
        QString line = QStringLiteral("%1  host=%2  database=%3  %4")
                           .arg(c.name.leftJustified(6), c.host, c.database, stateText(c));
        if (c.state == ApplyConnection::Ok)
            line += QStringLiteral(" %1 ms").arg(c.milliseconds);
        else if (!c.message.isEmpty())
            line += QStringLiteral(": ") + c.message;
        out += line + u'\n';
    }
    for (const QString &w : report.warnings)
        errors += QStringLiteral("warning: ") + w + u'\n';
    if (report.exitCode == 1)
        errors += QStringLiteral("refused: ") + report.refusal + QStringLiteral("; nothing written\n");
    else
        out += (report.changed ? QStringLiteral("written: ") : QStringLiteral("unchanged: ")) + report.settingsFile
            + u'\n';
    for (const QString &port : report.comPorts)
        out += QStringLiteral("com port: ") + port + u'\n';
    if (report.librariesRequested)
        out += report.librariesRegistered ? QStringLiteral("libraries registered\n")
                                          : QStringLiteral("libraries not registered\n");
}

// Optional keys are left out when they are empty: error, refused, messages, comPorts and the
// libraries object.
QByteArray ApplyReportJson(const ApplyReport &report)
{
    QJsonObject root;
    root[QStringLiteral("settingsFile")] = report.settingsFile;
    root[QStringLiteral("exitCode")] = report.exitCode;
    root[QStringLiteral("changed")] = report.changed;
    if (!report.error.isEmpty())
        root[QStringLiteral("error")] = report.error;
    if (!report.refusal.isEmpty())
        root[QStringLiteral("refused")] = report.refusal;
    QJsonArray checks;
    for (const ApplyCheck &c : report.checks) {
        QJsonObject o;
        o[QStringLiteral("number")] = c.number;
        o[QStringLiteral("name")] = c.name;
        o[QStringLiteral("result")] = resultText(c);
        if (!c.message.isEmpty())
            o[QStringLiteral("message")] = c.message;
        checks.append(o);
    }
    root[QStringLiteral("checks")] = checks;
    QJsonArray connections;
    for (const ApplyConnection &c : report.connections) {
        QJsonObject o;
        o[QStringLiteral("name")] = c.name;
        o[QStringLiteral("host")] = c.host;
        o[QStringLiteral("database")] = c.database;
        o[QStringLiteral("required")] = c.required;
        o[QStringLiteral("result")] = stateText(c);
        // milliseconds is written only for connections in the Ok state, because only those were
        // timed.
        if (c.state == ApplyConnection::Ok)
            o[QStringLiteral("milliseconds")] = c.milliseconds;
        if (!c.message.isEmpty())
            o[QStringLiteral("message")] = c.message;
        connections.append(o);
    }
    root[QStringLiteral("connections")] = connections;
    root[QStringLiteral("warnings")] = QJsonArray::fromStringList(report.warnings);
    if (!report.comPorts.isEmpty())
        root[QStringLiteral("comPorts")] = QJsonArray::fromStringList(report.comPorts);
    if (report.librariesRequested) {
        QJsonObject libraries;
        libraries[QStringLiteral("registered")] = report.librariesRegistered;
        if (!report.librariesError.isEmpty())
            libraries[QStringLiteral("error")] = report.librariesError;
        root[QStringLiteral("libraries")] = libraries;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace qmr
