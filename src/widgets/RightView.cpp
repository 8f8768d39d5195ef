/*
 * Builds and shows a drop-down menu whose two variants differ in nothing but the measures they
 * pass to the shared base. init sizes the view, creatButton turns `titles` and `images` into a
 * backdrop and a panel of buttons, and show puts the result on the main window. A tapped button
 * carries its index in its tag to meButtonClick, which hands it to TapActionBlock and then hides
 * the menu. init has to come before creatButton, which takes its sizes from the bounds.
 */
#include "widgets/RightView.h"

#include "widgets/WidgetWindow.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/Image+XTExtention.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

namespace pellak {

namespace {
// Below the status and navigation bars.
constexpr double kMenuTop = 64;
constexpr const char* kMenuBackground = "right_bac";
} // namespace

// The values follow the field order of Measures. The separator is 2 points narrower than the panel
// (99 and 97) because it starts at x = 1, which leaves a point free on both sides.
RightView::RightView() : DropDownMenuView({99, 0, 40, 10, 97, 0.5, "666666", true}) {}

// With a right margin of 20, a 375 wide window puts the panel at 375 - 169 - 20 = 186.
OptionView::OptionView() : DropDownMenuView({169, 20, 42, 40, 167, 1, "#8C8C8C", false}) {}

// Without a main window the screen size stands in, so that creatButton still has a width to place
// the panel by.
void DropDownMenuView::init(const kit::Value&, bool) {
    if (auto window = widgets::mainWindow()) {
        setFrame(window->bounds());
    } else {
        setFrame(kit::Rect(kit::Point(), widgets::screenSize()));
    }
    setBackgroundColor(kit::Color::clearColor());
}

void DropDownMenuView::creatButton() {
    // A repeated call rebuilds the menu from the current titles. The old views are taken out
    // first, or they would stay below the new ones.
    if (backdrop_) {
        backdrop_->removeFromSuperview();
    }
    if (panel_) {
        panel_->removeFromSuperview();
    }
    const double width = bounds().width();
    const double count = static_cast<double>(titles.size());
    const auto& m = measures_;

    // The backdrop is added before the panel and so lies beneath it: taps on an entry reach its
    // button, and taps elsewhere reach the backdrop.
    backdrop_ = kit::create<kit::View>(bounds());
    backdrop_->setBackgroundColor(kit::Color::clearColor());
    backdrop_->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
        sharedAs<DropDownMenuView>(), [](DropDownMenuView& self, kit::GestureRecognizer&) { self.hide(); })));
    addSubview(backdrop_);
    // Escape closes the menu without a choice, as a tap beside it does.
    kit::markOverlay(*this,
                     kit::weakly(sharedAs<DropDownMenuView>(), [](DropDownMenuView& self) { self.hide(); }));

    panel_ = kit::create<kit::View>(
        kit::Rect(width - m.panelWidth - m.rightMargin, kMenuTop, m.panelWidth, m.rowHeight * count));
    panel_->setBackgroundColor(kit::Color::clearColor());
    // The picture starts 8 points above the panel and ends 2 below it (-8 + 10). The top inset of
    // 8 keeps that upper strip from being stretched with the rows.
    auto background = kit::create<kit::ImageView>(kit::Rect(0, -8, m.panelWidth, m.rowHeight * count + 10));
    background->setImage(XTExtention::resizableImageNamed(kMenuBackground, kit::EdgeInsets{8, 0, 0, 0}));
    panel_->addSubview(background);

    for (std::size_t i = 0; i < titles.size(); ++i) {
        const double y = m.rowHeight * static_cast<double>(i);
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setFrame({m.buttonX, y, m.panelWidth, m.rowHeight});
        // Screens give one icon per title; a missing one leaves the entry without an icon.
        if (m.icons && i < images.size()) {
            button->setImage(kit::Image::named(images[i]));
        }
        button->setTitle(kit::format(" %@", titles[i]));
        button->titleLabel()->setFont(kit::Font::systemFont(11));
        button->setTitleColor(Custom::colorWithHexString(kit::Value(m.titleColor)));
        button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        // The tag is the index that meButtonClick reports, so it must match the position in
        // `titles`.
        button->tag = static_cast<int>(i);
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<DropDownMenuView>(),
                        [weakButton = std::weak_ptr(button)](DropDownMenuView& self, kit::Control&) {
                            if (auto tapped = weakButton.lock()) {
                                self.meButtonClick(tapped);
                            }
                        }));
        panel_->addSubview(button);
        // Each row but the first has a line at its top edge. Three titles with rows 40 high give
        // lines at 40 and 80.
        if (i >= 1) {
            auto line = kit::create<kit::View>(kit::Rect(1, y, m.separatorWidth, m.separatorHeight));
            line->setBackgroundColor(Custom::themeGray());
            panel_->addSubview(line);
        }
    }
    addSubview(panel_);
}

void DropDownMenuView::show() {
    // Taking the view out and adding it again brings an already open menu to the front. With no
    // main window it is left detached.
    if (superview()) {
        removeFromSuperview();
    }
    if (auto window = widgets::mainWindow()) {
        window->addSubview(sharedAs<kit::View>());
    }
}

void DropDownMenuView::hide() {
    // This just detaches the view. The backdrop and panel stay built, so an owner that kept the
    // menu can call show again without creatButton.
    removeFromSuperview();
}

void DropDownMenuView::meButtonClick(const std::shared_ptr<kit::Button>& button) {
    // Without a TapActionBlock the tap is ignored and the menu stays open.
    if (!TapActionBlock || !button) {
        return;
    }
    auto self = sharedAs<DropDownMenuView>(); // the block may drop the screen's menu
    TapActionBlock(button->tag);
    hide();
}

void DropDownMenuView::buttonClick(const std::shared_ptr<kit::Button>& button) {
    meButtonClick(button);
}

} // namespace pellak
