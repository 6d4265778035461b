// MSHelp16.cnf: reading it as the suite's programs do, writing it line for
// line and crash-safely, and the support print-out.

#include "app/TfrmCMN001.h"
#include "settings/SettingsFile.h"
#include "core/WorkstationSettings.h"
#include "support/NonRegularFile.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qmr;
using WS = WorkstationSettings;

namespace {

// Every field of the file's key table, in the table's order.
struct Field {
    // Section and key as they appear in the file; memberNamed joins them as "Section.Key".
    const char *section;
    const char *key;
    // Pointer to the record field the key fills, so the helpers can reach any field by name
    // through r.*member.
    QString WS::*member;
};
// writeFullRecord checks that FullSaveReadBack has as many pairs as this table has entries, so a
// key added here needs its pair there.
const Field Fields[] = {
    {"Common", "Connector", &WS::CommonConnector}, {"Common", "Host", &WS::CommonHost},
    {"Common", "User", &WS::CommonUser}, {"Common", "Pswd", &WS::CommonPswd},
    {"Common", "DBName", &WS::CommonDBName}, {"Common", "OnAzure", &WS::CommonOnAzure},
    {"Common", "SvrCat", &WS::CommonSvrCat}, {"Local", "Connector", &WS::LocalConnector},
    {"Local", "Host", &WS::LocalHost}, {"Local", "User", &WS::LocalUser}, {"Local", "Pswd", &WS::LocalPswd},
    {"Local", "DBName", &WS::LocalDBName}, {"Local", "StandAloneTill", &WS::LocalStandAloneTill},
    {"Local", "OnAzure", &WS::LocalOnAzure}, {"Till", "Connector", &WS::TillConnector},
    {"Till", "Host", &WS::TillHost}, {"Till", "User", &WS::TillUser}, {"Till", "Pswd", &WS::TillPswd},
    {"Till", "DBName", &WS::TillDBName}, {"Till", "AllowDBConnect", &WS::TillAllowDBConnect},
    {"Till", "Company", &WS::TillCO}, {"Till", "Branch", &WS::TillBranch}, {"Till", "Kestrix", &WS::TillKestrix},
    {"Till", "ScaleAttached", &WS::ScaleAttached}, {"Till", "ScalePort", &WS::ScalePort},
    {"Till", "ScaleBaudRate", &WS::ScaleBaudRate}, {"Till", "ScaleDataBits", &WS::ScaleDataBits},
    {"Till", "ScaleStopBits", &WS::ScaleStopBits}, {"Till", "ScaleParity", &WS::ScaleParity},
    {"Till", "ScaleMachine", &WS::ScaleMachine}, {"Till", "SignPad", &WS::SignPad},
    {"Till", "SignPadType", &WS::SignPadType}, {"Till", "TillLoginWH", &WS::TillLoginWH},
    {"Till", "CardDeviceType", &WS::CardDeviceType}, {"Till", "CardDeviceID", &WS::CardDeviceID},
    {"Till", "AltPrinter1", &WS::AltPrinter1}, {"Till", "AltPrinter2", &WS::AltPrinter2},
    {"Till", "AltPrinter3", &WS::AltPrinter3}, {"Till", "PoleAttached", &WS::PoleAttached},
    {"Till", "PolePort", &WS::PolePort}, {"Till", "PoleBaudRate", &WS::PoleBaudRate},
    {"Till", "PoleByteSize", &WS::PoleByteSize}, {"Till", "PoleStopBits", &WS::PoleStopBits},
    {"Till", "PoleParity", &WS::PoleParity}, {"HelpDevice", "DeviceActive", &WS::DeviceActive},
    {"HelpDevice", "DeviceIni", &WS::DeviceIni}, {"HelpDevice", "DeviceUseCP", &WS::DeviceUseCP},
    {"HelpDevice", "DeviceCP", &WS::DeviceCP}, {"HelpDevice", "DeviceUseIP", &WS::DeviceUseIP},
    {"HelpDevice", "DeviceIPAddr", &WS::DeviceIPAddr}, {"HelpDevice", "DeviceIPPort", &WS::DeviceIPPort},
    {"HelpDevice", "RevmaxActive", &WS::RevmaxActive}, {"HelpDevice", "RevmaxURL", &WS::RevmaxURL},
    {"HelpDevice", "BDActive", &WS::BDActive}, {"HelpDevice", "BDDeviceCode", &WS::BDDeviceCode},
    {"HelpDevice", "BDDeviceName", &WS::BDDeviceName},
};

// Returns nullptr for a name not in Fields, which compareFields turns into a failure naming it.
QString WS::*memberNamed(const QString &name)
{
    // Built on the first call only and kept for the rest of the process.
    static const QHash<QString, QString WS::*> byName = [] {
        QHash<QString, QString WS::*> h;
        for (const Field &f : Fields)
            h.insert(QLatin1String(f.section) + u'.' + QLatin1String(f.key), f.member);
        return h;
    }();
    return byName.value(name, nullptr);
}

const QString Shared = QStringLiteral("/Common Files/Microsoft Shared");
const QString Plain = QStringLiteral("/Program Files");
const QString X86 = QStringLiteral("/Program Files (x86)");

// A drive C directory for one test.
class DriveC {
public:
    QString root() const { return dir_.path(); }
    // QVERIFY inside a helper returns from the helper only; the calling test records the failure
    // and goes on.
    void mkpath(const QString &relative) const { QVERIFY(QDir().mkpath(root() + relative)); }
    // The settings file's full path, e.g. root + "/Program Files/Common Files/Microsoft
    // Shared/MSHelp16/MSHelp16.cnf".
    QString file(const QString &programFiles = Plain) const
    {
        return root() + programFiles + Shared + QStringLiteral("/MSHelp16/MSHelp16.cnf");
    }
    // Program Files with the settings folder and, when given, the file.
    void install(const QByteArray &content, const QString &programFiles = Plain) const
    {
        mkpath(programFiles + Shared + QStringLiteral("/MSHelp16"));
        // A null array (QByteArray()) makes only the folders; an empty but non-null one would
        // still create an empty file.
        if (!content.isNull())
            put(file(programFiles), content);
    }
    static void put(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        // Truncate, so put replaces any earlier content instead of overwriting only its start.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), content.size());
    }
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a comparison with expected content fails
        // instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // Removed with its contents when the DriveC goes out of scope, so each test starts from an
    // empty drive.
    QTemporaryDir dir_;
};

// The record as InitGlobals leaves it, plus a marker that a read must replace.
void initialRecord(WS &r)
{
    // The read rows expect an empty or missing connector to come back as "SQLOLEDB.1", the
    // DefConnector set here. "before" lets the failure cases show that a read left the record
    // alone.
    r.DefConnector = r.CommonConnector = r.LocalConnector = r.TillConnector = QStringLiteral("SQLOLEDB.1");
    r.CommonHost = QStringLiteral("before");
}

// "Section.Key=value" pairs a record must hold.
void compareFields(const WS &r, const QStringList &expected)
{
    for (const QString &pair : expected) {
        // The name is the text before the first "=" and the value is all after it, so
        // "Till.Pswd=p=w;d" checks "p=w;d".
        const QString name = pair.section(u'=', 0, 0);
        QString WS::*member = memberNamed(name);
        // QVERIFY2 returns before a null member could be dereferenced.
        QVERIFY2(member, qPrintable(name));
        QCOMPARE(r.*member, pair.section(u'=', 1));
    }
}

// The page and record of a typical Save, with blanks where the operator typed
// them and Windows-1252 characters outside ASCII.
void fullSave(SettingsPage &p, WS &r)
{
    p.sFormat = QStringLiteral("A");
    p.sCmnConnector = QStringLiteral("MSOLEDBSQL");
    p.sLocConnector = QStringLiteral("*NONE*");
    p.sStandAlone = QStringLiteral("N");
    p.sQVXConnector = QStringLiteral("SQLOLEDB.1");
    p.sTillDBName = QStringLiteral("QVX_LOGIN");
    // Blanks around this value, Kestrix and CO are gone in the file ("AllowDBConnect=Y",
    // "Kestrix=7", "Company=CO1"). The host's blanks and backslash are kept as typed.
    p.sAllowDBConnect = QStringLiteral(" Y ");
    p.sFixIP = QStringLiteral("N");
    p.edCommonHost = QStringLiteral("  sql01\\QUORVEX ");
    p.edCommonUser = QStringLiteral("sa");
    p.edCommonPswd = QStringLiteral("Ke##v4nT");
    p.edCommonDBName = QStringLiteral("QVXCommon");
    // The file holds "SvrCat=PRD" for this entry.
    p.cmbServerCategory = QStringLiteral(" PRD - Production servers");
    p.edLocHost = QStringLiteral("(local)");
    p.edLocUser = QStringLiteral("till");
    // Kept with its blanks in the file, where é and € are the single bytes shown in
    // fullSaveFile(). Reading back trims the blanks.
    p.edLocPswd = QStringLiteral(" café€ ");
    p.edLocDBName = QStringLiteral("QVXTill");
    p.edTillHost = QStringLiteral("dbhost,1433");
    p.edTillUser = QStringLiteral("qvx");
    p.edTillPswd = QStringLiteral("p=w;d");
    p.edCO = QStringLiteral(" CO1 ");
    p.edBranch = QStringLiteral("BR2");
    p.edKestrix = QStringLiteral(" 7 ");

    r.PoleAttached = QStringLiteral("Y");
    // " COM1 " is written as "PolePort=COM1", while DeviceIni below keeps its blanks in the file
    // (" init=1 ").
    r.PolePort = QStringLiteral(" COM1 ");
    r.PoleBaudRate = QStringLiteral("9600");
    r.PoleByteSize = QStringLiteral("8");
    r.PoleStopBits = QStringLiteral("ONESTOPBIT");
    r.PoleParity = QStringLiteral("None");
    r.ScaleAttached = QStringLiteral("N");
    r.ScalePort = QStringLiteral("COM2");
    r.ScaleBaudRate = QStringLiteral("4800");
    r.ScaleDataBits = QStringLiteral("7");
    r.ScaleStopBits = QStringLiteral("1.5");
    r.ScaleParity = QStringLiteral("Even");
    r.ScaleMachine = QStringLiteral("Slitter");
    r.SignPad = QStringLiteral("Y");
    r.SignPadType = QStringLiteral("WACOM");
    r.TillLoginWH = QStringLiteral("WH1");
    r.CardDeviceType = QStringLiteral("M");
    r.CardDeviceID = QStringLiteral("00-1A-2B-3C-4D-5E");
    r.AltPrinter1 = QStringLiteral("Kitchen Printer");
    // An empty field is written as its key with nothing after "=".
    r.AltPrinter2 = QString();
    r.AltPrinter3 = QStringLiteral("Bar");
    r.DeviceActive = QStringLiteral("Y");
    r.DeviceIni = QStringLiteral(" init=1 ");
    r.DeviceUseCP = QStringLiteral("N");
    r.DeviceCP = QString();
    r.DeviceUseIP = QStringLiteral("Y");
    r.DeviceIPAddr = QStringLiteral("10.0.0.5");
    r.DeviceIPPort = QStringLiteral("4001");
    r.RevmaxActive = QStringLiteral("N");
    r.RevmaxURL = QString();
    r.BDActive = QStringLiteral("Y");
    r.BDDeviceCode = QStringLiteral("01");
    r.BDDeviceName = QStringLiteral("Digital Persona Biometic Device (U4500)");
    // Fields the writer does not take from the record.
    r.CommonHost = QStringLiteral("not from the record");
    r.CommonOnAzure = QStringLiteral("Y");
}

// The file fullSave() gives, byte for byte (Windows-1252, CR LF, no BOM).
QByteArray fullSaveFile()
{
    // 65 lines: section headers, key lines, and a line of one blank closing each section but
    // [System].
    const char *lines[] = {
        "[System]", "Format=A",
        "[Common]", "Connector=MSOLEDBSQL", "Host=  sql01\\QUORVEX ", "User=sa", "Pswd=Ke##v4nT",
        "DBName=QVXCommon", "SvrCat=PRD", " ",
        "[Local]", "Connector=*NONE*", "Host=(local)", "User=till", "Pswd= caf\xe9\x80 ", "DBName=QVXTill",
        "StandAloneTill=N", " ",
        "[Till]", "Connector=SQLOLEDB.1", "Host=dbhost,1433", "User=qvx", "Pswd=p=w;d", "DBName=QVX_LOGIN",
        "Company=CO1", "Branch=BR2", "AllowDBConnect=Y", "FixIP=N", "Kestrix=7", "PoleAttached=Y",
        "PolePort=COM1", "PoleBaudRate=9600", "PoleByteSize=8", "PoleStopBits=ONESTOPBIT", "PoleParity=None",
        "ScaleAttached=N", "ScalePort=COM2", "ScaleBaudRate=4800", "ScaleDataBits=7", "ScaleStopBits=1.5",
        "ScaleParity=Even", "ScaleMachine=Slitter", "SignPad=Y", "SignPadType=WACOM", "TillLoginWH=WH1",
        "CardDeviceType=M", "CardDeviceID=00-1A-2B-3C-4D-5E", "AltPrinter1=Kitchen Printer", "AltPrinter2=",
        "AltPrinter3=Bar", " ",
        "[HelpDevice]", "DeviceActive=Y", "DeviceIni= init=1 ", "DeviceUseCP=N", "DeviceCP=", "DeviceUseIP=Y",
        "DeviceIPAddr=10.0.0.5", "DeviceIPPort=4001", "RevmaxActive=N", "RevmaxURL=", "BDActive=Y",
        "BDDeviceCode=01", "BDDeviceName=Digital Persona Biometic Device (U4500)", " ",
    };
    // Ties this table to writeFullRecord's check that SettingsFileLines gives 65 lines.
    static_assert(std::size(lines) == 65);
    QByteArray file;
    for (const char *line : lines)
        file += QByteArray(line) + "\r\n";
    return file;
}

// Every field as a read of fullSaveFile() yields it: surrounding blanks gone,
// the OnAzure keys back at "N".
const QStringList FullSaveReadBack = {
    "Common.Connector=MSOLEDBSQL", "Common.Host=sql01\\QUORVEX", "Common.User=sa", "Common.Pswd=Ke##v4nT",
    "Common.DBName=QVXCommon", "Common.OnAzure=N", "Common.SvrCat=PRD",
    "Local.Connector=*NONE*", "Local.Host=(local)", "Local.User=till", "Local.Pswd=café€",
    "Local.DBName=QVXTill", "Local.StandAloneTill=N", "Local.OnAzure=N",
    "Till.Connector=SQLOLEDB.1", "Till.Host=dbhost,1433", "Till.User=qvx", "Till.Pswd=p=w;d",
    "Till.DBName=QVX_LOGIN", "Till.AllowDBConnect=Y", "Till.Company=CO1", "Till.Branch=BR2", "Till.Kestrix=7",
    "Till.ScaleAttached=N", "Till.ScalePort=COM2", "Till.ScaleBaudRate=4800", "Till.ScaleDataBits=7",
    "Till.ScaleStopBits=1.5", "Till.ScaleParity=Even", "Till.ScaleMachine=Slitter", "Till.SignPad=Y",
    "Till.SignPadType=WACOM", "Till.TillLoginWH=WH1", "Till.CardDeviceType=M",
    "Till.CardDeviceID=00-1A-2B-3C-4D-5E", "Till.AltPrinter1=Kitchen Printer", "Till.AltPrinter2=",
    "Till.AltPrinter3=Bar", "Till.PoleAttached=Y", "Till.PolePort=COM1", "Till.PoleBaudRate=9600",
    "Till.PoleByteSize=8", "Till.PoleStopBits=ONESTOPBIT", "Till.PoleParity=None",
    "HelpDevice.DeviceActive=Y", "HelpDevice.DeviceIni=init=1", "HelpDevice.DeviceUseCP=N",
    "HelpDevice.DeviceCP=", "HelpDevice.DeviceUseIP=Y", "HelpDevice.DeviceIPAddr=10.0.0.5",
    "HelpDevice.DeviceIPPort=4001", "HelpDevice.RevmaxActive=N", "HelpDevice.RevmaxURL=",
    "HelpDevice.BDActive=Y", "HelpDevice.BDDeviceCode=01",
    "HelpDevice.BDDeviceName=Digital Persona Biometic Device (U4500)",
};

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // Permission bits plus setuid, setgid and sticky. Returns mode_t(-1) when stat fails, so a
    // missing file never matches an expected mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

QStringList folderEntries(const QString &path)
{
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // shows up in the comparisons.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// What the System Error window was given, read while it was open.
struct SystemError {
    // Copied from the window's fields while it is still open.
    QString errorNo, message, prgName, routine;
};

test::FakeDialogs::Handler recordSystemError(QList<SystemError> &seen)
{
    // seen is captured by reference and must outlive every window the handler answers. Only
    // TfrmCMN001 windows are recorded, but every window is accepted.
    return [&seen](QDialog &window) {
        auto *w = qobject_cast<TfrmCMN001 *>(&window);
        if (w)
            seen.append({w->xErrorNo, w->xMessage, w->xPrgName, w->xRoutine});
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void readWithoutFile_data();
    void readWithoutFile();
    void readUsesX86();
    void unreadableFileIsReported();
    void readAsWindowsReads_data();
    void readAsWindowsReads();
    void markHidingSectionIsRefused_data();
    void markHidingSectionIsRefused();
    void everyLineKeptAcrossPieces_data();
    void everyLineKeptAcrossPieces();
    void notRegularFileIsRefused_data();
    void notRegularFileIsRefused();

    void writeFullRecord();
    void replaceKeepsModeAndDropsReaderOnlyKeys();
    void newFileTakesTheFolderGroup();
    void writeUsesX86();
    void folderFailures_data();
    void folderFailures();
    void failedWriteKeepsOldFile();
    void onlyRegularFileIsReplaced_data();
    void onlyRegularFileIsReplaced();
    void refusedValues_data();
    void refusedValues();

    void printSettings();
    void printSettingsWithoutFile();
};

// Each row checks only the fields it lists; the rest of the record is not compared.
void TestSettingsFile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    // With no [Till] section, its keys take defaults (CardDeviceType M, ScaleBaudRate 9600,
    // ScaleMachine Others) and its connector takes DefConnector. Pole keys stay empty. Keys
    // missing from [Local] and [HelpDevice] get defaults too: StandAloneTill Y, DeviceActive N.
    QTest::newRow("[Till] missing: its defaults, DefConnector as connector")
        << QByteArray("[Common]\r\nHost=h\r\n[Local]\r\nHost=l\r\n")
        << QStringList{"Common.Host=h", "Till.Connector=SQLOLEDB.1", "Till.AllowDBConnect=N",
                       "Till.CardDeviceType=M", "Till.ScaleAttached=N", "Till.ScaleBaudRate=9600",
                       "Till.ScaleDataBits=8", "Till.ScaleStopBits=1", "Till.ScaleParity=None",
                       "Till.ScaleMachine=Others", "Till.SignPad=N", "Till.Host=", "Till.PoleAttached=",
                       "Till.PoleBaudRate=", "Local.StandAloneTill=Y", "Common.OnAzure=N", "Local.OnAzure=N",
                       "HelpDevice.DeviceActive=N", "HelpDevice.RevmaxActive=N", "HelpDevice.BDActive=N",
                       "HelpDevice.DeviceUseCP="};
    // Section and key names match in any letter case, and blanks around names and values are
    // dropped.
    QTest::newRow("names in other letter case and with blanks around them")
        << QByteArray("[ common ]\r\n  HOST  =  srv1  \r\nconnector=MSOLEDBSQL\r\n[HELPDEVICE]\r\n"
                      "  bdactive = Y\r\n[till]\r\nALTPRINTER1=  Front Desk  \r\n")
        << QStringList{"Common.Host=srv1", "Common.Connector=MSOLEDBSQL", "HelpDevice.BDActive=Y",
                       "Till.AltPrinter1=Front Desk"};
    // A key present with an empty or blank value stays empty, whereas the same keys missing in the
    // first row took defaults.
    QTest::newRow("keys present but empty stay empty")
        << QByteArray("[Local]\r\nStandAloneTill=\r\n[Till]\r\nAllowDBConnect=\r\nCardDeviceType=   \r\n"
                      "ScaleBaudRate=\r\n[HelpDevice]\r\nBDActive=\r\n")
        << QStringList{"Local.StandAloneTill=", "Till.AllowDBConnect=", "Till.CardDeviceType=",
                       "Till.ScaleBaudRate=", "HelpDevice.BDActive="};
    // Only "ALL" in capitals, after trimming, means no category; "all" is kept as a category.
    QTest::newRow("SvrCat ALL with blanks reads as empty")
        << QByteArray("[Common]\r\nSvrCat=   ALL   \r\n") << QStringList{"Common.SvrCat="};
    QTest::newRow("SvrCat all in lower case is a category")
        << QByteArray("[Common]\r\nSvrCat=all\r\n") << QStringList{"Common.SvrCat=all"};
    // Each empty or blank connector gets DefConnector on its own, and Till's written value is left
    // alone.
    QTest::newRow("empty connectors get DefConnector, each on its own")
        << QByteArray("[Common]\r\nConnector=\r\n[Local]\r\nConnector=   \r\n[Till]\r\nConnector=MSOLEDBSQL\r\n")
        << QStringList{"Common.Connector=SQLOLEDB.1", "Local.Connector=SQLOLEDB.1", "Till.Connector=MSOLEDBSQL"};
    // [Tills] is not [Till], so its Host is not read. Pswd, absent from [Common], stays empty.
    QTest::newRow("unknown sections and keys are ignored")
        << QByteArray("[Other]\r\nHost=x\r\nPswd=y\r\n[Common]\r\nExtra=1\r\nHost=a\r\n[Tills]\r\nHost=z\r\n")
        << QStringList{"Common.Host=a", "Common.Pswd=", "Till.Host="};
    // The first occurrence of a key wins (Host="unbalanced, not Host=second). Quotes go only when
    // a matching pair encloses the whole value. "[Local" without "]" is no header, so the DBName
    // after it still belongs to [Common]. The later [LOCAL] copy is ignored, leaving Local.DBName
    // empty.
    QTest::newRow("profile rules: quotes, duplicates, comments, stray lines")
        << QByteArray("Host=before-any-section\r\n[Common]\r\nPswd=\"abc\"\r\nUser='u v'\r\nHost=\"unbalanced\r\n"
                      "Host=second\r\n;DBName=commented\r\nno equals sign\r\n[Local\r\nDBName=still common\r\n"
                      "[Local]\r\nPswd=\"x\" y\"\r\nUser=a;b ; c\r\nHost=\"\r\n[LOCAL]\r\nDBName=later copy\r\n")
        << QStringList{"Common.Pswd=abc", "Common.User=u v", "Common.Host=\"unbalanced",
                       "Common.DBName=still common", "Local.Pswd=x\" y", "Local.User=a;b ; c", "Local.Host=\"",
                       "Local.DBName="};
    // The file is read in pieces; a line longer than a piece is held only
    // while it may matter.
    const QByteArray longText(300000, 'n');
    // Each long run is 300 000 bytes, far over one read piece. The runs appear as a value of an
    // unread key, as a key name, and as a line in an unread section.
    const QByteArray longLines = QByteArray("[Common]\r\nNote=") + longText + "\r\n" + longText
        + "=x\r\nHost=h\r\n[Other]\r\n" + longText + "\r\n[Till]\r\nHost=t\r\n";
    QTest::newRow("long lines the record does not read are passed over")
        << longLines << QStringList{"Common.Host=h", "Till.Host=t"};
    // A 300 000-character Pswd value spanning several pieces is kept whole. The final Host line
    // has no line end and is still read.
    QTest::newRow("a long value of a key the record reads is kept whole")
        << QByteArray("[Common]\r\nPswd=") + longText + "\r\nHost=h"
        << QStringList{QStringLiteral("Common.Pswd=") + QString::fromLatin1(longText), "Common.Host=h"};
    // Without a byte-order mark, bytes above 0x7F are Windows-1252 text, and a lone LF ends a
    // line.
    QTest::newRow("Windows-1252 text, LF-only line ends")
        << QByteArray("[Local]\nPswd=caf\xe9\x80\x93\nHost=M\xfcller\n")
        << QStringList{QString::fromUtf8("Local.Pswd=café€“"), QString::fromUtf8("Local.Host=Müller")};
}

void TestSettingsFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);

    DriveC c;
    c.install(file);
    WS r;
    initialRecord(r);
    // True means a settings file was found and read.
    QVERIFY(ReadSettingsFile(c.root(), r));
    compareFields(r, expected);
}

void TestSettingsFile::readWithoutFile_data()
{
    QTest::addColumn<QString>("folders");
    QTest::newRow("no Program Files") << QString();
    QTest::newRow("Program Files without Common Files") << Plain;
    QTest::newRow("no MSHelp16 folder") << Plain + Shared;
    QTest::newRow("folder without the file") << Plain + Shared + QStringLiteral("/MSHelp16");
    // A folder under the file's name counts as no file.
    QTest::newRow("settings file name is a folder") << Plain + Shared + QStringLiteral("/MSHelp16/MSHelp16.cnf");
}

void TestSettingsFile::readWithoutFile()
{
    QFETCH(QString, folders);
    DriveC c;
    if (!folders.isEmpty())
        c.mkpath(folders);
    WS r;
    initialRecord(r);
    // A missing file returns false and applies no defaults: LocalStandAloneTill and CardDeviceType
    // stay empty instead of becoming "Y" and "M".
    QVERIFY(!ReadSettingsFile(c.root(), r));
    // The record keeps its values: no defaults, no flags.
    QCOMPARE(r.CommonHost, QStringLiteral("before"));
    QCOMPARE(r.TillConnector, QStringLiteral("SQLOLEDB.1"));
    QCOMPARE(r.LocalStandAloneTill, QString());
    QCOMPARE(r.CardDeviceType, QString());
}

void TestSettingsFile::readUsesX86()
{
    DriveC c;
    c.install("[Common]\r\nHost=plain\r\n", Plain);
    c.install("[Common]\r\nHost=x86\r\n", X86);
    WS r;
    QVERIFY(ReadSettingsFile(c.root(), r));
    // With both folders present, the "(x86)" one is read.
    QCOMPARE(r.CommonHost, QStringLiteral("x86"));

    // The "(x86)" folder wins even where it holds no settings file.
    QVERIFY(QFile::remove(c.file(X86)));
    QVERIFY(!ReadSettingsFile(c.root(), r));
}

void TestSettingsFile::unreadableFileIsReported()
{
    // Root passes permission checks, so chmod 0 would not make the file unreadable.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    DriveC c;
    c.install("[Common]\r\nHost=h\r\n");
    QVERIFY(::chmod(QFile::encodeName(c.file()).constData(), 0) == 0);
    WS r;
    initialRecord(r);
    // Unlike a missing file, an unreadable one throws SettingsFileError, and the record keeps its
    // "before" marker. PrintSettings then reports it and returns 1.
    QVERIFY_THROWS_EXCEPTION(SettingsFileError, ReadSettingsFile(c.root(), r));
    QCOMPARE(r.CommonHost, QStringLiteral("before"));
    QString text;
    QTextStream out(&text);
    QCOMPARE(PrintSettings(out, c.root()), 1);
    QVERIFY2(text.startsWith(QStringLiteral("Cannot read file")), qPrintable(text));
}

// Writes the mark, then each UTF-16 code unit of text in the chosen byte order. A character
// outside the BMP goes out as its two surrogate units.
QByteArray utf16(const QString &text, bool little)
{
    QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        bytes.append(little ? lo : hi).append(little ? hi : lo);
    }
    return bytes;
}

// Files that the suite's programs, through the Windows profile API, read in
// ways a plain line reader would not: encodings chosen by a byte-order mark,
// keys without "=", the API's own set of blanks, NUL characters.
void TestSettingsFile::readAsWindowsReads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    const QString unicode = QString::fromUtf8("[Common]\r\nHost=h\r\nPswd=café€Ł\r\n[Till]\r\nUser=ü\r\n");
    const QStringList unicodeRead{"Common.Host=h", QString::fromUtf8("Common.Pswd=café€Ł"),
                                  QString::fromUtf8("Till.User=ü")};
    // The mark before [Common] does not hide that section.
    QTest::newRow("UTF-8 byte-order mark: first section kept, text decoded as UTF-8")
        << QByteArray("\xEF\xBB\xBF") + unicode.toUtf8() << unicodeRead;
    QTest::newRow("UTF-16 little-endian (Windows \"Unicode\")") << utf16(unicode, true) << unicodeRead;
    QTest::newRow("UTF-16 big-endian") << utf16(unicode, false) << unicodeRead;
    // A trailing odd byte that cannot form a code unit is ignored.
    QTest::newRow("UTF-16 with an odd last byte") << utf16(unicode, true) + 'x' << unicodeRead;
    // A file holding only a mark reads as empty: Host is empty and [Till] takes defaults such as
    // CardDeviceType M.
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList{"Common.Host=", "Till.CardDeviceType=M"};
    // The API compares names letter case blind for A to Z only; Unicode case
    // folding would take the long s for "s" and the Kelvin sign for "k".
    const QString folding = QString::fromUtf8("[Common]\r\nHo\u017Ft=folded\r\nHost=h\r\n"
                                              "[Till]\r\n\u212Aestrix=folded\r\nkESTRIX=7\r\n");
    // U+017F and U+212A do not match "s" and "K", so those lines are other keys, and the plain
    // ones after them are read.
    const QStringList foldingRead{"Common.Host=h", "Till.Kestrix=7"};
    QTest::newRow("UTF-8: no Unicode case folding of names")
        << QByteArray("\xEF\xBB\xBF") + folding.toUtf8() << foldingRead;
    QTest::newRow("UTF-16: no Unicode case folding of names") << utf16(folding, true) << foldingRead;
    // A malformed UTF-8 sequence is one U+FFFD, however many of its bytes
    // came before it went wrong; only at the very end of the file does a lead
    // byte take the bytes after it along.
    QTest::newRow("UTF-8: malformed sequences as the API decodes them")
        << QByteArray("\xEF\xBB\xBF[Common]\r\nPswd=a\xE2\x82\r\nUser=b\xF0\x9F\x98\r\n"
                      "Host=\xE2\x82\xAC\xC0\xAF\xED\xA0\x80x\xF4\x90\x80\x80\r\nConnector=c\xF0\x41\r\n"
                      "DBName=d\xF0\x41")
        << QStringList{QString::fromUtf8("Common.Pswd=a\uFFFD"), QString::fromUtf8("Common.User=b\uFFFD"),
                       QString::fromUtf8("Common.Host=€\uFFFD\uFFFD\uFFFD\uFFFDx\uFFFD\uFFFD\uFFFD"),
                       QString::fromUtf8("Common.Connector=c\uFFFDA"), QString::fromUtf8("Common.DBName=d\uFFFD")};
    // A second mark hides the section after it. Here that is [Other], so the read goes on, unlike
    // the files markHidingSectionIsRefused expects to be refused.
    QTest::newRow("UTF-8: a second mark hides only a section the record does not read")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Other]\r\nHost=o\r\n[Common]\r\nHost=h\r\n")
        << QStringList{"Common.Host=h"};
    QTest::newRow("UTF-8: a second mark before [System], whose key the record does not take")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[System]\r\nFormat=A\r\n[Common]\r\nHost=h\r\n")
        << QStringList{"Common.Host=h"};
    QTest::newRow("UTF-16: a second mark before [System]")
        << utf16(QChar(0xFEFF) + QStringLiteral("[System]\r\nFormat=A\r\n[Common]\r\nHost=h\r\n"), true)
        << QStringList{"Common.Host=h"};
    // A line starting with a mark is not a header. "Host=x" after it is therefore a duplicate in
    // [Common], where the first wins, and User=u is read.
    QTest::newRow("UTF-8: a marked header after the section is a line of that section")
        << QByteArray("\xEF\xBB\xBF[Common]\r\nHost=h\r\n\xEF\xBB\xBF[Common]\r\nHost=x\r\nUser=u\r\n")
        << QStringList{"Common.Host=h", "Common.User=u"};
    // Without a leading mark the file is Windows-1252, so these three bytes are three characters.
    QTest::newRow("mark bytes inside the file are Windows-1252 text")
        << QByteArray("[Common]\r\nPswd=\xEF\xBB\xBF\r\n") << QStringList{QString::fromUtf8("Common.Pswd=ï»¿")};

    // Brackets inside a value and an unclosed "[Common" are no headers, but "  [ common ]  " is.
    // The later [Common] copy is ignored, so User stays empty.
    QTest::newRow("other programs' sections around ours, brackets in their lines")
        << QByteArray("[Other]\r\nHost=[Common]x\r\n[Common\r\nHost=wrong\r\n  [ common ]  \r\nHost=h\r\n"
                      "[Printer]\r\nHost=p\r\n[Common]\r\nUser=second copy ignored\r\n")
        << QStringList{"Common.Host=h", "Common.User="};

    // A key line without "=" takes that key's place, and the key then reads as missing. It hides
    // CardDeviceType=X, which takes its default M, and Host=h, which stays empty. A bare
    // ScaleParity after ScaleParity=Odd changes nothing.
    QTest::newRow("key without = hides later lines and reads as missing")
        << QByteArray("[Till]\r\nCardDeviceType\r\nCardDeviceType=X\r\n Host \r\nHost=h\r\n"
                      "ScaleParity=Odd\r\nScaleParity\r\n")
        << QStringList{"Till.CardDeviceType=M", "Till.Host=", "Till.ScaleParity=Odd"};

    // The trimmed characters are TAB, LF, VT, FF, CR, 0x1A and space. 0x01, 0x1F, 0x7F, 0xA0 and
    // ESC stay, and quotes inside ESC are not at the ends, so they are kept. "\x01Connector" is an
    // unknown key, so Connector falls back to DefConnector.
    QTest::newRow("only TAB LF VT FF CR Ctrl-Z and space are trimmed")
        << QByteArray("\x1a[\x0b" "Common\x0c]\x1a\r\n\x1a Host \x0b=\x0c\t h \x1a\r\nUser=\x01u\x1f\r\n"
                      "Pswd=\x7f p\xa0\r\nDBName= \x1b\"d\"\x1b \r\n\x01" "Connector=SQLNCLI\r\n")
        << QStringList{"Common.Host=h", "Common.User=\x01u\x1f", QString::fromUtf8("Common.Pswd=\x7f p\u00a0"),
                       "Common.DBName=\x1b\"d\"\x1b", "Common.Connector=SQLOLEDB.1"};
    // 0x01 is kept inside the brackets, so the section is not [Common] and its Host is not read.
    QTest::newRow("control character inside the brackets names another section")
        << QByteArray("[Common\x01]\r\nHost=x\r\n") << QStringList{"Common.Host="};

    // The length 86 is given because the literal holds NULs, at the first of which the array would
    // otherwise end. Text after a NUL is dropped: "Ho\0st" names "Ho", so Host stays empty, and
    // "[Till\0junk]" is [Till].
    QTest::newRow("NUL ends a value, a name and a section name")
        << QByteArray("[Common]\r\nPswd=ab\0cd\r\nUser=\"q\0\"\r\nHo\0st=x\r\nDBName=\0\r\n"
                      "[Till\0junk]\r\nHost=t\r\nUser\0junk=u\r\n", 86)
        << QStringList{"Common.Pswd=ab", "Common.User=\"q", "Common.Host=", "Common.DBName=", "Till.Host=t",
                       "Till.User=u"};
}

void TestSettingsFile::readAsWindowsReads()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);

    DriveC c;
    c.install(file);
    WS r;
    initialRecord(r);
    QVERIFY(ReadSettingsFile(c.root(), r));
    compareFields(r, expected);

    WS fromBytes;
    initialRecord(fromBytes);
    // The same bytes go through ReadSettingsBytes as well, so the file reader and the byte reader
    // must agree on every row.
    ReadSettingsBytes(file, fromBytes);
    compareFields(fromBytes, expected);
}

// A byte-order mark at the start of a header line hides that section from the
// suite's programs (two marks at the top of a file edited twice, two files
// joined). Taking it as missing would put its defaults on the page and the
// next Save would store them over the real settings, so such a file is
// refused with a text that says what to mend.
void TestSettingsFile::markHidingSectionIsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::newRow("two UTF-8 marks before [Common]")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Common]\r\nHost=h\r\n[Till]\r\nHost=t\r\n") << "Common";
    // A mark followed by a blank still hides the section after it, whatever its letter case.
    QTest::newRow("a joined file's mark before [Till]")
        << QByteArray("\xEF\xBB\xBF[Common]\r\nHost=h\r\n\xEF\xBB\xBF [till]\r\nHost=t\r\n") << "Till";
    QTest::newRow("UTF-16 with a second mark")
        << utf16(QChar(0xFEFF) + QStringLiteral("[Local]\r\nHost=l\r\n"), true) << "Local";
}

void TestSettingsFile::markHidingSectionIsRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    DriveC c;
    c.install(file);
    WS r;
    initialRecord(r);
    QString error;
    try {
        ReadSettingsFile(c.root(), r);
    } catch (const SettingsFileError &e) {
        error = e.text();
    }
    // The error must name the hidden section and the byte-order mark, and the record keeps its
    // marker.
    QVERIFY2(error.contains(QStringLiteral("[%1] section").arg(section)), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("byte-order mark")), qPrintable(error));
    QCOMPARE(r.CommonHost, QStringLiteral("before"));

    QString text;
    QTextStream out(&text);
    // PrintSettings gives the same reason and returns 1.
    QCOMPARE(PrintSettings(out, c.root()), 1);
    QVERIFY2(text.contains(QStringLiteral("byte-order mark")), qPrintable(text));
}

// The file is read in pieces of 64 KB. A line longer than that which the
// record does not read is passed over once it is long enough, and one it
// reads is held whole; either way the line after it is read. Each row puts
// the line end of three such lines (in a section the record does not read,
// a key it does not read, a key it reads) at the same distance from a piece
// boundary, the last character before it taking two bytes in UTF-8.
void TestSettingsFile::everyLineKeptAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("password");

    // Must equal the reader's piece size for the rows to place line ends at piece boundaries.
    constexpr qsizetype Piece = 64 * 1024;
    const struct {
        const char *name;
        int unit; // bytes per character of the text used
        // Encodes text with no mark; the UTF-16 encoders drop utf16()'s mark with mid(2), so that
        // marks[] adds it once.
        QByteArray (*encode)(const QString &);
    } encodings[] = {
        {"ANSI", 1, [](const QString &t) { return t.toLatin1(); }},
        {"UTF-8", 1, [](const QString &t) { return t.toUtf8(); }},
        {"UTF-16LE", 2, [](const QString &t) { return utf16(t, true).mid(2); }},
        {"UTF-16BE", 2, [](const QString &t) { return utf16(t, false).mid(2); }},
    };
    // Indexed like encodings: nothing for ANSI, then the UTF-8, UTF-16LE and UTF-16BE marks.
    const QByteArray marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    const struct {
        const char *name;
        QString text;
    } lineEnds[] = {{"CR LF", QStringLiteral("\r\n")}, {"LF", QStringLiteral("\n")}, {"CR", QStringLiteral("\r")}};

    for (int e = 0; e < 4; ++e) {
        const auto &enc = encodings[e];
        for (const auto &eol : lineEnds) {
            for (int offset = -4; offset <= 3; ++offset) {
                // Offsets that are not whole code units are skipped, so for UTF-16 only -4, -2, 0
                // and 2 remain.
                if (offset % enc.unit != 0)
                    continue;
                QByteArray file = marks[e];
                QString password;
                bool placed = true;
                // Appends `start`, filler, "é" and the line end, the line end's
                // first byte at `boundary` + offset.
                const auto longLine = [&](const QString &start, qsizetype boundary) {
                    // Example for ANSI, offset 0, first long line. The file holds "[Other]\r\n" (9
                    // bytes), and fixed is 6 ("Note=" plus é), so fill is (131072 + 0 - 9 - 6) / 1
                    // = 131057. The line end then starts at 9 + 5 + 131057 + 1 = 131072.
                    const qsizetype fixed = enc.encode(start + QStringLiteral("é")).size();
                    const qsizetype fill = (boundary + offset - file.size() - fixed) / enc.unit;
                    const QString value = QString(fill, u'x') + QStringLiteral("é");
                    file += enc.encode(start + value);
                    // Stays true only if every long line landed exactly; QVERIFY(placed) stops a
                    // row whose arithmetic missed.
                    placed = placed && file.size() == boundary + offset;
                    file += enc.encode(eol.text);
                    // For the Pswd line this value becomes the row's expected password.
                    return value;
                };
                file += enc.encode(QStringLiteral("[Other]") + eol.text);
                // Three long lines end near pieces 2, 4 and 6: one in an unread section, one of an
                // unread key, one of the Pswd key.
                longLine(QStringLiteral("Note="), 2 * Piece);
                file += enc.encode(QStringLiteral("[Common]") + eol.text);
                longLine(QStringLiteral("Note="), 4 * Piece);
                password = longLine(QStringLiteral("Pswd="), 6 * Piece);
                // The short lines right after the long ones must still be read.
                file += enc.encode(QStringLiteral("Host=h") + eol.text + QStringLiteral("[Till]") + eol.text
                                   + QStringLiteral("Host=t") + eol.text);
                QVERIFY(placed);
                QTest::addRow("%s, %s, line end at boundary %+d", enc.name, eol.name, offset) << file << password;
            }
        }
    }
}

void TestSettingsFile::everyLineKeptAcrossPieces()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, password);

    DriveC c;
    c.install(file);
    WS r;
    initialRecord(r);
    QVERIFY(ReadSettingsFile(c.root(), r));
    QCOMPARE(r.CommonHost, QStringLiteral("h"));
    QCOMPARE(r.TillHost, QStringLiteral("t"));
    // Sizes go first through QCOMPARE and equality then through QVERIFY. A failure thus prints
    // lengths instead of two values tens of thousands of characters long.
    QCOMPARE(r.CommonPswd.size(), password.size());
    QVERIFY(r.CommonPswd == password);
}

// A FIFO or a device under the settings file's name would block the reader
// (or feed it for ever); it is refused without touching the record.
void TestSettingsFile::notRegularFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a character device") << "device";
    QTest::newRow("link to a FIFO") << "fifo-link";
}

void TestSettingsFile::notRegularFileIsRefused()
{
    QFETCH(QString, kind);
    DriveC c;
    // A null array makes only the folders, leaving the file's name free for the kind planted
    // below.
    c.install(QByteArray());
    const QByteArray file = QFile::encodeName(c.file());
    if (kind == u"fifo") {
        QVERIFY(::mkfifo(file.constData(), 0644) == 0);
    } else if (kind == u"device") {
        // Reading /dev/zero would never reach an end.
        QVERIFY(::symlink("/dev/zero", file.constData()) == 0);
    } else {
        // The FIFO sits outside the settings folder; only the link bears the file's name.
        const QByteArray fifo = QFile::encodeName(c.root() + QStringLiteral("/fifo"));
        QVERIFY(::mkfifo(fifo.constData(), 0644) == 0);
        QVERIFY(::symlink(fifo.constData(), file.constData()) == 0);
    }

    WS r;
    initialRecord(r);
    QString error;
    try {
        ReadSettingsFile(c.root(), r);
    } catch (const SettingsFileError &e) {
        error = e.text();
    }
    // The error names the reason and the file, and the record keeps its marker.
    QVERIFY2(error.contains(QStringLiteral("not a regular file")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("MSHelp16.cnf")));
    QCOMPARE(r.CommonHost, QStringLiteral("before"));

    QString text;
    QTextStream out(&text);
    QCOMPARE(PrintSettings(out, c.root()), 1);
    QVERIFY2(text.contains(QStringLiteral("not a regular file")), qPrintable(text));
}

void TestSettingsFile::writeFullRecord()
{
    // WriteRegistry(page) below takes the drive from context.platform.driveC and the record from
    // context.settings(), which fullSave fills.
    test::TestContext context(false);
    DriveC c;
    c.mkpath(Plain + Shared); // the last level is made by the writer
    context.platform.driveC = c.root();
    SettingsPage page;
    fullSave(page, context.settings());

    QVERIFY(WriteRegistry(page));

    const QByteArray written = DriveC::bytes(c.file());
    QCOMPARE(written, fullSaveFile());
    // SettingsFileLines gives the same 65 lines the file holds.
    QCOMPARE(SettingsFileLines(page, context.settings()).size(), 65);
    // A newly created file gets NewSettingsFileMode.
    QCOMPARE(modeOf(c.file()), mode_t(NewSettingsFileMode));
    // Only the settings file is in the folder, so no temporary file stayed behind.
    QCOMPARE(folderEntries(c.root() + Plain + Shared + QStringLiteral("/MSHelp16")),
             QStringList{QStringLiteral("MSHelp16.cnf")});
    QVERIFY(context.dialogs.windows.isEmpty());

    WS back;
    // Set as in initialRecord, since a read fills empty connectors from DefConnector.
    back.DefConnector = QStringLiteral("SQLOLEDB.1");
    QVERIFY(ReadSettingsFile(c.root(), back));
    compareFields(back, FullSaveReadBack);
    QCOMPARE(FullSaveReadBack.size(), qsizetype(std::size(Fields)));
}

void TestSettingsFile::replaceKeepsModeAndDropsReaderOnlyKeys()
{
    DriveC c;
    // The old file has OnAzure keys, an unknown key and an extra section. After the Save the file
    // is exactly fullSaveFile(), so none of them survive.
    c.install("[Common]\r\nOnAzure=Y\r\nLegacy=1\r\n[Local]\r\nOnAzure=Y\r\n[Till]\r\nOnAzure=Y\r\n[Extra]\r\nA=B\r\n");
    const QByteArray path = QFile::encodeName(c.file());
    // An uncommon mode, so keeping it cannot be mistaken for the new-file mode.
    QVERIFY(::chmod(path.constData(), 0604) == 0);
    // Another owner can only be given away (and so kept) by root.
    const bool asRoot = ::geteuid() == 0;
    // Owner and group are changed, and later checked, only when running as root.
    if (asRoot)
        QVERIFY(::chown(path.constData(), 4321, 4322) == 0);
    SettingsPage page;
    WS r;
    fullSave(page, r);

    QVERIFY(WriteRegistry(c.root(), page, r));

    QCOMPARE(DriveC::bytes(c.file()), fullSaveFile());
    QCOMPARE(modeOf(c.file()), mode_t(0604));
    if (asRoot) {
        struct stat st {};
        QVERIFY(::stat(path.constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid_t(4321));
        QCOMPARE(st.st_gid, gid_t(4322));
    }
    WS back;
    QVERIFY(ReadSettingsFile(c.root(), back));
    // The OnAzure keys are gone from the file, so both read back as "N".
    QCOMPARE(back.CommonOnAzure, QStringLiteral("N"));
    QCOMPARE(back.LocalOnAzure, QStringLiteral("N"));
}

void TestSettingsFile::newFileTakesTheFolderGroup()
{
    // The settings folder belongs to the group of the accounts that run the
    // suite's programs; a group other than the writer's own is one root may
    // give, or one of the writer's supplementary groups.
    gid_t group = 4323;
    if (::geteuid() != 0) {
        gid_t groups[64];
        // getgroups returns -1 when the process has more than 64 groups; the loop then does not
        // run and the test is skipped.
        const int n = ::getgroups(64, groups);
        group = gid_t(-1);
        // The last supplementary group that differs from the effective one is taken.
        for (int i = 0; i < n; ++i)
            if (groups[i] != ::getegid())
                group = groups[i];
        if (group == gid_t(-1))
            QSKIP("needs root or a supplementary group");
    }
    DriveC c;
    const QString folder = c.root() + Plain + Shared + QStringLiteral("/MSHelp16");
    c.mkpath(Plain + Shared + QStringLiteral("/MSHelp16"));
    // uid -1 leaves the owner unchanged and changes only the group.
    QVERIFY(::chown(QFile::encodeName(folder).constData(), uid_t(-1), group) == 0);
    SettingsPage page;
    WS r;
    fullSave(page, r);

    QVERIFY(WriteRegistry(c.root(), page, r));

    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(c.file()).constData(), &st) == 0);
    // The new file takes the folder's group while the writer owns it, with mode 0640.
    QCOMPARE(st.st_gid, group);
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(mode_t(st.st_mode & 07777), mode_t(0640));
}

void TestSettingsFile::writeUsesX86()
{
    DriveC c;
    c.mkpath(Plain + Shared);
    c.mkpath(X86 + Shared);
    SettingsPage page;
    WS r;
    fullSave(page, r);

    QVERIFY(WriteRegistry(c.root(), page, r));
    QCOMPARE(DriveC::bytes(c.file(X86)), fullSaveFile());
    // When the "(x86)" folder exists, the plain Program Files folder gets no MSHelp16 folder.
    QVERIFY(!QFileInfo::exists(c.root() + Plain + Shared + QStringLiteral("/MSHelp16")));
}

void TestSettingsFile::folderFailures_data()
{
    QTest::addColumn<QString>("folders");
    QTest::addColumn<QString>("message");
    QTest::newRow("no Program Files") << QString() << "Windows Folders NOT Set";
    QTest::newRow("no Common Files\\Microsoft Shared")
        << Plain + QStringLiteral("/Common Files") << "Setup File Creation Path Error : $0000FFFFF";
    QTest::newRow("MSHelp16 is a file") << Plain + Shared + QStringLiteral("/MSHelp16")
                                        << "Setup File Creation Path Error : $0000FFFFF";
}

void TestSettingsFile::folderFailures()
{
    QFETCH(QString, folders);
    QFETCH(QString, message);

    test::TestContext context(false);
    DriveC c;
    // A plain file named MSHelp16 stands where the folder should be.
    if (folders.endsWith(QStringLiteral("/MSHelp16"))) {
        c.mkpath(Plain + Shared);
        DriveC::put(c.root() + folders, "not a folder");
    } else if (!folders.isEmpty()) {
        c.mkpath(folders);
    }
    context.platform.driveC = c.root();
    QList<SystemError> seen;
    // The queued handler answers the System Error window and records its fields.
    context.dialogs.queue(recordSystemError(seen));
    SettingsPage page;
    fullSave(page, context.settings());

    // Folder failures return false through the System Error window instead of throwing.
    QVERIFY(!WriteRegistry(page));

    QCOMPARE(context.dialogs.windows, QStringList{QStringLiteral("TfrmCMN001")});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].errorNo, QStringLiteral("999999"));
    // The message starts with a CR before its text.
    QCOMPARE(seen[0].message, QStringLiteral("\r") + message);
    QCOMPARE(seen[0].prgName, QStringLiteral("QMR000"));
    QCOMPARE(seen[0].routine, QStringLiteral("WriteRegistry"));
    // Neither location gets a settings file.
    QVERIFY(!QFileInfo::exists(c.file()));
    QVERIFY(!QFileInfo::exists(c.file(X86)));
}

void TestSettingsFile::failedWriteKeepsOldFile()
{
    DriveC c;
    const QByteArray old = "[Common]\r\nHost=old\r\nPswd=keep me\r\n";
    c.install(old);
    SettingsPage page;
    WS r;
    fullSave(page, r);

    // The disk "fills up" part-way through the new file: writes beyond 300
    // bytes fail with EFBIG instead of ending the process.
    struct rlimit saved {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // With SIGXFSZ ignored, writing past the limit fails with EFBIG instead of ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 300 bytes is less than the new file's size, so its write fails part-way.
    small.rlim_cur = 300;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString error;
    try {
        WriteRegistry(c.root(), page, r);
    } catch (const SettingsFileError &e) {
        error = e.text();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler are restored right after the call and before any check. A failing
    // check therefore cannot leave later tests under the 300-byte limit.
    std::signal(SIGXFSZ, previousHandler);

    // The error names the settings file itself, not the copy being written.
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write file \"") + c.file() + u'"'), qPrintable(error));
    // The old file keeps every byte.
    QCOMPARE(DriveC::bytes(c.file()), old);
    // No half-written leftovers beside it.
    QCOMPARE(folderEntries(QFileInfo(c.file()).path()), QStringList{QStringLiteral("MSHelp16.cnf")});

    // With room again, the same Save goes through.
    QVERIFY(WriteRegistry(c.root(), page, r));
    // With the limit lifted, the same page and record give the full file.
    QCOMPARE(DriveC::bytes(c.file()), fullSaveFile());
}

// Save replaces only a regular file. A link at the settings file's name is
// refused, never replaced nor written through, so the link and the file it
// points to stay as they are; so is anything else that is not a file.
void TestSettingsFile::onlyRegularFileIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // For the link rows, %1 in the reason becomes the link's target.
    QTest::newRow("link to a settings file elsewhere")
        << "link"
        << "It is a symbolic link to \"%1\"; a link is never replaced or written through.";
    QTest::newRow("link to nothing") << "dangling"
                                     << "It is a symbolic link to \"%1\"; a link is never replaced or written through.";
    QTest::newRow("FIFO") << "fifo"
                          << "It is a FIFO (named pipe), not a regular file; only regular files are replaced.";
    QTest::newRow("folder") << "folder"
                            << "It is a directory, not a regular file; only regular files are replaced.";
}

void TestSettingsFile::onlyRegularFileIsReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    test::TestContext context(false);
    DriveC c;
    c.install(QByteArray());
    context.platform.driveC = c.root();
    const QString elsewhere = c.root() + QStringLiteral("/shared.cnf");
    const QByteArray old = "[Common]\r\nHost=old\r\nPswd=keep me\r\n";
    // Plants the given kind under the settings file's name; error() is empty when planting worked.
    const test::NonRegularFile planted(kind, c.file(), elsewhere, old);
    QVERIFY2(planted.error().isEmpty(), qPrintable(planted.error()));
    // Taken before the Save, so any entry the Save adds or removes shows in the comparison.
    const QStringList before = folderEntries(QFileInfo(c.file()).path());
    SettingsPage page;
    fullSave(page, context.settings());

    QString error;
    try {
        WriteRegistry(page);
    } catch (const SettingsFileError &e) {
        error = e.text();
    }

    if (reason.contains(QStringLiteral("%1")))
        reason = reason.arg(elsewhere);
    // The message is exact: the path in quotes, then the reason for this kind.
    QCOMPARE(error, QStringLiteral("Cannot replace file \"%1\". ").arg(c.file()) + reason);
    // A refused replace throws and opens no window.
    QVERIFY(context.dialogs.windows.isEmpty());
    QCOMPARE(folderEntries(QFileInfo(c.file()).path()), before);
    const QFileInfo after(c.file());
    // Only the two link kinds leave a link, still pointing at elsewhere; the real file's bytes
    // stay untouched.
    QCOMPARE(after.isSymLink(), kind == u"link" || kind == u"dangling");
    if (after.isSymLink())
        QCOMPARE(after.symLinkTarget(), elsewhere);
    if (kind == u"link")
        QCOMPARE(DriveC::bytes(elsewhere), old);
    if (kind == u"dangling")
        QVERIFY(!QFileInfo::exists(elsewhere));
}

void TestSettingsFile::refusedValues_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field"); // empty: the value is stored

    // Values the file cannot hold as typed are refused. CR or LF would split the line, while NUL,
    // characters outside Windows-1252 and a value wholly in quotes would not read back as typed,
    // as the read rows on NUL and quotes show.
    QTest::newRow("CR inside a password") << "edCommonPswd" << "ab\rcd" << "[Common] Pswd";
    QTest::newRow("LF inside device settings") << "DeviceIni" << "a=1\nb=2" << "[HelpDevice] DeviceIni";
    QTest::newRow("trailing CR LF on an as-typed box") << "edTillHost" << "host\r\n" << "[Till] Host";
    QTest::newRow("character outside Windows-1252") << "edTillUser" << QString::fromUtf8("usr\u0100") << "[Till] User";
    QTest::newRow("CJK printer name") << "AltPrinter2" << QString::fromUtf8("打印机") << "[Till] AltPrinter2";
    QTest::newRow("password enclosed in double quotes") << "edLocPswd" << "\"secret\"" << "[Local] Pswd";
    QTest::newRow("quoted with blanks around") << "edLocPswd" << "  'x'  " << "[Local] Pswd";
    QTest::newRow("NUL inside a password") << "edCommonPswd" << QString::fromUtf16(u"ab\0cd", 5) << "[Common] Pswd";
    QTest::newRow("NUL inside a printer name") << "AltPrinter2" << QString::fromUtf16(u"B\0ar", 4)
                                                       << "[Till] AltPrinter2";
    // Values the reader gives back unchanged are stored: quotes not at both ends, a lone quote,
    // mismatched quotes, inner quotes and Windows-1252 characters.
    QTest::newRow("control characters around quotes are stored") << "edLocPswd" << "\x01\"x\"\x01" << "";
    QTest::newRow("a single quote character is stored") << "edLocPswd" << "\"" << "";
    QTest::newRow("different quotes are stored") << "edLocPswd" << "\"x'" << "";
    QTest::newRow("inner quotes are stored") << "edCommonPswd" << "a\"b\"" << "";
    QTest::newRow("Windows-1252 specials are stored") << "edCommonPswd" << QString::fromUtf8("€–Œž") << "";
}

void TestSettingsFile::refusedValues()
{
    QFETCH(QString, target);
    QFETCH(QString, value);
    QFETCH(QString, field);

    test::TestContext context(false);
    DriveC c;
    const QByteArray old = "[Common]\r\nHost=old\r\n";
    c.install(old);
    context.platform.driveC = c.root();
    SettingsPage page;
    WS &r = context.settings();
    fullSave(page, r);
    // target must be one of these six names, pointing at fields of the page or the record.
    const QHash<QString, QString *> targets{
        {"edCommonPswd", &page.edCommonPswd}, {"edTillHost", &page.edTillHost}, {"edTillUser", &page.edTillUser},
        {"edLocPswd", &page.edLocPswd},       {"DeviceIni", &r.DeviceIni},     {"AltPrinter2", &r.AltPrinter2},
    };
    *targets.value(target) = value;

    QString error;
    bool written = false;
    try {
        written = WriteRegistry(page);
    } catch (const SettingsFileError &e) {
        error = e.text();
    }

    QVERIFY(context.dialogs.windows.isEmpty());
    // Stored rows use only the password fields; edLocPswd is read back as Local.Pswd, any other as
    // Common.Pswd.
    if (field.isEmpty()) {
        QVERIFY2(written && error.isEmpty(), qPrintable(error));
        WS back;
        QVERIFY(ReadSettingsFile(c.root(), back));
        QCOMPARE(back.*memberNamed(target == u"edLocPswd" ? QStringLiteral("Local.Pswd")
                                                          : QStringLiteral("Common.Pswd")),
                 value);
        return;
    }
    QVERIFY(!written);
    // The error names the field, e.g. "[Common] Pswd".
    QVERIFY2(error.contains(field), qPrintable(error));
    // The operator's secret is not repeated in the message.
    QVERIFY(!error.contains(value.trimmed()));
    // The old file and the folder are left as they were.
    QCOMPARE(DriveC::bytes(c.file()), old);
    QCOMPARE(folderEntries(QFileInfo(c.file()).path()), QStringList{QStringLiteral("MSHelp16.cnf")});
}

void TestSettingsFile::printSettings()
{
    test::TestContext context(false);
    DriveC c;
    // The Common password is emptied in the file, so the print-out shows both an empty password
    // and masked ones.
    c.install(fullSaveFile().replace("Pswd=Ke##v4nT", "Pswd="));
    context.platform.driveC = c.root();

    QString text;
    QTextStream out(&text);
    QCOMPARE(PrintSettings(out), 0);

    QStringList expected = FullSaveReadBack;
    for (QString &line : expected) {
        // An empty password prints empty; a non-empty one prints as "****".
        if (line == u"Common.Pswd=Ke##v4nT")
            line = QStringLiteral("Common.Pswd=");
        else if (line.section(u'=', 0, 0).endsWith(u".Pswd"))
            line = line.section(u'=', 0, 0) + QStringLiteral("=****");
    }
    // The print-out has one "Section.Key=value" per line, in FullSaveReadBack's order.
    QCOMPARE(text.split(u'\n', Qt::SkipEmptyParts), expected);
}

void TestSettingsFile::printSettingsWithoutFile()
{
    DriveC c;
    c.mkpath(Plain + Shared + QStringLiteral("/MSHelp16"));
    QString text;
    QTextStream out(&text);
    // Without a file, PrintSettings returns 1 and names the path it looked at.
    QCOMPARE(PrintSettings(out, c.root()), 1);
    QVERIFY2(text.startsWith(QStringLiteral("No settings file found")), qPrintable(text));
    QVERIFY(text.contains(c.file()));
}

// QTEST_MAIN, not the GUI-less form, so that the dialogs such as TfrmCMN001 have an application
// object.
QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
