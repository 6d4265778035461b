#include "check/PrintSettingsCommand.h"

#include "check/Check.h"
#include "settings/SettingsFile.h"

#include <QTextStream>

#include <cstdio>
#include <exception>

namespace qmr {

int PrintSettingsCommand(const QString &driveCRoot, bool json)
{
    QString text;
    QTextStream out(&text);
    int code = 1;
    try {
        code = json ? PrintSettingsJson(out, driveCRoot) : PrintSettings(out, driveCRoot);
    } catch (const std::exception &e) {
        out.flush();
        std::fputs(text.toUtf8().constData(), stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    out.flush();
    // A monitoring tool reads the JSON object, error or not, from standard
    // output; the text form keeps its standard output for settings only.
    std::fputs(text.toUtf8().constData(), json || code == 0 ? stdout : stderr);
    return code;
}

} // namespace qmr
