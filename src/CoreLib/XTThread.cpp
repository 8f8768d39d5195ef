#include "CoreLib/XTThread.h"

#include <utility>

namespace pellak {

XTThread::XTThread() : backQueue_(std::make_shared<kit::SerialQueue>(kBackQueueLabel)) {}

std::mutex& XTThread::classLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<XTThread>& XTThread::instanceSlot() {
    static std::shared_ptr<XTThread> instance;
    return instance;
}

std::shared_ptr<XTThread> XTThread::sharedInstance() {
    std::lock_guard guard(classLock());
    auto& instance = instanceSlot();
    if (!instance) {
        instance = std::make_shared<XTThread>();
    }
    return instance;
}

void XTThread::distroyInstance() {
    std::shared_ptr<XTThread> dropped;
    {
        std::lock_guard guard(classLock());
        dropped.swap(instanceSlot());
    }
    // The old queue (and the wait for its pending blocks) ends here, outside the lock, so a block
    // that asks for the instance meanwhile cannot deadlock against us.
}

kit::RunLoop& XTThread::foreQueue() {
    return kit::RunLoop::main();
}

std::shared_ptr<kit::SerialQueue> XTThread::backQueue() {
    return sharedInstance()->backQueue_;
}

void XTThread::enqueueForeground(Block block) {
    if (block) {
        kit::dispatch::main(std::move(block));
    }
}

void XTThread::enqueueBackground(Block block) {
    if (block) {
        backQueue()->async(std::move(block));
    }
}

void XTThread::enqueueForegroundWithDelay(std::uint64_t delay, Block block) {
    if (block) {
        kit::dispatch::after(static_cast<double>(delay) / 1000.0, std::move(block));
    }
}

void XTThread::enqueueBackgroundWithDelay(std::uint64_t delay, Block block) {
    if (block) {
        // The wait keeps the queue alive, so the block still runs if the instance is dropped
        // meanwhile.
        kit::dispatch::after(
            static_cast<double>(delay) / 1000.0,
            [queue = backQueue(), block = std::move(block)]() mutable { queue->async(std::move(block)); });
    }
}

} // namespace pellak
