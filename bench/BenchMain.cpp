// qmr-bench: every costly path of the console measured side by side with its
// bare baseline in the same run (see Harness.h). The database figures run
// against sandbox servers started here; the start-up figure runs two small
// programs as child processes.

#include "BareOdbc.h"
#include "Harness.h"

#include "app/TfrmCMN990.h"
#include "console/ConnectionsPage.h"
#include "console/TfrmQMR000.h"
#include "core/AppContext.h"
#include "db/OdbcClient.h"
#include "lists/SysLoadCommon.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

using namespace qmr;
using namespace qmr::bench;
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
        test_.dialogs.queue([](QDialog &w) {
            auto &dialog = dynamic_cast<TfrmCMN990 &>(w);
            dialog.show();
            QTest::keyClicks(dialog.edUserCode, QStringLiteral("KADNULP"));
            QTest::keyClick(dialog.edUserCode, Qt::Key_Return);
            QTest::keyClicks(dialog.edUserPswd, QStringLiteral("1312"));
            QTest::keyClick(dialog.edUserPswd, Qt::Key_Return);
            if (dialog.isVisible())
                dialog.close();
            return dialog.result();
        });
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
        require(window->sCommonConnected && test_.dialogs.messageBoxes.isEmpty()
                    && test_.dialogs.errorBoxes.isEmpty() && test_.dialogs.windows.size() == 1,
                "connect-common did not complete cleanly");
    }
    QString driver() { return test_.context().config.odbcDriver; }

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
    int scale = 1; // repetitions multiplier
    QString only;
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
    for (int i = 0; i < reps(o, 11); ++i) {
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

QString growthNote(const Figure &small, const Figure &large)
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
    return QStringLiteral("growth 1,000 -> 10,000 rows: project wall %1x cpu %2x, baseline wall %3x cpu %4x")
        .arg(g(small.project, large.project, &Sample::wallMs), 0, 'f', 1)
        .arg(g(small.project, large.project, &Sample::cpuMs), 0, 'f', 1)
        .arg(g(small.baseline, large.baseline, &Sample::wallMs), 0, 'f', 1)
        .arg(g(small.baseline, large.baseline, &Sample::cpuMs), 0, 'f', 1);
}

// Connect-common against the demo databases as shipped.
void connectFigure(const Options &o, const QString &driveC, std::vector<Figure> &figures)
{
    SandboxServer server;
    require(server.start(), "sandbox did not start");
    Console console(server, driveC);
    BareConnectCommon bare(server, console.driver());
    add(figures, Interleave(QStringLiteral("connect-common (demo lists)"), QStringLiteral("<=1.2x wall, <=1.3x cpu"),
                            reps(o, 21), [&] { console.connectCommon(); }, [&] { bare.run(); }));
}

// The figures that grow with the lists, at 1,000 and at 10,000 rows.
void rowFigures(const Options &o, const QString &driveC, std::vector<Figure> &figures)
{
    std::vector<Figure> small;
    for (const int rows : {1000, 10000}) {
        const QString size = rows == 1000 ? QStringLiteral("1k") : QStringLiteral("10k");
        const int n = rows == 1000 ? reps(o, 15) : reps(o, 9);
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
                while (result->next()) {
                    for (int c = 0; c < 2; ++c)
                        if (!result->isNull(c))
                            checksum += result->value(c).toString().size();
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
                slc_LoadCombo(QStringLiteral("vcSvrCategory"), *console.window->page0->serverCategory,
                              QStringLiteral("N"), QString(), QString());
                require(console.window->page0->serverCategory->count() == rows + 4, "category count");
            },
            [&] { require(bare.commonDb.fetchAll(categoriesSql) == rows + 4, "bare categories"); }));
        mine.push_back(Interleave(
            QStringLiteral("rows into the three-column list ") + size, QStringLiteral("-"), n,
            [&] {
                console.window->LoadDatabases();
                require(console.window->page0->tillDBName->count() == rows + 3, "database count");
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
        else {
            std::fprintf(stderr, "usage: qmr-bench [--json FILE] [--scale N] [--only startup,connect,rows]\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    std::vector<Figure> figures;
    try {
        QTemporaryDir driveC;
        require(driveC.isValid() && QDir().mkpath(driveC.path() + QStringLiteral("/prog")), "temporary drive C");
        if (wanted(o, "startup"))
            startupFigure(o, figures);
        if (wanted(o, "connect"))
            connectFigure(o, driveC.path(), figures);
        if (wanted(o, "rows"))
            rowFigures(o, driveC.path(), figures);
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
