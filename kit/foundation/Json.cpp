#include "kit/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kit::json {

namespace {

// Builds kit::Value trees straight from nlohmann's SAX events, without an intermediate DOM.
class Builder {
public:
    explicit Builder(bool dropNulls) : dropNulls_(dropNulls) {}

    Value result() { return ok_ ? std::move(root_) : Value(); }

    bool null() {
        if (dropNulls_ && !stack_.empty() && stack_.back().isDictionary()) {
            return true; // a null-valued key is dropped
        }
        return put(Value::null());
    }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(std::int64_t i) { return put(Value(static_cast<long long>(i))); }
    bool number_unsigned(std::uint64_t u) {
        if (u > static_cast<std::uint64_t>(INT64_MAX)) {
            return put(Value(static_cast<double>(u)));
        }
        return put(Value(static_cast<long long>(u)));
    }
    bool number_float(double d, const std::string&) { return put(Value(d)); }
    bool string(std::string& s) { return put(Value(std::move(s))); }
    bool binary(nlohmann::json::binary_t&) { return false; }

    bool start_object(std::size_t) {
        stack_.push_back(Frame{Dictionary(), std::nullopt, {}});
        return true;
    }
    bool key(std::string& k) {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return finish(); }
    bool start_array(std::size_t) {
        stack_.push_back(Frame{std::nullopt, Array(), {}});
        return true;
    }
    bool end_array() { return finish(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        ok_ = false;
        return false;
    }

private:
    struct Frame {
        std::optional<Dictionary> dictionary;
        std::optional<Array> array;
        std::string key;
        bool isDictionary() const { return dictionary.has_value(); }
    };

    bool put(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.dictionary) {
            top.dictionary->set(top.key, v);
        } else {
            top.array->mutableItems().push_back(std::move(v));
        }
        return true;
    }

    bool finish() {
        Frame& top = stack_.back();
        Value done = top.dictionary ? Value(std::move(*top.dictionary)) : Value(std::move(*top.array));
        stack_.pop_back();
        return put(std::move(done));
    }

    bool dropNulls_;
    bool ok_ = true;
    Value root_;
    std::vector<Frame> stack_;
};

Value parseWith(std::string_view text, bool dropNulls) {
    Builder builder(dropNulls);
    try {
        bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                            nlohmann::json::input_format_t::json, true, false);
        return ok ? builder.result() : Value();
    } catch (...) {
        return {};
    }
}

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                static const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void newline(std::string& out, bool pretty, int depth) {
    if (pretty) {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
}

bool writeValue(std::string& out, const Value& v, bool pretty, int depth) {
    switch (v.kind()) {
    case Value::Kind::Null:
        out += "null";
        return true;
    case Value::Kind::Bool:
        out += v.boolValue() ? "true" : "false";
        return true;
    case Value::Kind::Integer:
        out += std::to_string(v.integerValue());
        return true;
    case Value::Kind::Real: {
        double d = v.doubleValue();
        if (!std::isfinite(d)) {
            return false;
        }
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
        out.append(buffer, r.ptr);
        return true;
    }
    case Value::Kind::Text:
        writeString(out, *v.text());
        return true;
    case Value::Kind::Array: {
        auto a = *v.array();
        out += '[';
        bool first = true;
        for (const auto& item : a) {
            if (!first) {
                out += ',';
            }
            first = false;
            newline(out, pretty, depth + 1);
            if (!writeValue(out, item, pretty, depth + 1)) {
                return false;
            }
        }
        if (!a.empty()) {
            newline(out, pretty, depth);
        }
        out += ']';
        return true;
    }
    case Value::Kind::Dictionary: {
        auto d = *v.dictionary();
        out += '{';
        bool first = true;
        for (const auto& [key, value] : d) {
            if (!first) {
                out += ',';
            }
            first = false;
            newline(out, pretty, depth + 1);
            writeString(out, key);
            out += pretty ? " : " : ":";
            if (!writeValue(out, value, pretty, depth + 1)) {
                return false;
            }
        }
        if (!d.empty()) {
            newline(out, pretty, depth);
        }
        out += '}';
        return true;
    }
    default:
        return false; // none, data, dates and objects have no JSON form
    }
}

} // namespace

Value parse(std::string_view text) {
    return parseWith(text, false);
}

Value parse(const kit::Data& utf8) {
    return parseWith(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), false);
}

Value parseDroppingNulls(std::string_view text) {
    return parseWith(text, true);
}

std::optional<std::string> write(const Value& value, bool pretty) {
    std::string out;
    if (!writeValue(out, value, pretty, 0)) {
        return std::nullopt;
    }
    return out;
}

} // namespace kit::json
