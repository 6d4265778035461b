/*
 * Runs posted work on one lazily started thread, in queue order. The queue and the flags are
 * shared under the worker's mutex, and each Job guards its own end state under its own mutex.
 * Every job ends through finish, called by loop after the job runs or by stop for the jobs it
 * drops. finish wakes the waiters and the callback.
 */
#include "core/WorkerThread.h"

#include <chrono>
#include <stdexcept>

namespace qmr {

bool WorkerThread::Job::finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool WorkerThread::Job::waitFor(int ms) const
{
    std::unique_lock lock(mutex_);
    if (ms < 0) {
        // The predicate covers a job that has already finished as well as spurious wake-ups.
        done_.wait(lock, [this] { return finished_; });
        return true;
    }
    return done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; });
}

bool WorkerThread::Job::wakeWhenFinished(std::function<void()> wake)
{
    std::lock_guard lock(mutex_);
    // The check is made under the lock that finish takes, so `wake` is either stored before finish
    // collects it or refused; it is never left uncalled.
    if (finished_)
        return false;
    wake_ = std::move(wake);
    return true;
}

void WorkerThread::Job::rethrowFailure() const
{
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        failure = failure_;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void WorkerThread::Job::finish(std::exception_ptr failure)
{
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        failure_ = std::move(failure);
        wake = std::move(wake_);
    }
    done_.notify_all();
    // `wake` is called outside the lock, so it may call back into the job without deadlocking on
    // its mutex. For jobs dropped by stop, it runs on the thread that called stop.
    if (wake)
        wake();
}

WorkerThread::~WorkerThread()
{
    stop();
}

std::shared_ptr<WorkerThread::Job> WorkerThread::post(std::function<void()> work)
{
    auto job = std::make_shared<Job>();
    job->work_ = std::move(work);
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
    if (!thread_.joinable()) {
        // This is reset so that a thread started after stop() runs its jobs.
        stopping_ = false;
        thread_ = std::thread([this] { loop(); });
    }
    wakeWorker_.notify_one();
    return job;
}

void WorkerThread::stop()
{
    std::deque<std::shared_ptr<Job>> unrun;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Because the queue is taken under the lock, the worker can start none of these jobs.
        unrun.swap(queue_);
    }
    wakeWorker_.notify_one();
    for (const auto &job : unrun)
        job->finish(std::make_exception_ptr(std::runtime_error("the work was stopped before it ran")));
    if (thread_.joinable())
        thread_.join();
}

bool WorkerThread::busy() const
{
    std::lock_guard lock(mutex_);
    return running_ || !queue_.empty();
}

void WorkerThread::loop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wakeWorker_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
        }
        std::exception_ptr failure;
        try {
            // What the work holds is let go here, before the job counts as run.
            std::function<void()> work = std::move(job->work_);
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // running_ is cleared before finish, so a waiter woken by finish sees busy() as false
            // unless more work is queued.
            running_ = false;
        }
        job->finish(std::move(failure));
    }
}

} // namespace qmr
