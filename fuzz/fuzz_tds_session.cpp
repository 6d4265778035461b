// The sandbox's request parsing (packet headers, PRELOGIN, LOGIN7 and what
// follows a log-in) reached the only public way: a Session reading the fuzz
// input from one end of a socket pair. The other end takes the input, is
// closed for writing, and a thread drains the replies so the session never
// blocks on a full socket.

#include "sandbox/ServerState.h"
#include "sandbox/Session.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

qmr::sandbox::ServerState &state()
{
    static QTemporaryDir dir;
    static qmr::sandbox::ServerState s(dir.path());
    static const bool once = [] {
        s.addLogin(QStringLiteral("fuzz"), QStringLiteral("fuzz"));
        QString error;
        s.createDatabase(QStringLiteral("master"), &error);
        return true;
    }();
    (void)once;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    std::thread feeder([fd = fds[1], data, size] {
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        char sink[4096];
        while (::read(fd, sink, sizeof sink) > 0) {
        }
    });
    {
        qmr::sandbox::ServerOptions options;
        qmr::sandbox::Session session(fds[0], state(), options);
        session.run();
    }
    ::shutdown(fds[0], SHUT_RDWR);
    feeder.join();
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
}
