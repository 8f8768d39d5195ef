#pragma once
// kit::net::OperationQueue: holds request operations from the moment they are added until they
// have finished, and starts them at once (the session runs them concurrently). An object's
// queue lets it list and cancel its own requests. Used on the main thread.

#include "kit/foundation/Object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kit::net {

class HTTPRequestOperation;

class OperationQueue : public Object {
public:
    OperationQueue() = default;
    ~OperationQueue() override;
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Adds and starts the operation (an operation already in a queue, this one or another, or
    // finished is ignored).
    void addOperation(const std::shared_ptr<HTTPRequestOperation>& operation);
    // The operations added and not yet finished, in the order added.
    const std::vector<std::shared_ptr<HTTPRequestOperation>>& operations() const;
    std::size_t operationCount() const { return count_; }
    void cancelAllOperations();

    std::string className() const override { return "OperationQueue"; }

private:
    friend class HTTPRequestOperation;
    // Called by a finishing operation of this queue.
    void remove(const HTTPRequestOperation& operation);
    void compact() const;
    // In the order added; a finished operation leaves an empty slot until the slots are
    // compacted (when half are empty, or when the list is read), so that neither adding nor
    // finishing walks a long queue. Each operation knows its slot, so that finding it costs
    // nothing either.
    mutable std::vector<std::shared_ptr<HTTPRequestOperation>> operations_;
    std::size_t count_ = 0;
};

} // namespace kit::net
