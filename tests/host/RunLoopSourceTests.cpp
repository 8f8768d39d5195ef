#include "kit/host/RunLoopSource.h"

#include "kit/foundation/RunLoop.h"
#include "kit/testing/Fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using kit::RunLoop;

class HostRunLoopSourceTest : public kit::testing::Test {
protected:
    GMainContext* context = g_main_context_default();

    // One iteration of the context without blocking; answers the timeout the context would have
    // slept for (-1: until woken).
    int iterateOnce() {
        g_main_context_acquire(context);
        gint priority = 0;
        g_main_context_prepare(context, &priority);
        GPollFD fds[16];
        gint timeout = 0;
        gint n = g_main_context_query(context, priority, &timeout, fds, 16);
        g_main_context_check(context, priority, fds, n);
        g_main_context_dispatch(context);
        g_main_context_release(context);
        return timeout;
    }
};

TEST_F(HostRunLoopSourceTest, TurnsRunWhenWorkIsDueAndTheContextSleepsUntilTheNextTimer) {
    int turns = 0;
    std::vector<std::string> ran;
    kit::host::RunLoopSource source([&] { ++turns; });

    // Nothing to do: the context may sleep until woken.
    EXPECT_EQ(iterateOnce(), -1);
    EXPECT_EQ(turns, 0);

    RunLoop::main().post([&] { ran.push_back("posted"); });
    EXPECT_TRUE(g_main_context_iteration(context, FALSE));
    EXPECT_EQ(ran, std::vector<std::string>{"posted"});
    EXPECT_EQ(turns, 1);

    // A timer: the context sleeps exactly until it is due (rounded up to the millisecond).
    RunLoop::main().postAfter(1.5, [&] { ran.push_back("timer"); });
    EXPECT_EQ(iterateOnce(), 1500);
    clock().advance(1.4996);
    EXPECT_EQ(iterateOnce(), 1);
    EXPECT_EQ(ran.size(), 1u);
    clock().advance(0.0004);
    EXPECT_TRUE(g_main_context_iteration(context, FALSE));
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "timer"}));
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(iterateOnce(), -1);
}

// Set while the context is about to block in poll.
std::mutex gPollMutex;
std::condition_variable gPollChanged;
bool gPolling = false;

gint signallingPoll(GPollFD* fds, guint count, gint timeout) {
    {
        std::lock_guard lock(gPollMutex);
        gPolling = true;
    }
    gPollChanged.notify_all();
    return g_poll(fds, count, timeout);
}

TEST_F(HostRunLoopSourceTest, WorkPostedFromAnotherThreadWakesTheSleepingContext) {
    kit::host::RunLoopSource source([] {});
    bool ran = false;
    std::atomic<bool> onMainThread{false};
    bool watchdog = false;
    // Bounds the wait: without the wake-up the context would sleep until this fires.
    guint bound = g_timeout_add_seconds(
        20,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &watchdog);
    gPolling = false;
    g_main_context_set_poll_func(context, signallingPoll);
    std::thread worker([&] {
        std::unique_lock lock(gPollMutex);
        gPollChanged.wait(lock, [] { return gPolling; });
        RunLoop::main().post([&] {
            ran = true;
            onMainThread = RunLoop::main().isLoopThread();
        });
    });
    while (!ran && !watchdog) {
        g_main_context_iteration(context, TRUE);
    }
    worker.join();
    g_main_context_set_poll_func(context, nullptr);
    if (!watchdog) {
        g_source_remove(bound);
    }
    EXPECT_FALSE(watchdog) << "the context was not woken";
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onMainThread);
}

TEST_F(HostRunLoopSourceTest, AfterTheSourceGoesTheContextLeavesTheLoopAlone) {
    bool ran = false;
    {
        kit::host::RunLoopSource source([] {});
    }
    RunLoop::main().post([&] { ran = true; });
    g_main_context_iteration(context, FALSE);
    EXPECT_FALSE(ran);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(ran);
}

} // namespace
