#pragma once
// kit::Value: the app's dynamic value (replies, parameter dictionaries, user info, user defaults),
// with the semantics of the phone platform's object values:
//  - kinds: none (nil), null (the JSON null marker), bool, integer, real, text, data, date, array,
//    dictionary, object. Bool, integer and real are all "numbers".
//  - arrays and dictionaries are references: copying a Value copies the handle; sameObject() tests
//    identity; each container carries a mutable flag and mutating an immutable one asserts.
//  - dictionaries keep insertion order; lookups in none or null answer none.
//  - numeric conversions of texts read leading blanks, a sign and leading digits, else 0.

#include "kit/foundation/Date.h"
#include "kit/foundation/Object.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kit {

using Data = std::vector<std::uint8_t>;

class Value;
class Array;
class Dictionary;

namespace detail {
struct ArrayStorage;
struct DictionaryStorage;
struct KeyBlock;
struct NullMarker {
    bool operator==(const NullMarker&) const = default;
};
} // namespace detail

// A dictionary's key: an immutable text that copies by sharing it. The dictionaries of a long
// reply repeat a few dozen keys a hundred thousand times; each entry holds a pointer to the one
// text instead of a text of its own. It reads as the text it holds (a const std::string).
class DictionaryKey {
public:
    DictionaryKey() noexcept = default;
    DictionaryKey(std::string_view text);
    DictionaryKey(const std::string& text) : DictionaryKey(std::string_view(text)) {}
    DictionaryKey(std::string&& text);
    DictionaryKey(const char* text) : DictionaryKey(std::string_view(text ? text : "")) {}
    DictionaryKey(const DictionaryKey& other) noexcept;
    DictionaryKey(DictionaryKey&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    DictionaryKey& operator=(const DictionaryKey& other) noexcept;
    DictionaryKey& operator=(DictionaryKey&& other) noexcept;
    ~DictionaryKey();

    const std::string& str() const noexcept;
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }

    // The text's own reading.
    std::size_t size() const noexcept { return str().size(); }
    std::size_t length() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }
    const char* c_str() const noexcept { return str().c_str(); }
    const char* data() const noexcept { return str().data(); }
    std::string::const_iterator begin() const noexcept { return str().begin(); }
    std::string::const_iterator end() const noexcept { return str().end(); }
    char operator[](std::size_t index) const { return str()[index]; }
    bool starts_with(std::string_view prefix) const noexcept { return str().starts_with(prefix); }
    bool starts_with(char c) const noexcept { return str().starts_with(c); }
    bool ends_with(std::string_view suffix) const noexcept { return str().ends_with(suffix); }
    std::size_t find(std::string_view what, std::size_t from = 0) const noexcept {
        return str().find(what, from);
    }
    std::size_t find(char c, std::size_t from = 0) const noexcept { return str().find(c, from); }
    std::string substr(std::size_t from = 0, std::size_t count = std::string::npos) const {
        return str().substr(from, count);
    }
    int compare(std::string_view other) const noexcept { return str().compare(other); }

    // Compared as texts. The mixed forms take anything that reads as a text view, exactly, so that
    // a literal or a std::string is not also made into a key to compare.
    template <class T>
    static constexpr bool kTextLike = std::is_convertible_v<const T&, std::string_view> &&
                                      !std::is_same_v<std::remove_cvref_t<T>, DictionaryKey>;

    friend bool operator==(const DictionaryKey& a, const DictionaryKey& b) noexcept {
        return a.block_ == b.block_ || a.str() == b.str();
    }
    template <class T>
    requires kTextLike<T>
    friend bool operator==(const DictionaryKey& a, const T& b) noexcept {
        return a.str() == std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const DictionaryKey& a, const DictionaryKey& b) noexcept {
        return a.str() <=> b.str();
    }
    template <class T>
    requires kTextLike<T>
    friend std::strong_ordering operator<=>(const DictionaryKey& a, const T& b) noexcept {
        return std::string_view(a.str()) <=> std::string_view(b);
    }
    template <class T>
    requires kTextLike<T>
    friend std::string operator+(const DictionaryKey& a, const T& b) {
        return std::string(a.str()).append(std::string_view(b));
    }
    template <class T>
    requires kTextLike<T>
    friend std::string operator+(const T& a, const DictionaryKey& b) {
        return std::string(std::string_view(a)).append(b.str());
    }
    friend std::string operator+(const DictionaryKey& a, const DictionaryKey& b) { return a.str() + b.str(); }
    // Printed as its text, on any stream that prints a std::string.
    template <class Stream>
    requires requires(Stream& out, const std::string& text) { out << text; }
    friend Stream& operator<<(Stream& out, const DictionaryKey& key) {
        out << key.str();
        return out;
    }

private:
    detail::KeyBlock* block_ = nullptr; // nullptr: the empty text
};

class Array {
public:
    // A new, empty, mutable array.
    Array();
    Array(std::initializer_list<Value> items);
    explicit Array(std::vector<Value> items, bool isMutable = true);

    std::size_t count() const;
    bool empty() const { return count() == 0; }
    // Out of range answers none (the platform would throw; we never do).
    Value at(std::size_t index) const;
    Value operator[](std::size_t index) const;
    Value first() const;
    Value last() const;
    const std::vector<Value>& items() const;
    std::vector<Value>::const_iterator begin() const;
    std::vector<Value>::const_iterator end() const;
    bool contains(const Value& value) const;                      // by isEqual
    std::optional<std::size_t> indexOf(const Value& value) const; // by isEqual

    // Mutation (asserts on an immutable array). Adding none is ignored.
    void add(const Value& value);
    void insert(const Value& value, std::size_t index);
    void remove(const Value& value); // every element isEqual to value
    void removeAll();
    void replace(std::size_t index, const Value& value);
    void addAll(const Array& other);
    void exchange(std::size_t a, std::size_t b);
    std::vector<Value>& mutableItems();

    bool isMutable() const;
    Array copy() const;        // shallow, immutable
    Array mutableCopy() const; // shallow, mutable
    bool sameObject(const Array& other) const { return storage_ == other.storage_; }
    bool operator==(const Array& other) const; // deep isEqual

private:
    friend class Value;
    explicit Array(std::shared_ptr<detail::ArrayStorage> storage) : storage_(std::move(storage)) {}
    std::shared_ptr<detail::ArrayStorage> storage_;
};

class Dictionary {
public:
    using Key = DictionaryKey;
    using Entry = std::pair<Key, Value>;

    // A new, empty, mutable dictionary.
    Dictionary();
    Dictionary(std::initializer_list<Entry> entries);

    std::size_t count() const;
    bool empty() const { return count() == 0; }
    // The value under key, or none.
    Value get(std::string_view key) const;
    Value operator[](std::string_view key) const;
    bool contains(std::string_view key) const;
    std::vector<std::string> keys() const; // in insertion order
    std::vector<Value> values() const;
    const std::vector<Entry>& entries() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // The value stored under key, without copying it; nullptr when the key is missing. Valid until
    // the dictionary changes.
    const Value* find(std::string_view key) const;

    // A dictionary holding the entries in order, built as set() one by one would (a repeated key
    // keeps its first place and its last value; none values are left out), without copying them.
    static Dictionary fromEntries(std::vector<Entry> entries, bool isMutable = true);

    // Mutation (asserts on an immutable dictionary). Setting none removes the key; replacing a
    // key keeps its place in the order.
    void set(std::string_view key, const Value& value);
    void set(std::string_view key, Value&& value);
    void remove(std::string_view key);
    void removeAll();
    void addEntries(const Dictionary& other);

    bool isMutable() const;
    Dictionary copy() const;
    Dictionary mutableCopy() const;
    bool sameObject(const Dictionary& other) const { return storage_ == other.storage_; }
    bool operator==(const Dictionary& other) const; // deep isEqual, order-insensitive

private:
    friend class Value;
    explicit Dictionary(std::shared_ptr<detail::DictionaryStorage> storage) : storage_(std::move(storage)) {}
    std::shared_ptr<detail::DictionaryStorage> storage_;
};

class Value {
public:
    enum class Kind { None, Null, Bool, Integer, Real, Text, Data, Date, Array, Dictionary, Object };

    Value() = default;
    static Value null();

    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(const char* s);
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const DictionaryKey& s) : v_(s.str()) {}
    Value(const std::optional<std::string>& s);
    Value(kit::Data d);
    Value(kit::Date d) : v_(d) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Dictionary d) : v_(std::move(d)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> object)
        : v_(object ? Storage(std::static_pointer_cast<Object>(std::move(object))) : Storage()) {}
    Value(std::nullptr_t) = delete; // say Value() for nil or Value::null() for the marker

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isNull() const { return kind() == Kind::Null; }
    // none or null: "nothing" for a lookup.
    bool isNil() const { return isNone() || isNull(); }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isData() const { return kind() == Kind::Data; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isObject() const { return kind() == Kind::Object; }
    explicit operator bool() const { return !isNone(); }

    // Foundation's conversions (texts: leading blanks, sign, digits; numbers: the number;
    // anything else: 0 / false).
    bool boolValue() const;
    int intValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }

    // Typed access. Each answers nothing (nullptr, empty, none) for another kind.
    const std::string* text() const;                     // the text itself
    std::optional<std::string> optionalText() const;     // the text, or absent
    std::string textOr(std::string fallback = {}) const; // the text, or fallback
    const kit::Data* data() const;
    std::optional<kit::Date> date() const;
    std::optional<kit::Array> array() const;
    std::optional<kit::Dictionary> dictionary() const;
    std::shared_ptr<Object> object() const;
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // The %@ form: "(null)" for none, "<null>" for the marker, numbers in decimal (reals in their
    // shortest round-trip form, bools as 1/0), texts as they are, data as "<0a1b2c3d 4e>", dates
    // as "yyyy-MM-dd HH:mm:ss +0000". Containers print in the app's log form: "{\n", then
    // "\t<key> = <value>,\n" per entry ("[\n" and "<value>,\n" for arrays), then "}" ("]"), with
    // the last comma of the whole text removed; nested containers are not indented further.
    std::string description() const;
    // A number's or text's text (numbers as in description); "" for anything else.
    std::string stringValue() const;
    // The value's class name for messages: "NSNull", "NSNumber", "NSString", "NSData", "NSDate",
    // "NSArray"/"NSMutableArray", "NSDictionary"/"NSMutableDictionary", or the object's class.
    std::string className() const;

    // Dictionary lookup; none when this is not a dictionary or the key is missing.
    Value operator[](std::string_view key) const;
    // The same without copying: the stored value, or nullptr.
    const Value* find(std::string_view key) const;
    Value operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    // Array element; none when this is not an array or out of range.
    Value at(std::size_t index) const;
    // Count of an array or dictionary, 0 otherwise.
    std::size_t count() const;

    // Identity for containers and objects, equality for scalars.
    bool sameObject(const Value& other) const;
    // Deep equality (isEqual:): numbers compare by value across bool/integer/real.
    bool isEqual(const Value& other) const;
    bool operator==(const Value& other) const { return isEqual(other); }
    // Whether both hold the same kinds and values at every depth: reals and dates to the bit, texts
    // and data to the byte, dictionaries' entries in the same order. Objects never are, nor are
    // containers nested maxDepth deep or more.
    bool isIdentical(const Value& other, int maxDepth) const;

    Value copy() const;        // containers: shallow immutable copy; scalars: themselves
    Value mutableCopy() const; // containers: shallow mutable copy; scalars: themselves

private:
    using Storage = std::variant<std::monostate, detail::NullMarker, bool, std::int64_t, double, std::string,
                                 std::shared_ptr<const kit::Data>, kit::Date, kit::Array, kit::Dictionary,
                                 std::shared_ptr<Object>>;
    Storage v_;
};

} // namespace kit

template <> struct std::hash<kit::DictionaryKey> {
    std::size_t operator()(const kit::DictionaryKey& key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};
