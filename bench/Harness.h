#pragma once
// Side-by-side timing: every figure runs the project's path and its bare
// baseline alternately in the same process and run, so that the load of a
// shared machine falls on both alike; the medians and their ratio are the
// figure. Nothing here passes or fails: the numbers are reported.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qmr::bench {

struct Sample {
    double wallMs = 0;
    double cpuMs = 0; // this process's CPU time, every thread
    double rssKb = 0; // peak resident memory (child-process figures only)
};

struct Figure {
    QString name;
    QString target; // the aim for the ratio, shown beside it
    std::vector<Sample> project;
    std::vector<Sample> baseline;
    bool hasRss = false;
    QString note;
};

double NowWallMs();
double NowCpuMs();
double Median(std::vector<double> values);

// Runs `project` and `baseline` `repetitions` times each, alternating which
// goes first, after one unmeasured warm-up of each.
Figure Interleave(const QString &name, const QString &target, int repetitions,
                  const std::function<void()> &project, const std::function<void()> &baseline);

// Runs a program as a child process and measures it from start to exit: wall
// time, the child's user + system CPU and its peak resident memory.
// Returns false when it could not be started or did not exit with 0.
bool RunChild(const QStringList &argv, Sample &sample);

// One step a child program timed itself (a line "<name> <wall ms> <cpu ms>
// <peak KB> <paints> <entries>" on its standard output).
struct StepSample {
    QString name;
    Sample sample;
    int paints = 0;
    int entries = 0;
};
// Runs a program that times its own steps; false when it did not exit with 0
// or printed a line that is not a step.
bool RunSteps(const QStringList &argv, std::vector<StepSample> &steps);

// Prints one line per figure (wall, CPU, and memory where measured).
void PrintFigure(const Figure &figure);
// Writes every figure, with medians and ratios, as JSON.
bool WriteJson(const QString &path, const std::vector<Figure> &figures);

} // namespace qmr::bench
