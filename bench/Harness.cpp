/*
 * Measures the project's paths against bare baselines and reports medians, either in this process
 * or through child programs. Interleave times each pair of callables in alternating order through
 * measure, which reads the monotonic and process-CPU clocks around one run. RunChild times a whole
 * child from its wait4 usage, while RunSteps parses the step lines a child prints about itself.
 * PrintFigure and WriteJson both reduce each Figure to per-field medians through field and Median,
 * with ratio guarding against a zero baseline.
 */
#include "Harness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Passed to posix_spawn so the child starts with this process's environment variables, such as the
// QMR_BENCH_* connection strings.
extern char **environ;

namespace qmr::bench {

namespace {

double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    // Both fields become milliseconds: 2 s and 500000 ns give 2000.5 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

Sample measure(const std::function<void()> &run)
{
    const double wall0 = NowWallMs();
    const double cpu0 = NowCpuMs();
    run();
    Sample s;
    // The process CPU clock counts every thread, so work other threads do during run is included.
    s.cpuMs = NowCpuMs() - cpu0;
    s.wallMs = NowWallMs() - wall0;
    return s;
}

// Picks one member through a pointer-to-member, so the same Median call serves wall, CPU and
// memory.
std::vector<double> field(const std::vector<Sample> &samples, double Sample::*member)
{
    std::vector<double> values;
    values.reserve(samples.size());
    for (const Sample &s : samples)
        values.push_back(s.*member);
    return values;
}

double ratio(double project, double baseline)
{
    // A zero or negative baseline gives 0 instead of a division.
    return baseline > 0 ? project / baseline : 0;
}

} // namespace

double NowWallMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

double NowCpuMs()
{
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Takes its values by copy, so sorting leaves the caller's vector in order. For example, {4,1,3,2}
// sorts to 1,2,3,4; mid is 2 and the count is even, giving (2+3)/2 = 2.5. An empty vector gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Figure Interleave(const QString &name, const QString &target, int repetitions,
                  const std::function<void()> &project, const std::function<void()> &baseline)
{
    Figure figure;
    figure.name = name;
    figure.target = target;
    // One unmeasured run of each absorbs first-call costs before any sample is taken.
    project();
    baseline();
    for (int i = 0; i < repetitions; ++i) {
        // Even rounds run project first and odd rounds run baseline first, so neither side always
        // gets the second slot. With zero repetitions both vectors stay empty and every median is
        // 0.
        if (i % 2 == 0) {
            figure.project.push_back(measure(project));
            figure.baseline.push_back(measure(baseline));
        } else {
            figure.baseline.push_back(measure(baseline));
            figure.project.push_back(measure(project));
        }
    }
    return figure;
}

bool RunChild(const QStringList &argv, Sample &sample)
{
    // The byte arrays must outlive the spawn, because args points into their data.
    std::vector<QByteArray> bytes;
    for (const QString &arg : argv)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char *> args;
    for (QByteArray &b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);

    const double wall0 = NowWallMs();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a usable path.
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    sample.wallMs = NowWallMs() - wall0;
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    sample.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    // ru_maxrss is in kilobytes on Linux.
    sample.rssKb = double(usage.ru_maxrss);
    // The sample is filled even on failure; a child killed by a signal fails WIFEXITED.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunSteps(const QStringList &argv, std::vector<StepSample> &steps)
{
    steps.clear();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(argv.first(), argv.mid(1));
    // 600000 ms is ten minutes. A timeout, crash or nonzero exit returns false with steps empty.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // Any line without exactly six fields fails the run, but steps already parsed stay in the
        // vector.
        if (parts.size() != 6)
            return false;
        StepSample step;
        step.name = QString::fromLatin1(parts[0]);
        step.sample.wallMs = parts[1].toDouble();
        step.sample.cpuMs = parts[2].toDouble();
        step.sample.rssKb = parts[3].toDouble();
        step.paints = parts[4].toInt();
        step.entries = parts[5].toInt();
        steps.push_back(step);
    }
    return true;
}

void PrintFigure(const Figure &f)
{
    const auto line = [&f](const char *what, double Sample::*member, const char *unit) {
        const double p = Median(field(f.project, member));
        const double b = Median(field(f.baseline, member));
        std::printf("%-38s %-5s project %10.2f %s  baseline %10.2f %s  ratio %5.2fx  (n=%zu, target %s)\n",
                    qPrintable(f.name), what, p, unit, b, unit, ratio(p, b), f.project.size(),
                    qPrintable(f.target.isEmpty() ? QStringLiteral("-") : f.target));
    };
    line("wall", &Sample::wallMs, "ms");
    line("cpu", &Sample::cpuMs, "ms");
    // Memory is reported only for figures measured as child processes.
    if (f.hasRss)
        line("rss", &Sample::rssKb, "KB");
    if (!f.note.isEmpty())
        std::printf("%-38s note: %s\n", qPrintable(f.name), qPrintable(f.note));
    std::fflush(stdout);
}

bool WriteJson(const QString &path, const std::vector<Figure> &figures)
{
    QJsonArray list;
    for (const Figure &f : figures) {
        QJsonObject o;
        o[QStringLiteral("name")] = f.name;
        o[QStringLiteral("target")] = f.target;
        o[QStringLiteral("repetitions")] = int(f.project.size());
        const auto add = [&](const char *key, double Sample::*member) {
            const double p = Median(field(f.project, member));
            const double b = Median(field(f.baseline, member));
            o[QLatin1String(key)] = QJsonObject{{QStringLiteral("project_median"), p},
                                                {QStringLiteral("baseline_median"), b},
                                                {QStringLiteral("ratio"), ratio(p, b)}};
        };
        add("wall_ms", &Sample::wallMs);
        add("cpu_ms", &Sample::cpuMs);
        if (f.hasRss)
            add("peak_rss_kb", &Sample::rssKb);
        if (!f.note.isEmpty())
            o[QStringLiteral("note")] = f.note;
        list.append(o);
    }
    QFile file(path);
    // Truncate replaces any earlier report at the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("figures"), list}}).toJson());
    return true;
}

} // namespace qmr::bench
