#pragma once
// What one request operation delivered to its blocks, and the JSON serializer and recording
// blocks the operation tests give every operation.

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/ResponseSerializer.h"

#include <optional>

namespace kit::testing {

struct Outcome {
    int successes = 0;
    int failures = 0;
    bool onMain = true;
    Value object;
    std::optional<Error> error;
    bool done() const { return successes + failures > 0; }
};

// JSON replies (fragments allowed), each block recording into the outcome.
inline void recordJSONOutcome(const kit::net::HTTPRequestOperation::Ptr& operation, Outcome& outcome) {
    using kit::net::HTTPRequestOperation;
    auto serializer = kit::create<kit::net::JSONResponseSerializer>();
    serializer->setReadingOptions(kit::net::JSONResponseSerializer::AllowFragments);
    operation->setResponseSerializer(serializer);
    operation->setCompletionBlockWithSuccess(
        [&outcome](const HTTPRequestOperation::Ptr&, const Value& object) {
            ++outcome.successes;
            outcome.onMain = outcome.onMain && kit::dispatch::isMainThread();
            outcome.object = object;
        },
        [&outcome](const HTTPRequestOperation::Ptr&, const Error& error) {
            ++outcome.failures;
            outcome.onMain = outcome.onMain && kit::dispatch::isMainThread();
            outcome.error = error;
        });
}

} // namespace kit::testing
