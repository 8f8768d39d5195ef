/*
 * Stores values on a kit object under a text key derived from the address of the caller's
 * constant. Setting and reading both go through attachmentKey, so they meet only when given the
 * same address.
 */
#include "CoreLib/Object+XTAccociated.h"

#include <cstdint>

namespace pellak::XTAccociated {

const char kAssociatedObjectKey[] = "AssociatedObject";

// A key stored at address 4096 becomes "XTAccociated@4096", whatever characters it holds.
std::string detail::attachmentKey(const char* key) {
    // The address names the attachment; the prefix keeps it apart from the kit's own keys.
    return "XTAccociated@" + std::to_string(reinterpret_cast<std::uintptr_t>(key));
}

void setAssociatedObject(kit::Object& owner, const kit::Value& value, const char* key) {
    if (!key) {
        return;
    }
    owner.attach(detail::attachmentKey(key), value);
}

kit::Value associatedObjectForKey(const kit::Object& owner, const char* key) {
    if (!key) {
        return {};
    }
    return owner.attached(detail::attachmentKey(key));
}

void setObject(kit::Object& owner, const kit::Value& value) {
    setAssociatedObject(owner, value, kAssociatedObjectKey);
}

kit::Value object(const kit::Object& owner) {
    return associatedObjectForKey(owner, kAssociatedObjectKey);
}

} // namespace pellak::XTAccociated
