#pragma once
// Where the tests find the programs they run and the source tree. The build
// compiles the paths in, so a test binary runs alone as well as under CTest;
// an environment variable of the same name overrides each one.

#include <QString>
#include <QStringList>

namespace qmr::test {

QString sandboxProgram();  // QMR_SANDBOX: the qmr-sandbox executable
QString consoleProgram();  // QMR_PROGRAM: the quorvex-registration executable
QString sourceDir();       // QMR_SOURCE_DIR: the project's source tree

// One run of the console program with `args`: exit code and what it printed
// (UTF-8); code -1 when it did not end within `timeoutMs`.
struct ProgramRun {
    int code;
    QString out;
    QString err;
};
ProgramRun RunConsoleProgram(const QStringList &args, int timeoutMs);

} // namespace qmr::test
