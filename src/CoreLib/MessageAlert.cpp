/*
 * Builds an alert step by step from a title, a message, text fields and buttons, and runs the
 * tapped button's action. The apply and add methods create the views, measure the texts and return
 * the alert, so that calls can be chained; layoutSubviews then stacks the parts and fits the
 * alert's height to them. Buttons and actions are two lists paired by index, which addButton fills
 * together and buttonAction reads. Showing and dismissing are left to the base class.
 */
#include "CoreLib/MessageAlert.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/Image+Custom.h"
#include "CoreLib/String+XTSize.h"

#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

#include <algorithm>

namespace pellak {

namespace {

constexpr double kMargin = 20;
constexpr double kMinTextHeight = 20;
constexpr double kFieldHeight = 30;
constexpr double kButtonHeight = 35;
constexpr double kButtonGap = 8;

// The height of a text wrapped at the width, never under 20, so an empty text still takes up a
// row.
double measuredHeight(const std::string& text, const kit::Font& font,
                      double width = MessageAlert::kContentWidth) {
    return std::max(XTSize::sizeWithFontByWidth(text, font, width).height, kMinTextHeight);
}

kit::Color mainColor() {
    return Custom::colorWithHexString(MessageAlert::kMainColor);
}

// The look is chosen by the exact title alone: the button's role plays no part, and a button
// without a title is drawn filled.
bool drawsOutlined(const std::optional<std::string>& title) {
    return title && (*title == MessageAlert::kCancelTitle || *title == MessageAlert::kLaterTitle);
}

} // namespace

MessageAlert::MessageAlert(const kit::Rect& frame) : BSAlertView(frame) {}

MessageAlert::Ptr MessageAlert::alert() {
    // The height of 75 is provisional; layoutSubviews replaces it with the height of the stacked
    // parts.
    return kit::create<MessageAlert>(kit::Rect(0, 0, kWidth, 75));
}

void MessageAlert::awakeFromNib() {
    // Buttons and actions are matched by index, so they must be emptied together.
    textFields.clear();
    buttons.clear();
    actions.clear();
    BSAlertView::awakeFromNib();
    // Escape takes the alert's cancel once it has one; until then the alert takes the key and
    // nothing happens while it shows.
    hasCancel_ = false;
    kit::markOverlay(*this, std::function<void()>());
}

MessageAlert::Ptr MessageAlert::self() {
    // Null unless a shared pointer owns the alert, which is why alert() makes it through
    // kit::create.
    return std::dynamic_pointer_cast<MessageAlert>(weak_from_this().lock());
}

MessageAlert::Ptr MessageAlert::applyTitle(const std::optional<std::string>& text, bool leftAligned) {
    // No text takes an existing title away, and layoutSubviews then leaves no gap for it.
    if (!text) {
        if (titleLabel_) {
            titleLabel_->removeFromSuperview();
            titleLabel_.reset();
        }
        return self();
    }
    const kit::Font font = leftAligned ? kit::Font::systemFont(15) : kit::Font::boldSystemFont(17);
    const double h = measuredHeight(*text, font);
    if (!titleLabel_) {
        titleLabel_ = kit::create<kit::Label>();
        titleLabel_->setFont(font);
        titleLabel_->setTextColor(kit::Color::blackColor());
        titleLabel_->setTextAlignment(leftAligned ? kit::TextAlignment::Left : kit::TextAlignment::Center);
        titleLabel_->setNumberOfLines(99);
        titleLabel_->setBackgroundColor(kit::Color::clearColor());
    }
    titleLabel_->setText(*text);
    // The y here is provisional, but layoutSubviews keeps the x, the width and the measured
    // height, and starts the next part 10 below that height.
    titleLabel_->setFrame(leftAligned ? kit::Rect(65, 0, kContentWidth, h)
                                      : kit::Rect(kMargin, 20, kContentWidth, h));
    addSubview(titleLabel_);
    return self();
}

MessageAlert::Ptr MessageAlert::applyMessage(const std::optional<std::string>& text, bool withImage) {
    // Both the label and its scroll view go, since layoutSubviews reserves room for as long as
    // messageView exists.
    if (!text) {
        if (messageLabel) {
            messageLabel->removeFromSuperview();
            messageLabel.reset();
        }
        if (messageView) {
            messageView->removeFromSuperview();
            messageView.reset();
        }
        return self();
    }
    const kit::Font font = kit::Font::systemFont(15);
    // Beside the picture the message has a narrower column, measured as such so that no line of
    // it is cut.
    constexpr double kBesideImageWidth = 170;
    const double h = measuredHeight(*text, font, withImage ? kBesideImageWidth : kContentWidth);
    if (!messageView) {
        messageView = kit::create<kit::ScrollView>();
        addSubview(messageView);
    }
    // The content keeps the full measured height while the frame stops at kMessageMaxHeight, so a
    // longer message scrolls instead of stretching the alert.
    messageView->setContentSize({kContentWidth, h});
    messageView->setFrame({kMargin, 20, kContentWidth, std::min(h, kMessageMaxHeight)});
    if (!messageLabel) {
        messageLabel = kit::create<kit::Label>();
        messageLabel->setFont(font);
        messageLabel->setTextColor(kit::Color::blackColor());
        messageLabel->setTextAlignment(withImage ? kit::TextAlignment::Left : kit::TextAlignment::Center);
        messageLabel->setNumberOfLines(99);
        messageLabel->setBackgroundColor(kit::Color::clearColor());
    }
    // Beside the picture the label sits at 45 inside a scroll view at 20, so its text starts at 65
    // in the alert, level with a left-aligned title.
    messageLabel->setFrame(withImage ? kit::Rect(45, 0, kBesideImageWidth, h)
                                     : kit::Rect(0, 0, kContentWidth, h));
    messageLabel->setText(*text);
    messageView->addSubview(messageLabel);
    addSubview(messageView);
    if (withImage) {
        if (!imageView) {
            imageView = kit::create<kit::ImageView>();
        }
        imageView->setFrame({10, 20, 60, 60});
        imageView->setImage(kit::Image::named(kMessageImageName));
        addSubview(imageView);
    }
    return self();
}

std::shared_ptr<kit::TextField> MessageAlert::makeTextField(const std::optional<std::string>& placeholder,
                                                            const std::optional<std::string>& text) {
    auto field = kit::create<kit::TextField>();
    // A provisional frame: layoutSubviews gives each field its own row, 30 high.
    field->setFrame({kMargin, 20, kContentWidth, bounds().height() - 40});
    field->setBackgroundColor(Custom::colorWithRGB(237, 237, 237));
    field->setFont(kit::Font::systemFont(15));
    field->setBorderStyle(kit::TextBorderStyle::None);
    field->setTextAlignment(kit::TextAlignment::Left);
    field->contentVerticalAlignment = kit::ContentVerticalAlignment::Center;
    field->setRightViewMode(kit::TextFieldViewMode::Always);
    field->setPlaceholder(placeholder);
    field->setText(text.value_or(std::string()));
    if (auto me = self()) {
        // A weak pointer, since the alert already owns the field and an owning one back would keep
        // both alive.
        field->delegate = std::weak_ptr<kit::TextFieldDelegate>(me);
    }
    return field;
}

MessageAlert::Ptr MessageAlert::addTextField(const std::optional<std::string>& placeholder,
                                             const std::optional<std::string>& text) {
    auto field = makeTextField(placeholder, text);
    addSubview(field);
    textFields.push_back(field);
    return self();
}

MessageAlert::Ptr MessageAlert::addTextFieldTwo(const std::optional<std::string>& placeholder,
                                                const std::optional<std::string>& text,
                                                const std::optional<std::string>& rightText) {
    auto field = makeTextField(placeholder, text);
    auto right = kit::create<kit::Label>(kit::Rect(0, 0, 30, 30));
    right->setTextColor(kit::Color::darkGrayColor());
    // Takes the field's own background, so the text at the right looks like part of the field.
    right->setBackgroundColor(field->backgroundColor());
    right->setText(rightText);
    field->setRightView(right);
    addSubview(field);
    textFields.push_back(field);
    return self();
}

MessageAlert::Ptr MessageAlert::addButton(const std::optional<std::string>& title, Action action,
                                          ButtonRole role) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
    button->setBackgroundColor(kit::Color::clearColor());
    button->titleLabel()->setFont(kit::Font::boldSystemFont(15));
    button->setTitle(title, kit::ControlStateNormal);
    if (drawsOutlined(title)) {
        // The outlined button shows its white background; the green picture would hide it and
        // its green title with it.
        button->setBackgroundColor(kit::Color::whiteColor());
        button->layer.borderWidth = 2;
        button->layer.borderColor = mainColor();
        button->setTitleColor(mainColor(), kit::ControlStateNormal);
    } else {
        button->setBackgroundImage(Custom::gButtonNormalImage(), kit::ControlStateNormal);
        // The colour behind the picture keeps the white title readable when the green picture is
        // missing.
        button->setBackgroundColor(mainColor());
        button->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    }
    button->layer.cornerRadius = 5;
    // The handler holds the alert weakly; a strong hold would form a cycle from alert to button to
    // handler and back.
    button->addTarget(self(), kit::ControlEventTouchUpInside,
                      kit::weakly(self(),
                                  [](MessageAlert& alert, kit::Control& sender) {
                                      if (auto* tapped = dynamic_cast<kit::Button*>(&sender)) {
                                          alert.buttonAction(*tapped);
                                      }
                                  }),
                      "buttonAction:");
    addSubview(button);
    buttons.push_back(button);
    // The first button with the cancel role takes the Escape key and later ones leave it there.
    // The role decides, not the title: a button merely titled like a cancel gets the outline but
    // not the key.
    if (role == ButtonRole::Cancel && !hasCancel_) {
        hasCancel_ = true;
        kit::markOverlay(*this, std::static_pointer_cast<kit::View>(button));
    }
    // Every button adds exactly one action, a plain dismiss when none is given; skipping the entry
    // would shift the actions of all later buttons by one.
    if (action) {
        actions.push_back(std::move(action));
    } else {
        actions.push_back([](MessageAlert& alert) { alert.dismiss(); });
    }
    return self();
}

MessageAlert::Ptr MessageAlert::showAlert(long style) {
    showWithAnimation(style);
    return self();
}

MessageAlert::Ptr MessageAlert::dismissAlert(long style) {
    dismissWithAnimation(style);
    return self();
}

// Fields count from 0 in the order they were added; an index past the end gives null.
std::shared_ptr<kit::TextField> MessageAlert::textFieldAtIndex(std::size_t index) const {
    return index < textFields.size() ? textFields[index] : nullptr;
}

std::shared_ptr<kit::Button> MessageAlert::buttonAtIndex(std::size_t index) const {
    return index < buttons.size() ? buttons[index] : nullptr;
}

void MessageAlert::buttonAction(const kit::Button& button) {
    // The button is found by its address, and its position in the list picks the action. A button
    // that is not in the list does nothing.
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.get() == &button; });
    if (it == buttons.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(it - buttons.begin());
    if (index >= actions.size() || !actions[index]) {
        return;
    }
    // The alert stays alive while its action runs, even when the action lets it go.
    auto keep = self();
    // The action runs from a copy, because it may change the list itself, for instance by adding a
    // button, which can move the stored actions in memory.
    Action action = actions[index];
    action(*this);
}

bool MessageAlert::shouldChangeCharactersInRange(kit::TextField& field, kit::Range,
                                                 const std::string& replacement) {
    // A typed line break closes the keyboard, as the return key does in textFieldShouldReturn.
    if (replacement == "\n") {
        field.resignFirstResponder();
    }
    return true;
}

bool MessageAlert::textFieldShouldReturn(kit::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Stacks the parts from y = 20 downwards, skipping absent ones. With a title 20 high, one field
// and two buttons, the title is at 20, the field at 20 + 20 + 10 = 50 and the buttons at 50 + 35 +
// 10 = 95; the alert ends up 95 + 35 + 20 = 150 high.
void MessageAlert::layoutSubviews() {
    double y = 20;
    // Moves a view to the running y and returns its height; x, width and height stay as the apply
    // methods set them.
    auto place = [&y](kit::View& view) {
        kit::Rect frame = view.frame();
        frame.origin.y = y;
        view.setFrame(frame);
        return frame.height();
    };
    if (titleLabel_) {
        y += place(*titleLabel_) + 10;
    }
    if (messageView) {
        y += place(*messageView) + 15;
    }
    if (!textFields.empty()) {
        for (const auto& field : textFields) {
            field->setFrame({kMargin, y, kContentWidth, kFieldHeight});
            // A row of 30 plus a gap of 5; the 10 added after the loop makes 15 below the last
            // field.
            y += 35;
        }
        y += 10;
    }
    if (!buttons.empty()) {
        if (buttons.size() == 2) {
            // Exactly two buttons share a row. For a content width of 240 each gets (240 - 8) / 2
            // = 116: the first spans 20 to 136, the second 144 to 260.
            const double width = (kContentWidth - kButtonGap) / 2;
            buttons[0]->setFrame({kMargin, y, width, kButtonHeight});
            buttons[1]->setFrame({kMargin + width + kButtonGap, y, width, kButtonHeight});
            y += kButtonHeight + 20;
        } else {
            for (const auto& button : buttons) {
                button->setFrame({kMargin, y, kContentWidth, kButtonHeight});
                // One button, or three and more, are stacked 35 high with a gap of 5; the 15 after
                // the loop brings the space below the last one to 20, as under a pair.
                y += 40;
            }
            y += 15;
        }
    }
    const kit::Rect frame = this->frame();
    setFrame({frame.x(), frame.y(), frame.width(), y});
    // The height has just changed, so the centre is set again after the frame.
    setCenter(centerWithAnimation(BSAlertAnimationFade));
}

} // namespace pellak
