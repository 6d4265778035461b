/*
 * Tests till peripherals from their settings: a pole display is sent a clear byte and two lines, a
 * scale is asked for a weight and its reply is read back, and a TCP address is connected to.
 * Convert turns the text settings into termios flags and a speed, and SerialLine uses them to open
 * the device exclusively in raw, non-blocking mode. SerialLine's writeAll, waitFor and read then
 * move the bytes against deadlines. Each test returns a success flag with a message, and
 * ShownSafely turns a reply's raw bytes into printable text for that message.
 */
#include "peripherals/DeviceTests.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qmr {

namespace {

// The most of a scale's reply that is kept: a weight line is a few dozen bytes.
constexpr qint64 ReplyKeepBytes = 256;
// Once a reply has begun, a pause this long ends it when no line end came.
constexpr int ReplyPauseMs = 200;

// One accepted spelling of a setting, paired with the termios c_cflag bits it stands for.
struct PortSetting {
    const char *text;
    tcflag_t flags;
};

// Every bit set is a marker and not a real flag: it lets "1.5" be recognised as a spelling and
// then refused by Convert, while "unknown" stays a null lookup.
constexpr tcflag_t OneAndHalfStop = ~tcflag_t(0);
// Each stop-bit count is accepted both as a digit and as a constant name; one stop bit needs no
// flag, two set CSTOPB.
constexpr PortSetting StopBitsTexts[] = {
    {"1", 0},      {"ONESTOPBIT", 0},       {"1.5", OneAndHalfStop}, {"ONE5STOPBITS", OneAndHalfStop},
    {"2", CSTOPB}, {"TWOSTOPBITS", CSTOPB},
};
// CMSPAR makes the parity bit fixed: together with PARODD it is always 1 (MARK), without PARODD it
// is always 0 (SPACE).
constexpr PortSetting ParityTexts[] = {
    {"NONE", 0},
    {"ODD", PARENB | PARODD},
    {"EVEN", PARENB},
    {"MARK", PARENB | PARODD | CMSPAR},
    {"SPACE", PARENB | CMSPAR},
};
struct Rate {
    int baud;
    speed_t speed;
};
// Only these rates are accepted; Convert refuses any other number, such as 14400.
constexpr Rate Rates[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                          {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
// Indexed by data bits minus 5, so 8 bits gives Sizes[3], CS8.
constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};

// The text is trimmed and upper-cased first, so " even " matches "EVEN". The result points into
// the static table, or is null when nothing matches.
template <std::size_t N> const PortSetting *Lookup(const PortSetting (&table)[N], const QString &text)
{
    const QByteArray key = text.trimmed().toUpper().toLatin1();
    for (const PortSetting &entry : table)
        if (key == entry.text)
            return &entry;
    return nullptr;
}

struct PortValues {
    speed_t speed = B9600;
    // Holds CSn, optional CSTOPB and the parity bits; Convert builds this value up field by field.
    tcflag_t flags = 0; // size, stop bits and parity
};

// Checks rate, data bits, stop bits and parity in that order and returns the first refusal,
// leaving values partly filled. Example: "9600", "8", "1", "EVEN" gives speed B9600 and flags CS8
// | PARENB, with an empty refusal. Settings text quoted in a message is cut to 20 characters.
QString Convert(const LineSettings &settings, PortValues &values)
{
    bool ok = false;
    const int baud = settings.baudRate.trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return QStringLiteral("the baud rate \"%1\" is not a number").arg(settings.baudRate.left(20));
    const Rate *rate = nullptr;
    for (const Rate &r : Rates)
        if (r.baud == baud)
            rate = &r;
    if (!rate)
        return QStringLiteral("%1 baud is not a rate a Linux serial line is set to").arg(baud);
    values.speed = rate->speed;
    // ok is reused from the rate parse and is set again by this toInt.
    const int bits = settings.dataBits.trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return QStringLiteral("a Linux serial line takes 5 to 8 data bits, not \"%1\"").arg(settings.dataBits.left(20));
    values.flags = Sizes[bits - 5];
    const PortSetting *stop = Lookup(StopBitsTexts, settings.stopBits);
    if (!stop)
        return QStringLiteral("\"%1\" is not a stop-bits setting").arg(settings.stopBits.left(20));
    if (stop->flags == OneAndHalfStop)
        return QStringLiteral("a Linux serial line has no 1.5 stop bits");
    values.flags |= stop->flags;
    const PortSetting *parity = Lookup(ParityTexts, settings.parity);
    if (!parity)
        return QStringLiteral("\"%1\" is not a parity").arg(settings.parity.left(20));
    values.flags |= parity->flags;
    return QString();
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One open serial line, closed when it goes.
class SerialLine {
public:
    // Only stores the path; nothing is opened until open, and fd_ stays -1 until then.
    explicit SerialLine(QString device) : device_(std::move(device)) {}
    ~SerialLine()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    // Opens the device with the settings, or says why not, naming the device:
    // missing, no permission, busy, or what the system said.
    bool open(const LineSettings &settings, QString &why)
    {
        // Settings are converted first, so bad settings are refused without touching the device.
        PortValues values;
        if (const QString refusal = Convert(settings, values); !refusal.isEmpty()) {
            why = QStringLiteral("%1: %2").arg(device_, refusal);
            return false;
        }
        const QByteArray path = QFile::encodeName(device_);
        struct stat st {};
        // stat comes before open so a missing path and a path that is not a character device get
        // their own messages.
        if (::stat(path.constData(), &st) != 0) {
            why = errno == ENOENT ? QStringLiteral("device missing: %1 does not exist").arg(device_)
                                  : QStringLiteral("%1: %2").arg(device_, SystemText(errno));
            return false;
        }
        if (!S_ISCHR(st.st_mode)) {
            why = QStringLiteral("%1 is not a character device").arg(device_);
            return false;
        }
        // O_NOCTTY keeps the line from becoming this process's controlling terminal, and
        // O_NONBLOCK makes open, read and write return at once. The waiting is done by waitFor.
        fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            why = error == EACCES || error == EPERM
                ? QStringLiteral("no permission to open %1 (%2)").arg(device_, SystemText(error))
                : error == EBUSY ? QStringLiteral("%1 is busy: another program holds it").arg(device_)
                : error == ENOENT || error == ENXIO || error == ENODEV
                ? QStringLiteral("device missing: %1 (%2)").arg(device_, SystemText(error))
                : QStringLiteral("%1 could not be opened: %2").arg(device_, SystemText(error));
            return false;
        }
        // Another program that holds the line (a running till program, a
        // terminal program) keeps it.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            why = QStringLiteral("%1 is busy: another program holds it").arg(device_);
            return false;
        }
        ::ioctl(fd_, TIOCEXCL);
        termios line{};
        if (::tcgetattr(fd_, &line) != 0) {
            why = QStringLiteral("%1 is not a serial line (%2)").arg(device_, SystemText(errno));
            return false;
        }
        ::cfmakeraw(&line);
        // cfmakeraw turns off line editing and byte translation. The size, stop, parity and
        // hardware flow bits are cleared before the converted ones are set, and CLOCAL with CREAD
        // lets the line receive without modem control lines.
        line.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
        line.c_cflag |= values.flags | CLOCAL | CREAD;
        // Software flow control is turned off so XON and XOFF bytes in a reply pass through as
        // data.
        line.c_iflag &= ~(IXON | IXOFF | IXANY);
        ::cfsetispeed(&line, values.speed);
        ::cfsetospeed(&line, values.speed);
        // On any failure after ::open, fd_ stays open and the destructor closes it.
        if (::tcsetattr(fd_, TCSANOW, &line) != 0) {
            why = QStringLiteral("%1 does not take %2: %3")
                      .arg(device_, DescribeLineSettings(settings), SystemText(errno));
            return false;
        }
        return true;
    }

    // Keeps writing until every byte is taken. A full output buffer (EAGAIN), an interruption or a
    // zero-byte write waits for room, all within one shared DeviceAnswerLimitMs deadline. The
    // message gives that limit in whole seconds.
    bool writeAll(const QByteArray &bytes, QString &why)
    {
        QDeadlineTimer deadline(DeviceAnswerLimitMs);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                why = QStringLiteral("%1: %2").arg(device_, SystemText(errno));
                return false;
            }
            if (!waitFor(POLLOUT, deadline)) {
                why = QStringLiteral("%1 took nothing within %2 s").arg(device_).arg(DeviceAnswerLimitMs / 1000);
                return false;
            }
        }
        return true;
    }

    // Waits for `events` until the deadline; false when it passed.
    bool waitFor(short events, const QDeadlineTimer &deadline)
    {
        // An expired deadline gives a timeout of 0, so poll only checks once. An EINTR polls again
        // with whatever time is left.
        for (;;) {
            pollfd fd{fd_, events, 0};
            const int n = ::poll(&fd, 1, int(std::max<qint64>(0, deadline.remainingTime())));
            if (n > 0)
                return true;
            if (n == 0 || errno != EINTR)
                return false;
        }
    }

    // What has arrived, at most `limit` bytes; empty when nothing has.
    QByteArray read(qint64 limit)
    {
        QByteArray bytes(int(limit), Qt::Uninitialized);
        const ssize_t n = ::read(fd_, bytes.data(), size_t(limit));
        return n > 0 ? bytes.left(int(n)) : QByteArray();
    }

    // Drops bytes received but not yet read.
    void discardInput() { ::tcflush(fd_, TCIFLUSH); }

private:
    QString device_;
    int fd_ = -1;
};

// Cut to DisplayLineWidth and padded with spaces, so every line is exactly that wide and the
// second line starts at a fixed place on the display.
QByteArray LineOf(const QString &text)
{
    QByteArray line = text.left(DisplayLineWidth).toLatin1();
    return line.leftJustified(DisplayLineWidth, ' ');
}

} // namespace

// Runs the same checks as SerialLine::open without opening anything.
QString LineSettingsRefusal(const LineSettings &settings)
{
    PortValues values;
    return Convert(settings, values);
}

QString DescribeLineSettings(const LineSettings &settings)
{
    // The usual short form: "9600 8N1".
    const PortSetting *stop = Lookup(StopBitsTexts, settings.stopBits);
    // Only stop bits is read through the table. Baud and data bits are shown as written, and
    // parity as its upper-cased first letter, so "9600", "8", "even", "1" gives "9600 8E1".
    // Unknown stop bits are shown as given.
    const QString stopText = !stop      ? settings.stopBits.trimmed()
        : stop->flags == OneAndHalfStop ? QStringLiteral("1.5")
        : stop->flags == CSTOPB         ? QStringLiteral("2")
                                        : QStringLiteral("1");
    return QStringLiteral("%1 %2%3%4")
        .arg(settings.baudRate.trimmed(), settings.dataBits.trimmed(), settings.parity.trimmed().left(1).toUpper(),
             stopText);
}

QByteArray PoleDisplayBytes(const QString &line1, const QString &line2)
{
    // The result is one DisplayClear byte followed by two lines of DisplayLineWidth bytes each.
    return QByteArray(1, DisplayClear) + LineOf(line1) + LineOf(line2);
}

DeviceTestResult TestPoleDisplay(const QString &device, const LineSettings &settings, const QString &line1,
                                 const QString &line2)
{
    QString why;
    SerialLine line(device);
    // The || stops at the first failure, so a line that did not open is never written to, and why
    // holds that first failure.
    if (!line.open(settings, why) || !line.writeAll(PoleDisplayBytes(line1, line2), why))
        return {false, why};
    return {true,
            QStringLiteral("sent the clear and two lines to %1 at %2").arg(device, DescribeLineSettings(settings))};
}

DeviceTestResult ReadWeight(const QString &device, const LineSettings &settings, int limitMs)
{
    QString why;
    SerialLine line(device);
    if (!line.open(settings, why))
        return {false, why};
    // A reply to an earlier request is not this one's.
    line.discardInput();
    if (!line.writeAll(ScaleWeightRequest, why))
        return {false, why};
    const QDeadlineTimer deadline(limitMs);
    QByteArray reply;
    // The loop ends at ReplyKeepBytes, when nothing arrives in time, when a ready line gives no
    // bytes, or at a line end after text.
    while (reply.size() < ReplyKeepBytes) {
        // Once a reply has begun, a pause ends it.
        const QDeadlineTimer wait = reply.isEmpty() ? deadline : std::min(deadline, QDeadlineTimer(ReplyPauseMs));
        if (!line.waitFor(POLLIN, wait))
            break;
        const QByteArray bytes = line.read(ReplyKeepBytes - reply.size());
        if (bytes.isEmpty())
            break; // the device went away
        reply += bytes;
        // A reply ends with its line: stop at the first line end after text.
        if (!reply.trimmed().isEmpty() && (reply.endsWith('\r') || reply.endsWith('\n')))
            break;
    }
    // Any bytes count as an answer, even when no line end came before the pause.
    if (reply.isEmpty())
        return {false, QStringLiteral("no answer within %1 s from %2").arg(limitMs / 1000).arg(device)};
    return {true, QStringLiteral("%1 answered \"%2\"").arg(device, ShownSafely(reply))};
}

DeviceTestResult TestTcpConnection(const QString &host, const QString &port, int limitMs)
{
    // Built before validation so every message names the address as the user typed it, trimmed.
    const QString where = QStringLiteral("%1:%2").arg(host.trimmed(), port.trimmed());
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (host.trimmed().isEmpty())
        return {false, QStringLiteral("no address given")};
    if (!ok || number < 1 || number > 65535)
        return {false, QStringLiteral("the port \"%1\" is not a TCP port (1 to 65535)").arg(port.left(20))};
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), quint16(number));
    // waitForConnected blocks the calling thread for up to limitMs.
    if (!socket.waitForConnected(limitMs)) {
        if (socket.error() == QAbstractSocket::SocketTimeoutError)
            return {false, QStringLiteral("no connection to %1 within %2 s").arg(where).arg(limitMs / 1000)};
        return {false, QStringLiteral("%1: %2").arg(where, socket.errorString())};
    }
    // Only reaching the port is tested, so the connection is dropped at once with no data sent.
    socket.abort();
    return {true, QStringLiteral("connected to %1").arg(where)};
}

// Every byte maps to printable ASCII: CR, LF, tab and backslash get two-character escapes, and
// other control or non-ASCII bytes get "\x" and two lower-case hex digits, so 0x02 becomes "\x02".
QString ShownSafely(const QByteArray &bytes, int limit)
{
    QString text;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\r')
            text += QLatin1String("\\r");
        else if (c == '\n')
            text += QLatin1String("\\n");
        else if (c == '\t')
            text += QLatin1String("\\t");
        else if (c == '\\')
            text += QLatin1String("\\\\");
        else if (c < 0x20 || c >= 0x7f)
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else
            text += QLatin1Char(char(c));
        // The length is checked after each byte's escape is added, so a four-character escape can
        // go past limit. The text is then cut to limit characters and an ellipsis is added.
        if (text.size() >= limit) {
            text = text.left(limit) + QChar(0x2026);
            break;
        }
    }
    return text;
}

} // namespace qmr
