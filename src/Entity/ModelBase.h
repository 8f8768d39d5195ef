#pragma once
// The key-value model base: every record of the app declares its fields once, in a table, and
// gets from it
//  - filling from a reply dictionary (R::fromDictionary, record.fill),
//  - lists of records from a reply array (R::listFromArray),
//  - the record as a dictionary (record.toDictionary),
//  - keyed archiving (kit::Coding; R::unarchive, model::archive),
//  - its key map (R::map: property name -> reply key, for the fields whose key differs).
//
// Declaring a record:
//
//     // PhotoEntity.h
//     struct PhotoEntity : Record<PhotoEntity> {
//         std::optional<std::string> idNumber;
//         std::optional<std::string> imgPath;
//         static const model::Schema& fields();
//     };
//     // PhotoEntity.cpp
//     const model::Schema& PhotoEntity::fields() {
//         static const auto schema = model::schema<PhotoEntity>("PhotoEntity")({
//             {"idNumber", &PhotoEntity::idNumber, "id"},
//             {"imgPath", &PhotoEntity::imgPath},
//         });
//         return schema;
//     }
//
// Rows: {"name", &R::member}, {"name", &R::member, "replyKey"}, with options
// {"name", &R::member, nullptr, model::NotArchived}, with a reader of the field's own
// {"type", &R::type, "type", &readType} (T readType(const kit::Value&), replies only), or for a
// text a view lays out, with its kind's bound (Entity/ServerTexts.h): a text read from a reply is
// cut to it, {"text", &R::text, nullptr, ServerTexts::kTip}.
// A record that extends another derives Record<Derived, Base>; its table lists only its own
// fields, the base's come first. The field's type says how it is read; a nested record is a
// std::shared_ptr<R> and a list of records a std::vector<std::shared_ptr<R>>, R being the nested
// or element class.
//
// Reading a reply value into a field (replies are not trusted to have the documented shape):
//  - a missing key or a JSON null leaves the field as it is (a new record keeps its default);
//  - texts take a text as it is and a number as its decimal text;
//  - integers, flags and reals take a number or a numeric text (leading blanks, sign, digits;
//    anything else reads 0 / false);
//  - a nested record takes a dictionary (or, from an archive, a record of its class);
//  - a list takes an array; elements of the wrong kind are skipped;
//  - a value of any other kind (a list where a text is expected, a text where a record is
//    expected...) leaves the field as it is. Unknown keys are ignored.
// A reply key may be a path through nested dictionaries ("schoolDTO.name").
//
// Archives carry the class name given to model::schema and each archived field under its
// property name. Records are made with kit::create (R::create()) so that they can be archived.

#include "Entity/TextBound.h"
#include "kit/foundation/Archiver.h"
#include "kit/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pellak {

class ModelBase;

namespace model {

class Schema;

// How a field is written: into a dictionary (nested records become dictionaries) or into an
// archive (nested records stay records and are archived with their owner).
enum class Form { Dictionary, Archive };

// Field options.
enum FieldFlags : unsigned {
    DefaultField = 0,
    // Not written into archives and not read from them.
    NotArchived = 1u << 0,
};

// The reading and writing of one field of one record class.
class Access {
public:
    virtual ~Access() = default;
    // value is never none or null. A field's own reader applies to replies only: archives hold
    // the field's value itself.
    virtual void read(ModelBase& record, const kit::Value& value, Form form) const = 0;
    // None when there is nothing to write (an absent text, no nested record).
    virtual kit::Value write(const ModelBase& record, Form form) const = 0;
    // The record class of a nested record or of a list's elements.
    virtual const Schema* nested() const = 0;
};

// One declared field.
struct FieldSpec {
    std::string name;              // the property name; the archive key
    std::string key;               // the reply key, the property name unless declared
    std::vector<std::string> path; // key split at '.'
    unsigned flags = DefaultField;
    std::shared_ptr<const Access> access;
};

FieldSpec makeFieldSpec(const char* name, const char* key, unsigned flags,
                        std::shared_ptr<const Access> access);

// The field table of one record class.
class Schema {
public:
    Schema(std::string name, const Schema* base, std::vector<FieldSpec> fields);
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    // The class name, as archives and descriptions carry it.
    const std::string& name() const { return name_; }
    const Schema* base() const { return base_; }
    const std::vector<FieldSpec>& ownFields() const { return fields_; }
    // Every field, the base's first.
    std::vector<const FieldSpec*> allFields() const;
    const FieldSpec* field(std::string_view name) const;

    // Property name -> reply key for every field whose key differs from its name.
    kit::Dictionary map() const;

    // Registers this class and every class it holds (nested records, list elements) with the
    // archiver. Cheap after the first call.
    void registerTree() const;

private:
    friend class pellak::ModelBase;
    // allFields() without the copy, made once with the schema (the base's table is complete by
    // then: it is built first).
    const std::vector<const FieldSpec*>& table() const { return all_; }

    std::string name_;
    const Schema* base_;
    std::vector<FieldSpec> fields_;
    std::vector<const FieldSpec*> all_;
    mutable std::atomic<bool> treeRegistered_{false};
};

// How each field type is read and written. Supported: std::optional<std::string>, std::string,
// std::int64_t, std::int32_t, bool, double, std::vector<std::string>, kit::Array (a list whose
// elements are kept as they come), std::shared_ptr<R> and std::vector<std::shared_ptr<R>> for a
// record class R.
template <class T> struct Codec;

#define PELLAK_MODEL_SCALAR_CODEC(Type)                                                                      \
    template <> struct Codec<Type> {                                                                         \
        static void read(Type& field, const kit::Value& value);                                              \
        static kit::Value write(const Type& field, Form form);                                               \
        static const Schema* nested() { return nullptr; }                                                    \
    }
PELLAK_MODEL_SCALAR_CODEC(std::optional<std::string>);
PELLAK_MODEL_SCALAR_CODEC(std::string);
PELLAK_MODEL_SCALAR_CODEC(std::int64_t);
PELLAK_MODEL_SCALAR_CODEC(std::int32_t);
PELLAK_MODEL_SCALAR_CODEC(bool);
PELLAK_MODEL_SCALAR_CODEC(double);
PELLAK_MODEL_SCALAR_CODEC(std::vector<std::string>);
PELLAK_MODEL_SCALAR_CODEC(kit::Array);
#undef PELLAK_MODEL_SCALAR_CODEC

namespace detail {
kit::Value writeRecord(const std::shared_ptr<ModelBase>& record, Form form);
} // namespace detail

template <class R> struct Codec<std::shared_ptr<R>> {
    static_assert(std::is_base_of_v<ModelBase, R>, "a nested record derives from Record<>");
    static void read(std::shared_ptr<R>& field, const kit::Value& value) {
        if (auto object = value.objectAs<R>()) {
            field = std::move(object);
        } else if (value.isDictionary()) {
            field = R::fromDictionary(value);
        }
    }
    static kit::Value write(const std::shared_ptr<R>& field, Form form) {
        return detail::writeRecord(field, form);
    }
    static const Schema* nested() { return &R::fields(); }
};

template <class R> struct Codec<std::vector<std::shared_ptr<R>>> {
    static void read(std::vector<std::shared_ptr<R>>& field, const kit::Value& value) {
        const std::optional<kit::Array> array = value.array();
        if (!array) {
            return;
        }
        std::vector<std::shared_ptr<R>> items;
        for (const kit::Value& item : *array) {
            std::shared_ptr<R> element;
            Codec<std::shared_ptr<R>>::read(element, item);
            if (element) {
                items.push_back(std::move(element));
            }
        }
        field = std::move(items);
    }
    static kit::Value write(const std::vector<std::shared_ptr<R>>& field, Form form) {
        kit::Array array;
        for (const auto& element : field) {
            array.add(detail::writeRecord(element, form));
        }
        return array;
    }
    static const Schema* nested() { return &R::fields(); }
};

// A reader that replaces the standard coercion for one field; it receives the reply value (never
// none or null) and its result is stored in the field.
template <class T> using Reader = T (*)(const kit::Value& value);

template <class C, class T> class MemberAccess final : public Access {
public:
    MemberAccess(T C::*member, Reader<T> reader) : member_(member), reader_(reader) {}
    void read(ModelBase& record, const kit::Value& value, Form form) const override {
        T& field = static_cast<C&>(record).*member_;
        if (reader_ && form == Form::Dictionary) {
            field = reader_(value);
        } else {
            Codec<T>::read(field, value);
        }
    }
    kit::Value write(const ModelBase& record, Form form) const override {
        return Codec<T>::write(static_cast<const C&>(record).*member_, form);
    }
    const Schema* nested() const override { return Codec<T>::nested(); }

private:
    T C::*member_;
    Reader<T> reader_;
};

// A text field read as the standard coercion reads it, then cut to its bound; replies only.
template <class C, class T> class BoundedTextAccess final : public Access {
public:
    BoundedTextAccess(T C::*member, TextBound bound) : member_(member), bound_(bound) {}
    void read(ModelBase& record, const kit::Value& value, Form form) const override {
        T& field = static_cast<C&>(record).*member_;
        Codec<T>::read(field, value);
        if (form == Form::Dictionary) {
            if constexpr (std::is_same_v<T, std::string>) {
                field = boundedText(field, bound_);
            } else if (field) {
                field = boundedText(*field, bound_);
            }
        }
    }
    kit::Value write(const ModelBase& record, Form form) const override {
        return Codec<T>::write(static_cast<const C&>(record).*member_, form);
    }
    const Schema* nested() const override { return nullptr; }

private:
    T C::*member_;
    TextBound bound_;
};

// One row of a record's field table: property name, member, reply key when it differs, options,
// a reader of its own or a text's bound.
template <class R> class Field {
public:
    template <class T, class C>
    requires std::is_base_of_v<C, R> Field(const char* name, T C::*member, const char* key = nullptr,
                                           unsigned flags = DefaultField)
        : spec(makeFieldSpec(name, key, flags, std::make_shared<MemberAccess<C, T>>(member, nullptr))) {}

    template <class T, class C>
    requires std::is_base_of_v<C, R> Field(const char* name, T C::*member, const char* key, Reader<T> reader,
                                           unsigned flags = DefaultField)
        : spec(makeFieldSpec(name, key, flags, std::make_shared<MemberAccess<C, T>>(member, reader))) {}

    template <class T, class C>
    requires std::is_base_of_v<C, R> &&
        (std::is_same_v<T, std::string> ||
         std::is_same_v<T, std::optional<std::string>>)Field(const char* name, T C::*member, const char* key,
                                                             TextBound bound, unsigned flags = DefaultField)
        : spec(makeFieldSpec(name, key, flags, std::make_shared<BoundedTextAccess<C, T>>(member, bound))) {}

    FieldSpec spec;
};

// The field table of R, registered with the archiver under name. Written once, in R::fields():
//     static const auto schema = model::schema<R>("R")({...rows...});
template <class R> class SchemaBuilder {
public:
    explicit SchemaBuilder(const char* name) : name_(name) {}

    Schema operator()(std::initializer_list<Field<R>> fields) const {
        const Schema* base = nullptr;
        if constexpr (!std::is_same_v<typename R::Super, ModelBase>) {
            base = &R::Super::fields();
        }
        std::vector<FieldSpec> specs;
        specs.reserve(fields.size());
        for (const Field<R>& field : fields) {
            specs.push_back(field.spec);
        }
        kit::Archiver::registerClass<R>(name_);
        return Schema(name_, base, std::move(specs));
    }

private:
    const char* name_;
};

template <class R> SchemaBuilder<R> schema(const char* name) {
    return SchemaBuilder<R>(name);
}

// The archive of a value holding records (a record, a list of records...), registering their
// classes first; empty when it cannot be archived.
kit::Data archive(const kit::Value& root);
// The archived value, or none when the bytes cannot be decoded. The classes of the records in it
// must be known to the program (every record class linked in registers itself at start-up).
kit::Value unarchive(const kit::Data& bytes);

} // namespace model

// The root of every record.
class ModelBase : public kit::Object, public kit::Coding {
public:
    virtual const model::Schema& schema() const = 0;

    // Fills the declared fields from a reply dictionary (anything else fills nothing).
    void fill(const kit::Value& dictionary);
    // The same for the named properties only.
    void fill(const kit::Value& dictionary, std::initializer_list<std::string_view> only);

    // The fields under their reply keys; absent texts and nested records are left out, nested
    // records become dictionaries. Filling a new record from it gives this record back, but for
    // fields read by a reader of their own.
    kit::Dictionary toDictionary() const;

    // Keyed coding: every archived field under its property name.
    void encode(kit::Coder& coder) const override;
    void readArchive(const kit::Coder& coder);

    std::string className() const override;

private:
    void fillField(const model::FieldSpec& field, const kit::Value& dictionary);
};

// The base of a record class Self, optionally extending the record class Base.
template <class Self, class Base = ModelBase> class Record : public Base {
public:
    using Super = Base;

    Record() { (void)registered_; }

    const model::Schema& schema() const override { return Self::fields(); }

    static std::shared_ptr<Self> create() { return kit::create<Self>(); }

    // A new record filled from a dictionary; nothing when the value is not a dictionary.
    static std::shared_ptr<Self> fromDictionary(const kit::Value& dictionary) {
        if (!dictionary.isDictionary()) {
            return nullptr;
        }
        auto record = kit::create<Self>();
        record->fill(dictionary);
        return record;
    }

    // One record per dictionary of an array, in order; other elements are skipped, and a value
    // that is not an array gives an empty list.
    static std::vector<std::shared_ptr<Self>> listFromArray(const kit::Value& array) {
        std::vector<std::shared_ptr<Self>> list;
        model::Codec<std::vector<std::shared_ptr<Self>>>::read(list, array);
        return list;
    }

    // Property name -> reply key, the base's pairs included.
    static kit::Dictionary map() { return Self::fields().map(); }

    // Rebuilds a record from its archived fields (used by kit::Archiver).
    static std::shared_ptr<Self> decode(const kit::Coder& coder) {
        auto record = kit::create<Self>();
        record->readArchive(coder);
        return record;
    }

    // The record archived in bytes; nothing when they are not an archive of a Self.
    static std::shared_ptr<Self> unarchive(const kit::Data& bytes) {
        Self::fields().registerTree();
        return kit::Archiver::unarchive<Self>(bytes);
    }

private:
    // Registers the class with the archiver at start-up, so that archives read before any record
    // of the class was made still decode.
    static inline const bool registered_ = (Self::fields(), true);
};

} // namespace pellak
