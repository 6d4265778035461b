#pragma once
// An application context wired to the fakes, made current for the test's
// lifetime, with the process-wide status slots empty. On destruction it fails the running test when a modal window was
// shown that no handler was queued for, or when a queued handler was never used.

#include "FakeDialogs.h"
#include "FakePlatform.h"
#include "app/QtMessageWindows.h"
#include "core/AppContext.h"

#include <memory>

namespace qmr::test {

class TestContext {
public:
    // With createModules the data modules are created as at start-up.
    explicit TestContext(bool createModules = true);
    ~TestContext();
    TestContext(const TestContext &) = delete;
    TestContext &operator=(const TestContext &) = delete;

    FakePlatform platform;
    FakeDialogs dialogs;
    // The real System Error and System Message windows, run through the fake dialogs.
    QtMessageWindows messageWindows;
    AppContext &context() { return *context_; }
    WorkstationSettings &settings() { return context_->settings; }

private:
    std::unique_ptr<AppContext> context_;
};

} // namespace qmr::test
