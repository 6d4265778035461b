#include "sandbox/Server.h"

#include "sandbox/ServerState.h"

#include <QDir>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qmr::sandbox {

namespace {
// Connections that are over the limit still get a log-in refusal they can show, but only this
// many at once; past that they are closed without a word.
constexpr int MaxRefusalsAtOnce = 8;
}

Server::Server(ServerState &state, const ServerOptions &options) : state_(state), options_(options) {}

Server::~Server()
{
    if (controlFd_ >= 0) {
        ::shutdown(controlFd_, SHUT_RDWR);
        ::close(controlFd_);
        controlFd_ = -1;
    }
    if (controlThread_.joinable())
        controlThread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    reap(true);
}

bool Server::listen(int port, QString *error)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0
        || ::listen(listenFd_, 256) != 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    socklen_t len = sizeof(addr);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

bool Server::startControl(QString *error)
{
    const QByteArray path = QDir(state_.dataDir()).filePath(QStringLiteral("control.sock")).toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(addr.sun_path)) {
        *error = QStringLiteral("data directory path too long for the control socket");
        return false;
    }
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ::unlink(path.constData());
    controlFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only the owner may change fault rules or run SQL behind the clients' backs.
    const mode_t old = ::umask(0077);
    const int rc = controlFd_ < 0 ? -1 : ::bind(controlFd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    ::umask(old);
    if (rc != 0 || ::chmod(path.constData(), 0600) != 0 || ::listen(controlFd_, 8) != 0) {
        *error = QStringLiteral("cannot create control socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    controlThread_ = std::thread([this] { controlLoop(); });
    return true;
}

void Server::controlLoop()
{
    for (;;) {
        const int fd = ::accept4(controlFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // closed at shutdown
        }
        QByteArray line;
        char buf[4096];
        bool ok = true;
        while (!line.contains('\n')) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 10000) <= 0) {
                ok = false;
                break;
            }
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) {
                ok = false;
                break;
            }
            line.append(buf, n);
            if (line.size() > 64 * 1024 * 1024) {
                ok = false;
                break;
            }
        }
        if (ok) {
            const QByteArray reply = control(QString::fromUtf8(line.left(line.indexOf('\n')))).toUtf8() + '\n';
            ::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        }
        ::close(fd);
    }
}

QString Server::control(const QString &line)
{
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("ERR empty command");
    auto arg = [&](int i) { return QString::fromUtf8(QByteArray::fromBase64(parts.value(i).toLatin1())); };
    const QString cmd = parts[0].toLower();
    if (cmd == QLatin1String("ping"))
        return QStringLiteral("OK");
    // The process id, so that a test can watch the server's resident memory.
    if (cmd == QLatin1String("pid"))
        return QStringLiteral("OK %1").arg(::getpid());
    // What the server holds for clients by its own count: requests (from their first packet until
    // answered), their statements' working memory drawn from the same budget, replies being built.
    if (cmd == QLatin1String("memory"))
        return QStringLiteral("OK requests=%1 working=%2 replies=%3")
            .arg(state_.pendingBytes())
            .arg(state_.workBytes())
            .arg(state_.replyBytes());
    if (cmd == QLatin1String("fault") && parts.size() == 2) {
        QString why;
        return state_.addFault(arg(1), &why) ? QStringLiteral("OK") : QStringLiteral("ERR ") + why;
    }
    if (cmd == QLatin1String("clear"))
        return state_.clearFaults(), QStringLiteral("OK");
    if (cmd == QLatin1String("count") && parts.size() <= 2)
        return QStringLiteral("OK %1").arg(state_.countStatements(arg(1)));
    if (cmd == QLatin1String("exec") && parts.size() == 3) {
        const QString why = state_.execDirect(arg(1), arg(2));
        return why.isEmpty() ? QStringLiteral("OK") : QStringLiteral("ERR ") + why.simplified();
    }
    return QStringLiteral("ERR unknown command (ping, pid, memory, fault B64, clear, count B64, exec B64DB B64SQL)");
}

void Server::reap(bool all)
{
    std::list<std::shared_ptr<Connection>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (all && !(*it)->finished)
                ::shutdown((*it)->fd, SHUT_RDWR);
            if (all || (*it)->finished) {
                done.push_back(*it);
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &c : done)
        if (c->thread.joinable())
            c->thread.join();
}

// Connections that have not logged in yet may hold only a few of the server's places, however
// they trickle their bytes: when a new connection would be one too many of them, the oldest is
// closed, one that has not sent a whole message yet before one that has, so that a client that
// logs in at once is never the one to go. (Called with mutex_ held.)
void Server::makeRoomBeforeLogIn()
{
    int waiting = 0;
    std::shared_ptr<Connection> oldest;
    for (const auto &c : connections_) {
        if (c->finished || c->dropped || c->refusal || c->stage.load() == Session::LoggedIn)
            continue;
        ++waiting;
        if (!oldest || c->stage.load() < oldest->stage.load())
            oldest = c;
    }
    if (waiting < options_.maxPreLoginConnections || !oldest)
        return;
    ::shutdown(oldest->fd, SHUT_RDWR);
    oldest->dropped = true;
    if (options_.verbose)
        std::fprintf(stderr, "qmr-sandbox: a connection not logged in was closed to make room for a new one\n");
}

void Server::run(int stopFd)
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int pr = ::poll(fds, 2, 1000);
        if (pr < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        reap(false);
        if (pr <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        std::lock_guard lock(mutex_);
        makeRoomBeforeLogIn();
        int serving = 0, refusing = 0;
        for (const auto &c : connections_)
            if (!c->finished && !c->dropped)
                ++(c->refusal ? refusing : serving);
        const bool refuse = serving >= options_.maxConnections;
        if (refuse && refusing >= MaxRefusalsAtOnce) {
            ::close(fd);
            continue;
        }
        auto conn = std::make_shared<Connection>();
        conn->fd = fd;
        conn->refusal = refuse;
        connections_.push_back(conn);
        conn->thread = std::thread([this, conn] {
            {
                Session session(conn->fd, state_, options_);
                session.reportStage(&conn->stage);
                if (conn->refusal)
                    session.refuseLogin(options_.maxConnections);
                session.run();
            }
            // malloc keeps freed pages for reuse; without a trim the memory of a large request
            // would stay with the process after its connection is gone.
            ::malloc_trim(0);
            std::lock_guard ending(mutex_);
            ::close(conn->fd);
            conn->finished = true;
        });
    }
    reap(true);
}

} // namespace qmr::sandbox
