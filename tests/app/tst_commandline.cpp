/*
 * Runs the console program as a child process and checks its exit codes, stdout and stderr. It
 * covers option parsing, where usage errors exit 2 with nothing on stdout, and --print-settings in
 * its text and JSON forms. Each settings test builds its own settings file under a temporary drive
 * C passed with --drive-c, so no real Program Files folder is read. The last test runs the program
 * as an unprivileged user to check how it reports a settings folder it may not search.
 */
#include "support/TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void printSettings();
    void printSettingsJson();
    void settingsFolderOutsideTheGroup();
};

namespace {
using Run = qmr::test::ProgramRun;

// Every run of the program in these tests goes through RunConsoleProgram with the same 20000 wait.
Run run(const QStringList &args)
{
    return qmr::test::RunConsoleProgram(args, 20000);
}
} // namespace

// Each row gives the arguments, the expected exit code and a pattern that must match somewhere in
// stdout; "^$" demands empty stdout, and the version row demands exactly "7.04.12" and one
// newline.
void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stdoutPattern");
    QTest::newRow("version") << QStringList{"--version"} << 0 << "^7\\.04\\.12\\n$";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--drive-c DIR";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "-h, --help";
    QTest::newRow("help names --drive-c=DIR") << QStringList{"--help"} << 0 << "--drive-c=DIR";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "^$";
    QTest::newRow("drive-c without value") << QStringList{"--drive-c"} << 2 << "^$";
    QTest::newRow("help names --check") << QStringList{"--help"} << 0 << "--check .*--json";
    // --json with neither --print-settings nor --check is a usage error.
    QTest::newRow("json alone") << QStringList{"--json"} << 2 << "^$";
    // The two modes cannot be combined.
    QTest::newRow("check and print-settings") << QStringList{"--check", "--print-settings"} << 2 << "^$";
}

void TestCommandLine::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, stdoutPattern);
    const Run r = run(args);
    QCOMPARE(r.code, code);
    // The failure message shows both streams, so a usage error printed on stderr is visible.
    QVERIFY2(QRegularExpression(stdoutPattern).match(r.out).hasMatch(), qPrintable(r.out + r.err));
}

void TestCommandLine::printSettings()
{
    QTemporaryDir driveC;
    // An empty directory has no Program Files folder, so the settings reader finds nothing and the
    // program exits 1, writing "No settings file" to stderr only.
    Run r = run({QStringLiteral("--drive-c"), driveC.path(), QStringLiteral("--print-settings")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("No settings file")), qPrintable(r.out + r.err));
    QCOMPARE(r.out, QString());

    // Plain "Program Files" is used; with no "(x86)" folder, the reader's root falls back to it.
    const QString folder = driveC.path() + QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/MSHelp16.cnf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // CRLF lines as the suite writes them, with only a few keys; the printout still lists the
    // whole key table.
    file.write("[Common]\r\nHost=db01\r\nPswd=secret\r\n[Local]\r\nPswd=\r\n");
    file.close();
    r = run({QStringLiteral("--drive-c"), driveC.path(), QStringLiteral("--print-settings")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("Common.Host=db01\n")));
    // A stored password prints as "****" and an empty one stays empty; the check after it makes
    // sure the password text never reaches stdout.
    QVERIFY(r.out.contains(QStringLiteral("Common.Pswd=****\n")));
    QVERIFY(r.out.contains(QStringLiteral("Local.Pswd=\n")));
    QVERIFY(!r.out.contains(QStringLiteral("secret")));
}

void TestCommandLine::printSettingsJson()
{
    QTemporaryDir driveC;
    const QStringList args{QStringLiteral("--drive-c"), driveC.path(), QStringLiteral("--print-settings"),
                           QStringLiteral("--json")};
    Run r = run(args);
    QCOMPARE(r.code, 1);
    // In JSON mode the refusal also goes to stdout, as an "error" string with no "settings"
    // object.
    QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QVERIFY2(root.value(QStringLiteral("error")).toString().contains(QStringLiteral("No settings file")),
             qPrintable(r.out + r.err));
    QVERIFY(!root.contains(QStringLiteral("settings")));

    const QString folder = driveC.path() + QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/MSHelp16.cnf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "=" inside a value; a stored and an empty password.
    file.write("[Common]\r\nHost=db01,1433\r\nPswd=Host\r\n[Till]\r\nUser=a=b\r\nPswd=\r\n");
    file.close();
    r = run(args);
    QCOMPARE(r.code, 0);
    root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // The path is reported as built from the --drive-c directory, with '/' separators.
    QCOMPARE(root.value(QStringLiteral("settingsFile")).toString(), folder + QStringLiteral("/MSHelp16.cnf"));
    const QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    const QJsonObject common = settings.value(QStringLiteral("Common")).toObject();
    const QJsonObject till = settings.value(QStringLiteral("Till")).toObject();
    // A value is everything after the first '=', so "a=b" and the comma in "db01,1433" survive
    // intact.
    QCOMPARE(common.value(QStringLiteral("Host")).toString(), QStringLiteral("db01,1433"));
    QCOMPARE(common.value(QStringLiteral("Pswd")).toString(), QStringLiteral("****"));
    QCOMPARE(till.value(QStringLiteral("User")).toString(), QStringLiteral("a=b"));
    QCOMPARE(till.value(QStringLiteral("Pswd")).toString(), QString());
    // Every key of the text form is there, in its section.
    const Run text = run({QStringLiteral("--drive-c"), driveC.path(), QStringLiteral("--print-settings")});
    // The text form prints one line per key, including "Key=" lines for empty values, so its line
    // count must equal the keys summed over the JSON sections.
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    int keys = 0;
    for (const QJsonValue &section : settings)
        keys += int(section.toObject().size());
    QCOMPARE(keys, int(lines.size()));
    // HelpDevice is absent from the file yet present with keys: the sections come from the key
    // table, not from the file.
    QVERIFY(!settings.value(QStringLiteral("HelpDevice")).toObject().isEmpty());
    QVERIFY(!r.out.contains(QStringLiteral("secret")));
}

void TestCommandLine::settingsFolderOutsideTheGroup()
{
    // A monitoring user outside the settings folder's group may not search it:
    // the program says it cannot read the file rather than that there is none.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Switching to another user needs root and the setpriv tool; without them the test is skipped,
    // not failed.
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv to run the program as another user");
    // User and group 65534 with no supplementary groups, so the process belongs to no group that
    // the settings folder grants.
    const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), qmr::test::consoleProgram()};
    const auto runAsNobody = [&](const QStringList &args) {
        QProcess p;
        p.start(setpriv, asNobody + args);
        if (!p.waitForFinished(20000))
            return Run{-1, {}, QStringLiteral("timed out")};
        return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError())};
    };
    // The unprivileged user must be able to reach the program itself, or every later failure would
    // be meaningless.
    if (runAsNobody({QStringLiteral("--version")}).code != 0)
        QSKIP("the build tree is not reachable for an unprivileged user");

    QTemporaryDir driveC;
    // Opens the drive C directory to others for search, so only the settings folder's own mode
    // stands in the way.
    QVERIFY(QFile::setPermissions(
        driveC.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QString folder = driveC.path() + QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/MSHelp16.cnf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Common]\r\nHost=db01\r\n");
    file.close();
    // Folder mode 0750: others get no search right, so the user cannot even look up the file and
    // must get "Cannot read file" rather than a missing-file message.
    QVERIFY(QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));

    const Run r = runAsNobody({QStringLiteral("--drive-c"), driveC.path(), QStringLiteral("--print-settings")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("Cannot read file")) && r.err.contains(QStringLiteral("MSHelp16.cnf")),
             qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("does not exist")), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
