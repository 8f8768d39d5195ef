#pragma once
// Keyed archiving of records: kit::Coder, kit::Coding and kit::Archiver.
//
// A record that can be archived derives from kit::Object and kit::Coding, writes its fields in
// encode(Coder&) and is rebuilt either by a static `std::shared_ptr<T> decode(const kit::Coder&)`
// or by a constructor taking `const kit::Coder&`. Each such class is registered once under the
// name its archives carry:
//
//     kit::Archiver::registerClass<CircleGroupVO>("CircleGroupVO");
//
// Archives hold any Value: a record, a list of records, a dictionary... Records inside records
// (and inside their lists and dictionaries) are archived with them.
//
// The bytes are the kit's own: JSON {"class": name, "version": n, "fields": {...}} for a record
// (a plain value is the class "kit.Value" with the value under fields.root), with the values in
// kit's tagged JSON form. Undecodable bytes (garbage, truncated, an unknown class, a class other
// than the one asked for, a record whose decode refuses) give nothing, never a half-built record.
// One nesting limit, kit::tagged::kMaxDepth levels, holds for the whole document, counted through
// the records in it: a deeper value is neither archived nor read back.

#include "kit/foundation/Value.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace kit {

class Coder;

class Coding {
public:
    virtual ~Coding() = default;
    virtual void encode(Coder& coder) const = 0;
};

// The fields of one record, while it is written or read.
class Coder {
public:
    explicit Coder(Dictionary fields = Dictionary(), int version = 0);

    // Writing. Encoding none leaves the key out (it then decodes as none); a value may hold
    // records (kit::Coding objects of registered classes) at any depth.
    void encode(std::string_view key, const Value& value);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    void encode(std::string_view key, const std::shared_ptr<T>& object) {
        encode(key, Value(object));
    }

    // Reading. Missing keys give none / 0 / false / nothing.
    Value decodeValue(std::string_view key) const;
    template <class T> std::shared_ptr<T> decodeObject(std::string_view key) const {
        return decodeValue(key).objectAs<T>();
    }

    // The version of the class that wrote the archive (0 while encoding).
    int version() const { return version_; }
    const Dictionary& fields() const { return fields_; }

private:
    Dictionary fields_;
    int version_ = 0;
};

class Archiver {
public:
    using Factory = std::function<std::shared_ptr<Object>(const Coder&)>;

    // Registers T under name (the name its archives carry) with the version written into new
    // archives. Registering a name again replaces the earlier registration.
    template <class T> static void registerClass(std::string name, int version = 1) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<Coding, T>,
                      "an archived record derives from kit::Object and kit::Coding");
        Factory factory;
        if constexpr (requires(const Coder& c) {
                          { T::decode(c) } -> std::convertible_to<std::shared_ptr<T>>;
                      }) {
            factory = [](const Coder& coder) -> std::shared_ptr<Object> { return T::decode(coder); };
        } else {
            static_assert(std::is_constructible_v<T, const Coder&>,
                          "a record provides static decode(const kit::Coder&) or a constructor from it");
            factory = [](const Coder& coder) -> std::shared_ptr<Object> { return kit::create<T>(coder); };
        }
        registerFactory(typeid(T), std::move(name), version, std::move(factory));
    }
    static bool isRegistered(std::string_view name);

    // The archive's bytes; empty when the value cannot be archived (none, an object of an
    // unregistered class or not Coding, a real that is not finite, a cycle).
    static kit::Data archive(const Value& root);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    static kit::Data archive(const std::shared_ptr<T>& object) {
        return archive(Value(object));
    }

    // The archived value, or none when the bytes cannot be decoded. Containers come back mutable.
    static Value unarchiveValue(const kit::Data& bytes);
    // The archived record when it is a T; nothing otherwise.
    template <class T> static std::shared_ptr<T> unarchive(const kit::Data& bytes) {
        return unarchiveValue(bytes).objectAs<T>();
    }

    static constexpr const char* kValueClassName = "kit.Value";

private:
    static void registerFactory(std::type_index type, std::string name, int version, Factory factory);
};

} // namespace kit
