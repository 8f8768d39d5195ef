/*
 * Converts Values to trees of JSON kinds and back, and carries the base64 used for binary data.
 * encodeAt() and decodeAt() mirror each other: both recurse through containers, count depth the
 * same way and give up as a whole when one nested value fails. A dictionary with a single key
 * starting with "$" is the marker for kinds JSON lacks, so both directions ask looksLikeTag()
 * before treating a dictionary as plain. Objects are left to the callbacks, which receive the
 * depth so that their own nested calls can go on counting.
 */
#include "kit/foundation/TaggedJson.h"

#include <cmath>

namespace kit::tagged {

namespace {

constexpr std::string_view kData = "$data";
constexpr std::string_view kDate = "$date";
constexpr std::string_view kReal = "$real";
constexpr std::string_view kDict = "$dict";
constexpr std::string_view kObject = "$object";

Dictionary tag(std::string_view name, const Value& value) {
    Dictionary d;
    d.set(name, value);
    return d;
}

bool looksLikeTag(const Dictionary& d) {
    // The count is tested first, so front() is never called on an empty dictionary. Two keys
    // beginning with "$" are ordinary data and need no wrapping.
    return d.count() == 1 && d.entries().front().first.starts_with('$');
}

std::optional<Value> encodeAt(const Value& value, const ObjectEncoder& objects, int depth) {
    // Depth starts at 0 for the outermost value, so a value at depth 200 is still accepted and one
    // at 201 ends the encoding. This is also what stops a container that holds itself.
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    switch (value.kind()) {
    case Value::Kind::None:
        return std::nullopt;
    case Value::Kind::Null:
    case Value::Kind::Bool:
    case Value::Kind::Integer:
    case Value::Kind::Text:
        return value;
    case Value::Kind::Real: {
        double d = value.doubleValue();
        // JSON has no form for infinity or NaN.
        if (!std::isfinite(d)) {
            return std::nullopt;
        }
        // 3.0 would be written as 3 and come back as an integer, so it is tagged; 3.5 stays a
        // plain number.
        if (d == std::trunc(d)) {
            return Value(tag(kReal, value));
        }
        return value;
    }
    case Value::Kind::Data:
        return Value(tag(kData, Value(base64Encode(*value.data()))));
    case Value::Kind::Date:
        return Value(tag(kDate, Value(value.date()->timeIntervalSince1970())));
    case Value::Kind::Array: {
        Array out;
        const Array source = *value.array();
        for (const auto& item : source) {
            auto encoded = encodeAt(item, objects, depth + 1);
            // One item that cannot be stored fails the whole array: leaving it out would silently
            // shift the items after it.
            if (!encoded) {
                return std::nullopt;
            }
            out.add(*encoded);
        }
        return Value(out);
    }
    case Value::Kind::Dictionary: {
        auto source = *value.dictionary();
        Dictionary out;
        for (const auto& [key, item] : source) {
            auto encoded = encodeAt(item, objects, depth + 1);
            if (!encoded) {
                return std::nullopt;
            }
            out.set(key, *encoded);
        }
        // The test looks at the source's own keys. A user's {"$date": 5} becomes {"$dict":
        // {"$date": 5}} and is not taken for a date when read back. The wrapper adds no depth, and
        // decodeAt() counts it the same way.
        if (looksLikeTag(source)) {
            return Value(tag(kDict, Value(out)));
        }
        return Value(out);
    }
    case Value::Kind::Object: {
        if (!objects) {
            return std::nullopt;
        }
        // The form sits one level below its tag, hence depth + 1; decodeAt() passes the same depth
        // to the decoder.
        auto form = objects(value.object(), depth + 1);
        if (!form) {
            return std::nullopt;
        }
        return Value(tag(kObject, *form));
    }
    }
    return std::nullopt;
}

Value decodeAt(const Value& tree, bool mutableContainers, const ObjectDecoder& objects, int depth);

Value decodeDictionaryEntries(const Dictionary& source, bool mutableContainers, const ObjectDecoder& objects,
                              int depth) {
    Dictionary out;
    for (const auto& [key, item] : source) {
        Value decoded = decodeAt(item, mutableContainers, objects, depth + 1);
        // None means failure here, not an empty value, so a single bad entry rejects the whole
        // dictionary.
        if (decoded.isNone()) {
            return {};
        }
        out.set(key, decoded);
    }
    // The dictionary is filled while mutable and only then copied into an immutable one. Nested
    // containers were already converted by their own decodeAt() call.
    return mutableContainers ? Value(out) : Value(out.copy());
}

Value decodeAt(const Value& tree, bool mutableContainers, const ObjectDecoder& objects, int depth) {
    if (depth > kMaxDepth) {
        return {};
    }
    switch (tree.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Bool:
    case Value::Kind::Integer:
    case Value::Kind::Real:
    case Value::Kind::Text:
        return tree;
    case Value::Kind::Array: {
        Array out;
        const Array source = *tree.array();
        for (const auto& item : source) {
            Value decoded = decodeAt(item, mutableContainers, objects, depth + 1);
            if (decoded.isNone()) {
                return {};
            }
            out.add(decoded);
        }
        return mutableContainers ? Value(out) : Value(out.copy());
    }
    case Value::Kind::Dictionary: {
        auto source = *tree.dictionary();
        // Plain dictionaries leave here; from this point on there is exactly one key and it begins
        // with "$".
        if (!looksLikeTag(source)) {
            return decodeDictionaryEntries(source, mutableContainers, objects, depth);
        }
        const auto& [name, payload] = source.entries().front();
        if (name == kData) {
            if (!payload.isText()) {
                return {};
            }
            auto bytes = base64Decode(*payload.text());
            // An empty text is valid base64 and gives empty data, while malformed text gives none.
            return bytes ? Value(std::move(*bytes)) : Value();
        }
        if (name == kDate) {
            // Both number kinds are accepted, since a whole number of seconds may have been read
            // back from JSON as an integer.
            if (!payload.isInteger() && !payload.isReal()) {
                return {};
            }
            return Value(kit::Date(payload.doubleValue()));
        }
        if (name == kReal) {
            if (!payload.isInteger() && !payload.isReal()) {
                return {};
            }
            return Value(payload.doubleValue());
        }
        if (name == kDict) {
            auto inner = payload.dictionary();
            if (!inner) {
                return {};
            }
            // The inner entries are decoded directly, without asking looksLikeTag() about the
            // inner dictionary. Going through decodeAt() would read the wrapped {"$date": 5} as a
            // date again.
            return decodeDictionaryEntries(*inner, mutableContainers, objects, depth);
        }
        if (name == kObject) {
            return objects ? objects(payload, depth + 1) : Value();
        }
        // An unknown tag is refused instead of being passed on as data, because encode() wraps any
        // real dictionary of this shape.
        return {};
    }
    // Data, dates, objects and none do not occur in a JSON tree, so meeting one means that the
    // input was not an encoded form.
    default:
        return {};
    }
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: the value 0 to 63 of a character, or -1 for others. The padding sign
// also gives -1, so base64Decode() has to look for it separately.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

std::optional<Value> encode(const Value& value, const ObjectEncoder& objects, int depth) {
    return encodeAt(value, objects, depth);
}

Value decode(const Value& tree, bool mutableContainers, const ObjectDecoder& objects, int depth) {
    return decodeAt(tree, mutableContainers, objects, depth);
}

Value deepCopy(const Value& value, bool mutableContainers) {
    // Containers are rebuilt from the inside out. A value that is not a container, none included,
    // is returned as it is.
    if (auto array = value.array()) {
        Array out;
        for (const auto& item : *array) {
            out.add(deepCopy(item, mutableContainers));
        }
        return mutableContainers ? Value(out) : Value(out.copy());
    }
    if (auto dictionary = value.dictionary()) {
        Dictionary out;
        for (const auto& [key, item] : *dictionary) {
            out.set(key, deepCopy(item, mutableContainers));
        }
        return mutableContainers ? Value(out) : Value(out.copy());
    }
    return value;
}

std::string base64Encode(const kit::Data& bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Three bytes form a 24-bit number that is cut into four 6-bit indexes, the highest first. The
    // condition is written as i + 2 < size because size - 2 would wrap around for short input.
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // The missing bytes count as zero bits. The single byte 0x4D gives the indexes 19 and 16,
        // so "TQ==".
        std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<kit::Data> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    kit::Data out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Padding is accepted only in the last group; elsewhere "=" reaches sextet() and is
        // refused.
        bool last = i + 4 == text.size();
        int a = sextet(text[i]);
        int b = sextet(text[i + 1]);
        if (a < 0 || b < 0) {
            return std::nullopt;
        }
        std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12);
        // Two padding signs mean one byte. For "TQ==" n is 0x4D0000, and shifting by 16 gives 0x4D
        // back.
        if (last && text[i + 2] == '=' && text[i + 3] == '=') {
            out.push_back(static_cast<std::uint8_t>(n >> 16));
            break;
        }
        int c = sextet(text[i + 2]);
        if (c < 0) {
            return std::nullopt;
        }
        n |= std::uint32_t(c) << 6;
        // One padding sign means two bytes: three characters carry 18 bits, of which the upper 16
        // are used. The cast to 8 bits drops the byte already written.
        if (last && text[i + 3] == '=') {
            out.push_back(static_cast<std::uint8_t>(n >> 16));
            out.push_back(static_cast<std::uint8_t>(n >> 8));
            break;
        }
        int d = sextet(text[i + 3]);
        if (d < 0) {
            return std::nullopt;
        }
        n |= std::uint32_t(d);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

} // namespace kit::tagged
