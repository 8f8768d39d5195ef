/*
 * Checks where and when blocks run on the main loop, on worker threads and on serial queues.
 * Main-loop blocks wait until the test turns the loop, and delays follow the fixture's clock,
 * which the test moves with advance. Work on other threads is waited for with runUntil, an empty
 * sync, a join or the queue's destructor before its results are read. That wait also keeps the
 * locals captured by reference alive for long enough.
 */
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using kit::SerialQueue;
namespace dispatch = kit::dispatch;
using kit::testing::advance;
using kit::testing::runUntil;
using kit::testing::runUntilIdle;

class DispatchTest : public kit::testing::Test {};

TEST_F(DispatchTest, MainRunsOnTheNextTurnNeverAtOnce) {
    bool ran = false;
    dispatch::main([&] { ran = true; });
    EXPECT_FALSE(ran);
    runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(DispatchTest, AfterWaitsForTheClock) {
    std::vector<int> order;
    dispatch::after(1.5, [&] { order.push_back(1500); });
    // Queued second but due at once, this block runs without the clock moving and so comes first.
    dispatch::after(0, [&] { order.push_back(0); });
    runUntilIdle();
    EXPECT_EQ(order, std::vector<int>{0});
    advance(1.4);
    EXPECT_EQ(order, std::vector<int>{0});
    advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{0, 1500}));
}

TEST_F(DispatchTest, GlobalWorkRunsElsewhereAndHandsBackWithMain) {
    constexpr int kBlocks = 50;
    std::atomic<int> onMainThread{0};
    std::vector<int> results; // touched on the main thread only
    for (int i = 0; i < kBlocks; ++i) {
        dispatch::global([&, i] {
            if (dispatch::isMainThread()) {
                ++onMainThread;
            }
            int square = i * i;
            // The square is copied because the worker's block, and its local, may be gone when the
            // main loop gets to this one.
            dispatch::main([&, square] {
                EXPECT_TRUE(dispatch::isMainThread());
                results.push_back(square);
            });
        });
    }
    // Results arrive through the main loop, so this thread has to keep turning it; simply blocking
    // here would leave the list empty.
    ASSERT_TRUE(runUntil([&] { return results.size() == kBlocks; }, 10));
    EXPECT_EQ(onMainThread, 0);
    long sum = 0;
    for (int r : results) {
        sum += r;
    }
    EXPECT_EQ(sum, 40425); // 0² + 1² + ... + 49²
}

TEST_F(DispatchTest, ASerialQueueRunsItsBlocksOneAtATimeInOrder) {
    SerialQueue queue("com.XT.TaskQueue");
    EXPECT_EQ(queue.label(), "com.XT.TaskQueue");
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> offMain{true};
    std::vector<int> order; // written by the queue's blocks only
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // The count passes 1 only if another block is between its increment and its decrement,
            // which is an overlap.
            if (++inside > 1) {
                overlapped = true;
            }
            if (dispatch::isMainThread() || !queue.isCurrent()) {
                offMain = false;
            }
            order.push_back(i);
            --inside;
        });
    }
    queue.sync([] {}); // everything before it has run
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(offMain);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_FALSE(queue.isCurrent());
}

TEST_F(DispatchTest, SyncFromTheQueueItselfRunsAtOnce) {
    SerialQueue queue("nested");
    std::vector<int> order;
    queue.sync([&] {
        order.push_back(1);
        // Queueing this block and waiting for it would hang, as the queue is busy with the outer
        // block. It runs in place, so 2 lands between 1 and 3.
        queue.sync([&] { order.push_back(2); });
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DispatchTest, DelayedSerialWorkWaitsForTheClockThenRunsOnTheQueue) {
    SerialQueue queue("delayed");
    std::atomic<bool> ran{false};
    std::atomic<bool> onQueue{false};
    queue.after(1.5, [&] {
        // This is set before ran, because the test reads it as soon as it sees ran become true.
        onQueue = queue.isCurrent();
        ran = true;
    });
    advance(1.4);
    // The empty sync lets the queue finish whatever it holds, so a false below means the block was
    // not yet due and not merely slow.
    queue.sync([] {});
    EXPECT_FALSE(ran);
    advance(0.1);
    ASSERT_TRUE(runUntil([&] { return ran.load(); }, 10));
    EXPECT_TRUE(onQueue);
}

TEST_F(DispatchTest, DelayedWorkForAQueueThatIsGoneIsDropped) {
    // The flag is shared and captured by value, so the block owns what it would write to however
    // long it is kept.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    {
        SerialQueue queue("short-lived");
        queue.after(1, [ran] { *ran = true; });
    }
    advance(2);
    EXPECT_FALSE(*ran);
}

TEST_F(DispatchTest, DroppingAQueueLetsItsQueuedBlocksFinish) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("draining");
        for (int i = 0; i < 20; ++i) {
            queue.async([&] { ++ran; });
        }
    }
    // Nothing waits between the closing brace and this line, so the destructor itself must have
    // let all 20 blocks finish.
    EXPECT_EQ(ran, 20);
}

TEST_F(DispatchTest, AQueueMayBeDroppedFromItsOwnBlock) {
    auto queue = std::make_shared<SerialQueue>("self-dropping");
    std::atomic<bool> done{false};
    // The plain pointer is taken first because the capture below moves the shared pointer out of
    // the local variable.
    auto* raw = queue.get();
    raw->async([&, queue = std::move(queue)]() mutable {
        queue.reset(); // the last owner lets go inside the queue's own block
        // Reaching this line shows that destroying the queue on its own thread returns instead of
        // waiting for itself.
        done = true;
    });
    EXPECT_TRUE(runUntil([&] { return done.load(); }, 10));
}

TEST_F(DispatchTest, OnceRunsASingleTimeAcrossThreads) {
    dispatch::OnceFlag flag;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] { dispatch::once(flag, [&] { ++runs; }); });
    }
    for (auto& t : threads) {
        t.join();
    }
    // A call made after the threads have ended still finds the flag used up.
    dispatch::once(flag, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST_F(DispatchTest, OnlyTheLoopsThreadIsMain) {
    EXPECT_TRUE(dispatch::isMainThread());
    std::atomic<bool> worker{true};
    // The flag starts true, so a false after the join can only have come from the thread.
    std::thread([&] { worker = dispatch::isMainThread(); }).join();
    EXPECT_FALSE(worker);
}

} // namespace
