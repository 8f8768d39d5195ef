#pragma once
// The request and response records of the kit's HTTP client.
//  - HeaderFields: header fields in the order they were set; names compare case-insensitively
//    (setting "content-type" replaces "Content-Type" in place).
//  - URLRequest: URL text, method, header fields, body, idle time-out and cellular access.
//  - HTTPURLResponse: the final response of an exchange (after redirects): URL, status code and
//    header fields, with the MIME type, text encoding and expected length read from them.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::net {

class HeaderFields {
public:
    using Field = std::pair<std::string, std::string>;

    HeaderFields() = default;
    HeaderFields(std::initializer_list<Field> fields);

    // The value of the field of that name (any case), or nothing.
    std::optional<std::string> value(std::string_view name) const;
    // The same without a copy: the stored value, valid until the fields change, or nullptr.
    const std::string* find(std::string_view name) const;
    bool contains(std::string_view name) const;
    // Replaces the field of that name (keeping its place and the first spelling), or appends it.
    void set(std::string_view name, std::string_view value);
    // A repeated field: the value goes after the one there, comma-separated; a new name is
    // appended.
    void add(std::string_view name, std::string_view value);
    void reserve(std::size_t count) { fields_.reserve(count); }
    void remove(std::string_view name);
    void clear() { fields_.clear(); }

    std::size_t count() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }
    const std::vector<Field>& fields() const { return fields_; }
    std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
    std::vector<Field>::const_iterator end() const { return fields_.end(); }

    // Names and values as a dictionary of texts (the platform's allHeaderFields).
    Dictionary dictionary() const;

    static bool namesEqual(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

struct URLRequest {
    // The default idle time-out of a request, in seconds.
    static constexpr double kDefaultTimeoutInterval = 60.0;

    std::string url;
    std::string httpMethod = "GET";
    HeaderFields headers;
    Data httpBody;
    // Seconds without any byte sent or received (connecting included) after which the exchange
    // fails as timed out.
    double timeoutInterval = kDefaultTimeoutInterval;
    bool allowsCellularAccess = true;
    // The server keeps the exchange open until it has something to say (a push channel's ask):
    // waiting for it is no work under way (Session::workingTransferCount), and the app shows no
    // network activity for it. Its time-out must outlast the server's longest hold.
    bool heldByServer = false;

    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const {
        return headers.value(name);
    }
    void setValueForHTTPHeaderField(std::string_view value, std::string_view name) {
        headers.set(name, value);
    }
};

struct HTTPURLResponse {
    std::string url;
    long statusCode = 0;
    HeaderFields headers;

    // The Content-Type's media type, lower-cased, without parameters ("" when there is none).
    std::string mimeType() const;
    // The Content-Length, or -1 when it is unknown.
    std::int64_t expectedContentLength() const;
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const {
        return headers.value(name);
    }
};

// An address the client fetches over the web: "http://" or "https://" at its start, the scheme in
// any case (schemes are case-insensitive). Anything else (a local file, a script, a bare host) is
// not one.
bool isWebAddress(std::string_view url);

} // namespace kit::net
