/*
 * Tracks the innermost live application context through a file-level pointer: each new context
 * becomes current and remembers the one before, which its destructor restores. createDataModules
 * builds the six modules styles-first, and the destructor releases them in exactly the reverse
 * order.
 */
#include "app/AppContext.h"

#include "app/TsData.h"
#include "db/Sessions.h"

#include <cassert>

namespace qmr {

namespace {
AppContext *currentContext = nullptr;
}

AppContext::AppContext(Platform &platformRef, Dialogs &dialogsRef)
    : platform(platformRef), dialogs(dialogsRef), previous_(currentContext)
{
    currentContext = this;
}

AppContext::~AppContext()
{
    // Sessions close before the context they report through goes away.
    tData_.reset();
    mData_.reset();
    gData_.reset();
    cData_.reset();
    cfgData_.reset();
    // The styles module goes last, the reverse of its place in createDataModules.
    sData_.reset();
    // Hands back to the enclosing context, or to null when there was none.
    currentContext = previous_;
}

AppContext &AppContext::current()
{
    assert(currentContext && "no application context");
    return *currentContext;
}

bool AppContext::exists()
{
    return currentContext != nullptr;
}

void AppContext::createDataModules()
{
    // Fixed order: styles first, then the session modules.
    sData_ = std::make_unique<TsData>();
    cfgData_ = std::make_unique<TcfgData>(*this);
    cData_ = std::make_unique<TcData>(*this);
    gData_ = std::make_unique<TgData>(*this);
    mData_ = std::make_unique<TmData>(*this);
    tData_ = std::make_unique<TtData>(*this);
}

} // namespace qmr
