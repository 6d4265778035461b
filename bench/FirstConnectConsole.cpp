// The console as a technician meets it: started afresh, the operator let in,
// the window shown; then F9 (connect-common) and, once a log-in database is
// chosen, F5 (connect-DB-host), each pressed as a key on the shown window and
// measured until what it changed is painted (StepProbe.h).
//
//   qmr-bench-first-console --server HOST --drive-c DIR [--mode first|repeat|end] [--presses N]
// "first" presses F9, chooses the demo company's log-in database and presses
// F5; "repeat" presses F9 N times (3); "end" does what "first" does, then
// closes the console and times the program's end. One line per step, with the entries the
// step's lists hold; exit 0 when every step succeeded.

#include "StepProbe.h"

#include "app/TfrmCMN990.h"
#include "console/TfrmQMR000.h"
#include "core/PickList.h"
#include "support/ConsoleAccess.h"
#include "support/OperatorLogIn.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace qmr;
using qmr::test::QueueOperatorLogIn;
using qmr::test::SandboxServer;

int main(int argc, char **argv)
{
    bench::ArmEndProbe();
    QString server;
    QString driveC;
    bool repeat = false;
    bool end = false;
    int presses = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--server"))
            server = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--drive-c"))
            driveC = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--mode")) {
            repeat = !std::strcmp(argv[i + 1], "repeat");
            end = !std::strcmp(argv[i + 1], "end");
        } else if (!std::strcmp(argv[i], "--presses"))
            presses = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    bench::PaintCounter counter;
    app.installEventFilter(&counter);

    // The fakes stand in for the operator (log-in window) and the machine;
    // the window, its lists and the database path are the console's own.
    test::TestContext test;
    test.platform.driveC = driveC;
    test.platform.programDir = driveC + QStringLiteral("/prog/");
    test.platform.adapters = {{0, true, true, QByteArray::fromHex("001A2B3C4D5E")}};
    test.context().config.defaultSqlUser = QStringLiteral("sa");
    test.context().config.defaultSqlPassword = QStringLiteral("x");
    QueueOperatorLogIn(test.dialogs);
    TfrmQMR000 window(test.context());
    window.show();
    if (window.closed() || !QTest::qWaitForWindowActive(&window))
        _exit(3);
    const auto set = [&window](const char *name, const QString &text) {
        if (auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name)))
            edit->setText(text);
    };
    set("edCommonHost", server);
    set("edCommonDBName", QStringLiteral("QVXCommon"));
    set("edCommonUser", SandboxServer::demoUser());
    set("edCommonPswd", SandboxServer::demoPassword());
    QCoreApplication::processEvents();

    const auto count = [&window](const char *list) { return TfrmQMR000::TestAccess::list(window, list).count(); };
    const auto clean = [&test] { return test.dialogs.errorBoxes.isEmpty() && test.dialogs.messageBoxes.isEmpty(); };
    const auto f9 = [&]() -> int {
        QTest::keyClick(&window, Qt::Key_F9);
        if (!TfrmQMR000::TestAccess::commonConnected(window) || !clean())
            return -1;
        return count("cmbCmnConnector") + count("cmbQVXConnector") + count("cmbLocConnector") + count("cmbTillDBName")
            + count("cmbServerCategory");
    };
    bool ok = bench::ProbeStep("F9", counter, f9) > 0;
    if (repeat) {
        for (int i = 1; i < presses; ++i)
            ok = ok && bench::ProbeStep("F9", counter, f9) > 0;
    } else if (ok) {
        // The operator's choice of a log-in database (its record fills the
        // page), a stored log-in warehouse, then F5.
        PickList &databases = TfrmQMR000::TestAccess::list(window, "cmbTillDBName");
        int chosen = -1;
        for (int i = 0; i < databases.count() && chosen < 0; ++i)
            if (databases.columnText(i, 1) == u"QVXCompany01")
                chosen = i;
        auto *combo = window.findChild<QComboBox *>(QStringLiteral("cmbTillDBName"));
        ok = chosen >= 0 && combo;
        if (ok) {
            combo->setCurrentIndex(chosen);
            emit combo->activated(chosen);
            set("edTillLoginWH", QStringLiteral("HO2"));
            QCoreApplication::processEvents();
            ok = clean()
                && bench::ProbeStep("F5", counter,
                                    [&]() -> int {
                                        QTest::keyClick(&window, Qt::Key_F5);
                                        PickList &warehouses = TfrmQMR000::TestAccess::list(window, "cmbWH");
                                        return clean() && warehouses.currentIndex() > 0 ? warehouses.count() : -1;
                                    })
                    > 0;
        }
    }
    if (end && ok) {
        // What Save does after its closing message: the console closes and the
        // program ends (its sessions closed, its windows and lists let go).
        bench::StartEndProbe();
        window.close();
        return 0;
    }
    std::fflush(stdout);
    _exit(ok ? 0 : 5);
}
