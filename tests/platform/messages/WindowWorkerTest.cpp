// Long work behind a window: reports reach the window as the latest values, one message at a
// time; the end comes after everything the work posted; ending the window never waits for a
// worker unless asked, and a worker let go posts to no one.

#include "platform/messages/WindowWorker.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zar;

namespace {

// Processes events until `done` holds; false after the longest wait for work.
bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(zartest::kWorkWaitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Records the messages posted to it.
struct Recorder : MessageReceiver {
    std::vector<unsigned> messages;
    explicit Recorder(std::initializer_list<unsigned> numbers) {
        for (unsigned n : numbers)
            messageMap().on(n, [this](const Message& m) {
                messages.push_back(m.message);
                return 0;
            });
    }
};

// A work held at a gate until the test opens it.
struct Gate {
    std::atomic<bool> open{false};
    void Wait() const {
        while (!open.load()) std::this_thread::yield();
    }
};

TEST(WindowWorkerTest, ReportsArriveAsTheLatestValuesInOneMessage) {
    CWindowWorker worker;
    std::vector<int> progress;
    QStringList status;
    int ended = 0;
    QObject::connect(&worker, &CWindowWorker::progressChanged,
                     [&](int p) { progress.push_back(p); });
    QObject::connect(&worker, &CWindowWorker::statusChanged,
                     [&](const QString& s) { status.append(s); });
    QObject::connect(&worker, &CWindowWorker::ended, [&] {
        ++ended;
        EXPECT_TRUE(worker.HasEnded());
    });
    worker.Start([](WorkerTask& task) {
        for (int i = 0; i <= 100000; ++i) {
            task.SetProgress(i / 1000);
            if (i % 100 == 0) task.SetStatus(QStringLiteral("file %1").arg(i));
        }
    });
    // The window reads nothing while the work runs: a hundred thousand reports wait as one.
    QDeadlineTimer deadline(zartest::kWorkWaitMs);
    while (!worker.HasReturned() && !deadline.hasExpired()) std::this_thread::yield();
    ASSERT_TRUE(worker.HasReturned());
    EXPECT_FALSE(worker.HasEnded()) << "the end is the window's to handle";
    ASSERT_TRUE(WaitFor([&] { return ended > 0; }));
    EXPECT_EQ(progress, std::vector<int>{100});
    EXPECT_EQ(status, QStringList{QStringLiteral("file 100000")});
    EXPECT_EQ(ended, 1);
}

TEST(WindowWorkerTest, TheEndComesAfterWhatTheWorkPosted) {
    Recorder owner{WM_USER + 8};
    CWindowWorker worker;
    std::vector<unsigned> seen;
    worker.Messages().on(WM_USER + 7, [&](const Message& m) {
        seen.push_back(static_cast<unsigned>(m.wParam));
        return 0;
    });
    QObject::connect(&worker, &CWindowWorker::ended, [&] { seen.push_back(0); });
    worker.Start([&owner](WorkerTask& task) {
        task.Post(WM_USER + 7, 1);
        task.PostTo(&owner, WM_USER + 8);
        task.Post(WM_USER + 7, 2);
    });
    ASSERT_TRUE(WaitFor([&] { return worker.HasEnded(); }));
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0}));
    EXPECT_EQ(owner.messages, std::vector<unsigned>{WM_USER + 8});
}

TEST(WindowWorkerTest, AWorkThatThrowsStillEnds) {
    CWindowWorker worker;
    worker.Start([](WorkerTask&) { throw std::runtime_error("broken input"); });
    EXPECT_TRUE(WaitFor([&] { return worker.HasEnded(); }));
}

TEST(WindowWorkerTest, CancelReachesTheWork) {
    CWindowWorker worker;
    std::atomic<bool> sawCancel{false};
    worker.Start([&sawCancel](WorkerTask& task) {
        while (!task.Cancelled()) std::this_thread::yield();
        sawCancel = task.CancelFlag().load();
    });
    EXPECT_FALSE(worker.IsCancelled());
    worker.Cancel();
    EXPECT_TRUE(worker.IsCancelled());
    ASSERT_TRUE(WaitFor([&] { return worker.HasEnded(); }));
    EXPECT_TRUE(sawCancel);
}

// A worker stuck in the system (a file that never answers) is let go at once: the window that
// goes does not wait for it, and the worker, once free, posts to no one.
TEST(WindowWorkerTest, ReleasingNeverWaitsForAStuckWorkerUnlessAsked) {
    Recorder owner{WM_USER + 9};
    auto gate = std::make_shared<Gate>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto worker = std::make_unique<CWindowWorker>();
    worker->Start([gate, finished, &owner](WorkerTask& task) {
        gate->Wait();
        task.PostTo(&owner, WM_USER + 9);
        task.SetProgress(50);
        finished->store(true);
    });
    EXPECT_FALSE(worker->Release(0, QStringLiteral("A test's work"))) << "left behind at once";
    EXPECT_TRUE(worker->IsCancelled());
    worker.reset();
    gate->open = true;
    QDeadlineTimer deadline(zartest::kWorkWaitMs);
    while (!finished->load() && !deadline.hasExpired()) std::this_thread::yield();
    EXPECT_TRUE(finished->load()) << "it ends on its own, with its task alive";
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.messages.empty()) << "its window gone, it posts to no one";

    // Asked to, the window waits a while: a worker that returns meanwhile is joined.
    CWindowWorker waited;
    auto slow = std::make_shared<Gate>();
    waited.Start([slow](WorkerTask&) { slow->Wait(); });
    std::thread opener([slow] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        slow->open = true;
    });
    EXPECT_TRUE(waited.Release(zartest::kWorkWaitMs, QStringLiteral("A test's work")));
    opener.join();
}

// A worker runs one work at a time and the next once that has returned; each work ends with
// its own signal, and the end of one that a newer work replaced is not signalled.
TEST(WindowWorkerTest, RunsOneWorkAtATimeAndAgainOnceItReturned) {
    CWindowWorker worker;
    int ended = 0;
    QObject::connect(&worker, &CWindowWorker::ended, [&] { ++ended; });
    auto gate = std::make_shared<Gate>();
    std::atomic<int> ran{0};
    ASSERT_TRUE(worker.Start([gate, &ran](WorkerTask&) {
        gate->Wait();
        ++ran;
    }));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.Start([&ran](WorkerTask&) { ran += 10; })) << "refused while running";
    worker.Cancel();
    gate->open = true;
    worker.Wait();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(ran.load(), 1);

    // Its end is still queued when the next work starts: only the next one's is signalled.
    ASSERT_TRUE(worker.Start([&ran](WorkerTask& task) { ran += task.Cancelled() ? 100 : 10; }));
    EXPECT_FALSE(worker.IsCancelled()) << "a cancel ends with its work";
    ASSERT_TRUE(WaitFor([&] { return worker.HasEnded(); }));
    zartest::FlushPostedEvents();
    EXPECT_EQ(ran.load(), 11);
    EXPECT_EQ(ended, 1);

    ASSERT_TRUE(worker.Start([&ran](WorkerTask&) { ++ran; }));
    EXPECT_FALSE(worker.HasEnded());
    ASSERT_TRUE(WaitFor([&] { return worker.HasEnded(); }));
    EXPECT_EQ(ended, 2);

    // Released, it runs nothing more.
    EXPECT_TRUE(worker.Release());
    EXPECT_FALSE(worker.Start([&ran](WorkerTask&) { ++ran; }));
    EXPECT_EQ(ran.load(), 12);
}

// A work that has only its result left to post frees the worker: the result's handler may start
// the next work, which waits for the first to return.
TEST(WindowWorkerTest, AWorkDoneLeavesTheWorkerFreeForTheNext) {
    CWindowWorker worker;
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> done{false};
    ASSERT_TRUE(worker.Start([gate, &done](WorkerTask& task) {
        task.Done();
        done = true;
        gate->Wait();
    }));
    QDeadlineTimer deadline(zartest::kWorkWaitMs);
    while (!done.load() && !deadline.hasExpired()) std::this_thread::yield();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(worker.HasReturned());
    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate->open = true;
    });
    std::atomic<int> second{0};
    EXPECT_TRUE(worker.Start([&second](WorkerTask&) { ++second; }));
    opener.join();
    ASSERT_TRUE(WaitFor([&] { return worker.HasEnded(); }));
    EXPECT_EQ(second.load(), 1);
}

TEST(WindowWorkerTest, AWindowWithoutAWorkerEndsAtOnce) {
    CWindowWorker worker;
    EXPECT_FALSE(worker.IsStarted());
    EXPECT_TRUE(worker.Release(zartest::kWorkWaitMs));
    EXPECT_TRUE(worker.IsCancelled());
}

}  // namespace
