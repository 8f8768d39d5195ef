/*
 * Lays out alert and sheet boxes, runs the window they appear in, and implements AlertView on top
 * of both. The two layout functions empty the given view, fill it downwards with a running y, and
 * return the buttons in the caller's order, wherever each is drawn. An alert is shown through open
 * and whenShown, and taken away through beginDismissal and finishDismissal, in that order. A tap
 * reaches buttonTapped, which tells the delegate and starts the dismissal; window and key status
 * are given up when that ends. A shared list of weak pointers lets visibleAlerts find the alerts
 * on show.
 */
#include "kit/ui/AlertView.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <limits>

namespace kit {

namespace alertbox {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kAlertMargin = 16;
constexpr double kAlertButtonHeight = 44;
constexpr double kFieldHeight = 29;
constexpr double kSheetButtonHeight = 57;
constexpr double kSheetInset = 10;
constexpr double kSheetGap = 8;
constexpr double kCornerRadius = 12;
constexpr double kHairline = 0.5;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const Color kButtonBlue(0, 122.0 / 255, 1);
const Color kDestructiveRed(1, 59.0 / 255, 48.0 / 255);
const Color kSeparator = Color::colorWithWhite(0.8);

void empty(View& view) {
    // auto takes a copy of the list, which the loop needs because removing a subview changes the
    // view's own list.
    auto subviews = view.subviews();
    for (const auto& sub : subviews) {
        sub->removeFromSuperview();
    }
}

std::shared_ptr<Label> makeLabel(const std::string& text, const Font& font, const Color& color,
                                 double width) {
    auto label = kit::create<Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    // Measured at a fixed width with no limit on height, so the text decides how tall the label
    // is. Callers read that height from the frame and then move the label into place.
    Size size = label->sizeThatFits({width, kInfinity});
    label->setFrame({0, 0, width, size.height});
    return label;
}

std::shared_ptr<Button> makeButton(const AlertButton& entry) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setTitle(entry.title);
    button->setTitleColor(entry.role == ButtonRole::Destructive ? kDestructiveRed : kButtonBlue);
    button->setTitleColor(Color::lightGrayColor(), ControlStateDisabled);
    button->titleLabel()->setFont(entry.role == ButtonRole::Cancel ? Font::boldSystemFont(17)
                                                                   : Font::systemFont(17));
    button->setEnabled(entry.enabled);
    return button;
}

void addLine(View& parent, const Rect& frame) {
    auto line = kit::create<View>(frame);
    line->setBackgroundColor(kSeparator);
    // A line overlaps the top or side of the button next to it, so it must not take touches meant
    // for the button.
    line->userInteractionEnabled = false;
    parent.addSubview(line);
}

std::shared_ptr<View> makeGroup() {
    auto group = kit::create<View>();
    group->setBackgroundColor(Color::colorWithWhite(1, 0.97));
    group->layer.cornerRadius = kCornerRadius;
    // Clipping makes the square corners of the buttons inside follow the group's rounded ones.
    group->setClipsToBounds(true);
    return group;
}

} // namespace

Parts layoutAlert(View& box, const std::optional<std::string>& title,
                  const std::optional<std::string>& message,
                  const std::vector<std::shared_ptr<TextField>>& fields,
                  const std::vector<AlertButton>& buttons, const Rect& area) {
    empty(box);
    Parts parts;
    double inner = kAlertWidth - 2 * kAlertMargin;
    double y = 20;
    if (title) {
        parts.titleLabel = makeLabel(*title, Font::boldSystemFont(17), Color::blackColor(), inner);
        Rect f = parts.titleLabel->frame();
        parts.titleLabel->setFrame({kAlertMargin, y, inner, f.height()});
        box.addSubview(parts.titleLabel);
        y += f.height();
    }
    if (message) {
        // The gap of 4 only separates the message from a title; without a title the message starts
        // at the top margin of 20.
        y += title ? 4 : 0;
        parts.messageLabel = makeLabel(*message, Font::systemFont(13), Color::blackColor(), inner);
        Rect f = parts.messageLabel->frame();
        parts.messageLabel->setFrame({kAlertMargin, y, inner, f.height()});
        box.addSubview(parts.messageLabel);
        y += f.height();
    }
    // The fields are the caller's own objects, taken out by empty and added again here, so a
    // repeated layout keeps the same fields. Two of them take 12 + 29 + 6 + 29 = 76 points.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        y += i == 0 ? 12 : 6;
        fields[i]->setFrame({kAlertMargin, y, inner, kFieldHeight});
        box.addSubview(fields[i]);
        y += kFieldHeight;
    }
    y += 20;

    parts.buttons.resize(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        parts.buttons[i] = makeButton(buttons[i]);
    }
    if (buttons.size() == 2) {
        // Side by side, the cancel button on the left.
        std::size_t left =
            buttons[1].role == ButtonRole::Cancel && buttons[0].role != ButtonRole::Cancel ? 1 : 0;
        // With the roles Default, Cancel, left is 1 and right is 0. Two cancel buttons, or none,
        // keep the given order. Only the placing changes: parts.buttons still follows the entries.
        std::size_t right = 1 - left;
        double half = kAlertWidth / 2;
        addLine(box, {0, y, kAlertWidth, kHairline});
        addLine(box, {half, y, kHairline, kAlertButtonHeight});
        parts.buttons[left]->setFrame({0, y, half, kAlertButtonHeight});
        parts.buttons[right]->setFrame({half, y, half, kAlertButtonHeight});
        box.addSubview(parts.buttons[left]);
        box.addSubview(parts.buttons[right]);
        y += kAlertButtonHeight;
    } else {
        // Two passes put cancel buttons last and keep the given order otherwise: the roles Cancel,
        // Default, Default give the order 1, 2, 0. With no buttons the list stays empty and the
        // box ends below the texts.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].role != ButtonRole::Cancel) {
                order.push_back(i);
            }
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].role == ButtonRole::Cancel) {
                order.push_back(i);
            }
        }
        for (std::size_t i : order) {
            addLine(box, {0, y, kAlertWidth, kHairline});
            parts.buttons[i]->setFrame({0, y, kAlertWidth, kAlertButtonHeight});
            box.addSubview(parts.buttons[i]);
            y += kAlertButtonHeight;
        }
    }
    box.setBackgroundColor(Color::colorWithWhite(1, 0.97));
    box.layer.cornerRadius = kCornerRadius;
    box.setClipsToBounds(true);
    // Centres the box, whose height is known only now. A title 20 high and two buttons give y = 20
    // + 20 + 20 + 44 = 104, so in an area of 320 by 480 at the origin the box lies at (25, 188).
    box.setFrame(
        {area.x() + (area.width() - kAlertWidth) / 2, area.y() + (area.height() - y) / 2, kAlertWidth, y});
    return parts;
}

Parts layoutSheet(View& sheet, const std::optional<std::string>& title,
                  const std::optional<std::string>& message, const std::vector<AlertButton>& buttons,
                  const Rect& area) {
    empty(sheet);
    Parts parts;
    // Both widths stop at zero, so a very narrow area does not give negative frames.
    double width = std::max(0.0, area.width() - 2 * kSheetInset);
    double inner = std::max(0.0, width - 2 * kAlertMargin);

    auto main = makeGroup();
    double y = 0;
    if (title || message) {
        y = 14;
        if (title) {
            parts.titleLabel = makeLabel(*title, Font::boldSystemFont(13), Color::grayColor(), inner);
            parts.titleLabel->setFrame({kAlertMargin, y, inner, parts.titleLabel->frame().height()});
            main->addSubview(parts.titleLabel);
            y += parts.titleLabel->frame().height();
        }
        if (message) {
            y += title ? 4 : 0;
            parts.messageLabel = makeLabel(*message, Font::systemFont(13), Color::grayColor(), inner);
            parts.messageLabel->setFrame({kAlertMargin, y, inner, parts.messageLabel->frame().height()});
            main->addSubview(parts.messageLabel);
            y += parts.messageLabel->frame().height();
        }
        y += 14;
    }
    parts.buttons.resize(buttons.size());
    // y is still 0 only when there is no title or message. The first button then forms the top
    // edge of the group and gets no line above it.
    bool first = y == 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Cancel buttons are made in this pass too, so that parts.buttons has an entry for each
        // index; the loop further down places them.
        parts.buttons[i] = makeButton(buttons[i]);
        if (buttons[i].role == ButtonRole::Cancel) {
            continue;
        }
        if (!first) {
            addLine(*main, {0, y, width, kHairline});
        }
        first = false;
        parts.buttons[i]->setFrame({0, y, width, kSheetButtonHeight});
        main->addSubview(parts.buttons[i]);
        y += kSheetButtonHeight;
    }
    double total = 0;
    // With no texts and nothing but cancel buttons the main group would be empty, so it is left
    // out and total stays 0.
    if (y > 0) {
        main->setFrame({0, 0, width, y});
        sheet.addSubview(main);
        total = y;
    }
    double cancelY = 0;
    auto cancel = makeGroup();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].role != ButtonRole::Cancel) {
            continue;
        }
        if (cancelY > 0) {
            addLine(*cancel, {0, cancelY, width, kHairline});
        }
        parts.buttons[i]->setFrame({0, cancelY, width, kSheetButtonHeight});
        cancel->addSubview(parts.buttons[i]);
        cancelY += kSheetButtonHeight;
    }
    if (cancelY > 0) {
        // The gap belongs between two groups; a cancel group standing alone starts at the top of
        // the sheet.
        double top = total > 0 ? total + kSheetGap : 0;
        cancel->setFrame({0, top, width, cancelY});
        sheet.addSubview(cancel);
        total = top + cancelY;
    }
    sheet.setBackgroundColor(Color::clearColor());
    // Places the sheet by its bottom edge. Two ordinary buttons and a cancel button without texts
    // give 114 + 8 + 57 = 179, so in an area of 320 by 480 at the origin the sheet is 300 wide and
    // lies at (10, 291).
    sheet.setFrame({area.x() + kSheetInset, area.maxY() - kSheetInset - total, width, total});
    return parts;
}

std::shared_ptr<Window> makeWindow() {
    auto window = kit::create<Window>(Screen::main().bounds());
    window->setWindowLevel(WindowLevelAlert);
    window->setBackgroundColor(Color::colorWithWhite(0, 0.4));
    return window;
}

void closeWindow(const std::shared_ptr<Window>& window, const std::shared_ptr<Window>& previousKey) {
    if (!window) {
        return;
    }
    // Key status goes back only when this window had it (another alert may have it now).
    bool wasKey = window->isKeyWindow();
    // wasKey is read before this, so the answer does not depend on what hiding does to key status.
    window->setHidden(true);
    if (wasKey && previousKey && !previousKey->isHidden()) {
        auto windows = Application::shared().windows();
        // The earlier window may still be alive though the application no longer lists it; it is
        // not made key then.
        if (std::find(windows.begin(), windows.end(), previousKey) != windows.end()) {
            previousKey->makeKeyWindow();
        }
    }
}

void connectButtons(const std::vector<std::shared_ptr<Button>>& buttons, std::function<void(long)> tapped) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        long index = static_cast<long>(i);
        // Each target keeps its own copy of tapped and index, because the tap comes long after
        // this loop has ended.
        buttons[i]->addTarget(ControlEventTouchUpInside, [tapped, index](Control&) { tapped(index); });
    }
}

// Gives the bounds of the box's window while there is one, otherwise those of the main screen.
Rect Presentation::area() const {
    if (auto w = window_.lock()) {
        return w->bounds();
    }
    return Screen::main().bounds();
}

void Presentation::open(const std::shared_ptr<View>& owner, const std::function<void()>& layOut) {
    auto window = makeWindow();
    // Must be read before makeKeyAndVisible, after which the key window would be the new one.
    previousKey_ = Application::shared().keyWindow();
    window_ = window;
    visible_ = true;
    dismissing_ = false;
    // window_ is set before this because the layout asks area() for the window's bounds. window_
    // is only a weak pointer, so the local one keeps the window alive in the meantime.
    layOut();
    window->addSubview(owner);
    window->makeKeyAndVisible();
}

void Presentation::whenShown(std::shared_ptr<View> owner, std::function<void()> didPresent) {
    // The owner (which holds this presentation) is kept alive until then.
    dispatch::after(animationDuration, [this, owner = std::move(owner), didPresent = std::move(didPresent)] {
        // Checked when the delay is over, since the box may have been dismissed in between.
        if (isPresented()) {
            didPresent();
        }
    });
}

void Presentation::finishDismissal(std::shared_ptr<View> owner, bool animated,
                                   const std::function<void()>& animateOut,
                                   std::function<void()> didDismiss) {
    auto window = window_.lock();
    if (window) {
        // Keeps touches from reaching the buttons while the box fades out.
        window->userInteractionEnabled = false;
    }
    // The owner (which holds this presentation) is kept alive until the end.
    auto finish = [this, owner = std::move(owner), window, didDismiss = std::move(didDismiss)] {
        owner->removeFromSuperview();
        // Has to come before the resets below, which drop the pointer to the earlier key window.
        closeWindow(window, previousKey_.lock());
        window_.reset();
        previousKey_.reset();
        visible_ = false;
        dismissing_ = false;
        // Called last, when the state is back to that of a box not on show, so the callback may
        // show the same owner again.
        didDismiss();
    };
    if (animated) {
        // animateOut is called at once and not stored, so a caller may capture locals by reference
        // in it. finish can run after this call has returned, which is why it holds its captures
        // by value.
        animateOut();
        dispatch::after(animationDuration, finish);
    } else {
        // Without animation the whole ending, didDismiss included, happens before this function
        // returns.
        finish();
    }
}

} // namespace alertbox

// ---------------------------------------------------------------------------------------------

namespace {

// Alerts in the order they were shown. The pointers are weak so that the list does not keep an
// alert alive, which means readers must expect expired entries.
std::vector<std::weak_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::weak_ptr<AlertView>> alerts;
    return alerts;
}

} // namespace

AlertView::AlertView() = default;

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<AlertViewDelegate> alertDelegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : delegate(std::move(alertDelegate)), title_(std::move(title)), message_(std::move(message)) {
    // The cancel title comes first: a cancel title and two others get the indexes 0, 1 and 2.
    // Without one the other titles start at 0 and cancelIndex_ keeps its initial value.
    if (cancelButtonTitle) {
        titles_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) {
        titles_.push_back(std::move(t));
    }
}

AlertView::~AlertView() = default;

void AlertView::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    // An alert not on show just stores the text, as show lays everything out from the members. The
    // same goes for setMessage.
    if (presentation_.isVisible()) {
        rebuild();
    }
}

void AlertView::setMessage(std::optional<std::string> message) {
    message_ = std::move(message);
    if (presentation_.isVisible()) {
        rebuild();
    }
}

std::optional<std::string> AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) {
        return std::nullopt;
    }
    return titles_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Button> AlertView::buttonAtIndex(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) {
        return nullptr;
    }
    return buttons_[static_cast<std::size_t>(index)];
}

// Makes new labels and buttons on each call, so a button fetched earlier through buttonAtIndex is
// no longer the one on screen after a title or message change.
void AlertView::rebuild() {
    std::vector<alertbox::AlertButton> entries;
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        entries.push_back({titles_[i],
                           static_cast<long>(i) == cancelIndex_ ? alertbox::ButtonRole::Cancel
                                                                : alertbox::ButtonRole::Default,
                           true});
    }
    auto parts = alertbox::layoutAlert(*this, title_, message_, {}, entries, presentation_.area());
    titleLabel_ = parts.titleLabel;
    messageLabel_ = parts.messageLabel;
    buttons_ = parts.buttons;
    // Bound through weakly because the alert owns these buttons: a strong pointer back to it would
    // form a cycle and keep both alive.
    alertbox::connectButtons(buttons_,
                             kit::weakly(std::static_pointer_cast<AlertView>(weak_from_this().lock()),
                                         [](AlertView& s, long index) { s.buttonTapped(index); }));
    // Escape takes the cancel button where there is a choice; a lone button is no way out.
    if (cancelIndex_ >= 0 && buttons_.size() > 1) {
        markOverlay(*this, buttonAtIndex(cancelIndex_));
    } else {
        markOverlay(*this, std::function<void()>());
    }
}

void AlertView::show() {
    // The pointer is empty when no shared_ptr owns the alert, as with one on the stack; show then
    // does nothing, since the window and the delayed steps need shared ownership.
    auto me = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    if (!me || presentation_.isVisible()) {
        return;
    }
    if (auto d = delegate.lock()) {
        d->willPresentAlertView(*this);
    }
    presentation_.open(me, [&] { rebuild(); });
    auto& alerts = shownAlerts();
    // Dropping dead entries here keeps the list from growing with alerts destroyed without a
    // finished dismissal.
    std::erase_if(alerts, [](const auto& w) { return w.expired(); });
    alerts.push_back(me);
    // The starting value is set without animation, so that the fade that follows runs from fully
    // clear to opaque.
    View::performWithoutAnimation([&] { setAlpha(0); });
    View::animate(alertbox::animationDuration, [&] { setAlpha(1); });
    presentation_.whenShown(me, [me] {
        if (auto d = me->delegate.lock()) {
            d->didPresentAlertView(*me);
        }
    });
}

void AlertView::buttonTapped(long index) {
    auto me = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    if (!me || !presentation_.isPresented()) {
        return;
    }
    if (auto d = delegate.lock()) {
        d->clickedButtonAtIndex(*this, index);
    }
    // The delegate may have dismissed the alert itself in the call above; isPresented is checked
    // again in there, so the alert is not dismissed twice.
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    auto me = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    if (!me || !presentation_.isPresented()) {
        return;
    }
    // Comes before the delegate hears anything, so a second dismissal asked for inside
    // willDismissWithButtonIndex is turned back by the check above.
    presentation_.beginDismissal();
    if (auto d = delegate.lock()) {
        d->willDismissWithButtonIndex(*this, index);
    }
    endEditing(true);
    // me is passed along so the alert lives until the fade is over. index is handed to the
    // delegate as given, whether or not it names a button.
    presentation_.finishDismissal(
        me, animated, [&] { View::animate(alertbox::animationDuration, [&] { setAlpha(0); }); },
        [me, index] {
            // The entry goes before the delegate is told, so an alert shown again from
            // didDismissWithButtonIndex adds a new entry that is not wiped out here.
            std::erase_if(shownAlerts(), [&](const auto& w) { return w.expired() || w.lock() == me; });
            if (auto d = me->delegate.lock()) {
                d->didDismissWithButtonIndex(*me, index);
            }
        });
}

// Returns the alerts in the order shown. One that is fading out still counts, because visible_ is
// cleared only at the end of the dismissal, and an alert whose window the application no longer
// lists is left out.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::vector<std::shared_ptr<AlertView>> out;
    auto windows = Application::shared().windows();
    for (const auto& weak : shownAlerts()) {
        auto alert = weak.lock();
        if (!alert || !alert->presentation_.isVisible()) {
            continue;
        }
        auto w = alert->presentation_.window();
        if (w && std::find(windows.begin(), windows.end(), w) != windows.end()) {
            out.push_back(alert);
        }
    }
    return out;
}

} // namespace kit
