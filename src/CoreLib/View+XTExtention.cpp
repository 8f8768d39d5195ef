/*
 * Searches the views below a given one recursively for the first responder and stops at the first
 * hit.
 */
#include "CoreLib/View+XTExtention.h"

#include "kit/ui/View.h"

namespace pellak::XTExtention {

std::shared_ptr<kit::View> firstResponder(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return nullptr;
    }
    for (const auto& subview : view->subviews()) {
        if (subview->isFirstResponder()) {
            return subview;
        }
        // An empty result sends the loop on to the next sibling; a hit is passed up through every
        // level.
        if (auto found = firstResponder(subview)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace pellak::XTExtention
