// The two peripheral-device tabs: their controls as created, the opening's
// steps from the record, the save's steps back into it, the group handlers
// (the biometrics tick against the sandbox server) and typing into the boxes.

#include "console/CashGuardPrintersPage.h"
#include "console/CounterDevicesPage.h"
#include "db/Sessions.h"
#include "db/SqlClient.h"
#include "registration/PageLists.h"
#include "registration/RegistrationPage.h"
#include "registration/ValidateEntries.h"
#include "support/SandboxServer.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace qmr;
using qmr::test::SandboxServer;
using qmr::test::TestContext;

namespace {

using Field = QString WorkstationSettings::*;

// Maps a record field's name to a pointer to that member of WorkstationSettings, so the test
// tables can name fields as text; a name not in the table gives nullptr, which parseFields treats
// as a fatal table error.
Field fieldNamed(const QString &name)
{
    // Built once on the first call; it covers only the device fields the tables of this file set
    // or check, so a row naming any other field stops the run.
    static const QHash<QString, Field> fields = {
        {"MACAddress", &WorkstationSettings::MACAddress},
        {"CardDeviceType", &WorkstationSettings::CardDeviceType},
        {"CardDeviceID", &WorkstationSettings::CardDeviceID},
        {"AltPrinter1", &WorkstationSettings::AltPrinter1},
        {"AltPrinter2", &WorkstationSettings::AltPrinter2},
        {"AltPrinter3", &WorkstationSettings::AltPrinter3},
        {"PoleAttached", &WorkstationSettings::PoleAttached},
        {"PolePort", &WorkstationSettings::PolePort},
        {"PoleBaudRate", &WorkstationSettings::PoleBaudRate},
        {"PoleByteSize", &WorkstationSettings::PoleByteSize},
        {"PoleStopBits", &WorkstationSettings::PoleStopBits},
        {"PoleParity", &WorkstationSettings::PoleParity},
        {"ScaleAttached", &WorkstationSettings::ScaleAttached},
        {"ScalePort", &WorkstationSettings::ScalePort},
        {"ScaleBaudRate", &WorkstationSettings::ScaleBaudRate},
        {"ScaleDataBits", &WorkstationSettings::ScaleDataBits},
        {"ScaleStopBits", &WorkstationSettings::ScaleStopBits},
        {"ScaleParity", &WorkstationSettings::ScaleParity},
        {"ScaleMachine", &WorkstationSettings::ScaleMachine},
        {"SignPad", &WorkstationSettings::SignPad},
        {"SignPadType", &WorkstationSettings::SignPadType},
        {"DeviceActive", &WorkstationSettings::DeviceActive},
        {"DeviceIni", &WorkstationSettings::DeviceIni},
        {"DeviceUseCP", &WorkstationSettings::DeviceUseCP},
        {"DeviceCP", &WorkstationSettings::DeviceCP},
        {"DeviceUseIP", &WorkstationSettings::DeviceUseIP},
        {"DeviceIPAddr", &WorkstationSettings::DeviceIPAddr},
        {"DeviceIPPort", &WorkstationSettings::DeviceIPPort},
        {"RevmaxActive", &WorkstationSettings::RevmaxActive},
        {"RevmaxURL", &WorkstationSettings::RevmaxURL},
        {"BDActive", &WorkstationSettings::BDActive},
        {"BDDeviceCode", &WorkstationSettings::BDDeviceCode},
        {"BDDeviceName", &WorkstationSettings::BDDeviceName},
    };
    // The lookup is exact and case-sensitive: "MacAddress" is not "MACAddress" and yields nullptr.
    return fields.value(name, nullptr);
}

// "Field=value|Field=value" pairs of record fields (values may hold blanks).
QList<QPair<Field, QString>> parseFields(const QString &fieldList)
{
    QList<QPair<Field, QString>> pairs;
    // SkipEmptyParts drops empty pieces, so a trailing "|" in a table string adds no pair; nothing
    // trims the pieces, so blanks around values reach the record as written.
    for (const QString &part : fieldList.split(u'|', Qt::SkipEmptyParts)) {
        // Only the first '=' splits name from value, so a value may hold further '=' signs; for
        // "BDDeviceCode= 01 " the '=' sits at 12, the name is "BDDeviceCode" and the value is " 01
        // ".
        const qsizetype eq = part.indexOf(u'=');
        const Field field = fieldNamed(part.left(eq));
        // qFatal ends the whole test binary rather than failing one row, so a misspelled field in
        // any table shows at once instead of being silently skipped.
        if (!field)
            qFatal("unknown record field in test table: %s", qPrintable(part));
        // An empty value such as "PolePort=" gives an empty string, which the tables use both to
        // clear a stored field and to expect an empty one.
        pairs.append({field, part.mid(eq + 1)});
    }
    return pairs;
}

// Writes each pair through its member pointer in list order, so a later pair for the same field
// wins: the "pole unticked" row appends "PoleAttached=N" to a string that already holds
// "PoleAttached=Y".
void assign(WorkstationSettings &s, const QString &fieldList)
{
    for (const auto &[field, value] : parseFields(fieldList))
        s.*field = value;
}

// Stored as the machine's address in init; the card device box shows it whenever the MAC option is
// chosen, and the take table expects it as CardDeviceID.
const QString MacAddress = QStringLiteral("00-1A-2B-3C-4D-5E");
// The two entries of cmbBDDevice in order; the take table expects picking the first to store code
// "01" and the text after "01 - " as the device name.
const QString FingerPrint = QStringLiteral("01 - Digital Persona Biometic Device (U4500)");
const QString ZkTeco = QStringLiteral("02 - ZKTeco 9500");

} // namespace

// The device pages' lists, and plain ones for the lists of the other tab.
class DeviceLists : public PageLists {
public:
    // Holds references only, so both pages must outlive this object; cleanup destroys it before
    // either page.
    DeviceLists(CounterDevicesPage &page1, CashGuardPrintersPage &page2) : page1_(page1), page2_(page2) {}
    // Looks the control name up on the first page, then on the second, and only then falls back to
    // others_, so a name both pages know resolves to the first page's list.
    PickList &list(const char *control) override
    {
        if (PickList *found = page1_.pickList(QLatin1String(control)))
            return *found;
        if (PickList *found = page2_.pickList(QLatin1String(control)))
            return *found;
        return others_.list(control);
    }

private:
    CounterDevicesPage &page1_;
    CashGuardPrintersPage &page2_;
    // Built with no entries; it answers every list name neither page owns, so ReadLists and
    // SelectStoredEntries can ask for the other tab's lists without a null result.
    ValuePageLists others_{{}};
};

// A step a take-table row performs on the pages before the save reads them.
using PageSetup = std::function<void(CounterDevicesPage &, CashGuardPrintersPage &)>;
// Registers the step type with Qt's meta-type system so take_data can add it as a column and take
// can QFETCH it.
Q_DECLARE_METATYPE(PageSetup)

class TestDevicePages : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole binary; init and cleanup run around every test function and every
    // data row, so each row starts with fresh pages and a fresh record.
    void initTestCase();
    void init();
    void cleanup();

    void controlsAsCreated_data();
    void controlsAsCreated();
    void listEntries_data();
    void listEntries();
    void everyFieldIsNamedAndEnterMovesOn();

    void openTicksGroups_data();
    void openTicksGroups();
    void openSelectsLists_data();
    void openSelectsLists();
    void openCashGuardConnection_data();
    void openCashGuardConnection();
    void openCardDevice_data();
    void openCardDevice();

    void biometricsTickConnectsEveryTime();
    void biometricsTickFailure();
    void cardDeviceSwitching();
    void scaleSelectionsCleared();

    void typing_data();
    void typing();
    void take_data();
    void take();

private:
    // Finds a control by object name on either page and ends the run if neither page has it.
    template <class T> T *child(const char *name);
    void pointAtSandbox();
    void open();
    // Empty optional when every check passes, otherwise the first failed check.
    std::optional<SaveCheck> save();
    // Static so the take-table lambdas, which have no test object, can call it.
    static void tick(QGroupBox *group);

    // One sandbox database server shared by every test; it starts once in initTestCase and only
    // its queued faults are cleared between rows.
    SandboxServer server_;
    std::unique_ptr<TestContext> test_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<CounterDevicesPage> page1_;
    std::unique_ptr<CashGuardPrintersPage> page2_;
    std::unique_ptr<DeviceLists> lists_;
    // Counts clearStatusPanel signals from the first page; init zeroes it, and the biometrics
    // tests use it to count how often the group handler ran.
    int statusClears_ = 0;
};

template <class T> T *TestDevicePages::child(const char *name)
{
    // findChild searches the whole widget tree below the page, so controls inside nested group
    // boxes are found too.
    T *found = page1_->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        found = page2_->findChild<T *>(QString::fromLatin1(name));
    // A renamed or missing control ends the run here rather than handing a null pointer to the
    // test that asked for it.
    if (!found)
        qFatal("no control %s on the device pages", name);
    return found;
}

void TestDevicePages::initTestCase()
{
    // If the server does not start, initTestCase fails and QtTest runs none of the test functions.
    QVERIFY(server_.start());
}

void TestDevicePages::init()
{
    // A new context and temporary folder for every row, so one row's assign cannot leak into the
    // next.
    test_ = std::make_unique<TestContext>();
    folder_ = std::make_unique<QTemporaryDir>();
    WorkstationSettings &s = test_->settings();
    // AppFolder ends in "/" so SQLFolder is formed by plain concatenation into a SQL subfolder of
    // the temporary folder.
    s.AppFolder = folder_->path() + "/";
    s.SQLFolder = s.AppFolder + "SQL/";
    s.MACAddress = MacAddress;
    // The common-database settings point at the sandbox before the pages exist, so any biometrics
    // tick in this row logs in there.
    pointAtSandbox();
    page1_ = std::make_unique<CounterDevicesPage>(test_->context());
    page2_ = std::make_unique<CashGuardPrintersPage>();
    lists_ = std::make_unique<DeviceLists>(*page1_, *page2_);
    statusClears_ = 0;
    // The lambda bumps the counter on every emission; the connection ends when page1_ is destroyed
    // in cleanup.
    connect(page1_.get(), &CounterDevicesPage::clearStatusPanel, this, [this] { ++statusClears_; });
}

void TestDevicePages::cleanup()
{
    // Destruction order matters: lists_ holds references to both pages, and the first page was
    // built from test_'s context, so lists go first, then the pages, then the context.
    lists_.reset();
    page1_.reset();
    page2_.reset();
    test_.reset();
    folder_.reset();
    // Drops any fault a test queued but did not use, so it cannot refuse a log-in in a later row.
    server_.clearFaults();
}

// Fills the common-database connection fields of the record from the running sandbox server.
void TestDevicePages::pointAtSandbox()
{
    WorkstationSettings &s = test_->settings();
    s.CommonHost = server_.server();
    s.CommonDBName = "QVXCommon";
    s.CommonUser = SandboxServer::user();
    s.CommonPswd = SandboxServer::password();
    s.CommonConnector = "SQLOLEDB.1";
    s.CommonOnAzure = "N";
}

// The opening's steps from the record onto the device pages, as the console
// runs them; the opening as a whole is tested on the console.
void TestDevicePages::open()
{
    const WorkstationSettings &s = test_->settings();
    // Printers are added first so the alternate-printer lists hold them when SelectStoredEntries
    // looks for the stored names; an unknown stored name then leaves the list unselected.
    page2_->addPrinters(test_->platform.printers);
    // NewPage builds the page data from the record and the lists; OpenStoredSettings then fills it
    // from the record before both pages are shown from it.
    RegistrationPage page = NewPage(s, {}, *lists_);
    OpenStoredSettings(s, page);
    page1_->show(page);
    page2_->show(page);
    SelectStoredEntries(s, *lists_);
    // Runs last, after the groups are ticked from the record: openTicksGroups expects it to clear
    // the status panel and connect the common database only when biometrics is ticked, and
    // biometricsTickFailure shows its error reaching this caller.
    page1_->openBiometrics();
}

// Save's validation on what the pages hold, with the connection groups of the
// first tab complete: the first failed check, if any.
std::optional<SaveCheck> TestDevicePages::save()
{
    // A blank page, so everything the validation sees comes from what the two pages and the lists
    // hold now.
    RegistrationPage page;
    page1_->read(page);
    page2_->read(page);
    // The list selections are read after both pages so they fill the page from the current combo
    // choices.
    ReadLists(page, *lists_);
    // The connection fields are filled by hand with values that point at the sandbox, so the first
    // failed check a take row sees comes from the device groups, not the database settings.
    page.cmbCmnConnector = page.cmbQVXConnector = page.cmbLocConnector = "SQLOLEDB.1 - MSSQL Server";
    page.edCommonHost = page.edTillHost = server_.server();
    page.edCommonDBName = "QVXCommon";
    page.sTillDBName = "QVXCompany01";
    page.edCO = "01";
    page.edBranch = "HO";
    // ValidateEntries also writes into test_->settings(); take compares those record fields after
    // the call, including the ones written before a failed check.
    return ValidateEntries(page, test_->settings(), {"sa", "pw"});
}

// Ticks a group without its handler (the take table looks at the save only).
void TestDevicePages::tick(QGroupBox *group)
{
    // The blocker holds the group's signals until the function returns, so toggled never reaches
    // the page's handler and a biometrics tick makes no database connection.
    const QSignalBlocker blocker(group);
    group->setChecked(true);
}

void TestDevicePages::controlsAsCreated_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    // Each row is named "control.property", for example "grpRevmax.title".
    auto row = [](const char *control, const char *property, const QVariant &expected) {
        QTest::addRow("%s.%s", control, property) << control << property << expected;
    };
    // Checked groups: caption, check box, unticked.
    const QList<QPair<const char *, const char *>> checked = {
        {"grpRevmax", " Activate RevMax API"},
        {"grpBiometrics", " Activate Biometrics Device "},
        {"grpSignaturePad", " Signature Pad Attached to this PC"},
        {"grpScaleAttached", " Scale Attached to this Computer "},
        {"grpPoleDisplay", " Pole Display Attached to this Computer "},
        {"grpCashGuard", " Activate Cash Guard Device"},
    };
    // Three rows per checkable group: its caption, that it can be checked, and that it starts
    // unticked.
    for (const auto &[name, title] : checked) {
        row(name, "title", QString::fromLatin1(title));
        row(name, "checkable", true);
        row(name, "checked", false);
    }
    // The card device group has a caption but no check box, so the serial box inside it starts
    // enabled.
    row("AdvGroupBox1", "title", "[ Credit Card Device Settings ]");
    row("AdvGroupBox1", "checkable", false);
    // Controls inside an unticked group are disabled.
    row("edRevMaxURL", "enabled", false);
    row("cmbBDDevice", "enabled", false);
    row("cmbPolePort", "enabled", false);
    row("edCGIPAddress", "enabled", false);
    row("edCardDeviceSerialID", "enabled", true);

    row("edRevMaxURL", "placeholderText", "http://localhost:8096/api/RevmaxAPI/");
    row("cmbBDDevice", "placeholderText", "Please connect to the common database first to load devices.");
    // Index -1 means nothing is selected, so the placeholder text shows.
    row("cmbBDDevice", "currentIndex", -1);
    row("edCardDeviceSerialID", "maxLength", 10);
    row("edCardDeviceSerialID", "readOnly", true);
    // Stored as int because controlsAsCreated turns an enum property into int before comparing.
    row("edCardDeviceSerialID", "focusPolicy", int(Qt::ClickFocus));
    row("rbMacAddress", "text", "Use Machine MAC Addresss");
    row("rbMacAddress", "checked", true);
    row("rbSerialNo", "text", "Use Device Serial Number");
    row("rbSerialNo", "checked", false);
    row("lblScalePort", "text", "Comm# Port");
    row("lblPoleByteSize", "text", "Byte Size");
    row("lblBDDevice", "text", "Biometric Device");
    row("cmbScalePort", "editable", true);
    row("cmbPolePort", "editable", true);
    row("cmbScaleBaudRate", "editable", false);
    row("cmbPolePort", "currentIndex", -1);
    row("cmbPoleBaudRate", "currentIndex", -1);
    row("cmbScaleMachine", "currentIndex", -1);

    row("grpCGConnection", "title", "[ Connection Method ]");
    row("rbCGComPort", "text", "Use ComPort");
    row("rbCGComPort", "checked", false);
    row("rbCGTcpIP", "text", "Use TCP/IP Address");
    row("rbCGTcpIP", "checked", false);
    row("lblCGInitSettings", "text", "Initialize Setting String");
    row("lblCGComPort", "text", "COM Port No.");
    row("lblCGIPAddress", "text", "I.P. Address");
    row("edCGComPort", "placeholderText", "*e.g. COM1");
    row("edCGComPort", "maxLength", 10);
    row("edCGIPAddress", "placeholderText", "*e.g. 127.0.0.1");
    row("edCGIPAddress", "maxLength", 15);
    row("edCGIPPort", "placeholderText", "*e.g. 3101");
    row("edCGIPPort", "maxLength", 10);
    row("grpAltPrinters", "title", "[ Alternate Printers ]");
    row("lblTillAltPrinter3", "text", "Printer 3");
    row("lbl2ScreenRatio", "text", "Screen Aspect Ratio");
    row("lbl2ScrollTimer", "text", "Picture Display Scroll Interval");
    row("ed2ScrollTimer", "suffix", " Seconds");
    row("ed2ScrollTimer", "text", "0 Seconds");
    row("chk2ScrollPics", "text", "Activate Promo Picture Display Scrolling ");
    row("chkMonitor2", "text", "Activate Second Monitor");
    // Not a Qt property: controlsAsCreated checks it with isVisibleTo, because the pages are never
    // shown in this test.
    row("grpSecondMonitor", "visibleTo", true);
}

void TestDevicePages::controlsAsCreated()
{
    QFETCH(QString, control);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    // Every row also checks the page names the pages are created with.
    QCOMPARE(page1_->objectName(), "pgPage1");
    QCOMPARE(page2_->objectName(), "pgPage3");
    QWidget *widget = child<QWidget>(qPrintable(control));
    if (property == "visibleTo") {
        // isVisibleTo judges visibility as if page2_ were shown, so a widget hidden explicitly
        // reports false while an unshown page does not count.
        QCOMPARE(widget->isVisibleTo(page2_.get()), expected.toBool());
        return;
    }
    if (property == "enabled") {
        // isEnabled counts a disabled parent, so edRevMaxURL inside the unticked grpRevmax reports
        // false.
        QCOMPARE(widget->isEnabled(), expected.toBool());
        return;
    }
    QVariant actual = widget->property(qPrintable(property));
    // A misspelled property name yields an invalid QVariant and fails here instead of comparing
    // two invalid values.
    QVERIFY2(actual.isValid(), "no such property");
    // An enum property such as focusPolicy arrives as its own type; converting it to int lets it
    // equal int(Qt::ClickFocus).
    if (expected.typeId() == QMetaType::Int && actual.typeId() != QMetaType::Int)
        actual = actual.toInt();
    QCOMPARE(actual, expected);
}

void TestDevicePages::listEntries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("entries");
    // Shared by the scale and pole lists, which offer the same ports, rates, sizes and parities.
    const QStringList coms = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};
    const QStringList bauds = {"2400", "4800", "9600", "14400", "19200", "38400"};
    const QStringList bits = {"4", "5", "6", "7", "8"};
    const QStringList parities = {"None", "Odd", "Even", "Mark", "Space"};
    QTest::newRow("cmbBDDevice") << "cmbBDDevice" << QStringList{FingerPrint, ZkTeco};
    QTest::newRow("cmbSignPadType") << "cmbSignPadType" << QStringList{"EPAD", "WACOM"};
    QTest::newRow("cmbScalePort") << "cmbScalePort" << coms;
    QTest::newRow("cmbScaleBaudRate") << "cmbScaleBaudRate" << bauds;
    QTest::newRow("cmbScaleDataBits") << "cmbScaleDataBits" << bits;
    QTest::newRow("cmbScaleStopBits") << "cmbScaleStopBits" << QStringList{"1", "1.5", "2"};
    QTest::newRow("cmbScaleParity") << "cmbScaleParity" << parities;
    QTest::newRow("cmbScaleMachine") << "cmbScaleMachine" << QStringList{"Slitter", "Others"};
    QTest::newRow("cmbPolePort") << "cmbPolePort" << coms;
    QTest::newRow("cmbPoleBaudRate") << "cmbPoleBaudRate" << bauds;
    QTest::newRow("cmbPoleByteSize") << "cmbPoleByteSize" << bits;
    QTest::newRow("cmbPoleStopBits") << "cmbPoleStopBits" << QStringList{"ONESTOPBIT", "ONE5STOPBITS", "TWOSTOPBITS"};
    QTest::newRow("cmbPoleParity") << "cmbPoleParity" << parities;
    QTest::newRow("cmb2ScreenRatio") << "cmb2ScreenRatio"
                                     << QStringList{"0 - Resolution 1920x1080 : [ Ratio 16:9 ]",
                                                    "1 - Resolution 1920x1200 : [ Ratio 16:10 ]",
                                                    "2 - Resolution 1280x1024 : [ Ratio 5:4 ]",
                                                    "3 - Resolution 1024x768   : [ Ratio 4:3 ]",
                                                    "4 - Resolution (800x600) : [Ratio 4:3]"};
    // The alternate-printer lists stay empty until open adds the platform's printers.
    QTest::newRow("cmbTillAltPrinter1 before opening") << "cmbTillAltPrinter1" << QStringList{};
}

void TestDevicePages::listEntries()
{
    QFETCH(QString, list);
    QFETCH(QStringList, entries);
    auto *combo = child<QComboBox>(qPrintable(list));
    QStringList actual;
    // Every item text in order, so both the order and the count of entries are compared.
    for (int i = 0; i < combo->count(); ++i)
        actual << combo->itemText(i);
    QCOMPARE(actual, entries);
}

// Screen readers read each field by its label, and Enter moves on from every
// box and list as Tab does.
void TestDevicePages::everyFieldIsNamedAndEnterMovesOn()
{
    // Ticks all six groups without their handlers, so every box inside them is enabled and can
    // take focus.
    for (QGroupBox *group : {child<QGroupBox>("grpRevmax"), child<QGroupBox>("grpBiometrics"),
                             child<QGroupBox>("grpSignaturePad"), child<QGroupBox>("grpScaleAttached"),
                             child<QGroupBox>("grpPoleDisplay"), child<QGroupBox>("grpCashGuard")})
        tick(group);
    // With the serial option checked, the serial box is writable and takes strong focus, so it
    // joins the fields tested below.
    child<QRadioButton>("rbSerialNo")->setChecked(true);

    for (QWidget *page : {static_cast<QWidget *>(page1_.get()), static_cast<QWidget *>(page2_.get())}) {
        // One page at a time is shown as its own window; focus goes only to widgets of the active
        // window, hence the wait.
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        QList<QWidget *> fields;
        // findChildren searches the whole tree, so fields inside group boxes are collected.
        for (QWidget *w : page->findChildren<QWidget *>()) {
            const bool field = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                               || qobject_cast<QSpinBox *>(w);
            // A list's or spin box's own line edit belongs to its owner.
            if (field && !qobject_cast<QComboBox *>(w->parentWidget())
                && !qobject_cast<QSpinBox *>(w->parentWidget()))
                fields << w;
        }
        // Guards against a search that found nothing, which would let the loop below pass without
        // checking anything.
        QVERIFY(fields.size() >= 9);
        for (QWidget *field : fields) {
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
            field->setFocus();
            QWidget *focused = QApplication::focusWidget();
            // An editable list hands focus to its inner line edit, whose parent is the field
            // itself.
            QVERIFY2(focused == field || focused->parentWidget() == field, qPrintable(field->objectName()));
            // Return goes to the widget that actually holds focus, not to the outer list.
            QTest::keyClick(focused, Qt::Key_Return);
            QWidget *now = QApplication::focusWidget();
            // Focus must have left both the field and its inner line edit.
            QVERIFY2(now != field && now->parentWidget() != field, qPrintable(field->objectName()));
        }
        page->hide();
    }
}

void TestDevicePages::openTicksGroups_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("ticked");

    // Flags read in any letter case.
    for (const auto &[field, group] : QList<QPair<QString, QString>>{{"RevmaxActive", "grpRevmax"},
                                                                     {"BDActive", "grpBiometrics"},
                                                                     {"PoleAttached", "grpPoleDisplay"},
                                                                     {"ScaleAttached", "grpScaleAttached"}}) {
        // Four rows for each flag read in any case, for example "RevmaxActive y" expects grpRevmax
        // ticked and an empty value expects it unticked.
        QTest::addRow("%s Y", qPrintable(field)) << field + "=Y" << group << true;
        QTest::addRow("%s y", qPrintable(field)) << field + "=y" << group << true;
        QTest::addRow("%s N", qPrintable(field)) << field + "=N" << group << false;
        QTest::addRow("%s empty", qPrintable(field)) << field + "=" << group << false;
    }
    // Flags that must be exactly "Y".
    for (const auto &[field, group] :
         QList<QPair<QString, QString>>{{"SignPad", "grpSignaturePad"}, {"DeviceActive", "grpCashGuard"}}) {
        // Here "y" must leave the group unticked.
        QTest::addRow("%s Y", qPrintable(field)) << field + "=Y" << group << true;
        QTest::addRow("%s y", qPrintable(field)) << field + "=y" << group << false;
        QTest::addRow("%s N", qPrintable(field)) << field + "=N" << group << false;
    }
}

void TestDevicePages::openTicksGroups()
{
    QFETCH(QString, record);
    QFETCH(QString, group);
    QFETCH(bool, ticked);
    // Only the named field is set; every other flag stays as the fresh record holds it.
    assign(test_->settings(), record);

    open();
    QCOMPARE(child<QGroupBox>(qPrintable(group))->isChecked(), ticked);
    // Only the named group is ticked.
    for (QGroupBox *g : page1_->findChildren<QGroupBox *>() + page2_->findChildren<QGroupBox *>())
        if (g->objectName() != group)
            QVERIFY2(!g->isChecked(), qPrintable(g->objectName()));
    // The biometrics handler runs once per tick: it connects the common database.
    const bool biometrics = group == "grpBiometrics" && ticked;
    // One clear and a live common connection only when biometrics was ticked, so the handler ran
    // exactly once from the opening.
    QCOMPARE(statusClears_, biometrics ? 1 : 0);
    QCOMPARE(test_->context().cData()->isConnected(), biometrics);
    QVERIFY(test_->dialogs.errorBoxes.isEmpty());
}

void TestDevicePages::openSelectsLists_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    // Code "02" selects the second entry; the unticked row shows the code is matched even when the
    // group stays unticked, and surrounding blanks in " 01 " do not stop the match.
    QTest::newRow("biometrics ticked, code 02") << "BDActive=Y|BDDeviceCode=02" << "cmbBDDevice" << 1 << ZkTeco;
    QTest::newRow("biometrics unticked, code selects") << "BDActive=N|BDDeviceCode= 01 " << "cmbBDDevice" << 0
                                                       << FingerPrint;
    QTest::newRow("biometrics unknown code") << "BDActive=Y|BDDeviceCode=03" << "cmbBDDevice" << -1 << "";
    // The stored value is matched against the code, not the device name, so "ZKTeco 9500" selects
    // nothing.
    QTest::newRow("biometrics code is not a name") << "BDActive=Y|BDDeviceCode=ZKTeco 9500" << "cmbBDDevice" << -1
                                                   << "";
    QTest::newRow("sign pad type") << "SignPad=Y|SignPadType=WACOM" << "cmbSignPadType" << 1 << "WACOM";
    QTest::newRow("sign pad unknown type") << "SignPad=Y|SignPadType=TOPAZ" << "cmbSignPadType" << -1 << "";
    // Unlike biometrics, an unticked sign pad leaves its type unselected even though the stored
    // type exists.
    QTest::newRow("sign pad unticked") << "SignPad=N|SignPadType=WACOM" << "cmbSignPadType" << -1 << "";

    // The other pole settings shared by the pole rows; each row adds or checks one list.
    const QString pole = "PoleAttached=Y|PoleBaudRate=19200|PoleByteSize=7|PoleStopBits=TWOSTOPBITS|PoleParity=Odd";
    // "COM3" is the third entry, index 2; "COM12" is no entry, so the editable list shows it as
    // text with no selection.
    QTest::newRow("pole port by code") << pole + "|PolePort=COM3" << "cmbPolePort" << 2 << "COM3";
    QTest::newRow("pole port typed") << pole + "|PolePort=COM12" << "cmbPolePort" << -1 << "COM12";
    QTest::newRow("pole port empty") << pole + "|PolePort=" << "cmbPolePort" << -1 << "";
    // In the baud list 19200 sits at index 4, after 2400, 4800, 9600 and 14400.
    QTest::newRow("pole baud rate") << pole << "cmbPoleBaudRate" << 4 << "19200";
    QTest::newRow("pole byte size") << pole << "cmbPoleByteSize" << 3 << "7";
    QTest::newRow("pole stop bits") << pole << "cmbPoleStopBits" << 2 << "TWOSTOPBITS";
    QTest::newRow("pole parity") << pole << "cmbPoleParity" << 1 << "Odd";
    // A lower-case "y" ticks the pole group, but an unknown rate stays unselected.
    QTest::newRow("pole unknown rate") << "PoleAttached=y|PoleBaudRate=12345" << "cmbPoleBaudRate" << -1 << "";
    QTest::newRow("pole unticked") << pole + "|PoleAttached=N" << "cmbPoleBaudRate" << -1 << "";

    const QString scale = "ScaleAttached=Y|ScaleBaudRate=4800|ScaleDataBits=6|ScaleStopBits=1.5|ScaleParity=Mark"
                          "|ScaleMachine=Slitter";
    // The scale port list is editable too, so an unlisted port shows as text.
    QTest::newRow("scale port as text") << scale + "|ScalePort=COM12" << "cmbScalePort" << -1 << "COM12";
    QTest::newRow("scale baud rate") << scale << "cmbScaleBaudRate" << 1 << "4800";
    QTest::newRow("scale data bits") << scale << "cmbScaleDataBits" << 2 << "6";
    QTest::newRow("scale stop bits") << scale << "cmbScaleStopBits" << 1 << "1.5";
    QTest::newRow("scale parity") << scale << "cmbScaleParity" << 3 << "Mark";
    QTest::newRow("scale machine") << scale << "cmbScaleMachine" << 0 << "Slitter";
    QTest::newRow("scale unknown machine") << "ScaleAttached=Y|ScaleMachine=Lathe" << "cmbScaleMachine" << -1 << "";

    // Index 0 holds an empty entry and the printers follow in the order given, so "Office Laser"
    // is 1 and "Labels", after trimming, is 2.
    QTest::newRow("printer 1") << "AltPrinter1=Office Laser" << "cmbTillAltPrinter1" << 1 << "Office Laser";
    QTest::newRow("printer 3") << "AltPrinter3= Labels " << "cmbTillAltPrinter3" << 2 << "Labels";
    // A printer the platform no longer lists selects nothing, while an empty stored name selects
    // the empty entry at index 0.
    QTest::newRow("printer gone") << "AltPrinter2=Old Inkjet" << "cmbTillAltPrinter2" << -1 << "";
    QTest::newRow("no printer") << "AltPrinter2=" << "cmbTillAltPrinter2" << 0 << "";
}

void TestDevicePages::openSelectsLists()
{
    QFETCH(QString, record);
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(QString, text);
    // Set before open, which passes these names to addPrinters.
    test_->platform.printers = QStringList{"Office Laser", "Labels"};
    assign(test_->settings(), record);

    open();
    auto *combo = child<QComboBox>(qPrintable(list));
    QCOMPARE(combo->currentIndex(), index);
    QCOMPARE(combo->currentText(), text);
    QVERIFY(test_->dialogs.errorBoxes.isEmpty());
}

void TestDevicePages::openCashGuardConnection_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("selected"); // radio button, or empty
    QTest::addColumn<bool>("comEnabled");
    QTest::addColumn<bool>("ipEnabled");
    QTest::addColumn<QString>("texts"); // COM box|address box|port box

    // Values for every cash guard box; the rows differ only in the two method flags.
    const QString boxes = "DeviceActive=Y|DeviceIni=9600,N,8,1|DeviceCP=COM2|DeviceIPAddr=10.0.0.9|DeviceIPPort=3101";
    // With the COM port method, the address and port boxes are disabled and empty although the
    // record holds values for them.
    QTest::newRow("com port") << boxes + "|DeviceUseCP=Y|DeviceUseIP=N" << "rbCGComPort" << true << false
                              << "COM2||";
    QTest::newRow("tcp/ip") << boxes + "|DeviceUseCP=N|DeviceUseIP=Y" << "rbCGTcpIP" << false << true
                            << "|10.0.0.9|3101";
    // With both flags "Y", TCP/IP is selected, yet the COM box also keeps its stored text.
    QTest::newRow("both: tcp/ip wins") << boxes + "|DeviceUseCP=Y|DeviceUseIP=Y" << "rbCGTcpIP" << false << true
                                       << "COM2|10.0.0.9|3101";
    // Neither flag, or lower-case flags, selects no method, leaves all three boxes enabled and
    // shows none of the stored values.
    QTest::newRow("neither") << boxes + "|DeviceUseCP=N|DeviceUseIP=N" << "" << true << true << "||";
    QTest::newRow("lower-case flags") << boxes + "|DeviceUseCP=y|DeviceUseIP=y" << "" << true << true << "||";
    // Limits and upper case are for typing: stored values show in full, as stored.
    QTest::newRow("stored values longer than the limits")
        << "DeviceActive=Y|DeviceIni=9600,N,8,1|DeviceUseIP=Y|DeviceIPAddr=fe80::1ff:fe23:4567:890a"
           "|DeviceIPPort=31010000001"
        << "rbCGTcpIP" << false << true << "|fe80::1ff:fe23:4567:890a|31010000001";
}

void TestDevicePages::openCashGuardConnection()
{
    QFETCH(QString, record);
    QFETCH(QString, selected);
    QFETCH(bool, comEnabled);
    QFETCH(bool, ipEnabled);
    QFETCH(QString, texts);
    assign(test_->settings(), record);

    open();
    auto *com = child<QRadioButton>("rbCGComPort");
    auto *ip = child<QRadioButton>("rbCGTcpIP");
    auto *comBox = child<QLineEdit>("edCGComPort");
    auto *addressBox = child<QLineEdit>("edCGIPAddress");
    auto *portBox = child<QLineEdit>("edCGIPPort");
    QVERIFY(child<QGroupBox>("grpCashGuard")->isChecked());
    QCOMPARE(child<QLineEdit>("edCGInitSettings")->text(), "9600,N,8,1");
    QCOMPARE(com->isChecked(), selected == "rbCGComPort");
    QCOMPARE(ip->isChecked(), selected == "rbCGTcpIP");
    QCOMPARE(comBox->isEnabled(), comEnabled);
    QCOMPARE(addressBox->isEnabled(), ipEnabled);
    QCOMPARE(portBox->isEnabled(), ipEnabled);
    // The three texts joined in the order COM box, address box, port box, to match the row's texts
    // column.
    QCOMPARE(QStringList({comBox->text(), addressBox->text(), portBox->text()}).join(u'|'), texts);

    // The radio buttons have no handler: choosing the other one changes no box,
    // and neither does unticking and ticking the group again.
    (selected == "rbCGTcpIP" ? com : ip)->click();
    child<QGroupBox>("grpCashGuard")->setChecked(false);
    child<QGroupBox>("grpCashGuard")->setChecked(true);
    QCOMPARE(comBox->isEnabled(), comEnabled);
    QCOMPARE(addressBox->isEnabled(), ipEnabled);
}

void TestDevicePages::openCardDevice_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("text");
    // "M" leaves the box's text alone; the save fills it.
    QTest::newRow("M") << "M" << false << "BEFORE";
    QTest::newRow("S") << "S" << true << "";
    QTest::newRow("lower-case s") << "s" << false << "BEFORE";
    QTest::newRow("empty") << "" << false << "BEFORE";
}

void TestDevicePages::openCardDevice()
{
    QFETCH(QString, type);
    QFETCH(bool, serial);
    QFETCH(QString, text);
    WorkstationSettings &s = test_->settings();
    s.CardDeviceType = type;
    s.CardDeviceID = "STORED-ID";
    auto *box = child<QLineEdit>("edCardDeviceSerialID");
    box->setText("BEFORE");

    open();
    QCOMPARE(child<QRadioButton>("rbSerialNo")->isChecked(), serial);
    QCOMPARE(child<QRadioButton>("rbMacAddress")->isChecked(), !serial);
    QCOMPARE(box->isReadOnly(), !serial);
    // The serial option makes the box writable and focusable by Tab; the MAC option leaves it
    // read-only and reachable by click only.
    QCOMPARE(box->focusPolicy(), serial ? Qt::StrongFocus : Qt::ClickFocus);
    QCOMPARE(box->text(), text);
}

// Every tick opens the common database anew (a fault on the next log-in shows
// that the second tick really logs in again); unticking only clears the panel.
void TestDevicePages::biometricsTickConnectsEveryTime()
{
    // Code "02", so every successful tick selects the second device.
    test_->settings().BDDeviceCode = "02";
    auto *group = child<QGroupBox>("grpBiometrics");
    auto *list = child<QComboBox>("cmbBDDevice");
    TcData *common = test_->context().cData();

    group->setChecked(true);
    QVERIFY(common->isConnected());
    QCOMPARE(list->currentText(), ZkTeco);
    QCOMPARE(statusClears_, 1);

    // Closing by hand makes the next isConnected show a fresh log-in rather than a connection left
    // from the first tick.
    common->CloseDB_Common();
    // Clearing the selection makes the next tick's reselection visible.
    list->setCurrentIndex(-1);
    // Unticking clears the panel but neither reconnects nor selects a device.
    group->setChecked(false);
    QCOMPARE(statusClears_, 2);
    QVERIFY(!common->isConnected());
    QCOMPARE(list->currentIndex(), -1);

    group->setChecked(true);
    QVERIFY(common->isConnected());
    QCOMPARE(list->currentText(), ZkTeco);

    // Queues one refused log-in on the common database; its message must then appear in the single
    // error box.
    QVERIFY(server_.addFault("error=18456*1|@login QVXCommon|Login refused by the test."));
    group->setChecked(false);
    group->setChecked(true);
    QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
    QVERIFY2(test_->dialogs.errorBoxes.first().contains("Login refused by the test."),
             qPrintable(test_->dialogs.errorBoxes.first()));
    // Five changes of the group, three ticks and two unticks, clear the panel once each, the
    // failed tick included.
    QCOMPARE(statusClears_, 5);
}

void TestDevicePages::biometricsTickFailure()
{
    WorkstationSettings &s = test_->settings();
    s.CommonHost = "127.0.0.1,1"; // nothing listens there
    s.BDActive = "Y";
    s.BDDeviceCode = "02";
    auto *group = child<QGroupBox>("grpBiometrics");
    auto *list = child<QComboBox>("cmbBDDevice");

    // From the opening the failure goes to the caller, and the handler ran once.
    RegistrationPage page;
    // Only the opening's steps for the first page, with no lists, then the biometrics step on its
    // own.
    OpenStoredSettings(s, page);
    page1_->show(page);
    QVERIFY_THROWS_EXCEPTION(SqlError, page1_->openBiometrics());
    QVERIFY(group->isChecked());
    // The handler ran once before the failure reached the caller, and no error box was shown for
    // it.
    QCOMPARE(statusClears_, 1);
    QVERIFY(test_->dialogs.errorBoxes.isEmpty());

    // From the operator it reaches the standard error box; the group stays
    // ticked and no device is selected.
    group->setChecked(false);
    // Cleared after unticking so the failing tick below shows it selects nothing.
    list->setCurrentIndex(-1);
    group->setChecked(true);
    QVERIFY(group->isChecked());
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(test_->dialogs.errorBoxes.size(), 1);
    QVERIFY(!test_->dialogs.errorBoxes.first().isEmpty());
    QVERIFY(!test_->context().cData()->isConnected());
}

void TestDevicePages::cardDeviceSwitching()
{
    auto *mac = child<QRadioButton>("rbMacAddress");
    auto *serial = child<QRadioButton>("rbSerialNo");
    auto *box = child<QLineEdit>("edCardDeviceSerialID");

    serial->click();
    // The serial option makes the box writable and gives it strong focus, starting empty.
    QVERIFY(!box->isReadOnly());
    QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(box->text(), "");
    QTest::keyClicks(box, "sn-4711");
    // Typed text appears upper-cased.
    QCOMPARE(box->text(), "SN-4711");

    // Back to the MAC address: the typed serial is replaced at once.
    mac->click();
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(box->text(), MacAddress);

    // Going back to the serial option empties the box again; the earlier "SN-4711" is not
    // restored.
    serial->click();
    QCOMPARE(box->text(), "");

    // The fallback text of a machine without an adapter shows as it is.
    test_->settings().MACAddress = "Mac NOT Found";
    mac->click();
    QCOMPARE(box->text(), "Mac NOT Found");
    // No check fails, and the save stores the fallback text as the card device ID.
    QVERIFY(!save());
    QCOMPARE(test_->settings().CardDeviceID, "Mac NOT Found");
}

// The opening clears the six scale lists.
void TestDevicePages::scaleSelectionsCleared()
{
    // The six scale lists, each set to its second entry before the opening.
    const QStringList lists = {"cmbScalePort", "cmbScaleBaudRate", "cmbScaleDataBits",
                               "cmbScaleStopBits", "cmbScaleParity", "cmbScaleMachine"};
    for (const QString &name : lists)
        child<QComboBox>(qPrintable(name))->setCurrentIndex(1);
    // Showing a fresh page resets every scale list to no selection and empty text, editable port
    // list included.
    page1_->show(NewPage(test_->settings(), {}, *lists_));
    for (const QString &name : lists) {
        QCOMPARE(child<QComboBox>(qPrintable(name))->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(qPrintable(name))->currentText(), "");
    }
}

void TestDevicePages::typing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The port lists are editable, so a port beyond the listed COM1 to COM9 can be typed.
    QTest::newRow("pole port COM12") << "cmbPolePort" << "COM12" << "COM12";
    QTest::newRow("scale port COM12") << "cmbScalePort" << "COM12" << "COM12";
    QTest::newRow("IP address of 15") << "edCGIPAddress" << "192.168.100.200" << "192.168.100.200";
    // The 16th character is dropped at the address box's limit of 15.
    QTest::newRow("IP address cut at 15") << "edCGIPAddress" << "192.168.100.2001" << "192.168.100.200";
    QTest::newRow("IP address of 11") << "edCGIPAddress" << "10.20.30.40" << "10.20.30.40";
    QTest::newRow("COM port upper case") << "edCGComPort" << "com3" << "COM3";
    // Upper-cased and cut to 10 characters: "com123456789" shows as "COM1234567".
    QTest::newRow("COM port cut at 10") << "edCGComPort" << "com123456789" << "COM1234567";
    QTest::newRow("IP port upper case") << "edCGIPPort" << "3101a" << "3101A";
    // The serial box upper-cases and keeps the first 10 of 12 letters.
    QTest::newRow("serial upper case, 10") << "edCardDeviceSerialID" << "abcdefghijkl" << "ABCDEFGHIJ";
    // The initialize string is kept as typed, lower case included.
    QTest::newRow("init string as typed") << "edCGInitSettings" << "baud=9600" << "baud=9600";
}

void TestDevicePages::typing()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The groups are ticked without handlers so the boxes inside are enabled, and the serial
    // option makes the serial box writable.
    for (QGroupBox *group : {child<QGroupBox>("grpScaleAttached"), child<QGroupBox>("grpPoleDisplay"),
                             child<QGroupBox>("grpCashGuard")})
        tick(group);
    child<QRadioButton>("rbSerialNo")->click();

    QWidget *target = child<QWidget>(qPrintable(box));
    if (auto *combo = qobject_cast<QComboBox *>(target)) {
        // An editable list takes keys through its line edit, and its current text follows what was
        // typed.
        QTest::keyClicks(combo->lineEdit(), typed);
        QCOMPARE(combo->currentText(), shown);
    } else {
        auto *edit = qobject_cast<QLineEdit *>(target);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }
}

void TestDevicePages::take_data()
{
    // Each row's step, run on both pages before the save reads them.
    QTest::addColumn<PageSetup>("setup");
    QTest::addColumn<QString>("expected"); // record fields after the save's steps
    // The first failed check as "message|control", or empty when all checks pass.
    QTest::addColumn<QString>("failure");  // message|control, or empty

    // Finds the group on the first page, then the second, and ticks it through the static tick so
    // no handler runs and no database is touched.
    auto ticked = [](const char *group) {
        return [group](CounterDevicesPage &p1, CashGuardPrintersPage &p2) {
            QGroupBox *g = p1.findChild<QGroupBox *>(group);
            tick(g ? g : p2.findChild<QGroupBox *>(group));
        };
    };
    // Selects a list entry by index on whichever page holds the list.
    auto select = [](const char *list, int index) {
        return [list, index](CounterDevicesPage &p1, CashGuardPrintersPage &p2) {
            QComboBox *c = p1.findChild<QComboBox *>(list);
            (c ? c : p2.findChild<QComboBox *>(list))->setCurrentIndex(index);
        };
    };
    // Sets the box's text directly rather than typing it, so blanks such as those around " SN-4711
    // " reach the save.
    auto text = [](const char *box, const char *value) {
        return [box, value](CounterDevicesPage &p1, CashGuardPrintersPage &p2) {
            QLineEdit *e = p1.findChild<QLineEdit *>(box);
            (e ? e : p2.findChild<QLineEdit *>(box))->setText(value);
        };
    };
    // Bundles several steps into one PageSetup that runs them in the given order.
    auto steps = [](QList<PageSetup> list) {
        return PageSetup([list](CounterDevicesPage &p1, CashGuardPrintersPage &p2) {
            for (const PageSetup &step : list)
                step(p1, p2);
        });
    };
    // The stored pole and scale settings of take, with the group flag "N"; rows leaving those
    // groups unticked expect these values to stay in the record.
    const QString untouchedPole = "PoleAttached=N|PolePort=COM4|PoleBaudRate=4800|PoleByteSize=7"
                                  "|PoleStopBits=TWOSTOPBITS|PoleParity=Even";
    const QString untouchedScale = "ScaleAttached=N|ScalePort=COM5|ScaleBaudRate=2400|ScaleDataBits=5"
                                   "|ScaleStopBits=2|ScaleParity=Space|ScaleMachine=Slitter";

    // Changing lists of unticked groups does not reach the record; the default MAC option stores
    // type "M" with the machine's address, and every other group's flag becomes "N" with its
    // fields emptied.
    QTest::newRow("nothing ticked")
        << steps({select("cmbPoleBaudRate", 0), select("cmbScaleMachine", 1)})
        << "CardDeviceType=M|CardDeviceID=" + MacAddress
               + "|SignPad=N|SignPadType=|DeviceActive=N|DeviceIni=|DeviceUseCP=N|DeviceUseIP=N|RevmaxActive=N"
                 "|RevmaxURL=|BDActive=N|BDDeviceCode=|BDDeviceName=|AltPrinter1=|AltPrinter2=|AltPrinter3=|"
               + untouchedPole + "|" + untouchedScale
        << "";
    QTest::newRow("serial number")
        << steps({[](CounterDevicesPage &p1, CashGuardPrintersPage &) { p1.findChild<QRadioButton *>("rbSerialNo")->click(); },
                  text("edCardDeviceSerialID", " SN-4711 ")})
        << "CardDeviceType=S|CardDeviceID=SN-4711" << "";
    // A blank serial fails naming the serial box; the type is already "S" while the ID keeps
    // "STORED".
    QTest::newRow("serial number empty")
        << steps({[](CounterDevicesPage &p1, CashGuardPrintersPage &) { p1.findChild<QRadioButton *>("rbSerialNo")->click(); },
                  text("edCardDeviceSerialID", "   ")})
        << "CardDeviceType=S|CardDeviceID=STORED" << "Enter the Device Serial ID|edCardDeviceSerialID";
    QTest::newRow("signature pad")
        << steps({ticked("grpSignaturePad"), select("cmbSignPadType", 1)}) << "SignPad=Y|SignPadType=WACOM" << "";
    QTest::newRow("signature pad, no type")
        << steps({ticked("grpSignaturePad")}) << "SignPad=Y|SignPadType=" << "";
    // The URL is stored with its leading blank, untrimmed.
    QTest::newRow("revmax")
        << steps({ticked("grpRevmax"), text("edRevMaxURL", " http://till:8096/api/RevmaxAPI/")})
        << "RevmaxActive=Y|RevmaxURL= http://till:8096/api/RevmaxAPI/" << "";
    // A typed URL is dropped when the group is unticked.
    QTest::newRow("revmax unticked keeps nothing")
        << steps({text("edRevMaxURL", "http://till:8096/api/RevmaxAPI/")}) << "RevmaxActive=N|RevmaxURL=" << "";
    QTest::newRow("biometrics")
        << steps({ticked("grpBiometrics"), select("cmbBDDevice", 0)})
        << "BDActive=Y|BDDeviceCode=01|BDDeviceName=Digital Persona Biometic Device (U4500)" << "";
    // A ticked group with no device selected stores an empty code and name and still passes.
    QTest::newRow("biometrics, no device")
        << steps({ticked("grpBiometrics")}) << "BDActive=Y|BDDeviceCode=|BDDeviceName=" << "";
    // The initialize string keeps its blanks, while the COM and address boxes are dropped because
    // no method was chosen.
    QTest::newRow("cash guard, neither method")
        << steps({ticked("grpCashGuard"), text("edCGInitSettings", " 9600,N,8,1 "), text("edCGComPort", "COM2"),
                  text("edCGIPAddress", "10.0.0.9")})
        << "DeviceActive=Y|DeviceIni= 9600,N,8,1 |DeviceUseCP=N|DeviceCP=|DeviceUseIP=N|DeviceIPAddr=|DeviceIPPort="
        << "";
    // The COM port keeps its trailing blank; the typed address is dropped because TCP/IP was not
    // chosen.
    QTest::newRow("cash guard, com port")
        << steps({ticked("grpCashGuard"),
                  [](CounterDevicesPage &, CashGuardPrintersPage &p2) { p2.findChild<QRadioButton *>("rbCGComPort")->click(); },
                  text("edCGComPort", "COM2 "), text("edCGIPAddress", "10.0.0.9")})
        << "DeviceActive=Y|DeviceUseCP=Y|DeviceCP=COM2 |DeviceUseIP=N|DeviceIPAddr=" << "";
    QTest::newRow("cash guard, tcp/ip")
        << steps({ticked("grpCashGuard"),
                  [](CounterDevicesPage &, CashGuardPrintersPage &p2) { p2.findChild<QRadioButton *>("rbCGTcpIP")->click(); },
                  text("edCGComPort", "COM2"), text("edCGIPAddress", "192.168.100.200"), text("edCGIPPort", "3101")})
        << "DeviceActive=Y|DeviceUseCP=N|DeviceCP=|DeviceUseIP=Y|DeviceIPAddr=192.168.100.200|DeviceIPPort=3101"
        << "";
    // With the group unticked the TCP/IP choice and address are dropped.
    QTest::newRow("cash guard unticked")
        << steps({[](CounterDevicesPage &, CashGuardPrintersPage &p2) { p2.findChild<QRadioButton *>("rbCGTcpIP")->click(); },
                  text("edCGIPAddress", "10.0.0.9")})
        << "DeviceActive=N|DeviceUseIP=N|DeviceIPAddr=" << "";
    // Index 2 is COM3, 5 is 38400, 4 is 8, 1 is ONE5STOPBITS and 0 is None.
    QTest::newRow("pole display")
        << steps({ticked("grpPoleDisplay"), select("cmbPolePort", 2), select("cmbPoleBaudRate", 5),
                  select("cmbPoleByteSize", 4), select("cmbPoleStopBits", 1), select("cmbPoleParity", 0)})
        << "PoleAttached=Y|PolePort=COM3|PoleBaudRate=38400|PoleByteSize=8|PoleStopBits=ONE5STOPBITS|PoleParity=None"
        << "";
    // The typed port is trimmed to "COM12", and the unselected baud and parity lists store empty
    // values.
    QTest::newRow("pole port COM12 typed")
        << steps({ticked("grpPoleDisplay"),
                  [](CounterDevicesPage &p1, CashGuardPrintersPage &) {
                      QTest::keyClicks(p1.findChild<QComboBox *>("cmbPolePort")->lineEdit(), " COM12 ");
                  }})
        << "PoleAttached=Y|PolePort=COM12|PoleBaudRate=|PoleParity=" << "";
    // The empty port is written and then fails, before the baud rate is read: index 0 would be
    // 2400, yet the stored 4800 remains.
    QTest::newRow("pole port empty")
        << steps({ticked("grpPoleDisplay"), select("cmbPoleBaudRate", 0)})
        << "PoleAttached=Y|PolePort=|PoleBaudRate=4800" << "The Display Pole Port must be Entered|cmbPolePort";
    // Index 0 is COM1, 2 is 9600, 4 is 8, 0 is 1, 2 is Even and 1 is Others.
    QTest::newRow("scale")
        << steps({ticked("grpScaleAttached"), select("cmbScalePort", 0), select("cmbScaleBaudRate", 2),
                  select("cmbScaleDataBits", 4), select("cmbScaleStopBits", 0), select("cmbScaleParity", 2),
                  select("cmbScaleMachine", 1)})
        << "ScaleAttached=Y|ScalePort=COM1|ScaleBaudRate=9600|ScaleDataBits=8|ScaleStopBits=1|ScaleParity=Even"
           "|ScaleMachine=Others"
        << "";
    // As with the pole, the empty port is written and fails before the machine is read, so the
    // stored "Slitter" stays rather than "Others".
    QTest::newRow("scale port empty")
        << steps({ticked("grpScaleAttached"), select("cmbScaleMachine", 1)})
        << "ScaleAttached=Y|ScalePort=|ScaleMachine=Slitter" << "The Scale Port must be Entered|cmbScalePort";
    // Index 2 is "Labels", 0 the empty entry and 1 "Office Laser", in the order addPrinters
    // received them.
    QTest::newRow("alternate printers")
        << steps({select("cmbTillAltPrinter1", 2), select("cmbTillAltPrinter2", 0), select("cmbTillAltPrinter3", 1)})
        << "AltPrinter1=Labels|AltPrinter2=|AltPrinter3=Office Laser" << "";
}

void TestDevicePages::take()
{
    QFETCH(PageSetup, setup);
    QFETCH(QString, expected);
    QFETCH(QString, failure);
    WorkstationSettings &s = test_->settings();
    // A record as the opening left it, with pole and scale settings stored.
    assign(s, "CardDeviceID=STORED|PolePort=COM4|PoleBaudRate=4800|PoleByteSize=7|PoleStopBits=TWOSTOPBITS"
              "|PoleParity=Even|ScalePort=COM5|ScaleBaudRate=2400|ScaleDataBits=5|ScaleStopBits=2"
              "|ScaleParity=Space|ScaleMachine=Slitter");
    // Added before the step runs so the alternate-printer selections find their entries.
    page2_->addPrinters({"Office Laser", "Labels"});
    setup(*page1_, *page2_);

    // Save's steps over the pages (its resets, then each group); they stop at
    // the first failed check. What Save itself writes is tested on the console.
    const std::optional<SaveCheck> failed = save();

    // An empty QString stands for no failure, matching an empty failure column.
    QCOMPARE(failed ? failed->message + "|" + failed->control : QString(), failure);
    // Only the fields named in the expected column are compared; any other field may hold
    // anything.
    for (const auto &[field, value] : parseFields(expected))
        QCOMPARE(s.*field, value);
}

// Supplies main, which creates the application object the widgets need and runs every test
// function in declaration order.
QTEST_MAIN(TestDevicePages)
#include "tst_devicepages.moc"
