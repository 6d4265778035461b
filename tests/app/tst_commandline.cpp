#include "support/TestPaths.h"

#include <QProcess>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void printSettings();
};

namespace {
struct Run {
    int code;
    QString out;
    QString err;
};

Run run(const QStringList &args)
{
    QProcess p;
    p.start(qmr::test::consoleProgram(), args);
    if (!p.waitForFinished(20000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}
} // namespace

void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stdoutPattern");
    QTest::newRow("version") << QStringList{"--version"} << 0 << "^7\\.04\\.12\\n$";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--drive-c DIR";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "^$";
    QTest::newRow("drive-c without value") << QStringList{"--drive-c"} << 2 << "^$";
}

void TestCommandLine::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, stdoutPattern);
    const Run r = run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(QRegularExpression(stdoutPattern).match(r.out).hasMatch(), qPrintable(r.out + r.err));
}

void TestCommandLine::printSettings()
{
    QTemporaryDir driveC;
    Run r = run({QStringLiteral("--drive-c"), driveC.path(), QStringLiteral("--print-settings")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(QStringLiteral("No settings file")), qPrintable(r.out + r.err));

    const QString folder = driveC.path() + QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/MSHelp16.cnf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Common]\r\nHost=db01\r\nPswd=secret\r\n[Local]\r\nPswd=\r\n");
    file.close();
    r = run({QStringLiteral("--drive-c"), driveC.path(), QStringLiteral("--print-settings")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("Common.Host=db01\n")));
    QVERIFY(r.out.contains(QStringLiteral("Common.Pswd=****\n")));
    QVERIFY(r.out.contains(QStringLiteral("Local.Pswd=\n")));
    QVERIFY(!r.out.contains(QStringLiteral("secret")));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
#include "support/TestPaths.h"
