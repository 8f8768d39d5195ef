/*
 * Keeps a stack of navigation items and shows the last one on a bar, with a back button named
 * after the item beneath it. A change to an item or to the stack leads to refresh(), which swaps
 * the views on the bar and asks for layout; layoutSubviews() then sets the frames, working inwards
 * from both edges and fitting the title between. Items reach their bar through a weak pointer that
 * setItems() sets and popNavigationItem() clears. A tap on the back button asks the delegate
 * first, then pops, then reports.
 */
#include "kit/ui/NavigationBar.h"

#include "kit/foundation/WeakBind.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <algorithm>

namespace kit {

namespace {
constexpr double kEdgeMargin = 8;
constexpr double kItemSpacing = 8;
const char* const kDefaultBackTitle = "Back";

// The size an item's view takes on a bar.
Size itemViewSize(const BarButtonItem& item, const View& view) {
    Size s = view.frame().size;
    // A custom view keeps the size its frame already has; other views are asked for their natural
    // size. A positive item width overrides either width but leaves the height.
    if (item.customView() == nullptr) {
        s = view.sizeThatFits({});
    }
    if (item.width > 0) {
        s.width = item.width;
    }
    return s;
}
} // namespace

// ---- NavigationItem ---------------------------------------------------------------------------

void NavigationItem::changed() {
    // An item that is on no bar just stores its values. Items below the top refresh the bar too,
    // since the title of the one beneath the top names the back button.
    if (auto bar = bar_.lock()) {
        bar->refresh();
    }
}

void NavigationItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    if (titleView_ && titleView_ != view) {
        titleView_->removeFromSuperview();
    }
    titleView_ = std::move(view);
    changed();
}

BarButtonItemPtr NavigationItem::leftBarButtonItem() const {
    return leftItems_.empty() ? nullptr : leftItems_.front();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool animated) {
    std::vector<BarButtonItemPtr> items;
    if (item) {
        items.push_back(std::move(item));
    }
    setLeftBarButtonItems(std::move(items), animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
    // Nulls are dropped here because the bar later calls each item without checking it.
    std::erase(items, nullptr);
    leftItems_ = std::move(items);
    changed();
}

BarButtonItemPtr NavigationItem::rightBarButtonItem() const {
    return rightItems_.empty() ? nullptr : rightItems_.front();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool animated) {
    std::vector<BarButtonItemPtr> items;
    if (item) {
        items.push_back(std::move(item));
    }
    setRightBarButtonItems(std::move(items), animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
    std::erase(items, nullptr);
    rightItems_ = std::move(items);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

// ---- NavigationBar ----------------------------------------------------------------------------

NavigationBar::NavigationBar() : NavigationBar(Rect(0, 0, Screen::main().size().width, defaultHeight)) {}

// The parts are only created here; refresh() adds them to the bar. The back button's action waits
// for didCreate(), because a shared pointer to the bar cannot be had inside its constructor.
NavigationBar::NavigationBar(const Rect& frame)
    : View(frame), backgroundView_(kit::create<ImageView>()), shadowView_(kit::create<ImageView>()),
      titleLabel_(kit::create<Label>()), backButton_(Button::buttonWithType(ButtonType::System)) {
    // The font must be set before it is dereferenced for the label below.
    titleAttributes_.font = Font::boldSystemFont(17);
    titleAttributes_.foregroundColor = Color::blackColor();
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(*titleAttributes_.font);
    backButton_->setTitle(std::string(kDefaultBackTitle));
    backButton_->titleLabel()->setFont(Font::systemFont(17));
    backButton_->setHidden(true);
    shadowView_->setBackgroundColor(Color::colorWithWhite(0, 0.3));
}

namespace {
ImagePtr& appearanceShadow() {
    static ImagePtr image;
    return image;
}
} // namespace

void NavigationBar::setAppearanceShadowImage(ImagePtr image) {
    appearanceShadow() = std::move(image);
}

void NavigationBar::didCreate() {
    View::didCreate();
    // The appearance image is read once, at creation: setting it later does not change bars that
    // already exist.
    if (appearanceShadow()) {
        setShadowImage(appearanceShadow());
    }
    // The bar owns the button, so an action that owned the bar in turn would keep both alive for
    // good.
    backButton_->addTarget(
        ControlEventTouchUpInside,
        kit::weakly(sharedAs<NavigationBar>(), [](NavigationBar& bar, Control&) { bar.backButtonTapped(); }));
    refresh();
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items, bool) {
    std::erase(items, nullptr);
    // The old items are released before the new ones are claimed, so an item in both lists ends up
    // attached. Going from A, B to A, C, item A is cleared and then set again; in the reverse
    // order it would lose its bar.
    for (const auto& item : items_) {
        item->bar_.reset();
    }
    items_ = std::move(items);
    auto self = std::static_pointer_cast<NavigationBar>(shared_from_this());
    for (const auto& item : items_) {
        item->bar_ = self;
    }
    refresh();
}

NavigationItemPtr NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

NavigationItemPtr NavigationBar::backItem() const {
    // The size check comes first because the index is unsigned: with one item, 1 - 2 would wrap
    // round to a huge number.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

NavigationItemPtr NavigationBar::popNavigationItem(bool) {
    // The bottom item is never popped.
    if (items_.size() < 2) {
        return nullptr;
    }
    NavigationItemPtr top = items_.back();
    items_.pop_back();
    // Once detached, later changes to the popped item no longer refresh this bar.
    top->bar_.reset();
    refresh();
    return top;
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void NavigationBar::setTintColor(const Color& color) {
    tintColor = color;
    refresh();
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    setNeedsDisplay();
}

void NavigationBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    backgroundView_->setImage(backgroundImage_);
    setNeedsDisplay();
}

void NavigationBar::setShadowImage(ImagePtr image) {
    shadowImage_ = std::move(image);
    shadowView_->setImage(shadowImage_);
    // An image replaces the translucent hairline; without one the line's colour comes back. The
    // shadow's height depends on the image, hence the new layout.
    shadowView_->setBackgroundColor(shadowImage_ ? std::nullopt
                                                 : std::optional(Color::colorWithWhite(0, 0.3)));
    setNeedsLayout();
}

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes) {
    titleAttributes_ = attributes;
    refresh();
}

bool NavigationBar::showsBackButton() const {
    auto top = topItem();
    if (!top || !backItem() || top->hidesBackButton()) {
        return false;
    }
    // Any left item takes the back button's place, even if it turns out to have no view.
    return top->leftBarButtonItems().empty();
}

std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) {
        return kDefaultBackTitle;
    }
    // Only a missing title falls back to the default; an empty one is used as it is.
    return back->title().value_or(kDefaultBackTitle);
}

std::shared_ptr<View> NavigationBar::currentTitleView() const {
    auto top = topItem();
    if (!top) {
        return nullptr;
    }
    if (top->titleView()) {
        return top->titleView();
    }
    return titleLabel_;
}

std::vector<std::shared_ptr<View>> NavigationBar::leftItemViews() const {
    std::vector<std::shared_ptr<View>> views;
    if (auto top = topItem()) {
        for (const auto& item : top->leftBarButtonItems()) {
            if (auto v = item->view()) {
                views.push_back(v);
            }
        }
    }
    return views;
}

void NavigationBar::backButtonTapped() {
    auto top = topItem();
    if (!top || !backItem()) {
        return;
    }
    // Holds the bar through the delegate calls, which may drop the last other reference to it. top
    // and d do the same for the item and the delegate.
    auto self = std::static_pointer_cast<NavigationBar>(shared_from_this());
    auto d = delegate.lock();
    if (d && !d->shouldPopItem(*this, *top)) {
        return;
    }
    // The delegate may have changed the stack itself.
    if (topItem() != top) {
        return;
    }
    // The pop comes before the report, so didPopItem sees the stack already shortened.
    popNavigationItem(true);
    if (d) {
        d->didPopItem(*this, *top);
    }
}

void NavigationBar::refresh() {
    auto top = topItem();
    // The item views on the bar now are replaced by those of the top item.
    for (const auto& v : shownItemViews_) {
        // A view that has since moved to another parent is left there; removing it would take it
        // off its new place.
        if (v->superview().get() == this) {
            v->removeFromSuperview();
        }
    }
    shownItemViews_.clear();
    // The fixed parts (a bar made without kit::create has not added them yet).
    if (backgroundView_->superview().get() != this) {
        insertSubview(backgroundView_, 0);
        backgroundView_->addSubview(shadowView_);
        addSubview(titleLabel_);
        addSubview(backButton_);
    }
    titleLabel_->setFont(titleAttributes_.font.value_or(Font::boldSystemFont(17)));
    titleLabel_->setTextColor(titleAttributes_.foregroundColor.value_or(Color::blackColor()));
    if (titleAttributes_.shadowColor) {
        titleLabel_->setShadowColor(titleAttributes_.shadowColor);
        titleLabel_->setShadowOffset(titleAttributes_.shadowOffset);
    }
    titleLabel_->setText(top ? top->title() : std::nullopt);
    const bool customTitle = top && top->titleView();
    titleLabel_->setHidden(customTitle || !top);
    if (customTitle) {
        shownItemViews_.push_back(top->titleView());
    }
    // Set on every refresh, because a push, a pop or a new title on the item beneath can change
    // both the name and whether the button shows.
    backButton_->setTitle(backButtonTitle());
    backButton_->setTintColor(tintColor);
    backButton_->setHidden(!showsBackButton());
    if (top) {
        auto adopt = [&](const std::vector<BarButtonItemPtr>& items) {
            for (const auto& item : items) {
                auto v = item->view();
                if (!v) {
                    continue;
                }
                // A button takes the bar's tint only when its item has none of its own.
                if (auto b = std::dynamic_pointer_cast<Button>(v); b && !item->tintColor()) {
                    b->setTintColor(tintColor);
                }
                shownItemViews_.push_back(v);
            }
        };
        adopt(top->leftBarButtonItems());
        adopt(top->rightBarButtonItems());
    }
    // Added after the fixed parts, so item views and a custom title lie above the title label and
    // the back button.
    for (const auto& v : shownItemViews_) {
        addSubview(v);
    }
    setNeedsLayout();
}

Size NavigationBar::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

void NavigationBar::layoutSubviews() {
    const Rect b = bounds();
    backgroundView_->setFrame(b);
    // One device pixel: half a point at scale 2. The inner maximum keeps a scale below 1 from
    // thickening the line or dividing by zero.
    const double hairline = 1.0 / std::max(1.0, Screen::main().scale());
    const double shadowHeight = shadowImage_ ? shadowImage_->size().height : hairline;
    // The shadow starts at the bar's bottom edge and so hangs below its bounds.
    shadowView_->setFrame({0, b.height(), b.width(), shadowHeight});

    auto top = topItem();
    auto place = [&](const std::shared_ptr<View>& v, double x, Size s) {
        // Centres vertically: a view 30 high in a bar 44 high starts 7 points down.
        v->setFrame({x, b.minY() + (b.height() - s.height) / 2, s.width, s.height});
    };
    // left is the next free x. A back button 60 wide sits at 8, and the first item after it would
    // start at 8 + 60 + 8 = 76.
    double left = b.minX() + kEdgeMargin;
    if (showsBackButton()) {
        Size s = backButton_->sizeThatFits({});
        place(backButton_, left, s);
        left += s.width + kItemSpacing;
    }
    double right = b.maxX() - kEdgeMargin;
    if (top) {
        for (const auto& item : top->leftBarButtonItems()) {
            if (auto v = item->view()) {
                Size s = itemViewSize(*item, *v);
                place(v, left, s);
                left += s.width + kItemSpacing;
            }
        }
        // The first right item is the outermost. On a bar 320 wide, right starts at 312; an item
        // 40 wide goes at 272 and the next one must end at 264.
        for (const auto& item : top->rightBarButtonItems()) {
            if (auto v = item->view()) {
                Size s = itemViewSize(*item, *v);
                right -= s.width;
                place(v, right, s);
                right -= kItemSpacing;
            }
        }
    }
    if (auto title = currentTitleView()) {
        Size s = title == titleLabel_ ? titleLabel_->sizeThatFits({}) : title->frame().size;
        // Centred on the bar when there is room, else in the room between the items.
        const double room = std::max(0.0, right - left);
        s.width = std::min(s.width, room);
        double x = b.midX() - s.width / 2;
        // With left 120 and right 264 on a bar 320 wide, a title 140 wide would be centred at 90
        // and is moved to 120. The inner maximum keeps the upper bound from falling below the
        // lower when the items overlap, which std::clamp does not allow.
        x = std::clamp(x, left, std::max(left, right - s.width));
        place(title, x, s);
    }
}

} // namespace kit
