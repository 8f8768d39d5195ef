/*
 * Checks how XTThread hands blocks to the main run loop and to a background queue, at once or
 * after a delay. Delays are given in milliseconds and follow the test clock, so a delayed block
 * waits for advance. Background blocks run on another thread, so the tests drain the queue before
 * reading what those blocks wrote.
 */
#include "CoreLib/XTThread.h"

#include "kit/testing/Fixture.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using namespace pellak;

class XTThreadTest : public kit::testing::Test {
protected:
    // Waits until everything given to the background queue so far has run.
    static void drainBackground() {
        // Blocks on this queue run one at a time in order, so a synchronous empty block returns
        // only after the earlier ones. It reaches the current queue, not one kept from a dropped
        // instance.
        XTThread::backQueue()->sync([] {});
    }
};

TEST_F(XTThreadTest, ForegroundBlocksRunOnTheMainLoopsNextTurn) {
    EXPECT_EQ(&XTThread::foreQueue(), &kit::RunLoop::main());
    bool ran = false;
    bool onMain = false;
    XTThread::enqueueForeground([&] {
        ran = true;
        onMain = kit::dispatch::isMainThread();
    });
    // The block must not run inside the enqueue call, even though the caller is already on the
    // main thread.
    EXPECT_FALSE(ran);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onMain);
}

TEST_F(XTThreadTest, DelayedForegroundBlocksWaitForTheClock) {
    std::vector<int> order;
    // Queued first but due last, so the order shows that the delay decides and not the order of
    // the calls.
    XTThread::enqueueForegroundWithDelay(1500, [&] { order.push_back(1500); });
    XTThread::enqueueForegroundWithDelay(0, [&] { order.push_back(0); });
    kit::testing::runUntilIdle();
    EXPECT_EQ(order, std::vector<int>({0}));
    // One millisecond short of 1500, so the block must still be waiting; the next step of 0.001
    // makes it due.
    kit::testing::advance(1.499);
    EXPECT_EQ(order, std::vector<int>({0}));
    kit::testing::advance(0.001);
    EXPECT_EQ(order, std::vector<int>({0, 1500}));
}

TEST_F(XTThreadTest, BackgroundBlocksRunInOrderOneAtATimeOffTheMainThread) {
    // Guards the vector even if the queue were to overlap blocks, so such a failure shows up in
    // the flag and not as a data race in the test.
    std::mutex lock;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> onMain{false};
    for (int i = 0; i < 50; ++i) {
        // The index is captured by value because the loop variable changes before the block runs.
        // The rest is captured by reference and stays alive until the drain below.
        XTThread::enqueueBackground([&, i] {
            // fetch_add returns the count before adding, so anything but 0 means another block is
            // still between its add and its subtract.
            if (running.fetch_add(1) != 0) {
                overlapped = true;
            }
            if (kit::dispatch::isMainThread()) {
                onMain = true;
            }
            {
                std::lock_guard guard(lock);
                order.push_back(i);
            }
            running.fetch_sub(1);
        });
    }
    drainBackground();
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(XTThread::backQueue()->label(), "com.XT.TaskQueue");
}

TEST_F(XTThreadTest, DelayedBackgroundBlocksWaitForTheClock) {
    std::atomic<bool> ran{false};
    XTThread::enqueueBackgroundWithDelay(200, [&] { ran = true; });
    kit::testing::runUntilIdle();
    // Drained before the check, so a block that was queued too early would have run by now and be
    // caught.
    drainBackground();
    EXPECT_FALSE(ran);
    kit::testing::advance(0.2);
    // Advancing the clock only makes the block due on the background queue; the drain waits until
    // it has run.
    drainBackground();
    EXPECT_TRUE(ran);
}

TEST_F(XTThreadTest, DroppingTheInstanceGivesANewQueueAndKeepsGivenWork) {
    auto instance = XTThread::sharedInstance();
    EXPECT_EQ(XTThread::sharedInstance(), instance);
    auto oldQueue = XTThread::backQueue();

    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) {
        XTThread::enqueueBackground([&] { done.fetch_add(1); });
    }
    std::atomic<bool> delayedRan{false};
    XTThread::enqueueBackgroundWithDelay(100, [&] { delayedRan = true; });
    // Gives up the test's own reference first, so that it does not keep the instance alive past
    // distroyInstance.
    instance.reset();
    XTThread::distroyInstance();

    auto fresh = XTThread::sharedInstance();
    EXPECT_NE(XTThread::backQueue(), oldQueue);
    // Waits on the old queue directly, because drainBackground would now wait on the new one and
    // prove nothing about these five blocks.
    oldQueue->sync([] {});
    EXPECT_EQ(done.load(), 5);

    // A delayed block still reaches the queue it was given to.
    kit::testing::advance(0.1);
    oldQueue->sync([] {});
    EXPECT_TRUE(delayedRan);
}

TEST_F(XTThreadTest, EmptyBlocksAreIgnored) {
    XTThread::enqueueForeground({});
    XTThread::enqueueBackground({});
    XTThread::enqueueForegroundWithDelay(10, {});
    XTThread::enqueueBackgroundWithDelay(10, {});
    // One second is well past both 10 ms delays. Nothing is compared; the test passes if no empty
    // block gets called.
    kit::testing::advance(1);
    drainBackground();
}

} // namespace
