/*
 * Keeps a picture-and-text panel in a host view for loading, failure and empty states. The show
 * methods funnel into showLoadingImage, which measures the text, fetches or creates the panel
 * through loadingViewInView, then sets text, picture and frame. The tag is the only link between
 * calls: no pointer is stored, so showing again reuses the panel and hiding looks it up in the
 * host.
 */
#include "widgets/BGLoadingView.h"

#include "widgets/WidgetWindow.h"

#include "CoreLib/String+XTSize.h"
#include "kit/graphics/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <algorithm>

namespace pellak {

namespace {
constexpr double kBgWidth = 250;
constexpr double kBgImageHeight = 35;
constexpr double kBgGap = 10;
constexpr double kBgBarsHeight = 64;
constexpr double kBgLoadingCycle = 1.5;
} // namespace

BGLoadingView::BGLoadingView() : BGLoadingView(kit::Rect()) {}

// The rectangle given is not used: the view starts at its own size.
BGLoadingView::BGLoadingView(const kit::Rect&) : kit::View(kit::Rect(0, 0, kBgWidth, kBgImageHeight)) {}

void BGLoadingView::didCreate() {
    kit::View::didCreate();
    statusImageView = kit::create<kit::ImageView>(kit::Rect(0, 0, kBgWidth, kBgImageHeight));
    statusImageView->contentMode = kit::ContentMode::ScaleAspectFit;
    // The height of 0 is only a start: layoutSubviews gives the label its real height from the
    // panel's bounds.
    messageLabel = kit::create<kit::Label>(kit::Rect(0, kBgImageHeight, kBgWidth, 0));
    messageLabel->setBackgroundColor(kit::Color::clearColor());
    messageLabel->setTextAlignment(kit::TextAlignment::Center);
    messageLabel->setTextColor(kit::Color::grayColor());
    messageLabel->setNumberOfLines(999999);
    messageLabel->setFont(kit::Font::systemFont(15));
    addSubview(statusImageView);
    addSubview(messageLabel);
}

void BGLoadingView::layoutSubviews() {
    kit::View::layoutSubviews();
    const auto size = bounds().size;
    statusImageView->setFrame({0, 0, size.width, kBgImageHeight});
    messageLabel->setFrame({0, kBgImageHeight + kBgGap, size.width, size.height - kBgImageHeight});
}

std::shared_ptr<BGLoadingView> BGLoadingView::loadingViewInView(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return nullptr;
    }
    // The cast guards against another kind of view carrying the same tag; in that case a new panel
    // is added to the host.
    if (auto found = std::dynamic_pointer_cast<BGLoadingView>(view->viewWithTag(kTag))) {
        return found;
    }
    auto created = kit::create<BGLoadingView>();
    created->tag = kTag;
    view->addSubview(created);
    return created;
}

// The font size and width must match those of messageLabel, or the panel will not fit its text.
// Missing text is measured as an empty string. The width never drops below the picture's height: a
// text 20 wide and 18 high gives 35 by 63.
kit::Size BGLoadingView::contentSizeOfMessage(const std::optional<std::string>& text) {
    const auto measured = XTSize::sizeWithFontByWidth(text.value_or(""), kit::Font::systemFont(15), kBgWidth);
    return {std::max(measured.width, kBgImageHeight), measured.height + kBgImageHeight + kBgGap};
}

void BGLoadingView::showLoadingImage(const kit::ImagePtr& image, const std::optional<std::string>& message,
                                     const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return;
    }
    const auto size = contentSizeOfMessage(message);
    const auto screen = widgets::screenSize();
    auto state = loadingViewInView(view);
    state->messageLabel->setText(message);
    state->statusImageView->setImage(image);
    // On a 320 by 568 screen a 100 by 63 panel lands at x = (320 - 100) / 2 = 110 and y = (568 -
    // 64 - 63) / 2 = 220.5.
    state->setFrame({(screen.width - size.width) * 0.5, (screen.height - kBgBarsHeight - size.height) * 0.5,
                     size.width, size.height});
}

void BGLoadingView::showLoadingMessage(const std::optional<std::string>& message,
                                       const std::shared_ptr<kit::View>& view) {
    showLoadingImage(kit::Image::animatedImageNamed("loading", kBgLoadingCycle), message, view);
}

void BGLoadingView::showFailedMessage(const std::optional<std::string>& message,
                                      const std::shared_ptr<kit::View>& view) {
    showLoadingImage(kit::Image::named("loading_cry_black"), message, view);
}

void BGLoadingView::showInfoMessage(const std::optional<std::string>& message,
                                    const std::shared_ptr<kit::View>& view) {
    showLoadingImage(kit::Image::named("common_img_info"), message, view);
}

void BGLoadingView::showNoInfoInView(const std::shared_ptr<kit::View>& view) {
    showInfoMessage(std::string(kNoInfoText), view);
}

void BGLoadingView::hideInView(const std::shared_ptr<kit::View>& view, bool animated) {
    if (!view) {
        return;
    }
    auto found = view->viewWithTag(kTag);
    if (!found) {
        return;
    }
    if (!animated) {
        found->removeFromSuperview();
        return;
    }
    // Both blocks hold the panel by shared pointer, so it stays alive through the fade, and it
    // leaves the host only once the fade has ended.
    kit::View::animate(
        0.2, 0, 0, [found] { found->setAlpha(0); }, [found](bool) { found->removeFromSuperview(); });
}

} // namespace pellak
