/*
 * Simulates a serial device on a pseudo-terminal pair: the device side is set raw, and a reader
 * thread on the master side records arriving bytes under a mutex, notes the device's line settings
 * at the first byte and sends one reply once the request has arrived.
 */
#include "PseudoTerminal.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qmr::test {

PseudoTerminal::PseudoTerminal()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        unplug();
        return;
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        unplug();
        return;
    }
    device_ = QFile::decodeName(name);
    device_fd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (device_fd_ < 0) {
        unplug();
        return;
    }
    // A serial line passes bytes as they are: no echo, no line editing.
    termios raw{};
    ::tcgetattr(device_fd_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(device_fd_, TCSANOW, &raw);
}

PseudoTerminal::~PseudoTerminal()
{
    unplug();
}

void PseudoTerminal::listen(const QByteArray &request, const QByteArray &reply)
{
    stop();
    // stop leaves stopping_ true, so it is reset before the new thread starts; otherwise run would
    // end at once.
    stopping_ = false;
    reader_ = std::thread([this, request, reply] { run(request, reply); });
}

void PseudoTerminal::stop()
{
    stopping_ = true;
    if (reader_.joinable())
        reader_.join();
}

QByteArray PseudoTerminal::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void PseudoTerminal::unplug()
{
    stop();
    if (device_fd_ >= 0)
        ::close(device_fd_);
    if (master_ >= 0)
        ::close(master_);
    device_fd_ = master_ = -1;
}

void PseudoTerminal::run(QByteArray request, QByteArray reply)
{
    // An empty reply counts as already answered, so nothing is ever written back.
    bool answered = reply.isEmpty();
    while (!stopping_) {
        pollfd fd{master_, POLLIN, 0};
        // The 20 ms poll timeout lets the loop see stopping_ soon after stop sets it.
        if (::poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN))
            continue;
        char buffer[512];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sawSettings_) {
            sawSettings_ = ::tcgetattr(device_fd_, &settings_) == 0;
        }
        received_.append(buffer, int(n));
        // The request is looked for in everything received so far, so it matches even when split
        // across reads; it is answered only once per listen.
        if (!answered && received_.contains(request)) {
            answered = true;
            (void)!::write(master_, reply.constData(), size_t(reply.size()));
        }
    }
}

} // namespace qmr::test
