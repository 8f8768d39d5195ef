/*
 * Gives feedback on a screen in two ways: thin forwards to LoadingView and the toast centre, and a
 * state container built here from an icon and a label. Showing a state looks the container up by
 * tag in the screen's view, makes it if missing, then sizes and fills it again. The icon-left and
 * picture-above layouts share the same container, icon and label, so one state replaces the other
 * in place. The view tree is the only store, so taking the container out ends the state.
 */
#include "CoreLib/ViewController+HUD.h"

#include "CoreLib/LoadingView.h"
#include "CoreLib/String+XTSize.h"
#include "CoreLib/XTSystem.h"

#include "kit/graphics/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <algorithm>

namespace pellak::HUD {

// The header offers its own copy of LoadingView's tag; the build stops here if the two drift
// apart, since a lookup by the wrong number would miss the cover.
static_assert(kLoadingCoverTag == LoadingView::kTag);

namespace {

constexpr double kStateTextWidth = 136;

// The first view of type T carrying the tag, depth first, the view itself first.
template <class T> std::shared_ptr<T> findTagged(const std::shared_ptr<kit::View>& view, int tag) {
    // Lets callers pass the view of an absent screen without checking it first.
    if (!view) {
        return nullptr;
    }
    if (view->tag == tag) {
        // A view with the right tag but another type is no match; the search goes on into its
        // subviews, so a foreign view using the same number does not end the lookup.
        if (auto found = std::dynamic_pointer_cast<T>(view)) {
            return found;
        }
    }
    for (const auto& subview : view->subviews()) {
        if (auto found = findTagged<T>(subview, tag)) {
            return found;
        }
    }
    return nullptr;
}

// The view of type T carrying the tag inside view; when there is none, a new one (at the zero
// rectangle, prepared by setUp) is tagged and added to view. Nothing without a view.
template <class T, class SetUp>
std::shared_ptr<T> taggedSubview(const std::shared_ptr<kit::View>& view, int tag, SetUp setUp) {
    if (!view) {
        return nullptr;
    }
    if (auto found = findTagged<T>(view, tag)) {
        return found;
    }
    auto made = kit::create<T>(kit::Rect());
    // setUp runs only for a new view, so whatever differs between states (frame, font, alignment,
    // image) must be set by the caller on each show.
    setUp(*made);
    made->tag = tag;
    view->addSubview(made);
    return made;
}

std::shared_ptr<kit::View> screenView(const ScreenPtr& screen) {
    return screen ? screen->view() : nullptr;
}

// An absent text measures 0 x 0, which leaves the icon layout at 64 x 44 and the loading layout at
// 44 x 44.
kit::Size measure(const std::optional<std::string>& text, const kit::Font& font) {
    return text ? XTSize::sizeWithFontByWidth(*text, font, kStateTextWidth) : kit::Size();
}

// Fixed points of the screen's view: lower on the taller 4-inch screen.
kit::Point stateCenter() {
    return XTSystem::isPhoneRetina4() ? kit::Point(160, 232) : kit::Point(160, 188);
}

} // namespace

void showToast(const ScreenPtr& screen, const std::optional<std::string>& message) {
    if (!screen) {
        return;
    }
    // The screen serves only as a guard here; its view is not handed to the toast centre.
    kit::ToastCenter::defaultCenter().addToast(message);
}

void showLoadingWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message) {
    LoadingView::showLoadingMessage(message, screenView(screen));
}

void hideLoading(const ScreenPtr& screen) {
    LoadingView::hideInView(screenView(screen), true);
}

void showSuccessWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message) {
    LoadingView::showSuccessMessage(message, screenView(screen));
}

void showFailedWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message) {
    LoadingView::showFailedMessage(message, screenView(screen));
}

void showBGLoadEmptyWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message) {
    showBGIcon(screen, kit::Image::named(kEmptyImageName), message);
}

void showBGLoadFailedWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message) {
    showBGIcon(screen, kit::Image::named(kErrorImageName), message);
}

void showBGLoadingWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message) {
    showBGLoading(screen, kit::Image::animatedImageNamed(kLoadingImageName, kStateLoadingCycle), message);
}

void hideBGLoading(const ScreenPtr& screen) {
    hideBG(screen);
}

void showBGIcon(const ScreenPtr& screen, const kit::ImagePtr& image,
                const std::optional<std::string>& message) {
    auto root = screenView(screen);
    if (!root) {
        return;
    }
    const kit::Font font = kit::Font::boldSystemFont(15);
    const kit::Size text = measure(message, font);
    // The text begins at 64, past the 44-point icon and a gap of 20; a text measuring 100 x 36
    // gives W = 164 and H = 44.
    const double W = text.width + 64;
    const double H = std::max(text.height, 44.0);

    auto container = loadingViewIn(screen, root);
    container->setFrame({0, 0, W, H});
    // Set after the frame: the frame gives the size, the centre then moves it. At 164 x 44 around
    // (160, 188) the origin becomes (78, 166).
    container->setCenter(stateCenter());

    auto icon = iconImageViewIn(screen, container);
    icon->setImage(image);
    icon->setFrame({0, 0, 44, H});

    auto label = messageLableIn(screen, container);
    // Alignment and font are set on each call, since a reused label may still hold the centred
    // size 16 of showBGLoading.
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setFont(font);
    label->setText(message);
    label->setFrame({64, 0, W - 44, H});
}

void showBGLoading(const ScreenPtr& screen, const kit::ImagePtr& image,
                   const std::optional<std::string>& message) {
    auto root = screenView(screen);
    if (!root) {
        return;
    }
    const kit::Font font = kit::Font::boldSystemFont(16);
    const kit::Size text = measure(message, font);
    // The width does not drop below 44, however short the text; a text measuring 100 x 36 gives W
    // = 100 and H = 80, with the label at y 44 and 36 high.
    const double W = std::max(text.width, 44.0);
    const double H = text.height + 44;

    auto container = loadingViewIn(screen, root);
    container->setFrame({0, 0, W, H});
    container->setCenter(stateCenter());
    // A reused container keeps its place among its siblings, so views added above it since would
    // cover it without this step.
    if (auto parent = container->superview()) {
        parent->bringSubviewToFront(container);
    }

    auto icon = iconImageViewIn(screen, container);
    icon->setImage(image);
    icon->setFrame({0, 0, W, 44});

    auto label = messageLableIn(screen, container);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(font);
    label->setText(message);
    label->setFrame({0, 44, W, H - 44});
}

// A null screen gives a null view, for which findTagged returns nothing. The icon and label leave
// with the container, and the next show builds a new set.
void hideBG(const ScreenPtr& screen) {
    if (auto container = findTagged<kit::View>(screenView(screen), kStateContainerTag)) {
        container->removeFromSuperview();
    }
}

std::shared_ptr<kit::View> loadingViewIn(const ScreenPtr&, const std::shared_ptr<kit::View>& view) {
    return taggedSubview<kit::View>(view, kStateContainerTag, [](kit::View& container) {
        container.setBackgroundColor(kit::Color::clearColor());
    });
}

std::shared_ptr<kit::ImageView> iconImageViewIn(const ScreenPtr&, const std::shared_ptr<kit::View>& view) {
    return taggedSubview<kit::ImageView>(view, kStateIconTag, [](kit::ImageView& icon) {
        icon.contentMode = kit::ContentMode::Center;
        icon.setBackgroundColor(kit::Color::clearColor());
    });
}

std::shared_ptr<kit::Label> messageLableIn(const ScreenPtr&, const std::shared_ptr<kit::View>& view) {
    return taggedSubview<kit::Label>(view, kStateTextTag, [](kit::Label& label) {
        label.setLineBreakMode(kit::LineBreakMode::WordWrap);
        label.setBackgroundColor(kit::Color::clearColor());
        label.setTextColor(kit::Color::lightGrayColor());
        label.setNumberOfLines(9999);
    });
}

std::shared_ptr<kit::ImageView> bgImageViewIn(const ScreenPtr&, const std::shared_ptr<kit::View>& view) {
    return taggedSubview<kit::ImageView>(view, kStateBackgroundTag, [](kit::ImageView& picture) {
        picture.contentMode = kit::ContentMode::ScaleAspectFill;
        picture.setBackgroundColor(kit::Color::yellowColor());
    });
}

} // namespace pellak::HUD
