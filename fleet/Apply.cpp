#include "fleet/Apply.h"

#include "core/AppContext.h"
#include "core/MessageWindows.h"
#include "core/PickList.h"
#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"
#include "db/ConnectString.h"
#include "db/OdbcClient.h"
#include "fleet/ConsoleChecks.h"
#include "fleet/OpenedPage.h"
#include "fleet/PageFile.h"
#include "lists/SysLoadCommon.h"
#include "lists/SysLoadData.h"
#include "registration/ConsoleReaders.h"
#include "platform/Platform.h"
#include "platform/Windows1252.h"
#include "settings/MachineIdentity.h"
#include "settings/SettingsFile.h"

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

namespace qmr {

namespace {

const QString Yes = QStringLiteral("Y");
const QString Mask = QStringLiteral("****");

bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

bool isYesAnyCase(const QString &flag)
{
    return flag.compare(Yes, Qt::CaseInsensitive) == 0;
}

// A driver or server message may quote a log-in or a connection text: no
// password leaves the program through it. Longer ones first, so that one
// containing another leaves nothing behind.
QString masked(QString text, QStringList passwords)
{
    std::sort(passwords.begin(), passwords.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &p : passwords)
        if (!p.isEmpty())
            text.replace(p, Mask);
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return text.replace(breaks, QStringLiteral(" ")).trimmed();
}

class Run {
public:
    Run(const ApplyRequest &request, AppContext &context) : request_(request), context_(context), s_(context.settings)
    {}
    ApplyReport go();

private:
    void machineValues();
    void seedDefaults(const PageValues &page);
    bool checkPage(ConsoleEntries page);
    void connect();
    std::unique_ptr<OdbcConnection> tryConnection(const QString &name, const QString &host, const QString &database,
                                                  const QString &user, const QString &password, bool required,
                                                  bool mars);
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
    ConsoleEntries page_;
    ConsoleFields fields_;
    QString storedPasswords_[3];
    std::unique_ptr<OdbcConnection> common_;
    std::unique_ptr<OdbcConnection> login_;
    ValueList drivers_;
    ValueList serverCategories_;
    ValueList warehouses_;
    bool listsLoaded_ = false;
    bool warehousesLoaded_ = false;
};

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

void Run::seedDefaults(const PageValues &page)
{
    Q_UNUSED(page);
    // With no settings file the console opens on its defaults: the installed
    // SQL log-in in every credential box and "(local)" as the local server.
    const QString user = context_.config.defaultSqlUser;
    const QString password = context_.config.defaultSqlPassword;
    s_.CommonUser = s_.TillUser = s_.LocalUser = user;
    s_.CommonPswd = s_.TillPswd = s_.LocalPswd = password;
    s_.LocalHost = QStringLiteral("(local)");
}

bool Run::checkPage(ConsoleEntries page)
{
    ConsoleFields fields;
    fields.sTillDBName = page.edCurrTillDBName;
    fields.sAllowDBConnect = fields_.sAllowDBConnect;
    const std::optional<ConsoleCheckFailure> failure =
        RunConsoleChecks(page, fields, s_, context_.config.defaultSqlUser, context_.config.defaultSqlPassword);
    report_.checks.clear();
    const ConsoleCheck *checks = ConsoleChecks();
    for (int i = 0; i < ConsoleCheckCount; ++i) {
        ApplyCheck c;
        c.number = checks[i].number;
        c.name = QLatin1String(checks[i].name);
        if (failure && failure->number == c.number) {
            c.result = ApplyCheck::Failed;
            c.message = failure->message;
        } else if (!failure || c.number < failure->number) {
            c.result = ApplyCheck::Passed;
        }
        report_.checks.push_back(c);
    }
    page_ = page;
    fields_ = fields;
    if (failure) {
        refuse(failure->message);
        return false;
    }
    return true;
}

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
        c.message = masked(e.text(), passwords());
        if (c.message.isEmpty())
            c.message = QStringLiteral("Unable to connect to the database server.");
        connection.reset();
    }
    params.password.fill(QChar(u' '));
    report_.connections.push_back(c);
    if (c.state == ApplyConnection::Failed) {
        if (required)
            refuse(QStringLiteral("%1 database: %2").arg(name, c.message));
        else
            report_.warnings.append(QStringLiteral("%1 database: %2").arg(name, c.message));
    }
    return connection;
}

void Run::connect()
{
    ConsoleEntries &p = page_;
    const auto rowsOf = [](OdbcConnection &connection) {
        return [&connection](const QString &sql) { return connection.open(sql); };
    };
    const auto reportError = [this](const QString &errorNo, const QString &message, const QString &,
                                    const QString &routine) {
        report_.warnings.append(QStringLiteral("%1 (%2, %3)").arg(message.trimmed(), errorNo, routine));
    };

    // Connect-common: the common database, its driver and log-in database
    // lists, the master test, the server categories.
    common_ = tryConnection(QStringLiteral("common"), p.edCommonHost, p.edCommonDBName, p.edCommonUser, p.edCommonPswd,
                            true, true);
    QString loginDatabase;
    if (common_) {
        // The console's own reads: the driver lists, and the log-in database
        // list with the entry of the page's host and name selected.
        PickList *driverLists[] = {&drivers_};
        listsLoaded_ = ReadSQLDrivers(rowsOf(*common_), reportError, driverLists);
        ValueList databases;
        ReadDatabases(rowsOf(*common_), reportError, databases, p.edTillHost, fields_.sTillDBName);
        loginDatabase = ComboColumnText(databases, 1);
        std::unique_ptr<OdbcConnection> master =
            tryConnection(QStringLiteral("master"), p.edCommonHost, QStringLiteral("master"), p.edCommonUser,
                          p.edCommonPswd, false, false);
        if (!master)
            report_.warnings.append(QStringLiteral("Quorvex Server not Registered"));
        slc_LoadComboFrom(rowsOf(*common_), reportError, s_.SystemCode, QStringLiteral("vcSvrCategory"),
                          serverCategories_, QStringLiteral("N"), QString(), QString());
    } else {
        ApplyConnection master;
        master.name = QStringLiteral("master");
        master.host = p.edCommonHost;
        master.database = QStringLiteral("master");
        master.required = false;
        master.message = QStringLiteral("not tested: the common database did not connect");
        report_.connections.push_back(master);
    }

    // Connect-DB-host: the log-in database the common database lists for
    // this host and name, then its warehouses.
    if (!common_) {
        ApplyConnection login;
        login.name = QStringLiteral("login");
        login.host = p.edTillHost;
        login.database = fields_.sTillDBName;
        login.message = QStringLiteral("not tested: the common database did not connect");
        report_.connections.push_back(login);
    } else if (blank(loginDatabase) || blank(p.edTillHost)) {
        ApplyConnection login;
        login.name = QStringLiteral("login");
        login.host = p.edTillHost;
        login.database = fields_.sTillDBName;
        login.state = ApplyConnection::Failed;
        login.message = QStringLiteral("Host Database Details NOT Set");
        report_.connections.push_back(login);
        refuse(QStringLiteral("login database: Host Database Details NOT Set (the common database lists no "
                              "log-in database %1 on %2)")
                   .arg(fields_.sTillDBName, p.edTillHost));
    } else {
        login_ = tryConnection(QStringLiteral("login"), p.edTillHost, loginDatabase, p.edTillUser, p.edTillPswd, true,
                               false);
        if (login_) {
            s_.WorkCO = p.edCO;
            s_.WorkBranch = p.edBranch;
            try {
                sld_LoadComboFrom(rowsOf(*login_), s_, QStringLiteral("SysWH"), warehouses_, QStringLiteral("*BLANK*"),
                                  QString(), QString(), QString());
                warehousesLoaded_ = true;
            } catch (const std::exception &e) {
                refuse(QStringLiteral("login database: ") + masked(QString::fromUtf8(e.what()), passwords()));
            }
        }
    }

    // Connect-local.
    if (blank(p.edLocHost) || blank(p.edLocDBName)) {
        ApplyConnection local;
        local.name = QStringLiteral("local");
        local.host = p.edLocHost;
        local.database = p.edLocDBName;
        local.state = ApplyConnection::Skipped;
        local.message = QStringLiteral("Local Database Details not Entered");
        report_.connections.push_back(local);
    } else {
        tryConnection(QStringLiteral("local"), p.edLocHost, p.edLocDBName, p.edLocUser, p.edLocPswd, true, false);
    }
}

ApplyReport Run::go()
{
    report_.settingsFile = SettingsFilePath(request_.driveC);
    auto *systemErrors = dynamic_cast<ApplyMessageWindows *>(&context_.messageWindows);
    if (systemErrors)
        systemErrors->texts.clear();

    PageValues page;
    try {
        page = ReadPageFile(request_.pagePath);
    } catch (const PageFileError &e) {
        fail(e.text());
        return report_;
    }

    machineValues();
    bool found = false;
    try {
        found = ReadSettingsFile(request_.driveC, s_);
    } catch (const SettingsFileError &e) {
        // As on the console: settings that cannot be read are never replaced.
        fail(e.text() + QStringLiteral(" Nothing was written."));
        return report_;
    }
    storedPasswords_[0] = s_.CommonPswd;
    storedPasswords_[1] = s_.TillPswd;
    storedPasswords_[2] = s_.LocalPswd;
    if (!found)
        seedDefaults(page);

    // Before the common database is connected the console's lists offer
    // their design-time drivers; each shows the page's, else the stored, else
    // the one the console starts with.
    const auto connectorOf = [&](const char *section, const QString &field, const char *initial) {
        if (page.has(QLatin1String(section), QStringLiteral("Connector")) || found)
            return field;
        return QString::fromLatin1(initial);
    };
    OverlayPage(page, s_);
    const ConnectorChoice beforeConnect{connectorOf("Common", s_.CommonConnector, "MSOLEDBSQL"),
                                        connectorOf("Till", s_.TillConnector, NoConnectorCode),
                                        connectorOf("Local", s_.LocalConnector, NoConnectorCode)};
    // The console's fallbacks for empty line settings, for a device the page
    // leaves attached. The console applies them to every stored file, so that
    // its second Save writes them for a device it never attached; here they
    // apply where they choose a list entry, and a page applied twice changes
    // nothing the second time.
    const auto fallback = [](QString &field, const char *value) {
        if (field.isEmpty())
            field = QString::fromLatin1(value);
    };
    if (isYesAnyCase(s_.PoleAttached)) {
        fallback(s_.PoleBaudRate, "9600");
        fallback(s_.PoleByteSize, "8");
        fallback(s_.PoleStopBits, "ONESTOPBIT");
        fallback(s_.PoleParity, "None");
    }
    if (isYesAnyCase(s_.ScaleAttached)) {
        fallback(s_.ScaleBaudRate, "9600");
        fallback(s_.ScaleDataBits, "8");
        fallback(s_.ScaleStopBits, "1");
        fallback(s_.ScaleParity, "None");
        fallback(s_.ScaleMachine, "Others");
    }
    const bool registerSsl = page.value(QLatin1String(ConsoleSection), QLatin1String(RegisterSslKey)) == Yes;
    report_.librariesRequested = registerSsl;
    fields_.sAllowDBConnect = s_.TillAllowDBConnect;
    ConsoleEntries opened = OpenedPage(s_, beforeConnect, context_.platform.installedPrinters(), registerSsl);

    if (!checkPage(opened))
        return report_;

    if (request_.connect) {
        connect();
        if (report_.exitCode != 0)
            return report_;
        // After connect-common the lists hold what the common database
        // offers: each driver list reselects its stored code, the server
        // category its code; connect-DB-host fills the warehouses.
        if (listsLoaded_) {
            const auto reselect = [this](const QString &code) {
                return blank(code) ? drivers_.itemText(0) : ChosenEntry(drivers_, code, 1);
            };
            opened.cmbCmnConnector = reselect(StoredConnectorCode(opened.cmbCmnConnector));
            opened.cmbQVXConnector = reselect(s_.TillConnector);
            opened.cmbLocConnector = reselect(s_.LocalConnector);
        }
        opened.cmbServerCategory = ChosenEntryIfSet(serverCategories_, s_.CommonSvrCat, 1);
        if (warehousesLoaded_) {
            opened.cmbWH = ChosenEntryIfSet(warehouses_, opened.edTillLoginWH, 1);
            if (!blank(opened.edTillLoginWH) && opened.cmbWH.isEmpty())
                report_.warnings.append(QStringLiteral("warehouse %1 is not a warehouse of company %2: stored empty")
                                            .arg(opened.edTillLoginWH, opened.edCO));
        }
        // Save checks the page as the connections left it.
        if (!checkPage(opened))
            return report_;
    } else {
        report_.warnings.append(QStringLiteral("connections not tested (--no-connect)"));
        for (const char *name : {"common", "master", "login", "local"}) {
            ApplyConnection c;
            c.name = QLatin1String(name);
            c.state = ApplyConnection::Skipped;
            c.message = QStringLiteral("--no-connect");
            report_.connections.push_back(c);
        }
    }

    // Save: the same lines as the console writes, through the same writer,
    // only when they differ from the file on disk.
    const SettingsPage settingsPage = SettingsPageOf(page_, fields_);
    const QString text = SettingsFileLines(settingsPage, s_).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    bool lossless = false;
    const QByteArray bytes = EncodeWindows1252(text, &lossless);
    QFile existing(report_.settingsFile);
    const bool same = lossless && found && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes;
    if (!same) {
        try {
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
    return report_;
}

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

void ApplyMessageWindows::systemError(const QString &errorNo, const QString &message, const QString &,
                                      const QString &routine)
{
    texts.append(QStringLiteral("%1 (%2, %3)").arg(message.trimmed(), errorNo, routine));
}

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
    if (report.librariesRequested)
        out += report.librariesRegistered ? QStringLiteral("libraries registered\n")
                                          : QStringLiteral("libraries not registered\n");
}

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
        if (c.state == ApplyConnection::Ok)
            o[QStringLiteral("milliseconds")] = c.milliseconds;
        if (!c.message.isEmpty())
            o[QStringLiteral("message")] = c.message;
        connections.append(o);
    }
    root[QStringLiteral("connections")] = connections;
    root[QStringLiteral("warnings")] = QJsonArray::fromStringList(report.warnings);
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
