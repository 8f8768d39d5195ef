#include "kit/net/OperationQueue.h"

#include "kit/net/HTTPRequestOperation.h"

namespace kit::net {

OperationQueue::~OperationQueue() {
    // Operations that outlive the queue may join another one.
    for (const auto& operation : operations_) {
        if (operation && operation->queue_ == this) {
            operation->queue_ = nullptr;
        }
    }
}

const std::vector<std::shared_ptr<HTTPRequestOperation>>& OperationQueue::operations() const {
    if (operations_.size() != count_) {
        compact();
    }
    return operations_;
}

void OperationQueue::addOperation(const std::shared_ptr<HTTPRequestOperation>& operation) {
    if (!operation || operation->isFinished() || operation->queue_ != nullptr) {
        return;
    }
    operation->queue_ = this;
    operation->queueSlot_ = operations_.size();
    operations_.push_back(operation);
    ++count_;
    // The operation leaves the queue as it finishes (a queue that goes first clears its
    // operations' pointer to it).
    operation->start();
}

void OperationQueue::cancelAllOperations() {
    // A copy: a cancelled operation may finish (and leave the queue) at once.
    const auto running = operations();
    for (const auto& operation : running) {
        operation->cancel();
    }
}

void OperationQueue::remove(const HTTPRequestOperation& operation) {
    if (operation.queue_ != this || operation.queueSlot_ >= operations_.size() ||
        operations_[operation.queueSlot_].get() != &operation) {
        return;
    }
    operation.queue_ = nullptr;
    // Released after the bookkeeping: the operation's end may drop the last owner of this queue.
    std::shared_ptr<HTTPRequestOperation> removed = std::move(operations_[operation.queueSlot_]);
    --count_;
    if ((operations_.size() - count_) * 2 > operations_.size()) {
        compact();
    }
}

void OperationQueue::compact() const {
    std::size_t kept = 0;
    for (auto& slot : operations_) {
        if (slot) {
            slot->queueSlot_ = kept;
            if (&operations_[kept] != &slot) {
                operations_[kept] = std::move(slot);
            }
            ++kept;
        }
    }
    operations_.resize(kept);
}

} // namespace kit::net
