// The device groups' tests and COM port mappings under a technician's hands,
// over pseudo-terminal pairs that stand for the pole display and the scale
// and a local listener that stands for the cash guard: what the device
// received, with which line settings, what panel 1 says, and what the Wine
// prefix holds afterwards.
#include "app/StatusLine.h"
#include "console/TfrmQMR000.h"
#include "core/AppContext.h"
#include "support/OperatorHands.h"
#include "support/OperatorLogIn.h"
#include "support/PseudoTerminal.h"
#include "support/TestContext.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qmr;
using namespace qmr::test;

// Each test function runs against a fresh Wine prefix, test context and window, built in init and
// torn down in cleanup, so no mapping or status text carries from one test or data row to the
// next.
class TestPeripherals : public QObject {
    Q_OBJECT

private:
    // A temporary directory that stands as the Wine prefix, holding drive_c and dosdevices; it is
    // removed with everything under it when reset in cleanup.
    std::unique_ptr<QTemporaryDir> prefix_;
    // Supplies the platform paths, the machine name and the dialog queue that the window is built
    // from and answers its dialogs through.
    std::unique_ptr<TestContext> test_;
    // Built from test_'s context, so cleanup resets it before test_.
    std::unique_ptr<TfrmQMR000> window_;
    // Counts every dialog answered by a handler from answerQuestion, including dialogs that are
    // not the mapping question, so a test can tell an unexpected dialog from none; init sets it
    // back to zero.
    int questions_ = 0;

    // Looks a control up by object name; qFatal ends the whole run instead of returning null, so a
    // renamed control stops the suite at once rather than crashing a later dereference.
    template <typename T> T *control(const QString &name) const
    {
        T *found = window_->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // Both readers take the first entry of StatusSlots(); the tests compare its kind against "Msg"
    // for success and "Error" for failure.
    QString panel1() const { return StatusSlots()[0].text; }
    QString panel1Kind() const { return StatusSlots()[0].kind; }
    QString driveC() const { return prefix_->path() + QStringLiteral("/drive_c"); }
    // Wine's link names are lower-case, e.g. "com3" gives <prefix>/dosdevices/com3, while the
    // tests type "COM3" into the window and expect it to find this link.
    QString link(const QString &com) const { return prefix_->path() + QStringLiteral("/dosdevices/") + com; }
    // Empty when the entry is missing or is not a symbolic link.
    QString linkTarget(const QString &com) const { return QFile::symLinkTarget(link(com)); }

    // The link Wine would follow, made as the technician's earlier set-up left it.
    void arrangeLink(const QString &com, const QString &target)
    {
        // mkpath also succeeds when the folder already exists, so several links can be arranged in
        // one test.
        QVERIFY(QDir().mkpath(prefix_->path() + QStringLiteral("/dosdevices")));
        // An earlier entry would make QFile::link fail; the result is ignored because normally
        // nothing is there.
        QFile::remove(link(com));
        // QFile::link takes the target first and the link's own path second.
        QVERIFY(QFile::link(target, link(com)));
    }
    // The log-in answer is queued before show, because the log-in dialog comes up while the
    // console opens; the wait ends only once the window reports it is open and idle.
    void showConsole()
    {
        QueueOperatorLogIn(test_->dialogs);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTRY_VERIFY(window_->opened() && !window_->busy());
    }
    // A click toggles the group, so it is clicked only when unchecked; clicking an already ticked
    // group would untick it and disable its controls.
    void tick(const char *group)
    {
        auto *box = control<QGroupBox>(QLatin1String(group));
        if (!box->isChecked())
            ClickGroupCheckBox(box);
        QVERIFY(box->isChecked());
    }
    // Types into the combo box's own line edit, so the port is given as free text rather than
    // picked from the list.
    void typePort(const char *list, const QString &text)
    {
        TypeInto(control<QComboBox>(QLatin1String(list))->lineEdit(), text);
    }
    // The list's name is the failure message, so a missing entry says which list lacked it.
    void choose(const char *list, const QString &entry)
    {
        QVERIFY2(ChooseEntry(control<QComboBox>(QLatin1String(list)), entry), list);
    }
    // Waits for busy to clear so that panel 1 holds the finished action's result, not a progress
    // message.
    void press(const char *button)
    {
        Click(control<QPushButton>(QLatin1String(button)));
        QTRY_VERIFY(!window_->busy());
    }
    // Every dialog reaching this handler is counted, but only a QMessageBox whose text starts with
    // "Map COM" gets the given answer; any other dialog is answered No.
    void answerQuestion(QMessageBox::StandardButton answer)
    {
        test_->dialogs.queue([this, answer](QDialog &window) -> int {
            ++questions_;
            const auto *box = qobject_cast<QMessageBox *>(&window);
            if (!box || !box->text().startsWith(QStringLiteral("Map COM")))
                return QMessageBox::No;
            return answer;
        });
    }

private slots:
    // Runs before every test function and every data row.
    void init()
    {
        prefix_ = std::make_unique<QTemporaryDir>();
        // The Microsoft Shared folder exists so that the absent settings file checked in
        // displayGetsClearAndTwoLines cannot be explained by a missing parent folder.
        QVERIFY(QDir().mkpath(driveC() + QStringLiteral("/Program Files/Common Files/Microsoft Shared")));
        QVERIFY(QDir().mkpath(driveC() + QStringLiteral("/prog")));
        test_ = std::make_unique<TestContext>();
        test_->platform.driveC = driveC();
        test_->platform.programDir = driveC() + QStringLiteral("/prog/");
        // This name is what the display test expects on the second display line.
        test_->platform.name = QStringLiteral("TILL-07");
        window_ = std::make_unique<TfrmQMR000>(test_->context());
        questions_ = 0;
        showConsole();
    }
    // Destroys in reverse order of construction: the window first, then the context it was built
    // from, then the prefix on disk.
    void cleanup()
    {
        window_.reset();
        test_.reset();
        prefix_.reset();
    }

    // "Test Display" puts the clear and the two lines on the display, opened
    // with the line settings chosen in the group.
    void displayGetsClearAndTwoLines_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("byteSize");
        QTest::addColumn<QString>("stopBits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("speed");
        // For each row only the speed and the stop-bit flag are checked against the terminal.
        QTest::addColumn<bool>("twoStops");
        // A pseudo-terminal keeps the speed and stop bits it is given; the
        // kernel holds it at 8 bits without parity whatever it is asked for.
        QTest::newRow("19200 8N1") << "19200"
                                   << "8"
                                   << "ONESTOPBIT"
                                   << "None" << int(B19200) << false;
        // 7 data bits and Even parity are chosen in the window but cannot be seen on a
        // pseudo-terminal, so only B9600 and CSTOPB are compared.
        QTest::newRow("9600 7E2") << "9600"
                                  << "7"
                                  << "TWOSTOPBITS"
                                  << "Even" << int(B9600) << true;
        QTest::newRow("4800 8O1") << "4800"
                                  << "8"
                                  << "ONESTOPBIT"
                                  << "Odd" << int(B4800) << false;
        QTest::newRow("38400 5M2") << "38400"
                                   << "5"
                                   << "TWOSTOPBITS"
                                   << "Mark" << int(B38400) << true;
    }
    void displayGetsClearAndTwoLines()
    {
        QFETCH(QString, baud);
        QFETCH(QString, byteSize);
        QFETCH(QString, stopBits);
        QFETCH(QString, parity);
        // device() is the path of the terminal side the window opens; this object records what
        // arrives there.
        PseudoTerminal display;
        QVERIFY(display.isOpen());
        // The link is made before the port is typed, so the label can already show where COM3
        // leads.
        arrangeLink(QStringLiteral("com3"), display.device());
        display.listen();

        tick("grpPoleDisplay");
        typePort("cmbPolePort", QStringLiteral("COM3"));
        // The label shows the COM name, an arrow and the link's target, e.g. "COM3 → /dev/pts/4".
        QCOMPARE(control<QLabel>(QStringLiteral("lblPolePortTarget"))->text(), "COM3 \u2192 " + display.device());
        choose("cmbPoleBaudRate", baud);
        choose("cmbPoleByteSize", byteSize);
        choose("cmbPoleStopBits", stopBits);
        choose("cmbPoleParity", parity);
        press("btnPoleTest");
        // 41 bytes are one form feed plus two lines of 20 characters each; QTRY_COMPARE keeps
        // polling until they have all arrived or its timeout passes.
        QTRY_COMPARE(display.received().size(), 41);
        // Listening stops before the bytes are compared, so received() no longer changes under the
        // comparisons.
        display.stop();

        // The second line is the platform name padded with spaces to 20 characters: "TILL-07" is 7
        // characters followed by 13 spaces.
        QCOMPARE(display.received(),
                 QByteArray("\x0C"
                            "QUORVEX REGISTRATION"
                            "TILL-07             "));
        QCOMPARE(panel1Kind(), QStringLiteral("Msg"));
        QVERIFY2(panel1().startsWith("Test Display: sent") && panel1().contains(display.device()),
                 qPrintable(panel1()));
        QVERIFY(display.sawSettings());
        // The settings are those in force when the first byte arrived, so they show what the
        // window set up before it wrote.
        const termios &line = display.settingsAtFirstByte();
        QFETCH(int, speed);
        QFETCH(bool, twoStops);
        // cfgetospeed gives the Bxxxx constant, not the number of baud, so it is compared with the
        // B constant from the data row.
        QCOMPARE(int(cfgetospeed(&line)), speed);
        QCOMPARE(bool(line.c_cflag & CSTOPB), twoStops);
        // Nothing of the test reaches the settings file.
        QVERIFY(!QFile::exists(driveC() + "/Program Files/Common Files/Microsoft Shared/MSHelp16/MSHelp16.cnf"));
    }

    // "Read Weight" sends the weight request and shows the first reply, its
    // control characters shown escaped; a silent scale is said to be silent.
    void scaleReplyIsShown_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("weight line") << QByteArray("ST,GS,+0001.250kg\r\n") << "answered \"ST,GS,+0001.250kg\\r\\n\"";
        // Control characters come out as \xNN (0x02 as \x02, ESC as \x1b) and carriage return as
        // \r, while the printable "[2J" stays as it is.
        QTest::newRow("control characters") << QByteArray("\x02"
                                                          "12.5\x1b[2J\x03\r")
                                            << "answered \"\\x0212.5\\x1b[2J\\x03\\r\"";
        // With no reply the message ends with "from " followed by the device path, which the test
        // checks separately.
        QTest::newRow("silent") << QByteArray() << "no answer within 2 s from ";
    }
    void scaleReplyIsShown()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        PseudoTerminal scale;
        QVERIFY(scale.isOpen());
        arrangeLink(QStringLiteral("com12"), scale.device());
        // The scale expects "W\r" and is given this reply; with an empty reply it stays silent, as
        // the "silent" row requires.
        scale.listen("W\r", reply);

        tick("grpScaleAttached");
        typePort("cmbScalePort", QStringLiteral("COM12"));
        choose("cmbScaleBaudRate", QStringLiteral("2400"));
        // For the silent row press waits out the window's 2 s wait, which falls within
        // QTRY_VERIFY's default timeout.
        press("btnScaleTest");
        scale.stop();

        QCOMPARE(scale.received(), QByteArray("W\r"));
        // The first byte shows that the 2400 baud chosen in the group was applied before the
        // request went out.
        QCOMPARE(int(cfgetospeed(&scale.settingsAtFirstByte())), int(B2400));
        QVERIFY2(panel1().startsWith("Read Weight: ") && panel1().contains(shown) && panel1().contains(scale.device()),
                 qPrintable(panel1()));
        // Only a silent scale is reported as an error; any reply, even one of control characters,
        // is a message.
        QCOMPARE(panel1Kind(), reply.isEmpty() ? QStringLiteral("Error") : QStringLiteral("Msg"));
    }

    // While the scale is waited for, the window says so, refuses a second
    // test and holds an Esc until the reading has ended; then it closes.
    void closeDuringAReadWaitsForIt()
    {
        PseudoTerminal scale;
        PseudoTerminal display;
        QVERIFY(scale.isOpen() && display.isOpen());
        arrangeLink(QStringLiteral("com12"), scale.device());
        arrangeLink(QStringLiteral("com3"), display.device());
        scale.listen("W\r"); // never answers
        display.listen();
        tick("grpPoleDisplay");
        typePort("cmbPolePort", QStringLiteral("COM3"));
        tick("grpScaleAttached");
        typePort("cmbScalePort", QStringLiteral("COM12"));
        // Both values are captured by reference and read only after the timer has fired inside the
        // scale read.
        bool ran = false;
        QString waitShown;
        // A failing QVERIFY inside the lambda returns only from the lambda, yet QtTest still
        // records the failure against this test.
        QTimer::singleShot(500, window_.get(), [&] {
            ran = true;
            waitShown = panel1();
            QVERIFY(window_->busy());
            // This click must be refused while the scale is read; the empty display at the end
            // proves nothing was sent.
            Click(control<QPushButton>(QStringLiteral("btnPoleTest")));
            // Right after Esc the window must still be shown and not closed, because closing is
            // held until the reading ends.
            QTest::keyClick(window_.get(), Qt::Key_Escape);
            QVERIFY(window_->isVisible() && !window_->closed());
        });
        // Click, not press: ran being true as soon as Click returns shows that the 500 ms timer
        // fired during the read, so the window kept running events while it waited.
        Click(control<QPushButton>(QStringLiteral("btnScaleTest")));
        QVERIFY2(ran, "the window ran no events while the scale was waited for");
        QVERIFY2(waitShown.startsWith(QStringLiteral("Connecting to COM12 (%1)").arg(scale.device())),
                 qPrintable(waitShown));
        // The held Esc takes effect only after the read gives up, so this polls for the close.
        QTRY_VERIFY(window_->closed());
        display.stop();
        scale.stop();
        QCOMPARE(display.received(), QByteArray());
        QCOMPARE(scale.received(), QByteArray("W\r"));
    }

    // A device that is gone, or a COM name that leads nowhere, is named.
    void missingDeviceIsNamed_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QString>("message");
        QTest::newRow("display unplugged")
            << "grpPoleDisplay"
            << "cmbPolePort"
            << "btnPoleTest" << true << "Test Display: device missing: %1 does not exist";
        QTest::newRow("scale unplugged") << "grpScaleAttached"
                                         << "cmbScalePort"
                                         << "btnScaleTest" << true << "Read Weight: device missing: %1 does not exist";
        // The message ends in %1 and is given an empty string below, so the expected text stops at
        // "leads nowhere".
        QTest::newRow("display not mapped")
            << "grpPoleDisplay"
            << "cmbPolePort"
            << "btnPoleTest" << false << "Test Display: port not mapped: COM4 leads nowhere%1";
    }
    void missingDeviceIsNamed()
    {
        QFETCH(QString, group);
        QFETCH(QString, port);
        QFETCH(QString, button);
        QFETCH(bool, mapped);
        QFETCH(QString, message);
        // The pseudo-terminal is closed at the end of the inner block, leaving a path for a device
        // that is no longer there.
        QString gone;
        {
            PseudoTerminal device;
            gone = device.device();
        }
        // In the "not mapped" row no com4 link is made at all.
        if (mapped)
            arrangeLink(QStringLiteral("com4"), gone);
        // qPrintable's pointer lives until the end of the full expression, which covers the whole
        // call.
        tick(qPrintable(group));
        typePort(qPrintable(port), QStringLiteral("COM4"));
        press(qPrintable(button));
        // The device path fills %1 only where a link was made; otherwise %1 becomes empty.
        QVERIFY2(panel1().startsWith(message.arg(mapped ? gone : QString())), qPrintable(panel1()));
        QCOMPARE(panel1Kind(), QStringLiteral("Error"));
    }

    // Line settings a Linux serial line does not have are named, and the
    // display receives nothing.
    void unavailableLineSettingsAreNamed_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("4 bits") << "cmbPoleByteSize"
                                << "4"
                                << "a Linux serial line takes 5 to 8 data bits";
        QTest::newRow("14400 baud") << "cmbPoleBaudRate"
                                    << "14400"
                                    << "14400 baud is not a rate";
        // "ONE5" is the stop-bits entry the window offers for 1.5 stop bits.
        QTest::newRow("1.5 stop bits") << "cmbPoleStopBits"
                                       << "ONE5"
                                       << "a Linux serial line has no 1.5 stop bits";
    }
    void unavailableLineSettingsAreNamed()
    {
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QString, message);
        PseudoTerminal display;
        QVERIFY(display.isOpen());
        arrangeLink(QStringLiteral("com3"), display.device());
        display.listen();
        tick("grpPoleDisplay");
        typePort("cmbPolePort", QStringLiteral("COM3"));
        // Only the one unavailable setting is changed; the other lists keep the window's defaults.
        choose(qPrintable(list), entry);
        press("btnPoleTest");
        display.stop();
        // The message names the device path before the reason, as in "Test Display: /dev/pts/N:
        // 14400 baud is not a rate".
        QVERIFY2(panel1().startsWith(QStringLiteral("Test Display: %1: %2").arg(display.device(), message)),
                 qPrintable(panel1()));
        QCOMPARE(display.received(), QByteArray());
    }

    // Mapped through the window, once confirmed, the COM name leads to the
    // device in the prefix beside drive C, and the display test reaches it.
    void mappingReachesTheDevice()
    {
        // The earlier terminal gives com5 a target beforehand, so the result message has a
        // "before" path to name.
        PseudoTerminal display;
        PseudoTerminal earlier;
        QVERIFY(display.isOpen() && earlier.isOpen());
        arrangeLink(QStringLiteral("com5"), earlier.device());
        // Run as root, the link goes to the prefix's owner, as Wine runs as that user.
        const bool asRoot = ::geteuid() == 0;
        // Run as root, a uid other than root's is given to the prefix, so the test can show the
        // new link takes the prefix's owner and not the caller's.
        const uid_t owner = asRoot ? 65534 : ::geteuid();
        if (asRoot)
            QCOMPARE(::chown(QFile::encodeName(prefix_->path()).constData(), owner, owner), 0);
        display.listen();
        tick("grpPoleDisplay");
        typePort("cmbPolePort", QStringLiteral("COM5"));
        TypeInto(control<QComboBox>(QStringLiteral("cmbPoleDevice"))->lineEdit(), display.device());
        // The answer is queued before the press, because the question is shown while the mapping
        // runs.
        answerQuestion(QMessageBox::Yes);
        press("btnPoleMap");

        // Exactly one question means the window asked once and no other dialog came up.
        QCOMPARE(questions_, 1);
        QCOMPARE(linkTarget(QStringLiteral("com5")), display.device());
        // lstat reads the link itself, not the terminal it points to, so st_uid is the link's
        // owner.
        struct stat linkStat {};
        QCOMPARE(::lstat(QFile::encodeName(link(QStringLiteral("com5"))).constData(), &linkStat), 0);
        QCOMPARE(linkStat.st_uid, owner);
        QCOMPARE(
            panel1(),
            QStringLiteral("Map COM Port: COM5 now leads to %1 (before: %2)").arg(display.device(), earlier.device()));
        // The label follows the new mapping without the port being typed again.
        QCOMPARE(control<QLabel>(QStringLiteral("lblPolePortTarget"))->text(), "COM5 \u2192 " + display.device());
        press("btnPoleTest");
        QTRY_COMPARE(display.received().size(), 41);
        QVERIFY(display.received().startsWith("\x0C"
                                              "QUORVEX REGISTRATION"));
    }

    // A mapping that is refused, or not confirmed, leaves the prefix as it was.
    void refusedMappingWritesNothing_data()
    {
        QTest::addColumn<QString>("device"); // {pty}: a live pseudo-terminal, {prefix}: the Wine prefix
        QTest::addColumn<QString>("existing"); // what dosdevices/com6 is beforehand
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        // An empty QString means dosdevices/com6 does not exist beforehand.
        const QString none;
        // Every row but "not confirmed" is refused before any question, which is why asked is
        // false there.
        QTest::newRow("regular file") << "{prefix}/drive_c/prog" << none << false << "is not under /dev";
        QTest::newRow("path trick") << "/dev/pts/../../etc/passwd" << none << false << "is not plain";
        QTest::newRow("relative") << "pts/0" << none << false << "is not an absolute path";
        QTest::newRow("not a device") << "/dev/pts" << none << false << "is not a character device";
        // Here com6 is a regular file holding "kept", which must survive the refused mapping.
        QTest::newRow("not a link") << "{pty}" << QStringLiteral("file") << false << "is not a link";
        QTest::newRow("not confirmed") << "{pty}" << none << true << "not confirmed";
    }
    void refusedMappingWritesNothing()
    {
        QFETCH(QString, device);
        QFETCH(QString, existing);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        PseudoTerminal display;
        QVERIFY(display.isOpen());
        const QString dosdevices = prefix_->path() + QStringLiteral("/dosdevices");
        if (existing == QLatin1String("file")) {
            QVERIFY(QDir().mkpath(dosdevices));
            QFile file(link(QStringLiteral("com6")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        // QDir::System also lists broken symbolic links on Unix, so any entry the mapping leaves
        // in the prefix would change this list.
        const QStringList before =
            QDir(prefix_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        tick("grpPoleDisplay");
        typePort("cmbPolePort", QStringLiteral("COM6"));
        TypeInto(control<QComboBox>(QStringLiteral("cmbPoleDevice"))->lineEdit(),
                 QString(device).replace("{pty}", display.device()).replace("{prefix}", prefix_->path()));
        if (asked)
            answerQuestion(message == QLatin1String("not confirmed") ? QMessageBox::No : QMessageBox::Yes);
        press("btnPoleMap");

        QCOMPARE(questions_, asked ? 1 : 0);
        // Every refusal names its reason and ends by saying nothing was written.
        QVERIFY2(panel1().contains(message) && panel1().endsWith("nothing was written"), qPrintable(panel1()));
        // In rows without dosdevices this also catches the folder being created by a refused
        // mapping.
        QCOMPARE(QDir(prefix_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        if (existing == QLatin1String("file")) {
            QFile file(link(QStringLiteral("com6")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("kept"));
            // com6 must still be the only entry in dosdevices, so nothing was added beside it.
            QCOMPARE(QDir(dosdevices).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                     QStringList{"com6"});
        }
        // With no link written, the label still reports the port as unmapped.
        QCOMPARE(control<QLabel>(QStringLiteral("lblPolePortTarget"))->text(), QStringLiteral("COM6: not mapped"));
    }

    // "Test Connection" reaches the cash guard's address and port, or says why not.
    void cashGuardConnection_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("message");
        QTest::newRow("listening") << true << "Test Connection: connected to 127.0.0.1:%1";
        // The text after the colon is the connection error, which is not checked.
        QTest::newRow("nobody there") << false << "Test Connection: 127.0.0.1:%1: ";
    }
    void cashGuardConnection()
    {
        QFETCH(bool, listening);
        QFETCH(QString, message);
        QTcpServer guard;
        // Listening on port 0 lets the system pick a free port, which serverPort() then reports.
        QVERIFY(guard.listen(QHostAddress::LocalHost));
        const QString port = QString::number(guard.serverPort());
        // Closing after the port is read leaves a known port with nobody listening, so the
        // connection is refused.
        if (!listening)
            guard.close();
        tick("grpCashGuard");
        // Picks the TCP/IP connection so the address and port fields are the ones tested.
        Click(control<QRadioButton>(QStringLiteral("rbCGTcpIP")));
        TypeInto(control<QLineEdit>(QStringLiteral("edCGIPAddress")), QStringLiteral("127.0.0.1"));
        TypeInto(control<QLineEdit>(QStringLiteral("edCGIPPort")), port);
        press("btnCGTest");
        QVERIFY2(panel1().startsWith(message.arg(port)), qPrintable(panel1()));
        QCOMPARE(panel1Kind(), listening ? QStringLiteral("Msg") : QStringLiteral("Error"));
    }

    // The new controls are reached by Tab, in the order of their group.
    void controlsAreReachedByTab()
    {
        // Both groups are ticked because a checkable QGroupBox disables its controls while
        // unchecked, and disabled controls take no focus.
        tick("grpPoleDisplay");
        tick("grpScaleAttached");
        const QStringList order = {"cmbPoleParity", "cmbPoleDevice", "btnPoleMap", "btnPoleTest"};
        QWidget *first = control<QWidget>(order.first());
        ClickTabOf(first);
        // Focus is set on the first control directly; the loop then checks each Tab step from
        // there.
        first->setFocus(Qt::TabFocusReason);
        for (const QString &next : order.mid(1)) {
            // Tab goes to whatever widget holds focus, so each step depends on the step before it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), next);
        }
        // The scale group's chain starts at its machine list and must end at its test button.
        QWidget *scale = control<QWidget>(QStringLiteral("cmbScaleMachine"));
        scale->setFocus(Qt::TabFocusReason);
        for (const char *next : {"cmbScaleDevice", "btnScaleMap", "btnScaleTest"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(next));
        }
    }
};

// QTEST_MAIN supplies main with an application object; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPeripherals)
#include "tst_peripherals.moc"
