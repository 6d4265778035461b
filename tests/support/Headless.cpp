// Compiled into every test executable: tests run headless, also when started
// by hand outside CTest (an explicit QT_QPA_PLATFORM still wins).
#include <QByteArray>
#include <QtGlobal>

namespace {
const bool headless = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return true;
}();
} // namespace
