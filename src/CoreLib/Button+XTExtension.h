#pragma once
// A button that runs a block on touch up inside, the block kept on the button itself.

#include "kit/foundation/Object.h"
#include "kit/ui/Forward.h"

#include <functional>
#include <memory>

namespace pellak::XTExtension {

inline constexpr const char* kButtonActionKey = "ButtonAction";
inline constexpr const char* kButtonActionName = "xtButtonAction:";

// Keeps the block on the button (replacing an earlier one; nothing removes it) and makes touch up
// inside run it. The block runs once a tap however often it was set. No button is ignored.
void setAction(const std::shared_ptr<kit::Button>& button, std::function<void()> block);
// Runs the block kept on the button, if there is one.
void xtButtonAction(kit::Object& button);

} // namespace pellak::XTExtension
