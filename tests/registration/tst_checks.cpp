// Save's checks over the page as values: which check fails first, with which
// text and control, where the default log-in is filled in, and the log-in
// database the save keeps.

#include "core/WorkstationSettings.h"
#include "registration/RegistrationPage.h"
#include "registration/ValidateEntries.h"

#include <QtTest>

using namespace qmr;

namespace {

// The default log-in handed to every ValidateEntries call; the tests compare the page's user and
// password boxes against its two fields to see whether, and after which check, blank boxes were
// filled from it.
const DefaultCredentials Defaults{QStringLiteral("sa"), QStringLiteral("Ke##v4nT")};

// A page that passes every check, its user and password boxes left blank.
RegistrationPage complete()
{
    // The device serial ID and both port entries stay unset; completePagePasses shows they do not
    // block Save while rbSerialNo, grpPoleDisplay and grpScaleAttached keep their defaults, so
    // rows tick those boxes when they want those checks to apply.
    RegistrationPage p;
    // Connector entries use the list's "code - text" form; completePagePasses shows SettingsPageOf
    // keeps only the code before the separator.
    p.cmbCmnConnector = QStringLiteral("SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]");
    p.cmbQVXConnector = QStringLiteral("*NONE* - No Providor");
    p.cmbLocConnector = QStringLiteral("MSOLEDBSQL - Microsoft Driver > 2025");
    p.edCommonHost = QStringLiteral("127.0.0.1,14330");
    p.edCommonDBName = QStringLiteral("QVXCommon");
    p.edTillHost = QStringLiteral("127.0.0.1,14330");
    p.sTillDBName = QStringLiteral("QVXCompany01");
    p.edCO = QStringLiteral("01");
    p.edBranch = QStringLiteral("HO");
    // Left blank so ValidateEntries has boxes to fill from Defaults; firstBlankEntryFails and
    // completePagePasses read the filled values back.
    p.edCommonUser = p.edCommonPswd = p.edTillUser = p.edTillPswd = p.edLocUser = p.edLocPswd = QString();
    return p;
}

// Maps a field name as a data row writes it to the member of p, so rows can name entries as text.
// The pointer is into p and is valid only while p lives, and only the twelve listed fields can be
// reached.
QString *fieldNamed(RegistrationPage &p, const QString &name)
{
    const std::pair<const char *, QString *> fields[] = {{"cmbCmnConnector", &p.cmbCmnConnector},
                                                         {"cmbQVXConnector", &p.cmbQVXConnector},
                                                         {"cmbLocConnector", &p.cmbLocConnector},
                                                         {"edCommonHost", &p.edCommonHost},
                                                         {"edCommonDBName", &p.edCommonDBName},
                                                         {"edTillHost", &p.edTillHost},
                                                         {"sTillDBName", &p.sTillDBName},
                                                         {"edCO", &p.edCO},
                                                         {"edBranch", &p.edBranch},
                                                         {"edCardDeviceSerialID", &p.edCardDeviceSerialID},
                                                         {"cmbPolePort", &p.cmbPolePort},
                                                         {"cmbScalePort", &p.cmbScalePort}};
    for (const auto &[field, value] : fields)
        if (name == QLatin1String(field))
            return value;
    // qFatal ends the process, so a misspelt name in a row stops the run instead of handing back a
    // null pointer.
    qFatal("no page field %s in the test table", qPrintable(name));
}

} // namespace

class TestChecks : public QObject {
    Q_OBJECT

private slots:
    // Each row blanks the entries named (with blanks and a tab: blank too) and
    // ticks what it names; the first failing check in Save's order is the one
    // reported, with its number, text, control and tab.
    void firstBlankEntryFails_data()
    {
        QTest::addColumn<QStringList>("blanked");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("tab");
        // Each row blanks the entry its check covers plus, where there is one, an entry whose
        // check comes later, so the expected number shows the earlier check wins: here the serial
        // check, number 1, beats the common connector's, number 2.
        QTest::newRow("device serial") << QStringList{"edCardDeviceSerialID", "cmbCmnConnector"} << "rbSerialNo" << 1
                                       << "Enter the Device Serial ID"
                                       << "edCardDeviceSerialID" << 1;
        QTest::newRow("common connector")
            << QStringList{"cmbCmnConnector", "edBranch"} << "" << 2 << "Select the Common DB Connection Driver"
            << "cmbCmnConnector" << 0;
        QTest::newRow("till connector") << QStringList{"cmbQVXConnector", "edCommonHost"} << "" << 3
                                        << "Select the Database Connection Driver"
                                        << "cmbQVXConnector" << 0;
        QTest::newRow("local connector") << QStringList{"cmbLocConnector"} << "" << 4
                                         << "Select the Local DB Connection Driver"
                                         << "cmbLocConnector" << 0;
        QTest::newRow("common host") << QStringList{"edCommonHost", "edCommonDBName"} << "" << 5
                                     << "Enter the Common Database HOST Name"
                                     << "edCommonHost" << 0;
        QTest::newRow("common database") << QStringList{"edCommonDBName"} << "" << 6 << "Enter the Common Database Name"
                                         << "edCommonDBName" << 0;
        QTest::newRow("log-in host") << QStringList{"edTillHost", "sTillDBName"} << "" << 7
                                     << "Enter the Default Till Log-In HOST Name"
                                     << "edTillHost" << 0;
        // Checks 8 to 10 all name cmbTillDBName as their control, whether the row blanks
        // sTillDBName, edCO or edBranch.
        QTest::newRow("log-in database") << QStringList{"sTillDBName", "edCO"} << "" << 8
                                         << "Enter the Default Till Database User Code"
                                         << "cmbTillDBName" << 0;
        QTest::newRow("company") << QStringList{"edCO", "edBranch"} << "" << 9 << "Enter the Default Till Company"
                                 << "cmbTillDBName" << 0;
        QTest::newRow("branch") << QStringList{"edBranch"} << "" << 10 << "Enter the Default Till Branch"
                                << "cmbTillDBName" << 0;
        // Both groups are ticked and both ports blanked, so 11 must be reported ahead of 12.
        QTest::newRow("pole port") << QStringList{"cmbPolePort", "cmbScalePort"} << "grpPoleDisplay grpScaleAttached"
                                   << 11 << "The Display Pole Port must be Entered"
                                   << "cmbPolePort" << 1;
        QTest::newRow("scale port") << QStringList{"cmbScalePort"} << "grpScaleAttached" << 12
                                    << "The Scale Port must be Entered"
                                    << "cmbScalePort" << 1;
    }
    void firstBlankEntryFails()
    {
        QFETCH(QStringList, blanked);
        QFETCH(QString, ticked);
        QFETCH(int, number);
        QFETCH(QString, message);
        QFETCH(QString, control);
        QFETCH(int, tab);
        RegistrationPage p = complete();
        // A tick is a substring search in the row's text, so an empty text ticks nothing and one
        // text can tick two groups.
        p.rbSerialNo = ticked.contains(QLatin1String("rbSerialNo"));
        p.grpPoleDisplay = ticked.contains(QLatin1String("grpPoleDisplay"));
        p.grpScaleAttached = ticked.contains(QLatin1String("grpScaleAttached"));
        for (const QString &name : blanked)
            *fieldNamed(p, name) = QStringLiteral(" \t ");
        WorkstationSettings s;
        // completePagePasses shows this address ending up in CardDeviceID, with CardDeviceType set
        // to "M".
        s.MACAddress = QStringLiteral("00-1A-2B-3C-4D-5E");
        const std::optional<SaveCheck> failure = ValidateEntries(p, s, Defaults);
        QVERIFY(failure);
        QCOMPARE(failure->number, number);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->control, control);
        QCOMPARE(failure->tab, tab);
        // SaveChecks holds the checks in Save's order and numbers start at 1, so check n sits at
        // index n - 1; the branch row's 10 reads entry 9.
        QCOMPARE(SaveChecks().at(size_t(number - 1)).message, message);
        // The default log-in goes into the blank boxes between the host
        // checks and the log-in database's.
        QCOMPARE(p.edTillPswd == Defaults.password, number > 7);
    }

    void completePagePasses()
    {
        RegistrationPage p = complete();
        WorkstationSettings s;
        s.MACAddress = QStringLiteral("00-1A-2B-3C-4D-5E");
        // A passing page gives an empty optional; the call also writes into p and s, which is why
        // both are non-const.
        QVERIFY(!ValidateEntries(p, s, Defaults));
        // Twelve checks, one for each row of firstBlankEntryFails_data.
        QCOMPARE(SaveChecks().size(), size_t(12));
        // Blank boxes got the default log-in; the MAC option, the adapter's address.
        QCOMPARE(p.edCommonUser, Defaults.user);
        QCOMPARE(p.edLocPswd, Defaults.password);
        QCOMPARE(s.CardDeviceType, QStringLiteral("M"));
        QCOMPARE(s.CardDeviceID, QStringLiteral("00-1A-2B-3C-4D-5E"));
        QCOMPARE(SettingsPageOf(p).sCmnConnector, QStringLiteral("SQLOLEDB.1"));
    }

    void tillDBNameToSave_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("kept");
        // When the chosen name is blank after trimming, the stored edCurrTillDBName takes its
        // place; a non-blank choice is kept as it is.
        QTest::newRow("chosen wins") << "QVXCompany02" << "QVXCompany01" << "QVXCompany02";
        QTest::newRow("none chosen") << "" << "QVXCompany01" << "QVXCompany01";
        QTest::newRow("blanks chosen") << "  " << "QVXCompany01" << "QVXCompany01";
        // Both blank: sTillDBName keeps its untrimmed " ", and check 8 fails because that value
        // trims to empty.
        QTest::newRow("nothing stored") << " " << " " << " ";
    }
    void tillDBNameToSave()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(QString, kept);
        RegistrationPage p = complete();
        p.sTillDBName = chosen;
        p.edCurrTillDBName = stored;
        WorkstationSettings s;
        s.MACAddress = QStringLiteral("00-1A-2B-3C-4D-5E");
        const std::optional<SaveCheck> failure = ValidateEntries(p, s, Defaults);
        QCOMPARE(p.sTillDBName, kept);
        // Every other entry comes from complete(), so only the database name can make the checks
        // fail here.
        QCOMPARE(failure.has_value(), kept.trimmed().isEmpty());
    }

    // A settings record opened as the console opens it: the page it gives
    // fails where the record lacks an entry.
    void pageOfARecord()
    {
        // The record has connectors, hosts, database names and a company but no branch, so every
        // check before the branch's passes once the lists are read.
        WorkstationSettings s;
        s.MACAddress = QStringLiteral("00-1A-2B-3C-4D-5E");
        s.CommonConnector = QStringLiteral("SQLOLEDB.1");
        s.TillConnector = QStringLiteral("SQLOLEDB.1");
        s.LocalConnector = QStringLiteral("SQLOLEDB.1");
        s.CommonHost = QStringLiteral("h");
        s.CommonDBName = QStringLiteral("QVXCommon");
        s.TillHost = QStringLiteral("h");
        s.TillDBName = QStringLiteral("QVXTill");
        s.TillCO = QStringLiteral("01");
        // The lists start empty; NewPage, OpenStoredSettings, SelectStoredConnectors,
        // SelectStoredEntries and ReadLists then run in that order, the last copying what the
        // lists select back into p.
        ValuePageLists lists({});
        RegistrationPage p = NewPage(s, Defaults, lists);
        OpenStoredSettings(s, p);
        SelectStoredConnectors(s, lists);
        SelectStoredEntries(s, lists);
        ReadLists(p, lists);
        // The stored connector code alone comes back as the list's full "code - text" entry.
        QCOMPARE(p.cmbQVXConnector, QStringLiteral("SQLOLEDB.1 - MSSQL Server [ > 2008 and < 2014 ]"));
        const std::optional<SaveCheck> failure = ValidateEntries(p, s, Defaults);
        QVERIFY(failure);
        // Branch, check 10, fails first even though the record holds no user or password, since
        // blank log-in boxes are filled from Defaults.
        QCOMPARE(failure->message, QStringLiteral("Enter the Default Till Branch"));
        QCOMPARE(failure->control, QStringLiteral("cmbTillDBName"));
    }
};

QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
