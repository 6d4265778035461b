// The save's checks of the connection entries over plain values: which entry
// fails first, with which text, and the log-in database the save keeps.

#include "core/WorkstationSettings.h"
#include "registration/ConnectionChecks.h"

#include <QtTest>

using namespace qmr;

Q_DECLARE_METATYPE(qmr::ConnectionEntry)

namespace {

ConnectionEntries complete()
{
    ConnectionEntries e;
    e.CommonConnector = QStringLiteral("SQLOLEDB.1");
    e.TillConnector = QStringLiteral("*NONE*");
    e.LocalConnector = QStringLiteral("MSOLEDBSQL");
    e.CommonHost = QStringLiteral("127.0.0.1,14330");
    e.CommonDBName = QStringLiteral("QVXCommon");
    e.TillHost = QStringLiteral("127.0.0.1,14330");
    e.TillDBName = QStringLiteral("QVXCompany01");
    e.TillCO = QStringLiteral("01");
    e.TillBranch = QStringLiteral("HO");
    return e;
}

} // namespace

class TestChecks : public QObject {
    Q_OBJECT

private slots:
    // Each row blanks the entries named (with blanks and a tab: blank too);
    // the first failing check in the save's order is the one reported.
    void firstBlankEntryFails_data()
    {
        QTest::addColumn<QStringList>("blanked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<ConnectionEntry>("entry");
        using E = ConnectionEntry;
        QTest::newRow("common connector") << QStringList{"CommonConnector", "TillBranch"}
                                          << "Select the Common DB Connection Driver" << E::CommonConnector;
        QTest::newRow("till connector") << QStringList{"TillConnector", "CommonHost"}
                                        << "Select the Database Connection Driver" << E::TillConnector;
        QTest::newRow("local connector") << QStringList{"LocalConnector"} << "Select the Local DB Connection Driver"
                                         << E::LocalConnector;
        QTest::newRow("common host") << QStringList{"CommonHost", "CommonDBName"}
                                     << "Enter the Common Database HOST Name" << E::CommonHost;
        QTest::newRow("common database") << QStringList{"CommonDBName"} << "Enter the Common Database Name"
                                         << E::CommonDBName;
        QTest::newRow("log-in host") << QStringList{"TillHost", "TillDBName"}
                                     << "Enter the Default Till Log-In HOST Name" << E::TillHost;
        QTest::newRow("log-in database") << QStringList{"TillDBName", "TillCO"}
                                         << "Enter the Default Till Database User Code" << E::TillDBName;
        QTest::newRow("company") << QStringList{"TillCO", "TillBranch"} << "Enter the Default Till Company"
                                 << E::TillCO;
        QTest::newRow("branch") << QStringList{"TillBranch"} << "Enter the Default Till Branch" << E::TillBranch;
    }
    void firstBlankEntryFails()
    {
        QFETCH(QStringList, blanked);
        QFETCH(QString, message);
        QFETCH(ConnectionEntry, entry);
        ConnectionEntries e = complete();
        const QString blank = QStringLiteral(" \t ");
        for (const QString &name : blanked) {
            QString *field = name == u"CommonConnector" ? &e.CommonConnector
                : name == u"TillConnector"              ? &e.TillConnector
                : name == u"LocalConnector"             ? &e.LocalConnector
                : name == u"CommonHost"                 ? &e.CommonHost
                : name == u"CommonDBName"               ? &e.CommonDBName
                : name == u"TillHost"                   ? &e.TillHost
                : name == u"TillDBName"                 ? &e.TillDBName
                : name == u"TillCO"                     ? &e.TillCO
                                                        : &e.TillBranch;
            *field = blank;
        }
        const std::optional<ConnectionCheckFailure> failure = CheckConnectionEntries(e);
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->entry, entry);
        // The two halves split where the console fills the default credentials.
        const bool firstHalf = entry <= ConnectionEntry::TillHost;
        QCOMPARE(CheckConnectorsAndHosts(e).has_value(), firstHalf);
        if (!firstHalf)
            QCOMPARE(CheckTillLogIn(e)->entry, entry);
    }

    void completeEntriesPass()
    {
        QVERIFY(!CheckConnectionEntries(complete()));
    }

    void tillDBNameToSave_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("kept");
        QTest::newRow("chosen wins") << "QVXCompany02" << "QVXCompany01" << "QVXCompany02";
        QTest::newRow("none chosen") << "" << "QVXCompany01" << "QVXCompany01";
        QTest::newRow("blanks chosen") << "  " << "QVXCompany01" << "QVXCompany01";
        QTest::newRow("nothing stored") << " " << " " << " ";
    }
    void tillDBNameToSave()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(QString, kept);
        QCOMPARE(TillDBNameToSave(chosen, stored), kept);
    }

    void entriesOfARecord()
    {
        WorkstationSettings s;
        s.CommonConnector = QStringLiteral("SQLOLEDB.1");
        s.TillConnector = QStringLiteral("SQLOLEDB.1");
        s.LocalConnector = QStringLiteral("SQLOLEDB.1");
        s.CommonHost = QStringLiteral("h");
        s.CommonDBName = QStringLiteral("QVXCommon");
        s.TillHost = QStringLiteral("h");
        s.TillDBName = QStringLiteral("QVXTill");
        s.TillCO = QStringLiteral("01");
        const std::optional<ConnectionCheckFailure> failure = CheckConnectionEntries(ConnectionEntriesOf(s));
        QVERIFY(failure);
        QCOMPARE(failure->entry, ConnectionEntry::TillBranch);
    }
};

QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
