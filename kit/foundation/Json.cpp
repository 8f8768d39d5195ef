#include "kit/foundation/Json.h"

#include "kit/foundation/Text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string_view>
#include <unordered_map>

namespace kit::json {

namespace {

// Builds kit::Value trees straight from the reader's events, without an intermediate tree. The
// elements of open containers wait on two shared stacks and move into their container, sized
// exactly, when it closes.
//
// Every allocation the tree and the stacks make is counted against a budget before it is made, so
// that a hostile text is refused while what it built is still small: a value's slot in its
// container and its own heap (a long text, a container's storage) when it is put, a stack's new
// block (with the old one, which lives until the move) before the stack grows, and the index and
// the rebuilding a large dictionary may need when it closes. The counts lean high: malloc's own
// headers are in, and a value waiting on a stack is counted both there and in its container.
//
// With an element reading, the array at the reading's path hands each element on as it closes;
// the count then goes back to what the tree held before the element (the stacks keep what they
// grew to), and the slot of what stands for it is counted as any element's.
class Builder {
public:
    Builder(bool dropNulls, std::size_t maximumValues, std::size_t maximumBytes,
            const ElementReading* reading = nullptr)
        : dropNulls_(dropNulls), left_(maximumValues), budget_(maximumBytes), reading_(reading) {}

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
    bool number_float(double d) { return put(Value(d)); }
    // Copied: the text is a view into the input or into the reader's buffer, which keeps its
    // capacity for the next text.
    bool string(std::string_view s) { return charge(textHeap(s.size())) && put(Value(std::string(s))); }

    bool start_object() { return open(true); }
    bool key(std::string_view k) {
        if (!charge(sizeof(Dictionary::Entry)) || !room(entries_)) {
            return false;
        }
        entries_.emplace_back(sharedKey(k), Value());
        return !entries_.back().first.empty() || k.empty();
    }
    bool end_object() {
        const std::size_t start = frames_.back().start;
        const std::size_t count = entries_.size() - start;
        if (count > kSmallDictionary) {
            // The index of a large dictionary (at most 2.7 slots of 4 bytes an entry), kept; and,
            // while it is built, room to build the entries once more should a key repeat.
            if (!charge(12 * count + kBlockHeader) || !fits(3 * count * sizeof(Dictionary::Entry))) {
                return false;
            }
        }
        frames_.pop_back();
        std::vector<Dictionary::Entry> entries(std::make_move_iterator(entries_.begin() + start),
                                               std::make_move_iterator(entries_.end()));
        entries_.erase(entries_.begin() + start, entries_.end());
        return put(Value(Dictionary::fromEntries(std::move(entries))));
    }
    bool start_array() { return open(false); }
    bool end_array() {
        const std::size_t start = frames_.back().start;
        frames_.pop_back();
        std::vector<Value> items(std::make_move_iterator(values_.begin() + start),
                                 std::make_move_iterator(values_.end()));
        values_.erase(values_.begin() + start, values_.end());
        return put(Value(Array(std::move(items))));
    }

private:
    struct Frame {
        bool dictionary;
        std::size_t start; // where the container's elements begin on their stack
        bool onPath;       // on the way to the element reading's array, or that array itself
        bool elements;     // the element reading's array
    };

    // malloc's bookkeeping for each block it hands out.
    static constexpr std::size_t kBlockHeader = 16;
    // A container's shared storage (control block, element vector, index, flag) and its
    // element block's header.
    static constexpr std::size_t kContainer = 128;
    // Dictionaries up to this many entries keep no index (kit::Dictionary's own threshold).
    static constexpr std::size_t kSmallDictionary = 24;
    // A key's shared block (its count and text) with its header, and its node in the table of
    // kept keys with that table's share of buckets.
    static constexpr std::size_t kKeyBlock = 64;
    static constexpr std::size_t kKeyNode = 80;
    static constexpr std::size_t kSharedKeys = 4096;

    // The heap a text of this length takes beyond its value: none while it fits in place.
    static std::size_t textHeap(std::size_t length) {
        return length < 16 ? 0 : ((length + 1 + kBlockHeader + 15) & ~std::size_t{15});
    }

    // The key of this text, shared with every entry of the text that has the same key. The first
    // few thousand distinct keys are kept for sharing (replies name a few dozen); past them each
    // key is made for its entry. An empty key answers on failure (the caller tells it apart).
    DictionaryKey sharedKey(std::string_view k) {
        if (k.empty()) {
            return {};
        }
        if (auto found = keys_.find(k); found != keys_.end()) {
            return found->second;
        }
        const bool kept = keys_.size() < kSharedKeys;
        const std::size_t cost = kKeyBlock + textHeap(k.size()) + (kept ? kKeyNode : 0);
        if (!charge(cost)) {
            return {};
        }
        DictionaryKey key(k);
        if (kept) {
            keys_.emplace(std::string_view(key.str()), key);
            keptKeys_ += cost; // held to the end of the text, whichever element brought it
        }
        return key;
    }

    // Whether a container opened now, of this kind, is on the element reading's path, and whether
    // it is the array whose elements are handed on.
    std::pair<bool, bool> placeOnPath(bool dictionary) const {
        if (reading_ == nullptr) {
            return {false, false};
        }
        const std::size_t level = frames_.size();
        bool onPath = level == 0;
        if (!onPath) {
            const Frame& parent = frames_.back();
            onPath = parent.onPath && parent.dictionary && level <= reading_->path.size() &&
                     entries_.back().first == reading_->path[level - 1];
        }
        return {onPath, onPath && !dictionary && level == reading_->path.size()};
    }

    bool fits(std::size_t bytes) const { return used_ <= budget_ && bytes <= budget_ - used_; }

    bool charge(std::size_t bytes) {
        if (!fits(bytes)) {
            return false; // more memory than a text of this length may take
        }
        used_ += bytes;
        return true;
    }

    // Makes room for one more element on the stack, doubling it while the old block is still
    // there to move from.
    template <class T> bool room(std::vector<T>& stack) {
        if (stack.size() < stack.capacity()) {
            return true;
        }
        const std::size_t grown = std::max<std::size_t>(64, 2 * stack.capacity());
        if (!fits(grown * sizeof(T) + kBlockHeader)) {
            return false;
        }
        // The old block goes once the elements moved; the new one stays counted.
        const std::size_t added =
            (grown - stack.capacity()) * sizeof(T) + (stack.capacity() ? 0 : kBlockHeader);
        used_ += added;
        stacks_ += added;
        stack.reserve(grown);
        return true;
    }

    bool open(bool dictionary) {
        if (frames_.size() >= static_cast<std::size_t>(kMaxDepth)) {
            return false; // too deep: the whole text is refused
        }
        if (!charge(kContainer)) {
            return false;
        }
        const auto [onPath, elements] = placeOnPath(dictionary);
        frames_.push_back(Frame{dictionary, dictionary ? entries_.size() : values_.size(), onPath, elements});
        if (elements) {
            treeBefore_ = used_ - stacks_ - keptKeys_;
        }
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
            const bool element = frames_.back().elements;
            if (element) {
                v = reading_->element(std::move(v));
                // The element's tree is gone; what stands for it is the reading's.
                used_ = treeBefore_ + stacks_ + keptKeys_;
                if (v.isNone()) {
                    return true;
                }
            }
            if (!charge(sizeof(Value)) || !room(values_)) {
                return false;
            }
            values_.push_back(std::move(v));
            if (element) {
                treeBefore_ = used_ - stacks_ - keptKeys_;
            }
        }
        return true;
    }

    bool dropNulls_;
    std::size_t left_;
    std::size_t budget_;
    std::size_t used_ = 0;
    // Of used_, what the stacks' blocks take, and the keys kept for sharing to the text's end.
    std::size_t stacks_ = 0;
    std::size_t keptKeys_ = 0;
    const ElementReading* reading_;
    // What the tree held, without the stacks, before the element being read.
    std::size_t treeBefore_ = 0;
    Value root_;
    std::vector<Frame> frames_;
    std::vector<Value> values_;
    std::vector<Dictionary::Entry> entries_;
    // Views into the keys' own texts, which live as long as the keys.
    std::unordered_map<std::string_view, DictionaryKey> keys_;
};

// The C locale, made once: reals are read with '.' for their decimal point whatever locale the
// process runs under.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a byte inside a text stands for itself: no quote, backslash, control or multi-byte part.
bool isPlain(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
}

// The end of the run of plain bytes at p, read eight bytes at a time: in each word, a byte that is
// a quote, a backslash, below 0x20 or above 0x7f sets its top bit in `stop`. Bytes above the first
// such one may be flagged by borrows too, but never one below it, so the lowest flag is exact.
const char* plainRun(const char* p, const char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t tops = 0x8080808080808080;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t quote = w ^ (ones * '"');
        const std::uint64_t backslash = w ^ (ones * '\\');
        const std::uint64_t stop =
            (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((w - ones * 0x20) & ~w) | w) &
            tops;
        if (stop != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return p + std::countr_zero(stop) / 8;
            }
            break;
        }
        p += 8;
    }
    while (p != end && isPlain(*p)) {
        ++p;
    }
    return p;
}

// Reads one JSON text (RFC 8259, strictly: no comments, no trailing commas, one value with only
// whitespace around it) and hands its values to a Builder in the text's order. Open containers
// are followed on a stack of their own, not by recursion; the Builder refuses a container nested
// deeper than kMaxDepth, so the stack stays within that. A text without escapes is handed on as a
// view into the input; one with escapes is built in a buffer kept from text to text.
class Reader {
public:
    Reader(std::string_view text, Builder& builder)
        : p_(text.data()), end_(text.data() + text.size()), builder_(builder) {}

    bool read() {
        // A byte order mark may open the text; nothing else starting as one may.
        if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
            if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB ||
                static_cast<unsigned char>(p_[2]) != 0xBF) {
                return false;
            }
            p_ += 3;
        }
        for (;;) {
            // A value.
            if (!skipSpace()) {
                return false;
            }
            const char c = *p_;
            if (c == '{' || c == '[') {
                const bool dictionary = c == '{';
                ++p_;
                if (!(dictionary ? builder_.start_object() : builder_.start_array()) || !skipSpace()) {
                    return false;
                }
                if (*p_ != (dictionary ? '}' : ']')) {
                    open_.push_back(dictionary);
                    if (dictionary && !key()) {
                        return false;
                    }
                    continue;
                }
                ++p_;
                if (!(dictionary ? builder_.end_object() : builder_.end_array())) {
                    return false;
                }
            } else if (!scalar(c)) {
                return false;
            }
            // After a value: the next element, the end of its container, or the end of the text.
            for (;;) {
                if (!skipSpace()) {
                    return open_.empty();
                }
                if (open_.empty()) {
                    return false; // more after the whole value
                }
                const bool dictionary = open_.back();
                if (*p_ == ',') {
                    ++p_;
                    if (dictionary && !key()) {
                        return false;
                    }
                    break;
                }
                if (*p_ != (dictionary ? '}' : ']')) {
                    return false;
                }
                ++p_;
                open_.pop_back();
                if (!(dictionary ? builder_.end_object() : builder_.end_array())) {
                    return false;
                }
            }
        }
    }

private:
    bool skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
        return p_ != end_;
    }

    // A key and the colon after it.
    bool key() {
        if (!skipSpace() || *p_ != '"') {
            return false;
        }
        ++p_;
        std::string_view k;
        if (!string(k) || !builder_.key(k) || !skipSpace() || *p_ != ':') {
            return false;
        }
        ++p_;
        return true;
    }

    bool scalar(char c) {
        switch (c) {
        case '"': {
            ++p_;
            std::string_view s;
            return string(s) && builder_.string(s);
        }
        case 't':
            return word("true") && builder_.boolean(true);
        case 'f':
            return word("false") && builder_.boolean(false);
        case 'n':
            return word("null") && builder_.null();
        default:
            return (c == '-' || isDigit(c)) && number();
        }
    }

    bool word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) {
            return false;
        }
        p_ += w.size();
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?  An integer stays one while it fits 64 bits
    // (signed when negative); past that, and with a fraction or an exponent, it is a real, which
    // must be finite.
    bool number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative && ++p_ == end_) {
            return false;
        }
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (*p_ == '0') {
            ++p_;
        } else if (isDigit(*p_)) {
            do {
                const auto digit = static_cast<unsigned>(*p_ - '0');
                if (magnitude > (UINT64_MAX - digit) / 10) {
                    overflow = true;
                } else {
                    magnitude = magnitude * 10 + digit;
                }
                ++p_;
            } while (p_ != end_ && isDigit(*p_));
        } else {
            return false;
        }
        bool real = false;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!digits()) {
                return false;
            }
            real = true;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (!digits()) {
                return false;
            }
            real = true;
        }
        if (!real && !overflow) {
            if (!negative) {
                return builder_.number_unsigned(magnitude);
            }
            constexpr auto least = static_cast<std::uint64_t>(INT64_MAX) + 1;
            if (magnitude <= least) {
                return builder_.number_integer(magnitude == least ? INT64_MIN
                                                                  : -static_cast<std::int64_t>(magnitude));
            }
        }
        return realNumber(start);
    }

    // One digit or more.
    bool digits() {
        if (p_ == end_ || !isDigit(*p_)) {
            return false;
        }
        do {
            ++p_;
        } while (p_ != end_ && isDigit(*p_));
        return true;
    }

    bool realNumber(const char* start) {
        const auto length = static_cast<std::size_t>(p_ - start);
        char small[64];
        char* copy = small;
        if (length >= sizeof small) {
            buffer_.assign(start, length);
            copy = buffer_.data();
        } else {
            std::memcpy(small, start, length);
            small[length] = '\0';
        }
        const locale_t c = cLocale();
        if (c == static_cast<locale_t>(nullptr)) {
            return false;
        }
        const double d = strtod_l(copy, nullptr, c);
        return std::isfinite(d) && builder_.number_float(d);
    }

    // The text after an opening quote, up to and past its closing one.
    bool string(std::string_view& out) {
        const char* start = p_;
        bool built = false; // whether the text is being built in buffer_ (it had escapes)
        for (;;) {
            p_ = plainRun(p_, end_);
            if (p_ == end_) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                if (built) {
                    buffer_.append(start, p_);
                    out = buffer_;
                } else {
                    out = std::string_view(start, static_cast<std::size_t>(p_ - start));
                }
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (!built) {
                    buffer_.clear();
                    built = true;
                }
                buffer_.append(start, p_);
                if (!escape()) {
                    return false;
                }
                start = p_;
            } else if (c < 0x20 || !utf8()) {
                return false;
            }
        }
    }

    bool escape() {
        if (++p_ == end_) {
            return false;
        }
        const char c = *p_++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            buffer_ += c;
            return true;
        case 'b':
            buffer_ += '\b';
            return true;
        case 'f':
            buffer_ += '\f';
            return true;
        case 'n':
            buffer_ += '\n';
            return true;
        case 'r':
            buffer_ += '\r';
            return true;
        case 't':
            buffer_ += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        long code = hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate stands only with the low one right after it.
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                return false;
            }
            p_ += 2;
            const long low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) {
            return false;
        }
        appendUtf8(static_cast<std::uint32_t>(code));
        return true;
    }

    // Four hex digits, either case; -1 when they are not.
    long hex4() {
        if (end_ - p_ < 4) {
            return -1;
        }
        long code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            int digit;
            if (isDigit(c)) {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return -1;
            }
            code = code * 16 + digit;
        }
        return code;
    }

    void appendUtf8(std::uint32_t code) {
        if (code < 0x80) {
            buffer_ += static_cast<char>(code);
        } else if (code < 0x800) {
            buffer_ += static_cast<char>(0xC0 | (code >> 6));
            buffer_ += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            buffer_ += static_cast<char>(0xE0 | (code >> 12));
            buffer_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            buffer_ += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            buffer_ += static_cast<char>(0xF0 | (code >> 18));
            buffer_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            buffer_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            buffer_ += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // One UTF-8 sequence of two to four bytes: no overlong form, no surrogate, nothing past
    // U+10FFFF, nothing cut off.
    bool utf8() {
        const std::size_t length =
            text::validUtf8Length(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
        p_ += length;
        return length != 0;
    }

    const char* p_;
    const char* end_;
    Builder& builder_;
    std::string buffer_;
    std::vector<bool> open_; // whether each open container is a dictionary
};

Value parseWith(std::string_view text, bool dropNulls, const ElementReading* reading = nullptr) {
    // JSON has no raw NUL anywhere (inside a text it must be escaped).
    if (text.find('\0') != std::string_view::npos) {
        return {};
    }
    Builder builder(dropNulls, maximumValues(text.size()), maximumBytes(text.size()), reading);
    try {
        return Reader(text, builder).read() ? builder.result() : Value();
    } catch (...) {
        return {}; // out of memory, or the element reading failed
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

// Whether the value, at every depth, is of a kind JSON text can hold.
bool jsonKinds(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Bool:
    case Value::Kind::Integer:
    case Value::Kind::Real:
    case Value::Kind::Text:
        return true;
    case Value::Kind::Array: {
        const auto items = value.array();
        return std::all_of(items->begin(), items->end(), [](const Value& item) { return jsonKinds(item); });
    }
    case Value::Kind::Dictionary: {
        const auto entries = value.dictionary();
        return std::all_of(entries->begin(), entries->end(),
                           [](const auto& entry) { return jsonKinds(entry.second); });
    }
    default:
        return false; // none, data, dates and objects have no JSON form
    }
}

} // namespace

bool writesAlike(const Value& a, const Value& b) {
    // Identical first: it stops at the first difference and at kMaxDepth, so the walk for kinds
    // below only goes where both are the same.
    return a.isIdentical(b, kMaxDepth) && jsonKinds(a);
}

Value parse(std::string_view text) {
    return parseWith(text, false);
}

Value parse(const kit::Data& utf8) {
    return parseWith(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), false);
}

Value parseDroppingNulls(std::string_view text) {
    return parseWith(text, true);
}

Value parse(std::string_view text, const ElementReading& reading) {
    return parseWith(text, false, reading.element ? &reading : nullptr);
}

Value parseDroppingNulls(std::string_view text, const ElementReading& reading) {
    return parseWith(text, true, reading.element ? &reading : nullptr);
}

std::optional<std::string> write(const Value& value, bool pretty) {
    std::string out;
    if (!writeValue(out, value, pretty, 0)) {
        return std::nullopt;
    }
    return out;
}

} // namespace kit::json
