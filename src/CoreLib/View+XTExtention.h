#pragma once
// Finding the view that is editing inside a view (the alert window asks it for its text field).

#include "kit/ui/Forward.h"

#include <memory>

namespace pellak::XTExtention {

// The first descendant that is the first responder, depth first over the subviews in their order
// (back to front), each subview before its own subviews. The view itself is not tested; nothing
// when no descendant is the first responder (or for no view).
std::shared_ptr<kit::View> firstResponder(const std::shared_ptr<kit::View>& view);

} // namespace pellak::XTExtention
