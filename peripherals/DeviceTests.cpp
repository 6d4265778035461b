#include "peripherals/DeviceTests.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qmr {

namespace {

// The most of a scale's reply that is kept: a weight line is a few dozen bytes.
constexpr qint64 ReplyKeepBytes = 256;
// Once a reply has begun, a pause this long ends it when no line end came.
constexpr int ReplyPauseMs = 200;

struct PortSetting {
    const char *text;
    int value;
};

constexpr PortSetting StopBitsTexts[] = {
    {"1", QSerialPort::OneStop},         {"ONESTOPBIT", QSerialPort::OneStop},
    {"1.5", QSerialPort::OneAndHalfStop}, {"ONE5STOPBITS", QSerialPort::OneAndHalfStop},
    {"2", QSerialPort::TwoStop},         {"TWOSTOPBITS", QSerialPort::TwoStop},
};
constexpr PortSetting ParityTexts[] = {
    {"NONE", QSerialPort::NoParity},   {"ODD", QSerialPort::OddParity},     {"EVEN", QSerialPort::EvenParity},
    {"MARK", QSerialPort::MarkParity}, {"SPACE", QSerialPort::SpaceParity},
};

template <std::size_t N>
int Lookup(const PortSetting (&table)[N], const QString &text)
{
    const QByteArray key = text.trimmed().toUpper().toLatin1();
    for (const PortSetting &entry : table)
        if (key == entry.text)
            return entry.value;
    return -1;
}

struct PortValues {
    qint32 baud = 0;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
};

QString Convert(const LineSettings &settings, PortValues &values)
{
    bool ok = false;
    values.baud = settings.baudRate.trimmed().toInt(&ok);
    if (!ok || values.baud <= 0)
        return QStringLiteral("the baud rate \"%1\" is not a number").arg(settings.baudRate.left(20));
    const int bits = settings.dataBits.trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return QStringLiteral("a Linux serial line takes 5 to 8 data bits, not \"%1\"").arg(settings.dataBits.left(20));
    values.dataBits = QSerialPort::DataBits(bits);
    const int stop = Lookup(StopBitsTexts, settings.stopBits);
    if (stop < 0)
        return QStringLiteral("\"%1\" is not a stop-bits setting").arg(settings.stopBits.left(20));
    if (stop == QSerialPort::OneAndHalfStop)
        return QStringLiteral("a Linux serial line has no 1.5 stop bits");
    values.stopBits = QSerialPort::StopBits(stop);
    const int parity = Lookup(ParityTexts, settings.parity);
    if (parity < 0)
        return QStringLiteral("\"%1\" is not a parity").arg(settings.parity.left(20));
    values.parity = QSerialPort::Parity(parity);
    return QString();
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens the device with the settings, or says why not, naming the device:
// missing, no permission, busy, or what the system said.
std::unique_ptr<QSerialPort> OpenPort(const QString &device, const LineSettings &settings, QString &why)
{
    PortValues values;
    if (const QString refusal = Convert(settings, values); !refusal.isEmpty()) {
        why = QStringLiteral("%1: %2").arg(device, refusal);
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        why = errno == ENOENT ? QStringLiteral("device missing: %1 does not exist").arg(device)
                              : QStringLiteral("%1: %2").arg(device, SystemText(errno));
        return nullptr;
    }
    if (!S_ISCHR(st.st_mode)) {
        why = QStringLiteral("%1 is not a character device").arg(device);
        return nullptr;
    }
    if (::access(path.constData(), R_OK | W_OK) != 0) {
        why = QStringLiteral("no permission to open %1 (%2)").arg(device, SystemText(errno));
        return nullptr;
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    if (!port->open(QIODevice::ReadWrite)) {
        why = port->error() == QSerialPort::PermissionError
                  ? QStringLiteral("%1 is busy: another program holds it (%2)").arg(device, port->errorString())
                  : QStringLiteral("%1 could not be opened: %2").arg(device, port->errorString());
        return nullptr;
    }
    if (!port->setBaudRate(values.baud) || !port->setDataBits(values.dataBits) || !port->setStopBits(values.stopBits)
        || !port->setParity(values.parity) || !port->setFlowControl(QSerialPort::NoFlowControl)) {
        why = QStringLiteral("%1 does not take %2: %3")
                  .arg(device, DescribeLineSettings(settings), port->errorString());
        return nullptr;
    }
    return port;
}

bool WriteAll(QSerialPort &port, const QByteArray &bytes, QString &why)
{
    if (port.write(bytes) != bytes.size()) {
        why = QStringLiteral("%1: %2").arg(port.portName(), port.errorString());
        return false;
    }
    QDeadlineTimer deadline(DeviceAnswerLimitMs);
    while (port.bytesToWrite() > 0) {
        if (!port.waitForBytesWritten(int(deadline.remainingTime()))) {
            why = port.error() == QSerialPort::TimeoutError || deadline.hasExpired()
                      ? QStringLiteral("%1 took nothing within %2 s").arg(port.portName()).arg(DeviceAnswerLimitMs / 1000)
                      : QStringLiteral("%1: %2").arg(port.portName(), port.errorString());
            return false;
        }
    }
    return true;
}

QByteArray LineOf(const QString &text)
{
    QByteArray line = text.left(DisplayLineWidth).toLatin1();
    return line.leftJustified(DisplayLineWidth, ' ');
}

} // namespace

QString LineSettingsRefusal(const LineSettings &settings)
{
    PortValues values;
    return Convert(settings, values);
}

QString DescribeLineSettings(const LineSettings &settings)
{
    return QStringLiteral("%1 baud, %2 data bits, stop bits %3, parity %4")
        .arg(settings.baudRate.trimmed(), settings.dataBits.trimmed(), settings.stopBits.trimmed(),
             settings.parity.trimmed());
}

QByteArray PoleDisplayBytes(const QString &line1, const QString &line2)
{
    return QByteArray(1, DisplayClear) + LineOf(line1) + LineOf(line2);
}

DeviceTestResult TestPoleDisplay(const QString &device, const LineSettings &settings, const QString &line1,
                                 const QString &line2)
{
    QString why;
    std::unique_ptr<QSerialPort> port = OpenPort(device, settings, why);
    if (!port || !WriteAll(*port, PoleDisplayBytes(line1, line2), why))
        return {false, why};
    port->close();
    return {true, QStringLiteral("sent the clear and two lines to %1 (%2)").arg(device, DescribeLineSettings(settings))};
}

DeviceTestResult ReadWeight(const QString &device, const LineSettings &settings, int limitMs)
{
    QString why;
    std::unique_ptr<QSerialPort> port = OpenPort(device, settings, why);
    if (!port)
        return {false, why};
    // A reply to an earlier request is not this one's.
    port->clear();
    if (!WriteAll(*port, ScaleWeightRequest, why))
        return {false, why};
    QDeadlineTimer deadline(limitMs);
    QByteArray reply;
    while (!deadline.hasExpired() && reply.size() < ReplyKeepBytes) {
        const int wait = reply.isEmpty() ? int(deadline.remainingTime())
                                         : int(std::min<qint64>(ReplyPauseMs, deadline.remainingTime()));
        if (!port->waitForReadyRead(wait)) {
            if (port->error() != QSerialPort::TimeoutError && port->error() != QSerialPort::NoError)
                return {false, QStringLiteral("%1: %2").arg(device, port->errorString())};
            if (!reply.isEmpty())
                break;
            continue;
        }
        reply += port->read(ReplyKeepBytes - reply.size());
        // A reply ends with its line: stop at the first line end after text.
        const QByteArray text = reply.trimmed();
        if (!text.isEmpty() && (reply.endsWith('\r') || reply.endsWith('\n')))
            break;
    }
    port->close();
    if (reply.isEmpty())
        return {false, QStringLiteral("no answer within %1 s from %2").arg(limitMs / 1000).arg(device)};
    return {true, QStringLiteral("%1 answered \"%2\"").arg(device, ShownSafely(reply))};
}

DeviceTestResult TestTcpConnection(const QString &host, const QString &port, int limitMs)
{
    const QString where = QStringLiteral("%1:%2").arg(host.trimmed(), port.trimmed());
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (host.trimmed().isEmpty())
        return {false, QStringLiteral("no address given")};
    if (!ok || number < 1 || number > 65535)
        return {false, QStringLiteral("the port \"%1\" is not a TCP port (1 to 65535)").arg(port.left(20))};
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), quint16(number));
    if (!socket.waitForConnected(limitMs)) {
        if (socket.error() == QAbstractSocket::SocketTimeoutError)
            return {false, QStringLiteral("no connection to %1 within %2 s").arg(where).arg(limitMs / 1000)};
        return {false, QStringLiteral("%1: %2").arg(where, socket.errorString())};
    }
    socket.abort();
    return {true, QStringLiteral("connected to %1").arg(where)};
}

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
        if (text.size() >= limit) {
            text = text.left(limit) + QChar(0x2026);
            break;
        }
    }
    return text;
}

} // namespace qmr
