#include "app/DesktopPlatform.h"

#include <QPrinterInfo>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace qmr {

QStringList DesktopPlatform::installedPrinters()
{
    // CUPS can hang on a dead server; the list is fetched on a worker and the
    // console goes on without printers when it does not answer in time.
    auto pending = std::make_shared<std::promise<QStringList>>();
    std::future<QStringList> result = pending->get_future();
    std::thread([pending] { pending->set_value(QPrinterInfo::availablePrinterNames()); }).detach();
    if (result.wait_for(std::chrono::milliseconds(PrinterWaitMs)) != std::future_status::ready)
        return {};
    return result.get();
}

} // namespace qmr
