// The bare Qt Widgets program the console's first F9 and F5 are held against:
// a shown window with the same six pick lists, filled the plain way
// (QComboBox::addItems), after the same log-ins and statements over plain
// ODBC calls. F9 logs in to the common database, reads the drivers into the
// three connector lists, the log-in databases into their list (the database
// and host columns kept beside it), tests master and reads the server
// categories; F5 logs in to the company database in manual-commit mode and
// reads its warehouses into their list.
//
//   qmr-bench-first-bare [--mode first|repeat|end] [--presses N] [--lists items|stringlist]
// "repeat" presses F9 N times (3). With "--lists stringlist" every list is
// backed by a QStringListModel given the whole list at once (setStringList),
// the leanest plain Qt way to hold a list of texts; by default the lists are
// filled with QComboBox::addItems.
// The connection strings come from QMR_BENCH_COMMON, QMR_BENCH_MASTER and
// QMR_BENCH_COMPANY. One line per step (StepProbe.h), with the entries the
// step's lists hold; exit 0 when every step succeeded.

#include "BareOdbc.h"
#include "StepProbe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>
#include <QStringListModel>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using qmr::bench::BareOdbc;

namespace {

std::u16string fromEnvironment(const char *name)
{
    return QString::fromUtf8(qgetenv(name)).toStdU16String();
}

QString text(std::u16string_view view)
{
    return QString(reinterpret_cast<const QChar *>(view.data()), qsizetype(view.size()));
}

QString codeAndText(std::u16string_view code, std::u16string_view description)
{
    return text(code) + QStringLiteral(" - ") + text(description);
}

class BareWindow : public QMainWindow {
public:
    explicit BareWindow(bool stringModels) : stringModels_(stringModels)
    {
        auto *page = new QWidget(this);
        auto *form = new QFormLayout(page);
        const auto list = [&](const char *label) {
            auto *combo = new QComboBox(page);
            if (stringModels_)
                combo->setModel(new QStringListModel(combo));
            form->addRow(QString::fromLatin1(label), combo);
            return combo;
        };
        common = list("Common driver");
        company = list("Company driver");
        local = list("Local driver");
        databases = list("Log-in database");
        categories = list("Server category");
        warehouses = list("Warehouse");
        status = new QLabel(page);
        form->addRow(status);
        setCentralWidget(page);
        resize(1000, 700);
        const auto shortcut = [this](Qt::Key key, int (BareWindow::*step)()) {
            auto *action = new QAction(this);
            action->setShortcut(QKeySequence(key));
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
            connect(action, &QAction::triggered, this, [this, step] { entries = (this->*step)(); });
        };
        shortcut(Qt::Key_F9, &BareWindow::connectCommon);
        shortcut(Qt::Key_F5, &BareWindow::connectCompany);
    }

    int connectCommon()
    {
        if (!commonDb.connect(fromEnvironment("QMR_BENCH_COMMON")))
            return -1;
        status->setText(QStringLiteral("Loading"));
        QCoreApplication::processEvents();
        QStringList drivers{QStringLiteral("*NONE* - No Provider")};
        commonDb.fetchEach(
            u"SELECT [SQLDriver], [Description] FROM vcSysSQLDrivers WITH (NOLOCK)  ORDER BY [SQLDriver]",
            [&](const std::u16string_view *f, int) { drivers.append(codeAndText(f[0], f[1])); });
        for (QComboBox *combo : {common, company, local})
            fill(combo, drivers);
        QStringList names;
        databaseNames.clear();
        databaseHosts.clear();
        commonDb.fetchEach(u"SELECT [DisplayName], [DBDbase], [DefCO], [DefBranch], [DBHost]  FROM vcSettings "
                           u"WITH (NOLOCK) ORDER BY [DisplaySeq]",
                           [&](const std::u16string_view *f, int) {
                               names.append(text(f[0]) + QStringLiteral(" [") + text(f[2]) + QLatin1Char('-')
                                            + text(f[3]) + QLatin1Char(']'));
                               databaseNames.append(text(f[1]));
                               databaseHosts.append(text(f[4]));
                           });
        fill(databases, names);
        databases->setCurrentIndex(-1);
        if (!masterDb.connect(fromEnvironment("QMR_BENCH_MASTER")))
            return -1;
        QStringList categoryTexts;
        commonDb.fetchEach(u"SELECT [SvrCatCode], [SvrCatDesc] FROM vcSvrCategory WITH (NOLOCK) WHERE [Suite] = "
                           u"'QUORVEX' ORDER BY [SvrCatCode] ",
                           [&](const std::u16string_view *f, int) { categoryTexts.append(codeAndText(f[0], f[1])); });
        fill(categories, categoryTexts);
        status->setText(QStringLiteral("Loaded"));
        QCoreApplication::processEvents();
        return common->count() + company->count() + local->count() + databases->count() + categories->count();
    }

    int connectCompany()
    {
        if (!companyDb.connect(fromEnvironment("QMR_BENCH_COMPANY"), false))
            return -1;
        QStringList texts{QStringLiteral(" ")};
        companyDb.fetchEach(u"SELECT [WH], [WHName] FROM SYSWH WITH (NOLOCK) WHERE [CO] = '01'   AND [Branch] = "
                            u"'HO' ORDER BY [WH]",
                            [&](const std::u16string_view *f, int) { texts.append(codeAndText(f[0], f[1])); });
        fill(warehouses, texts);
        status->setText(QStringLiteral("Connected"));
        return warehouses->count();
    }

    void fill(QComboBox *combo, const QStringList &texts)
    {
        if (stringModels_) {
            static_cast<QStringListModel *>(combo->model())->setStringList(texts);
            return;
        }
        combo->clear();
        combo->addItems(texts);
    }

    bool stringModels_;
    int entries = -1;
    BareOdbc commonDb;
    BareOdbc masterDb;
    BareOdbc companyDb;
    QComboBox *common, *company, *local, *databases, *categories, *warehouses;
    QStringList databaseNames, databaseHosts;
    QLabel *status;
};

} // namespace

int main(int argc, char **argv)
{
    qmr::bench::ArmEndProbe();
    bool repeat = false;
    bool end = false;
    bool stringModels = false;
    int presses = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--mode")) {
            repeat = !std::strcmp(argv[i + 1], "repeat");
            end = !std::strcmp(argv[i + 1], "end");
        } else if (!std::strcmp(argv[i], "--presses")) {
            presses = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--lists")) {
            stringModels = !std::strcmp(argv[i + 1], "stringlist");
        }
    }
    QApplication app(argc, argv);
    qmr::bench::PaintCounter counter;
    app.installEventFilter(&counter);
    BareWindow window(stringModels);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        _exit(3);
    const auto press = [&](Qt::Key key) {
        window.entries = -1;
        QTest::keyClick(&window, key);
        return window.entries;
    };
    bool ok = qmr::bench::ProbeStep("F9", counter, [&] { return press(Qt::Key_F9); }) > 0;
    if (repeat) {
        for (int i = 1; i < presses; ++i)
            ok = ok && qmr::bench::ProbeStep("F9", counter, [&] { return press(Qt::Key_F9); }) > 0;
    } else {
        // The operator's choice of a log-in database, then F5.
        const int chosen = int(window.databaseNames.indexOf(QStringLiteral("QVXCompany01")));
        window.databases->setCurrentIndex(chosen);
        ok = ok && chosen >= 0 && qmr::bench::ProbeStep("F5", counter, [&] { return press(Qt::Key_F5); }) > 0;
    }
    if (end && ok) {
        // The window closed, the program ends as a Qt program does.
        qmr::bench::StartEndProbe();
        window.close();
        return 0;
    }
    std::fflush(stdout);
    _exit(ok ? 0 : 5);
}
