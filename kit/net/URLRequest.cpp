/*
 * Keeps header fields for requests and responses, and reads a response's media type and length out
 * of them. Fields sit in a vector in the order they came, and each lookup scans it from the front,
 * comparing names with ASCII case folded, so setting, adding, finding and removing agree on what
 * the same field is. The media type and length are parsed afresh from the stored text on each
 * call, so they follow a later change to the fields.
 */
#include "kit/net/URLRequest.h"

#include <algorithm>
#include <charconv>

namespace kit::net {

namespace {

// Header names and media types are ASCII: their case folds without the locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

} // namespace

bool isWebAddress(std::string_view url) {
    const std::string head = lowered(url.substr(0, 8));
    return head.starts_with("http://") || head.starts_with("https://");
}

HeaderFields::HeaderFields(std::initializer_list<Field> fields) {
    // Going through set means a name repeated in the list, in any case, keeps its first place and
    // takes the last value.
    for (const auto& [name, value] : fields) {
        set(name, value);
    }
}

bool HeaderFields::namesEqual(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes its length from a and would read past
    // a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> HeaderFields::value(std::string_view name) const {
    if (const std::string* found = find(name)) {
        return *found;
    }
    return std::nullopt;
}

const std::string* HeaderFields::find(std::string_view name) const {
    for (const auto& [key, value] : fields_) {
        if (namesEqual(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

bool HeaderFields::contains(std::string_view name) const {
    return find(name) != nullptr;
}

void HeaderFields::set(std::string_view name, std::string_view value) {
    for (auto& field : fields_) {
        if (namesEqual(field.first, name)) {
            field.second.assign(value);
            return;
        }
    }
    fields_.emplace_back(std::string(name), std::string(value));
}

void HeaderFields::add(std::string_view name, std::string_view value) {
    for (auto& field : fields_) {
        if (namesEqual(field.first, name)) {
            // Adding "b" to a field holding "a" leaves "a, b".
            field.second.append(", ").append(value);
            return;
        }
    }
    fields_.emplace_back(std::string(name), std::string(value));
}

void HeaderFields::remove(std::string_view name) {
    std::erase_if(fields_, [&](const Field& field) { return namesEqual(field.first, name); });
}

Dictionary HeaderFields::dictionary() const {
    Dictionary out;
    for (const auto& [name, value] : fields_) {
        out.set(name, Value(value));
    }
    return out;
}

std::string HTTPURLResponse::mimeType() const {
    const std::string* type = headers.find("Content-Type");
    const std::string_view view = type != nullptr ? std::string_view(*type) : std::string_view();
    // "Text/HTML ; charset=utf-8" becomes "text/html". Without a semicolon find gives npos, and
    // substr keeps the whole text.
    return lowered(trimmed(view.substr(0, view.find(';'))));
}

std::int64_t HTTPURLResponse::expectedContentLength() const {
    const std::string* length = headers.find("Content-Length");
    if (length == nullptr) {
        return -1;
    }
    const std::string_view text = trimmed(*length);
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one number that fits: "12 bytes" stops early, an empty text or an
    // overflow reports an error, and "-5" parses but is negative.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return -1;
    }
    return value;
}

} // namespace kit::net
