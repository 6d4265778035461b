#include "TestContext.h"

namespace qmr::test {

TestContext::TestContext(bool createModules)
    : context_(std::make_unique<AppContext>(platform, dialogs))
{
    if (createModules)
        context_->createDataModules();
}

TestContext::~TestContext() = default;

} // namespace qmr::test
