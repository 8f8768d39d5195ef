/*
 * Builds a full-size overlay in code, slides its panel of group buttons up from the bottom edge,
 * and reports at most one choice through the stored block. A button carries only its index, which
 * clickType looks up in the chooser's own copy of the groups. Both ways out clear the block first
 * and then run the same closing animation, which ends by taking the view off its parent.
 */
#include "circle/CircleTypeView.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/CircleListVO.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"

namespace pellak {

std::shared_ptr<CircleTypeView>
CircleTypeView::showOn(const std::shared_ptr<kit::View>& parent,
                       const std::vector<std::shared_ptr<CircleGroupVO>>& groups, Block block) {
    if (!parent) {
        return nullptr;
    }
    const auto bounds = parent->bounds();
    const double width = kit::Screen::main().bounds().width();
    auto chooser = kit::create<CircleTypeView>(kit::Rect(0, 0, bounds.width(), bounds.height()));
    chooser->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    chooser->groupIDS = groups;
    chooser->block = std::move(block);
    chooser->backButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    chooser->backButton->setFrame(kit::Rect(0, 0, bounds.width(), bounds.height()));
    chooser->backButton->setBackgroundColor(kit::Color::blackColor());
    // The chooser owns this button, so the handler holds the chooser weakly; a strong capture
    // would keep the two alive through each other.
    chooser->backButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(chooser, [](CircleTypeView& self, kit::Control&) { self.clickClose(); }));
    // Added before the panel so that it lies beneath it and the choices stay on top.
    chooser->addSubview(chooser->backButton);
    // Escape closes it without a choice, as a tap beside the choices does.
    kit::markOverlay(*chooser, kit::weakly(chooser, [](CircleTypeView& self) { self.clickClose(); }));
    const double count = static_cast<double>(groups.size());
    // The title and every choice whole: the last choice ends 60 x (count - 1) + 50 down.
    const double contentHeight = groups.size() > 1 ? 60 * count - 10 : 30;
    // Leaves 60 points free above and below when the choices need more room. With four groups the
    // last button starts at 180 and ends at 230, which is 60 x 4 - 10, so an 800 point parent
    // shows the whole panel; with twelve the content is 710, the panel stops at 680 and the rest
    // scrolls.
    const double panelHeight = std::min(bounds.height() - 120, contentHeight);
    chooser->contenV = kit::create<kit::ScrollView>(
        kit::Rect(0, (bounds.height() - panelHeight) / 2, bounds.width(), panelHeight));
    chooser->contenV->setBackgroundColor(kit::Color::clearColor());
    // Starts at 1 because the first entry is the one for all groups. Button 1 therefore sits at
    // 60, clear of the title in the top 30 points, and the tag equals the index in groupIDS with
    // no shift.
    for (std::size_t i = 1; i < groups.size(); ++i) {
        auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
        button->setBackgroundColor(kit::Color(1, 1, 1, 0.8));
        button->layer.cornerRadius = 10;
        button->layer.masksToBounds = true;
        button->setTitle(groups[i] ? groups[i]->name : std::nullopt, kit::ControlStateNormal);
        button->setTitleColor(Custom::colorWithHexString(kit::Value("#414862")), kit::ControlStateNormal);
        button->titleLabel()->setFont(kit::Font::systemFont(19));
        button->setFrame(kit::Rect(40, 60.0 * static_cast<double>(i), width - 80, 50));
        button->tag = static_cast<int>(i);
        const int tag = static_cast<int>(i);
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(chooser, [tag](CircleTypeView& self, kit::Control&) { self.clickType(tag); }));
        chooser->contenV->addSubview(button);
    }
    auto title = kit::create<kit::Label>(kit::Rect(40, 0, width - 80, 30));
    title->setText(std::string(kTitle));
    title->setTextColor(kit::Color::whiteColor());
    title->setFont(kit::Font::systemFont(18, kit::FontWeight::Medium));
    title->setTextAlignment(kit::TextAlignment::Center);
    chooser->contenV->addSubview(title);
    chooser->contenV->setContentSize(kit::Size(0, contentHeight));
    chooser->addSubview(chooser->contenV);
    parent->addSubview(chooser);
    chooser->appearAnimation();
    return chooser;
}

// Takes the panel's present frame as its resting place, so the layout must be finished before this
// runs.
void CircleTypeView::appearAnimation() {
    backButton->setAlpha(0);
    auto panel = contenV;
    auto back = backButton;
    const auto resting = panel->frame();
    auto start = resting;
    start.origin.y = bounds().height();
    panel->setFrame(start);
    kit::View::animate(0.4, [panel, back, resting] {
        panel->setFrame(resting);
        back->setAlpha(0.8);
    });
}

void CircleTypeView::dismissAnimation() {
    auto panel = contenV;
    auto back = backButton;
    auto gone = panel->frame();
    gone.origin.y = bounds().height();
    // The view leaves its parent only in the completion, once the panel has slid out and the
    // backdrop has faded.
    kit::View::animate(
        0.4, 0, 0,
        [panel, back, gone] {
            back->setAlpha(0);
            panel->setFrame(gone);
        },
        kit::weakly(sharedAs<CircleTypeView>(),
                    [](CircleTypeView& self, bool) { self.removeFromSuperview(); }));
}

void CircleTypeView::clickType(int tag) {
    if (tag < 0 || static_cast<std::size_t>(tag) >= groupIDS.size()) {
        return;
    }
    // The block is taken out and cleared before it is called: the buttons are still there during
    // the 0.4 seconds of closing, and a second tap then finds nothing to call.
    auto chosen = block;
    block = nullptr;
    if (chosen) {
        chosen(groupIDS[tag]);
    }
    dismissAnimation();
}

void CircleTypeView::clickClose() {
    block = nullptr;
    dismissAnimation();
}

} // namespace pellak
