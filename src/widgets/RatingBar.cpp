/*
 * Builds a thin hint strip with a close button, and a bar of five rating stars. The strip comes
 * from a builder registered under a layout name; once its parts are wired it is coloured, and a
 * tap on its cross goes to the delegate. The rating bar needs its pictures first, since setting
 * them creates the stars and fixes the star width that turns a finger position into a rating.
 * Slides and callers both end in displayRating, which redraws, stores the value and reports it.
 */
#include "widgets/RatingBar.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

// The strip's layout: the hint label, the close button at the right and a further button.
kit::Layouts::Objects buildHintLayout(const std::shared_ptr<kit::Object>&) {
    auto strip = kit::create<TableViewTopHintView>(kit::Rect(0, 0, 320, 17));
    auto label = kit::create<kit::Label>(kit::Rect(10, 0, 270, 17));
    label->setFont(kit::Font::systemFont(11));
    label->autoresizingMask = kit::AutoresizingFlexibleWidth;
    auto hint = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 290, 17));
    hint->autoresizingMask = kit::AutoresizingFlexibleWidth;
    // It has no action of its own: the hint under it reads as plain text and takes no touch.
    hint->userInteractionEnabled = false;
    // Ends at 312 of 320 points; the flexible left margin keeps that gap of 8 at the right when
    // the strip is widened.
    auto cancel = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(295, 0, 17, 17));
    cancel->setTitle(std::string("×"));
    cancel->setTitleColor(kit::Color::grayColor());
    cancel->autoresizingMask = kit::AutoresizingFlexibleLeftMargin;
    // The button stores the handler, so capturing the button strongly would make it keep itself
    // alive.
    std::weak_ptr<kit::Button> weakCancel = cancel;
    cancel->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(strip, [weakCancel](TableViewTopHintView& self, kit::Control&) {
                          self.cancelBtnClicked(weakCancel.lock());
                      }));
    // The strip's fields for these parts are weak, so it is being subviews that keeps them alive
    // after this function returns.
    strip->addSubview(hint);
    strip->addSubview(label);
    strip->addSubview(cancel);
    strip->hintLabel = label;
    strip->hintBtn = hint;
    strip->cancelBtn = cancel;
    // Has to follow the assignments above, because the label is coloured through hintLabel.
    strip->awakeFromNib();
    return {strip};
}

} // namespace

std::shared_ptr<TableViewTopHintView> TableViewTopHintView::tableViewTopHintView() {
    if (!kit::Layouts::hasLayout(kLayoutName)) {
        kit::Layouts::registerLayout(kLayoutName, buildHintLayout);
    }
    const auto objects = kit::Layouts::load(kLayoutName);
    // Null when the layout yields nothing or its last object is of another type.
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<TableViewTopHintView>(objects.back());
}

void TableViewTopHintView::awakeFromNib() {
    initUI();
}

void TableViewTopHintView::initUI() {
    setBackgroundColor(Custom::colorWithHexString(kit::Value(kBackgroundColor)));
    if (auto label = hintLabel.lock()) {
        label->setTextColor(Custom::colorWithHexString(kit::Value(kTextColor)));
    }
}

void TableViewTopHintView::cancelBtnClicked(const std::shared_ptr<kit::Button>&) {
    if (auto target = delegate.lock()) {
        target->hintCancelBtnAction();
    }
}

// Takes an index from 0 to 4; the result is null until the pictures have been set.
std::shared_ptr<kit::ImageView> RatingBar::star(int index) const {
    const std::shared_ptr<kit::ImageView> stars[] = {s1, s2, s3, s4, s5};
    return stars[index];
}

void RatingBar::setImageDeselected(const std::string& deselected,
                                   const std::optional<std::string>& halfSelected,
                                   const std::string& fullSelected,
                                   const std::shared_ptr<RatingBarDelegate>& newDelegate) {
    delegate = newDelegate;
    unSelectedImage = kit::Image::named(deselected);
    halfSelectedImage = halfSelected ? kit::Image::named(*halfSelected) : unSelectedImage;
    fullSelectedImage = kit::Image::named(fullSelected);
    // A star is as wide and high as the largest picture that loaded. If none loads, width stays 0
    // and touchesMoved ignores slides.
    width = 0;
    height = 0;
    for (const auto& image : {fullSelectedImage, halfSelectedImage, unSelectedImage}) {
        if (image) {
            width = std::max(width, static_cast<float>(image->size().width));
            height = std::max(height, static_cast<float>(image->size().height));
        }
    }
    starRating = lastRating = 0;
    // On a repeated call the former stars must go, or they would stay on the bar beneath the new
    // ones.
    for (auto* slot : {&s1, &s2, &s3, &s4, &s5}) {
        if (*slot) {
            (*slot)->removeFromSuperview();
        }
    }
    std::shared_ptr<kit::ImageView>* slots[] = {&s1, &s2, &s3, &s4, &s5};
    for (int i = 0; i < 5; ++i) {
        auto view = kit::create<kit::ImageView>(kit::Rect(i * width, 0, width, height));
        view->setImage(unSelectedImage);
        view->userInteractionEnabled = false;
        addSubview(view);
        *slots[i] = view;
    }
    auto box = frame();
    box.size = {5.0 * width, height};
    setFrame(box);
}

void RatingBar::displayRating(float rating) {
    for (int k = 1; k <= 5; ++k) {
        auto view = star(k - 1);
        if (!view) {
            continue;
        }
        view->setImage(unSelectedImage);
        // The later tests override the earlier ones. For 3.5, stars 1 to 3 end up full, star 4
        // passes only the half test (3.5 >= 3.5) and star 5 stays empty.
        if (rating >= static_cast<float>(k) - 0.5f) {
            view->setImage(halfSelectedImage);
        }
        if (rating >= static_cast<float>(k)) {
            view->setImage(fullSelectedImage);
        }
    }
    starRating = lastRating = rating;
    if (auto target = delegate.lock()) {
        target->ratingChanged(rating);
    }
}

void RatingBar::touchesMoved(const std::vector<kit::Touch>& touches) {
    if (isIndicator || touches.empty() || width <= 0) {
        return;
    }
    const double x = touches.front().locationIn(sharedAs<kit::View>()).x;
    // With stars 20 wide, x = 45 gives k = 2 and a rating of 3. Left of the bar the rating is 0;
    // from x = 100 on, k is 5 or more and the last rating stays.
    const double k = std::trunc(x / width);
    if (k > 4) {
        return;
    }
    const float value = x < 0 ? 0.0f : static_cast<float>(k + 1);
    // Moves within one star change nothing, so the delegate hears only of a new value.
    if (value != lastRating) {
        displayRating(value);
    }
}

} // namespace pellak
