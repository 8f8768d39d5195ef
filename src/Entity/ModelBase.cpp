/*
 * Moves record fields to and from dictionaries and archives, driven by the schema of each record
 * class. fill finds a field's value by its key path and hands it to the field's codec, and
 * toDictionary goes the opposite way. encode and readArchive use field names instead of key paths
 * and skip NotArchived fields. The codecs here leave a field alone when the value has the wrong
 * kind, so defaults survive absent or odd input. Schemas are shared between records, while the
 * write depth is counted per thread.
 */
#include "Entity/ModelBase.h"

#include <set>

namespace pellak {

namespace model {

namespace {

// Records form trees; a record that holds itself would recurse for ever when written out.
constexpr int kMaxWriteDepth = 64;
// Per thread, so records written at the same time on different threads do not use up each other's
// depth.
thread_local int writeDepth = 0;

struct DepthGuard {
    DepthGuard() { ++writeDepth; }
    ~DepthGuard() { --writeDepth; }
    bool tooDeep() const { return writeDepth > kMaxWriteDepth; }
};

// "a.b" gives "a" and "b"; a key without a dot gives itself. The result has at least one part even
// for an empty key, which setAtPath needs because it reads path[index] before any check.
std::vector<std::string> splitPath(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = key.find('.', start);
        parts.push_back(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts;
}

// The value at the key path, where it is stored (nothing is copied); nullptr when a step is
// missing or not a dictionary, or the value is null.
const kit::Value* valueAtPath(const kit::Value& dictionary, const std::vector<std::string>& path) {
    const kit::Value* value = &dictionary;
    for (const std::string& part : path) {
        value = value->find(part);
        if (value == nullptr || value->isNil()) {
            return nullptr;
        }
    }
    return value;
}

// Writing "a.b" and then "a.c" keeps both: the second call fetches the dictionary under "a", adds
// "c" and stores it back. A missing step, or one that holds something other than a dictionary, is
// replaced by a new dictionary.
void setAtPath(kit::Dictionary& dictionary, const std::vector<std::string>& path, kit::Value value,
               std::size_t index = 0) {
    const std::string& part = path[index];
    if (index + 1 == path.size()) {
        dictionary.set(part, std::move(value));
        return;
    }
    auto inner = dictionary.get(part).dictionary();
    // An immutable inner dictionary cannot take the new entry, so a mutable copy takes its place.
    if (!inner || !inner->isMutable()) {
        inner = inner ? inner->mutableCopy() : kit::Dictionary();
    }
    setAtPath(*inner, path, std::move(value), index + 1);
    dictionary.set(part, *inner);
}

bool isScalar(const kit::Value& value) {
    return value.isText() || value.isNumber();
}

void registerSchemas(const Schema* schema, std::set<const Schema*>& seen) {
    // The schema is marked as seen before the descent, so record types that refer to themselves or
    // to each other do not recurse without end.
    if (!schema || !seen.insert(schema).second) {
        return;
    }
    registerSchemas(schema->base(), seen);
    for (const FieldSpec& field : schema->ownFields()) {
        registerSchemas(field.access->nested(), seen);
    }
}

// Looks for records inside arrays and dictionaries. The depth limit ends the walk for a container
// that holds itself. A record is not walked into, since its schema tree covers the record types
// its fields declare.
void registerValue(const kit::Value& value, int depth) {
    if (depth > kMaxWriteDepth) {
        return;
    }
    if (auto record = value.objectAs<ModelBase>()) {
        record->schema().registerTree();
    } else if (auto array = value.array()) {
        for (const kit::Value& item : *array) {
            registerValue(item, depth + 1);
        }
    } else if (auto dictionary = value.dictionary()) {
        for (const auto& entry : *dictionary) {
            registerValue(entry.second, depth + 1);
        }
    }
}

} // namespace

FieldSpec makeFieldSpec(const char* name, const char* key, unsigned flags,
                        std::shared_ptr<const Access> access) {
    FieldSpec spec;
    spec.name = name;
    spec.key = key ? key : name;
    spec.path = splitPath(spec.key);
    spec.flags = flags;
    spec.access = std::move(access);
    return spec;
}

// Base fields come first in the table, then the class's own. The table holds pointers into fields_
// and into the base's fields, so fields_ must not change afterwards and the base must outlive this
// schema. The loop has to use fields_, as the parameter has been moved from.
Schema::Schema(std::string name, const Schema* base, std::vector<FieldSpec> fields)
    : name_(std::move(name)), base_(base), fields_(std::move(fields)) {
    if (base_) {
        all_ = base_->table();
    }
    for (const FieldSpec& field : fields_) {
        all_.push_back(&field);
    }
}

std::vector<const FieldSpec*> Schema::allFields() const {
    return all_;
}

// The class's own fields are searched before the base's, so a redeclared name finds the derived
// field.
const FieldSpec* Schema::field(std::string_view name) const {
    for (const FieldSpec& field : fields_) {
        if (field.name == name) {
            return &field;
        }
    }
    return base_ ? base_->field(name) : nullptr;
}

// Holds only the fields whose key differs from their name; for MarketEntity that is idNumber to
// "id" and userInfo to "userDTO".
kit::Dictionary Schema::map() const {
    kit::Dictionary map = base_ ? base_->map() : kit::Dictionary();
    for (const FieldSpec& field : fields_) {
        if (field.key != field.name) {
            map.set(field.name, field.key);
        }
    }
    return map;
}

void Schema::registerTree() const {
    // Threads arriving together may each do the first walk, with their own seen set; once the flag
    // is stored, later calls return here.
    if (treeRegistered_.load(std::memory_order_acquire)) {
        return;
    }
    std::set<const Schema*> seen;
    registerSchemas(this, seen);
    treeRegistered_.store(true, std::memory_order_release);
}

// ---- field codecs ----

void Codec<std::optional<std::string>>::read(std::optional<std::string>& field, const kit::Value& value) {
    if (isScalar(value)) {
        field = value.stringValue();
    }
}
kit::Value Codec<std::optional<std::string>>::write(const std::optional<std::string>& field, Form) {
    return kit::Value(field);
}

void Codec<std::string>::read(std::string& field, const kit::Value& value) {
    if (isScalar(value)) {
        field = value.stringValue();
    }
}
kit::Value Codec<std::string>::write(const std::string& field, Form) {
    return kit::Value(field);
}

void Codec<std::int64_t>::read(std::int64_t& field, const kit::Value& value) {
    if (isScalar(value)) {
        field = value.integerValue();
    }
}
kit::Value Codec<std::int64_t>::write(const std::int64_t& field, Form) {
    return kit::Value(field);
}

void Codec<std::int32_t>::read(std::int32_t& field, const kit::Value& value) {
    if (isScalar(value)) {
        field = value.intValue();
    }
}
kit::Value Codec<std::int32_t>::write(const std::int32_t& field, Form) {
    return kit::Value(field);
}

void Codec<bool>::read(bool& field, const kit::Value& value) {
    if (isScalar(value)) {
        field = value.boolValue();
    }
}
kit::Value Codec<bool>::write(const bool& field, Form) {
    return kit::Value(field);
}

void Codec<double>::read(double& field, const kit::Value& value) {
    if (isScalar(value)) {
        field = value.doubleValue();
    }
}
kit::Value Codec<double>::write(const double& field, Form) {
    return kit::Value(field);
}

// A value that is not an array leaves the field alone, but an array replaces the whole list, even
// with an empty one. Items that are neither text nor number are dropped, so positions can shift:
// from "a", null, "b" the list becomes "a", "b".
void Codec<std::vector<std::string>>::read(std::vector<std::string>& field, const kit::Value& value) {
    const std::optional<kit::Array> array = value.array();
    if (!array) {
        return;
    }
    std::vector<std::string> items;
    for (const kit::Value& item : *array) {
        if (isScalar(item)) {
            items.push_back(item.stringValue());
        }
    }
    field = std::move(items);
}
kit::Value Codec<std::vector<std::string>>::write(const std::vector<std::string>& field, Form) {
    kit::Array array;
    for (const std::string& item : field) {
        array.add(item);
    }
    return array;
}

void Codec<kit::Array>::read(kit::Array& field, const kit::Value& value) {
    if (auto array = value.array()) {
        field = array->mutableCopy();
    }
}
kit::Value Codec<kit::Array>::write(const kit::Array& field, Form form) {
    // An archive keeps records as objects, whereas the dictionary form below turns each record in
    // the array into a dictionary.
    if (form == Form::Archive) {
        return field.copy();
    }
    kit::Array array;
    for (const kit::Value& item : field) {
        if (auto record = item.objectAs<ModelBase>()) {
            array.add(detail::writeRecord(record, form));
        } else {
            array.add(item);
        }
    }
    return array;
}

namespace detail {

kit::Value writeRecord(const std::shared_ptr<ModelBase>& record, Form form) {
    if (!record) {
        return {};
    }
    if (form == Form::Archive) {
        return kit::Value(record);
    }
    DepthGuard guard;
    // The guard has already counted this call, so 64 nested records pass and the 65th gives an
    // empty value, which ends a cycle.
    if (guard.tooDeep()) {
        return {};
    }
    return record->toDictionary();
}

} // namespace detail

kit::Data archive(const kit::Value& root) {
    registerValue(root, 0);
    return kit::Archiver::archive(root);
}

kit::Value unarchive(const kit::Data& bytes) {
    return kit::Archiver::unarchiveValue(bytes);
}

} // namespace model

// ---- ModelBase ----

void ModelBase::fillField(const model::FieldSpec& field, const kit::Value& dictionary) {
    // A missing or null value leaves the field as it was, so filling a record a second time merges
    // into it and does not reset it.
    if (const kit::Value* value = model::valueAtPath(dictionary, field.path)) {
        field.access->read(*this, *value, model::Form::Dictionary);
    }
}

void ModelBase::fill(const kit::Value& dictionary) {
    if (!dictionary.isDictionary()) {
        return;
    }
    for (const model::FieldSpec* field : schema().table()) {
        fillField(*field, dictionary);
    }
}

// Takes field names, not keys, and looks them up in the base schemas too; an unknown name is
// skipped silently.
void ModelBase::fill(const kit::Value& dictionary, std::initializer_list<std::string_view> only) {
    if (!dictionary.isDictionary()) {
        return;
    }
    const model::Schema& table = schema();
    for (std::string_view name : only) {
        if (const model::FieldSpec* field = table.field(name)) {
            fillField(*field, dictionary);
        }
    }
}

// Fields are written in table order, so when two share a key path and both give a value, the later
// one, from the derived class, stays.
kit::Dictionary ModelBase::toDictionary() const {
    kit::Dictionary dictionary;
    for (const model::FieldSpec* field : schema().table()) {
        kit::Value value = field->access->write(*this, model::Form::Dictionary);
        if (!value.isNone()) {
            model::setAtPath(dictionary, field->path, value);
        }
    }
    return dictionary;
}

// Stored under the field name, so a changed reply key leaves existing archives readable.
void ModelBase::encode(kit::Coder& coder) const {
    for (const model::FieldSpec* field : schema().table()) {
        if (field->flags & model::NotArchived) {
            continue;
        }
        kit::Value value = field->access->write(*this, model::Form::Archive);
        if (!value.isNone()) {
            coder.encode(field->name, value);
        }
    }
}

void ModelBase::readArchive(const kit::Coder& coder) {
    for (const model::FieldSpec* field : schema().table()) {
        if (field->flags & model::NotArchived) {
            continue;
        }
        kit::Value value = coder.decodeValue(field->name);
        // A value absent from the archive keeps the field's present value, which lets a class gain
        // fields without breaking older archives.
        if (!value.isNil()) {
            field->access->read(*this, value, model::Form::Archive);
        }
    }
}

std::string ModelBase::className() const {
    return schema().name();
}

} // namespace pellak
