#pragma once
// Work off the calling thread, one idiom for the whole program: a worker
// thread that runs the work posted to it one job after another, in order, and
// hands each job's end (done, or the failure it threw) back to whoever waits
// for it. The thread starts with the first job and is stopped and joined when
// its owner ends it, so it never outlives the object that owns it.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qmr {

class WorkerThread {
public:
    // One posted piece of work, shared by the worker and whoever posted it.
    class Job {
    public:
        bool finished() const;
        // Blocks the calling thread until the job has run or `ms` have passed
        // (no limit when negative); true when it has run.
        bool waitFor(int ms) const;
        // Arranges for `wake` to be called on the worker once the job has run
        // (it must only post or signal); false, and no call, when it has run already.
        bool wakeWhenFinished(std::function<void()> wake);
        // Throws, on the calling thread, what the work threw; nothing when it ran through.
        void rethrowFailure() const;

    private:
        friend class WorkerThread;
        void finish(std::exception_ptr failure);
        std::function<void()> work_;
        mutable std::mutex mutex_;
        mutable std::condition_variable done_;
        bool finished_ = false;
        std::exception_ptr failure_;
        std::function<void()> wake_;
    };

    WorkerThread() = default;
    ~WorkerThread(); // stop()
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Queues `work`; it runs after every job posted before it.
    std::shared_ptr<Job> post(std::function<void()> work);

    // Lets the running job end, finishes the queued ones unrun (their failure
    // says so) and joins the thread. Posting afterwards starts a new thread.
    void stop();

    // True while a job runs or waits to run.
    bool busy() const;

private:
    void loop();
    mutable std::mutex mutex_;
    std::condition_variable wakeWorker_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool running_ = false; // a job is being run
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qmr
