#pragma once
// The command-line side of unattended registration: the operator gate without
// a window, then the registration and its report.

#include "peripherals/ComPorts.h"

#include <QString>
#include <functional>
#include <vector>

namespace qmr {

class Platform;

struct ApplyCommandOptions {
    QString driveC;
    QString pagePath;
    QString operatorCode;
    // Where the password of the day is read from: -1 for standard input.
    int passwordFd = -1;
    bool connect = true;
    bool json = false;
    std::vector<ComMapping> comMappings; // --map-com, already checked
};

// Reads the day's password (one line) from the descriptor, never from the
// command line or the environment, within the input time limit and with the
// terminal's echo off (and back on however the read ends), passes the gate,
// runs the registration and prints its report. `registerLibraries` places the secure-transport
// libraries (throws std::exception on failure). Returns the exit code.
int RunApplyCommand(const ApplyCommandOptions &options,
                    const std::function<void(Platform &, const QString &appFolder)> &registerLibraries);

} // namespace qmr
