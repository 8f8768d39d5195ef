#pragma once
// kit::net::HTTPRequestOperation: one HTTP exchange with its reply handling.
//  - start() sends the request through Session::shared(); an operation starts once, later calls
//    do nothing. A queue starts the operations added to it.
//  - The body is kept in memory (at most maximumResponseLength() bytes, or the response
//    serializer's own smaller bound: a larger body ends the exchange with
//    URLError::DataLengthExceedsMaximum) or, with setOutputFile, streamed into a file that replaces
//    any earlier one, under a bound of its own.
//  - At the end, in one task on the main run loop, the response serializer (an
//    HTTPResponseSerializer unless set) checks the response and reads the body (a body over 1 MiB
//    is read on a worker before that task), the operation is finished and exactly one block runs:
//    success (operation, reply object) or failure (operation, error). Blocks are released after
//    they ran. The body is moved from the session's buffer to responseData(), never copied.
//  - cancel() ends a running exchange; the failure block then receives URLError::Cancelled
//    (also when an operation cancelled before it started is started by its queue).
//  - Upload and download progress (bytes this step, bytes in all, bytes expected in all; -1
//    when unknown) are reported on the main run loop, and only while a block is set: without one
//    nothing is posted. A block set after the operation started gets what went by before in its
//    first step (at the latest just before the operation finishes), so its steps add up to the
//    total.
// Everything but the network work happens on the main thread: make, set up, start and cancel
// operations there. Operations are made with kit::create (operationWithRequest); one that no
// shared_ptr owns never starts.

#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/net/URLRequest.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit::net {

class HTTPResponseSerializer;
class OperationQueue;

class HTTPRequestOperation : public Object {
public:
    using Ptr = std::shared_ptr<HTTPRequestOperation>;
    using SuccessBlock = std::function<void(const Ptr& operation, const Value& responseObject)>;
    using FailureBlock = std::function<void(const Ptr& operation, const Error& error)>;
    using ProgressBlock =
        std::function<void(std::int64_t bytes, std::int64_t totalBytes, std::int64_t totalExpected)>;

    explicit HTTPRequestOperation(URLRequest request);
    ~HTTPRequestOperation() override;
    static Ptr operationWithRequest(URLRequest request);

    const URLRequest& request() const { return request_; }
    // Available once finished (the response also when the exchange failed after it arrived).
    const std::optional<HTTPURLResponse>& response() const { return response_; }
    const Data& responseData() const { return responseData_; }
    const Value& responseObject() const { return responseObject_; }
    const std::optional<Error>& error() const { return error_; }

    std::shared_ptr<HTTPResponseSerializer> responseSerializer() const;
    void setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer);
    const Dictionary& userInfo() const;

    void setCompletionBlockWithSuccess(SuccessBlock success, FailureBlock failure);
    void setUploadProgressBlock(ProgressBlock block);
    void setDownloadProgressBlock(ProgressBlock block);
    // Streams the body into this file instead of memory. Set before start. A body longer than the
    // maximum (maximumResponseLength() unless given) ends the exchange with
    // URLError::DataLengthExceedsMaximum, as in memory, with what was written so far in the file.
    void setOutputFile(std::filesystem::path file);
    void setOutputFile(std::filesystem::path file, std::uint64_t maximumLength);

    void start();
    void cancel();
    bool isExecuting() const { return state_ == State::Executing; }
    bool isFinished() const { return state_ == State::Finished; }
    bool isCancelled() const { return cancelled_; }

    // The largest body kept in memory (64 MiB unless set). Safe from any thread.
    static constexpr std::size_t kDefaultMaximumResponseLength = 64u * 1024u * 1024u;
    static std::size_t maximumResponseLength();
    static void setMaximumResponseLength(std::size_t bytes);

    // Waits (real time) until every started operation has handed its end to the main run loop,
    // so that nothing arrives there later; false on time-out. Tests call it after cancelling
    // what is left, before they drop the run loop's tasks.
    static bool waitForPendingDeliveries(double realTimeoutSeconds);

    std::string className() const override { return "HTTPRequestOperation"; }

protected:
    // The user info an operation starts with, made when it is first asked for (none unless a
    // subclass has one).
    virtual Dictionary initialUserInfo() const { return {}; }

private:
    friend class OperationQueue;
    enum class State { Ready, Executing, Finished };
    struct Transfer;
    struct Outcome;

    void finish(Outcome outcome);
    void finishCancelledLater();
    // The exchange's working state, made when the exchange first needs it: a request waiting for
    // a connection holds none.
    Transfer& exchangeTransfer();

    // Shared with the session while the exchange runs (the session holds the operation through
    // it), never changed.
    const URLRequest request_;
    mutable std::shared_ptr<HTTPResponseSerializer> responseSerializer_;
    // The serializer and the body's bound as the operation started: the exchange reads its reply
    // with them.
    std::shared_ptr<HTTPResponseSerializer> startSerializer_;
    std::size_t startLimit_ = 0;
    bool serializerSet_ = false;
    // Made when first asked for (initialUserInfo) or set.
    mutable std::optional<Dictionary> userInfo_;
    SuccessBlock success_;
    FailureBlock failure_;
    ProgressBlock uploadProgress_;
    ProgressBlock downloadProgress_;
    std::optional<std::filesystem::path> outputFile_;
    std::uint64_t outputFileLimit_ = 0;

    State state_ = State::Ready;
    bool cancelled_ = false;
    std::uint64_t transferId_ = 0;
    std::shared_ptr<Transfer> transfer_;

    std::optional<HTTPURLResponse> response_;
    Data responseData_;
    Value responseObject_;
    std::optional<Error> error_;

    // The queue holding the operation, and its slot there (the queue's bookkeeping).
    mutable OperationQueue* queue_ = nullptr;
    mutable std::size_t queueSlot_ = 0;
};

} // namespace kit::net
