/*
 * Shows, reuses and removes the blocking cover with its picture and message box. The show
 * operations meet in show, which finds or makes the cover through loadingViewInView, fills the box
 * and sets its frame; layoutSubviews then places the picture and the text inside it. The success
 * and failure boxes also start a timer, which fades the cover only if its show count and tag are
 * unchanged. The tag marks the current cover, so fadeOut clears it before the animation begins.
 */
#include "CoreLib/LoadingView.h"

#include "CoreLib/String+XTSize.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <algorithm>

namespace pellak {

namespace {

// The box's size until show sets the measured one; 250 is 185 of text plus 65 for the picture and
// the margins.
constexpr double kBoxWidth = 250;
constexpr double kBoxHeight = 55;
constexpr double kTextWidth = 185;
constexpr double kBarsHeight = 64;

// The cover of a view: the first LoadingView tagged as the cover, depth first, the view itself
// first. Another kind of view that happens to carry the tag is not taken for it.
std::shared_ptr<LoadingView> findCover(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return nullptr;
    }
    if (view->tag == LoadingView::kTag) {
        if (auto cover = std::dynamic_pointer_cast<LoadingView>(view)) {
            return cover;
        }
    }
    // The search goes through the whole subtree, so a cover shown in a nested view is also found,
    // and reused, from an outer view.
    for (const auto& subview : view->subviews()) {
        if (auto cover = findCover(subview)) {
            return cover;
        }
    }
    return nullptr;
}

} // namespace

LoadingView::LoadingView() : kit::View(kit::Rect()) {}

LoadingView::LoadingView(const kit::Rect& frame) : kit::View(frame) {}

void LoadingView::didCreate() {
    kit::View::didCreate();
    // show uses the box, the picture and the label without checking the pointers, so all three
    // must exist once creation ends.
    contentView = kit::create<kit::View>(kit::Rect(0, 0, kBoxWidth, kBoxHeight));
    contentView->setBackgroundColor(kit::Color::whiteColor());
    contentView->layer.masksToBounds = true;
    contentView->layer.cornerRadius = 5;
    contentView->layer.borderWidth = 0.5;
    contentView->layer.borderColor = kit::Color(210.0 / 255, 210.0 / 255, 210.0 / 255, 1);
    addSubview(contentView);

    statusImageView = kit::create<kit::ImageView>(kit::Rect(10, 10, 35, 35));
    statusImageView->contentMode = kit::ContentMode::ScaleAspectFit;
    contentView->addSubview(statusImageView);

    messageLabel = kit::create<kit::Label>(kit::Rect(55, 10, 185, 35));
    messageLabel->setBackgroundColor(kit::Color::clearColor());
    messageLabel->setTextAlignment(kit::TextAlignment::Left);
    messageLabel->setTextColor(kit::Color::grayColor());
    messageLabel->setNumberOfLines(999999);
    messageLabel->setFont(kit::Font::systemFont(15));
    contentView->addSubview(messageLabel);
}

void LoadingView::layoutSubviews() {
    if (!contentView) {
        return;
    }
    const kit::Size box = contentView->bounds().size;
    if (bgImageView) {
        bgImageView->setFrame(contentView->bounds());
    }
    if (statusImageView) {
        statusImageView->setFrame({10, 10, 35, box.height - 20});
    }
    if (messageLabel) {
        // The text starts at 55 (margin 10, picture 35, gap 10) and leaves 10 at the right, 65 in
        // all. A box 165 wide gives it 100, the width that contentSizeOfMessage measured.
        messageLabel->setFrame({55, 10, box.width - 65, box.height - 20});
    }
}

std::shared_ptr<LoadingView> LoadingView::loadingViewInView(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return nullptr;
    }
    if (auto cover = findCover(view)) {
        return cover;
    }
    auto cover = kit::create<LoadingView>();
    cover->setBackgroundColor(kit::Color(0, 0, 0, 0.2));
    cover->tag = kTag;
    cover->setFrame(view->bounds());
    view->addSubview(cover);
    return cover;
}

kit::Size LoadingView::contentSizeOfMessage(const std::optional<std::string>& message) {
    kit::Size text;
    if (message) {
        text = XTSize::sizeWithFontByWidth(*message, kit::Font::systemFont(15), kTextWidth);
    }
    // The minimum of 35 keeps room for the picture beside a short text: a text of 120 x 18 gives a
    // box of 185 x 55, one of 120 x 54 gives 185 x 74.
    return {text.width + 65, std::max(text.height, 35.0) + 20};
}

std::shared_ptr<LoadingView> LoadingView::show(const std::optional<std::string>& message,
                                               const std::shared_ptr<kit::View>& view,
                                               const kit::ImagePtr& image) {
    if (!view) {
        return nullptr;
    }
    const kit::Size box = contentSizeOfMessage(message);
    const kit::Size screen = kit::Screen::main().size();
    auto cover = loadingViewInView(view);
    // Reusing a cover counts too, so a timer started by an earlier show no longer matches.
    ++cover->shows_;
    cover->messageLabel->setText(message);
    cover->statusImageView->setImage(image);
    // On a 320 x 568 screen a box of 165 x 55 lands at x (320 - 165) / 2 = 77.5 and y (568 - 64 -
    // 55) / 2 = 224.5.
    cover->contentView->setFrame({(screen.width - box.width) / 2,
                                  (screen.height - kBarsHeight - box.height) / 2, box.width, box.height});
    // The box may have a new size, so the picture and the text must be placed again.
    cover->setNeedsLayout();
    return cover;
}

void LoadingView::showLoadingMessage(const std::optional<std::string>& message,
                                     const std::shared_ptr<kit::View>& view) {
    show(message, view, kit::Image::animatedImageNamed(kLoadingImageName, kLoadingCycle));
}

void LoadingView::showTimed(const std::optional<std::string>& message, const std::shared_ptr<kit::View>& view,
                            const char* imageName, double delay) {
    auto cover = show(message, view, kit::Image::named(imageName));
    if (!cover) {
        return;
    }
    const unsigned long shows = cover->shows_;
    // If a success box is shown at 0 s (count 1) and a loading box reuses its cover at 1 s (count
    // 2), the timer at 2 s finds 2 instead of 1 and leaves the loading box up. A changed tag means
    // the cover is already fading.
    kit::dispatch::after(delay, kit::weakly(cover, [shows](LoadingView& cover) {
                             if (cover.shows_ != shows || cover.tag != kTag) {
                                 return;
                             }
                             cover.fadeOut();
                         }));
}

void LoadingView::showSuccessMessage(const std::optional<std::string>& message,
                                     const std::shared_ptr<kit::View>& view) {
    showTimed(message, view, kSuccessImageName, kSuccessDelay);
}

void LoadingView::showFailedMessage(const std::optional<std::string>& message,
                                    const std::shared_ptr<kit::View>& view) {
    showTimed(message, view, kFailureImageName, kFailureDelay);
}

void LoadingView::hideInView(const std::shared_ptr<kit::View>& view, bool animated) {
    auto cover = findCover(view);
    if (!cover) {
        return;
    }
    if (animated) {
        cover->fadeOut();
    } else {
        cover->removeFromSuperview();
    }
}

void LoadingView::fadeOut() {
    auto self = sharedAs<LoadingView>();
    if (!self) {
        return;
    }
    tag = 0;
    // The closures hold the cover, which keeps it alive until the completion removes it, whatever
    // flag the completion gets.
    kit::View::animate(
        kFadeDuration, 0, 0, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

} // namespace pellak
