#include "app/DesktopPlatform.h"

#include <QPrinterInfo>

namespace qmr {

QStringList DesktopPlatform::installedPrinters()
{
    // CUPS can hang on a dead server; the list is fetched on the printer
    // worker and the console goes on without printers when it does not answer
    // in time. A lookup still stuck is waited for again rather than queued behind.
    if (!lookup_ || lookup_->finished()) {
        auto found = std::make_shared<QStringList>();
        found_ = found;
        lookup_ = printers_.post([found] { *found = QPrinterInfo::availablePrinterNames(); });
    }
    if (!lookup_->waitFor(PrinterWaitMs))
        return {};
    return *found_;
}

bool DesktopPlatform::printerLookupEnded() const
{
    return !printers_.busy();
}

} // namespace qmr
