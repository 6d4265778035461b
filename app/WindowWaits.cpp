#include "app/WindowWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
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
        return QStringLiteral("Connecting to %1 \u2026 %2 s (time-out %3 s)").arg(where).arg(seconds).arg(wait.timeoutSeconds);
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
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(ProgressIntervalMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (progress_)
            progress_(wait, clock.elapsed());
    });

    waiting = true;
    clock.start();
    worker->start();
    tick.start();
    // Every event runs meanwhile (paint, resize, timers); the windows refuse
    // the operator's input while DatabaseWaitInProgress() holds.
    while (!worker->isFinished())
        loop.exec();
    worker->wait();
    tick.stop();
    waiting = false;
    if (progress_)
        progress_(wait, -1);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qmr
