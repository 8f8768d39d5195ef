/*
 * Writes values and registered objects as JSON bytes and reads them back. Archiver is the entry
 * point: Encoder and Decoder handle objects, and the tagged functions handle the values around
 * them, calling back for each object they meet. A Coder carries an object's fields between the
 * object and its dictionary form. Both directions look classes up in one process-wide registry, so
 * a type must be registered before its objects can be archived or read.
 */
#include "kit/foundation/Archiver.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/TaggedJson.h"

#include <map>
#include <set>

namespace kit {

// ---- Coder ----

Coder::Coder(Dictionary fields, int version) : fields_(std::move(fields)), version_(version) {}

void Coder::encode(std::string_view key, const Value& value) {
    // Fields handed in as an immutable dictionary are swapped for a mutable copy before the first
    // write.
    if (!fields_.isMutable()) {
        fields_ = fields_.mutableCopy();
    }
    fields_.set(key, value);
}

Value Coder::decodeValue(std::string_view key) const {
    return fields_.get(key);
}

// ---- the class registry ----

namespace {

struct ClassInfo {
    std::string name;
    int version = 1;
    Archiver::Factory factory;
};

struct Registry {
    Mutex mutex;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, ClassInfo, std::less<>> byName KIT_GUARDED_BY(mutex);
    std::map<std::type_index, std::string> nameByType KIT_GUARDED_BY(mutex);

    // Returns a copy, so the lock is released before the caller runs the factory, and a later
    // registration cannot change the entry in use.
    std::optional<ClassInfo> find(std::string_view name) {
        MutexLock lock(mutex);
        auto it = byName.find(name);
        if (it == byName.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    std::optional<ClassInfo> find(std::type_index type) {
        MutexLock lock(mutex);
        auto named = nameByType.find(type);
        if (named == nameByType.end()) {
            return std::nullopt;
        }
        auto it = byName.find(named->second);
        if (it == byName.end()) {
            return std::nullopt;
        }
        return it->second;
    }
};

Registry& registry() {
    // Never deleted, so the registry stays usable while other statics are being destroyed at exit.
    static Registry* r = new Registry();
    return *r;
}

// One depth limit holds for the whole document: a record's fields continue the count of the
// value it sits in (its form is {"class", "version", "fields": {...}}), so records nested in
// values nested in records cannot multiply the limit.
class Encoder {
public:
    std::optional<Value> encodeObject(const std::shared_ptr<Object>& object, int depth) {
        const auto* coding = dynamic_cast<const Coding*>(object.get());
        // A null object fails here too, since the cast then gives null.
        if (coding == nullptr || depth >= tagged::kMaxDepth || inProgress_.count(object.get()) > 0) {
            return std::nullopt;
        }
        // typeid on a reference gives the dynamic type, so a subclass needs its own registration.
        const Object& ref = *object;
        auto info = registry().find(std::type_index(typeid(ref)));
        if (!info) {
            return std::nullopt;
        }
        Coder coder;
        // Held only while this object's fields are encoded: an object that reaches itself fails
        // instead of recursing, while one that appears twice side by side is written twice.
        inProgress_.insert(object.get());
        coding->encode(coder);
        auto fields = tagged::encode(Value(coder.fields()), objectEncoder(), depth + 1);
        inProgress_.erase(object.get());
        if (!fields) {
            return std::nullopt;
        }
        return Value(
            Dictionary{{"class", Value(info->name)}, {"version", Value(info->version)}, {"fields", *fields}});
    }

    // The callback keeps a pointer to this encoder, which must outlive it; nested objects thereby
    // share inProgress_.
    tagged::ObjectEncoder objectEncoder() {
        return
            [this](const std::shared_ptr<Object>& object, int depth) { return encodeObject(object, depth); };
    }

private:
    std::set<const Object*> inProgress_;
};

class Decoder {
public:
    Value decodeObject(const Value& form, int depth) {
        auto dictionary = form.dictionary();
        if (!dictionary || depth >= tagged::kMaxDepth) {
            return {};
        }
        Value name = dictionary->get("class");
        Value version = dictionary->get("version");
        Value fieldsTree = dictionary->get("fields");
        if (!name.isText() || !version.isInteger() || !fieldsTree.isDictionary()) {
            return {};
        }
        auto info = registry().find(*name.text());
        if (!info) {
            return {};
        }
        Value fields = tagged::decode(fieldsTree, /*mutableContainers=*/true, objectDecoder(), depth + 1);
        auto fieldDictionary = fields.dictionary();
        if (!fieldDictionary) {
            return {};
        }
        // The factory gets the version stored in the bytes, not the registered one, so it can tell
        // older forms apart.
        Coder coder(*fieldDictionary, version.intValue());
        auto object = info->factory(coder);
        if (!object) {
            return {};
        }
        return Value(object);
    }

    tagged::ObjectDecoder objectDecoder() {
        return [this](const Value& form, int depth) { return decodeObject(form, depth); };
    }
};

} // namespace

void Archiver::registerFactory(std::type_index type, std::string name, int version, Factory factory) {
    auto& r = registry();
    MutexLock lock(r.mutex);
    // A type registered under another name before keeps only the new name.
    if (auto old = r.nameByType.find(type); old != r.nameByType.end() && old->second != name) {
        // After a type moves from "A" to "B", bytes that name "A" no longer find this entry.
        r.byName.erase(old->second);
    }
    r.nameByType[type] = name;
    r.byName[name] = ClassInfo{name, version, std::move(factory)};
}

bool Archiver::isRegistered(std::string_view name) {
    return registry().find(name).has_value();
}

// Empty data means failure, such as an unregistered object, a cycle or too much nesting; one
// failing part fails the whole archive.
kit::Data Archiver::archive(const Value& root) {
    Encoder encoder;
    std::optional<Value> form;
    if (root.isObject()) {
        form = encoder.encodeObject(root.object(), 0);
    } else {
        // The value sits at fields.root of the document.
        auto tree = tagged::encode(root, encoder.objectEncoder(), 2);
        if (tree) {
            form = Value(Dictionary{{"class", Value(kValueClassName)},
                                    {"version", Value(1)},
                                    {"fields", Value(Dictionary{{"root", *tree}})}});
        }
    }
    if (!form) {
        return {};
    }
    auto text = json::write(*form);
    if (!text) {
        return {};
    }
    return kit::Data(text->begin(), text->end());
}

Value Archiver::unarchiveValue(const kit::Data& bytes) {
    Value form = json::parse(bytes);
    auto dictionary = form.dictionary();
    if (!dictionary) {
        return {};
    }
    Decoder decoder;
    Value name = dictionary->get("class");
    // Checked ahead of the registry, so a root with this name is always read as a wrapped plain
    // value.
    if (name.isText() && *name.text() == kValueClassName) {
        Value fields = dictionary->get("fields");
        Value root = fields["root"];
        if (!dictionary->get("version").isInteger() || root.isNone()) {
            return {};
        }
        // Starts at depth 2 as archive does, so both sides count nesting alike.
        return tagged::decode(root, /*mutableContainers=*/true, decoder.objectDecoder(), 2);
    }
    return decoder.decodeObject(form, 0);
}

} // namespace kit
