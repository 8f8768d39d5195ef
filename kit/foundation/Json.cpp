#include "kit/foundation/Json.h"

#include "kit/foundation/Text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kit::json {

namespace {

// Builds kit::Value trees straight from nlohmann's SAX events, without an intermediate DOM. The
// elements of open containers wait on two shared stacks and move into their container, sized
// exactly, when it closes.
class Builder {
public:
    Builder(bool dropNulls, std::size_t maximumValues) : dropNulls_(dropNulls), left_(maximumValues) {}

    Value result() { return std::move(root_); }

    bool null() {
        if (dropNulls_ && !frames_.empty() && frames_.back().dictionary) {
            entries_.pop_back(); // a null-valued key is dropped
            return true;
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
    // Copied, not moved: the reader's buffer keeps its capacity for the next text.
    bool string(std::string& s) { return put(Value(std::string(s))); }
    bool binary(nlohmann::json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& k) {
        entries_.emplace_back(std::string(k), Value());
        return true;
    }
    bool end_object() {
        const std::size_t start = frames_.back().start;
        frames_.pop_back();
        std::vector<Dictionary::Entry> entries(std::make_move_iterator(entries_.begin() + start),
                                               std::make_move_iterator(entries_.end()));
        entries_.erase(entries_.begin() + start, entries_.end());
        return put(Value(Dictionary::fromEntries(std::move(entries))));
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() {
        const std::size_t start = frames_.back().start;
        frames_.pop_back();
        std::vector<Value> items(std::make_move_iterator(values_.begin() + start),
                                 std::make_move_iterator(values_.end()));
        values_.erase(values_.begin() + start, values_.end());
        return put(Value(Array(std::move(items))));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Frame {
        bool dictionary;
        std::size_t start; // where the container's elements begin on their stack
    };

    bool open(bool dictionary) {
        if (frames_.size() >= static_cast<std::size_t>(kMaxDepth)) {
            return false; // too deep: the whole text is refused
        }
        frames_.push_back(Frame{dictionary, dictionary ? entries_.size() : values_.size()});
        return true;
    }

    bool put(Value v) {
        if (left_ == 0) {
            return false; // more values than a text of this length carries in any reply
        }
        --left_;
        if (frames_.empty()) {
            root_ = std::move(v);
        } else if (frames_.back().dictionary) {
            entries_.back().second = std::move(v);
        } else {
            values_.push_back(std::move(v));
        }
        return true;
    }

    bool dropNulls_;
    std::size_t left_;
    Value root_;
    std::vector<Frame> frames_;
    std::vector<Value> values_;
    std::vector<Dictionary::Entry> entries_;
};

Value parseWith(std::string_view text, bool dropNulls) {
    // JSON has no raw NUL anywhere (inside a text it must be escaped), and the reader underneath
    // would take one for the end of the input and accept whatever came before it.
    if (text.find('\0') != std::string_view::npos) {
        return {};
    }
    Builder builder(dropNulls, maximumValues(text.size()));
    try {
        bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                            nlohmann::json::input_format_t::json, true, false);
        return ok ? builder.result() : Value();
    } catch (...) {
        return {};
    }
}

// False when the text is not UTF-8, which a JSON text cannot carry.
bool writeString(std::string& out, const std::string& s) {
    out += '"';
    bool ascii = true;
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
                ascii = ascii && c < 0x80;
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return ascii || text::isValidUtf8(s);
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
        return writeString(out, *v.text());
    case Value::Kind::Array: {
        if (depth >= kMaxDepth) {
            return false;
        }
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
        if (depth >= kMaxDepth) {
            return false;
        }
        auto d = *v.dictionary();
        out += '{';
        bool first = true;
        for (const auto& [key, value] : d) {
            if (!first) {
                out += ',';
            }
            first = false;
            newline(out, pretty, depth + 1);
            if (!writeString(out, key)) {
                return false;
            }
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
