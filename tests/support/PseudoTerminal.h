#pragma once
// A pseudo-terminal pair standing for a serial device: the program opens the
// device side (/dev/pts/N) as it opens a till's port, the test holds the other
// side as the simulated pole display or scale. A thread of its own reads what
// arrives, so that the device answers while the window waits.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <termios.h>
#include <thread>

namespace qmr::test {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return master_ >= 0; }
    // The device side's path, /dev/pts/N.
    QString device() const { return device_; }

    // From now on the simulated device reads what arrives; once `request` has
    // arrived it sends `reply` (an empty reply: it never answers).
    void listen(const QByteArray &request = {}, const QByteArray &reply = {});
    // Ends the device's reading thread; what arrived stays readable.
    void stop();
    QByteArray received() const;
    // The device side's line settings when the first byte arrived.
    bool sawSettings() const { return sawSettings_; }
    const termios &settingsAtFirstByte() const { return settings_; }

    // Unplugs the device: both sides close and /dev/pts/N is gone.
    void unplug();

private:
    void run(QByteArray request, QByteArray reply);

    int master_ = -1;
    int device_fd_ = -1; // kept open so that the line never hangs up between opens
    QString device_;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    QByteArray received_;
    bool sawSettings_ = false;
    termios settings_{};
};

} // namespace qmr::test
