#include "app/WindowWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <algorithm>
#include <memory>

namespace qmr {

namespace {
bool waiting = false;
} // namespace

bool DatabaseWaitInProgress()
{
    return waiting;
}

QString DatabaseWaitText(const DatabaseWait &wait, qint64 elapsedMs)
{
    QString where = wait.server;
    if (!wait.database.isEmpty())
        where += QStringLiteral(" [%1]").arg(wait.database);
    const qint64 seconds = elapsedMs / 1000;
    if (wait.connecting && wait.timeoutSeconds > 0)
        return QStringLiteral("Connecting to %1 \u2026 %2 s (time-out %3 s)")
            .arg(where)
            .arg(seconds)
            .arg(wait.timeoutSeconds);
    if (wait.connecting)
        return QStringLiteral("Connecting to %1 \u2026 %2 s").arg(where).arg(seconds);
    return QStringLiteral("Waiting for %1 \u2026 %2 s").arg(where).arg(seconds);
}

WindowWaits::WindowWaits(Progress progress) : progress_(std::move(progress))
{
    previous_ = DbSession::setWaitRunner(
        [this](const DatabaseWait &wait, const std::function<void()> &work) { run(wait, work); });
}

WindowWaits::~WindowWaits()
{
    DbSession::setWaitRunner(std::move(previous_));
}

void WindowWaits::run(const DatabaseWait &wait, const std::function<void()> &work)
{
    // Only the window thread hands its waits away, and only one at a time.
    QCoreApplication *app = QCoreApplication::instance();
    if (waiting || !app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    waiting = true;
    QElapsedTimer clock;
    clock.start();
    // The work is only referred to: the window thread waits below until it has run.
    const std::shared_ptr<WorkerThread::Job> job = worker_.post([&work] { work(); });
    if (!job->waitFor(QuickWaitMs)) {
        QEventLoop loop;
        loop_ = &loop;
        job->wakeWhenFinished([this] {
            QMetaObject::invokeMethod(
                &waker_,
                [this] {
                    if (loop_)
                        loop_->quit();
                },
                Qt::QueuedConnection);
        });
        // The first tick comes one interval after the wait began, then every interval.
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (progress_)
                progress_(wait, clock.elapsed());
            tick.start(ProgressIntervalMs);
        });
        tick.start(int(std::max<qint64>(0, ProgressIntervalMs - clock.elapsed())));
        // Every event runs meanwhile (paint, resize, timers); the windows refuse
        // the operator's input while DatabaseWaitInProgress() holds.
        while (!job->finished())
            loop.exec();
        loop_ = nullptr;
    }
    waiting = false;
    if (progress_)
        progress_(wait, -1);
    job->rethrowFailure();
}

} // namespace qmr
