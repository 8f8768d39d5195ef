#pragma once
// The process-wide pair of work queues: the main queue ("fore") and one serial background queue
// ("back", labelled "com.XT.TaskQueue"), whose blocks run one at a time, in order, off the main
// thread. Each class operation works on the process-wide instance.

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pellak {

class XTThread {
public:
    using Block = std::function<void()>;

    static constexpr const char* kBackQueueLabel = "com.XT.TaskQueue";

    // The process-wide instance, made on first request.
    static std::shared_ptr<XTThread> sharedInstance();
    // Drops the process-wide instance; the next request makes a new one with a new background
    // queue. Blocks already given to the old queue still run.
    static void distroyInstance();

    // The main queue: the main run loop.
    static kit::RunLoop& foreQueue();
    // The serial background queue of the process-wide instance.
    static std::shared_ptr<kit::SerialQueue> backQueue();

    // Runs the block on the main queue's next turn.
    static void enqueueForeground(Block block);
    // Adds the block to the end of the background queue.
    static void enqueueBackground(Block block);
    // Runs the block on the main queue once the delay (milliseconds, on the kit's clock) has
    // passed; 0 means the next turn.
    static void enqueueForegroundWithDelay(std::uint64_t delay, Block block);
    // The same on the background queue.
    static void enqueueBackgroundWithDelay(std::uint64_t delay, Block block);

    XTThread();
    XTThread(const XTThread&) = delete;
    XTThread& operator=(const XTThread&) = delete;

private:
    std::shared_ptr<kit::SerialQueue> backQueue_;
};

} // namespace pellak
