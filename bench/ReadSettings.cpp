// A process that reads a settings file and ends, so that its peak resident
// memory can be measured from outside:
//   qmr-bench-read-settings DRIVE_C          the console's reader (ReadSettingsFile)
//   qmr-bench-read-settings --bare FILE      the least any reader does: every byte read
//                                            once in 64 KB pieces and its lines counted
// Exits 0 when the settings came back (or, bare, the file held lines). With
// QMR_BENCH_PEAK_FILE set, writes its own peak resident memory (VmHWM, KB)
// there: the spawning process's wait4() figure also counts the spawner's
// memory, which the child shared until its exec.

#include "core/WorkstationSettings.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int finish(int code)
{
    if (const char *out = std::getenv("QMR_BENCH_PEAK_FILE")) {
        char line[256];
        long peak = -1;
        if (FILE *status = std::fopen("/proc/self/status", "r")) {
            while (std::fgets(line, sizeof line, status)) {
                if (!std::strncmp(line, "VmHWM:", 6))
                    peak = std::atol(line + 6);
            }
            std::fclose(status);
        }
        if (FILE *f = std::fopen(out, "w")) {
            std::fprintf(f, "%ld\n", peak);
            std::fclose(f);
        }
    }
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "--bare")) {
        const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 2;
        static char buffer[64 * 1024];
        long lines = 0;
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t i = 0; i < n; ++i)
                lines += buffer[i] == '\n';
        }
        ::close(fd);
        return finish(lines > 0 ? 0 : 3);
    }
    if (argc != 2)
        return 2;
    QCoreApplication app(argc, argv);
    qmr::WorkstationSettings record;
    try {
        if (!qmr::ReadSettingsFile(QString::fromLocal8Bit(argv[1]), record))
            return 3;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 4;
    }
    return finish(record.CommonHost.isEmpty() || record.BDDeviceName.isEmpty() ? 5 : 0);
}
