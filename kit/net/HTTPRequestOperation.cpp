#include "kit/net/HTTPRequestOperation.h"

#include "kit/foundation/Data.h"
#include "kit/foundation/Dispatch.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace kit::net {

namespace {

// The operation's owning pointer; empty for an operation no shared_ptr owns (it cannot run).
HTTPRequestOperation::Ptr owning(HTTPRequestOperation& operation) {
    return std::dynamic_pointer_cast<HTTPRequestOperation>(operation.weak_from_this().lock());
}

std::atomic<std::size_t> maximumLength{HTTPRequestOperation::kDefaultMaximumResponseLength};

// Operations started whose end has not been posted to the main run loop yet.
std::mutex pendingMutex;
std::condition_variable pendingChanged;
std::size_t pending = 0;

void beginDelivery() {
    std::lock_guard lock(pendingMutex);
    ++pending;
}

void endDelivery() {
    {
        std::lock_guard lock(pendingMutex);
        --pending;
    }
    pendingChanged.notify_all();
}

} // namespace

// What the network thread works on while the exchange runs.
struct HTTPRequestOperation::Transfer {
    std::shared_ptr<HTTPResponseSerializer> serializer;
    std::size_t limit = 0;
    std::FILE* file = nullptr;
    Data body;
    std::int64_t received = 0;
    std::int64_t expected = -1;

    ~Transfer() { closeFile(); }
    void closeFile() {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
    }
};

HTTPRequestOperation::HTTPRequestOperation(URLRequest request)
    : request_(std::move(request)), responseSerializer_(kit::create<HTTPResponseSerializer>()) {}

HTTPRequestOperation::~HTTPRequestOperation() = default;

HTTPRequestOperation::Ptr HTTPRequestOperation::operationWithRequest(URLRequest request) {
    return kit::create<HTTPRequestOperation>(std::move(request));
}

std::optional<std::string> HTTPRequestOperation::responseString() const {
    return kit::data::toString(responseData_);
}

void HTTPRequestOperation::setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer) {
    responseSerializer_ = std::move(serializer);
}

void HTTPRequestOperation::setCompletionBlockWithSuccess(SuccessBlock success, FailureBlock failure) {
    success_ = std::move(success);
    failure_ = std::move(failure);
}

void HTTPRequestOperation::setUploadProgressBlock(ProgressBlock block) {
    uploadProgress_ = std::move(block);
}

void HTTPRequestOperation::setDownloadProgressBlock(ProgressBlock block) {
    downloadProgress_ = std::move(block);
}

void HTTPRequestOperation::setOutputFile(std::filesystem::path file) {
    if (state_ == State::Ready) {
        outputFile_ = std::move(file);
    }
}

std::size_t HTTPRequestOperation::maximumResponseLength() {
    return maximumLength.load();
}

void HTTPRequestOperation::setMaximumResponseLength(std::size_t bytes) {
    maximumLength.store(bytes);
}

bool HTTPRequestOperation::waitForPendingDeliveries(double realTimeoutSeconds) {
    std::unique_lock lock(pendingMutex);
    return pendingChanged.wait_for(lock, std::chrono::duration<double>(realTimeoutSeconds),
                                   [] { return pending == 0; });
}

void HTTPRequestOperation::start() {
    auto self = owning(*this);
    if (state_ != State::Ready || !self) {
        return;
    }
    state_ = State::Executing;
    if (cancelled_) {
        finishCancelledLater();
        return;
    }
    auto transfer = std::make_shared<Transfer>();
    transfer->serializer = responseSerializer_;
    transfer->limit = maximumResponseLength();
    transfer_ = transfer;

    if (outputFile_) {
        transfer->file = std::fopen(outputFile_->c_str(), "wb");
        if (transfer->file == nullptr) {
            dispatch::main([self, url = request_.url] {
                self->finish(std::nullopt, {}, Value(), makeURLError(URLError::CannotCreateFile, url));
            });
            return;
        }
    }

    std::weak_ptr<HTTPRequestOperation> weak = self;
    Session::Callbacks callbacks;
    callbacks.didReceiveResponse = [transfer](const HTTPURLResponse& response) {
        transfer->expected = response.expectedContentLength();
    };
    callbacks.didReceiveData = [transfer, weak](const std::uint8_t* bytes, std::size_t length) -> long {
        if (transfer->file != nullptr) {
            if (std::fwrite(bytes, 1, length, transfer->file) != length) {
                return URLError::CannotWriteToFile;
            }
        } else {
            if (transfer->expected > static_cast<std::int64_t>(transfer->limit) ||
                transfer->body.size() + length > transfer->limit) {
                return URLError::DataLengthExceedsMaximum;
            }
            transfer->body.insert(transfer->body.end(), bytes, bytes + length);
        }
        transfer->received += static_cast<std::int64_t>(length);
        // The block is looked up when the report runs on the main loop, so a block set right
        // after the operation was queued sees every step.
        dispatch::main([weak, step = static_cast<std::int64_t>(length), total = transfer->received,
                        expected = transfer->expected] {
            auto operation = weak.lock();
            if (operation && operation->isExecuting() && operation->downloadProgress_) {
                operation->downloadProgress_(step, total, expected);
            }
        });
        return 0;
    };
    callbacks.didSendBodyData = [weak](std::int64_t sent, std::int64_t total, std::int64_t expected) {
        dispatch::main([weak, sent, total, expected] {
            auto operation = weak.lock();
            if (operation && operation->isExecuting() && operation->uploadProgress_) {
                operation->uploadProgress_(sent, total, expected);
            }
        });
    };
    callbacks.didComplete = [self, transfer](const std::optional<HTTPURLResponse>& response,
                                             const std::optional<Error>& error) mutable {
        transfer->closeFile();
        // Reading the body may take a while: a worker does it, the main loop gets the result.
        dispatch::global([self = std::move(self), transfer = std::move(transfer), response, error]() mutable {
            Value object;
            std::optional<Error> failure = error;
            if (!failure && response) {
                object = transfer->serializer
                             ? transfer->serializer->responseObject(*response, transfer->body, failure)
                             : Value(transfer->body);
            }
            Data body = std::move(transfer->body);
            transfer.reset();
            dispatch::main([self = std::move(self), response, body = std::move(body), object,
                            failure]() mutable { self->finish(response, std::move(body), object, failure); });
            endDelivery();
        });
    };
    beginDelivery();
    transferId_ = Session::shared().start(request_, std::move(callbacks));
}

void HTTPRequestOperation::cancel() {
    if (state_ == State::Finished || cancelled_) {
        return;
    }
    cancelled_ = true;
    if (state_ == State::Executing && transferId_ != 0) {
        Session::shared().cancel(transferId_);
    }
}

void HTTPRequestOperation::finishCancelledLater() {
    dispatch::main([self = owning(*this)] { self->finish(std::nullopt, {}, Value(), std::nullopt); });
}

void HTTPRequestOperation::finish(std::optional<HTTPURLResponse> response, Data data, Value object,
                                  std::optional<Error> error) {
    if (state_ == State::Finished) {
        return;
    }
    state_ = State::Finished;
    if (cancelled_) {
        error = makeURLError(URLError::Cancelled, request_.url);
        object = Value();
    }
    response_ = std::move(response);
    responseData_ = std::move(data);
    responseObject_ = object;
    error_ = std::move(error);
    transfer_.reset();

    auto self = owning(*this);
    if (auto handler = std::move(finishHandler_)) {
        handler();
    }
    auto success = std::move(success_);
    auto failure = std::move(failure_);
    success_ = nullptr;
    failure_ = nullptr;
    uploadProgress_ = nullptr;
    downloadProgress_ = nullptr;
    if (error_) {
        if (failure) {
            failure(self, *error_);
        }
    } else if (success) {
        success(self, responseObject_);
    }
}

} // namespace kit::net
