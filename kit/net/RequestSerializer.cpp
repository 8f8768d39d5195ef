/*
 * Builds URLRequests from a method, a URL and a Value of parameters, starting from header fields
 * filled in at construction. Nested parameters are first flattened into an ordered list of pairs,
 * which becomes a query string, a form body or multipart parts. The multipart path goes through
 * requestWithMethod for its checks and defaults, then sets a body of its own. The language
 * override is shared by the whole process and read as a serializer is constructed, so a later
 * change doesn't reach existing ones.
 */
#include "kit/net/RequestSerializer.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Text.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace kit::net {

namespace {

Mutex languagesMutex;
// No value means the environment decides; a list set here is returned as it is, even an empty one.
std::optional<std::vector<std::string>> languagesOverride KIT_GUARDED_BY(languagesMutex);

std::string escaped(std::string_view text) {
    return kit::text::addingURLComponentEscapes(text);
}

// The field value text of a parameter ("%@" of scalars).
std::string fieldText(const Value& value) {
    return value.description();
}

// Walks depth first, putting the path into the key: {"a": {"y": 2, "x": [1, 3]}} gives a[x][] = 1,
// a[x][] = 3, a[y] = 2. Dictionary keys are sorted so that equal parameters give equal output, and
// arrays keep their order. An empty dictionary or array adds no pair.
void collectPairs(const std::string& key, const Value& value,
                  std::vector<std::pair<std::string, Value>>& out) {
    if (auto dictionary = value.dictionary()) {
        std::vector<std::string> keys = dictionary->keys();
        std::sort(keys.begin(), keys.end());
        for (const auto& nested : keys) {
            collectPairs(key.empty() ? nested : key + "[" + nested + "]", dictionary->get(nested), out);
        }
    } else if (auto array = value.array()) {
        for (const auto& element : *array) {
            collectPairs(key + "[]", element, out);
        }
    } else {
        out.emplace_back(key, value);
    }
}

std::vector<std::pair<std::string, Value>> pairsFromParameters(const Value& parameters) {
    std::vector<std::pair<std::string, Value>> out;
    // The top level must be a dictionary, since a bare array or scalar has no name to send it
    // under; those give no pairs.
    if (parameters.isDictionary()) {
        collectPairs("", parameters, out);
    }
    return out;
}

// Cuts off encoding and modifier and turns underscores into hyphens: "de_DE.UTF-8" becomes
// "de-DE". "C.UTF-8" is cut to "C", which names no language and gives an empty string.
std::string languageFromLocale(std::string locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return "";
    }
    std::replace(locale.begin(), locale.end(), '_', '-');
    return locale;
}

// A line break would end the header field and let the rest of the text pass for another one.
std::string headerSafe(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// A name inside a Content-Disposition quoted string: quotes and line breaks escaped.
std::string quotedName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

std::string makeBoundary() {
    struct Generator {
        Mutex mutex;
        std::mt19937 engine KIT_GUARDED_BY(mutex){std::random_device{}()};
    };
    // Made on first use and never freed, so it stays usable while other statics are destroyed at
    // exit. The mutex is needed because the engine changes its state with each number drawn.
    static Generator* shared = new Generator;
    MutexLock lock(shared->mutex);
    auto& generator = shared->engine;
    // The prefix takes 9 characters and the two 32-bit numbers 8 hex digits each: 26 bytes with
    // the terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "Boundary+%08X%08X", static_cast<unsigned>(generator()),
                  static_cast<unsigned>(generator()));
    return buffer;
}

bool encodesParametersInURI(std::string_view method) {
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

} // namespace

// ---- MultipartFormData ---------------------------------------------------------------------

MultipartFormData::MultipartFormData(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartFormData::appendPartWithFileData(const Data& data, std::string_view name,
                                               std::string_view fileName, std::string_view mimeType) {
    HeaderFields headers;
    headers.set("Content-Disposition",
                "form-data; name=\"" + quotedName(name) + "\"; filename=\"" + quotedName(fileName) + "\"");
    headers.set("Content-Type", headerSafe(std::string(mimeType)));
    parts_.push_back(Part{std::move(headers), data});
}

void MultipartFormData::appendPartWithFormData(const Data& data, std::string_view name) {
    HeaderFields headers;
    headers.set("Content-Disposition", "form-data; name=\"" + quotedName(name) + "\"");
    parts_.push_back(Part{std::move(headers), data});
}

// Each part is a "--boundary" line, its header lines, an empty line, the bytes and a line break
// that belongs to the delimiter, not to the data. The closing line has "--" after the boundary
// too, and is all there is when no part was added.
Data MultipartFormData::body() const {
    Data out;
    auto append = [&out](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
    for (const auto& part : parts_) {
        append("--");
        append(boundary_);
        append("\r\n");
        for (const auto& [field, value] : part.headers) {
            append(field);
            append(": ");
            append(value);
            append("\r\n");
        }
        append("\r\n");
        out.insert(out.end(), part.body.begin(), part.body.end());
        append("\r\n");
    }
    append("--");
    append(boundary_);
    append("--\r\n");
    return out;
}

// ---- HTTPRequestSerializer -------------------------------------------------------------------

HTTPRequestSerializer::HTTPRequestSerializer() {
    headers_.set("Accept-Language", acceptLanguageHeader());
    headers_.set("User-Agent", userAgentHeader());
}

void HTTPRequestSerializer::setValueForHTTPHeaderField(const std::optional<std::string>& value,
                                                       std::string_view name) {
    // Without a value the field goes away, the defaults from the constructor included; an empty
    // string keeps it with an empty value.
    if (value) {
        headers_.set(name, *value);
    } else {
        headers_.remove(name);
    }
}

// Key and value are escaped separately before joining, so the '&' and '=' between them stay
// separators. A nil value leaves the bare key: {"a": 1, "b": nil} gives "a=1&b".
std::string HTTPRequestSerializer::queryStringFromParameters(const Value& parameters) {
    std::string out;
    for (const auto& [key, value] : pairsFromParameters(parameters)) {
        if (!out.empty()) {
            out += '&';
        }
        out += escaped(key);
        if (!value.isNil()) {
            out += '=';
            out += escaped(fieldText(value));
        }
    }
    return out;
}

std::optional<URLRequest> HTTPRequestSerializer::requestWithMethod(std::string_view method,
                                                                   const std::string& url,
                                                                   const Value& parameters,
                                                                   std::optional<Error>* error) const {
    if (method.empty() || !Session::isValidURL(url)) {
        if (error != nullptr) {
            *error = makeURLError(URLError::BadURL, url);
        }
        return std::nullopt;
    }
    URLRequest request;
    request.url = url;
    request.httpMethod = std::string(method);
    request.timeoutInterval = timeoutInterval_;
    request.allowsCellularAccess = allowsCellularAccess_;
    request.heldByServer = heldByServer_;
    // The serializer's fields hold each name once, as a new request's fields must.
    request.headers = headers_;
    // Without parameters the request has no body and gains no content type. Past this point a body
    // method gets the form type even if the parameters flatten to nothing.
    if (parameters.isNone()) {
        return request;
    }
    const std::string query = queryStringFromParameters(parameters);
    if (encodesParametersInURI(method)) {
        if (!query.empty()) {
            // A URL that already has a query is extended: "/a?x=1" with y = 2 becomes
            // "/a?x=1&y=2".
            request.url += (url.find('?') == std::string::npos ? "?" : "&") + query;
        }
    } else {
        // A content type set on the serializer is kept.
        if (!request.headers.contains("Content-Type")) {
            request.headers.set("Content-Type", "application/x-www-form-urlencoded");
        }
        request.httpBody.assign(query.begin(), query.end());
    }
    return request;
}

std::optional<URLRequest> HTTPRequestSerializer::multipartFormRequestWithMethod(
    std::string_view method, const std::string& url, const Value& parameters,
    const std::function<void(MultipartFormData&)>& block, std::optional<Error>* error) const {
    if (method == "GET" || method == "HEAD") {
        if (error != nullptr) {
            *error = makeURLError(URLError::BadURL, url);
        }
        return std::nullopt;
    }
    // The parameters are held back here, or they would be form-encoded into the body or put in the
    // URL; they become parts below.
    auto request = requestWithMethod(method, url, Value(), error);
    if (!request) {
        return std::nullopt;
    }
    MultipartFormData form(makeBoundary());
    for (const auto& [key, value] : pairsFromParameters(parameters)) {
        // A nil value still makes a part, with an empty body.
        const std::string text = value.isNil() ? std::string() : fieldText(value);
        form.appendPartWithFormData(Data(text.begin(), text.end()), key);
    }
    // Runs before this method returns, and after the parameters, so the parts it adds follow
    // theirs.
    if (block) {
        block(form);
    }
    if (form.partCount() == 0) {
        return request;
    }
    // Replaces a content type from the serializer: the header must name the very boundary that the
    // body is written with.
    request->headers.set("Content-Type", "multipart/form-data; boundary=" + form.boundary());
    request->httpBody = form.body();
    return request;
}

std::vector<std::string> HTTPRequestSerializer::preferredLanguages() {
    {
        MutexLock lock(languagesMutex);
        if (languagesOverride) {
            return *languagesOverride;
        }
    }
    std::vector<std::string> languages;
    // A colon-separated list in order of preference: "de_DE:C:en" gives "de-DE" and "en", as
    // entries without a language are skipped.
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0') {
        std::string_view rest(list);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string language = languageFromLocale(std::string(rest.substr(0, colon)));
            if (!language.empty()) {
                languages.push_back(language);
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // LANG counts only if LANGUAGE gave nothing, and "en" only if both did, so the environment
    // never leaves the list empty.
    if (languages.empty()) {
        if (const char* lang = std::getenv("LANG"); lang != nullptr) {
            const std::string language = languageFromLocale(lang);
            if (!language.empty()) {
                languages.push_back(language);
            }
        }
    }
    if (languages.empty()) {
        languages.push_back("en");
    }
    return languages;
}

void HTTPRequestSerializer::setPreferredLanguages(std::optional<std::vector<std::string>> languages) {
    MutexLock lock(languagesMutex);
    languagesOverride = std::move(languages);
}

std::string HTTPRequestSerializer::acceptLanguageHeader() {
    std::string out;
    const auto languages = preferredLanguages();
    // Weights fall by 0.1 per language, as in "de-DE;q=1, en;q=0.9". Stopping after six keeps the
    // lowest at 0.5, well above zero, which would mean "not acceptable".
    for (std::size_t i = 0; i < languages.size() && i < 6; ++i) {
        if (!out.empty()) {
            out += ", ";
        }
        out += kit::format("%@;q=%0.1g", headerSafe(languages[i]), 1.0 - static_cast<double>(i) * 0.1);
    }
    return out;
}

std::string HTTPRequestSerializer::userAgentHeader() {
    const Bundle& bundle = Bundle::main();
    Value executable = bundle.objectForInfoDictionaryKey("CFBundleExecutable");
    // The bundle identifier stands in for a missing executable name.
    if (executable.isNil()) {
        executable = bundle.objectForInfoDictionaryKey("CFBundleIdentifier");
    }
    const Value version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
    return headerSafe(kit::format("%@/%@ (%@; iOS %@; Scale/%0.2f)", executable, version, Device::model(),
                                  Device::systemVersion(), Device::screenScale()));
}

} // namespace kit::net
