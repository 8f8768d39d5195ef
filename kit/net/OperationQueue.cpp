#include "kit/net/OperationQueue.h"

#include "kit/net/HTTPRequestOperation.h"

namespace kit::net {

const std::vector<std::shared_ptr<HTTPRequestOperation>>& OperationQueue::operations() const {
    if (operations_.size() != index_.size()) {
        compact();
    }
    return operations_;
}

void OperationQueue::addOperation(const std::shared_ptr<HTTPRequestOperation>& operation) {
    if (!operation || operation->isFinished() || index_.contains(operation.get())) {
        return;
    }
    index_.emplace(operation.get(), operations_.size());
    operations_.push_back(operation);
    // The block holds only the queue's weak pointer: it fits in the block itself, where more would
    // cost an allocation per request.
    if (self_.expired()) {
        self_ = std::dynamic_pointer_cast<OperationQueue>(weak_from_this().lock());
    }
    operation->setFinishHandler([weak = self_](const HTTPRequestOperation& finished) {
        if (auto queue = weak.lock()) {
            queue->remove(&finished);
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
    auto found = index_.find(operation);
    if (found == index_.end()) {
        return;
    }
    // Released after the bookkeeping: the operation's end may drop the last owner of this queue.
    std::shared_ptr<HTTPRequestOperation> removed = std::move(operations_[found->second]);
    index_.erase(found);
    if ((operations_.size() - index_.size()) * 2 > operations_.size()) {
        compact();
    }
}

void OperationQueue::compact() const {
    std::size_t kept = 0;
    for (auto& slot : operations_) {
        if (slot) {
            index_[slot.get()] = kept;
            if (&operations_[kept] != &slot) {
                operations_[kept] = std::move(slot);
            }
            ++kept;
        }
    }
    operations_.resize(kept);
}

} // namespace kit::net
