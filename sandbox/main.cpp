// qmr-sandbox: a small SQL Server look-alike (TDS 7.1-7.4 over SQLite) for tests and demos.
#include "sandbox/DemoData.h"
#include "sandbox/Server.h"
#include "sandbox/ServerState.h"
#include "sandbox/Tls.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// The signal handler writes one byte to the write end; server.run is given the read end.
int stopPipe[2] = {-1, -1};

// Only write(2) is called here, since it is async-signal-safe; a failed write is ignored.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &c, 1);
}

void usage(FILE *to)
{
    // Printed to stdout for --help, and to stderr before exit status 2 on a bad command line.
    std::fputs("Usage: qmr-sandbox --data DIR [--port N] [--demo] [--login USER:PASSWORD]... [--fault RULE]...\n"
               "                   [--packet-size N] [--max-connections N] [--tls [--tls-cert FILE --tls-key FILE]\n"
               "                   [--force-encryption]] [--max-prelogin-connections N] [--prelogin-timeout S]\n"
               "                   [--request-idle-timeout S] [--max-request-bytes N] [--max-pending-bytes N]\n"
               "                   [--verbose]\n"
               "  --data DIR         one SQLite file per database (<name>.sqlite); created when missing\n"
               "  --port N           TCP port on 127.0.0.1 (default 14330, 0 = any free port)\n"
               "  --demo             add the demo login and create the demo databases when missing\n"
               "  --login U:P        add an SQL login (may be repeated)\n"
               "  --fault RULE       fault rule ACTION[*COUNT]|FRAGMENT[|MESSAGE], may be repeated; ACTION is\n"
               "                       drop            close the connection instead of answering\n"
               "                       error=NUMBER    answer with that SQL Server error (class 16) and MESSAGE\n"
               "                       delay=MS        wait, then run the statement (a client cancel stops it)\n"
               "                       rows=N[:NUMBER] send the first N rows of the result set, then error NUMBER\n"
               "                                       (default 50000) with MESSAGE and a DONE with the error flag\n"
               "                     *COUNT applies the rule COUNT times; FRAGMENT is case-insensitive text the\n"
               "                     statement must contain ('@login DB' for a log-in, '@tm begin|commit|rollback')\n"
               "  --packet-size N    answer every login with this packet size (512..32767)\n"
               "  --max-connections N  serve at most N connections at once (default 64); the next one is\n"
               "                     refused at log-in with error 17809\n"
               "  --max-prelogin-connections N  at most N of them not logged in yet (default 16); a new\n"
               "                     one past that closes the oldest, one that has sent nothing whole first\n"
               "  --prelogin-timeout S  a connection must have logged in S seconds after connecting, whatever\n"
               "                     it sends meanwhile (default 60)\n"
               "  --request-idle-timeout S  after log-in, a request that has begun must not fall silent for\n"
               "                     S seconds before it ends, nor a reply go unread that long (default 60);\n"
               "                     between requests there is no limit\n"
               "  --max-request-bytes N  largest request after log-in (default 16777216)\n"
               "  --max-pending-bytes N  what all requests hold together from their first packet until they\n"
               "                     are answered, with what their statements take to run (default 67108864);\n"
               "                     a request past either limit gets error 701\n"
               "  --tls              offer encryption as SQL Server does (TLS 1.2, handshake inside PRELOGIN);\n"
               "                     a client that does not ask for it gets its log-in packet encrypted only\n"
               "  --tls-cert FILE, --tls-key FILE\n"
               "                     PEM certificate (chain) and key; without them a self-signed one is made\n"
               "  --force-encryption encrypt every connection whatever the client asks (needs --tls)\n"
               "  --verbose          log connections and statements to stderr\n"
               "Test tool only: never use it as a database server.\n",
               to);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace qmr::sandbox;
    QString dataDir;
    int port = 14330;
    bool demo = false;
    QStringList logins, faults;
    ServerOptions options;
    bool tls = false;
    QString tlsCert, tlsKey;
    // Few arenas: one per connection thread would keep freed pages of every past connection.
    ::mallopt(M_ARENA_MAX, 2);
    // Large blocks (a long request, a long value) always come from and go back to the system at
    // once; by default malloc would raise this threshold after the first such block is freed and
    // keep later ones in its heap, so that memory held once stays with the process.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Options apply in order: a repeated single-valued option keeps the last value, while --login
    // and --fault accumulate.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // value() advances i past the consumed argument; a missing value exits with status 2 at
        // once.
        auto value = [&]() -> QString {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qmr-sandbox: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        // Flags leave ok true; toInt and toLongLong set it false on non-numeric text.
        bool ok = true;
        if (a == QLatin1String("--data"))
            dataDir = value();
        else if (a == QLatin1String("--port"))
            port = value().toInt(&ok);
        else if (a == QLatin1String("--demo"))
            demo = true;
        else if (a == QLatin1String("--login"))
            logins << value();
        else if (a == QLatin1String("--fault"))
            faults << value();
        else if (a == QLatin1String("--packet-size")) {
            options.forcedPacketSize = value().toInt(&ok);
            ok = ok && options.forcedPacketSize >= 512 && options.forcedPacketSize <= 32767;
        } else if (a == QLatin1String("--max-connections") || a == QLatin1String("--max-prelogin-connections")) {
            // A reference picks which field receives the shared parse and the 1..10000 range
            // check.
            int &cap =
                a == QLatin1String("--max-connections") ? options.maxConnections : options.maxPreLoginConnections;
            cap = value().toInt(&ok);
            ok = ok && cap >= 1 && cap <= 10000;
        } else if (a == QLatin1String("--prelogin-timeout") || a == QLatin1String("--request-idle-timeout")) {
            const int seconds = value().toInt(&ok);
            // The limit of 86400 seconds keeps seconds*1000 at most 86400000, well within int.
            ok = ok && seconds >= 1 && seconds <= 86400;
            (a == QLatin1String("--prelogin-timeout") ? options.preLoginTimeoutMs : options.requestIdleTimeoutMs) =
                seconds * 1000;
        } else if (a == QLatin1String("--max-request-bytes") || a == QLatin1String("--max-pending-bytes")) {
            const qint64 bytes = value().toLongLong(&ok);
            // The range runs from 4096 bytes to 2^40 bytes.
            ok = ok && bytes >= 4096 && bytes <= (qint64(1) << 40);
            (a == QLatin1String("--max-request-bytes") ? options.maxRequestBytes : options.maxPendingBytes) = bytes;
        } else if (a == QLatin1String("--tls")) {
            tls = true;
        } else if (a == QLatin1String("--tls-cert")) {
            tlsCert = value();
        } else if (a == QLatin1String("--tls-key")) {
            tlsKey = value();
        } else if (a == QLatin1String("--force-encryption")) {
            options.forceEncryption = true;
        } else if (a == QLatin1String("--verbose"))
            options.verbose = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage(stdout);
            return 0;
        } else
            ok = false;
        // By now argv[i] is the value when value() consumed one, so "--port 70000" reports "bad
        // argument 70000".
        if (!ok || port < 0 || port > 65535) {
            std::fprintf(stderr, "qmr-sandbox: bad argument %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    // The run is refused when --data is missing or only one of --tls-cert and --tls-key is given.
    // It is also refused when a certificate or --force-encryption is given without --tls.
    if (dataDir.isEmpty() || (tlsCert.isEmpty() != tlsKey.isEmpty()) || (!tls && (!tlsCert.isEmpty() || options.forceEncryption))) {
        usage(stderr);
        return 2;
    }
    if (tls) {
        QString why;
        // Built once and stored in options before the server exists; a bad certificate stops the
        // start with status 1.
        options.tls = TlsContext::create(tlsCert, tlsKey, &why);
        if (!options.tls) {
            std::fprintf(stderr, "qmr-sandbox: %s\n", qPrintable(why));
            return 1;
        }
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dataDir)) {
        std::fprintf(stderr, "qmr-sandbox: cannot create %s\n", qPrintable(dataDir));
        return 1;
    }
    ServerState state(QDir(dataDir).absolutePath());
    for (const QString &l : logins) {
        const qsizetype colon = l.indexOf(QLatin1Char(':'));
        // A colon at -1 (none) or 0 (empty user) is rejected. The password is everything after the
        // first colon, so it may be empty or contain colons.
        if (colon <= 0) {
            std::fprintf(stderr, "qmr-sandbox: --login needs USER:PASSWORD\n");
            return 2;
        }
        state.addLogin(l.left(colon), l.mid(colon + 1));
    }
    for (const QString &f : faults) {
        QString why;
        if (!state.addFault(f, &why)) {
            std::fprintf(stderr, "qmr-sandbox: bad fault rule '%s': %s\n", qPrintable(f), qPrintable(why));
            return 2;
        }
    }
    QString why;
    // master is created only when resolveDatabase finds none.
    if (state.resolveDatabase(QStringLiteral("master")).isEmpty() && !state.createDatabase(QStringLiteral("master"), &why)) {
        std::fprintf(stderr, "qmr-sandbox: %s\n", qPrintable(why));
        return 1;
    }

    // O_CLOEXEC keeps the pipe out of any child process.
    if (::pipe2(stopPipe, O_CLOEXEC) != 0)
        return 1;
    // sa_flags stays 0, so SA_RESTART is not set and interrupted system calls return EINTR.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // Ignored, so a write to a closed client socket returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // listen comes before the demo setup because createDemoDatabases needs server.port(), which is
    // known only afterwards when --port is 0.
    Server server(state, options);
    if (!server.listen(port, &why)) {
        std::fprintf(stderr, "qmr-sandbox: %s\n", qPrintable(why));
        return 1;
    }
    if (demo) {
        QString user, password;
        // why stays empty when only demoLogin fails, which selects the fallback message.
        if (!demoLogin(&user, &password) || !createDemoDatabases(state, server.port(), &why)) {
            std::fprintf(stderr, "qmr-sandbox: %s\n", qPrintable(why.isEmpty() ? QStringLiteral("demo login missing") : why));
            return 1;
        }
        state.addLogin(user, password);
    }
    if (!server.startControl(&why)) {
        std::fprintf(stderr, "qmr-sandbox: %s\n", qPrintable(why));
        return 1;
    }
    // Flushed at once so that a parent reading stdout through a pipe learns the port, including
    // one chosen for --port 0.
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    server.run(stopPipe[0]);
    std::fprintf(stderr, "qmr-sandbox: stopped\n");
    return 0;
}
