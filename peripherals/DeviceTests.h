#pragma once
// Short tests of the till's peripherals before Save: a pole display gets a
// clear and two lines, a scale is asked for its weight, a cash guard's address
// is connected to. Each blocks for at most its time limit and is run off the
// window thread by the console; none of them changes the settings.

#include <QByteArray>
#include <QString>

namespace qmr {

// The line settings of a serial device as the pages hold them ("19200", "8",
// "ONESTOPBIT" or "1", "None").
struct LineSettings {
    QString baudRate;
    QString dataBits;
    QString stopBits;
    QString parity;
};
// Why the settings cannot be put on a Linux serial line, or empty.
QString LineSettingsRefusal(const LineSettings &settings);
// "19200 8N1": baud rate, data bits, parity, stop bits.
QString DescribeLineSettings(const LineSettings &settings);

// A test's outcome: `ok` with what was done, or the reason it failed, both
// naming the Linux device.
struct DeviceTestResult {
    bool ok = false;
    QString text;
};

// What this product sends a pole display. A 2 x 20 display wraps its 21st
// character onto the second line, so the clear (form feed, 0x0C, which the
// common command sets share) and forty characters show two lines without any
// command-set specific cursor move.
constexpr char DisplayClear = '\x0C';
constexpr int DisplayLineWidth = 20;
QByteArray PoleDisplayBytes(const QString &line1, const QString &line2);

// What this product asks a scale: "W" and a carriage return, the weight request
// most counter scales answer (the common continuous-output scales ignore it
// and send their next line anyway).
inline const QByteArray ScaleWeightRequest = QByteArrayLiteral("W\r");

// Limit of the scale's answer and the cash guard's connection.
constexpr int DeviceAnswerLimitMs = 2000;

// Opens `device` with `settings`, sends the clear and the two lines (each cut
// or padded to 20 characters) and waits until they have left.
DeviceTestResult TestPoleDisplay(const QString &device, const LineSettings &settings, const QString &line1,
                                 const QString &line2);
// Opens `device` with `settings`, sends the weight request and returns the
// first reply received within the limit (a line, or what came before the
// line fell silent), shown safely.
DeviceTestResult ReadWeight(const QString &device, const LineSettings &settings, int limitMs = DeviceAnswerLimitMs);
// Connects to `host`:`port` within the limit and disconnects.
DeviceTestResult TestTcpConnection(const QString &host, const QString &port, int limitMs = DeviceAnswerLimitMs);

// Bytes from a device as text an operator may be shown: printable ASCII as it
// is, "\r", "\n", "\t", other bytes as "\xHH"; at most `limit` characters
// (then "…").
QString ShownSafely(const QByteArray &bytes, int limit = 80);

} // namespace qmr
