#include "kit/host/RunLoopSource.h"

#include "kit/foundation/RunLoop.h"
#include "kit/testing/Fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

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

// A callback that waits for the browser engine on the shared context holds the app's sources: a
// timer that comes due, posted work and a ready socket wait until the last hold is released, and
// the waiting context neither runs them nor spins on the socket.
TEST_F(HostRunLoopSourceTest, WhileTheAppsSourcesAreHeldNoTimerWorkOrSocketOfTheAppRuns) {
    std::vector<std::string> ran;
    int released = 0;
    kit::host::setAppSourcesReleasedHandler([&] { ++released; });
    kit::host::RunLoopSource source([] {});
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    RunLoop::main().watch(pipeEnds[0], RunLoop::kReadable, [&](unsigned) {
        char byte;
        (void)!read(pipeEnds[0], &byte, 1);
        ran.push_back("socket");
    });
    RunLoop::main().postAfter(1, [&] { ran.push_back("timer"); });

    kit::host::holdAppSources();
    kit::host::holdAppSources();
    clock().advance(1);
    RunLoop::main().post([&] { ran.push_back("posted"); });
    ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
    // Nothing of the app is ready: an iteration dispatches nothing and would sleep until woken.
    EXPECT_FALSE(g_main_context_iteration(context, FALSE));
    EXPECT_EQ(iterateOnce(), -1);
    EXPECT_TRUE(ran.empty());

    kit::host::releaseAppSources();
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(g_main_context_iteration(context, FALSE));
    EXPECT_TRUE(ran.empty());

    kit::host::releaseAppSources();
    EXPECT_EQ(released, 1);
    for (int i = 0; i < 4 && ran.size() < 3; ++i) {
        g_main_context_iteration(context, FALSE);
    }
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "socket", "timer"}));
    // A release without a hold changes nothing.
    kit::host::releaseAppSources();
    EXPECT_FALSE(kit::host::appSourcesHeld());
    EXPECT_EQ(released, 1);
    kit::host::setAppSourcesReleasedHandler(nullptr);
    RunLoop::main().unwatch(pipeEnds[0]);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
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
