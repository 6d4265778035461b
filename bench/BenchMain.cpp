// qmr-bench: every costly path of the console measured side by side with its
// bare baseline in the same run (see Harness.h). The database figures run
// against sandbox servers started here; the start-up figure runs two small
// programs as child processes.

#include "BareOdbc.h"
#include "Harness.h"
#include "SandboxFigures.h"
#include "StallFigures.h"

#include "app/ComboPickList.h"
#include "app/TfrmCMN990.h"
#include "console/ConsoleConnectFace.h"
#include "console/TfrmQMR000.h"
#include "support/ConsoleAccess.h"
#include "core/AppContext.h"
#include "core/MessageWindows.h"
#include "db/OdbcClient.h"
#include "core/WorkstationSettings.h"
#include "lists/SysLoadCommon.h"
#include "platform/LocalConfig.h"
#include "settings/SettingsFile.h"
#include "support/OperatorLogIn.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qmr;
using namespace qmr::bench;
using qmr::test::QueueOperatorLogIn;
using qmr::test::SandboxServer;
using qmr::test::TestContext;

namespace {

// The statements the console sends while connecting to the common database,
// as the bare program sends them.
const QString DriversSql = QStringLiteral("SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers WITH (NOLOCK) "
                                          " ORDER BY [SQLDriver]");
const QString DatabasesSql = QStringLiteral("SELECT [DisplayName], [DBDbase], [DefCO], [DefBranch], [DBHost] "
                                            " FROM vcSettings WITH (NOLOCK) ORDER BY [DisplaySeq]");
const QString CategoriesSql = QStringLiteral("SELECT [SvrCatCode], [SvrCatDesc] FROM vcSvrCategory WITH (NOLOCK) "
                                             "WHERE [Suite] = 'QUORVEX' ORDER BY [SvrCatCode] ");
const QString RowsSql = QStringLiteral("SELECT [Code], [Description] FROM BenchRows WITH (NOLOCK) ORDER BY [Code]");
// The record lookup when a log-in database is chosen, and the warehouse list
// that connect-DB-host loads from the company database (company 01, branch HO).
const QString MachineInfoSql = QStringLiteral("SELECT * FROM vcSettings WITH (NOLOCK)\r\n WHERE [Suite] = 'QUORVEX'\r\n"
                                              "   AND [DBDBase] = 'QVXCompany01'");
const QString WarehousesSql = QStringLiteral("SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK) WHERE [CO] = '01'"
                                             "   AND [Branch] = 'HO' ORDER BY [WH]");
// The warehouses the demo company database ships for company 01, branch HO.
constexpr int DemoHeadOfficeWarehouses = 3;

std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// Adds `rows` rows to the lists the console loads and a two-column table.
void seed(SandboxServer &server, int rows)
{
    const QString n = QString::number(rows);
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
        + n + QStringLiteral(") ");
    require(server.execSqlite(QStringLiteral("QVXCommon"),
                              QStringLiteral("INSERT INTO vcSysSQLDrivers (SQLDriver, Description) ") + numbers
                                  + QStringLiteral("SELECT printf('DRV%05d', i), printf('Bench driver number %05d "
                                                   "for the list', i) FROM n;")),
            "seeding drivers");
    require(server.execSqlite(
                QStringLiteral("QVXCommon"),
                QStringLiteral("INSERT INTO vcSettings (Suite, DisplayName, DBType, SvrCatCode, DisplaySeq, DBDbase, "
                               "DefCO, DefBranch, DBHost, DBConnector, DBUser, DBPswd) ")
                    + numbers
                    + QStringLiteral("SELECT 'QUORVEX', printf('Bench Company %05d', i), 'LIVE', 'PRD', i + 10, "
                                     "printf('QVXBench%05d', i), '01', 'HO', '127.0.0.1,1', 'SQLOLEDB.1', 'u', 'p' "
                                     "FROM n;")),
            "seeding log-in databases");
    require(server.execSqlite(QStringLiteral("QVXCommon"),
                              QStringLiteral("INSERT INTO vcSvrCategory (Suite, SvrCatCode, SvrCatDesc) ") + numbers
                                  + QStringLiteral("SELECT 'QUORVEX', printf('C%05d', i), printf('Bench server "
                                                   "category %05d', i) FROM n;")),
            "seeding categories");
    require(server.execSqlite(QStringLiteral("QVXCommon"),
                              QStringLiteral("CREATE TABLE BenchRows (Code NVARCHAR(30) COLLATE NOCASE, "
                                             "Description NVARCHAR(80) COLLATE NOCASE); "
                                             "INSERT INTO BenchRows (Code, Description) ")
                                  + numbers
                                  + QStringLiteral("SELECT printf('CODE%05d', i), printf('Description of entry "
                                                   "%05d for the bench list', i) FROM n;")),
            "seeding rows");
}

// Adds `rows` warehouses of company 01, branch HO to the demo company database.
void seedWarehouses(SandboxServer &server, int rows)
{
    require(server.execSqlite(
                QStringLiteral("QVXCompany01"),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
                    + QString::number(rows)
                    + QStringLiteral(") INSERT INTO SYSWH (CO, Branch, WH, WHName, WHStatus) SELECT '01', 'HO', "
                                     "printf('%05d', i), printf('Bench warehouse number %05d', i), 'A' FROM n;")),
            "seeding warehouses");
}

SqlConnectParams paramsFor(const SandboxServer &server, const QString &database, bool mars)
{
    SqlConnectParams p;
    p.server = server.server();
    p.database = database;
    p.user = SandboxServer::demoUser();
    p.password = SandboxServer::demoPassword();
    p.mars = mars;
    return p;
}

// The console opened past the log-in gate, its common group pointed at a sandbox.
class Console {
public:
    Console(const SandboxServer &server, const QString &driveC)
    {
        test_.platform.driveC = driveC;
        test_.platform.programDir = driveC + QStringLiteral("/prog/");
        test_.platform.adapters = {{0, true, true, QByteArray::fromHex("001A2B3C4D5E")}};
        test_.context().config.defaultSqlUser = QStringLiteral("sa");
        test_.context().config.defaultSqlPassword = QStringLiteral("x");
        window = std::make_unique<TfrmQMR000>(test_.context());
        QueueOperatorLogIn(test_.dialogs);
        window->FormShow();
        require(!window->closed(), "log-in refused");
        const auto set = [this](const char *name, const QString &text) {
            auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(name));
            require(edit, name);
            edit->setText(text);
        };
        set("edCommonHost", server.server());
        set("edCommonDBName", QStringLiteral("QVXCommon"));
        set("edCommonUser", SandboxServer::demoUser());
        set("edCommonPswd", SandboxServer::demoPassword());
    }
    ~Console() { window.reset(); }
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    void connectCommon()
    {
        window->ConnectCommon();
        require(TfrmQMR000::TestAccess::commonConnected(*window) && test_.dialogs.messageBoxes.isEmpty()
                    && test_.dialogs.errorBoxes.isEmpty() && test_.dialogs.windows.size() == 1,
                "connect-common did not complete cleanly");
    }
    QString driver() { return test_.context().config.odbcDriver; }
    AppContext &context() { return test_.context(); }
    WorkstationSettings &settings() { return test_.context().settings; }

    template <typename T> T *child(const char *name)
    {
        T *widget = window->findChild<T *>(QString::fromLatin1(name));
        require(widget, name);
        return widget;
    }
    QString text(const char *name) { return child<QLineEdit>(name)->text(); }

    // An operator's choice in the log-in database list: the entry, then the
    // record lookup its change action runs.
    void chooseLogInDatabase(const QString &database)
    {
        PickList &list = TfrmQMR000::TestAccess::list(*window, "cmbTillDBName");
        for (int i = 0; i < list.count(); ++i) {
            if (list.columnText(i, 1) == database) {
                list.setCurrentIndex(i);
                require(window->GetMachineInfo(), "record lookup failed");
                return;
            }
        }
        throw std::runtime_error("no such log-in database");
    }

    // The page as Save hands it to the settings writer once the checks passed.
    SettingsPage settingsPage() { return TfrmQMR000::TestAccess::settingsPage(*window); }

    std::unique_ptr<TfrmQMR000> window;

private:
    TestContext test_;
};

// The bare program's connect-common: the same two log-ins and three statements.
class BareConnectCommon {
public:
    BareConnectCommon(const SandboxServer &server, const QString &driver)
        : common_(u16(BuildOdbcConnectionString(driver, paramsFor(server, QStringLiteral("QVXCommon"), true)))),
          master_(u16(BuildOdbcConnectionString(driver, paramsFor(server, QStringLiteral("master"), false))))
    {
    }
    void run()
    {
        require(commonDb.connect(common_), "bare connect");
        require(commonDb.fetchAll(u16(DriversSql)) > 0, "bare drivers");
        require(commonDb.fetchAll(u16(DatabasesSql)) > 0, "bare databases");
        require(masterDb.connect(master_), "bare master");
        require(commonDb.fetchAll(u16(CategoriesSql)) > 0, "bare categories");
    }
    BareOdbc commonDb;
    BareOdbc masterDb;

private:
    std::u16string common_;
    std::u16string master_;
};

struct Options {
    QString json;
    int serve = 0; // rows: start a seeded sandbox and wait, for profiling the first-connect programs
    int scale = 1; // repetitions multiplier
    QString only;
    QString profile; // "console" or "bare": connect-common repeated under callgrind, nothing measured
    int rows = 0; // rows added to the demo lists for --profile
    int times = 20; // connect-commons for --profile
};

int reps(const Options &o, int base)
{
    return base * o.scale;
}

bool wanted(const Options &o, const char *group)
{
    return o.only.isEmpty() || o.only.split(QLatin1Char(',')).contains(QLatin1String(group));
}

void startupFigure(const Options &o, std::vector<Figure> &figures)
{
    QTemporaryDir driveC;
    require(driveC.isValid(), "temporary drive C");
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList console{dir + QStringLiteral("/qmr-bench-startup-console"), QStringLiteral("--drive-c"),
                              driveC.path()};
    const QStringList bare{dir + QStringLiteral("/qmr-bench-startup-bare")};
    Figure f;
    f.name = QStringLiteral("start-to-log-in-dialog");
    f.target = QStringLiteral("<=1.1x wall, cpu and rss");
    f.hasRss = true;
    Sample s;
    require(RunChild(console, s) && RunChild(bare, s), "start-up programs failed");
    for (int i = 0; i < reps(o, 21); ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool project = (i + k) % 2 == 0;
            require(RunChild(project ? console : bare, s), "start-up program failed");
            (project ? f.project : f.baseline).push_back(s);
        }
    }
    PrintFigure(f);
    figures.push_back(f);
}

void add(std::vector<Figure> &figures, Figure f)
{
    PrintFigure(f);
    figures.push_back(std::move(f));
}

QString growthNote(const Figure &small, const Figure &large,
                   const QString &sizes = QStringLiteral("1,000 -> 10,000 rows"))
{
    const auto g = [](const std::vector<Sample> &a, const std::vector<Sample> &b, double Sample::*m) {
        std::vector<double> x, y;
        for (const Sample &s : a)
            x.push_back(s.*m);
        for (const Sample &s : b)
            y.push_back(s.*m);
        const double base = Median(x);
        return base > 0 ? Median(y) / base : 0;
    };
    return QStringLiteral("growth %5: project wall %1x cpu %2x, baseline wall %3x cpu %4x")
        .arg(g(small.project, large.project, &Sample::wallMs), 0, 'f', 1)
        .arg(g(small.project, large.project, &Sample::cpuMs), 0, 'f', 1)
        .arg(g(small.baseline, large.baseline, &Sample::wallMs), 0, 'f', 1)
        .arg(g(small.baseline, large.baseline, &Sample::cpuMs), 0, 'f', 1)
        .arg(sizes);
}

// Connect-common against the demo databases as shipped.
void connectFigure(const Options &o, const QString &driveC, std::vector<Figure> &figures)
{
    SandboxServer server;
    require(server.start(), "sandbox did not start");
    Console console(server, driveC);
    BareConnectCommon bare(server, console.driver());
    add(figures, Interleave(QStringLiteral("connect-common (demo lists)"), QStringLiteral("<=1.2x wall, <=1.3x cpu"),
                            reps(o, 61), [&] { console.connectCommon(); }, [&] { bare.run(); }));
}

// Counts the paint events the application delivers.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Connect-common of one side only, `times` times after one warm-up, for an
// instruction profile: under `valgrind --tool=callgrind --instr-atstart=no`
// only the repeated runs are recorded.
void profileConnect(const Options &o, const QString &driveC)
{
    SandboxServer server;
    require(server.start(), "sandbox did not start");
    if (o.rows > 0)
        seed(server, o.rows);
    Console console(server, driveC);
    BareConnectCommon bare(server, console.driver());
    const bool project = o.profile == QLatin1String("console");
    require(project || o.profile == QLatin1String("bare"), "--profile console or bare");
    const auto once = [&] { project ? console.connectCommon() : bare.run(); };
    once();
    PaintCounter paints;
    qApp->installEventFilter(&paints);
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < o.times; ++i)
        once();
    CALLGRIND_STOP_INSTRUMENTATION;
    qApp->removeEventFilter(&paints);
    std::printf("console shown: %s, paint events during the runs: %d\n", console.window->isVisible() ? "yes" : "no",
                paints.count);
}

// The figures that grow with the lists, at 1,000 and at 10,000 rows.
void rowFigures(const Options &o, const QString &driveC, std::vector<Figure> &figures)
{
    std::vector<Figure> small;
    for (const int rows : {1000, 10000}) {
        const QString size = rows == 1000 ? QStringLiteral("1k") : QStringLiteral("10k");
        const int n = rows == 1000 ? reps(o, 31) : reps(o, 15);
        SandboxServer server;
        require(server.start(), "sandbox did not start");
        seed(server, rows);
        Console console(server, driveC);
        std::vector<Figure> mine;

        // The client alone: one statement's rows, every field read as the loaders read it.
        OdbcConnection client(console.driver());
        client.connect(paramsFor(server, QStringLiteral("QVXCommon"), true));
        BareOdbc bareClient;
        require(bareClient.connect(u16(BuildOdbcConnectionString(
                    console.driver(), paramsFor(server, QStringLiteral("QVXCommon"), true)))),
                "bare connect");
        const std::u16string rowsSql = u16(RowsSql);
        long checksum = 0;
        mine.push_back(Interleave(
            QStringLiteral("read rows, two text columns ") + size, QStringLiteral("-"), n,
            [&] {
                auto result = client.open(RowsSql);
                QString holder;
                while (result->next()) {
                    for (int c = 0; c < 2; ++c)
                        if (!result->isNull(c))
                            checksum += FieldView(*result, c, holder).size();
                }
            },
            [&] { require(bareClient.fetchAll(rowsSql) == rows, "bare rows"); }));

        BareConnectCommon bare(server, console.driver());
        mine.push_back(Interleave(QStringLiteral("connect-common ") + size + QStringLiteral(" drivers+databases"),
                                  QStringLiteral("<=1.3x wall, <=1.6x cpu"), n, [&] { console.connectCommon(); },
                                  [&] { bare.run(); }));

        // The lists one at a time on the connected console against the bare fetch of their rows.
        const std::u16string categoriesSql = u16(CategoriesSql);
        const std::u16string databasesSql = u16(DatabasesSql);
        mine.push_back(Interleave(
            QStringLiteral("rows into a QComboBox ") + size, QStringLiteral("-"), n,
            [&] {
                PickList &categories = TfrmQMR000::TestAccess::list(*console.window, "cmbServerCategory");
                slc_LoadCombo(QStringLiteral("vcSvrCategory"), categories, QStringLiteral("N"), QString(), QString());
                require(categories.count() == rows + 4, "category count");
            },
            [&] { require(bare.commonDb.fetchAll(categoriesSql) == rows + 4, "bare categories"); }));
        mine.push_back(Interleave(
            QStringLiteral("rows into the three-column list ") + size, QStringLiteral("-"), n,
            [&] {
                PickList &databases = TfrmQMR000::TestAccess::list(*console.window, "cmbTillDBName");
                ReadDatabases(SessionRows(console.context(), Connection::Common), ShowSystemError, databases,
                              console.text("edTillHost"), TfrmQMR000::TestAccess::tillDBName(*console.window));
                require(databases.count() == rows + 3, "database count");
            },
            [&] { require(bare.commonDb.fetchAll(databasesSql) == rows + 3, "bare databases"); }));

        for (size_t i = 0; i < mine.size(); ++i) {
            if (rows == 10000 && i < small.size())
                mine[i].note = growthNote(small[i], mine[i]);
            add(figures, mine[i]);
        }
        if (rows == 1000)
            small = mine;
        require(checksum > 0, "no rows read");
    }
}

// The record lookup (GetMachineInfo) and connect-DB-host, which logs in to the
// chosen company database and fills the warehouse list, with 1,000 and 10,000
// warehouses. The lookup reads one vcSettings row and no warehouses, so it is
// measured once.
void machineFigures(const Options &o, const QString &driveC, std::vector<Figure> &figures)
{
    Figure smallHost;
    for (const int rows : {1000, 10000}) {
        const QString size = rows == 1000 ? QStringLiteral("1k") : QStringLiteral("10k");
        const int n = rows == 1000 ? reps(o, 31) : reps(o, 15);
        SandboxServer server;
        require(server.start(), "sandbox did not start");
        seedWarehouses(server, rows);
        Console console(server, driveC);
        console.connectCommon();
        console.chooseLogInDatabase(QStringLiteral("QVXCompany01"));
        require(console.text("edCO") == u"01" && console.text("edBranch") == u"HO"
                    && console.text("edTillHost") == server.server(),
                "the record lookup did not fill the page");
        // A stored log-in warehouse, as the settings file gives one at opening:
        // connect-DB-host selects it in the loaded list.
        console.child<QLineEdit>("edTillLoginWH")->setText(QStringLiteral("HO2"));

        // Both sides send the same statements; the server's count shows that
        // every run of each really reached it (each run logs in afresh first).
        const auto sent = [&server](const QString &fragment) {
            const int count = server.statementCount(fragment);
            require(count >= 0, "statement count");
            return count;
        };

        if (rows == 1000) {
            BareOdbc common;
            require(common.connect(u16(BuildOdbcConnectionString(
                        console.driver(), paramsFor(server, QStringLiteral("QVXCommon"), true)))),
                    "bare connect");
            const std::u16string machineInfoSql = u16(MachineInfoSql);
            const QString fragment = QStringLiteral("[DBDBase] = 'QVXCompany01'");
            const int before = sent(fragment);
            const int m = reps(o, 31);
            Figure f = Interleave(
                QStringLiteral("get-machine-info (demo log-in list)"), QStringLiteral("<=1.3x wall, <=1.6x cpu"), m,
                [&] { require(console.window->GetMachineInfo(), "record lookup failed"); },
                [&] { require(common.fetchAll(machineInfoSql) == 1, "bare record lookup"); });
            require(sent(fragment) - before == 2 * (m + 1), "a record lookup did not reach the server");
            require(console.text("edCO") == u"01", "the record lookup lost the company");
            add(figures, std::move(f));
        }

        auto companyParams = paramsFor(server, QStringLiteral("QVXCompany01"), false);
        companyParams.autoCommit = false; // the company session commits by hand
        const std::u16string company = u16(BuildOdbcConnectionString(console.driver(), companyParams));
        const std::u16string warehousesSql = u16(WarehousesSql);
        BareOdbc bare;
        PickList &warehouses = TfrmQMR000::TestAccess::list(*console.window, "cmbWH");
        auto *warehouseCombo = console.child<QComboBox>("cmbWH");
        auto *status = console.child<QLabel>("lblTillDBStatus");
        const QString fromWarehouses = QStringLiteral("FROM SYSWH");
        const int listsBefore = sent(fromWarehouses);
        Figure f = Interleave(
            QStringLiteral("connect-db-host ") + size + QStringLiteral(" warehouses"),
            QStringLiteral("<=1.3x wall, <=1.6x cpu"), n,
            [&] {
                console.window->ConnectDBHost();
                // The blank lead entry, the demo's head-office warehouses and the bench's.
                require(warehouses.count() == rows + DemoHeadOfficeWarehouses + 1, "warehouse count");
            },
            [&] {
                require(bare.connect(company, false), "bare company connect");
                require(bare.fetchAll(warehousesSql) == rows + DemoHeadOfficeWarehouses, "bare warehouses");
            });
        require(sent(fromWarehouses) - listsBefore == 2 * (n + 1), "a warehouse list did not reach the server");
        require(warehouseCombo->currentText().startsWith(QStringLiteral("HO2")), "stored warehouse not selected");
        require(status->text() == u">> Connected to : QVXCompany01", "connect-DB-host did not complete");
        if (rows == 1000)
            smallHost = f;
        else
            f.note = growthNote(smallHost, f);
        add(figures, std::move(f));
    }
}

// Starts the sandbox with `rows` drivers, log-in databases, categories and
// warehouses and hands the first-F9 programs (console and bare) their
// connect strings.
void serveFirstConnect(SandboxServer &server, int rows)
{
    require(server.start(), "sandbox did not start");
    seed(server, rows);
    seedWarehouses(server, rows);
    SqlConnectParams company = paramsFor(server, QStringLiteral("QVXCompany01"), false);
    company.autoCommit = false;
    const QString driver = LocalConfig::defaultOdbcDriver();
    qputenv("QMR_BENCH_COMMON",
            BuildOdbcConnectionString(driver, paramsFor(server, QStringLiteral("QVXCommon"), true)).toUtf8());
    qputenv("QMR_BENCH_MASTER",
            BuildOdbcConnectionString(driver, paramsFor(server, QStringLiteral("master"), false)).toUtf8());
    qputenv("QMR_BENCH_COMPANY", BuildOdbcConnectionString(driver, company).toUtf8());
}

// A technician's first F9 and F5: each run a freshly started program with its
// window shown (console and bare alternately, after one unmeasured run of
// each), with 1,000, 10,000 and 100,000 drivers, log-in databases, categories
// and warehouses. Each program times its own key presses (StepProbe.h); peak
// memory is the process's after the step. A second group of runs presses F9
// three times, to see that peak memory stays where the first F9 left it.
// With `endOnly`, only the program's end after F9 and F5: from the window's
// close (what follows Save's closing message) to the process's last exit
// handler, against the bare program closing its window.
void firstConnectFigures(const Options &o, const QString &driveC, std::vector<Figure> &figures, bool endOnly = false)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString target = QStringLiteral("<=1.3x cpu and rss");
    std::map<QString, Figure> previous; // the 10k figures, for the growth to 100k
    for (const int rows : {1000, 10000, 100000}) {
        const QString size = rows == 1000 ? QStringLiteral("1k")
            : rows == 10000               ? QStringLiteral("10k")
                                          : QStringLiteral("100k");
        const int n = rows == 100000 ? reps(o, 3) : reps(o, 5);
        SandboxServer server;
        serveFirstConnect(server, rows);
        const auto console = [&](const char *mode) {
            return QStringList{dir + QStringLiteral("/qmr-bench-first-console"),
                               QStringLiteral("--server"),
                               server.server(),
                               QStringLiteral("--drive-c"),
                               driveC,
                               QStringLiteral("--mode"),
                               QString::fromLatin1(mode)};
        };
        const auto bare = [&](const char *mode) {
            return QStringList{dir + QStringLiteral("/qmr-bench-first-bare"), QStringLiteral("--mode"),
                               QString::fromLatin1(mode)};
        };

        if (endOnly) {
            Figure end;
            end.name = QStringLiteral("program end after F9+F5 ") + size;
            end.target = QStringLiteral("<=300 ms wall");
            const auto runEnd = [&](bool project, bool measured) {
                std::vector<StepSample> steps;
                require(RunSteps(project ? console("end") : bare("end"), steps) && steps.size() == 3
                            && steps[2].name == QLatin1String("end"),
                        project ? "the console's end run failed" : "the bare program's end run failed");
                if (measured)
                    (project ? end.project : end.baseline).push_back(steps[2].sample);
            };
            runEnd(true, false);
            runEnd(false, false);
            for (int i = 0; i < n; ++i) {
                runEnd(i % 2 == 0, true);
                runEnd(i % 2 != 0, true);
            }
            add(figures, end);
            continue;
        }

        Figure f9, f5;
        f9.name = QStringLiteral("first F9, shown console ") + size;
        f5.name = QStringLiteral("first F5, shown console ") + size;
        f9.target = f5.target = target;
        f9.hasRss = f5.hasRss = true;
        int entries[2][2] = {{0, 0}, {0, 0}}; // [project, baseline][F9, F5]
        int paints[2] = {0, 0};
        const auto run = [&](bool project, bool measured) {
            std::vector<StepSample> steps;
            require(RunSteps(project ? console("first") : bare("first"), steps) && steps.size() == 2,
                    project ? "the console's first F9 and F5 failed" : "the bare program's F9 and F5 failed");
            const int side = project ? 0 : 1;
            for (int k = 0; k < 2; ++k) {
                require(entries[side][k] == 0 || entries[side][k] == steps[size_t(k)].entries, "entries differ");
                entries[side][k] = steps[size_t(k)].entries;
            }
            paints[side] = steps[0].paints;
            if (measured) {
                (project ? f9.project : f9.baseline).push_back(steps[0].sample);
                (project ? f5.project : f5.baseline).push_back(steps[1].sample);
            }
        };
        run(true, false);
        run(false, false);
        for (int i = 0; i < n; ++i) {
            run(i % 2 == 0, true);
            run(i % 2 != 0, true);
        }
        // Both fill the same lists with the same entries.
        require(entries[0][0] == entries[1][0] && entries[0][1] == entries[1][1] && entries[0][0] > 3 * rows
                    && entries[0][1] > rows,
                "the console and the bare program filled different lists");
        f9.note = QStringLiteral("%1 entries in 5 lists, %2 paint events (bare %3)")
                      .arg(entries[0][0])
                      .arg(paints[0])
                      .arg(paints[1]);
        f5.note = QStringLiteral("%1 entries in the warehouse list").arg(entries[0][1]);
        if (rows == 100000) {
            const QString sizes = QStringLiteral("10,000 -> 100,000 entries");
            f9.note += QStringLiteral("; ") + growthNote(previous[QStringLiteral("F9")], f9, sizes);
            f5.note += QStringLiteral("; ") + growthNote(previous[QStringLiteral("F5")], f5, sizes);
        }
        previous[QStringLiteral("F9")] = f9;
        previous[QStringLiteral("F5")] = f5;
        add(figures, f9);
        add(figures, f5);

        // F9 three times in one process: the peak after each.
        std::vector<double> peaks[2][3];
        for (int i = 0; i < reps(o, 2); ++i) {
            for (const bool project : {true, false}) {
                std::vector<StepSample> steps;
                require(RunSteps(project ? console("repeat") : bare("repeat"), steps) && steps.size() == 3,
                        "repeated F9 failed");
                for (size_t k = 0; k < 3; ++k)
                    peaks[project ? 0 : 1][k].push_back(steps[k].sample.rssKb);
            }
        }
        Figure repeat;
        repeat.name = QStringLiteral("F9 x3, peak after 1st/2nd/3rd ") + size;
        repeat.target = QStringLiteral("2nd, 3rd <= 1.02x 1st");
        const auto peakLine = [&](int side) {
            const double first = Median(peaks[side][0]);
            return QStringLiteral("%1 / %2 / %3 KB (%4%, %5%)")
                .arg(first, 0, 'f', 0)
                .arg(Median(peaks[side][1]), 0, 'f', 0)
                .arg(Median(peaks[side][2]), 0, 'f', 0)
                .arg((Median(peaks[side][1]) / first - 1) * 100, 0, 'f', 1)
                .arg((Median(peaks[side][2]) / first - 1) * 100, 0, 'f', 1);
        };
        std::printf("%-38s rss   project %s  baseline %s  (n=%zu, target %s)\n", qPrintable(repeat.name),
                    qPrintable(peakLine(0)), qPrintable(peakLine(1)), peaks[0][0].size(), qPrintable(repeat.target));
        std::fflush(stdout);
        // As a ratio: the higher of the 2nd and 3rd peak against the 1st, run by run.
        for (size_t i = 0; i < peaks[0][0].size(); ++i) {
            Sample first, later;
            first.rssKb = peaks[0][0][i];
            later.rssKb = std::max(peaks[0][1][i], peaks[0][2][i]);
            repeat.project.push_back(later);
            repeat.baseline.push_back(first);
        }
        repeat.hasRss = true;
        repeat.note =
            QStringLiteral("ratio: the console's higher of the 2nd and 3rd peak against its 1st; bare program ")
            + peakLine(1);
        figures.push_back(repeat);
    }
}

// F9 at 100,000 entries held against the leanest plain Qt lists: a bare
// program whose six lists are QStringListModels given their whole lists at
// once. Then F9 pressed ten times in one process, console and that bare
// program, to see where peak memory levels off.
void stringListFigures(const Options &o, const QString &driveC, std::vector<Figure> &figures)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const int rows = 100000;
    SandboxServer server;
    serveFirstConnect(server, rows);
    const auto console = [&](const char *mode, int presses) {
        return QStringList{dir + QStringLiteral("/qmr-bench-first-console"),
                           QStringLiteral("--server"),
                           server.server(),
                           QStringLiteral("--drive-c"),
                           driveC,
                           QStringLiteral("--mode"),
                           QString::fromLatin1(mode),
                           QStringLiteral("--presses"),
                           QString::number(presses)};
    };
    const auto bare = [&](const char *mode, int presses) {
        return QStringList{dir + QStringLiteral("/qmr-bench-first-bare"),
                           QStringLiteral("--mode"),
                           QString::fromLatin1(mode),
                           QStringLiteral("--presses"),
                           QString::number(presses),
                           QStringLiteral("--lists"),
                           QStringLiteral("stringlist")};
    };

    Figure f9;
    f9.name = QStringLiteral("first F9 vs QStringListModel 100k");
    f9.target = QStringLiteral("<=1.0x cpu and rss");
    f9.hasRss = true;
    int entries[2] = {0, 0};
    const auto run = [&](bool project, bool measured) {
        std::vector<StepSample> steps;
        require(RunSteps(project ? console("first", 1) : bare("first", 1), steps) && steps.size() == 2,
                "first F9 failed");
        entries[project ? 0 : 1] = steps[0].entries;
        if (measured)
            (project ? f9.project : f9.baseline).push_back(steps[0].sample);
    };
    run(true, false);
    run(false, false);
    for (int i = 0; i < reps(o, 3); ++i) {
        run(i % 2 == 0, true);
        run(i % 2 != 0, true);
    }
    require(entries[0] == entries[1], "the console and the bare program filled different lists");
    f9.note = QStringLiteral("%1 entries in 5 lists; bare lists: QStringListModel::setStringList").arg(entries[0]);
    add(figures, f9);

    constexpr int Presses = 10;
    std::vector<double> peaks[2][Presses];
    for (int i = 0; i < reps(o, 1); ++i) {
        for (const bool project : {true, false}) {
            std::vector<StepSample> steps;
            require(RunSteps(project ? console("repeat", Presses) : bare("repeat", Presses), steps)
                        && steps.size() == size_t(Presses),
                    "repeated F9 failed");
            for (size_t k = 0; k < size_t(Presses); ++k)
                peaks[project ? 0 : 1][k].push_back(steps[k].sample.rssKb);
        }
    }
    Figure repeat;
    repeat.name = QStringLiteral("F9 x10, peak after 1st/10th 100k");
    repeat.target = QStringLiteral("10th <= 1.05x 1st");
    const auto peakLine = [&](int side) {
        const double first = Median(peaks[side][0]);
        QStringList all;
        for (int k = 0; k < Presses; ++k)
            all << QString::number(Median(peaks[side][k]), 'f', 0);
        return QStringLiteral("%1 KB (10th %2%)")
            .arg(all.join(QStringLiteral(" / ")))
            .arg((Median(peaks[side][Presses - 1]) / first - 1) * 100, 0, 'f', 1);
    };
    std::printf("%-38s rss   project %s\n%-38s rss   QStringListModel %s  (n=%zu, target %s)\n",
                qPrintable(repeat.name), qPrintable(peakLine(0)), "", qPrintable(peakLine(1)), peaks[0][0].size(),
                qPrintable(repeat.target));
    std::fflush(stdout);
    for (size_t i = 0; i < peaks[0][0].size(); ++i) {
        Sample first, later;
        first.rssKb = peaks[0][0][i];
        later.rssKb = peaks[0][Presses - 1][i];
        repeat.project.push_back(later);
        repeat.baseline.push_back(first);
    }
    repeat.hasRss = true;
    repeat.note =
        QStringLiteral("ratio: the console's 10th peak against its 1st; QStringListModel program ") + peakLine(1);
    figures.push_back(repeat);
}

// Entries added one at a time (PickList::addItem), as a caller that builds a
// list entry by entry does, to the three-column list of the log-in databases
// and to a one-column list, against a bare QComboBox given the same entries
// one at a time (addItem, the columns as the entry's data). The growth from
// 5,000 to 20,000 entries shows whether an entry costs the same at any length.
void appendFigures(const Options &o, std::vector<Figure> &figures)
{
    std::map<int, Figure> small;
    for (const int entries : {5000, 20000}) {
        const QString size = entries == 5000 ? QStringLiteral("5k") : QStringLiteral("20k");
        std::vector<PickEntry> rows;
        for (int i = 0; i < entries; ++i) {
            const QString name = QStringLiteral("Bench Company %1 [01-HO]").arg(i, 5, 10, QLatin1Char('0'));
            rows.push_back(
                {name,
                 {name, QStringLiteral("QVXBench%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("127.0.0.1,1")}});
        }
        for (const int columns : {3, 1}) {
            long checksum = 0;
            Figure f = Interleave(
                QStringLiteral("add one at a time, %1-column list %2").arg(columns).arg(size), QStringLiteral("linear"),
                reps(o, entries == 5000 ? 7 : 5),
                [&] {
                    QComboBox combo;
                    ComboPickList list(&combo, columns, columns == 3 ? QList<int>{250, 100, 100} : QList<int>{});
                    for (const PickEntry &entry : rows)
                        list.addItem(entry.text, columns == 3 ? entry.columns : QStringList());
                    require(list.count() == entries, "entries lost");
                    checksum += list.columnText(entries - 1, columns - 1).size();
                },
                [&] {
                    QComboBox combo;
                    for (const PickEntry &entry : rows) {
                        if (columns == 3)
                            combo.addItem(entry.text, entry.columns);
                        else
                            combo.addItem(entry.text);
                    }
                    require(combo.count() == entries, "bare entries lost");
                    checksum += combo.itemText(entries - 1).size();
                });
            require(checksum > 0, "nothing added");
            if (entries == 5000)
                small[columns] = f;
            else
                f.note = growthNote(small[columns], f, QStringLiteral("5,000 -> 20,000 entries (4x is linear)"));
            add(figures, std::move(f));
        }
    }
}

// A drive C with the folders the settings file lives in (no file yet).
std::unique_ptr<QTemporaryDir> settingsDriveC()
{
    auto driveC = std::make_unique<QTemporaryDir>();
    require(driveC->isValid()
                && QDir().mkpath(driveC->path() + QStringLiteral("/Program Files/Common Files/Microsoft Shared"))
                && QDir().mkpath(driveC->path() + QStringLiteral("/prog")),
            "temporary drive C");
    return driveC;
}

ino_t inodeOf(const QByteArray &path)
{
    struct stat st {};
    require(::stat(path.constData(), &st) == 0, "written file missing");
    return st.st_ino;
}

// The bare program's save: the bytes into a temporary file beside the target,
// onto the disk, and renamed over the target.
void bareReplace(const QByteArray &temporary, const QByteArray &target, const QByteArray &bytes)
{
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    require(fd >= 0, "bare temporary file");
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    require(written && synced && closed, "bare write");
    require(::rename(temporary.constData(), target.constData()) == 0, "bare rename");
}

// Save's own work once the operator presses it: the checks (ValidateEntries)
// and the crash-safe write of the settings file. Save itself ends with the
// registered message and closes the window, so the two steps it calls are
// measured, on a page connected and filled as an operator leaves it.
void saveFigure(const Options &o, std::vector<Figure> &figures)
{
    const auto driveC = settingsDriveC();
    SandboxServer server;
    require(server.start(), "sandbox did not start");
    Console console(server, driveC->path());
    console.connectCommon();
    console.chooseLogInDatabase(QStringLiteral("QVXCompany01"));

    const QString folder = SettingsFolderPath(driveC->path());
    const QByteArray target = QFile::encodeName(SettingsFilePath(driveC->path()));
    ino_t lastProject = 0;
    const auto project = [&] {
        require(console.window->ValidateEntries(), "the page did not pass the checks");
        require(WriteRegistry(driveC->path(), console.settingsPage(), console.settings()), "settings not written");
        // Every replacement puts a new file in place.
        const ino_t written = inodeOf(target);
        require(written != lastProject, "settings file not replaced");
        lastProject = written;
    };
    project();
    QFile saved(QString::fromLocal8Bit(target));
    require(saved.open(QIODevice::ReadOnly), "settings file unreadable");
    const QByteArray bytes = saved.readAll();
    require(bytes.startsWith("[System]\r\n") && bytes.count("\r\n") == 65, "unexpected settings file");

    const QByteArray bareTarget = QFile::encodeName(folder + QStringLiteral("/MSHelp16-bare.cnf"));
    const QByteArray bareTemporary = QFile::encodeName(folder + QStringLiteral("/.MSHelp16-bare.cnf.tmp"));
    ino_t lastBare = 0;
    const auto bare = [&] {
        bareReplace(bareTemporary, bareTarget, bytes);
        const ino_t written = inodeOf(bareTarget);
        require(written != lastBare, "bare file not replaced");
        lastBare = written;
    };
    add(figures,
        Interleave(QStringLiteral("save: checks + settings file"), QStringLiteral("<=1.3x"), reps(o, 41), project,
                   bare));
    // The console also syncs the folder once the file is renamed into place,
    // so that the rename itself survives a power cut; this line holds it
    // against a bare program that does the same.
    const QByteArray folderName = QFile::encodeName(folder);
    add(figures,
        Interleave(QStringLiteral("save, bare also syncs the folder"), QStringLiteral("-"), reps(o, 41), project, [&] {
            bare();
            const int dir = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            require(dir >= 0, "bare folder");
            const bool synced = ::fsync(dir) == 0;
            ::close(dir);
            require(synced, "bare folder sync");
        }));
    saved.seek(0);
    require(saved.readAll() == bytes, "the saved file changed between saves");
    QFile bareSaved(QString::fromLocal8Bit(bareTarget));
    require(bareSaved.open(QIODevice::ReadOnly) && bareSaved.readAll() == bytes, "the bare file differs");
    require(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 2, "temporary files left behind");
}

// The settings reader on a file that another program filled: 5 million keys
// in [Common] (about 57 MB), the console's own [Common] keys after them, so
// the reader must pass every line; each run in a process of its own, so that
// its peak resident memory shows. The baseline is the same reader on the
// console's own 65-line file: the memory ratio is what the 5 million keys
// cost (a reader that kept what it passed would grow with the file), the time
// ratio what passing them costs.
void largeSettingsFigure(const Options &o, const QList<QByteArray> &own, std::vector<Figure> &figures)
{
    const auto driveC = settingsDriveC();
    require(QDir().mkpath(SettingsFolderPath(driveC->path())), "settings folder");
    const QString path = SettingsFilePath(driveC->path());
    constexpr int Keys = 5'000'000;
    qint64 size = 0;
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly), "writing the large settings file");
        QByteArray chunk;
        const auto flush = [&] {
            require(file.write(chunk) == chunk.size(), "writing the large settings file");
            size += chunk.size();
            chunk.clear();
        };
        chunk += own[0];
        chunk += "[Common]\r\n";
        char line[32];
        for (int k = 0; k < Keys; ++k) {
            const int n = std::snprintf(line, sizeof line, "K%07d=%d\r\n", k, k % 10);
            chunk.append(line, n);
            if (chunk.size() > (1 << 20))
                flush();
        }
        // The console's [Common] keys at the end of the section, then its other sections.
        chunk += own[1].mid(own[1].indexOf('\n') + 1);
        for (qsizetype i = 2; i < own.size(); ++i)
            chunk += own[i];
        flush();
    }
    const auto smallDriveC = settingsDriveC();
    require(QDir().mkpath(SettingsFolderPath(smallDriveC->path())), "settings folder");
    {
        QFile file(SettingsFilePath(smallDriveC->path()));
        require(file.open(QIODevice::WriteOnly) && file.write(own.join()) == own.join().size(), "small settings file");
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList project{dir + QStringLiteral("/qmr-bench-read-settings"), driveC->path()};
    const QStringList bare{dir + QStringLiteral("/qmr-bench-read-settings"), smallDriveC->path()};
    // Each child reports its own peak: wait4() would count this process's memory too.
    QTemporaryDir peakDir;
    const QString peakFile = peakDir.filePath(QStringLiteral("peak"));
    qputenv("QMR_BENCH_PEAK_FILE", QFile::encodeName(peakFile));
    const auto run = [&peakFile](const QStringList &argv, Sample &sample) {
        if (!RunChild(argv, sample))
            return false;
        QFile f(peakFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        sample.rssKb = f.readAll().trimmed().toDouble();
        return sample.rssKb > 0;
    };
    // Not part of the figure: the least any reader does with those bytes, for the report.
    Sample least;
    require(run({dir + QStringLiteral("/qmr-bench-read-settings"), QStringLiteral("--bare"), path}, least),
            "bare read failed");
    Figure f;
    f.name = QStringLiteral("settings read, 57 MB file (own process)");
    f.target = QStringLiteral("rss ~1x");
    f.hasRss = true;
    Sample s;
    require(run(project, s) && run(bare, s), "settings readers failed");
    for (int i = 0; i < reps(o, 3); ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool first = (i + k) % 2 == 0;
            require(run(first ? project : bare, s), "settings reader failed");
            (first ? f.project : f.baseline).push_back(s);
        }
    }
    f.note = QStringLiteral("%1 bytes, %2 keys in [Common] before the console's; baseline: the console's own "
                            "65-line file; the bytes merely read once and their lines counted: %3 ms, %4 KB")
                 .arg(size)
                 .arg(Keys)
                 .arg(least.wallMs, 0, 'f', 0)
                 .arg(least.rssKb, 0, 'f', 0);
    qunsetenv("QMR_BENCH_PEAK_FILE");
    add(figures, std::move(f));
}

// `bytes` as the settings file of a new drive C, read by the console's reader
// (`readBack` checks the record) against the bare baseline: the same bytes
// read with QFile::readAll and split into lines.
Figure settingsReadFigure(const QString &name, int repetitions, const QByteArray &bytes,
                          const std::function<bool(const WorkstationSettings &)> &readBack)
{
    const auto driveC = settingsDriveC();
    require(QDir().mkpath(SettingsFolderPath(driveC->path())), "settings folder");
    const QString path = SettingsFilePath(driveC->path());
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "writing the settings file");
    }
    const qsizetype lines = bytes.count('\n') + 1; // split() keeps the empty piece after the last line end

    long checksum = 0;
    Figure f = Interleave(
        name, QStringLiteral("-"), repetitions,
        [&] {
            WorkstationSettings record;
            require(ReadSettingsFile(driveC->path(), record), "settings file not read");
            require(readBack(record), "settings read back wrong");
            checksum += record.BDDeviceName.size();
        },
        [&] {
            QFile file(path);
            require(file.open(QIODevice::ReadOnly), "bare read");
            const QList<QByteArray> split = file.readAll().split('\n');
            require(split.size() == lines, "bare lines");
            checksum += split.size();
        });
    require(checksum > 0, "nothing read");
    return f;
}

// The settings reader on a UTF-16 file whose [Common] holds a line of
// 1,000,000 blanks before the console's keys: a line the reader cannot pass
// over (it may still turn out to be a key), so it must not look at it again
// and again as it grows.
void blankLineFigure(const Options &o, const QList<QByteArray> &own, std::vector<Figure> &figures)
{
    constexpr int Blanks = 1'000'000;
    QByteArray text = own[0] + "[Common]\r\n" + QByteArray(Blanks, ' ') + "\r\n";
    text += own[1].mid(own[1].indexOf('\n') + 1);
    for (qsizetype i = 2; i < own.size(); ++i)
        text += own[i];
    QByteArray bytes("\xFF\xFE");
    for (const char c : text)
        bytes.append(c).append('\0');
    Figure f = settingsReadFigure(QStringLiteral("settings read, 1,000,000-blank UTF-16 line"), reps(o, 11), bytes,
                                  [](const WorkstationSettings &record) {
                                      return record.CommonHost == QLatin1String("10.0.0.5,1433")
                                          && !record.BDDeviceName.isEmpty();
                                  });
    f.note =
        QStringLiteral("%1 bytes (UTF-16LE), the blank line in [Common] before the console's keys").arg(bytes.size());
    add(figures, std::move(f));
}

// The settings reader at opening (every value of the console's key table) on
// a 1 MB file of a few thousand sections, the console's own among them; then
// the files of the figures above and below.
void settingsReadFigures(const Options &o, std::vector<Figure> &figures)
{
    // The console's sections as its writer lays them out.
    SettingsPage page;
    page.sFormat = QStringLiteral("A");
    page.sCmnConnector = QStringLiteral("MSOLEDBSQL");
    page.sLocConnector = QStringLiteral("SQLOLEDB.1");
    page.sQVXConnector = QStringLiteral("MSOLEDBSQL");
    page.sStandAlone = QStringLiteral("Y");
    page.sTillDBName = QStringLiteral("QVXCompany01");
    page.sAllowDBConnect = QStringLiteral("N");
    page.sFixIP = QStringLiteral("N");
    page.edCommonHost = QStringLiteral("10.0.0.5,1433");
    page.edCommonUser = QStringLiteral("qvxuser");
    page.edCommonPswd = QStringLiteral("secret");
    page.edCommonDBName = QStringLiteral("QVXCommon");
    page.cmbServerCategory = QStringLiteral("PRD - Production");
    page.edLocHost = QStringLiteral("(local)");
    page.edLocUser = QStringLiteral("till");
    page.edLocPswd = QStringLiteral("tillpw");
    page.edLocDBName = QStringLiteral("QVXTill");
    page.edTillHost = QStringLiteral("10.0.0.6,1433");
    page.edTillUser = QStringLiteral("qvxuser");
    page.edTillPswd = QStringLiteral("secret");
    page.edCO = QStringLiteral("01");
    page.edBranch = QStringLiteral("HO");
    page.edKestrix = QStringLiteral("12");
    WorkstationSettings written;
    written.PoleAttached = QStringLiteral("Y");
    written.PolePort = QStringLiteral("COM3");
    written.ScaleMachine = QStringLiteral("Others");
    written.TillLoginWH = QStringLiteral("HO2");
    written.CardDeviceID = QStringLiteral("00-1A-2B-3C-4D-5E");
    written.DeviceActive = QStringLiteral("N");
    written.BDActive = QStringLiteral("Y");
    written.BDDeviceCode = QStringLiteral("BD01");
    written.BDDeviceName = QStringLiteral("Bench biometric reader");
    QList<QByteArray> own; // one block per section
    for (const QString &line : SettingsFileLines(page, written)) {
        if (line.startsWith(u'[') || own.isEmpty())
            own.append(QByteArray());
        own.last() += line.toLatin1() + "\r\n";
    }
    require(own.size() == 5, "the console's sections");

    // Other programs' sections around them: the console's five spread through
    // the file, the last of them at its end.
    constexpr int Sections = 3500;
    constexpr int KeysPerSection = 8;
    QByteArray bytes;
    bytes.reserve(1 << 20);
    int nextOwn = 0;
    for (int i = 0; i < Sections; ++i) {
        if (nextOwn < own.size() - 1 && i == nextOwn * Sections / (int(own.size()) - 1))
            bytes += own[nextOwn++];
        bytes += QStringLiteral("[Bench%1]\r\n").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
        for (int k = 0; k < KeysPerSection; ++k)
            bytes += QStringLiteral("Key%1=Value %1 of bench section %2\r\n")
                         .arg(k)
                         .arg(i, 5, 10, QLatin1Char('0'))
                         .toLatin1();
    }
    bytes += own.last();
    Figure f = settingsReadFigure(
        QStringLiteral("settings read, 1 MB file"), reps(o, 21), bytes, [&](const WorkstationSettings &record) {
            return record.CommonHost == page.edCommonHost && record.TillDBName == page.sTillDBName
                && record.TillLoginWH == written.TillLoginWH && record.BDDeviceName == written.BDDeviceName;
        });
    f.note = QStringLiteral("%1 bytes, %2 sections of %3 keys plus the console's 5")
                 .arg(bytes.size())
                 .arg(Sections)
                 .arg(KeysPerSection);
    add(figures, std::move(f));

    blankLineFigure(o, own, figures);
    largeSettingsFigure(o, own, figures);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json") && i + 1 < argc)
            o.json = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc)
            o.scale = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            o.only = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--serve") && i + 1 < argc)
            o.serve = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--profile") && i + 1 < argc)
            o.profile = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            o.rows = std::max(0, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--times") && i + 1 < argc)
            o.times = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: qmr-bench [--json FILE] [--scale N] [--only "
                         "startup,connect,rows,machine,append,first,end,lists100k,save,settings,stall,sandbox]\n"
                         "       qmr-bench --profile console|bare [--rows N] [--times K]\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    std::vector<Figure> figures;
    if (o.serve > 0) {
        // A sandbox seeded as the first-connect figures seed it, left running
        // (until the process is stopped) so that the two programs can be run
        // by hand under a profiler.
        SandboxServer server;
        if (!server.start())
            return 1;
        seed(server, o.serve);
        seedWarehouses(server, o.serve);
        SqlConnectParams company = paramsFor(server, QStringLiteral("QVXCompany01"), false);
        company.autoCommit = false;
        const QString driver = LocalConfig::defaultOdbcDriver();
        std::printf("export QMR_BENCH_COMMON='%s' QMR_BENCH_MASTER='%s' QMR_BENCH_COMPANY='%s'\n"
                    "# --server %s\n",
                    qPrintable(BuildOdbcConnectionString(driver, paramsFor(server, QStringLiteral("QVXCommon"), true))),
                    qPrintable(BuildOdbcConnectionString(driver, paramsFor(server, QStringLiteral("master"), false))),
                    qPrintable(BuildOdbcConnectionString(driver, company)), qPrintable(server.server()));
        std::fflush(stdout);
        return app.exec();
    }
    try {
        QTemporaryDir driveC;
        require(driveC.isValid() && QDir().mkpath(driveC.path() + QStringLiteral("/prog")), "temporary drive C");
        if (!o.profile.isEmpty()) {
            profileConnect(o, driveC.path());
            return 0;
        }
        if (wanted(o, "startup"))
            startupFigure(o, figures);
        if (wanted(o, "connect"))
            connectFigure(o, driveC.path(), figures);
        if (wanted(o, "rows"))
            rowFigures(o, driveC.path(), figures);
        if (wanted(o, "machine"))
            machineFigures(o, driveC.path(), figures);
        if (wanted(o, "append"))
            appendFigures(o, figures);
        if (wanted(o, "first"))
            firstConnectFigures(o, driveC.path(), figures);
        if (wanted(o, "end"))
            firstConnectFigures(o, driveC.path(), figures, true);
        if (wanted(o, "lists100k"))
            stringListFigures(o, driveC.path(), figures);
        if (wanted(o, "save"))
            saveFigure(o, figures);
        if (wanted(o, "settings"))
            settingsReadFigures(o, figures);
        if (wanted(o, "stall"))
            StallFigures(driveC.path(), o.scale);
        if (wanted(o, "sandbox"))
            SandboxFigures(o.scale);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qmr-bench: %s\n", e.what());
        return 1;
    }
    if (!o.json.isEmpty() && !WriteJson(o.json, figures)) {
        std::fprintf(stderr, "qmr-bench: cannot write %s\n", qPrintable(o.json));
        return 1;
    }
    return 0;
}
