#include "core/AppContext.h"

#include <QtGlobal>

namespace qmr {

namespace {
AppContext *currentContext = nullptr;
}

AppContext::AppContext(Platform &platformRef, Dialogs &dialogsRef, MessageWindows &messageWindowsRef)
    : platform(platformRef), dialogs(dialogsRef), messageWindows(messageWindowsRef), previous_(currentContext)
{
    currentContext = this;
}

AppContext::~AppContext()
{
    // Sessions close before the context they report through goes away.
    modules_.reset();
    currentContext = previous_;
}

AppContext &AppContext::current()
{
    // Not an assert: a release build would go on through a null reference.
    if (!currentContext)
        qFatal("qmr: no application context (AppContext::current() called before main() created one)");
    return *currentContext;
}

bool AppContext::exists()
{
    return currentContext != nullptr;
}

void AppContext::setDataModules(std::unique_ptr<DataModules> modules)
{
    modules_ = std::move(modules);
}

} // namespace qmr
