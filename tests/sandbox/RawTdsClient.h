#pragma once
// A client that speaks TDS by hand, for the sandbox tests and figures that send what no client
// library would: half requests, floods, replies left unread. Little-endian host.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qmr::test::rawtds {

// Raw TCP to a sandbox on this machine, or -1.
inline int rawConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Text as TDS sends it: UTF-16, little-endian.
inline QByteArray utf16(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

inline void put16(QByteArray &b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

inline void put32(QByteArray &b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A TDS 7.4 LOGIN7 payload.
inline QByteArray login7Payload(const QString &database, const QString &user, const QString &password)
{
    QByteArray fixed(94, '\0');
    put32(fixed, 4, 0x74000004);
    put32(fixed, 8, 4096);
    QByteArray secret = utf16(password);
    for (char &c : secret) {
        const auto x = uint8_t(c);
        c = char(uint8_t(((x << 4) | (x >> 4)) ^ 0xA5));
    }
    QByteArray data;
    auto add = [&](int at, const QByteArray &bytes) {
        put16(fixed, at, 94 + int(data.size()));
        put16(fixed, at + 2, int(bytes.size() / 2));
        data += bytes;
    };
    add(36, utf16(QStringLiteral("raw"))); // host name
    add(40, utf16(user)); // user
    add(44, secret); // password
    for (int at : {48, 52, 56, 60, 64}) // application, server, extension, library, language
        add(at, QByteArray());
    add(68, utf16(database)); // database
    put16(fixed, 78, 94 + int(data.size())); // no SSPI, attached file or password change
    put16(fixed, 82, 94 + int(data.size()));
    put16(fixed, 86, 94 + int(data.size()));
    put32(fixed, 0, uint32_t(94 + data.size()));
    return fixed + data;
}

// What the client sent before the SQL text of a batch: ALL_HEADERS with a transaction descriptor.
inline QByteArray allHeaders()
{
    QByteArray h(22, '\0');
    put32(h, 0, 22);
    put32(h, 4, 18);
    put16(h, 8, 2);
    put32(h, 18, 1);
    return h;
}

// Everything the server sends within ms, or until it closes the connection.
inline QByteArray receiveFor(int fd, int ms)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    char buf[4096];
    while (t.elapsed() < ms) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) > 0) {
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
    }
    return got;
}

// True when a reply holds an ERROR token with that number.
inline bool hasError(const QByteArray &reply, int number)
{
    QByteArray token(1, char(0xAA));
    const QByteArray num(reinterpret_cast<const char *>(&number), 4);
    for (qsizetype at = reply.indexOf(token); at >= 0; at = reply.indexOf(token, at + 1)) {
        if (reply.mid(at + 3, 4) == num)
            return true;
    }
    return false;
}

// A packet; lengthOverride puts another length in its header.
inline QByteArray packet(uint8_t type, const QByteArray &payload, uint8_t status = 0x01, int lengthOverride = -1)
{
    const int len = lengthOverride >= 0 ? lengthOverride : int(payload.size()) + 8;
    QByteArray p;
    p.append(char(type)).append(char(status)).append(char(len >> 8)).append(char(len & 0xFF));
    p.append(4, '\0');
    return p + payload;
}

inline bool sendAll(int fd, const QByteArray &bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// A batch as one request, cut into 4096-byte packets.
inline QByteArray batchRequest(const QString &sql)
{
    const QByteArray payload = allHeaders() + utf16(sql);
    QByteArray wire;
    for (qsizetype at = 0; at < payload.size(); at += 4088)
        wire += packet(0x01, payload.mid(at, 4088), at + 4088 >= payload.size() ? 0x01 : 0x00);
    return wire;
}

// One reply message, its packets' payloads joined; empty when it does not end within ms.
inline QByteArray replyMessage(int fd, int ms)
{
    QByteArray wire, payload;
    QElapsedTimer t;
    t.start();
    char buf[65536];
    while (t.elapsed() < ms) {
        while (wire.size() >= 8) {
            const int len = (uint8_t(wire[2]) << 8) | uint8_t(wire[3]);
            if (wire.size() < len)
                break;
            payload += wire.mid(8, len - 8);
            const bool last = wire[1] & 0x01;
            wire.remove(0, len);
            if (last)
                return payload;
        }
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 100) > 0) {
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            wire.append(buf, n);
        }
    }
    return QByteArray();
}

} // namespace qmr::test::rawtds
