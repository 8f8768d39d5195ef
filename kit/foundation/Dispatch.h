#pragma once
// Handing work to other threads and back.
//
// kit::dispatch: the main queue (the main run loop's next turn), delayed work on the main queue
// (timed by the kit's clock), a small pool of worker threads for work that must not block the main
// thread, and run-once initialisation. Work on a worker hands its result back with
// dispatch::main.
//
// kit::SerialQueue: a queue with a thread of its own; its blocks run one at a time, in the order
// given, off the main thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kit {

namespace dispatch {

// Runs the block on the main run loop's next turn (never at once, even from the main thread).
// Safe from any thread.
void main(std::function<void()> block);
// Runs the block on the main run loop once `seconds` have passed on the kit's clock (next turn
// for 0 or less). Safe from any thread.
void after(double seconds, std::function<void()> block);
// Runs the block on one of the worker threads. Blocks may run at the same time as each other.
void global(std::function<void()> block);
// True on the thread of the main run loop.
bool isMainThread();

using OnceFlag = std::once_flag;
// Runs the block the first time it is called with this flag, once for the whole process; callers
// on other threads wait until it has run.
void once(OnceFlag& flag, const std::function<void()>& block);

} // namespace dispatch

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Lets the blocks already given run, then ends the queue's thread (waiting for it, unless
    // called from a block on this very queue).
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const;

    // Adds the block at the end of the queue.
    void async(std::function<void()> block);
    // Adds the block at the end of the queue once `seconds` have passed on the kit's clock (the
    // wait is kept by the main run loop). Dropped if the queue is gone by then.
    void after(double seconds, std::function<void()> block);
    // Adds the block and waits until it has run; runs it at once when called from this queue.
    void sync(const std::function<void()>& block);
    // True inside a block of this queue.
    bool isCurrent() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace kit
