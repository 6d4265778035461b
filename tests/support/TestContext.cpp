#include "TestContext.h"

#include "app/DataModules.h"
#include "app/StatusLine.h"

#include <QTest>

namespace qmr::test {

TestContext::TestContext(bool createModules)
    : context_(std::make_unique<AppContext>(platform, dialogs, messageWindows))
{
    // The status slots live for the whole process; a test starts with none
    // left over from the one before.
    StatusSlots().fill({});
    if (createModules)
        CreateDataModules(*context_);
}

TestContext::~TestContext()
{
    context_.reset();
    // A window nobody expected, or an expected one that never came, is a fault
    // of the code under test (or of the test), never something to pass over.
    QString problem;
    if (!dialogs.unexpectedWindows.isEmpty())
        problem = QStringLiteral("modal window(s) shown with no handler queued: ")
                  + dialogs.unexpectedWindows.join(QStringLiteral(", "));
    else if (dialogs.pendingHandlers() > 0)
        problem = QStringLiteral("%1 queued dialog handler(s) never used").arg(dialogs.pendingHandlers());
    if (!problem.isEmpty() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
}

} // namespace qmr::test
