/*
 * Tests the message layer: a message posted to a MessageReceiver waits in Qt's event queue until
 * the loop turns, then reaches the handler its message map holds for that number, while
 * SendMessage calls the handler at once and returns what it returned. A payload travels with the
 * message and is let go after handling, or with a target deleted before handling; a worker's
 * payload is let go off both the worker and the thread that handles it. Registered names get one
 * number each, whatever thread or letter case asks.
 */
#include "platform/messages/Messages.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace zar;

namespace {

// Counts how many payload objects are alive, to prove posted copies are freed.
struct Tracked {
    // Shared by every test that uses Tracked: each ends with it back at 0, so the next may count
    // from there.
    static inline std::atomic<int> alive{0};
    QString text;
    explicit Tracked(QString t) : text(std::move(t)) { ++alive; }
    // A copy of the object itself counts as alive too, so any such copy while posting would show
    // in the counts.
    Tracked(const Tracked& o) : text(o.text) { ++alive; }
    ~Tracked() { --alive; }
};

}  // namespace

TEST(Messages, PostedMessageKeepsNumberAndParameters) {
    MessageReceiver receiver;
    std::vector<Message> got;
    receiver.messageMap().on(0x4097, [&](const Message& m) {
        // Only number and parameters are kept; the fourth field is left null, not taken from m.
        got.push_back({m.message, m.wParam, m.lParam, nullptr});
        return 0;
    });
    PostMessage(&receiver, 0x4097, 12, -3);
    // processEvents has not run yet, so the handler cannot have been called.
    EXPECT_TRUE(got.empty()) << "a posted message is queued, not delivered at once";
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 0x4097u);
    EXPECT_EQ(got[0].wParam, 12u);
    EXPECT_EQ(got[0].lParam, -3);
}

TEST(Messages, UnmappedMessageIsIgnored) {
    MessageReceiver receiver;
    int calls = 0;
    receiver.messageMap().on(0x40A1, [&](const Message&) { return ++calls; });
    // Only 0x40A1 has a handler; 0x40A2 is one number off and must reach none.
    PostMessage(&receiver, 0x40A2);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(Messages, SendMessageReturnsTheHandlersResult) {
    MessageReceiver receiver;
    receiver.messageMap().on(0x40B0,
                             [](const Message& m) { return static_cast<LRESULT>(m.wParam * 2); });
    // The handler doubles wParam: 21 * 2 gives the 42 returned.
    EXPECT_EQ(SendMessage(&receiver, 0x40B0, 21), 42);
}

TEST(Messages, PayloadIsAnOwnedCopyFreedAfterHandling) {
    {
        MessageReceiver receiver;
        QString seen;
        receiver.messageMap().on(0x40B2, [&](const Message& m) {
            if (const auto* t = m.payloadAs<std::shared_ptr<Tracked>>()) seen = (*t)->text;
            return 0;
        });
        {
            auto original = std::make_shared<Tracked>(QStringLiteral("run.0100.0100.2.out"));
            PostMessage(&receiver, 0x40B2, 0, 0, original);
        }
        EXPECT_EQ(Tracked::alive, 1) << "the message owns the payload while queued";
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, QStringLiteral("run.0100.0100.2.out"));
        // Handling dropped the last reference, so the object is gone.
        EXPECT_EQ(Tracked::alive, 0);
    }
}

TEST(Messages, PayloadOfAnUndeliveredMessageIsFreedWithTheTarget) {
    {
        auto* receiver = new MessageReceiver;
        PostMessage(receiver, 0x40B2, 0, 0, std::make_shared<Tracked>(QStringLiteral("x")));
        EXPECT_EQ(Tracked::alive, 1);
        delete receiver;  // Qt drops the events still queued for it
    }
    EXPECT_EQ(Tracked::alive, 0);
}

// Where a payload is let go, and the threads of the test.
struct FreedWhere {
    std::mutex lock;
    std::thread::id freedOn;
    bool freed = false;
};
struct PayloadFreedWhere {
    std::shared_ptr<FreedWhere> where;
    std::vector<QString> rows;  // a worker's batch: texts of its own heap
    ~PayloadFreedWhere() {
        // A moved-from object has a null where, so only the last holder records the thread it was
        // freed on.
        if (!where) return;
        std::lock_guard guard(where->lock);
        where->freedOn = std::this_thread::get_id();
        where->freed = true;
    }
    PayloadFreedWhere(std::shared_ptr<FreedWhere> w, int rows) : where(std::move(w)) {
        for (int i = 0; i < rows; ++i) this->rows.push_back(QStringLiteral("row %1").arg(i));
    }
    PayloadFreedWhere(PayloadFreedWhere&&) = default;
};

// What a worker posts is made in the worker's heap: the window's thread handles it but frees
// none of it, where it would wait on the worker's allocator; a message the window's thread posts
// itself is let go there at once.
TEST(Messages, AWorkersPayloadIsLetGoOffTheThreadThatHandlesIt) {
    MessageReceiver receiver;
    int handled = 0;
    receiver.messageMap().on(0x40B3, [&](const Message& m) {
        if (m.payloadAs<std::shared_ptr<PayloadFreedWhere>>()) ++handled;
        return 0;
    });
    const auto fromWorker = std::make_shared<FreedWhere>();
    // The worker stays until the end: a thread's number may serve another thread once it ends.
    std::promise<void> workerMayEnd;
    const std::shared_future<void> endAllowed = workerMayEnd.get_future().share();
    std::atomic<bool> posted{false};
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        PostMessage(&receiver, 0x40B3, 0, 0, std::make_shared<PayloadFreedWhere>(fromWorker, 1000));
        posted = true;
        // The worker blocks until the check is done, so its id cannot pass to another thread
        // before it is compared.
        endAllowed.wait();
    });
    const auto fromWindow = std::make_shared<FreedWhere>();
    PostMessage(&receiver, 0x40B3, 0, 0, std::make_shared<PayloadFreedWhere>(fromWindow, 10));
    // Waits for both messages handled and the worker's payload let go; the window's own payload
    // needs no wait, being let go as it is handled.
    const bool freed = zartest::WaitFor([&] {
        std::lock_guard guard(fromWorker->lock);
        return posted && handled == 2 && fromWorker->freed;
    });
    workerMayEnd.set_value();
    worker.join();
    ASSERT_TRUE(freed);
    {
        std::lock_guard guard(fromWorker->lock);
        // Neither the window's thread nor the worker that made it let it go.
        EXPECT_NE(fromWorker->freedOn, std::this_thread::get_id());
        EXPECT_NE(fromWorker->freedOn, workerId);
    }
    std::lock_guard guard(fromWindow->lock);
    EXPECT_TRUE(fromWindow->freed);
    // The window's own payload was let go on the thread that handled it.
    EXPECT_EQ(fromWindow->freedOn, std::this_thread::get_id());
}

// A message a worker made and no one handled (its target gone) is let go as well.
TEST(Messages, AWorkersUndeliveredMessageIsLetGoWithItsTarget) {
    auto* receiver = new MessageReceiver;
    const auto where = std::make_shared<FreedWhere>();
    std::thread worker([&] {
        PostMessage(receiver, 0x40B3, 0, 0, std::make_shared<PayloadFreedWhere>(where, 100));
    });
    // The worker has ended and no loop has turned, so the message is still queued when its target
    // goes.
    worker.join();
    delete receiver;
    // The payload is let go on another thread, so the test polls for it.
    ASSERT_TRUE(zartest::WaitFor([&] {
        std::lock_guard guard(where->lock);
        return where->freed;
    }));
    std::lock_guard guard(where->lock);
    EXPECT_NE(where->freedOn, std::this_thread::get_id());
}

TEST(Messages, PostingToNoTargetFails) {
    EXPECT_FALSE(PostMessage(nullptr, 0x4097));
}

TEST(Messages, WorkerThreadsPostToTheUiThreadInOrder) {
    MessageReceiver receiver;
    std::vector<int> order;
    Qt::HANDLE handledOn = nullptr;
    receiver.messageMap().on(0x40B1, [&](const Message& m) {
        order.push_back(static_cast<int>(m.wParam));
        handledOn = QThread::currentThreadId();
        return 0;
    });
    // Four workers post 500 each; wParam is t * 500 + i, so 1203 is worker 2's message 203, and v
    // / 500 gives the worker back.
    constexpr int kPerThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&receiver, t] {
            for (int i = 0; i < kPerThread; ++i)
                PostMessage(&receiver, 0x40B1, static_cast<WPARAM>(t * kPerThread + i), 0,
                            QStringLiteral("progress %1").arg(i));
        });
    }
    for (auto& w : workers) w.join();
    // Every post is done before this, so one turn of the loop is expected to hand over all 2000.
    QCoreApplication::processEvents();
    ASSERT_EQ(order.size(), 4u * kPerThread);
    EXPECT_EQ(handledOn, QThread::currentThreadId());
    // Each worker's messages arrive in the order it posted them.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : order) {
            if (v / kPerThread != t) continue;
            // Order is checked only within one worker; how the four interleave is free.
            EXPECT_GT(v, last);
            last = v;
        }
    }
}

TEST(Messages, RegisteredMessagesHaveOneStableNumberPerName) {
    const unsigned a = RegisterWindowMessage(QStringLiteral("ZV_SORVEX_PROGRESS"));
    const unsigned b = RegisterWindowMessage(QStringLiteral("WM_DATABASE_SIZE"));
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("ZV_SORVEX_PROGRESS")), a);
    // The lowercase name gets the same number, so names are matched regardless of case.
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("zv_sorvex_progress")), a);
    EXPECT_EQ(RegisteredMessageName(b), QStringLiteral("WM_DATABASE_SIZE"));
    // An empty name gets 0, which is no registered number.
    EXPECT_EQ(RegisterWindowMessage(QString()), 0u);
}

TEST(Messages, RegisteringFromManyThreadsAgreesOnTheNumber) {
    std::vector<unsigned> numbers(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&numbers, i] {
            numbers[i] = RegisterWindowMessage(QStringLiteral("ZV_MASSMAP_PROGRESS"));
        });
    for (auto& t : threads) t.join();
    // Eight threads registering one name at once must all get the number of whichever registered
    // first.
    for (unsigned n : numbers) EXPECT_EQ(n, numbers[0]);
}
