#pragma once
// Views a container keeps in a slot of its own (a background, a table header) among its subviews.
// Included by the containers' sources only.

#include "kit/ui/View.h"

#include <memory>
#include <utility>

namespace kit::detail {

enum class SubviewPlace { Front, Back };

// Puts view in slot and among owner's subviews, in front of the others or behind them all. The
// view the slot held before leaves its superview, unless it is the new one; nothing empties the
// slot.
inline void replaceSubview(View& owner, std::shared_ptr<View>& slot, std::shared_ptr<View> view,
                           SubviewPlace place = SubviewPlace::Front) {
    if (slot && slot != view) {
        slot->removeFromSuperview();
    }
    slot = std::move(view);
    if (!slot) {
        return;
    }
    if (place == SubviewPlace::Back) {
        owner.insertSubview(slot, 0);
    } else {
        owner.addSubview(slot);
    }
}

// Puts a list's cell coming on screen among owner's subviews: at the back, but above the list's
// background view when that is one of them.
inline void insertCellView(View& owner, const std::shared_ptr<View>& cell,
                           const std::shared_ptr<View>& background) {
    owner.insertSubview(cell, background && background->superview().get() == &owner ? 1 : 0);
}

} // namespace kit::detail
