#pragma once
// Deque-style work on lists: both ends, trimming to a head or a tail, moving one element.
// The list is a handle: the list itself changes, and each operation but the last answers the
// same list so calls can be chained. An immutable list is left as it is.

#include "kit/foundation/Value.h"

#include <cstddef>

namespace pellak::XTExtension {

// Inserts the element at the front; nothing is ignored.
kit::Array pushHead(kit::Array list, const kit::Value& element);
// Removes the first element, if any.
kit::Array popHead(kit::Array list);
// Inserts the elements, in their order, at the front.
kit::Array pushHeads(kit::Array list, const kit::Array& elements);
// Removes the first count elements (all of them when count is at least the list's count).
kit::Array popHeads(kit::Array list, std::size_t count);
// Appends the element; nothing is ignored.
kit::Array pushTail(kit::Array list, const kit::Value& element);
// Removes the last element, if any.
kit::Array popTail(kit::Array list);
// Appends the elements in their order.
kit::Array pushTails(kit::Array list, const kit::Array& elements);
// Removes the last count elements (all of them when count is at least the list's count).
kit::Array popTails(kit::Array list, std::size_t count);
// Keeps the first count elements.
kit::Array keepHead(kit::Array list, std::size_t count);
// Keeps the last count elements.
kit::Array keepTail(kit::Array list, std::size_t count);
// Takes the element at `from` out and inserts it at `toIndex`, counted after the removal.
// Indices outside the list leave it unchanged.
void moveObjectAtIndex(kit::Array list, std::size_t from, std::size_t toIndex);

// A new immutable list of the first / last count elements (all of them when there are fewer).
kit::Array head(const kit::Array& list, std::size_t count);
kit::Array tail(const kit::Array& list, std::size_t count);

} // namespace pellak::XTExtension
