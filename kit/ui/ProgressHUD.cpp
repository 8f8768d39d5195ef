/*
 * Shows and hides a box with an indicator and texts by changing the view's alpha, with delays run
 * through dispatch::after. show and hide each raise generation_, and the grace, minimum-time and
 * fade callbacks carry the number they were started with, so a callback overtaken by a later call
 * does nothing. Showing ends in showNow; hiding passes through hideNow to done, which removes the
 * view and notifies. Settings mark the view for layout, and layoutSubviews measures the parts
 * before placing them and the box behind them.
 */
#include "kit/ui/ProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

ProgressHUD::ProgressHUD() : ProgressHUD(Rect()) {}

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    opaque = false;
    autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    setBackgroundColor(std::nullopt);
    // Starts transparent; showNow is what raises the alpha.
    setAlpha(0);
}

void ProgressHUD::didCreate() {
    View::didCreate();
    // The box comes first because updateIndicator, called at the end, inserts the indicator just
    // above it. setLabelText uses label_ unchecked, so it needs this method to have run.
    boxView_ = kit::create<View>();
    boxView_->userInteractionEnabled = false;
    addSubview(boxView_);
    label_ = kit::create<Label>();
    label_->setFont(Font::boldSystemFont(16));
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setBackgroundColor(std::nullopt);
    addSubview(label_);
    detailsLabel_ = kit::create<Label>();
    detailsLabel_->setFont(Font::boldSystemFont(12));
    detailsLabel_->setTextColor(Color::whiteColor());
    detailsLabel_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
    detailsLabel_->setBackgroundColor(std::nullopt);
    addSubview(detailsLabel_);
    updateIndicator();
}

// ---------------------------------------------------------------------------------------------
// Class helpers

std::shared_ptr<ProgressHUD> ProgressHUD::initWithView(const std::shared_ptr<View>& view) {
    return kit::create<ProgressHUD>(view ? view->bounds() : Rect());
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithWindow(const std::shared_ptr<Window>& window) {
    return initWithView(window);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view, bool animated) {
    auto hud = initWithView(view);
    // The superview's reference is dropped when the hide completes, so a caller need not keep the
    // returned pointer. With a null view the HUD is still made and shown, but has an empty frame
    // and no superview.
    hud->removeFromSuperViewOnHide = true;
    if (view) {
        view->addSubview(hud);
    }
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<View>& view) {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    if (!view) {
        return out;
    }
    // Looks at direct subviews only, in their order, and includes HUDs that are hidden but still
    // attached.
    for (const auto& sub : view->subviews()) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) {
            out.push_back(hud);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Settings

void ProgressHUD::changed() {
    setNeedsLayout();
    setNeedsDisplay();
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
    mode_ = mode;
    updateIndicator();
    changed();
}

void ProgressHUD::setLabelText(std::optional<std::string> text) {
    labelText_ = std::move(text);
    label_->setText(labelText_);
    changed();
}

Color ProgressHUD::boxColor() const {
    // An explicit colour is used as it is; opacity applies only to the black default.
    return color ? *color : Color::colorWithWhite(0, opacity);
}

void ProgressHUD::setDimBackground(bool dim) {
    dimBackground_ = dim;
    setBackgroundColor(dim ? std::optional<Color>(Color::colorWithWhite(0, 0.3)) : std::nullopt);
}

void ProgressHUD::setProgress(double progress) {
    // NaN and both infinities become 0, since clamp alone would let NaN through. In modes without
    // a bar the value is just kept, and updateIndicator gives it to the next bar made.
    progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    if (auto bar = std::dynamic_pointer_cast<ProgressView>(indicator_)) {
        bar->setProgress(progress_);
    }
    setNeedsDisplay();
}

void ProgressHUD::updateIndicator() {
    // A custom view may have been moved to another parent in the meantime; it is taken out only if
    // it still sits in this HUD.
    if (indicator_ && indicator_->superview().get() == this) {
        indicator_->removeFromSuperview();
    }
    indicator_.reset();
    switch (mode_) {
    case ProgressHUDMode::Indeterminate: {
        auto spinner = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
        spinner->startAnimating();
        indicator_ = spinner;
        break;
    }
    case ProgressHUDMode::Determinate:
    case ProgressHUDMode::AnnularDeterminate: {
        // A round 37-point indicator; a progress view's constructor keeps the bar height, so size
        // it afterwards.
        auto bar = kit::create<ProgressView>(Rect(0, 0, 37, 37));
        bar->setFrame(Rect(0, 0, 37, 37));
        bar->setProgress(progress_);
        indicator_ = bar;
        break;
    }
    case ProgressHUDMode::DeterminateHorizontalBar: {
        auto bar = kit::create<ProgressView>(Rect(0, 0, 120, 20));
        bar->setProgress(progress_);
        indicator_ = bar;
        break;
    }
    case ProgressHUDMode::CustomView:
        indicator_ = customView_;
        break;
    // Leaves indicator_ null, as does CustomView without a view; layoutSubviews then gives the
    // indicator no height and no gap.
    case ProgressHUDMode::Text:
        break;
    }
    if (indicator_) {
        insertSubviewAbove(indicator_, boxView_);
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void ProgressHUD::layoutSubviews() {
    Rect b = bounds();
    // One margin outside the box and one inside it on each side: 320 wide bounds with margin 20
    // leave 240 for the content.
    double maxWidth = std::max(0.0, b.width() - 4 * margin_);
    Size total;

    Rect indicatorFrame = indicator_ ? indicator_->bounds() : Rect();
    indicatorFrame.size.width = std::min(indicatorFrame.width(), maxWidth);
    total.width = std::max(total.width, indicatorFrame.width());
    total.height += indicatorFrame.height();

    Size labelSize = label_->text() ? label_->sizeThatFits({0, 0}) : Size();
    labelSize.width = std::min(labelSize.width, maxWidth);
    total.width = std::max(total.width, labelSize.width);
    total.height += labelSize.height;
    // The gap counts only between two parts that both have height. The placing code below repeats
    // these conditions, and the two must stay in step or the parts drift out of the box.
    if (labelSize.height > 0 && indicatorFrame.height() > 0) {
        total.height += padding;
    }

    Size detailsSize = detailsLabel_->text() ? detailsLabel_->sizeThatFits({maxWidth, 0}) : Size();
    // The details label gets only the height that is left, so long text is cut down instead of
    // pushing the box beyond the bounds.
    double remaining = std::max(0.0, b.height() - total.height - padding - 4 * margin_);
    detailsSize.width = std::min(detailsSize.width, maxWidth);
    detailsSize.height = std::min(detailsSize.height, remaining);
    total.width = std::max(total.width, detailsSize.width);
    total.height += detailsSize.height;
    if (detailsSize.height > 0 && (indicatorFrame.height() > 0 || labelSize.height > 0)) {
        total.height += padding;
    }
    total.width += 2 * margin_;
    total.height += 2 * margin_;

    // Top of the content, one margin below the box's top. For bounds of 320 x 480, a 37 x 37
    // indicator and a 100 x 20 label without details, the total is 140 x 101: the box lies at (90,
    // 190), the indicator at y 210 and the label at 210 + 37 + 4 = 251.
    double y = std::round((b.height() - total.height) / 2) + margin_;
    if (indicator_) {
        indicatorFrame.origin = {std::round((b.width() - indicatorFrame.width()) / 2), y};
        indicator_->setFrame(indicatorFrame);
    }
    y += indicatorFrame.height();
    if (labelSize.height > 0 && indicatorFrame.height() > 0) {
        y += padding;
    }
    label_->setFrame({std::round((b.width() - labelSize.width) / 2), y, labelSize.width, labelSize.height});
    y += labelSize.height;
    if (detailsSize.height > 0 && (indicatorFrame.height() > 0 || labelSize.height > 0)) {
        y += padding;
    }
    detailsLabel_->setFrame(
        {std::round((b.width() - detailsSize.width) / 2), y, detailsSize.width, detailsSize.height});

    box_ = {std::round((b.width() - total.width) / 2), std::round((b.height() - total.height) / 2),
            total.width, total.height};
    boxView_->setFrame(box_);
    // color, opacity and cornerRadius are plain fields with no setter to request a layout, so a
    // change to them reaches the box at the next layout.
    boxView_->setBackgroundColor(boxColor());
    boxView_->layer.cornerRadius = cornerRadius;
}

// ---------------------------------------------------------------------------------------------
// Showing and hiding

void ProgressHUD::show(bool animated) {
    auto me = std::static_pointer_cast<ProgressHUD>(weak_from_this().lock());
    // Without a shared_ptr owner there is nothing for the delayed callbacks to hold, so the call
    // does nothing. The same check guards both hide overloads.
    if (!me) {
        return;
    }
    unsigned long generation = ++generation_; // cancels a hide under way
    hiding_ = false;
    if (graceTime > 0) {
        dispatch::after(graceTime, [me, generation, animated] {
            // With a graceTime of 0.5, a hide after 0.3 raises generation_, and this callback then
            // finds a different number and shows nothing. taskInProgress is read when the time is
            // up, not when show was called.
            if (me->generation_ == generation && me->taskInProgress) {
                me->showNow(animated);
            }
        });
        return;
    }
    showNow(animated);
}

void ProgressHUD::showNow(bool animated) {
    // Places the parts before the animation block, which then contains only the alpha change.
    layoutIfNeeded();
    shown_ = true;
    hiding_ = false;
    showStarted_ = Clock::current().monotonic();
    if (animated) {
        View::animate(animationDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ProgressHUD::hide(bool animated) {
    auto me = std::static_pointer_cast<ProgressHUD>(weak_from_this().lock());
    if (!me) {
        return;
    }
    unsigned long generation = ++generation_; // cancels a pending grace-time show
    hiding_ = true;
    if (minShowTime > 0 && shown_ && showStarted_ >= 0) {
        // With a minShowTime of 1 and a HUD visible for 0.4, the hide waits another 0.6. shown_
        // stays true during that wait, because hideNow is what clears it. A HUD still in its grace
        // time skips the wait and goes straight to hideNow.
        double shownFor = Clock::current().monotonic() - showStarted_;
        if (shownFor < minShowTime) {
            dispatch::after(minShowTime - shownFor, [me, generation, animated] {
                if (me->generation_ == generation) {
                    me->hideNow(animated);
                }
            });
            return;
        }
    }
    hideNow(animated);
}

void ProgressHUD::hide(bool animated, double delay) {
    auto me = std::static_pointer_cast<ProgressHUD>(weak_from_this().lock());
    if (!me) {
        return;
    }
    dispatch::after(delay, [me, animated] { me->hide(animated); });
}

void ProgressHUD::hideNow(bool animated) {
    auto me = std::static_pointer_cast<ProgressHUD>(weak_from_this().lock());
    // Taken without raising it, so that any show or hide during the fade makes this one's done
    // return early. A second hide in mid-fade therefore still leads to a single completion.
    unsigned long generation = generation_;
    shown_ = false;
    hiding_ = true;
    showStarted_ = -1;
    if (animated && me) {
        View::animate(animationDuration, [this] { setAlpha(0); });
        dispatch::after(animationDuration, [me, generation] { me->done(generation); });
    } else {
        setAlpha(0);
        done(generation);
    }
}

void ProgressHUD::done(unsigned long generation) {
    if (generation != generation_) {
        return; // shown again meanwhile
    }
    // Keeps the HUD alive to the end of this method, as removeFromSuperview may drop the last
    // other reference.
    auto me = std::static_pointer_cast<ProgressHUD>(weak_from_this().lock());
    setAlpha(0);
    if (removeFromSuperViewOnHide) {
        removeFromSuperview();
    }
    if (completionBlock) {
        // Moved out and cleared before the call, so the block runs once and may itself set a new
        // completionBlock without it being overwritten here.
        auto block = std::move(completionBlock);
        completionBlock = nullptr;
        block();
    }
    if (auto d = delegate.lock()) {
        d->hudWasHidden(*this);
    }
}

} // namespace kit
