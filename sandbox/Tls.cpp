/*
 * Wraps OpenSSL for the sandbox's encryption, which never touches a socket itself. create builds
 * one server context limited to TLS 1.2, from PEM files or from a certificate generated at start.
 * Each TlsChannel makes a session from that context, backed by two memory BIOs. The caller feeds
 * received bytes and calls handshake until it returns Done, then uses decrypt and encrypt. After
 * every step it sends whatever takeOutput returns.
 */
#include "sandbox/Tls.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace qmr::sandbox {

namespace {

// Takes the oldest queued error, then clears the whole queue so that a later failure does not
// report a leftover entry.
QString opensslError()
{
    char buf[256];
    const unsigned long e = ERR_get_error();
    if (e == 0)
        return QStringLiteral("unknown TLS error");
    ERR_error_string_n(e, buf, sizeof(buf));
    ERR_clear_error();
    return QString::fromLatin1(buf);
}

// A certificate made at start: nobody can check it, which is fine for a loopback test server, and
// no key file has to be shipped or kept secret.
bool useSelfSigned(SSL_CTX *ctx)
{
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // Version value 2 means X.509 v3. Validity starts an hour back, so a client clock slightly
        // behind still accepts it, and lasts one year.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("qmr-sandbox"), -1, -1, 0);
        // Issuer equals subject and the signature uses the certificate's own key, which makes it
        // self-signed.
        X509_set_issuer_name(cert, name);
        ok = X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, cert) == 1
            && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    }
    // The use calls take their own references, so the local certificate and key are released on
    // success and on failure alike.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace

std::shared_ptr<TlsContext> TlsContext::create(const QString &certFile, const QString &keyFile, QString *error)
{
    // Plain new is used because make_shared cannot reach the private constructor.
    std::shared_ptr<TlsContext> context(new TlsContext);
    context->ctx_ = SSL_CTX_new(TLS_server_method());
    if (!context->ctx_) {
        *error = opensslError();
        return nullptr;
    }
    // TDS 7.x encrypts with TLS 1.2 at most on SQL Server; TLS 1.3 belongs to TDS 8's strict mode.
    SSL_CTX_set_min_proto_version(context->ctx_, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context->ctx_, TLS1_2_VERSION);
    bool ok;
    // Both paths empty selects the generated certificate; check_private_key confirms that the key
    // file matches the certificate.
    if (certFile.isEmpty() && keyFile.isEmpty()) {
        ok = useSelfSigned(context->ctx_);
    } else {
        ok = SSL_CTX_use_certificate_chain_file(context->ctx_, certFile.toLocal8Bit().constData()) == 1
            && SSL_CTX_use_PrivateKey_file(context->ctx_, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) == 1
            && SSL_CTX_check_private_key(context->ctx_) == 1;
    }
    if (!ok) {
        *error = QStringLiteral("TLS certificate: %1").arg(opensslError());
        return nullptr;
    }
    return context;
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

TlsChannel::TlsChannel(const TlsContext &context) : ssl_(SSL_new(context.handle()))
{
    // The read BIO receives what the client sent and the write BIO collects records to send; the
    // session owns both from here on.
    SSL_set_bio(ssl_, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    SSL_set_accept_state(ssl_);
}

TlsChannel::~TlsChannel() { SSL_free(ssl_); }

TlsChannel::Step TlsChannel::handshake()
{
    const int rc = SSL_do_handshake(ssl_);
    if (rc == 1)
        return Step::Done;
    // WANT_READ means more client bytes must be fed before the next call; any other error ends the
    // handshake.
    return SSL_get_error(ssl_, rc) == SSL_ERROR_WANT_READ ? Step::NeedInput : Step::Failed;
}

void TlsChannel::feed(const QByteArray &received)
{
    BIO_write(SSL_get_rbio(ssl_), received.constData(), int(received.size()));
}

QByteArray TlsChannel::takeOutput()
{
    BIO *out = SSL_get_wbio(ssl_);
    // Sized to exactly the pending bytes, so one read drains the write BIO.
    QByteArray bytes(int(BIO_ctrl_pending(out)), Qt::Uninitialized);
    if (!bytes.isEmpty())
        BIO_read(out, bytes.data(), int(bytes.size()));
    return bytes;
}

bool TlsChannel::decrypt(QByteArray &plain)
{
    char buf[16384];
    // Loops until OpenSSL asks for more input, so one call yields every complete record fed so
    // far; a partial record waits for the next feed.
    for (;;) {
        const int n = SSL_read(ssl_, buf, sizeof(buf));
        if (n > 0) {
            plain.append(buf, n);
            continue;
        }
        return SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
    }
}

bool TlsChannel::encrypt(const QByteArray &plain)
{
    // An empty buffer succeeds without calling SSL_write.
    return plain.isEmpty() || SSL_write(ssl_, plain.constData(), int(plain.size())) == int(plain.size());
}

QString TlsChannel::lastError() const { return opensslError(); }

} // namespace qmr::sandbox
