/*
 * Builds buttons, puts them into a screen's navigation item as bar items, and sets the bar's
 * background. The button setters share one path: return without a screen, build and size the
 * button, bind the action, widen it on old systems, then wrap it in an item and assign it. Two
 * builders carry the common part, one for the left image or round picture, one for text. The round
 * picture is loaded through a callback: the button starts with a placeholder, and the loaded image
 * is swapped in if the button still exists.
 */
#include "CoreLib/ViewController+NavBar.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+XTSize.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"

#include <algorithm>

namespace pellak::NavBar {

namespace {

constexpr double kMinimumWidth = 44;
constexpr double kBarButtonHeight = 44;
constexpr double kPictureSide = 40;
// Systems before 7 draw bar buttons without their own margin.
constexpr double kOldSystemMargin = 10;
constexpr const char* kLoadKey = "NavBarUserPictureLoad";

// The version is compared as a number, since as text "10" would sort before "7".
bool isBeforeSeven() {
    return kit::Value(kit::Device::systemVersion()).floatValue() < 7;
}

// An absent and an empty address count alike as no picture, so the address is dereferenced only
// when it holds text.
bool hasAddress(const std::optional<std::string>& url) {
    return url && !url->empty();
}

void bindAction(const std::shared_ptr<kit::Button>& button,
                const std::shared_ptr<kit::ViewController>& controller, const Action& action) {
    // Without an action no target is added and a tap does nothing; calling an empty std::function
    // would throw std::bad_function_call.
    if (!action) {
        return;
    }
    // The controller is passed weakly, so the button does not keep its own screen alive. The
    // lambda holds a copy of the action, so an action that itself captures the screen strongly
    // still does.
    button->addTarget(std::weak_ptr<kit::Object>(controller), kit::ControlEventTouchUpInside,
                      [action](kit::Control&) { action(); });
}

void widenForOldSystems(const std::shared_ptr<kit::Button>& button, bool left) {
    if (!isBeforeSeven()) {
        return;
    }
    // The margin is added as both width and inset, so the content keeps its room: 44 becomes 54,
    // with 10 points empty on the side of the screen edge. Call this once for a button, after its
    // frame is final, as each call adds another 10.
    kit::Rect frame = button->frame();
    frame.size.width += kOldSystemMargin;
    button->setFrame(frame);
    button->setContentEdgeInsets(left ? kit::EdgeInsets(0, kOldSystemMargin, 0, 0)
                                      : kit::EdgeInsets(0, 0, 0, kOldSystemMargin));
}

// Fills the button's normal image from the address through the image loader; the placeholder
// stays when the load fails. A button thrown away meanwhile (the bar item replaced) is left alone.
void loadUserPicture(const std::shared_ptr<kit::Button>& button, const std::string& url) {
    // The button is bound weakly, so a slow load does not keep a replaced button alive. The error
    // and cache type are ignored, because a missing image alone decides that the placeholder
    // stays.
    auto load = kit::ImageLoader::shared().load(
        url, {}, nullptr,
        kit::weakly(button, [](kit::Button& shown, const kit::ImagePtr& image,
                               const std::optional<kit::Error>&, kit::ImageCacheType, const std::string&) {
            if (image) {
                shown.setImage(image, kit::ControlStateNormal);
            }
        }));
    // A load still running is stored on the button under a fixed key, which ties it to the button;
    // one already finished has nothing left to wait for.
    if (!load->isFinished()) {
        button->attach(kLoadKey, kit::Value(std::static_pointer_cast<kit::Object>(load)));
    }
}

// The button of the left image operations; borderWidth is the round picture's border.
std::shared_ptr<kit::Button> makeLeftImageButton(const std::shared_ptr<kit::ViewController>& controller,
                                                 const kit::ImagePtr& image, const kit::ImagePtr& hImage,
                                                 const std::optional<std::string>& url, const Action& action,
                                                 double borderWidth) {
    const bool picture = hasAddress(url);
    const bool narrow = !image || image->size().width < kMinimumWidth;
    // An address wins: the round picture is 40 wide whatever the image. Without one, an image 30
    // wide or absent gives 44, and an image 60 wide gives 40.
    const double width = narrow && !picture ? kMinimumWidth : kPictureSide;
    auto button = kit::create<kit::Button>(kit::Rect(0, 0, width, kPictureSide));
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);

    if (picture) {
        // The round user picture: the placeholder while it loads and when it fails.
        button->setImage(kit::Image::named(kUserHeadPlaceholder));
        // Comes after the placeholder is set: a load that delivers during this call would
        // otherwise have its picture overwritten.
        loadUserPicture(button, *url);
        // Read before widenForOldSystems changes the frame: half of 40 gives a radius of 20.
        button->layer.cornerRadius = button->frame().size.width / 2;
        button->setClipsToBounds(true);
        button->contentMode = kit::ContentMode::ScaleAspectFill;
        button->imageView()->contentMode = kit::ContentMode::ScaleAspectFill;
        button->layer.shadowColor = kit::Color::whiteColor();
        button->layer.shadowOffset = {10, 10};
        button->layer.shadowOpacity = 0.5;
        button->layer.shadowRadius = 0;
        button->layer.borderColor = kit::Color::whiteColor();
        button->layer.borderWidth = borderWidth;
        button->setBackgroundColor(kit::Color::whiteColor());
    } else if (image) {
        button->setImage(image);
    }
    // Applies to the round picture too, so a press shows hImage in place of the user picture.
    if (hImage) {
        button->setImage(hImage, kit::ControlStateHighlighted);
    }
    bindAction(button, controller, action);
    widenForOldSystems(button, true);
    return button;
}

// Leaves the horizontal alignment, the title colour and the old-system margin to the callers,
// because these differ between the left and right buttons.
std::shared_ptr<kit::Button> makeTitleButton(const std::shared_ptr<kit::ViewController>& controller,
                                             const std::optional<std::string>& title, const kit::Font& font,
                                             const Action& action) {
    // A title measuring 30 gives a button 44 wide, one measuring 90 gives 90. An absent title
    // counts as 0 and still leaves a 44-point area to tap.
    const double measured = title ? XTSize::sizeWithFontByHeight(*title, font, kBarButtonHeight).width : 0;
    auto button =
        kit::create<kit::Button>(kit::Rect(0, 0, std::max(measured, kMinimumWidth), kBarButtonHeight));
    button->titleLabel()->setFont(font);
    button->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    button->setTitle(title, kit::ControlStateNormal);
    button->setTitle(title, kit::ControlStateHighlighted);
    bindAction(button, controller, action);
    return button;
}

kit::BarButtonItemPtr itemFor(const std::shared_ptr<kit::View>& view) {
    return kit::create<kit::BarButtonItem>(view);
}

// Takes the height of the real bar where there is one, and the default for a screen outside a
// navigation controller. The controller is dereferenced unchecked, so callers must rule out null
// first.
double barHeight(const std::shared_ptr<kit::ViewController>& controller) {
    if (auto navigation = controller->navigationController()) {
        return navigation->navigationBar()->frame().size.height;
    }
    return kit::NavigationBar::defaultHeight;
}

} // namespace

void setLeftButtonWithImage(const std::shared_ptr<kit::ViewController>& controller,
                            const kit::ImagePtr& image, const kit::ImagePtr& hImage,
                            const std::optional<std::string>& url, const Action& action) {
    if (!controller) {
        return;
    }
    auto button = makeLeftImageButton(controller, image, hImage, url, action, 0);
    controller->navigationItem()->setLeftBarButtonItem(itemFor(button));
}

void newSetLeftButtonWithImage(const std::shared_ptr<kit::ViewController>& controller,
                               const kit::ImagePtr& image, const kit::ImagePtr& hImage,
                               const std::optional<std::string>& url, const Action& action) {
    if (!controller) {
        return;
    }
    auto button = makeLeftImageButton(controller, image, hImage, url, action, 2);
    auto buttonItem = itemFor(button);
    buttonItem->setTintColor(kit::Color::whiteColor());

    auto marker = kit::create<kit::ImageView>(kit::Image::named(kNavLeftPointImage));
    kit::Rect frame = marker->frame();
    // Only the origin changes; the size stays what the image view took when it was made. A marker
    // 20 high in a bar 44 high lands at y = (44 - 20) / 2 = 12.
    frame.origin = {8, (barHeight(controller) - frame.size.height) / 2};
    marker->setFrame(frame);
    // The order of the list matters: the marker comes first, ahead of the button.
    controller->navigationItem()->setLeftBarButtonItems({itemFor(marker), buttonItem});
}

void setRightButtonWithImage(const std::shared_ptr<kit::ViewController>& controller,
                             const kit::ImagePtr& image, const kit::ImagePtr& hImage, const Action& action) {
    if (!controller) {
        return;
    }
    // Unlike the left image button, this one grows with its image: 60 wide gives 60, while 30 wide
    // or no image gives 44.
    const double width = std::max(image ? image->size().width : 0.0, kMinimumWidth);
    auto button = kit::create<kit::Button>(kit::Rect(0, 0, width, kBarButtonHeight));
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    button->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    if (image) {
        button->setImage(image);
    }
    if (hImage) {
        button->setImage(hImage, kit::ControlStateHighlighted);
    }
    bindAction(button, controller, action);
    widenForOldSystems(button, false);
    controller->navigationItem()->setRightBarButtonItem(itemFor(button));
}

void setRightButtonWithTitle(const std::shared_ptr<kit::ViewController>& controller,
                             const std::optional<std::string>& title, const Action& action) {
    if (!controller) {
        return;
    }
    auto button = makeTitleButton(controller, title, kit::Font::boldSystemFont(16), action);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    // Passing false puts the extra margin on the right, so the right-aligned title moves away from
    // the screen edge.
    widenForOldSystems(button, false);
    controller->navigationItem()->setRightBarButtonItem(itemFor(button));
}

void setLeftButtonWithTitle(const std::shared_ptr<kit::ViewController>& controller,
                            const std::optional<std::string>& title, const Action& action) {
    if (!controller) {
        return;
    }
    auto button = makeTitleButton(controller, title, kit::Font::boldSystemFont(17), action);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    // One colour serves both states, so the title does not change colour while pressed.
    const kit::Color color = Custom::colorWithHexString(kLeftTitleColor);
    button->setTitleColor(color, kit::ControlStateNormal);
    button->setTitleColor(color, kit::ControlStateHighlighted);
    widenForOldSystems(button, true);
    controller->navigationItem()->setLeftBarButtonItem(itemFor(button));
}

void setNavbarBgImage(const std::shared_ptr<kit::ViewController>& controller, const kit::ImagePtr& image) {
    if (!controller) {
        return;
    }
    // The bar belongs to the navigation controller, so the image also shows behind the other
    // screens it holds; a screen outside one is left alone.
    if (auto navigation = controller->navigationController()) {
        navigation->navigationBar()->setBackgroundImage(image);
    }
}

} // namespace pellak::NavBar
