/*
 * Builds and lays out a table row's cell: its content view with lazily made labels and image,
 * accessory, selection background, separator geometry and swipe buttons. Most setters just store
 * state and ask for layout; the layout pass then places the outer parts first and the image and
 * labels inside the resulting content view. The shown swipe buttons are themselves the state of a
 * swipe: their summed width shifts the content and the accessory to the left, and is zero when
 * there are none. Selection and highlighting are separate flags that share one background and one
 * highlighted look. Heights are worked out without the separator's strip at the bottom.
 */
#include "kit/ui/TableViewCell.h"

#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/internal/Subviews.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Added on both sides of the title, so a button is the title's width plus 30 points.
constexpr double kSwipeButtonPadding = 15;
// Used both to measure a title and to draw it; with two different sizes the button would no longer
// fit its text.
constexpr double kSwipeButtonFontSize = 18;

Font textFont(TableViewCellStyle style) {
    return Font::systemFont(style == TableViewCellStyle::Value2 ? 12 : 18);
}

// The default branch serves Subtitle in practice, since detailTextLabel gives a Default cell no
// detail label at all.
Font detailFont(TableViewCellStyle style) {
    switch (style) {
    case TableViewCellStyle::Value1:
        return Font::systemFont(18);
    case TableViewCellStyle::Value2:
        return Font::systemFont(15);
    default:
        return Font::systemFont(12);
    }
}

} // namespace

// The action's own colour wins; without one, Normal is grey and the other styles are red.
Color TableViewRowAction::effectiveBackgroundColor() const {
    if (backgroundColor) {
        return *backgroundColor;
    }
    return style == TableViewRowActionStyle::Normal ? Color::colorWithWhite(0.78)
                                                    : Color(1, 59.0 / 255, 48.0 / 255);
}

// A cell made by hand starts as wide as the screen, the width of nearly every table, so that one
// filled before it is placed lays itself out at the width it will have.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, Screen::main().size().width, 44)), style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      separatorColor_(Color(200.0 / 255, 199.0 / 255, 204.0 / 255)) {
    setBackgroundColor(Color::whiteColor());
}

TableViewCell::TableViewCell(const Rect& frame)
    : View(frame), style_(TableViewCellStyle::Default),
      separatorColor_(Color(200.0 / 255, 199.0 / 255, 204.0 / 255)) {
    setBackgroundColor(Color::whiteColor());
}

// Until this has run contentView_ is empty, so the methods that make labels and images or lay them
// out test for it first.
void TableViewCell::didCreate() {
    View::didCreate();
    contentView_ = kit::create<View>(bounds());
    // It follows the cell's size at once, so that what is laid out in it while the cell is filled
    // sees the cell's width, not the width it had before the table sized it.
    contentView_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    // The cell's own background and the selection background lie behind the content view and must
    // show through it.
    contentView_->setBackgroundColor(Color::clearColor());
    contentView_->opaque = false;
    addSubview(contentView_);
}

Color TableViewCell::defaultSelectedBackgroundColor() {
    return Color::colorWithWhite(217.0 / 255);
}

// ---------------------------------------------------------------------------------------------
// Standard subviews

std::shared_ptr<Label> TableViewCell::textLabel() {
    // The label is made on the first request, so a cell that never asks for one carries no empty
    // label. Asking therefore has an effect: it adds a subview and schedules a layout.
    if (!textLabel_) {
        textLabel_ = kit::create<Label>();
        textLabel_->setFont(textFont(style_));
        textLabel_->setBackgroundColor(Color::clearColor());
        textLabel_->setHighlightedTextColor(Color::whiteColor());
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setTextAlignment(TextAlignment::Right);
            textLabel_->setTextColor(tintColor);
        }
        if (contentView_) {
            contentView_->addSubview(textLabel_);
        }
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // A Default cell has no second label, so callers must be ready for a null result.
    if (style_ == TableViewCellStyle::Default) {
        return nullptr;
    }
    if (!detailTextLabel_) {
        detailTextLabel_ = kit::create<Label>();
        detailTextLabel_->setFont(detailFont(style_));
        detailTextLabel_->setBackgroundColor(Color::clearColor());
        detailTextLabel_->setHighlightedTextColor(Color::whiteColor());
        if (style_ == TableViewCellStyle::Value1) {
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            detailTextLabel_->setTextColor(Color(142.0 / 255, 142.0 / 255, 147.0 / 255));
        }
        if (contentView_) {
            contentView_->addSubview(detailTextLabel_);
        }
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = kit::create<ImageView>();
        if (contentView_) {
            // At index 0 the image lies behind the labels, whichever of them was asked for first.
            contentView_->insertSubview(imageView_, 0);
        }
        setNeedsLayout();
    }
    return imageView_;
}

// ---------------------------------------------------------------------------------------------
// Accessory

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_ == view) {
        return;
    }
    detail::replaceSubview(*this, accessoryView_, std::move(view));
    setNeedsLayout();
}

// A custom view takes precedence over the accessory type, and its size is read from its current
// frame. Layout must therefore keep that frame's size intact; see layoutParts.
Size TableViewCell::accessorySize() const {
    if (accessoryView_) {
        return accessoryView_->frame().size;
    }
    switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        return {8, 13};
    case TableViewCellAccessoryType::Checkmark:
        return {14, 11};
    case TableViewCellAccessoryType::DetailButton:
        return {22, 22};
    case TableViewCellAccessoryType::DetailDisclosureButton:
        return {40, 22};
    case TableViewCellAccessoryType::None:
        break;
    }
    return {};
}

// Gives an empty rectangle when no accessory shows, which layoutParts uses as its test. For a 44
// point cell with a half point separator, the 13 point high disclosure indicator gets y =
// round((43.5 - 13) / 2) = 15. The swipe width is already subtracted from x, so callers must not
// subtract it again.
Rect TableViewCell::accessoryFrame() const {
    if (editing_ || (!accessoryView_ && accessoryType_ == TableViewCellAccessoryType::None)) {
        return {};
    }
    Size s = accessorySize();
    double contentHeight = bounds().height() - separatorHeight();
    double shift = swipeActionsWidth();
    return {bounds().width() - margin - s.width - shift, std::round((contentHeight - s.height) / 2), s.width,
            s.height};
}

// The condition must match the one for the indent in layoutParts, so that the control and the
// space left for it appear together.
Rect TableViewCell::editingControlFrame() const {
    if (!editing_ || editingStyle_ == TableViewCellEditingStyle::None) {
        return {};
    }
    double h = bounds().height() - separatorHeight();
    return {0, 0, editingIndent, h};
}

// ---------------------------------------------------------------------------------------------
// Backgrounds and states

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) {
        return;
    }
    detail::replaceSubview(*this, backgroundView_, std::move(view), detail::SubviewPlace::Back);
    setNeedsLayout();
}

// Brings the selection background in line with the two flags and the selection style. It may be
// called repeatedly: the view is made once, inserted only when it is not already in the cell, and
// reframed on each call while it shows.
void TableViewCell::refreshSelectionBackground() {
    bool show = (selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None;
    std::shared_ptr<View> wanted;
    if (show) {
        if (!defaultSelectedBackground_) {
            defaultSelectedBackground_ = kit::create<View>(bounds());
            defaultSelectedBackground_->setBackgroundColor(defaultSelectedBackgroundColor());
        }
        wanted = defaultSelectedBackground_;
    } else if (defaultSelectedBackground_ && defaultSelectedBackground_->superview().get() == this) {
        defaultSelectedBackground_->removeFromSuperview();
    }
    if (wanted && wanted->superview().get() != this) {
        // Above the background view, behind the swipe buttons and the content.
        std::size_t index = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
        insertSubview(wanted, index);
    }
    if (wanted) {
        Rect b = bounds();
        wanted->setFrame({0, 0, b.width(), b.height()});
    }
}

// Walks the whole tree below the view, so labels and images nested in an app's own container views
// change too. The view itself is not changed, and it must not be null.
void TableViewCell::highlightContent(const std::shared_ptr<View>& view, bool highlighted) {
    for (const auto& sub : view->subviews()) {
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) {
            label->setHighlighted(highlighted);
        } else if (auto image = std::dynamic_pointer_cast<ImageView>(sub)) {
            image->setHighlighted(highlighted);
        }
        highlightContent(sub, highlighted);
    }
}

// The second argument is ignored, so the change is immediate. The content stays highlighted while
// either flag is set: deselecting a cell that is still pressed does not clear it.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    refreshSelectionBackground();
    if (selectionStyle != TableViewCellSelectionStyle::None && contentView_) {
        highlightContent(contentView_, selected_ || highlighted_);
    }
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    refreshSelectionBackground();
    if (selectionStyle != TableViewCellSelectionStyle::None && contentView_) {
        highlightContent(contentView_, selected_ || highlighted_);
    }
}

void TableViewCell::setEditing(bool editing, bool animated) {
    if (editing_ == editing) {
        return;
    }
    editing_ = editing;
    // Swipe buttons and the editing indent both move the content view, so entering edit mode
    // closes any open swipe first.
    if (editing) {
        hideSwipeActions();
    }
    if (animated) {
        View::animate(0.3, [this] { layoutIfNeeded(); });
    }
    setNeedsLayout();
}

void TableViewCell::setEditingStyle(TableViewCellEditingStyle style) {
    editingStyle_ = style;
    setNeedsLayout();
}

// From here on setSeparator leaves the inset alone, so the table's inset no longer replaces the
// cell's own.
void TableViewCell::setSeparatorInset(const EdgeInsets& insets) {
    separatorInset_ = insets;
    customSeparatorInset_ = true;
}

void TableViewCell::setSeparator(bool visible, Color color, const EdgeInsets& tableInset) {
    // Only visibility changes the height left for the content, so only that needs a new layout.
    // Colour and inset have no part in placing the subviews.
    bool changed = visible != separatorVisible_;
    separatorVisible_ = visible;
    separatorColor_ = color;
    if (!customSeparatorInset_) {
        separatorInset_ = tableInset;
    }
    if (changed) {
        setNeedsLayout();
    }
}

// One device pixel in points, for example 0.5 at a scale of 2. A scale below 1 counts as 1, which
// also avoids dividing by zero. A hidden separator takes no height.
double TableViewCell::separatorHeight() const {
    return separatorVisible_ ? 1 / std::max(1.0, Screen::main().scale()) : 0;
}

Rect TableViewCell::separatorFrame() const {
    if (!separatorVisible_) {
        return {};
    }
    double h = separatorHeight();
    Rect b = bounds();
    // Insets wider than the cell give a width of zero, not a negative one.
    return {separatorInset_.left, b.height() - h,
            std::max(0.0, b.width() - separatorInset_.left - separatorInset_.right), h};
}

// ---------------------------------------------------------------------------------------------
// Swipe actions

double TableViewCell::swipeActionsWidth() const {
    double w = 0;
    for (const auto& b : swipeButtons_) {
        w += b->frame().width();
    }
    return w;
}

void TableViewCell::showSwipeActions(std::vector<TableViewRowAction> actions,
                                     std::function<void(std::size_t)> onTap) {
    // Any earlier buttons go first, so showing an empty list simply closes the swipe.
    hideSwipeActions();
    if (actions.empty()) {
        return;
    }
    swipeActions_ = std::move(actions);
    auto measurer = TextMeasurer::current();
    Font font = Font::systemFont(kSwipeButtonFontSize);
    double h = bounds().height() - separatorHeight();
    for (std::size_t i = 0; i < swipeActions_.size(); ++i) {
        const auto& action = swipeActions_[i];
        // A title measured at 36.2 points gives 37 + 30 = 67. The width set here is final: layout
        // changes only the button's position and height, and swipeActionsWidth adds these widths
        // up.
        double w = std::ceil(measurer->width(action.title, font)) + 2 * kSwipeButtonPadding;
        auto button = kit::create<Button>(Rect(0, 0, w, h));
        button->setTitle(action.title);
        button->titleLabel()->setFont(font);
        button->setTitleColor(Color::whiteColor());
        button->setBackgroundColor(action.effectiveBackgroundColor());
        // The callback and the index are captured by value, so they outlive this call. The index
        // is the action's place in the list that was passed in.
        button->addTarget(ControlEventTouchUpInside, [onTap, i](Control&) {
            if (onTap) {
                onTap(i);
            }
        });
        swipeButtons_.push_back(button);
        // Behind the content view, which slides left to uncover them.
        insertSubviewBelow(button, contentView_);
    }
    setNeedsLayout();
    // Laid out at once: the buttons were all created at x = 0 and get their places only in
    // layoutParts.
    layoutIfNeeded();
}

void TableViewCell::hideSwipeActions() {
    // With nothing shown there is nothing to undo, so setEditing and prepareForReuse can call this
    // freely without causing a layout.
    if (swipeButtons_.empty() && swipeActions_.empty()) {
        return;
    }
    for (const auto& b : swipeButtons_) {
        b->removeFromSuperview();
    }
    swipeButtons_.clear();
    swipeActions_.clear();
    setNeedsLayout();
}

// Resets only swipe, highlight and selection. Texts, image, accessory and a custom separator inset
// stay as the previous row left them, so whoever fills the cell must set them again.
void TableViewCell::prepareForReuse() {
    hideSwipeActions();
    if (highlighted_) {
        setHighlighted(false);
    }
    if (selected_) {
        setSelected(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void TableViewCell::layoutSubviews() {
    // This must come first, because the image and labels are placed by the content view's bounds,
    // which layoutParts sets.
    bool hasAccessory = layoutParts();
    if (!contentView_) {
        return;
    }
    double cw = contentView_->bounds().width();
    double ch = contentView_->bounds().height();
    double textLeft = layoutImage(ch);
    // With an accessory the text runs up to the content view's edge (the gap is outside it).
    double textRight = cw - (hasAccessory ? 0 : margin);
    layoutLabels(textLeft, textRight, ch);
}

// The cell's parts around its content: background, selection background, accessory, the content
// view (indented while editing, pushed left by shown swipe buttons) and the swipe buttons. Answers
// whether an accessory shows.
bool TableViewCell::layoutParts() {
    Rect b = bounds();
    double w = b.width();
    // A cell of zero height would otherwise get a negative height from the separator.
    double h = std::max(0.0, b.height() - separatorHeight());
    double shift = swipeActionsWidth();

    if (backgroundView_) {
        backgroundView_->setFrame({0, 0, w, b.height()});
    }
    // Repeated here so that the selection background follows a change in the cell's size.
    refreshSelectionBackground();

    Rect accessory = accessoryFrame();
    bool hasAccessory = !accessory.isEmpty();
    if (accessoryView_) {
        accessoryView_->setHidden(editing_);
        // While editing, accessoryFrame is empty. Writing it to the view would wipe out the size
        // that accessorySize reads back, and the accessory would not return after editing.
        if (!editing_) {
            accessoryView_->setFrame(accessory);
        }
    }

    double left = (editing_ && editingStyle_ != TableViewCellEditingStyle::None) ? editingIndent : 0;
    // The accessory's frame already includes the swipe shift, so the shift is subtracted only in
    // the case without one.
    double right = hasAccessory ? accessory.minX() - accessoryGap : w - shift;
    if (contentView_) {
        // The content slides and keeps its width. In a 320 point cell with 80 points of buttons,
        // no accessory and no editing, right is 240 and the left edge is -80, so the width is
        // still 320.
        contentView_->setFrame({left - shift, 0, std::max(0.0, right - (left - shift)), h});
    }

    // Swipe buttons line up from the right edge, in order.
    double x = w - shift;
    // The first action ends up leftmost. With widths 60 and 80 in a 320 point cell, the buttons
    // start at 180 and 240.
    for (const auto& button : swipeButtons_) {
        Rect f = button->frame();
        button->setFrame({x, 0, f.width(), h});
        x += f.width();
    }
    return hasAccessory;
}

// The image at the left margin, at its own size (no taller than the content), centred
// vertically. Answers where the text starts.
double TableViewCell::layoutImage(double contentHeight) {
    if (!imageView_) {
        return margin;
    }
    ImagePtr image = imageView_->image();
    // An image view without an image takes no room, so the text starts at the margin as if there
    // were none.
    if (!image) {
        imageView_->setFrame({});
        return margin;
    }
    Size s = image->size();
    // Only the height is limited; the width stays the image's own, and the text starts after that
    // full width.
    double ih = std::min(s.height, contentHeight);
    imageView_->setFrame({margin, std::round((contentHeight - ih) / 2), s.width, ih});
    return margin + s.width + margin;
}

// The labels as the cell's style places them between textLeft and textRight.
void TableViewCell::layoutLabels(double textLeft, double textRight, double ch) {
    double available = std::max(0.0, textRight - textLeft);
    // A label that was never made counts as zero size, so the styles below need no separate case
    // for it.
    auto fit = [](const std::shared_ptr<Label>& label) {
        return label ? label->sizeThatFits({0, 0}) : Size();
    };
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_) {
            textLabel_->setFrame({textLeft, 0, available, ch});
        }
        break;
    case TableViewCellStyle::Value1: {
        // Title at the left, detail at the right; the title keeps its width first.
        Size ts = fit(textLabel_);
        Size ds = fit(detailTextLabel_);
        double tw = std::min(ts.width, available);
        // The detail gets what the title leaves, less a gap that applies only when there is a
        // title. With 200 points available and a title of 150, a detail of 80 is cut to 50 minus
        // the margin.
        double dw = std::min(ds.width, std::max(0.0, available - tw - (tw > 0 ? margin : 0)));
        if (textLabel_) {
            textLabel_->setFrame({textLeft, 0, tw, ch});
        }
        if (detailTextLabel_) {
            detailTextLabel_->setFrame({textRight - dw, 0, dw, ch});
        }
        break;
    }
    case TableViewCellStyle::Value2: {
        // A fixed title column from the left margin, the detail after it.
        double columnLeft = margin;
        if (textLabel_) {
            textLabel_->setFrame({columnLeft, 0, value2Column, ch});
        }
        double dx = columnLeft + value2Column + 6;
        if (detailTextLabel_) {
            detailTextLabel_->setFrame({dx, 0, std::max(0.0, textRight - dx), ch});
        }
        break;
    }
    case TableViewCellStyle::Subtitle: {
        // Title over detail, the pair centred vertically; an empty label takes no height.
        double th = textLabel_ && !textLabel_->displayText().empty() ? fit(textLabel_).height : 0;
        double dh =
            detailTextLabel_ && !detailTextLabel_->displayText().empty() ? fit(detailTextLabel_).height : 0;
        // With a content height of 43.5, a title of 22 and a detail of 15, top is round(3.25) = 3
        // and the detail starts at 25. If the pair is taller than the content, top goes negative
        // and the excess is shared between both edges.
        double top = std::round((ch - th - dh) / 2);
        if (textLabel_) {
            textLabel_->setFrame({textLeft, top, available, th});
        }
        if (detailTextLabel_) {
            detailTextLabel_->setFrame({textLeft, top + th, available, dh});
        }
        break;
    }
    }
}

} // namespace kit
