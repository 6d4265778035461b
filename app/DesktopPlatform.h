#pragma once
// The Linux platform with the one service that needs the desktop libraries:
// the installed printers (Qt PrintSupport over CUPS).

#include "core/WorkerThread.h"
#include "platform/LinuxPlatform.h"

#include <memory>

namespace qmr {

class DesktopPlatform : public LinuxPlatform {
public:
    using LinuxPlatform::LinuxPlatform;

    // How long the printer list may take before the console goes on without it.
    static constexpr int PrinterWaitMs = 3000;

    QStringList installedPrinters() override;

    // False while a printer lookup that overran its time is still stuck in the
    // printing system: the program then ends without waiting for it (a thread
    // blocked inside CUPS cannot be stopped, only ended with the process).
    bool printerLookupEnded() const;

private:
    // Declared last: stopped and joined first when the platform ends.
    std::shared_ptr<WorkerThread::Job> lookup_;
    std::shared_ptr<QStringList> found_;
    WorkerThread printers_;
};

} // namespace qmr
