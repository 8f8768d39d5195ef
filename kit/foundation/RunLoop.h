#pragma once
// kit::RunLoop: the main thread's event loop. Everything that touches views, screens, the store or
// user defaults runs on it. It holds
// - posted tasks: run in the order posted, on the loop's next turn; post() is safe from any thread;
// - scheduled tasks (timers, delayed tasks): run once the loop's clock (kit::Clock) reaches their
//   time, in time order, first scheduled first among equal times;
// - end-of-turn observers: run at the end of every turn, after the turn's tasks (the view layer
//   lays out there);
// - watched descriptors (sockets, timer descriptors): their handlers run on the loop thread when
//   they are ready, before the turn's tasks; the loop sleeps on them along with its own work.
//
// The app runs it forever (run(), until stop()). A test drives it by hand on the manual clock:
// runUntilIdle() drains what is due now, advance(dt) moves the clock forward step by step so every
// timer and delayed task fires at its own time and in order, and runUntil() waits (in real time)
// for work that really happens on other threads.

#include "kit/foundation/Date.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class RunLoop {
public:
    using Task = std::function<void()>;
    // Identifies a scheduled task; 0 is never used.
    using TaskId = uint64_t;
    using ObserverId = uint64_t;

    // How many tasks one runUntilIdle() runs at most before it gives up (a task that re-posts
    // itself forever would otherwise never let it return).
    static constexpr std::size_t kIdleTaskLimit = 100000;

    // The main loop, bound to the program's main thread (or to the thread that last reset it).
    static RunLoop& main();
    // Tests: drops every posted and scheduled task, forgets a pending stop, and binds the loop to
    // the calling thread. End-of-turn observers are kept: they are the kit's own hooks, installed
    // once per process; whoever adds a temporary one removes it.
    static void resetMain();

    // Runs the task on the next turn. Safe from any thread.
    void post(Task task);
    // Runs the task once the clock has passed now + seconds (at once when seconds <= 0, but never
    // before the next turn). Safe from any thread.
    TaskId postAfter(double seconds, Task task);
    TaskId postAt(Date when, Task task);
    // Moves a scheduled task that has not run yet to another time; false when there is no such
    // task. Safe from any thread.
    bool reschedule(TaskId id, Date when);
    // Drops a scheduled task that has not run yet; false when there is no such task.
    bool cancel(TaskId id);
    // The time of the earliest scheduled task, if any.
    std::optional<Date> nextFireDate() const;
    // Whether a turn would run anything now: a posted task, or a scheduled one whose time has come.
    bool hasDueWork() const;

    // A loop driven from another event loop (the desktop host's) sleeps in that loop, not here:
    // the handler is called, from whichever thread posts, after every post, schedule, reschedule
    // and stop, so that loop can wake up and look at hasDueWork() and nextFireDate() again. It
    // must be safe to call from any thread. nullptr removes it.
    using WakeHandler = void (*)();
    void setWakeHandler(WakeHandler handler);

    // Readiness of a watched descriptor, as asked for and as reported to its handler.
    static constexpr unsigned kReadable = 1;
    static constexpr unsigned kWritable = 2;
    // Reported only: the descriptor failed or the other end hung up.
    static constexpr unsigned kFailed = 4;
    using DescriptorHandler = std::function<void(unsigned events)>;
    // Runs the handler on the loop thread whenever the descriptor is ready for the events (level
    // triggered: again on every turn until the ready data is taken); a second call for the same
    // descriptor replaces its events and handler. Answers false when the descriptor cannot be
    // watched. Watches outlive resetMain(). Safe from any thread.
    bool watch(int descriptor, unsigned events, DescriptorHandler handler);
    // Stops watching; call it before the descriptor is closed. Safe from any thread.
    void unwatch(int descriptor);
    // Stops watching a descriptor that is closed next, without a system call: closing it takes it
    // out of the loop's set (when no other descriptor refers to the same open socket or file, as
    // for one opened with close-on-exec and never duplicated). Its number is watched afresh when
    // it comes back. Safe from any thread.
    void unwatchClosing(int descriptor);
    // One descriptor that is readable whenever a watched one is ready or the loop was woken, for
    // a loop driven from another event loop.
    int readinessDescriptor() const;
    // Runs the handlers of ready descriptors, waiting up to realTimeoutSeconds for one to become
    // ready; no task runs. Answers whether a handler ran.
    bool serviceDescriptors(double realTimeoutSeconds);
    // Runs only descriptor handlers (no tasks) until the predicate holds or realTimeoutSeconds of
    // real time have passed; answers the predicate's last value. For waiting on the loop thread
    // for work its descriptors drive (network exchanges) without running anything else.
    bool serviceDescriptorsUntil(const std::function<bool()>& predicate, double realTimeoutSeconds);

    ObserverId addEndOfTurnObserver(std::function<void()> observer);
    void removeEndOfTurnObserver(ObserverId id);
    // Runs on the loop thread after the handlers of the descriptors found ready together have run
    // (once per such batch in which a handler ran), before any task: for work that the handlers
    // of several descriptors leave to be done once for all of them.
    ObserverId addDescriptorBatchObserver(std::function<void()> observer);
    void removeDescriptorBatchObserver(ObserverId id);

    // Runs turns until nothing is due now: the handlers of ready descriptors, posted tasks
    // (including those posted meanwhile), scheduled tasks whose time has come, and the end-of-turn
    // observers after each turn (at least once). Returns false, and says so on stderr, when it stopped at
    // kIdleTaskLimit tasks.
    bool runUntilIdle();
    // Moves the manual clock forward by the given seconds, stopping at each scheduled task's time
    // on the way to run what is due there (tasks scheduled meanwhile included), then drains at the
    // end time. Without a manual clock installed it only drains what is due now.
    void advance(double seconds);
    // Drains, then waits for posted work and ready descriptors until the predicate holds or
    // realTimeoutSeconds of real time have passed; answers the predicate's last value. For work
    // done on other threads or over the network.
    bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds);

    // Runs the loop until stop(), sleeping while nothing is due and no descriptor is ready.
    void run();
    // Makes run() return after the current task. Safe from any thread.
    void stop();

    // True on the thread the loop is bound to.
    bool isLoopThread() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    RunLoop();
    ~RunLoop();
    struct State;
    std::unique_ptr<State> state_;

    std::size_t runTurn(std::size_t budget);
    void wakeWaiters();
    // Waits up to timeoutMilliseconds (-1: no limit) for ready descriptors, runs their handlers.
    bool dispatchDescriptors(int timeoutMilliseconds);
    // Sleeps until something changed since `seen`, a descriptor is ready, or the time is up.
    void sleep(std::uint64_t seen, int timeoutMilliseconds);
};

} // namespace kit
