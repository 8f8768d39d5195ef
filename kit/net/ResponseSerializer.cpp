/*
 * Checks an HTTP reply's status and media type, then turns its body into the reply object. Both
 * responseObject methods begin with validateResponse, which reports a refusal through its result
 * and through error; the plain serializer returns the bytes whatever the verdict, while the JSON
 * one decides from the error whether parsing still makes sense. Settings shared between threads
 * sit behind mutex_, which is held to copy or compare them and is released before a body is
 * parsed.
 */
#include "kit/net/ResponseSerializer.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Mutex.h"
#include "kit/net/URLError.h"

#include <algorithm>
#include <string_view>

namespace kit::net {

namespace {

// The reason texts, in the app's Chinese, for the statuses a server of ours is likely to send.
std::string reasonForStatus(long status) {
    // Listed statuses have their own text; the rest fall through tests that must run from high to
    // low, since 503 would also pass a test for 200. So 418 gives the 4xx text, 204 the 2xx text,
    // and whatever is below 200 the last one.
    switch (status) {
    case 300:
        return "多种选择";
    case 301:
        return "已永久移动";
    case 302:
        return "已找到";
    case 304:
        return "未修改";
    case 400:
        return "请求有误";
    case 401:
        return "未授权";
    case 403:
        return "禁止访问";
    case 404:
        return "未找到";
    case 405:
        return "不允许的方法";
    case 408:
        return "请求超时";
    case 413:
        return "请求过大";
    case 500:
        return "服务器内部错误";
    case 501:
        return "未实现";
    case 502:
        return "网关错误";
    case 503:
        return "服务不可用";
    case 504:
        return "网关超时";
    default:
        if (status >= 500) {
            return "服务器错误";
        }
        if (status >= 400) {
            return "客户端错误";
        }
        if (status >= 300) {
            return "已重定向";
        }
        if (status >= 200) {
            return "成功";
        }
        return "信息";
    }
}

Error responseError(long code, const std::string& description, const HTTPURLResponse& response) {
    Dictionary info;
    info.set(Error::LocalizedDescriptionKey, Value(description));
    info.set(ErrorFailingURLStringKey, Value(response.url));
    return Error(URLErrorDomain, code, info);
}

// The response's media type, lower-cased and without parameters (HTTPURLResponse::mimeType), in
// `buffer` when it fits, else in `made`.
template <std::size_t N>
std::string_view mediaType(const HTTPURLResponse& response, char (&buffer)[N], std::string& made) {
    // The result points into buffer or made, so both must outlive it. Without the field it is
    // empty, which matches no ordinary type in a set.
    const std::string* type = response.headers.find("Content-Type");
    if (type == nullptr) {
        return {};
    }
    std::string_view view(*type);
    // With no ';' find gives npos and substr keeps the whole value. " Application/JSON ;
    // charset=utf-8" is cut and trimmed to "Application/JSON", then lower-cased below.
    view = view.substr(0, view.find(';'));
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) {
        view.remove_prefix(1);
    }
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) {
        view.remove_suffix(1);
    }
    // Exactly N characters still fit: the view carries its length, so no terminator is stored.
    if (view.size() > N) {
        made = response.mimeType();
        return made;
    }
    std::transform(view.begin(), view.end(), buffer,
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return {buffer, view.size()};
}

bool isTopLevelContainer(const Value& value) {
    return value.isArray() || value.isDictionary();
}

} // namespace

HTTPResponseSerializer::HTTPResponseSerializer() {
    for (long code = 200; code <= 299; ++code) {
        statusCodes_.insert(code);
    }
}

std::set<long> HTTPResponseSerializer::acceptableStatusCodes() const {
    MutexLock lock(mutex_);
    return statusCodes_;
}

std::optional<std::size_t> HTTPResponseSerializer::maximumResponseLength() const {
    MutexLock lock(mutex_);
    return maximumLength_;
}

void HTTPResponseSerializer::setMaximumResponseLength(std::optional<std::size_t> bytes) {
    MutexLock lock(mutex_);
    maximumLength_ = bytes;
}

std::optional<std::set<std::string>> HTTPResponseSerializer::acceptableContentTypes() const {
    MutexLock lock(mutex_);
    return contentTypes_;
}

void HTTPResponseSerializer::setAcceptableContentTypes(std::optional<std::set<std::string>> types) {
    MutexLock lock(mutex_);
    contentTypes_ = std::move(types);
}

// Comparison and assignment share one lock, so no other setter can come between them. When no set
// is stored, even an empty one is assigned: it accepts no type, unlike nothing, which accepts all.
void HTTPResponseSerializer::setAcceptableContentTypes(const std::set<std::string>& types) {
    MutexLock lock(mutex_);
    if (!contentTypes_ || *contentTypes_ != types) {
        contentTypes_ = types;
    }
}

bool HTTPResponseSerializer::validateResponse(const HTTPURLResponse& response, const Data& data,
                                              std::optional<Error>& error) const {
    // The media type as mimeType() gives it, made in place when it is short (it is compared with
    // a few types for every reply).
    char buffer[64];
    std::string made;
    const std::string_view mime = mediaType(response, buffer, made);
    bool statusAccepted = false;
    bool typeAccepted = false;
    {
        MutexLock lock(mutex_);
        statusAccepted = statusCodes_.contains(response.statusCode);
        // The comparison is exact and mime is already lower-cased, so types in the set must be
        // lower-case to match.
        typeAccepted =
            !contentTypes_ || std::any_of(contentTypes_->begin(), contentTypes_->end(),
                                          [mime](const std::string& type) { return type == mime; });
    }
    // Status goes first: a 500 reply with an HTML body reports BadServerResponse, not the content
    // type, and the JSON serializer therefore still tries to read it.
    if (!statusAccepted) {
        error = responseError(URLError::BadServerResponse,
                              "请求失败：" + reasonForStatus(response.statusCode) + " (" +
                                  std::to_string(response.statusCode) + ")",
                              response);
        return false;
    }
    if (!typeAccepted) {
        // With an empty body the result is false while error stays as it was, so callers must look
        // at both.
        if (!data.empty()) {
            error =
                responseError(URLError::CannotDecodeContentData, "请求失败：无法接受的内容类型", response);
        }
        return false;
    }
    return true;
}

Value HTTPResponseSerializer::responseObject(const HTTPURLResponse& response, const Data& data,
                                             std::optional<Error>& error) const {
    // The verdict is left to error alone; the body is handed back even when refused.
    validateResponse(response, data, error);
    return Value(data);
}

JSONResponseSerializer::JSONResponseSerializer() {
    setAcceptableContentTypes(std::set<std::string>{"application/json", "text/json", "text/javascript"});
}

unsigned JSONResponseSerializer::readingOptions() const {
    MutexLock lock(mutex_);
    return readingOptions_;
}

void JSONResponseSerializer::setReadingOptions(unsigned options) {
    MutexLock lock(mutex_);
    readingOptions_ = options;
}

bool JSONResponseSerializer::removesKeysWithNullValues() const {
    MutexLock lock(mutex_);
    return removesNulls_;
}

void JSONResponseSerializer::setRemovesKeysWithNullValues(bool removes) {
    MutexLock lock(mutex_);
    removesNulls_ = removes;
}

void JSONResponseSerializer::readElements(const std::string& url, const json::ElementReading& reading) {
    // Copied before locking, to keep the lock short. A reply being parsed holds its own reference,
    // so replacing a reading does not pull it away.
    auto kept = std::make_shared<const json::ElementReading>(reading);
    MutexLock lock(mutex_);
    for (auto& [address, existing] : elementReadings_) {
        if (address == url) {
            existing = std::move(kept);
            return;
        }
    }
    elementReadings_.emplace_back(url, std::move(kept));
}

std::shared_ptr<const json::ElementReading>
JSONResponseSerializer::elementReadingFor(const std::string& url) const {
    // The first match in order of registration wins, not the longest. "/list" matches
    // "/list?page=2" but not "/lists"; '&' serves an address that already contains a query.
    for (const auto& [address, reading] : elementReadings_) {
        if (url.starts_with(address) &&
            (url.size() == address.size() || url[address.size()] == '?' || url[address.size()] == '&')) {
            return reading;
        }
    }
    return nullptr;
}

Value JSONResponseSerializer::responseObject(const HTTPURLResponse& response, const Data& data,
                                             std::optional<Error>& error) const {
    if (!validateResponse(response, data, error)) {
        // An unreadable content type is not read at all; a bad status still is, so that the
        // body of an error reply stays available.
        if (!error || error->code() == URLError::CannotDecodeContentData) {
            // Reached without an error when an unaccepted type came with an empty body: no object,
            // no error.
            return Value();
        }
    }
    if (data.empty() || (data.size() == 1 && data[0] == ' ')) {
        return Value();
    }
    unsigned options = 0;
    bool removeNulls = false;
    std::shared_ptr<const json::ElementReading> reading;
    {
        // Taken together under one lock, so a setter on another thread cannot mix old and new
        // settings within one reply.
        MutexLock lock(mutex_);
        options = readingOptions_;
        removeNulls = removesNulls_;
        if (!elementReadings_.empty()) {
            reading = elementReadingFor(response.url);
        }
    }
    // A view of the caller's bytes, not a copy; data must stay unchanged until parsing ends.
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    Value object;
    if (reading) {
        object = removeNulls ? json::parseDroppingNulls(text, *reading) : json::parse(text, *reading);
    } else {
        object = removeNulls ? json::parseDroppingNulls(text) : json::parse(text);
    }
    // A body of 42 parses, yet without AllowFragments it is refused like malformed text, because
    // its top level is neither array nor dictionary.
    if (object.isNone() || (!(options & AllowFragments) && !isTopLevelContainer(object))) {
        // An earlier status error is kept: a 502 with an HTML page stays BadServerResponse instead
        // of turning into a format error.
        if (!error) {
            Dictionary info;
            info.set(Error::LocalizedDescriptionKey, Value("未能读取数据，因为它的格式不正确。"));
            error = Error(CocoaErrorDomain, PropertyListReadCorruptError, info);
        }
        return Value();
    }
    // The object can come with error set, as for a 400 reply with a JSON body, so having an object
    // does not mean success.
    return object;
}

} // namespace kit::net
