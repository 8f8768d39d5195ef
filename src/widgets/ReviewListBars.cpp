/*
 * Makes the buttons and navigation bar items shared by the review lists. The text button and the
 * bottom button come styled but without an action, which the caller adds; the left items of edit
 * mode are wired here to the two callbacks passed in.
 */
#include "widgets/ReviewListBars.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/Image+JHExtension.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "widgets/ReviewRowCells.h"

namespace pellak {

namespace {
constexpr const char* kReviewBackImage = "common_navbar_back_nor";
constexpr const char* kReviewCancelImage = "ic_campus_cancel_2x_";
} // namespace

std::shared_ptr<kit::Button> reviewBarTextButton(const char* title) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(20, 0, 70, 30));
    button->setTitle(std::string(title));
    button->setTitleColor(kit::Color::whiteColor());
    button->titleLabel()->setFont(kit::Font::systemFont(16));
    return button;
}

// Has no frame yet; the caller sets one, as reviewBatchBar does when it shares out its width.
std::shared_ptr<kit::Button> reviewBottomButton(const char* title, const char* color, const char* icon) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
    button->titleLabel()->setFont(kit::Font::systemFont(12));
    ReviewRowCell::styleButton(button, title, color, icon);
    return button;
}

// Gives the items in bar order: back arrow, divider, cross. Both callbacks must be set, as a tap
// calls them without a test.
std::vector<std::shared_ptr<kit::BarButtonItem>>
reviewEditLeftItems(std::function<void()> back, std::function<void()> cancel,
                    const std::optional<kit::Rect>& crossPicture, bool narrowBack, bool tallBack) {
    // tallBack wins when both flags are set: the arrow's button is then 30 by 40, otherwise 12 by
    // 18 if narrow and 24 by 30 by default.
    const kit::Rect backFrame = tallBack     ? kit::Rect(0, 0, 30, 40)
                                : narrowBack ? kit::Rect(0, 0, 12, 18)
                                             : kit::Rect(0, 0, 24, 30);
    auto backButton = kit::create<kit::Button>(kit::ButtonType::Custom, backFrame);
    if (narrowBack || tallBack) {
        backButton->setImage(JHExtension::JH_originalImageWithName(kReviewBackImage));
        backButton->setContentEdgeInsets(kit::EdgeInsets(0, -10, 0, 0));
    } else {
        backButton->setImage(kit::Image::named(kReviewBackImage));
    }
    backButton->addTarget(kit::ControlEventTouchUpInside, [back](kit::Control&) { back(); });
    // The divider matches the height of the back button in the tall design, 40 points, and is 30
    // in the other two.
    auto line = kit::create<kit::View>(kit::Rect(0, 0, 1, tallBack ? 40 : 30));
    line->setBackgroundColor(Custom::colorWithHexString(kit::Value("#F2F2F2")));
    auto cross = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 40, 30));
    // Only the picture's place changes; the touch area stays 40 by 30. The picture takes no
    // touches itself, so a tap on it still reaches the cross.
    if (crossPicture) {
        auto picture = kit::create<kit::ImageView>(*crossPicture);
        picture->setImage(kit::Image::named(kReviewCancelImage));
        picture->userInteractionEnabled = false;
        cross->addSubview(picture);
    } else {
        cross->setImage(kit::Image::named(kReviewCancelImage));
    }
    cross->addTarget(kit::ControlEventTouchUpInside, [cancel](kit::Control&) { cancel(); });
    return {kit::create<kit::BarButtonItem>(backButton), kit::create<kit::BarButtonItem>(line),
            kit::create<kit::BarButtonItem>(cross)};
}

} // namespace pellak
