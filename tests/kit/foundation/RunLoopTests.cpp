/*
 * Drives the process-wide main loop through its public calls and checks what its callbacks did, in
 * what order and when. A test queues tasks, sets timers, adds observers or watches descriptors,
 * then lets the loop go with runUntilIdle, advance, runUntil or run, and compares `log` or local
 * counters. Delays are measured on the fixture's clock, so advance(5) plays five seconds of
 * schedule. Callbacks capture locals by reference while the loop outlives each test, so
 * self-repeating tasks, observers and watches have to be dropped before those locals go.
 */
#include "kit/foundation/RunLoop.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using kit::Date;
using kit::RunLoop;
using kit::testing::kFixtureNow;

class RunLoopTest : public kit::testing::Test {
protected:
    // The same loop object for each test, unlike `log`, which is new with each fixture object.
    // What one test leaves registered here can reach the next.
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> log;

    // Seconds since the fixture's start, for logging when things ran.
    static double elapsed() { return Date::now().timeIntervalSince1970() - kFixtureNow; }
};

TEST_F(RunLoopTest, PostedTasksRunInOrderOnlyWhenTheLoopRuns) {
    loop.post([&] {
        log.push_back("a");
        loop.post([&] { log.push_back("c"); });
    });
    loop.post([&] { log.push_back("b"); });
    // post() only queues: the task is not called from inside it, even on the loop's own thread.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(kit::testing::runUntilIdle());
    // Work posted by a task waits for the next turn, behind what was already queued.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RunLoopTest, EndOfTurnObserversRunAfterEachTurnsTasks) {
    auto id = loop.addEndOfTurnObserver([&] { log.push_back("layout"); });
    loop.post([&] {
        log.push_back("task");
        loop.post([&] { log.push_back("next turn"); });
    });
    // One drain covers two turns here. The first runs "task" and then the observer; the post made
    // by "task" calls for a second turn, which ends with the observer again.
    kit::testing::runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"task", "layout", "next turn", "layout"}));

    // Even a turn with nothing to do ends with the observers.
    log.clear();
    kit::testing::runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"layout"}));

    // The observer holds a reference to this fixture's log, so it must be gone before the test
    // ends.
    loop.removeEndOfTurnObserver(id);
    log.clear();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(log.empty());
}

TEST_F(RunLoopTest, AnObserverThatPostsWorkGetsAnotherTurn) {
    int passes = 0;
    auto id = loop.addEndOfTurnObserver([&] {
        // The bound is what lets the loop become idle: passes 1 and 2 each post an empty task,
        // pass 3 fails `3 < 3` and posts nothing, so no fourth turn follows.
        if (++passes < 3) {
            loop.post([] {});
        }
    });
    kit::testing::runUntilIdle();
    EXPECT_EQ(passes, 3);
    loop.removeEndOfTurnObserver(id);
}

TEST_F(RunLoopTest, RunUntilIdleGivesUpOnATaskThatRepostsItselfForever) {
    std::size_t runs = 0;
    // The function refers to itself by reference, so each queued copy still needs the local
    // `again` and `runs` to be alive when it runs.
    std::function<void()> again = [&] {
        ++runs;
        loop.post(again);
    };
    loop.post(again);
    EXPECT_FALSE(kit::testing::runUntilIdle());
    // The limit counts tasks run, not turns queued ahead: the drain stops after exactly this many,
    // with one more copy still waiting.
    EXPECT_EQ(runs, RunLoop::kIdleTaskLimit);
    RunLoop::resetMain(); // drop the pending copy before `again` goes away
}

TEST_F(RunLoopTest, DelayedTasksRunAtTheirTimesInTimeOrder) {
    std::vector<std::pair<std::string, double>> ran;
    // The inner lambda copies `name`, because the parameter is gone by the time the task runs;
    // `ran` outlives the tasks and is held by reference.
    auto record = [&](std::string name) { return [&, name] { ran.emplace_back(name, elapsed()); }; };
    loop.postAfter(3, record("three"));
    loop.postAfter(1, record("one"));
    loop.postAfter(2, record("two"));
    loop.postAfter(2, record("two again")); // same time: in the order scheduled
    loop.postAfter(7, record("seven"));

    // Draining does not move the clock, so none of the five timers is due yet.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(ran.empty());
    kit::testing::advance(5);
    // Each task saw its own due time, not 5: advance stops the clock at each timer on the way and
    // only then goes on to the end of the span.
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, double>>{
                       {"one", 1}, {"two", 2}, {"two again", 2}, {"three", 3}}));
    EXPECT_EQ(elapsed(), 5);

    // 5 + 2 lands exactly on the last timer, and a task due at the very end of the span still
    // runs.
    kit::testing::advance(2);
    ASSERT_EQ(ran.size(), 5u);
    EXPECT_EQ(ran.back(), (std::pair<std::string, double>{"seven", 7}));
}

TEST_F(RunLoopTest, AdvanceRunsWorkScheduledOnTheWay) {
    std::vector<double> times;
    std::function<void()> tick = [&] {
        times.push_back(elapsed());
        // The delay counts from the moment the tick runs, so the ticks fall at 1.5, 3 and 4.5. The
        // next would be at 6, beyond the 5 advanced, and stays pending.
        loop.postAfter(1.5, tick);
    };
    loop.postAfter(1.5, tick);
    kit::testing::advance(5);
    EXPECT_EQ(times, (std::vector<double>{1.5, 3, 4.5}));
    // Drops the tick pending for 6, which refers to `tick` and `times`.
    RunLoop::resetMain();
}

TEST_F(RunLoopTest, DelayedWorkDueNowRunsOnTheNextDrain) {
    bool ran = false;
    // A delay of zero or less is already due on the present clock, so a plain drain runs it
    // without any advance.
    loop.postAfter(0, [&] { ran = true; });
    loop.postAfter(-4, [&] { log.push_back("negative delay"); });
    kit::testing::runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(log, (std::vector<std::string>{"negative delay"}));
}

TEST_F(RunLoopTest, ScheduledTasksCanBeCancelledAndMoved) {
    auto cancelled = loop.postAfter(1, [&] { log.push_back("cancelled"); });
    auto moved = loop.postAfter(1, [&] { log.push_back("moved"); });
    loop.postAfter(2, [&] { log.push_back("at two"); });
    EXPECT_TRUE(loop.cancel(cancelled));
    // The first cancel used up the id, so a second one finds nothing to cancel and says so.
    EXPECT_FALSE(loop.cancel(cancelled));
    EXPECT_TRUE(loop.reschedule(moved, Date(kFixtureNow + 3)));
    // The task at 1 is cancelled and the other has moved from 1 to 3, which leaves the one at 2 as
    // the earliest.
    EXPECT_EQ(loop.nextFireDate(), Date(kFixtureNow + 2));

    kit::testing::advance(3);
    EXPECT_EQ(log, (std::vector<std::string>{"at two", "moved"}));
    // An id is spent once its task has run: it cannot be scheduled again through reschedule, and
    // with nothing pending there is no next fire date.
    EXPECT_FALSE(loop.reschedule(moved, Date(kFixtureNow + 9)));
    EXPECT_FALSE(loop.nextFireDate());
}

TEST_F(RunLoopTest, ResetDropsPendingWorkButKeepsObservers) {
    int layouts = 0;
    auto id = loop.addEndOfTurnObserver([&] { ++layouts; });
    loop.post([&] { log.push_back("posted"); });
    loop.postAfter(1, [&] { log.push_back("delayed"); });
    RunLoop::resetMain();
    // Goes past the delayed task's time of 1, so the empty log shows that the task was dropped and
    // not merely that it was not due.
    kit::testing::advance(2);
    EXPECT_TRUE(log.empty());
    // Only that the observer still runs is checked; how many turns an advance takes is left open.
    EXPECT_GT(layouts, 0);
    loop.removeEndOfTurnObserver(id);
}

TEST_F(RunLoopTest, ATaskThatThrowsDoesNotStopTheLoop) {
    // The exception has to be caught around the single task: the one queued behind it runs in the
    // same drain, and runUntilIdle still answers true.
    loop.post([] { throw std::runtime_error("boom"); });
    loop.post([&] { log.push_back("after"); });
    EXPECT_TRUE(kit::testing::runUntilIdle());
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST_F(RunLoopTest, RunUntilWaitsForWorkFromOtherThreads) {
    std::atomic<bool> onLoopThread{false};
    int result = 0;
    std::thread worker([&] {
        int computed = 6 * 7;
        // `computed` is copied since the worker's frame may be gone when the task runs. `result`
        // needs no atomic: the loop's thread both writes it and reads it in the predicate.
        loop.post([&, computed] {
            result = computed;
            onLoopThread = loop.isLoopThread();
        });
    });
    // The 10 is only an upper bound; the wait ends as soon as the predicate holds.
    EXPECT_TRUE(kit::testing::runUntil([&] { return result == 42; }, 10));
    worker.join();
    EXPECT_TRUE(onLoopThread);
}

TEST_F(RunLoopTest, RunUntilAnswersFalseWhenTheTimeRunsOut) {
    EXPECT_FALSE(kit::testing::runUntil([] { return false; }, 0.01));
    // A predicate that already holds answers at once.
    EXPECT_TRUE(kit::testing::runUntil([] { return true; }, 0));
}

TEST_F(RunLoopTest, DelayedWorkFromAnotherThreadIsTimedByTheClock) {
    std::atomic<bool> scheduled{false};
    bool ran = false;
    std::thread worker([&] {
        loop.postAfter(2, [&] { ran = true; });
        scheduled = true;
    });
    // Joined before the clock moves, so the timer is set from the starting time and falls due at
    // 2: 1.5 is short of it, and 0.5 more reaches it exactly.
    worker.join();
    ASSERT_TRUE(scheduled);
    kit::testing::advance(1.5);
    EXPECT_FALSE(ran);
    kit::testing::advance(0.5);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, RunReturnsAfterStop) {
    std::thread worker([&] {
        loop.post([&] { log.push_back("from worker"); });
        // stop() goes through the queue so that it comes behind the logging task; called straight
        // from the worker it could end run() before anything was logged. The posts may arrive
        // before or after run() starts.
        loop.post([&] { loop.stop(); });
    });
    loop.run();
    worker.join();
    kit::testing::runUntilIdle();
    EXPECT_EQ(log.front(), "from worker");
}

TEST_F(RunLoopTest, TheLoopBelongsToTheTestsThread) {
    EXPECT_TRUE(loop.isLoopThread());
    // Starts out true, so the false expected below can only have been written by the other thread,
    // which is joined before the value is read.
    bool elsewhere = true;
    std::thread([&] { elsewhere = loop.isLoopThread(); }).join();
    EXPECT_FALSE(elsewhere);
}

// countWake has no object to keep its count in, hence a variable at namespace scope. It is atomic
// because a test posts from another thread while the handler is set.
std::atomic<int> gWakeCalls{0};
void countWake() {
    ++gWakeCalls;
}

// The handler is process-wide: it goes again whatever the test's outcome.
struct WakeHandlerScope {
    explicit WakeHandlerScope(RunLoop::WakeHandler handler) { RunLoop::main().setWakeHandler(handler); }
    ~WakeHandlerScope() { RunLoop::main().setWakeHandler(nullptr); }
};

TEST_F(RunLoopTest, ALoopDrivenFromElsewhereIsWokenAndToldWhatIsDue) {
    WakeHandlerScope scope(countWake);
    // The count is shared by the whole process, so it is cleared before the exact numbers below
    // are compared.
    gWakeCalls = 0;
    EXPECT_FALSE(loop.hasDueWork());

    // Work posted from another thread wakes the outer loop and is due at once.
    std::thread([&] { loop.post([&] { log.push_back("posted"); }); }).join();
    EXPECT_EQ(gWakeCalls, 1);
    EXPECT_TRUE(loop.hasDueWork());
    kit::testing::runUntilIdle();
    EXPECT_FALSE(loop.hasDueWork());

    // A scheduled task wakes it too (its time may be earlier than what the loop sleeps for), but
    // is only due once the clock reaches it; moving it wakes again.
    auto id = loop.postAfter(2, [&] { log.push_back("scheduled"); });
    EXPECT_EQ(gWakeCalls, 2);
    EXPECT_FALSE(loop.hasDueWork());
    // Moves the task from 2 to 1 second from now, so advancing by 1 is enough to make it due.
    EXPECT_TRUE(loop.reschedule(id, Date::now().addingTimeInterval(1)));
    EXPECT_EQ(gWakeCalls, 3);
    clock().advance(1);
    EXPECT_TRUE(loop.hasDueWork());
    kit::testing::runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "scheduled"}));

    // Stopping wakes the outer loop as well, the fourth wake after the post, the timer and the
    // move. Draining in between added none.
    loop.stop();
    EXPECT_EQ(gWakeCalls, 4);
    loop.setWakeHandler(nullptr);
    // Without a handler the task is still queued, but nobody is told; the drain below takes it
    // out.
    loop.post([] {});
    EXPECT_EQ(gWakeCalls, 4);
    kit::testing::runUntilIdle();
}

// An event descriptor to watch: readable once signalled, until drained.
struct Signal {
    // Non-blocking, so that draining a descriptor with nothing in it returns at once instead of
    // hanging the loop's thread.
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Signal() {
        // Unwatched while the number is still ours: once closed, it may be given to another
        // descriptor. This also drops a handler that refers to the test's locals.
        RunLoop::main().unwatch(fd);
        ::close(fd);
    }
    void raise() const {
        // An eventfd takes eight-byte writes and adds them to its counter, so raising twice before
        // a drain still makes one ready descriptor.
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }
    void drain() const {
        // One read takes the whole counter back to zero, however often it was raised. With a zero
        // counter the read fails, which is of no interest here.
        std::uint64_t value = 0;
        [[maybe_unused]] const auto read = ::read(fd, &value, sizeof value);
    }
};

TEST_F(RunLoopTest, AWatchedDescriptorsHandlerRunsWhileItIsReadyAndNotAfterUnwatch) {
    Signal signal;
    int calls = 0;
    unsigned seen = 0;
    ASSERT_TRUE(loop.watch(signal.fd, RunLoop::kReadable, [&](unsigned events) {
        ++calls;
        seen = events;
    }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(calls, 0);

    // The first handler does not drain, so the descriptor stays ready until the replacement reads
    // it.
    signal.raise();
    kit::testing::runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, RunLoop::kReadable);
    // Level triggered: still ready, so the next drain reports it again.
    kit::testing::runUntilIdle();
    EXPECT_EQ(calls, 2);

    // A second watch replaces the handler.
    int replaced = 0;
    ASSERT_TRUE(loop.watch(signal.fd, RunLoop::kReadable, [&](unsigned) {
        ++replaced;
        signal.drain();
    }));
    // No new signal is needed: the one raised earlier is still there, so the replacement runs once
    // and drains it, and the next drain finds nothing.
    kit::testing::runUntilIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(replaced, 1);
    kit::testing::runUntilIdle();
    EXPECT_EQ(replaced, 1);

    loop.unwatch(signal.fd);
    signal.raise();
    kit::testing::runUntilIdle();
    EXPECT_EQ(replaced, 1);
    loop.unwatch(signal.fd); // twice is harmless
}

TEST_F(RunLoopTest, DescriptorsThatCannotBeWatchedAreRefused) {
    EXPECT_FALSE(loop.watch(-1, RunLoop::kReadable, [](unsigned) {}));
    Signal signal;
    // The descriptor is a good one; it is the missing handler that gets the watch refused.
    EXPECT_FALSE(loop.watch(signal.fd, RunLoop::kReadable, nullptr));
    // A plain file is never "ready": it cannot be watched.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(loop.watch(::fileno(file), RunLoop::kReadable, [](unsigned) {}));
    // Unwatching a number that has no watch, here one just refused and below -1, has to be
    // accepted quietly.
    loop.unwatch(::fileno(file));
    std::fclose(file);
    loop.unwatch(-1);
}

TEST_F(RunLoopTest, AHandlerThatDropsAnotherReadyWatchKeepsItsHandlerFromRunning) {
    Signal first;
    Signal second;
    std::vector<int> ran;
    // Whichever runs first drops the other: only one of them runs although both are ready.
    ASSERT_TRUE(loop.watch(first.fd, RunLoop::kReadable, [&](unsigned) {
        ran.push_back(1);
        first.drain();
        // Both descriptors were ready before either handler ran, so the loop has to check that a
        // watch still exists just before calling its handler.
        loop.unwatch(second.fd);
    }));
    ASSERT_TRUE(loop.watch(second.fd, RunLoop::kReadable, [&](unsigned) {
        ran.push_back(2);
        second.drain();
        loop.unwatch(first.fd);
    }));
    first.raise();
    second.raise();
    kit::testing::runUntilIdle();
    // Which handler comes first is left open, so only the number of runs is compared.
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(RunLoopTest, RunUntilAndRunWakeForADescriptorReadiedOnAnotherThread) {
    Signal signal;
    int calls = 0;
    ASSERT_TRUE(loop.watch(signal.fd, RunLoop::kReadable, [&](unsigned) {
        ++calls;
        signal.drain();
    }));
    // The signal may come before or during the wait. Since the descriptor stays readable until
    // drained, either order ends the wait.
    std::thread worker([&] { signal.raise(); });
    EXPECT_TRUE(kit::testing::runUntil([&] { return calls == 1; }, 10));
    worker.join();

    // run() sleeps on the descriptor too: a handler can stop it.
    ASSERT_TRUE(loop.watch(signal.fd, RunLoop::kReadable, [&](unsigned) {
        ++calls;
        signal.drain();
        loop.stop();
    }));
    // The earlier handler drained the first signal, so nothing is ready until this thread raises a
    // new one, and `calls` goes from 1 to 2.
    std::thread again([&] { signal.raise(); });
    loop.run();
    again.join();
    EXPECT_EQ(calls, 2);
}

TEST_F(RunLoopTest, ServicingDescriptorsRunsNoTasks) {
    Signal signal;
    int calls = 0;
    bool posted = false;
    ASSERT_TRUE(loop.watch(signal.fd, RunLoop::kReadable, [&](unsigned) {
        ++calls;
        signal.drain();
    }));
    loop.post([&] { posted = true; });
    std::thread worker([&] { signal.raise(); });
    // Waits on descriptors alone: the handler runs while the task posted before it stays in the
    // queue.
    EXPECT_TRUE(loop.serviceDescriptorsUntil([&] { return calls == 1; }, 10));
    worker.join();
    EXPECT_FALSE(posted);
    EXPECT_FALSE(loop.serviceDescriptorsUntil([] { return false; }, 0.01));
    // The signal has been drained, so a look without waiting finds nothing to handle.
    EXPECT_FALSE(loop.serviceDescriptors(0));
    // The task was held back, not lost: an ordinary drain runs it.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(posted);
}

// A descriptor unwatched, or dropped as closing, then closed, whose number comes back for another
// one: the new one is watched afresh, and what the old one was ready with never
// reaches the new handler.
TEST_F(RunLoopTest, ANumberClosedAndReusedIsWatchedAgain) {
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "unwatchClosing" : "unwatch");
        const std::uint64_t one = 1;
        const int old = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        int oldCalls = 0;
        // This handler does not drain, so the old descriptor is still ready when it is closed,
        // which is the state that must not carry over.
        ASSERT_TRUE(loop.watch(old, RunLoop::kReadable, [&](unsigned) { ++oldCalls; }));
        ASSERT_EQ(::write(old, &one, sizeof one), static_cast<ssize_t>(sizeof one));
        kit::testing::runUntilIdle();
        ASSERT_EQ(oldCalls, 1);
        if (closing) {
            loop.unwatchClosing(old);
        } else {
            loop.unwatch(old);
        }
        ::close(old);
        const int reused = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Holds only while nothing else in the process opens a descriptor between the close and
        // this call.
        ASSERT_EQ(reused, old); // the lowest free number comes back
        int calls = 0;
        ASSERT_TRUE(loop.watch(reused, RunLoop::kReadable, [&](unsigned) {
            ++calls;
            std::uint64_t value = 0;
            [[maybe_unused]] const auto read = ::read(reused, &value, sizeof value);
        }));
        kit::testing::runUntilIdle();
        // The new eventfd starts at zero, so a call here could only come from the old one's
        // readiness.
        EXPECT_EQ(calls, 0);
        ASSERT_EQ(::write(reused, &one, sizeof one), static_cast<ssize_t>(sizeof one));
        kit::testing::runUntilIdle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(oldCalls, 1);
        loop.unwatchClosing(reused);
        ::close(reused);
    }
}

// The batch observer runs once after the handlers of the descriptors ready together, before the
// tasks they posted, and not when nothing was ready.
TEST_F(RunLoopTest, ADescriptorBatchObserverRunsOnceAfterTheBatchsHandlers) {
    Signal first;
    Signal second;
    for (Signal* signal : {&first, &second}) {
        // The pointer is copied because the loop variable is gone by the time the handler runs.
        ASSERT_TRUE(loop.watch(signal->fd, RunLoop::kReadable, [&, signal](unsigned) {
            log.push_back("handler");
            signal->drain();
            loop.post([&] { log.push_back("task"); });
        }));
    }
    const auto id = loop.addDescriptorBatchObserver([&] { log.push_back("batch"); });
    kit::testing::runUntilIdle();
    EXPECT_TRUE(log.empty());
    first.raise();
    second.raise();
    kit::testing::runUntilIdle();
    // Both signals were raised before the drain, so they form one batch: two handlers, one
    // observer call, and only then the tasks the handlers posted.
    EXPECT_EQ(log, (std::vector<std::string>{"handler", "handler", "batch", "task", "task"}));

    log.clear();
    loop.removeDescriptorBatchObserver(id);
    first.raise();
    kit::testing::runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"handler", "task"}));
}

TEST_F(RunLoopTest, WatchesOutliveAReset) {
    Signal signal;
    int calls = 0;
    ASSERT_TRUE(loop.watch(signal.fd, RunLoop::kReadable, [&](unsigned) {
        ++calls;
        signal.drain();
    }));
    // A reset clears queued and delayed work, but the watch set before it still reports the signal
    // raised after it.
    RunLoop::resetMain();
    signal.raise();
    kit::testing::runUntilIdle();
    EXPECT_EQ(calls, 1);
}

} // namespace
