#pragma once
// Building requests.
//  - HTTPRequestSerializer: a URL text, a method and parameters become a URLRequest. GET, HEAD and
//    DELETE put the parameters into the URL query ("&" when the URL already has a "?"), other
//    methods send them as a form body ("application/x-www-form-urlencoded" unless a Content-Type
//    is set). Query and form text: pairs sorted by key, keys and values escaped per RFC 3986
//    (only ASCII letters, digits and "-._~" stay as they are); nested dictionaries give
//    "key[sub]=v", arrays "key[]=v" per element, a null value the bare key. Each request gets the
//    serializer's header fields (by default "Accept-Language" with the user's preferred languages
//    and "User-Agent" "<executable>/<short version> (<model>; iOS <system version>;
//    Scale/<scale>)"), its time-out (60 s by default) and cellular access flag.
//  - MultipartFormData: the parts of a multipart/form-data body; parameters come first, as form
//    fields, then what the caller appends.
// A URL text that cannot be sent (see Session::isValidURL) gives no request and a
// URLError::BadURL error. Settings are made and read on one thread (the main thread).

#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/net/URLRequest.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::net {

class MultipartFormData {
public:
    explicit MultipartFormData(std::string boundary);

    void appendPartWithFileData(const Data& data, std::string_view name, std::string_view fileName,
                                std::string_view mimeType);
    void appendPartWithFormData(const Data& data, std::string_view name);

    const std::string& boundary() const { return boundary_; }
    std::size_t partCount() const { return parts_.size(); }
    // The whole body: each part as "--boundary", its header fields, a blank line and its bytes,
    // then "--boundary--".
    Data body() const;

private:
    struct Part {
        HeaderFields headers;
        Data body;
    };
    std::string boundary_;
    std::vector<Part> parts_;
};

class HTTPRequestSerializer : public Object {
public:
    HTTPRequestSerializer();

    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    bool allowsCellularAccess() const { return allowsCellularAccess_; }
    void setAllowsCellularAccess(bool allows) { allowsCellularAccess_ = allows; }
    // Marks every request made as held by the server (URLRequest::heldByServer).
    bool heldByServer() const { return heldByServer_; }
    void setHeldByServer(bool held) { heldByServer_ = held; }

    const HeaderFields& HTTPRequestHeaders() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const {
        return headers_.value(name);
    }
    // Nothing removes the field.
    void setValueForHTTPHeaderField(const std::optional<std::string>& value, std::string_view name);

    // The request, or nothing (with error set) when the URL text cannot be sent.
    std::optional<URLRequest> requestWithMethod(std::string_view method, const std::string& url,
                                                const Value& parameters,
                                                std::optional<Error>* error = nullptr) const;
    // A multipart/form-data request: parameters first, then the parts the block appends. GET and
    // HEAD cannot carry a body: nothing, with error set.
    std::optional<URLRequest>
    multipartFormRequestWithMethod(std::string_view method, const std::string& url, const Value& parameters,
                                   const std::function<void(MultipartFormData&)>& block,
                                   std::optional<Error>* error = nullptr) const;

    // "a=1&b=2" for a dictionary, "" for anything else.
    static std::string queryStringFromParameters(const Value& parameters);

    // The "Accept-Language" value: up to six preferred languages with falling q values
    // ("zh-CN;q=1, en;q=0.9").
    static std::string acceptLanguageHeader();
    static std::string userAgentHeader();
    // The user's preferred languages: from $LANGUAGE or $LANG ("zh_CN.UTF-8" -> "zh-CN"), "en"
    // when neither names one, unless set (tests).
    static std::vector<std::string> preferredLanguages();
    static void setPreferredLanguages(std::optional<std::vector<std::string>> languages);

    std::string className() const override { return "HTTPRequestSerializer"; }

private:
    double timeoutInterval_ = URLRequest::kDefaultTimeoutInterval;
    bool allowsCellularAccess_ = true;
    bool heldByServer_ = false;
    HeaderFields headers_;
};

} // namespace kit::net
