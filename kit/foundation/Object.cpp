/*
 * Keeps the values hung on an object in a map that is allocated by the first attach, and builds
 * the text an object prints as. description() goes through the virtual className(), so overriding
 * the name alone changes both.
 */
#include "kit/foundation/Object.h"

#include "kit/foundation/Value.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <typeinfo>

namespace kit {

struct Object::Attachments {
    std::map<std::string, Value, std::less<>> values;
};

Object::Object() = default;
// Defined below Attachments because the unique_ptr in the class can delete only a complete type.
Object::~Object() = default;

void Object::attach(const std::string& key, const Value& value) {
    if (value.isNone()) {
        if (attachments_) {
            attachments_->values.erase(key);
        }
        return;
    }
    if (!attachments_) {
        attachments_ = std::make_unique<Attachments>();
    }
    attachments_->values[key] = value;
}

Value Object::attached(const std::string& key) const {
    if (!attachments_) {
        return {};
    }
    auto it = attachments_->values.find(key);
    return it == attachments_->values.end() ? Value() : it->second;
}

std::string Object::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // Given no buffer, the call allocates its result with malloc, hence the free below, which also
    // accepts the null of a failed call.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Drop namespaces: the app prints bare class names.
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

std::string Object::description() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, ": %p>", static_cast<const void*>(this));
    return "<" + className() + buffer;
}

} // namespace kit
