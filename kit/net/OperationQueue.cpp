#include "kit/net/OperationQueue.h"

#include "kit/net/HTTPRequestOperation.h"

#include <algorithm>

namespace kit::net {

void OperationQueue::addOperation(const std::shared_ptr<HTTPRequestOperation>& operation) {
    if (!operation || operation->isFinished() ||
        std::find(operations_.begin(), operations_.end(), operation) != operations_.end()) {
        return;
    }
    operations_.push_back(operation);
    std::weak_ptr<OperationQueue> weak = std::dynamic_pointer_cast<OperationQueue>(weak_from_this().lock());
    const HTTPRequestOperation* key = operation.get();
    operation->setFinishHandler([weak, key] {
        if (auto queue = weak.lock()) {
            queue->remove(key);
        }
    });
    operation->start();
}

void OperationQueue::cancelAllOperations() {
    const auto running = operations_;
    for (const auto& operation : running) {
        operation->cancel();
    }
}

void OperationQueue::remove(const HTTPRequestOperation* operation) {
    std::erase_if(operations_, [operation](const auto& held) { return held.get() == operation; });
}

} // namespace kit::net
