/*
 * Builds a fixed-size panel with a message label and one button, and passes a tap on that button
 * to a callback set by the owner.
 */
#include "activity/ActivityHintView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <string>

namespace pellak {

std::shared_ptr<ActivityHintView> ActivityHintView::activityHintView() {
    auto hint = kit::create<ActivityHintView>();
    const double width = kit::Screen::main().bounds().width();
    // On a screen 375 wide this gives x = 30 and y = 243, so the panel's bottom edge lies at 375.
    hint->setFrame(kit::Rect((width - 315) / 2, width - 132, 315, 132));
    return hint;
}

void ActivityHintView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    layer.cornerRadius = 6;
    hintLabel = kit::create<kit::Label>(kit::Rect(15, 20, 285, 50));
    hintLabel->setTextAlignment(kit::TextAlignment::Center);
    hintLabel->setNumberOfLines(0);
    addSubview(hintLabel);
    confirmButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(80, 82, 155, 36));
    confirmButton->setTitle(std::string("确定"));
    confirmButton->setTitleColor(kit::Color::whiteColor());
    confirmButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("#F8445B")));
    confirmButton->layer.cornerRadius = 4;
    addSubview(confirmButton);
    // Bound weakly, since the view holds the button and the button its handler; a strong pointer
    // back would keep all three alive. The panel does not close itself, so the callback has to do
    // that.
    confirmButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ActivityHintView>(), [](ActivityHintView& me, kit::Control&) {
            if (me.confirmed) {
                me.confirmed();
            }
        }));
}

} // namespace pellak
