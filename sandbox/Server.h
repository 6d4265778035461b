#pragma once
// The listener: TCP on 127.0.0.1 for clients (one thread per connection) and a Unix socket in the
// data directory (mode 0600) through which a local test changes fault rules and inspects state.

#include "sandbox/Session.h"

#include <QString>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace qmr::sandbox {

class ServerState;

class Server {
public:
    Server(ServerState &state, const ServerOptions &options);
    ~Server();

    bool listen(int port, QString *error);
    int port() const { return port_; }
    bool startControl(QString *error);
    // Serves until stopFd becomes readable, then closes every connection and returns.
    void run(int stopFd);

    // One control command line -> one reply line (without newline).
    QString control(const QString &line);

private:
    struct Connection {
        std::thread thread;
        int fd = -1;
        bool finished = false;
        bool refusal = false; // only there to tell the client that the server is full
        bool dropped = false; // closed to make room for a newer connection
        std::atomic<int> stage{Session::Connected};
    };
    void makeRoomBeforeLogIn();
    void reap(bool all);
    void controlLoop();

    ServerState &state_;
    ServerOptions options_;
    int listenFd_ = -1;
    int controlFd_ = -1;
    int port_ = 0;
    std::thread controlThread_;
    std::mutex mutex_;
    std::list<std::shared_ptr<Connection>> connections_;
};

} // namespace qmr::sandbox
