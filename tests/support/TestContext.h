#pragma once
// An application context wired to the fakes, made current for the test's lifetime.

#include "FakeDialogs.h"
#include "FakePlatform.h"
#include "app/AppContext.h"

#include <memory>

namespace qmr::test {

class TestContext {
public:
    // With createModules the data modules are created as at start-up.
    explicit TestContext(bool createModules = true);
    ~TestContext();

    FakePlatform platform;
    FakeDialogs dialogs;
    AppContext &context() { return *context_; }
    WorkstationSettings &settings() { return context_->settings; }

private:
    std::unique_ptr<AppContext> context_;
};

} // namespace qmr::test
