#pragma once
// The session modules: one process-wide instance each, each owning its SQL
// Server connections, with the operations that connect, close and run SQL
// batches on them. Created once at start-up, in the order TcfgData, TcData,
// TgData, TmData, TtData; no connection opens before a connect operation runs.

#include "db/DbSession.h"
#include "db/SqlClient.h"

#include <QString>
#include <functional>
#include <memory>

namespace qmr {

class AppContext;

// Module names that connect failures and executor texts carry.
inline constexpr const char *ModuleQVX = "DataUQVX";
inline constexpr const char *ModuleMST = "DataUMST";
inline constexpr const char *ModuleCFG = "DataUCFG";
inline constexpr const char *ModuleCMN = "DataUCMN";
inline constexpr const char *ModuleTIL = "DataUTIL";

// Control and configuration sessions (never opened by the console).
class TcfgData {
public:
    explicit TcfgData(AppContext &context);
    ~TcfgData();

    bool ConnectDB_CON(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                       const QString &xUser, const QString &xPswd, const QString &xAzure);
    bool ConnectDB_CFG(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                       const QString &xUser, const QString &xPswd, const QString &xAzure);
    bool con_ExecSQL(int xMemoNo);
    bool cfg_ExecSQL(int xMemoNo);
    RetryMode ControlDBConnectionLost(LossCause cause, RetryMode proposed);
    RetryMode ConfigDBConnectionLost(LossCause cause, RetryMode proposed);

    DbSession &ControlDB() { return controlDB_; }
    DbSession &ConfigDB() { return configDB_; }

private:
    AppContext &context_;
    DbSession controlDB_;
    DbSession configDB_;
};

// The common session (QuorvexCommon).
class TcData {
public:
    explicit TcData(AppContext &context);
    ~TcData();

    // Connects with CommonHost, CommonDBName, CommonUser and CommonPswd; keeps
    // the attempted string in CommonConnString. Throws SqlError on failure.
    bool ConnectDB_Common();
    void CloseDB_Common();
    void Close_Query_Common();
    // Runs SQLMemo1 in one transaction (an empty buffer runs the empty text).
    bool cmn_ExecSQL();
    RetryMode QuorvexCommonConnectionLost(LossCause cause, RetryMode proposed);

    // A statement's rows on the common connection, under the connection-lost
    // policy. Throws SqlError.
    std::unique_ptr<SqlRows> open(const QString &sql);
    bool isConnected() const;
    DbSession &QuorvexCommon() { return quorvexCommon_; }

private:
    AppContext &context_;
    DbSession quorvexCommon_;
};

// The company log-in session (Quorvex) and the remote company session (RemoteDB).
class TgData {
public:
    explicit TgData(AppContext &context);
    ~TgData();

    // Keeps the attempted string in TillConnString. Throws SqlError on failure.
    bool ConnectDB_QVX(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                       const QString &xUser, const QString &xPswd, const QString &xAzure);
    bool ConnectDB_Remote(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                          const QString &xUser, const QString &xPswd, const QString &xAzure);
    void CloseDB_QVX();
    void Disconnect_QVX();
    void Close_Query_QVX();
    void CloseDB_Remote();
    void Close_Query_Remote();
    // The server process number of the company session; a failure is shown in
    // the System Error window and then raised.
    QString QVX_GetSPID();
    bool qvx_ExecSQL(int xMemoNo);
    bool qvx_ExecSQL_NoTrans(int xMemoNo);
    bool rem_ExecSQL(int xMemoNo);
    RetryMode QuorvexConnectionLost(LossCause cause, RetryMode proposed);
    RetryMode RemoteDBConnectionLost(LossCause cause, RetryMode proposed);

    // A statement's rows on the company connection (a lost link is an error at
    // once: local failover is off here). Throws SqlError.
    std::unique_ptr<SqlRows> open(const QString &sql);
    bool isConnected() const;
    DbSession &Quorvex() { return quorvex_; }
    DbSession &RemoteDB() { return remoteDB_; }

private:
    AppContext &context_;
    DbSession quorvex_;
    DbSession remoteDB_;
};

// The master database of the common server (MasterDB).
class TmData {
public:
    explicit TmData(AppContext &context);
    ~TmData();

    bool ConnectDB_MST(const QString &xDBConnector, const QString &xHost, const QString &xDBase,
                       const QString &xUser, const QString &xPswd, const QString &xAzure);
    void Disconnect_MST();
    bool mst_ExecSQL();
    RetryMode MasterDBConnectionLost(LossCause cause, RetryMode proposed);

    bool isConnected() const;
    DbSession &MasterDB() { return masterDB_; }

private:
    AppContext &context_;
    DbSession masterDB_;
};

// The local till session (QuorvexTILL).
class TtData {
public:
    explicit TtData(AppContext &context);
    ~TtData();

    // Connects with LocalHost, LocalDBName, LocalUser and LocalPswd; keeps the
    // attempted string in LocalConnString. Throws SqlError on failure.
    bool ConnectDB_TIL();
    void Disconnect_TIL();
    void Close_Query_TIL();
    void CloseDB_TIL();
    bool til_ExecSQL(int xMemoNo);
    // Runs each time QuorvexTILL has connected.
    void QuorvexTILLAfterConnect();
    RetryMode QuorvexTILLConnectionLost(LossCause cause, RetryMode proposed);

    // Told each time QuorvexTILL has connected, with this module as sender.
    std::function<void(TtData &sender)> OnConnectionResult;

    bool isConnected() const;
    DbSession &QuorvexTILL() { return quorvexTILL_; }

private:
    AppContext &context_;
    DbSession quorvexTILL_;
};

} // namespace qmr
