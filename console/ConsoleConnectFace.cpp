#include "console/ConsoleConnectFace.h"

#include "console/ConnStringMemos.h"
#include "console/ConnectionsPage.h"
#include "console/ConsolePages.h"
#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/MessageWindows.h"
#include "db/Sessions.h"
#include "db/SqlClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace qmr {

ConsoleConnectFace::ConsoleConnectFace(AppContext &context, ConsolePages &pages, ConnectionsPage &connections,
                                       StatusBar &statusBar, ConnStringMemos &memos)
    : context_(context), pages_(pages), connections_(connections), statusBar_(statusBar), memos_(memos)
{}

PageLists &ConsoleConnectFace::lists()
{
    return pages_;
}

void ConsoleConnectFace::clearStatus()
{
    ClearStatusPanel(statusBar_, 1);
}

void ConsoleConnectFace::refuse(Connection, const QString &text)
{
    ShowStatusMessage(QStringLiteral("Error"), text, statusBar_, 1);
}

void ConsoleConnectFace::failCheck(const SaveCheck &failure)
{
    pages_.showFailure(failure);
}

void ConsoleConnectFace::logIn(Connection connection, const ConnectionValues &values)
{
    if (!wait_)
        wait_.emplace(QStringLiteral("SQL"));
    try {
        switch (connection) {
        case Connection::Common:
            context_.cData()->ConnectDB_Common();
            break;
        case Connection::LogIn:
            context_.gData()->ConnectDB_QVX(values.connector, values.host, values.database, values.user,
                                            values.password, QStringLiteral("N"));
            break;
        case Connection::Local:
            context_.tData()->ConnectDB_TIL();
            break;
        }
    } catch (...) {
        showConnectionString(connection, values.password);
        // A label that still said "connected" would tell of an earlier session.
        connections_.showNotConnected(connection);
        throw;
    }
    showConnectionString(connection, values.password);
}

void ConsoleConnectFace::showConnectionString(Connection connection, const QString &password)
{
    const WorkstationSettings &s = context_.settings;
    const QString &built = connection == Connection::Common ? s.CommonConnString
        : connection == Connection::LogIn                   ? s.TillConnString
                                                            : s.LocalConnString;
    memos_.set(connection, built, password);
    // The memos follow the password boxes: masked while they are masked.
    memos_.show(connections_.passwordsShown());
}

void ConsoleConnectFace::showConnected(Connection connection, const QString &database)
{
    connections_.showConnected(connection, database);
    if (connection == Connection::Common)
        pages_.showCommonConnected();
    // The labels repaint before the lists are read.
    if (connection == Connection::Common)
        QCoreApplication::processEvents();
}

void ConsoleConnectFace::showNotConnected(Connection connection)
{
    connections_.showNotConnected(connection);
}

LookupRowSource ConsoleConnectFace::rows(Connection connection)
{
    return SessionRows(context_, connection);
}

LookupRowStream ConsoleConnectFace::rowStream(Connection connection)
{
    // The rows are taken on the worker thread that reads them, while the
    // window runs its events and refuses input: nothing of a long result
    // is held beyond the part being read.
    if (connection == Connection::Common) {
        TcData *common = context_.cData();
        return [common](const QString &sql, const LookupRowTaker &row) { common->QuorvexCommon().each(sql, row); };
    }
    return ConnectFace::rowStream(connection);
}

SystemErrorReport ConsoleConnectFace::systemErrors()
{
    return &ShowSystemError;
}

bool ConsoleConnectFace::logInMaster(const ConnectionValues &values)
{
    try {
        context_.mData()->ConnectDB_MST(values.connector, values.host, values.database, values.user, values.password,
                                        QStringLiteral("N"));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void ConsoleConnectFace::warn(const QString &text)
{
    context_.dialogs.messageBox(text);
}

void ConsoleConnectFace::showMasterTested()
{
    connections_.showMasterTried();
}

void ConsoleConnectFace::showListsLoaded()
{
    connections_.showLogInListLoaded();
    QCoreApplication::processEvents();
}

namespace {

// A result as the readers go through it, row by row, on the window thread:
// every few milliseconds the window runs its events (paints, the wait's
// counter; the operator's input stays refused while the action runs), so
// that turning a list of 100,000 rows into entries never freezes it.
class WindowRows : public SqlRows {
public:
    explicit WindowRows(std::unique_ptr<SqlRows> rows) : rows_(std::move(rows)) { slice_.start(); }

    bool next() override
    {
        if (++sinceCheck_ >= RowsBetweenChecks) {
            sinceCheck_ = 0;
            if (slice_.elapsed() >= SliceMs) {
                QCoreApplication::processEvents();
                slice_.restart();
            }
        }
        return rows_->next();
    }
    int columnCount() const override { return rows_->columnCount(); }
    QString columnName(int column) const override { return rows_->columnName(column); }
    QVariant value(int column) const override { return rows_->value(column); }
    QVariant value(const QString &column) const override { return rows_->value(column); }
    bool isNull(int column) const override { return rows_->isNull(column); }
    int rowCountHint() const override { return rows_->rowCountHint(); }
    bool textView(int column, QStringView &text) const override { return rows_->textView(column, text); }
    int columnIndex(const QString &column) const override { return rows_->columnIndex(column); }

private:
    static constexpr int RowsBetweenChecks = 256;
    static constexpr int SliceMs = 15;
    std::unique_ptr<SqlRows> rows_;
    QElapsedTimer slice_;
    int sinceCheck_ = 0;
};

} // namespace

LookupRowSource SessionRows(AppContext &context, Connection connection)
{
    if (connection == Connection::Common) {
        TcData *common = context.cData();
        return [common](const QString &sql) { return std::make_unique<WindowRows>(common->open(sql)); };
    }
    TgData *company = context.gData();
    return [company](const QString &sql) { return std::make_unique<WindowRows>(company->open(sql)); };
}

} // namespace qmr
