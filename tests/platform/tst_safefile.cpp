// The Windows-1252 table and the one failure of a file replacement the
// settings and error-log tests do not reach: a rename that is refused.

#include "platform/SafeFile.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qmr;

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void encode_data();
    void encode();
    void refusedRenameLeavesNothingBehind();
};

void TestSafeFile::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = DecodeWindows1252(all);
    QCOMPARE(text.size(), 256);
    bool lossless = false;
    QCOMPARE(EncodeWindows1252(text, &lossless), all);
    QVERIFY(lossless);

    // The assigned upper positions and the unassigned ones Windows passes through.
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x92), QChar(0x2019));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    for (const int unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(text.at(unassigned), QChar(unassigned));
    QCOMPARE(text.at(0xE9), QChar(0xE9));
}

void TestSafeFile::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("empty") << QString() << QByteArray() << true;
    QTest::newRow("NUL is a character") << QString(QChar(0)) + u'a' << QByteArray("\0a", 2) << true;
    QTest::newRow("specials") << QString::fromUtf8("€–Œž") << QByteArray("\x80\x96\x8c\x9e") << true;
    QTest::newRow("Latin-1 C1 control without a byte") << QString(QChar(0x80)) << QByteArray("?") << false;
    QTest::newRow("outside the code page") << QString::fromUtf8("usr\u0100") << QByteArray("usr?") << false;
    QTest::newRow("look-alikes get no best fit")
        << QString::fromUtf8("\uFF21\u2212\u201B\u00A0") << QByteArray("???\xa0") << false;
    QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + u'x' << QByteArray("?x") << false;
    QTest::newRow("pair outside the BMP is one character") << QString::fromUtf8("a\U0001F600b") << QByteArray("a?b")
                                                           << false;
    QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + u'a' + QChar(0xDC00) << QByteArray("?a?") << false;
}

void TestSafeFile::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lossless);
    bool exact = !lossless;
    QCOMPARE(EncodeWindows1252(text, &exact), bytes);
    QCOMPARE(exact, lossless);
    QCOMPARE(EncodeWindows1252(text), bytes);
}

void TestSafeFile::refusedRenameLeavesNothingBehind()
{
    // The target is a folder with something in it: everything up to the
    // rename succeeds, the rename is refused.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));

    const ReplaceResult result = ReplaceFileContents(target, "content", 0644);
    QVERIFY(!result);
    QCOMPARE(result.failedAt, ReplaceStage::Create);
    QVERIFY(result.error != 0);
    QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("target")});
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
