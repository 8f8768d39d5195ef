#include "CoreLib/Button+XTExtension.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"

namespace pellak::XTExtension {

namespace {

// The block as an object, so it can hang on the button with the other attached values.
class ButtonAction : public kit::Object {
public:
    explicit ButtonAction(std::function<void()> block) : block(std::move(block)) {}
    std::function<void()> block;
};

} // namespace

void setAction(const std::shared_ptr<kit::Button>& button, std::function<void()> block) {
    if (!button) {
        return;
    }
    button->attach(kButtonActionKey, kit::Value(std::make_shared<ButtonAction>(std::move(block))));
    // The same target and action are added once only, as the platform does.
    button->removeTarget(kButtonActionName, kit::ControlEventTouchUpInside);
    button->addTarget(
        kit::ControlEventTouchUpInside, [](kit::Control& sender) { xtButtonAction(sender); },
        kButtonActionName);
}

void xtButtonAction(kit::Object& button) {
    auto action = button.attached(kButtonActionKey).objectAs<ButtonAction>();
    if (action && action->block) {
        // A copy: the block may replace itself while it runs.
        auto block = action->block;
        block();
    }
}

} // namespace pellak::XTExtension
