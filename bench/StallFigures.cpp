// How long the console's window goes without running its events while it
// waits on a database or fills its lists: the longest gap between two ticks
// of a 1 ms timer on the window thread, from the moment the action starts
// until it has returned, as wall time and as the window thread's own CPU time
// in that gap (one turn of the event loop: what the console itself spends
// there, whatever else loads the machine). An operator sees a gap as a
// window that neither repaints nor answers.

#include "StallFigures.h"

#include "app/TfrmCMN990.h"
#include "app/StatusLine.h"
#include "console/TfrmQMR000.h"
#include "core/PickList.h"
#include "support/ConsoleAccess.h"
#include "support/OperatorLogIn.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qmr::bench {

namespace {

using test::QueueOperatorLogIn;
using test::SandboxServer;
using test::TestContext;

// A host that takes connections (the kernel completes them from the backlog)
// and never answers a byte.
class SilentHost {
public:
    // Binds to loopback with the port left at zero, so the kernel picks a free port, which
    // getsockname then reads back; listen's backlog of 16 lets the kernel complete up to that many
    // connections, and since nothing ever calls accept, no byte is sent to them.
    SilentHost()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("silent host did not listen");
        port_ = ntohs(address.sin_port);
    }
    // Closing the listening socket also drops any connections still waiting in its backlog, so one
    // console's hanging log-in ends with the block that owns the host.
    ~SilentHost() { ::close(fd_); }
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A 1 ms precise timer whose ticks run on the thread that owns it, here the window thread; any
// span in which that thread's event loop does not turn shows up as a long gap between two ticks.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    // Resets both worst values and takes fresh reference points, so a meter can be started again
    // without carrying an earlier run's figures.
    void start()
    {
        worst_ = 0;
        worstCpu_ = 0;
        clock_.start();
        last_ = 0;
        lastCpu_ = threadCpu();
        timer_.start();
    }
    // The longest gap in milliseconds, wall and window-thread CPU.
    std::pair<double, double> stop()
    {
        // A last tick closes the gap still open when the action returns: if a key press blocks for
        // 3000 ms with no tick at all, only this tick records that 3000 ms.
        tick();
        timer_.stop();
        // Gaps are kept in nanoseconds, so dividing by 1e6 gives milliseconds, for example
        // 15,000,000,000 ns becomes 15000 ms.
        return {double(worst_) / 1e6, double(worstCpu_) / 1e6};
    }

private:
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread's CPU time; ticks run on the window
    // thread, so this is that thread's time.
    static qint64 threadCpu()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 cpu = threadCpu();
        // The wall maximum and the CPU maximum are kept apart, so the two figures may come from
        // different gaps.
        worst_ = std::max(worst_, now - last_);
        worstCpu_ = std::max(worstCpu_, cpu - lastCpu_);
        last_ = now;
        lastCpu_ = cpu;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    qint64 lastCpu_ = 0;
    qint64 worstCpu_ = 0;
};

struct Gap {
    double wallMs = 0;
    double cpuMs = 0;
};

// The console shown on the screen, past the log-in gate, its common group
// pointed at `host` / `database`.
class ShownConsole {
public:
    // The platform and default SQL credentials are set before the window is built, and the
    // operator log-in is queued before show(), so the log-in gate is answered as soon as the
    // window comes up.
    ShownConsole(const QString &driveC, const QString &host, const QString &database)
    {
        test_.platform.driveC = driveC;
        test_.platform.programDir = driveC + QStringLiteral("/prog/");
        test_.platform.adapters = {{0, true, true, QByteArray::fromHex("001A2B3C4D5E")}};
        test_.context().config.defaultSqlUser = SandboxServer::demoUser();
        test_.context().config.defaultSqlPassword = SandboxServer::demoPassword();
        window = std::make_unique<TfrmQMR000>(test_.context());
        QueueOperatorLogIn(test_.dialogs);
        window->show();
        if (window->closed() || !window->isVisible())
            throw std::runtime_error("log-in refused");
        set("edCommonHost", host);
        set("edCommonDBName", database);
        set("edCommonUser", SandboxServer::demoUser());
        set("edCommonPswd", SandboxServer::demoPassword());
        // Lets the edits' changes take effect before any press is measured, so that work does not
        // count against the first key.
        QApplication::processEvents();
    }

    // A key as the operator presses it; the longest gap in the window's events.
    Gap press(Qt::Key key)
    {
        // A fresh meter for each press; keyClick delivers the key synchronously, so the measured
        // span runs from the press until its handler returns, with the ticks that fired in
        // between.
        StallMeter meter;
        meter.start();
        QTest::keyClick(window.get(), key);
        const auto [wall, cpu] = meter.stop();
        return {wall, cpu};
    }
    Gap pressF9() { return press(Qt::Key_F9); }
    // Throws with the control's object name when no line edit of that name exists, so a renamed
    // field stops the figures instead of giving a silent wrong setup.
    void set(const char *name, const QString &text)
    {
        auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(name));
        if (!edit)
            throw std::runtime_error(name);
        edit->setText(text);
    }
    TestContext &test() { return test_; }

    std::unique_ptr<TfrmQMR000> window;

private:
    TestContext test_;
};

// Wall and CPU are sorted separately, so their medians may come from different runs; the median is
// the element at size/2, which is the upper middle for an even count: with 6 runs it is index 3.
// Each caller passes at least one gap.
void report(const char *name, const std::vector<Gap> &gaps)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Gap &gap : gaps) {
        wall.push_back(gap.wallMs);
        cpu.push_back(gap.cpuMs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-44s longest gap median %7.1f ms, max %7.1f ms; window-thread CPU in one turn median %6.1f ms, "
                "max %6.1f ms over %zu runs   target <100 ms wall, <50 ms CPU\n",
                name, wall[wall.size() / 2], wall.back(), cpu[cpu.size() / 2], cpu.back(), wall.size());
    std::fflush(stdout);
}

// One recursive CTE counting 1 to rows feeds all three inserts; && skips the later inserts once
// one fails. printf('%05d') pads to five digits at least, so row 7 gives DRV00007 and row 100000
// gives DRV100000.
void seedDrivers(SandboxServer &server, int rows)
{
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
        + QString::number(rows) + QStringLiteral(") ");
    const bool ok =
        server.execSqlite(QStringLiteral("QVXCommon"),
                          QStringLiteral("INSERT INTO vcSysSQLDrivers (SQLDriver, Description) ") + numbers
                              + QStringLiteral("SELECT printf('DRV%05d', i), printf('Bench driver %05d', i) FROM n;"))
        && server.execSqlite(QStringLiteral("QVXCommon"),
                             QStringLiteral("INSERT INTO vcSettings (Suite, DisplayName, DBType, SvrCatCode, "
                                            "DisplaySeq, DBDbase, DefCO, DefBranch, DBHost, DBConnector, DBUser, "
                                            "DBPswd) ")
                                 + numbers
                                 + QStringLiteral("SELECT 'QUORVEX', printf('Bench Company %05d', i), 'LIVE', 'PRD', "
                                                  "i + 10, printf('QVXBench%05d', i), '01', 'HO', '127.0.0.1,1', "
                                                  "'SQLOLEDB.1', 'u', 'p' FROM n;"))
        && server.execSqlite(QStringLiteral("QVXCommon"),
                             QStringLiteral("INSERT INTO vcSvrCategory (Suite, SvrCatCode, SvrCatDesc) ") + numbers
                                 + QStringLiteral("SELECT 'QUORVEX', printf('C%05d', i), printf('Bench category "
                                                  "%05d', i) FROM n;"));
    if (!ok)
        throw std::runtime_error("seeding the lists");
}

// The warehouses go into the company database, QVXCompany01, not the common one the lists above
// use.
void seedWarehouses(SandboxServer &server, int rows)
{
    if (!server.execSqlite(
            QStringLiteral("QVXCompany01"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
                + QString::number(rows)
                + QStringLiteral(") INSERT INTO SYSWH (CO, Branch, WH, WHName, WHStatus) SELECT '01', 'HO', "
                                 "printf('%05d', i), printf('Bench warehouse number %05d', i), 'A' FROM n;")))
        throw std::runtime_error("seeding warehouses");
}

} // namespace

// Each case sits in its own scope, so its server or silent host and its console are destroyed
// before the next case starts.
void StallFigures(const QString &driveC, int scale)
{
    {
        // A host that takes the connection and never answers: the log-in
        // waits its whole time-out.
        SilentHost silent;
        ShownConsole console(driveC, QStringLiteral("127.0.0.1,%1").arg(silent.port()), QStringLiteral("QVXCommon"));
        // A single press only, because each one waits out the whole log-in time-out.
        std::vector<Gap> gaps{console.pressF9()};
        report("window stall: F9 to a silent host (15 s)", gaps);
    }
    {
        SandboxServer server;
        // The server is started with a fault that holds the log-in to QVXCommon, which the report
        // line gives as a 3 s log-in.
        if (!server.start({QStringLiteral("--fault"), QStringLiteral("delay=3000|@login QVXCommon")}))
            throw std::runtime_error("sandbox did not start");
        ShownConsole console(driveC, server.server(), QStringLiteral("QVXCommon"));
        std::vector<Gap> gaps;
        for (int i = 0; i < scale; ++i)
            gaps.push_back(console.pressF9());
        report("window stall: F9 with a 3 s log-in", gaps);
    }
    for (const int rows : {10000, 100000}) {
        SandboxServer server;
        if (!server.start())
            throw std::runtime_error("sandbox did not start");
        seedDrivers(server, rows);
        seedWarehouses(server, rows);
        ShownConsole console(driveC, server.server(), QStringLiteral("QVXCommon"));
        std::vector<Gap> f9;
        for (int i = 0; i < 3 * scale; ++i)
            f9.push_back(console.pressF9());
        // F5 on the demo company's log-in database, chosen as the operator
        // chooses it (its record fills the page), its warehouses that many.
        PickList &databases = TfrmQMR000::TestAccess::list(*console.window, "cmbTillDBName");
        // Finds the entry whose second column names QVXCompany01; chosen stays -1 when none does,
        // which the check below turns into an error.
        int chosen = -1;
        for (int i = 0; i < databases.count() && chosen < 0; ++i)
            if (databases.columnText(i, 1) == u"QVXCompany01")
                chosen = i;
        auto *combo = console.window->findChild<QComboBox *>(QStringLiteral("cmbTillDBName"));
        if (chosen < 0 || !combo)
            throw std::runtime_error("no log-in database QVXCompany01");
        combo->setCurrentIndex(chosen);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is emitted by hand to run the console's reaction to a choice.
        emit combo->activated(chosen);
        console.set("edTillLoginWH", QStringLiteral("HO2"));
        QApplication::processEvents();
        std::vector<Gap> f5;
        for (int i = 0; i < 3 * scale; ++i)
            f5.push_back(console.press(Qt::Key_F5));
        // The test dialogs record error boxes instead of showing them; any one of them means a
        // figure measured a failure, so the first is thrown.
        if (!console.test().dialogs.errorBoxes.isEmpty())
            throw std::runtime_error(console.test().dialogs.errorBoxes.first().toStdString());
        // The list must hold more entries than were seeded, which shows that F5 loaded the seeded
        // warehouses and did not stop early; the first status slot's text says why when it did
        // not.
        if (TfrmQMR000::TestAccess::list(*console.window, "cmbWH").count() <= rows)
            throw std::runtime_error("F5 loaded no warehouses: " + StatusSlots()[0].text.toStdString());
        const QByteArray size = rows == 10000 ? "10k" : "100k";
        report(("window stall: F9 with " + size + " entries").constData(), f9);
        report(("window stall: F5 with " + size + " warehouses").constData(), f5);
    }
}

} // namespace qmr::bench
