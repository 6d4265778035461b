// The sandbox driven by Node's tedious, a client that reads the answer to a cancelled request and
// the acknowledgement of its ATTENTION as two separate messages. Skips itself without node or
// without the tedious package (installed by tests/sandbox/install-node-deps, CTest's set-up step).

#include "support/SandboxServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using qmr::test::SandboxServer;

class TestSandboxTedious : public QObject {
    Q_OBJECT

private:
    SandboxServer server_;
    QString node_;

    QString nodeModules() const { return QStringLiteral(QMR_NODE_DIR "/node_modules"); }

private slots:
    void initTestCase()
    {
        node_ = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node_.isEmpty())
            QSKIP("node is not installed");
        if (!QFileInfo::exists(nodeModules() + QStringLiteral("/tedious/package.json")))
            QSKIP("tedious is not installed (tests/sandbox/install-node-deps " QMR_NODE_DIR ")");
    }

    // A statement held by a delay rule is cancelled after 300 ms, or one whose 500,000 rows are
    // being sent at its first row: tedious reports ECANCEL at once and the same connection runs the
    // next statement, in clear and inside TLS.
    void cancelDelayedStatement_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("what");
        QTest::newRow("clear") << false << QString();
        QTest::newRow("encrypted") << true << QString();
        QTest::newRow("rows being sent, clear") << false << QStringLiteral("rows");
        QTest::newRow("rows being sent, encrypted") << true << QStringLiteral("rows");
    }
    void cancelDelayedStatement()
    {
        QFETCH(bool, encrypted);
        QFETCH(QString, what);
        QVERIFY(server_.start(encrypted ? QStringList{QStringLiteral("--tls")} : QStringList{}));
        QVERIFY(server_.addFault(QStringLiteral("delay=8000*1|SELECT 'slow'")));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), nodeModules());
        p.setProcessEnvironment(env);
        p.start(node_,
                {QStringLiteral(QMR_NODE_SCRIPTS "/cancel.js"), QString::number(server_.port()), SandboxServer::user(),
                 SandboxServer::password(), QStringLiteral("QVXCommon"),
                 encrypted ? QStringLiteral("encrypt") : QStringLiteral("clear"), what});
        QVERIFY(p.waitForFinished(40000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("cancelled ECANCEL")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("next after")), qPrintable(out));
        const int ms = out.section(QStringLiteral("cancelled ECANCEL after "), 1).section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY2(ms > 0 && ms < 4000, qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestSandboxTedious)
#include "tst_tedious.moc"
