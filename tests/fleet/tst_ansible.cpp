// The Ansible role run by ansible-playbook --diff with a local connection
// against a scratch drive C and the sandbox: it registers the host and
// verifies it, a second run changes nothing, and a wrong password of the day
// fails the host with the gate's reason; no output shows a password and no
// copy of the page is left on disk. A connection --check could not try fails
// the host with its reason. Skipped when ansible-playbook is not installed.

#include "core/OperatorGate.h"
#include "platform/LinuxPlatform.h"
#include "support/SandboxServer.h"
#include "support/TestPaths.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using qmr::test::SandboxServer;

class TestAnsible : public QObject {
    Q_OBJECT

private:
    SandboxServer server_;
    QTemporaryDir work_;
    QString playbook_;

    struct Play {
        int code = -1;
        QJsonObject stats; // the host's ok/changed/failures counts from the recap
        QString output;
    };

    // One run of the role on this host; `password` is the password of the
    // day. `commonHost` replaces the sandbox as the common server, and
    // `connect` false registers without the connection tests.
    Play play(const QString &password, const QString &driveC, const QString &commonHost = QString(),
              bool connect = true, const QJsonObject &comPorts = {})
    {
        QJsonObject settings{
            {QStringLiteral("Common"),
             QJsonObject{{QStringLiteral("Connector"), QStringLiteral("SQLODBC")},
                         {QStringLiteral("Host"), commonHost.isEmpty() ? server_.server() : commonHost},
                         {QStringLiteral("DBName"), QStringLiteral("QVXCommon")},
                         {QStringLiteral("User"), SandboxServer::demoUser()},
                         {QStringLiteral("Pswd"), SandboxServer::demoPassword()}}},
            {QStringLiteral("Till"),
             QJsonObject{{QStringLiteral("Connector"), QStringLiteral("MSOLEDBSQL")},
                         {QStringLiteral("Host"), server_.server()},
                         {QStringLiteral("DBName"), QStringLiteral("QVXCompany01")},
                         {QStringLiteral("User"), SandboxServer::demoUser()},
                         {QStringLiteral("Pswd"), SandboxServer::demoPassword()},
                         {QStringLiteral("Company"), QStringLiteral("01")},
                         {QStringLiteral("Branch"), QStringLiteral("HO")},
                         {QStringLiteral("TillLoginWH"), QStringLiteral("HO1")}}},
            {QStringLiteral("Local"),
             QJsonObject{{QStringLiteral("Connector"), QStringLiteral("SQLOLEDB")},
                         {QStringLiteral("Host"), server_.server()},
                         {QStringLiteral("DBName"), QStringLiteral("QVXTill")},
                         {QStringLiteral("User"), SandboxServer::demoUser()},
                         {QStringLiteral("Pswd"), SandboxServer::demoPassword()}}}};
        QJsonObject vars{{QStringLiteral("quorvex_registration_install_package"), false},
                         {QStringLiteral("quorvex_registration_program"), qmr::test::consoleProgram()},
                         {QStringLiteral("quorvex_registration_drive_c"), driveC},
                         {QStringLiteral("quorvex_registration_connect"), connect},
                         {QStringLiteral("quorvex_registration_password"), password},
                         {QStringLiteral("quorvex_registration_settings"), settings}};
        if (!comPorts.isEmpty())
            vars[QStringLiteral("quorvex_registration_com_ports")] = comPorts;
        const QString varsFile = work_.filePath(QStringLiteral("vars.json"));
        QFile f(varsFile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(vars).toJson());
        f.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ANSIBLE_ROLES_PATH"),
                   qmr::test::sourceDir() + QStringLiteral("/packaging/ansible/roles"));
        // The default output, whose recap line gives the host's counts
        // (ansible-core alone has no JSON output).
        env.insert(QStringLiteral("ANSIBLE_STDOUT_CALLBACK"), QStringLiteral("default"));
        env.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
        env.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), work_.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("ANSIBLE_HOME"), work_.filePath(QStringLiteral("home")));
        // Every temporary file of the play falls under the scratch folder,
        // where the test looks for copies of the page.
        env.insert(QStringLiteral("ANSIBLE_REMOTE_TMP"), work_.filePath(QStringLiteral("remote-tmp")));
        env.insert(QStringLiteral("TMPDIR"), work_.filePath(QStringLiteral("tmpdir")));
        env.insert(QStringLiteral("ANSIBLE_RETRY_FILES_ENABLED"), QStringLiteral("0"));
        p.setProcessEnvironment(env);
        // --diff: a template or file task of the role would show its content.
        p.start(QStringLiteral("ansible-playbook"),
                {QStringLiteral("--diff"), QStringLiteral("-i"), QStringLiteral("localhost,"), QStringLiteral("-c"),
                 QStringLiteral("local"), QStringLiteral("-e"), QStringLiteral("@") + varsFile, playbook_});
        Play result;
        if (!p.waitForFinished(240000))
            return result;
        result.code = p.exitCode();
        result.output = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        static const QRegularExpression recap(QStringLiteral("localhost\\s*:\\s*ok=(\\d+)\\s+changed=(\\d+)\\s+"
                                                             "unreachable=(\\d+)\\s+failed=(\\d+)"));
        const QRegularExpressionMatch m = recap.match(result.output);
        if (m.hasMatch()) {
            result.stats[QStringLiteral("ok")] = m.captured(1).toInt();
            result.stats[QStringLiteral("changed")] = m.captured(2).toInt();
            result.stats[QStringLiteral("failures")] = m.captured(4).toInt();
        }
        return result;
    }

    // A new drive C under the scratch folder, as a fresh till has it.
    QString newDriveC(const QString &name)
    {
        const QString driveC = work_.filePath(name);
        QDir().mkpath(driveC + QStringLiteral("/Program Files/Common Files/Microsoft Shared"));
        return driveC;
    }
    static QString settingsFileOf(const QString &driveC)
    {
        return driveC + QStringLiteral("/Program Files/Common Files/Microsoft Shared/MSHelp16/MSHelp16.cnf");
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ansible-playbook")).isEmpty())
            QSKIP("ansible-playbook is not installed (Debian package ansible-core): the role is not tested");
        QVERIFY(work_.isValid());
        QVERIFY(QDir().mkpath(work_.filePath(QStringLiteral("tmpdir"))));
        QVERIFY(server_.start());
        playbook_ = work_.filePath(QStringLiteral("play.yml"));
        QFile f(playbook_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("- hosts: localhost\n  gather_facts: false\n  roles:\n    - quorvex_registration\n");
    }

    void registersVerifiesAndStaysUnchanged()
    {
        qmr::LinuxPlatform platform(qmr::LinuxPlatform::defaultDriveC());
        const QString password = qmr::DailyPasswordsFor(platform.todayShortDate()).operatorPassword;
        const QString driveC = newDriveC(QStringLiteral("drive_c"));
        const QString settingsFile = settingsFileOf(driveC);

        const Play first = play(password, driveC);
        QVERIFY2(first.code == 0, qPrintable(first.output));
        QCOMPARE(first.stats.value(QStringLiteral("failures")).toInt(-1), 0);
        QVERIFY2(first.stats.value(QStringLiteral("changed")).toInt() >= 1, qPrintable(first.output));
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        QVERIFY(written.contains("DBName=QVXCompany01\r\n"));
        QVERIFY(written.contains("TillLoginWH=HO1\r\n"));

        const Play second = play(password, driveC);
        QVERIFY2(second.code == 0, qPrintable(second.output));
        QCOMPARE(second.stats.value(QStringLiteral("changed")).toInt(-1), 0);
        QCOMPARE(second.stats.value(QStringLiteral("failures")).toInt(-1), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        file.close();

        // The gate holds: the host fails with its reason, the file stays.
        const Play refused = play(QStringLiteral("0000"), driveC);
        QVERIFY(refused.code != 0);
        QCOMPARE(refused.stats.value(QStringLiteral("failures")).toInt(), 1);
        QVERIFY2(refused.output.contains(QStringLiteral("Password INVALID")), qPrintable(refused.output));
        for (const Play *run : {&first, &second, &refused})
            QVERIFY(!run->output.contains(SandboxServer::demoPassword()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        file.close();

        // No copy of the page, nor anything else holding its passwords, is
        // left in the scratch folder (drive C and the play's temporary
        // folders): only the test's own variables and the settings file hold
        // them.
        const QStringList holders{work_.filePath(QStringLiteral("vars.json")), settingsFile};
        for (QDirIterator it(work_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            QFile f(path);
            if (holders.contains(path) || !f.open(QIODevice::ReadOnly))
                continue;
            QVERIFY2(!f.readAll().contains(SandboxServer::demoPassword().toUtf8()), qPrintable(path));
        }
    }

    // Registered without the connection tests on a common server that does
    // not answer: --check fails the host, each connection with its reason,
    // the master test not tried.
    // The role's COM ports reach --map-com: each name leads to its device in
    // the Wine prefix that holds drive C; a device that is not one is refused.
    void mapsComPorts()
    {
        const QString password =
            qmr::DailyPasswordsFor(qmr::LinuxPlatform(qmr::LinuxPlatform::defaultDriveC()).todayShortDate())
                .operatorPassword;
        const QString driveC = newDriveC(QStringLiteral("wine/drive_c"));
        const QString dosdevices = work_.filePath(QStringLiteral("wine/dosdevices"));
        const Play run = play(password, driveC, QString(), false,
                              {{QStringLiteral("COM3"), QStringLiteral("/dev/null")},
                               {QStringLiteral("COM12"), QStringLiteral("/dev/zero")}});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QCOMPARE(QFile::symLinkTarget(dosdevices + QStringLiteral("/com3")), QStringLiteral("/dev/null"));
        QCOMPARE(QFile::symLinkTarget(dosdevices + QStringLiteral("/com12")), QStringLiteral("/dev/zero"));
        QVERIFY2(run.output.contains(QStringLiteral("COM3 \u2192 /dev/null")), qPrintable(run.output));

        const QString refusedC = newDriveC(QStringLiteral("wine2/drive_c"));
        const Play refused =
            play(password, refusedC, QString(), false, {{QStringLiteral("COM4"), QStringLiteral("/etc/passwd")}});
        QVERIFY(refused.code != 0);
        QVERIFY2(refused.output.contains(QStringLiteral("is not under /dev")), qPrintable(refused.output));
        QVERIFY(!QFile::exists(settingsFileOf(refusedC)));
        QVERIFY(!QFileInfo::exists(work_.filePath(QStringLiteral("wine2/dosdevices"))));
    }

    void notTriedConnectionShownWithItsReason()
    {
        qmr::LinuxPlatform platform(qmr::LinuxPlatform::defaultDriveC());
        const QString password = qmr::DailyPasswordsFor(platform.todayShortDate()).operatorPassword;
        const Play run = play(password, newDriveC(QStringLiteral("dead_common")), QStringLiteral("127.0.0.1,1"), false);
        QVERIFY(run.code != 0);
        QCOMPARE(run.stats.value(QStringLiteral("failures")).toInt(), 1);
        QVERIFY2(run.output.contains(QStringLiteral("master: not tried: the common server did not answer")),
                 qPrintable(run.output));
        QVERIFY2(QRegularExpression(QStringLiteral("common: failed: \\S")).match(run.output).hasMatch(),
                 qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("login: ok ")), qPrintable(run.output));
        QVERIFY(!run.output.contains(SandboxServer::demoPassword()));
    }
};

QTEST_GUILESS_MAIN(TestAnsible)
#include "tst_ansible.moc"
