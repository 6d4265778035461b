/*
 * Tests InitGlobals with a TestContext whose platform fields set the program folder, network
 * adapters, volume serial and machine name. InitGlobals fills the workstation record from these
 * values and makes the program's working folders one level under the program folder. The tests
 * check how values are formatted, that existing folders and files are kept, that blanks around the
 * folder are trimmed, and that a folder that cannot be made is passed over quietly.
 */
#include "core/AppContext.h"
#include "app/InitGlobals.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qmr;

namespace {
// The working folders expected under the program folder; one test counts the folder's entries
// against this list's size.
const QStringList folders{"TEMP", "SQL", "LOGS", "PDF", "Upgrades", "Session"};
}

class TestInitGlobals : public QObject {
    Q_OBJECT
private slots:
    void fillsRecord();
    void createsOnlyMissingFolders();
    void blanksAroundTheProgramFolder();
    void unwritableProgramFolderIsSkipped();
};

void TestInitGlobals::fillsRecord()
{
    QTemporaryDir dir;
    test::TestContext context;
    context.platform.programDir = dir.path() + u'/';
    // The MAC bytes come out as dashed uppercase hex pairs: 001A2B3C4D5E gives
    // "00-1A-2B-3C-4D-5E".
    context.platform.adapters = {{0, true, true, QByteArray::fromHex("001A2B3C4D5E")}};
    // The serial prints as eight uppercase hex digits, zero-padded: 0xABCD gives "0000ABCD".
    context.platform.serial = 0x0000ABCD;
    context.platform.name = QStringLiteral("TILL01");
    // A leftover memo line, to show that InitGlobals empties both SQL memos.
    context.context().SQLMemo1 << QStringLiteral("stale");

    InitGlobals();

    const WorkstationSettings &s = context.settings();
    QCOMPARE(s.AppFolder, dir.path() + u'/');
    QCOMPARE(s.SQLFolder, dir.path() + QStringLiteral("/SQL/"));
    QCOMPARE(s.MACAddress, QStringLiteral("00-1A-2B-3C-4D-5E"));
    QCOMPARE(s.SerialNo, QStringLiteral("0000ABCD"));
    QCOMPARE(s.PCName, QStringLiteral("TILL01"));
    QCOMPARE(s.ProgramVersion, QStringLiteral("7.04.12"));
    for (const QString *c : {&s.DefConnector, &s.TillConnector, &s.CommonConnector, &s.LocalConnector})
        QCOMPARE(*c, QStringLiteral("SQLOLEDB.1"));
    QVERIFY(context.context().SQLMemo1.isEmpty());
    QVERIFY(context.context().SQLMemo2.isEmpty());
    // Everything else stays empty until the settings file is read.
    QVERIFY(s.CommonHost.isEmpty() && s.LocalStandAloneTill.isEmpty() && s.ScaleAttached.isEmpty());
}

void TestInitGlobals::createsOnlyMissingFolders()
{
    QTemporaryDir dir;
    // SQL exists already and holds a file; InitGlobals must leave both in place with the file's
    // bytes unchanged.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("SQL")));
    QFile kept(dir.path() + QStringLiteral("/SQL/DataUCMN.sql"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("select 1\r\n");
    kept.close();

    test::TestContext context;
    context.platform.programDir = dir.path() + u'/';
    InitGlobals();

    for (const QString &f : folders)
        QVERIFY2(QFileInfo(dir.path() + u'/' + f).isDir(), qPrintable(f));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("select 1\r\n"));
    // Only one level: nothing else appears.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), folders.size());
}

void TestInitGlobals::blanksAroundTheProgramFolder()
{
    QTemporaryDir dir;
    test::TestContext context;
    // Leading blanks must be trimmed before the folder paths are built, or the folders would be
    // made in a blank-named path.
    context.platform.programDir = QStringLiteral("  ") + dir.path() + u'/';
    InitGlobals();
    for (const QString &f : folders)
        QVERIFY2(QFileInfo(dir.path() + u'/' + f).isDir(), qPrintable(f));
}

void TestInitGlobals::unwritableProgramFolderIsSkipped()
{
    test::TestContext context;
    // Folders cannot be made under /proc, yet InitGlobals raises no exception and shows no box,
    // and it still sets the record's folder paths from the program folder.
    context.platform.programDir = QStringLiteral("/proc/no-such-program-folder/");
    InitGlobals(); // no exception, no message
    QVERIFY(context.dialogs.messageBoxes.isEmpty());
    QCOMPARE(context.settings().SQLFolder, QStringLiteral("/proc/no-such-program-folder/SQL/"));
}

QTEST_GUILESS_MAIN(TestInitGlobals)
#include "tst_initglobals.moc"
