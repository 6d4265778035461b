#pragma once
// Database waits off the window thread. A log-in to a host that does not
// answer takes the whole log-in time-out; run on the window thread it would
// leave a window that neither repaints nor says what it is doing. While
// installed, every session wait runs on one long-lived worker thread and the
// window thread runs its events meanwhile; the caller still sees one step that
// returns or raises, in order, so the console's sequences are unchanged.
// Most waits end within a few milliseconds: the window thread first simply
// waits for the worker for QuickWaitMs, and only a longer wait runs the
// window's events and the progress ticks.

#include "core/WorkerThread.h"
#include "db/DbSession.h"

#include <QObject>
#include <QtGlobal>
#include <functional>

class QEventLoop;

namespace qmr {

// True while a database wait runs: windows refuse the operator's input until
// it ends (nothing else may use a session meanwhile).
bool DatabaseWaitInProgress();

class WindowWaits {
public:
    // Called on the window thread about every quarter second of a wait with the
    // time waited so far, and once with -1 when the wait has ended.
    using Progress = std::function<void(const DatabaseWait &wait, qint64 elapsedMs)>;

    explicit WindowWaits(Progress progress);
    ~WindowWaits(); // puts back the runner it replaced
    WindowWaits(const WindowWaits &) = delete;
    WindowWaits &operator=(const WindowWaits &) = delete;

    // Interval between progress calls.
    static constexpr int ProgressIntervalMs = 250;
    // How long the window thread waits for the worker before it runs its
    // events: short enough not to be seen, long enough for a statement on a
    // server that answers.
    static constexpr int QuickWaitMs = 20;

private:
    void run(const DatabaseWait &wait, const std::function<void()> &work);
    Progress progress_;
    DatabaseWaitRunner previous_;
    // Lives on the window thread: the worker's "done" reaches the running wait through it.
    QObject waker_;
    QEventLoop *loop_ = nullptr;
    // The thread every wait of the windows runs on; stopped and joined first
    // when the waits end (declared last), so it never calls into what is gone.
    WorkerThread worker_;
};

// The text a window shows for a wait: what it waits for and for how long.
QString DatabaseWaitText(const DatabaseWait &wait, qint64 elapsedMs);

} // namespace qmr
