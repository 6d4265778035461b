#pragma once
// What the first-connect programs report about each step a technician takes
// (a key press and everything it puts on the screen): wall and CPU time of
// the step, the process's peak resident memory after it and the paint events
// it caused. One line per step on standard output, read by qmr-bench.

#include <QCoreApplication>
#include <QEventLoop>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Under callgrind (--instr-atstart=no) only the steps are recorded, start-up
// and exit left out; outside valgrind the requests cost nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QMR_PROBE_START() CALLGRIND_START_INSTRUMENTATION
#define QMR_PROBE_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define QMR_PROBE_START()
#define QMR_PROBE_STOP()
#endif

namespace qmr::bench {

inline double ProbeClockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A figure of /proc/self/status in KB (VmHWM: peak resident memory, VmRSS: now).
inline long ProcStatusKb(const char *key)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (!std::strncmp(line, key, keyLength) && line[keyLength] == ':') {
            kb = std::atol(line + keyLength + 1);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// Counts the paint events every widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            static const bool list = !qEnvironmentVariableIsEmpty("QMR_PROBE_LIST_PAINTS");
            if (list)
                std::fprintf(stderr, "paint %s %s\n", watched->metaObject()->className(),
                             qPrintable(watched->objectName()));
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs one step, which returns the entries now in the lists it filled (-1 when
// it failed), and prints "<name> <wall ms> <cpu ms> <peak KB> <paints> <entries>".
// The step's pending events run after it, the repaints it asked for among
// them: the offscreen platform paints every dirty control into its window
// image, as a screen's platform does (the paint count shows it). Wall time
// ends there; CPU time also takes in what the step left for the next 50 ms
// (the lists' deferred size checks), when the machine is otherwise idle.
template <typename Step> int ProbeStep(const char *name, PaintCounter &counter, Step &&step)
{
    const int paintsBefore = counter.paints;
    QMR_PROBE_START();
    if (!qEnvironmentVariableIsEmpty("QMR_PROBE_LIST_PAINTS"))
        std::fprintf(stderr, "step %s\n", name);
    const double wall0 = ProbeClockMs(CLOCK_MONOTONIC);
    const double cpu0 = ProbeClockMs(CLOCK_PROCESS_CPUTIME_ID);
    const int entries = step();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double wall = ProbeClockMs(CLOCK_MONOTONIC) - wall0;
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    QMR_PROBE_STOP();
    const double cpu = ProbeClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::printf("%s %.3f %.3f %ld %d %d\n", name, wall, cpu, ProcStatusKb("VmHWM"), counter.paints - paintsBefore,
                entries);
    std::fflush(stdout);
    return entries;
}

// The program's end as a step: from the moment the window is closed (what
// follows the closing message's OK) to the last exit handler of the process,
// every destructor and library clean-up between. Call ArmEndProbe first thing
// in main (its handler then runs last), StartEndProbe just before the close.
inline double &EndProbeWall()
{
    static double wall = -1;
    return wall;
}
inline double &EndProbeCpu()
{
    static double cpu = 0;
    return cpu;
}
inline void ArmEndProbe()
{
    std::atexit([] {
        if (EndProbeWall() < 0)
            return;
        const double wall = ProbeClockMs(CLOCK_MONOTONIC) - EndProbeWall();
        const double cpu = ProbeClockMs(CLOCK_PROCESS_CPUTIME_ID) - EndProbeCpu();
        std::printf("end %.3f %.3f %ld 0 1\n", wall, cpu, ProcStatusKb("VmHWM"));
        std::fflush(stdout);
    });
}
inline void StartEndProbe()
{
    std::fflush(stdout);
    EndProbeCpu() = ProbeClockMs(CLOCK_PROCESS_CPUTIME_ID);
    EndProbeWall() = ProbeClockMs(CLOCK_MONOTONIC);
}

} // namespace qmr::bench
