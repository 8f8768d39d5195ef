#include "kit/net/HTTPRequestOperation.h"

#include "kit/foundation/ConditionVariable.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace kit::net {

namespace {

// The operation's owning pointer; empty for an operation no shared_ptr owns (it cannot run). The
// object behind it is this operation, so the cast needs no check.
HTTPRequestOperation::Ptr owning(HTTPRequestOperation& operation) {
    return std::static_pointer_cast<HTTPRequestOperation>(operation.weak_from_this().lock());
}

std::atomic<std::size_t> maximumLength{HTTPRequestOperation::kDefaultMaximumResponseLength};

// Operations started whose end has not been posted to the main run loop yet.
Mutex pendingMutex;
ConditionVariable pendingChanged;
std::size_t pending KIT_GUARDED_BY(pendingMutex) = 0;

void beginDelivery() {
    MutexLock lock(pendingMutex);
    ++pending;
}

void endDelivery() {
    {
        MutexLock lock(pendingMutex);
        --pending;
    }
    pendingChanged.notifyAll();
}

// The body buffers of finished operations, kept for the next replies on the same thread: a reply
// then lands in memory that is already the program's and likely in the cache, instead of a fresh
// block of the heap per exchange. Buffers of a modest size are kept, up to a bound in all: replies
// arrive in bursts (the loop reads every reply that is there before it finishes any operation).
class BodyBuffers {
public:
    static constexpr std::size_t kKeptBytes = 256u * 1024u;
    static constexpr std::size_t kLargest = 64u * 1024u;

    // An empty buffer with room for at least `size` bytes.
    static Data take(std::size_t size) {
        Data buffer;
        // A kept buffer too small for it would only be freed by the reserve below.
        if (Pool* kept = pool();
            kept != nullptr && !kept->buffers.empty() && kept->buffers.back().capacity() >= size) {
            buffer = std::move(kept->buffers.back());
            kept->buffers.pop_back();
            kept->bytes -= buffer.capacity();
        }
        buffer.reserve(size);
        return buffer;
    }

    static void give(Data&& buffer) {
        Pool* kept = pool();
        const std::size_t size = buffer.capacity();
        if (kept == nullptr || size == 0 || size > kLargest || size > kKeptBytes - kept->bytes) {
            return;
        }
        buffer.clear();
        kept->buffers.push_back(std::move(buffer));
        kept->bytes += size;
    }

private:
    struct Pool {
        std::vector<Data> buffers;
        std::size_t bytes = 0; // their capacity in all
        Pool() = default;
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;
        ~Pool() { closed = true; }
    };
    // The thread's pool; none once it is gone: operations may still end while the process exits
    // (the session drops what is unfinished after the threads' own objects went).
    static Pool* pool() {
        if (closed) {
            return nullptr;
        }
        thread_local Pool kept;
        return &kept;
    }
    // Has no destructor, so it can be read at any time.
    static thread_local bool closed;
};

thread_local bool BodyBuffers::closed = false;

} // namespace

// Progress of one direction, counted by the session's engine. Steps are posted to the main run
// loop only while a block is set; bytes that went by without one are handed to the next step,
// or to the finish, so that a block set late still sees the whole total.
struct ProgressCount {
    std::atomic<bool> reported{false};
    std::int64_t unreported = 0;
    std::int64_t total = 0;
    std::int64_t expected = -1;

    // The step to post now, if any.
    std::optional<std::int64_t> add(std::int64_t bytes) {
        total += bytes;
        if (!reported.load(std::memory_order_acquire)) {
            unreported += bytes;
            return std::nullopt;
        }
        const std::int64_t step = unreported + bytes;
        unreported = 0;
        return step;
    }
};

// What the main run loop gets at the end.
struct HTTPRequestOperation::Outcome {
    std::optional<HTTPURLResponse> response;
    Data body;
    Value object;
    std::optional<Error> error;
    // Progress no step reported (no block was set while it happened).
    std::int64_t unreportedDownload = 0;
    std::int64_t unreportedUpload = 0;
    std::int64_t downloaded = 0;
    std::int64_t downloadExpected = -1;
    std::int64_t uploaded = 0;
    std::int64_t uploadExpected = -1;

    class Delivery;
};

// The operation a task on the main run loop is to finish, held by that task. A task the loop drops
// unrun (a test's reset of the loop drops every task) ends the operation as it goes, cancelled and
// unheard: the operation leaves its queue and lets its blocks go without running them (what they
// point at may have gone with the loop's tasks), so a queue that outlives the loop's tasks, a
// process-wide sender's, does not wait for it for ever, nor keep what its blocks hold. A task that
// ran has finished the operation, and then this does nothing. Held in the task by value: it costs
// the task no block of its own.
class HTTPRequestOperation::Outcome::Delivery {
public:
    explicit Delivery(Ptr operation) : operation_(std::move(operation)) {}
    // Moving leaves nothing behind to end the operation.
    Delivery(Delivery&&) noexcept = default;
    // Tasks must be copyable to be std::function's; the loop only ever moves them.
    Delivery(const Delivery&) = default;
    Delivery& operator=(const Delivery&) = delete;
    Delivery& operator=(Delivery&&) = delete;
    ~Delivery() {
        if (operation_) {
            abandon(*operation_);
        }
    }

    HTTPRequestOperation& operation() const { return *operation_; }

private:
    static void abandon(HTTPRequestOperation& operation) {
        if (operation.state_ == State::Finished) {
            return;
        }
        operation.state_ = State::Finished;
        operation.cancelled_ = true;
        operation.error_ = makeURLError(URLError::Cancelled, operation.request_.url);
        operation.transfer_.reset();
        operation.startSerializer_.reset();
        operation.success_ = nullptr;
        operation.failure_ = nullptr;
        operation.uploadProgress_ = nullptr;
        operation.downloadProgress_ = nullptr;
        if (operation.queue_ != nullptr) {
            operation.queue_->remove(operation);
        }
    }

    Ptr operation_;
};

// What the session's engine works on while the exchange runs, and the end it hands to the main run
// loop. The operation holds it from the exchange's first event (its reply, or its end) until it
// finishes; a worker reading a large body shares it.
struct HTTPRequestOperation::Transfer {
    // Made as it is declared (not zeroed first: it is large and made for every exchange).
    Transfer() {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    std::weak_ptr<HTTPRequestOperation> operation;
    std::shared_ptr<HTTPResponseSerializer> serializer;
    std::size_t limit = 0;
    std::FILE* file = nullptr;
    // Bytes written to the file so far, and the most it may take.
    std::uint64_t written = 0;
    std::uint64_t fileLimit = 0;
    Data body;
    ProgressCount download;
    ProgressCount upload;
    Outcome outcome;

    ~Transfer() { closeFile(); }

    // Reads the body into the outcome (the serializer's object, or its error) and moves the body
    // and the progress counts along.
    void read() {
        if (!outcome.error && outcome.response) {
            outcome.object =
                serializer ? serializer->responseObject(*outcome.response, body, outcome.error) : Value(body);
        }
        outcome.body = std::move(body);
        outcome.unreportedDownload = download.unreported;
        outcome.downloaded = download.total;
        outcome.downloadExpected = download.expected;
        outcome.unreportedUpload = upload.unreported;
        outcome.uploaded = upload.total;
        outcome.uploadExpected = upload.expected;
    }
    void closeFile() {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
    }

    // Appends body bytes; a URLError code when they cannot be kept. The buffer grows at most to
    // the limit, so a body never holds more than the limit's worth of memory.
    long keep(const std::uint8_t* bytes, std::size_t length) {
        if (file != nullptr) {
            // A server that streams without end would otherwise fill the disk.
            if (download.expected > 0 && static_cast<std::uint64_t>(download.expected) > fileLimit) {
                return URLError::DataLengthExceedsMaximum;
            }
            if (length > fileLimit - written) {
                return URLError::DataLengthExceedsMaximum;
            }
            written += length;
            return std::fwrite(bytes, 1, length, file) == length ? 0 : URLError::CannotWriteToFile;
        }
        const std::size_t needed = body.size() + length;
        if (download.expected > static_cast<std::int64_t>(limit) || needed > limit) {
            return URLError::DataLengthExceedsMaximum;
        }
        if (body.capacity() == 0) {
            body = BodyBuffers::take(needed);
        } else if (needed > body.capacity()) {
            body.reserve(std::min(limit, std::max(needed, body.capacity() * 2)));
        }
        body.insert(body.end(), bytes, bytes + length);
        return 0;
    }
};

namespace {

// Bodies up to this size are read on the main run loop, in the task that finishes the operation;
// larger ones on a worker, so that the loop does not wait for them.
constexpr std::size_t kReadOnLoopLimit = 1u << 20;

} // namespace

HTTPRequestOperation::HTTPRequestOperation(URLRequest request) : request_(std::move(request)) {}

HTTPRequestOperation::~HTTPRequestOperation() {
    BodyBuffers::give(std::move(responseData_));
}

HTTPRequestOperation::Ptr HTTPRequestOperation::operationWithRequest(URLRequest request) {
    return kit::create<HTTPRequestOperation>(std::move(request));
}

const Dictionary& HTTPRequestOperation::userInfo() const {
    if (!userInfo_) {
        userInfo_.emplace(initialUserInfo());
    }
    return *userInfo_;
}

std::shared_ptr<HTTPResponseSerializer> HTTPRequestOperation::responseSerializer() const {
    // Made when first asked for: most operations get their owner's serializer before they start.
    if (!responseSerializer_ && !serializerSet_) {
        responseSerializer_ = kit::create<HTTPResponseSerializer>();
    }
    return responseSerializer_;
}

void HTTPRequestOperation::setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer) {
    serializerSet_ = true;
    responseSerializer_ = std::move(serializer);
}

void HTTPRequestOperation::setCompletionBlockWithSuccess(SuccessBlock success, FailureBlock failure) {
    success_ = std::move(success);
    failure_ = std::move(failure);
}

void HTTPRequestOperation::setUploadProgressBlock(ProgressBlock block) {
    uploadProgress_ = std::move(block);
    if (transfer_) {
        transfer_->upload.reported.store(static_cast<bool>(uploadProgress_), std::memory_order_release);
    }
}

void HTTPRequestOperation::setDownloadProgressBlock(ProgressBlock block) {
    downloadProgress_ = std::move(block);
    if (transfer_) {
        transfer_->download.reported.store(static_cast<bool>(downloadProgress_), std::memory_order_release);
    }
}

void HTTPRequestOperation::setOutputFile(std::filesystem::path file) {
    setOutputFile(std::move(file), maximumResponseLength());
}

void HTTPRequestOperation::setOutputFile(std::filesystem::path file, std::uint64_t maximumLength) {
    if (state_ == State::Ready) {
        outputFile_ = std::move(file);
        outputFileLimit_ = maximumLength;
    }
}

std::size_t HTTPRequestOperation::maximumResponseLength() {
    return maximumLength.load();
}

void HTTPRequestOperation::setMaximumResponseLength(std::size_t bytes) {
    maximumLength.store(bytes);
}

bool HTTPRequestOperation::waitForPendingDeliveries(double realTimeoutSeconds) {
    if (RunLoop::main().isLoopThread()) {
        // The exchanges move only while the loop looks at their sockets; no task runs meanwhile.
        return RunLoop::main().serviceDescriptorsUntil(
            []() KIT_EXCLUDES(pendingMutex) {
                MutexLock lock(pendingMutex);
                return pending == 0;
            },
            realTimeoutSeconds);
    }
    const auto deadline = ConditionVariable::deadlineAfter(realTimeoutSeconds);
    UniqueLock lock(pendingMutex);
    while (pending != 0 && pendingChanged.waitUntil(lock, deadline)) {
    }
    return pending == 0;
}

HTTPRequestOperation::Transfer& HTTPRequestOperation::exchangeTransfer() {
    if (!transfer_) {
        auto transfer = std::make_shared<Transfer>();
        transfer->operation = owning(*this);
        transfer->serializer = std::move(startSerializer_);
        transfer->limit = startLimit_;
        transfer->download.reported.store(static_cast<bool>(downloadProgress_));
        transfer->upload.reported.store(static_cast<bool>(uploadProgress_));
        transfer_ = std::move(transfer);
    }
    return *transfer_;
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
    startSerializer_ = responseSerializer();
    startLimit_ = maximumResponseLength();
    if (const auto own = startSerializer_ ? startSerializer_->maximumResponseLength() : std::nullopt) {
        startLimit_ = std::min(startLimit_, *own);
    }

    if (outputFile_) {
        Transfer& transfer = exchangeTransfer();
        transfer.file = nullptr;
        // A download is the user's alone, as every file of the sandbox.
        const int fd =
            ::open(outputFile_->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            transfer.file = ::fdopen(fd, "wb");
            if (transfer.file == nullptr) {
                ::close(fd);
            }
        }
        transfer.fileLimit = outputFileLimit_;
        if (transfer.file == nullptr) {
            dispatch::main([delivery = Outcome::Delivery(self), url = request_.url] {
                Outcome outcome;
                outcome.error = makeURLError(URLError::CannotCreateFile, url);
                delivery.operation().finish(std::move(outcome));
            });
            return;
        }
    }

    // The blocks capture a plain pointer to the operation: it fits in the block itself, where an
    // owning pointer would cost an allocation per block and request. The session keeps the
    // operation (as the owner of its request) until the completion has run; the operation holds
    // its transfer until it finishes.
    HTTPRequestOperation* const operation = this;
    Session::Callbacks callbacks;
    callbacks.didReceiveResponse = [operation](const HTTPURLResponse& response) {
        Transfer& current = operation->exchangeTransfer();
        const std::int64_t expected = response.expectedContentLength();
        current.download.expected = expected;
        if (current.file == nullptr && expected > 0 && expected <= static_cast<std::int64_t>(current.limit)) {
            if (current.body.capacity() == 0) {
                current.body = BodyBuffers::take(static_cast<std::size_t>(expected));
            } else {
                current.body.reserve(static_cast<std::size_t>(expected));
            }
        }
    };
    callbacks.didReceiveData = [operation](const std::uint8_t* bytes, std::size_t length) -> long {
        Transfer& current = operation->exchangeTransfer();
        if (const long refusal = current.keep(bytes, length); refusal != 0) {
            return refusal;
        }
        if (const auto step = current.download.add(static_cast<std::int64_t>(length))) {
            dispatch::main([weak = current.operation, step = *step, total = current.download.total,
                            expected = current.download.expected] {
                auto operation = weak.lock();
                if (operation && operation->isExecuting() && operation->downloadProgress_) {
                    operation->downloadProgress_(step, total, expected);
                }
            });
        }
        return 0;
    };
    callbacks.didSendBodyData = [operation](std::int64_t sent, std::int64_t, std::int64_t expected) {
        Transfer& current = operation->exchangeTransfer();
        current.upload.expected = expected;
        if (const auto step = current.upload.add(sent)) {
            dispatch::main([weak = current.operation, step = *step, total = current.upload.total, expected] {
                auto operation = weak.lock();
                if (operation && operation->isExecuting() && operation->uploadProgress_) {
                    operation->uploadProgress_(step, total, expected);
                }
            });
        }
    };
    callbacks.didComplete = [operation](std::optional<HTTPURLResponse>&& response,
                                        std::optional<Error>&& error) {
        Ptr self = owning(*operation);
        if (!self || self->state_ == State::Finished) {
            endDelivery();
            return;
        }
        self->exchangeTransfer();
        std::shared_ptr<Transfer> transfer = self->transfer_;
        transfer->closeFile();
        Outcome& outcome = transfer->outcome;
        outcome.response = std::move(response);
        outcome.error = std::move(error);
        if (transfer->body.size() > kReadOnLoopLimit) {
            // A large body is read on a worker, so that other exchanges do not wait for it; the
            // end then goes to the main run loop in one task.
            dispatch::global([self = std::move(self), transfer = std::move(transfer)]() mutable {
                transfer->read();
                dispatch::main(
                    [delivery = Outcome::Delivery(std::move(self)), transfer = std::move(transfer)] {
                        delivery.operation().finish(std::move(transfer->outcome));
                    });
                endDelivery();
            });
            return;
        }
        transfer.reset();
        // A small body is read in the task that finishes the operation: the engine goes on with
        // the other exchanges (and sends what waited for this connection) first, and the reply is
        // read, handed to the blocks and released while it is fresh in the cache.
        dispatch::main([delivery = Outcome::Delivery(std::move(self))] {
            HTTPRequestOperation& operation = delivery.operation();
            Transfer& current = *operation.transfer_;
            current.read();
            operation.finish(std::move(current.outcome));
        });
        endDelivery();
    };
    callbacks.owner = self;
    beginDelivery();
    // The request is handed over as part of the operation: no copy, no block of its own.
    transferId_ =
        Session::shared().start(std::shared_ptr<const URLRequest>(self, &request_), std::move(callbacks));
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
    dispatch::main([delivery = Outcome::Delivery(owning(*this))] { delivery.operation().finish(Outcome()); });
}

void HTTPRequestOperation::finish(Outcome outcome) {
    if (state_ == State::Finished) {
        return;
    }
    // Progress that went by before a block was set.
    if (outcome.unreportedUpload > 0 && uploadProgress_) {
        uploadProgress_(outcome.unreportedUpload, outcome.uploaded, outcome.uploadExpected);
    }
    if (outcome.unreportedDownload > 0 && downloadProgress_) {
        downloadProgress_(outcome.unreportedDownload, outcome.downloaded, outcome.downloadExpected);
    }
    state_ = State::Finished;
    if (cancelled_) {
        outcome.error = makeURLError(URLError::Cancelled, request_.url);
        outcome.object = Value();
    }
    response_ = std::move(outcome.response);
    responseData_ = std::move(outcome.body);
    responseObject_ = std::move(outcome.object);
    error_ = std::move(outcome.error);
    transfer_.reset();
    startSerializer_.reset();

    auto self = owning(*this);
    if (queue_ != nullptr) {
        queue_->remove(*this);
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
