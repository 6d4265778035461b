#pragma once
// Encryption as SQL Server does it before TDS 8: the TLS handshake travels inside PRELOGIN packets,
// and only once it is complete do TLS records go straight over the socket (with TDS packets inside
// them). OpenSSL therefore works on memory buffers here, and the session decides where the bytes go.

#include <QByteArray>
#include <QString>
#include <memory>

struct ssl_ctx_st;
struct ssl_st;

namespace qmr::sandbox {

// The server's certificate and key, shared by every connection.
class TlsContext {
public:
    // certFile/keyFile: PEM files; both empty = a self-signed RSA certificate for "qmr-sandbox"
    // made now (clients are expected to trust any certificate, as they must for a test server).
    static std::shared_ptr<TlsContext> create(const QString &certFile, const QString &keyFile, QString *error);
    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    ssl_ctx_st *handle() const { return ctx_; }

private:
    TlsContext() = default;
    ssl_ctx_st *ctx_ = nullptr;
};

// One connection's TLS state, fed with received bytes and drained of bytes to send.
class TlsChannel {
public:
    explicit TlsChannel(const TlsContext &context);
    ~TlsChannel();
    TlsChannel(const TlsChannel &) = delete;
    TlsChannel &operator=(const TlsChannel &) = delete;

    enum class Step { Done, NeedInput, Failed };
    Step handshake();
    void feed(const QByteArray &received);
    QByteArray takeOutput();
    // After the handshake: decrypts what has been fed (appending to plain); false on a TLS error
    // or when the client closed the TLS session.
    bool decrypt(QByteArray &plain);
    // Encrypts plain; the records are then in takeOutput().
    bool encrypt(const QByteArray &plain);
    QString lastError() const;

private:
    ssl_st *ssl_ = nullptr;
};

} // namespace qmr::sandbox
