#pragma once
// Values and blocks attached to any object under a key. A key is the address of a constant C
// text, compared by address, not by content: give each attachment its own constant, e.g.
//     inline constexpr char kTimerKey[] = "timer";
// An attachment lives as long as its owner, or until it is replaced; attaching nothing removes it.

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace pellak::XTAccociated {

// The key shared by setObject and object.
extern const char kAssociatedObjectKey[];

void setAssociatedObject(kit::Object& owner, const kit::Value& value, const char* key);
kit::Value associatedObjectForKey(const kit::Object& owner, const char* key);

namespace detail {
std::string attachmentKey(const char* key);
template <class Signature> struct AssociatedBlock : kit::Object {
    explicit AssociatedBlock(std::function<Signature> b) : block(std::move(b)) {}
    std::function<Signature> block;
};
} // namespace detail

// Attaches a copy of the block; an empty block removes the attachment.
template <class Signature>
void setAssociatedBlock(kit::Object& owner, std::function<Signature> block, const char* key) {
    if (!key) {
        return;
    }
    kit::Value holder;
    if (block) {
        holder = kit::Value(std::make_shared<detail::AssociatedBlock<Signature>>(std::move(block)));
    }
    owner.attach(detail::attachmentKey(key), holder);
}

// The block attached under the key; an empty function when there is none or it was attached with
// another signature.
template <class Signature>
std::function<Signature> associatedBlockForKey(const kit::Object& owner, const char* key) {
    if (!key) {
        return {};
    }
    auto holder = owner.attached(detail::attachmentKey(key)).objectAs<detail::AssociatedBlock<Signature>>();
    return holder ? holder->block : std::function<Signature>();
}

// setAssociatedObject / associatedObjectForKey under kAssociatedObjectKey.
void setObject(kit::Object& owner, const kit::Value& value);
kit::Value object(const kit::Object& owner);

} // namespace pellak::XTAccociated
