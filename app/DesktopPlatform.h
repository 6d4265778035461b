#pragma once
// The Linux platform with the one service that needs the desktop libraries:
// the installed printers (Qt PrintSupport over CUPS).

#include "platform/LinuxPlatform.h"

namespace qmr {

class DesktopPlatform : public LinuxPlatform {
public:
    using LinuxPlatform::LinuxPlatform;

    // How long the printer list may take before the console goes on without it.
    static constexpr int PrinterWaitMs = 3000;

    QStringList installedPrinters() override;
};

} // namespace qmr
