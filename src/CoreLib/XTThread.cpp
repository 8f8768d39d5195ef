#include "CoreLib/XTThread.h"

#include "kit/foundation/SharedInstance.h"
#include <utility>

namespace pellak {

XTThread::XTThread() : backQueue_(std::make_shared<kit::SerialQueue>(kBackQueueLabel)) {}

std::shared_ptr<XTThread> XTThread::sharedInstance() {
    return kit::sharedInstanceOf<XTThread>().get([] { return std::make_shared<XTThread>(); });
}

void XTThread::distroyInstance() {
    // The old queue (and the wait for its pending blocks) ends outside the instance's lock, so a
    // block that asks for the instance meanwhile cannot deadlock against us.
    kit::sharedInstanceOf<XTThread>().reset();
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
