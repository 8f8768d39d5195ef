/*
 * Edits a list in place at either end through its handle and hands the same handle back, so calls
 * can be chained. Erasing, trimming, moving and bulk front inserts work on the vector given by
 * itemsOf, which is null for an immutable list and so turns them into no-ops; the other inserts go
 * through the list's own methods after the same check. head and tail stand apart: they copy a
 * range into a new list and read immutable lists as well.
 */
#include "CoreLib/Array+XTExtension.h"

#include <algorithm>
#include <vector>

namespace pellak::XTExtension {

namespace {

using Items = std::vector<kit::Value>;

Items* itemsOf(kit::Array& list) {
    return list.isMutable() ? &list.mutableItems() : nullptr;
}

std::ptrdiff_t offset(std::size_t index) {
    return static_cast<std::ptrdiff_t>(index);
}

} // namespace

kit::Array pushHead(kit::Array list, const kit::Value& element) {
    if (list.isMutable()) {
        list.insert(element, 0);
    }
    return list;
}

kit::Array popHead(kit::Array list) {
    return popHeads(std::move(list), 1);
}

kit::Array pushHeads(kit::Array list, const kit::Array& elements) {
    if (Items* items = itemsOf(list)) {
        // Copied first: the elements may be the list itself.
        const Items front = elements.items();
        items->insert(items->begin(), front.begin(), front.end());
    }
    return list;
}

kit::Array popHeads(kit::Array list, std::size_t count) {
    if (Items* items = itemsOf(list)) {
        // The clamp keeps the end iterator inside the vector: count 7 on 5 items erases 5.
        items->erase(items->begin(), items->begin() + offset(std::min(count, items->size())));
    }
    return list;
}

kit::Array pushTail(kit::Array list, const kit::Value& element) {
    if (list.isMutable()) {
        list.add(element);
    }
    return list;
}

kit::Array popTail(kit::Array list) {
    return popTails(std::move(list), 1);
}

kit::Array pushTails(kit::Array list, const kit::Array& elements) {
    if (list.isMutable()) {
        list.addAll(elements);
    }
    return list;
}

kit::Array popTails(kit::Array list, std::size_t count) {
    if (Items* items = itemsOf(list)) {
        // Sizes are unsigned, so without the clamp a count above the size would wrap to a huge new
        // size.
        items->resize(items->size() - std::min(count, items->size()));
    }
    return list;
}

kit::Array keepHead(kit::Array list, std::size_t count) {
    // The size check matters because resize with a larger count would grow the list with default
    // values.
    if (Items* items = itemsOf(list); items && count < items->size()) {
        items->resize(count);
    }
    return list;
}

kit::Array keepTail(kit::Array list, std::size_t count) {
    if (Items* items = itemsOf(list); items && count < items->size()) {
        items->erase(items->begin(), items->end() - offset(count));
    }
    return list;
}

void moveObjectAtIndex(kit::Array list, std::size_t from, std::size_t toIndex) {
    Items* items = itemsOf(list);
    if (!items || from >= items->size() || toIndex >= items->size()) {
        return;
    }
    // Taken out before the erase, which shifts later elements into this slot. Moving 0 to 2 in [a,
    // b, c, d] leaves [b, c, d], then gives [b, c, a, d]. Since toIndex is below the old size, it
    // is at most the end of the shortened list.
    kit::Value moved = (*items)[from];
    items->erase(items->begin() + offset(from));
    items->insert(items->begin() + offset(toIndex), std::move(moved));
}

kit::Array head(const kit::Array& list, std::size_t count) {
    const Items& items = list.items();
    return kit::Array(Items(items.begin(), items.begin() + offset(std::min(count, items.size()))), false);
}

kit::Array tail(const kit::Array& list, std::size_t count) {
    const Items& items = list.items();
    return kit::Array(Items(items.end() - offset(std::min(count, items.size())), items.end()), false);
}

} // namespace pellak::XTExtension
