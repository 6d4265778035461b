#include "db/Sessions.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/MessageWindows.h"
#include "db/ConnectString.h"
#include "db/ErrorLog.h"

#include <functional>
#include <optional>

namespace qmr {

namespace {

enum class ConnectText { Quorvex, Common, Till };

QString connectFailure(ConnectText kind, const char *module, const QString &database, const QString &reason)
{
    // One-pass substitution: a "%1" inside a database name or driver message stays as it is.
    switch (kind) {
    case ConnectText::Common:
        return QStringLiteral("%1.CommonConnect - Failed to connect to database [%2]. Reason: %3")
            .arg(QLatin1String(module), database, reason);
    case ConnectText::Till:
        return QStringLiteral("%1.ConnectDB_TIL - Failed to connect to database [%2].\r: %3")
            .arg(QLatin1String(module), database, reason);
    case ConnectText::Quorvex:
        break;
    }
    return QStringLiteral("%1.QuorvexConnect - Failed to connect to database [%2]. Reason: %3")
        .arg(QLatin1String(module), database, reason);
}

// Connect steps 1, 3 to 6 of every connect operation (the string copy of step 2
// is the caller's, made before this runs).
bool connectSession(DbSession &session, ConnectText kind, const char *module, const QString &host,
                    const QString &database, const QString &user, const QString &password)
{
    session.close();
    try {
        session.connect(host, database, user, password);
    } catch (const SqlError &error) {
        throw SqlError(connectFailure(kind, module, database, error.text()), error.records());
    }
    return session.isConnected();
}

QStringList &memo(AppContext &context, int xMemoNo)
{
    return xMemoNo == 1 ? context.SQLMemo1 : context.SQLMemo2;
}

// Takes the buffer's batch (emptying the buffer) and runs it, in a transaction
// when asked. A client error from the statement or the commit is caught: the
// transaction is rolled back, the batch logged, and its text returned. An error
// writing the log leaves as FileError; one starting the transaction as SqlError.
std::optional<QString> runBatch(DbSession &session, QStringList &buffer, bool transaction,
                                const QString &logPath)
{
    const QString text = buffer.join(QStringLiteral("\r\n"));
    buffer.clear();
    if (transaction)
        session.startTransaction();
    try {
        session.execute(text);
        if (transaction)
            session.commit();
        return std::nullopt;
    } catch (const SqlError &error) {
        if (transaction && session.inTransaction()) {
            try {
                session.rollback();
            } catch (const SqlError &) {
                // The link is gone with its transaction; the batch's own error is what counts.
            }
        }
        WriteSqlErrorLog(logPath, BatchLines(text));
        return error.text();
    }
}

QString sqlErrorBoxText(const QString &reason)
{
    return QStringLiteral("SQL Error\r") + reason;
}

// How one module's *_ExecSQL runs a buffer; every one of them is execBuffer
// with its own rules.
struct ExecRules {
    QString logPath = {}; // where a failed batch is logged
    bool transaction = true; // the batch runs in one transaction
    bool clearErrorMessage = false; // ErrorMessage is cleared first
    bool runEmpty = false; // an empty buffer is sent too, as the empty text
    bool errorBox = false; // a failure shows "SQL Error" and the reason in a message box
    std::function<bool()> ready = {}; // run before a batch is sent; false: nothing is sent, the call fails
    std::function<void(const QString &)> failed = {}; // told the failure's text
};

bool execBuffer(AppContext &context, DbSession &session, QStringList &buffer, const ExecRules &rules)
{
    if (rules.clearErrorMessage)
        context.settings.ErrorMessage.clear();
    if (buffer.isEmpty() && !rules.runEmpty)
        return true;
    if (rules.ready && !rules.ready())
        return false;
    const std::optional<QString> failure = runBatch(session, buffer, rules.transaction, rules.logPath);
    if (failure && rules.errorBox)
        context.dialogs.messageBox(sqlErrorBoxText(*failure));
    if (failure && rules.failed)
        rules.failed(*failure);
    return !failure;
}

void attachPolicy(DbSession &session, ConnectionLostHandler handler)
{
    session.localFailover = true;
    session.connectionLost = std::move(handler);
}

} // namespace

// ---------------------------------------------------------------- TcfgData

TcfgData::TcfgData(AppContext &context)
    : context_(context), controlDB_(QStringLiteral("ControlDB")), configDB_(QStringLiteral("ConfigDB"))
{
    attachPolicy(controlDB_, [this](LossCause c, RetryMode p) { return ControlDBConnectionLost(c, p); });
    attachPolicy(configDB_, [this](LossCause c, RetryMode p) { return ConfigDBConnectionLost(c, p); });
}

TcfgData::~TcfgData() = default;

bool TcfgData::ConnectDB_CON(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                             const QString &xUser, const QString &xPswd, const QString &xAzure)
{
    Q_UNUSED(xDBConnector);
    Q_UNUSED(xAzure);
    return connectSession(controlDB_, ConnectText::Quorvex, ModuleCFG, xHost, xDBase, xUser, xPswd);
}

bool TcfgData::ConnectDB_CFG(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                             const QString &xUser, const QString &xPswd, const QString &xAzure)
{
    Q_UNUSED(xDBConnector);
    Q_UNUSED(xAzure);
    return connectSession(configDB_, ConnectText::Quorvex, ModuleCFG, xHost, xDBase, xUser, xPswd);
}

bool TcfgData::con_ExecSQL(int xMemoNo)
{
    return execBuffer(
        context_, controlDB_, memo(context_, xMemoNo),
        {.logPath = SqlErrorLogPath(context_.settings.AppFolder, QStringLiteral("SQL\\SQLError-Config.TXT"))});
}

bool TcfgData::cfg_ExecSQL(int xMemoNo)
{
    return execBuffer(
        context_, configDB_, memo(context_, xMemoNo),
        {.logPath = SqlErrorLogPath(context_.settings.AppFolder, QStringLiteral("SQL\\SQLError-Config.TXT"))});
}

RetryMode TcfgData::ControlDBConnectionLost(LossCause cause, RetryMode proposed)
{
    return StandardConnectionLostPolicy(cause, proposed);
}

RetryMode TcfgData::ConfigDBConnectionLost(LossCause cause, RetryMode proposed)
{
    return StandardConnectionLostPolicy(cause, proposed);
}

// ---------------------------------------------------------------- TcData

TcData::TcData(AppContext &context) : context_(context), quorvexCommon_(QStringLiteral("QuorvexCommon"))
{
    quorvexCommon_.multipleActiveResultSets = true;
    attachPolicy(quorvexCommon_, [this](LossCause c, RetryMode p) { return QuorvexCommonConnectionLost(c, p); });
}

TcData::~TcData() = default;

bool TcData::ConnectDB_Common()
{
    WorkstationSettings &s = context_.settings;
    s.CommonConnString = BuildConnectString(s.CommonHost, s.CommonDBName, s.CommonUser, s.CommonPswd,
                                            s.CommonConnector, s.CommonOnAzure);
    return connectSession(quorvexCommon_, ConnectText::Common, ModuleCMN, s.CommonHost, s.CommonDBName,
                          s.CommonUser, s.CommonPswd);
}

void TcData::CloseDB_Common()
{
    quorvexCommon_.close();
}

void TcData::Close_Query_Common()
{
    // Result sets are read in full when they open and belong to their callers,
    // so the module holds no open query to close.
}

bool TcData::cmn_ExecSQL()
{
    // No empty-buffer test here: the empty text is sent like any batch.
    return execBuffer(
        context_, quorvexCommon_, context_.SQLMemo1,
        {.logPath = SqlErrorLogPath(context_.settings.AppFolder, QStringLiteral("CMNSQLError.TXT")), .runEmpty = true});
}

RetryMode TcData::QuorvexCommonConnectionLost(LossCause cause, RetryMode proposed)
{
    return StandardConnectionLostPolicy(cause, proposed);
}

std::unique_ptr<SqlRows> TcData::open(const QString &sql)
{
    return quorvexCommon_.open(sql);
}

bool TcData::isConnected() const
{
    return quorvexCommon_.isConnected();
}

// ---------------------------------------------------------------- TgData

TgData::TgData(AppContext &context)
    : context_(context), quorvex_(QStringLiteral("Quorvex")), remoteDB_(QStringLiteral("RemoteDB"))
{
    // Company sessions: no failover, no automatic commit. Only RemoteDB has its
    // handler attached; with failover off neither is consulted.
    quorvex_.localFailover = false;
    quorvex_.autoCommit = false;
    remoteDB_.localFailover = false;
    remoteDB_.autoCommit = false;
    remoteDB_.connectionLost = [this](LossCause c, RetryMode p) { return RemoteDBConnectionLost(c, p); };
}

TgData::~TgData() = default;

bool TgData::ConnectDB_QVX(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                           const QString &xUser, const QString &xPswd, const QString &xAzure)
{
    quorvex_.close();
    context_.settings.TillConnString = BuildConnectString(xHost, xDBase, xUser, xPswd, xDBConnector, xAzure);
    return connectSession(quorvex_, ConnectText::Quorvex, ModuleQVX, xHost, xDBase, xUser, xPswd);
}

bool TgData::ConnectDB_Remote(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                              const QString &xUser, const QString &xPswd, const QString &xAzure)
{
    Q_UNUSED(xDBConnector);
    Q_UNUSED(xAzure);
    return connectSession(remoteDB_, ConnectText::Quorvex, ModuleQVX, xHost, xDBase, xUser, xPswd);
}

void TgData::CloseDB_QVX()
{
    quorvex_.close();
}

void TgData::Disconnect_QVX()
{
    quorvex_.close();
}

void TgData::Close_Query_QVX()
{
    // Result sets are read in full when they open and belong to their callers.
}

void TgData::CloseDB_Remote()
{
    remoteDB_.close();
}

void TgData::Close_Query_Remote()
{
    // Result sets are read in full when they open and belong to their callers.
}

QString TgData::QVX_GetSPID()
{
    try {
        std::unique_ptr<SqlRows> rows = quorvex_.open(QStringLiteral("SELECT @@SPID AS SPID"));
        if (!rows->next())
            return QString();
        return rows->value(QStringLiteral("SPID")).toString();
    } catch (const SqlError &error) {
        ShowSystemError(QStringLiteral("999999"), QStringLiteral("SQL Error on Table: SPID :-\r") + error.text(),
                        QLatin1String(QueryModuleName), QStringLiteral("QVX_GetSPID"));
        throw;
    }
}

bool TgData::qvx_ExecSQL(int xMemoNo)
{
    return execBuffer(
        context_, quorvex_, memo(context_, xMemoNo),
        {.logPath = SqlErrorLogPath(context_.settings.AppFolder, QStringLiteral("SQL\\SQLError-Quorvex.TXT")),
         .clearErrorMessage = true,
         .errorBox = true});
}

bool TgData::qvx_ExecSQL_NoTrans(int xMemoNo)
{
    return execBuffer(
        context_, quorvex_, memo(context_, xMemoNo),
        {.logPath = SqlErrorLogPath(context_.settings.AppFolder, QStringLiteral("SQL\\SQLError-Quorvex.TXT")),
         .transaction = false,
         .clearErrorMessage = true,
         .errorBox = true});
}

bool TgData::rem_ExecSQL(int xMemoNo)
{
    return execBuffer(
        context_, remoteDB_, memo(context_, xMemoNo),
        {.logPath = SqlErrorLogPath(context_.settings.AppFolder, QStringLiteral("SQL\\SQLError-RemoteDB.TXT")),
         .clearErrorMessage = true,
         .errorBox = true});
}

RetryMode TgData::QuorvexConnectionLost(LossCause cause, RetryMode proposed)
{
    return StandardConnectionLostPolicy(cause, proposed);
}

RetryMode TgData::RemoteDBConnectionLost(LossCause cause, RetryMode proposed)
{
    return StandardConnectionLostPolicy(cause, proposed);
}

std::unique_ptr<SqlRows> TgData::open(const QString &sql)
{
    return quorvex_.open(sql);
}

bool TgData::isConnected() const
{
    return quorvex_.isConnected();
}

// ---------------------------------------------------------------- TmData

TmData::TmData(AppContext &context) : context_(context), masterDB_(QStringLiteral("MasterDB"))
{
    attachPolicy(masterDB_, [this](LossCause c, RetryMode p) { return MasterDBConnectionLost(c, p); });
}

TmData::~TmData() = default;

bool TmData::ConnectDB_MST(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                           const QString &xUser, const QString &xPswd, const QString &xAzure)
{
    Q_UNUSED(xDBConnector);
    Q_UNUSED(xAzure);
    return connectSession(masterDB_, ConnectText::Quorvex, ModuleMST, xHost, xDBase, xUser, xPswd);
}

void TmData::Disconnect_MST()
{
    masterDB_.close();
}

bool TmData::mst_ExecSQL()
{
    return execBuffer(context_, masterDB_, context_.SQLMemo1,
                      {.logPath = SqlErrorLogPath(context_.settings.AppFolder, QStringLiteral("MasterDBError.TXT")),
                       .clearErrorMessage = true});
}

RetryMode TmData::MasterDBConnectionLost(LossCause cause, RetryMode proposed)
{
    return StandardConnectionLostPolicy(cause, proposed);
}

bool TmData::isConnected() const
{
    return masterDB_.isConnected();
}

// ---------------------------------------------------------------- TtData

TtData::TtData(AppContext &context) : context_(context), quorvexTILL_(QStringLiteral("QuorvexTILL"))
{
    attachPolicy(quorvexTILL_, [this](LossCause c, RetryMode p) { return QuorvexTILLConnectionLost(c, p); });
    quorvexTILL_.afterConnect = [this] { QuorvexTILLAfterConnect(); };
}

TtData::~TtData() = default;

bool TtData::ConnectDB_TIL()
{
    WorkstationSettings &s = context_.settings;
    quorvexTILL_.close();
    s.LocalConnString = BuildConnectString(s.LocalHost, s.LocalDBName, s.LocalUser, s.LocalPswd,
                                           s.DefConnector, s.LocalOnAzure);
    return connectSession(quorvexTILL_, ConnectText::Till, ModuleTIL, s.LocalHost, s.LocalDBName,
                          s.LocalUser, s.LocalPswd);
}

void TtData::Disconnect_TIL()
{
    quorvexTILL_.close();
}

void TtData::Close_Query_TIL()
{
    // Result sets are read in full when they open and belong to their callers.
}

void TtData::CloseDB_TIL()
{
    if (!quorvexTILL_.isConnected())
        return;
    Close_Query_TIL();
    quorvexTILL_.close();
}

bool TtData::til_ExecSQL(int xMemoNo)
{
    WorkstationSettings &s = context_.settings;
    // The till session reconnects on demand; the failure texts go to ErrorMessage.
    const auto ready = [this, &s] {
        if (quorvexTILL_.isConnected() || ConnectDB_TIL())
            return true;
        s.ErrorMessage = QLatin1String(ModuleTIL) + QStringLiteral(".til_ExecSQL - Not connected to the TILL database.");
        return false;
    };
    const auto failed = [&s](const QString &reason) {
        s.ErrorMessage = QLatin1String(QueryModuleName)
            + QStringLiteral(".til_ExecSQL - Error Executing SQL Command. Reason: ") + reason;
    };
    return execBuffer(context_, quorvexTILL_, memo(context_, xMemoNo),
                      {.logPath = SqlErrorLogPath(s.SQLFolder, QStringLiteral("SQLError-TILL.log")),
                       .clearErrorMessage = true,
                       .ready = ready,
                       .failed = failed});
}

void TtData::QuorvexTILLAfterConnect()
{
    if (OnConnectionResult)
        OnConnectionResult(*this);
}

RetryMode TtData::QuorvexTILLConnectionLost(LossCause cause, RetryMode proposed)
{
    return StandardConnectionLostPolicy(cause, proposed);
}

bool TtData::isConnected() const
{
    return quorvexTILL_.isConnected();
}

} // namespace qmr
