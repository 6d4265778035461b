// SQL error log files: exact bytes, replacement, and a log that cannot be written.

#include "db/ErrorLog.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace qmr;

// Exercises WriteSqlErrorLog and SqlErrorLogPath on real files in temporary folders: the exact
// bytes written, replacing an existing log, and refusing a path it cannot write.
class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    void contentBytes_data();
    void contentBytes();
    void replacesAndKeepsMode();
    void missingFolderRaises();
    void linkIsNotReplaced();
    void paths();
};

// Returns the marker "<missing>" when the file cannot be opened, so an absent file never compares
// equal to expected content, not even to the empty content of the empty-batch row.
static QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Each row pairs a batch with the file bytes expected. Every line ends in CRLF whether the batch
// broke it with CRLF, LF or a lone CR. A trailing break adds no extra line, and an empty line
// between two others is kept. Text is written in Windows-1252, and a character outside that code
// page becomes '?'.
void TestErrorLog::contentBytes_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("three lines") << "UPDATE A SET X = 1\r\nWHERE Y = 'z'\r\nAND Q = 2"
                                 << QByteArray("UPDATE A SET X = 1\r\nWHERE Y = 'z'\r\nAND Q = 2\r\n");
    QTest::newRow("lf and cr breaks") << "a\nb\rc" << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("trailing break") << "a\r\n" << QByteArray("a\r\n");
    QTest::newRow("empty line kept") << "a\r\n\r\nb" << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("windows-1252") << QString::fromUtf8("caf\u00e9 \u20ac \u2019 \u4e2d")
                                  << QByteArray("caf\xe9 \x80 \x92 ?\r\n");
    // The empty batch must leave an existing, empty file: readAll gives "<missing>" for an absent
    // one, and that would not match.
    QTest::newRow("empty batch") << "" << QByteArray();
}

void TestErrorLog::contentBytes()
{
    QFETCH(QString, batch);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("CMNSQLError.TXT");
    // BatchLines splits the batch text into the line list that WriteSqlErrorLog writes, so each
    // row checks both together.
    WriteSqlErrorLog(path, BatchLines(batch));
    QCOMPARE(readAll(path), bytes);
}

void TestErrorLog::replacesAndKeepsMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SQLError-Quorvex.TXT");
    WriteSqlErrorLog(path, {"first batch line 1", "first batch line 2", "line 3"});
    ::chmod(QFile::encodeName(path).constData(), 0640);
    WriteSqlErrorLog(path, {"second"});
    QCOMPARE(readAll(path), QByteArray("second\r\n"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0640);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"SQLError-Quorvex.TXT"});
}

void TestErrorLog::missingFolderRaises()
{
    QTemporaryDir dir;
    // The SQL subfolder is never created in the fresh temporary folder, so the write must fail
    // with a FileError whose text names the full path.
    const QString path = dir.filePath("SQL/SQLError-Quorvex.TXT");
    try {
        WriteSqlErrorLog(path, {"x"});
        QFAIL("no error");
    } catch (const FileError &error) {
        QVERIFY2(error.text().contains(path), qPrintable(error.text()));
    }
}

// A log whose name is a link (to a file elsewhere) is refused rather than
// replaced or written through; the link and that file stay as they were.
void TestErrorLog::linkIsNotReplaced()
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere.txt");
    QFile other(elsewhere);
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("keep") == 4);
    other.close();
    const QString path = dir.filePath("CMNSQLError.TXT");
    // The log's path is made a symbolic link to a file that already holds "keep".
    QVERIFY(QFile::link(elsewhere, path));
    try {
        WriteSqlErrorLog(path, {"x"});
        QFAIL("no error");
    } catch (const FileError &error) {
        // The error must name both the link and its target, in exactly this wording.
        QCOMPARE(error.text(),
                 QStringLiteral("Cannot create file \"%1\". It is a symbolic link to \"%2\"; a link is "
                                "never replaced or written through")
                     .arg(path, elsewhere));
    }
    // After the refusal the link still points at the same target, and the target's bytes are
    // unchanged.
    QCOMPARE(QFileInfo(path).symLinkTarget(), elsewhere);
    QCOMPARE(readAll(elsewhere), QByteArray("keep"));
}

void TestErrorLog::paths()
{
    // Backslashes in the relative name become '/' separators, and the name is joined straight onto
    // a folder that already ends in '/'.
    QCOMPARE(SqlErrorLogPath("/opt/qvx/", "SQL\\SQLError-Quorvex.TXT"), QString("/opt/qvx/SQL/SQLError-Quorvex.TXT"));
    QCOMPARE(SqlErrorLogPath("/opt/qvx/SQL/", "SQLError-TILL.log"), QString("/opt/qvx/SQL/SQLError-TILL.log"));
}

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
