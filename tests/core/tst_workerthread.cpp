/*
 * Checks WorkerThread: post queues a callable and hands back a shared Job handle, and jobs run one
 * at a time in posting order on a thread other than the caller's. An exception from a job is kept
 * in its Job and surfaces only through rethrowFailure, and later jobs still run. stop lets the
 * running job finish, ends queued jobs unrun with a failure, and the worker accepts posts again
 * afterwards.
 */
#include "core/WorkerThread.h"

#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qmr;

class TestWorkerThread : public QObject {
    Q_OBJECT
private slots:
    void runsInOrderOffTheCallingThread();
    void failureIsThrownWhereItIsAwaited();
    void stopEndsTheQueueAndJoins();
    void wakeComesOnceTheJobHasRun();
};

void TestWorkerThread::runsInOrderOffTheCallingThread()
{
    WorkerThread worker;
    std::vector<int> order;
    std::thread::id ranOn;
    std::vector<std::shared_ptr<WorkerThread::Job>> jobs;
    for (int i = 0; i < 5; ++i)
        jobs.push_back(worker.post([&, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        }));
    QVERIFY(jobs.back()->waitFor(-1));
    for (const auto &job : jobs) {
        QVERIFY(job->finished());
        job->rethrowFailure();
    }
    QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
    QVERIFY(ranOn != std::this_thread::get_id());
    QVERIFY(!worker.busy());
}

void TestWorkerThread::failureIsThrownWhereItIsAwaited()
{
    WorkerThread worker;
    auto failing = worker.post([] { throw std::runtime_error("login refused"); });
    auto after = worker.post([] {});
    QVERIFY(after->waitFor(-1));
    QVERIFY(failing->finished());
    try {
        failing->rethrowFailure();
        QFAIL("no failure");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QByteArray(e.what()), QByteArray("login refused"));
    }
    after->rethrowFailure(); // the worker goes on after a failure
}

void TestWorkerThread::stopEndsTheQueueAndJoins()
{
    WorkerThread worker;
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    auto running = worker.post([&] {
        started = true;
        while (!release)
            std::this_thread::yield();
    });
    auto queued = worker.post([] {});
    while (!started)
        std::this_thread::yield();
    // stop runs on its own thread because it waits for the running job, which spins until release
    // is set below; calling it here would never return.
    std::thread stopper([&] { worker.stop(); });
    // The queued job is ended unrun; the running one is let finish.
    QVERIFY(queued->waitFor(-1));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, queued->rethrowFailure());
    QVERIFY(!running->finished());
    release = true;
    stopper.join();
    QVERIFY(running->finished());
    running->rethrowFailure();
    // A stopped worker takes work again.
    QVERIFY(worker.post([] {})->waitFor(-1));
}

void TestWorkerThread::wakeComesOnceTheJobHasRun()
{
    WorkerThread worker;
    std::atomic<bool> release{false};
    auto job = worker.post([&] {
        while (!release)
            std::this_thread::yield();
    });
    std::atomic<int> wakes{0};
    // Registering on an unfinished job returns true and the callback runs once. On a finished job
    // it returns false and nothing is called.
    QVERIFY(job->wakeWhenFinished([&] { ++wakes; }));
    release = true;
    QVERIFY(job->waitFor(-1));
    worker.stop(); // the wake is called before the worker takes its next job
    QCOMPARE(wakes.load(), 1);
    QVERIFY(!job->wakeWhenFinished([&] { ++wakes; }));
    QCOMPARE(wakes.load(), 1);
}

QTEST_GUILESS_MAIN(TestWorkerThread)
#include "tst_workerthread.moc"
