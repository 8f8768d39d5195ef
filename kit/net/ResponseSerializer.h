#pragma once
// Response serializers: they check a response and turn its body into the reply object.
//  - HTTPResponseSerializer: acceptable status codes (200 to 299) and, when set, acceptable
//    content types; the reply object is the body as data.
//  - JSONResponseSerializer: content types "application/json", "text/json" and "text/javascript"
//    by default; the body read as JSON (an empty body or a single space gives no object and no
//    error), null-valued keys removed at any depth when asked.
// A JSON serializer may read the list of a given address's replies element by element
// (readElements): each element is handed on as soon as it is read, on the thread that reads the
// body, and the reply holds what it was made into in its place.
// Errors: a status outside the set gives URLErrorDomain URLError::BadServerResponse (-1011); a
// non-empty body of a content type outside the set gives URLError::CannotDecodeContentData
// (-1016); a body that is not JSON gives CocoaErrorDomain 3840.
// A serializer is shared by the requests of its owner and read on worker threads: every member
// is safe from any thread.

#include "kit/foundation/Error.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/net/URLRequest.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kit::json {
struct ElementReading;
}

namespace kit::net {

class HTTPResponseSerializer : public Object {
public:
    HTTPResponseSerializer();

    std::set<long> acceptableStatusCodes() const;
    // Nothing: any content type is accepted.
    std::optional<std::set<std::string>> acceptableContentTypes() const;
    void setAcceptableContentTypes(std::optional<std::set<std::string>> types);
    // The same for a set of types; setting the types already set copies nothing.
    void setAcceptableContentTypes(const std::set<std::string>& types);

    // The longest body of the replies read with this serializer, when they are known to be shorter
    // than the operation's bound (HTTPRequestOperation::maximumResponseLength): an exchange started
    // with it ends with URLError::DataLengthExceedsMaximum as soon as its body passes the bound,
    // before the rest is taken. Nothing (the default): the operation's bound alone.
    std::optional<std::size_t> maximumResponseLength() const;
    void setMaximumResponseLength(std::optional<std::size_t> bytes);

    // False, with the error when one is due, when the response is not acceptable. An empty body
    // of an unaccepted content type is not an error.
    bool validateResponse(const HTTPURLResponse& response, const Data& data,
                          std::optional<Error>& error) const;
    // The reply object; error set when the response is not acceptable or the body unreadable.
    virtual Value responseObject(const HTTPURLResponse& response, const Data& data,
                                 std::optional<Error>& error) const;

    std::string className() const override { return "HTTPResponseSerializer"; }

protected:
    mutable Mutex mutex_;

private:
    std::set<long> statusCodes_ KIT_GUARDED_BY(mutex_);
    std::optional<std::set<std::string>> contentTypes_ KIT_GUARDED_BY(mutex_);
    std::optional<std::size_t> maximumLength_ KIT_GUARDED_BY(mutex_);
};

class JSONResponseSerializer : public HTTPResponseSerializer {
public:
    // Reading options (bits).
    static constexpr unsigned MutableContainers = 1;
    static constexpr unsigned MutableLeaves = 2;
    static constexpr unsigned AllowFragments = 4;

    JSONResponseSerializer();

    unsigned readingOptions() const;
    void setReadingOptions(unsigned options);
    bool removesKeysWithNullValues() const;
    void setRemovesKeysWithNullValues(bool removes);

    // Replies from the address (a response address that begins with it, followed by its end, a
    // '?' or a '&') are read with the element reading. Setting an address again replaces its
    // reading.
    void readElements(const std::string& url, const json::ElementReading& reading);

    Value responseObject(const HTTPURLResponse& response, const Data& data,
                         std::optional<Error>& error) const override;

    std::string className() const override { return "JSONResponseSerializer"; }

private:
    // The reading of replies from the address, or nothing.
    std::shared_ptr<const json::ElementReading> elementReadingFor(const std::string& url) const
        KIT_REQUIRES(mutex_);

    unsigned readingOptions_ KIT_GUARDED_BY(mutex_) = 0;
    bool removesNulls_ KIT_GUARDED_BY(mutex_) = false;
    std::vector<std::pair<std::string, std::shared_ptr<const json::ElementReading>>>
        elementReadings_ KIT_GUARDED_BY(mutex_);
};

} // namespace kit::net
