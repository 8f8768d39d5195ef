/*
 * Builds an input panel at the bottom of a host screen and moves it with the keyboard. Attaching
 * comes first: it creates the panel and registers for the keyboard and text notifications. Their
 * handlers then drive the layout: showing the keyboard raises the panel over a dimming cover,
 * typing resizes it, hiding lowers it. They share currentHeight, the panel height in use, and
 * keyboardRect, the last keyboard frame, while isAnimation marks a slide in progress. A send
 * strips the reply prefix, passes valid text to the delegate and goes back to the base height.
 */
#include "widgets/CustomKeyboard.h"

#include "widgets/WidgetWindow.h"

#include "CoreLib/Color+XTExtention.h"
#include "CoreLib/String+Formatter.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"

namespace pellak {

namespace {

kit::Color keyboardColor(const char* text) {
    return XTExtention::colorWithString(kit::Value(text)).value_or(kit::Color::blackColor());
}

} // namespace

std::shared_ptr<CustomKeyboard> CustomKeyboard::customKeyboard() {
    return kit::create<CustomKeyboard>();
}

CustomKeyboard::~CustomKeyboard() {
    // No shared pointer to the bar can be made any more in its destructor; the weak one still
    // identifies the owner the observers were registered under.
    kit::NotificationCenter::defaultCenter().removeObserver(std::weak_ptr<const void>(weak_from_this()));
}

// Gives null once the host controller is gone or removeFromSubView() has dropped it;
// keyboardWillShow() then leaves the panel alone.
std::shared_ptr<kit::View> CustomKeyboard::hostView() const {
    auto host = mViewController.lock();
    return host ? host->view() : nullptr;
}

kit::Size CustomKeyboard::screen() const {
    return widgets::screenSize();
}

void CustomKeyboard::textViewShowView(const std::shared_ptr<kit::ViewController>& host, float baseHeight,
                                      const std::shared_ptr<CustomKeyboardDelegate>& delegate) {
    // A null host is turned away before attached_ is set, so a later call with a real host still
    // works.
    if (attached_ || !host) {
        return;
    }
    attached_ = true;
    mViewController = host;
    height = currentHeight = baseHeight;
    mDelegate = delegate;
    isTop = false;

    const auto size = screen();
    const double h = baseHeight;
    // The bars' 64 points come off the screen height because the host view starts below them: on a
    // 667 point screen with a base height of 50 the panel gets y = 667 - 50 - 64 = 553.
    mBackView = kit::create<kit::View>(kit::Rect(0, size.height - h - kBarsHeight, size.width, h));
    mBackView->setBackgroundColor(kit::Color(229.0 / 255, 229.0 / 255, 229.0 / 255, 1));

    mTextView = kit::create<kit::TextView>(kit::Rect(10, 7, size.width - 60, h - 14));
    // The flexible height lets the field follow when textDidChanged() resizes only the panel.
    mTextView->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    mTextView->setFont(kit::Font::systemFont(14));
    mTextView->setBackgroundColor(kit::Color::whiteColor());
    PellakUitlCommon::setFlat(mTextView, 5, kit::Color(0, 0, 0, 0.2), 0.5);
    mTextView->delegate = std::static_pointer_cast<CustomKeyboard>(shared_from_this());

    mTalkBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    mTalkBtn->setFrame({size.width - 50, 0, 40, 40});
    mTalkBtn->setImage(kit::Image::named(kSendImage));
    mTalkBtn->setImageEdgeInsets({7, 7, 7, 7});
    mTalkBtn->setTintColor(kit::Color::blackColor());
    // The bar owns the button, so the handler binds the bar weakly; a strong reference would form
    // a cycle and keep the bar from being destroyed.
    mTalkBtn->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(std::static_pointer_cast<CustomKeyboard>(shared_from_this()),
                                    [](CustomKeyboard& self, kit::Control&) { self.sendClick(); }));

    mBackView->addSubview(mTextView);
    mBackView->addSubview(mTalkBtn);
    host->view()->addSubview(mBackView);
    showPlaceHolder();

    auto& center = kit::NotificationCenter::defaultCenter();
    const auto owner = std::static_pointer_cast<CustomKeyboard>(shared_from_this());
    center.addObserver(owner, kit::KeyboardWillShowNotification, nullptr,
                       kit::weakly(owner, [](CustomKeyboard& self, const kit::Notification& n) {
                           self.keyboardWillShow(n);
                       }));
    center.addObserver(owner, kit::KeyboardWillHideNotification, nullptr,
                       kit::weakly(owner, [](CustomKeyboard& self, const kit::Notification& n) {
                           self.keyboardWillHide(n);
                       }));
    center.addObserver(
        owner, kit::TextViewTextDidChangeNotification, nullptr,
        kit::weakly(owner, [](CustomKeyboard& self, const kit::Notification& n) { self.textDidChanged(n); }));
}

void CustomKeyboard::showWithContent(const std::string& text) {
    // The text is kept whole, as it stands in the field: it marks the coming send as a reply and
    // tells sendClick() what to strip.
    nickName = text;
    if (mBackView) {
        mBackView->setHidden(false);
    }
    defaultContent.reset();
    if (!mTextView) {
        return;
    }
    mTextView->setText(text);
    auto field = mTextView;
    kit::dispatch::main([field] { field->becomeFirstResponder(); });
}

void CustomKeyboard::show() {
    if (mBackView) {
        mBackView->setHidden(false);
    }
}

void CustomKeyboard::hidden() {
    if (mBackView) {
        mBackView->setHidden(true);
    }
}

// The observers stay registered until the destructor, and attached_ stays set, so this bar cannot
// be attached again.
void CustomKeyboard::removeFromSubView() {
    if (mBackView) {
        mTextView->resignFirstResponder();
        mBackView->removeFromSuperview();
    }
    mViewController.reset();
}

void CustomKeyboard::keyboardWillShow(const kit::Notification& notification) {
    auto host = hostView();
    if (!host || !mBackView) {
        return;
    }
    keyboardRect = kit::rectValue(notification.userInfo[kit::KeyboardFrameEndUserInfoKey]);
    isTop = true;
    const auto size = screen();
    // One cover serves repeated show notifications; restoreTextViewFrame() removes it once the
    // panel is down, and the next show builds a new one.
    if (!mHiddeView) {
        mHiddeView = kit::create<kit::View>(kit::Rect(0, 0, size.width, size.height));
        mHiddeView->setBackgroundColor(kit::Color::blackColor());
        mHiddeView->setAlpha(0);
        auto cover = kit::create<kit::Button>(kit::ButtonType::Custom);
        cover->setFrame(mHiddeView->bounds());
        cover->setBackgroundColor(kit::Color::clearColor());
        cover->addTarget(kit::ControlEventTouchUpInside,
                         kit::weakly(std::static_pointer_cast<CustomKeyboard>(shared_from_this()),
                                     [](CustomKeyboard& self, kit::Control&) { self.hideView(); }));
        mHiddeView->addSubview(cover);
        host->addSubview(mHiddeView);
    }
    isAnimation = true;
    // Must follow the adding of the cover, which would otherwise lie over the panel and take the
    // taps meant for the field and the send button.
    host->bringSubviewToFront(mBackView);
    auto self = std::static_pointer_cast<CustomKeyboard>(shared_from_this());
    const double y = size.height - keyboardRect.size.height - currentHeight - kBarsHeight;
    kit::View::animate(
        kRaiseDuration,
        [self, y] {
            if (self->mHiddeView) {
                self->mHiddeView->setAlpha(0.4);
            }
            auto frame = self->mBackView->frame();
            frame.origin.y = y;
            self->mBackView->setFrame(frame);
        },
        [self](bool) { self->isAnimation = false; });
}

void CustomKeyboard::textDidChanged(const kit::Notification&) {
    if (!mTextView || !mBackView) {
        return;
    }
    const double content = mTextView->contentSize().height;
    // Past the limit the panel keeps its last height. A content height of exactly 140 still counts
    // and makes a panel of 154.
    if (content > kMaxContentHeight) {
        return;
    }
    const double n = content + 14;
    const auto size = screen();
    auto self = std::static_pointer_cast<CustomKeyboard>(shared_from_this());
    currentHeight = static_cast<float>(n);
    // The bottom edge stays put and the panel grows upwards. With a 667 point screen and a 258
    // point keyboard, a 50 point panel sits at y = 295; a content height of 60 gives n = 74 and y
    // = 271, and both end at 345.
    const double y = size.height - keyboardRect.size.height - n - kBarsHeight;
    kit::View::animate(kGrowDuration, 0, kit::AnimationOptionCurveLinear, [self, n, y] {
        auto frame = self->mBackView->frame();
        self->mBackView->setFrame({frame.origin.x, y, frame.size.width, n});
        self->mTalkBtn->setCenter({self->mTalkBtn->center().x, n / 2});
    });
}

void CustomKeyboard::keyboardWillHide(const kit::Notification&) {
    // isAnimation is also set while the panel is being lowered, so a second hide during that slide
    // is ignored too.
    if (isAnimation) {
        return;
    }
    isTop = false;
    restoreTextViewFrame();
}

// Lowers the panel at currentHeight, so text left in the field keeps its grown panel; sendClick()
// puts the base height back first when it empties the field.
void CustomKeyboard::restoreTextViewFrame() {
    if (!mBackView) {
        return;
    }
    isAnimation = true;
    if (Formatter::isNullOrEmpty(kit::Value(mTextView->text()))) {
        showPlaceHolder();
    }
    const auto size = screen();
    auto self = std::static_pointer_cast<CustomKeyboard>(shared_from_this());
    const double h = currentHeight;
    kit::View::animate(
        kRaiseDuration,
        [self, size, h] {
            if (self->mHiddeView) {
                self->mHiddeView->setAlpha(0);
            }
            auto frame = self->mBackView->frame();
            self->mBackView->setFrame({frame.origin.x, size.height - h - kBarsHeight, frame.size.width, h});
            auto field = self->mTextView->frame();
            field.size.height = h - 14;
            self->mTextView->setFrame(field);
        },
        [self](bool) {
            if (self->mHiddeView) {
                self->mHiddeView->removeFromSuperview();
                self->mHiddeView.reset();
            }
            self->isAnimation = false;
        });
}

void CustomKeyboard::showPlaceHolder() {
    if (!mBackView) {
        return;
    }
    // Built once, then only shown and hidden. Moving the label by 10 and narrowing it by 10 keeps
    // its right edge in line with the field's.
    if (!placeHolderLabel) {
        auto frame = mTextView->frame();
        frame.origin.x += 10;
        frame.size.width -= 10;
        placeHolderLabel = kit::create<kit::Label>(frame);
        placeHolderLabel->setText(std::string(kPlaceholderText));
        placeHolderLabel->setTextColor(keyboardColor(kPlaceholderColor));
        placeHolderLabel->setFont(kit::Font::systemFont(14));
        placeHolderLabel->setBackgroundColor(kit::Color::clearColor());
        mBackView->addSubview(placeHolderLabel);
    }
    placeHolderLabel->setHidden(false);
}

void CustomKeyboard::hiddenPlaceHolder() {
    if (placeHolderLabel) {
        placeHolderLabel->setHidden(true);
    }
}

bool CustomKeyboard::textViewShouldBeginEditing(kit::TextView& textView) {
    if (auto delegate = mDelegate.lock()) {
        // Only an explicit false refuses: the first test asks whether the delegate gave an answer,
        // the second what it was.
        if (auto allowed = delegate->customKeyBordCanEidit(); allowed && !*allowed) {
            textView.setText("");
            return false;
        }
    }
    textView.setTextColor(keyboardColor(kTextColor));
    hiddenPlaceHolder();
    return true;
}

bool CustomKeyboard::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                             const std::string& replacement) {
    // The prefix is measured in UTF-16 units, not bytes: "回复 Ann：" has 7, so a deletion starting
    // at 6 drops the reply, while one starting at 7 is an ordinary edit.
    if (nickName && replacement.empty() && range.location < kit::text::length16(*nickName)) {
        nickName.reset();
        textView.setText("");
    }
    return true;
}

void CustomKeyboard::sendClick() {
    if (!mTextView) {
        return;
    }
    // The delegate may drop the bar from inside its callbacks; it lives to the end of this send.
    auto self = std::static_pointer_cast<CustomKeyboard>(shared_from_this());
    std::string text = mTextView->text();
    // Taken before nickName is reset, and true even when the field no longer starts with the
    // prefix and nothing is stripped. Otherwise "回复 Ann：hi" is handed over as "hi".
    const bool isReply = nickName.has_value();
    if (nickName && Common::judgeValidString(kit::Value(*nickName)) && text.starts_with(*nickName)) {
        text = text.substr(nickName->size());
    }
    const bool valid = Common::judgeValidString(kit::Value(text));
    if (isTop) {
        if (valid) {
            if (auto delegate = mDelegate.lock()) {
                delegate->donClick(text, isReply);
            }
        } else if (auto delegate = mDelegate.lock()) {
            delegate->customKeyBordTapClick();
        }
        mTextView->setText("");
        nickName.reset();
        // Set before the field gives up focus, because the hide handling lays the panel out from
        // currentHeight.
        currentHeight = height;
        mTextView->resignFirstResponder();
        return;
    }
    // With the keyboard down, a tap on valid text does not send; it brings the keyboard back, and
    // a tap after that sends.
    if (valid) {
        mTextView->becomeFirstResponder();
        return;
    }
    // The reply given up: the next text is a plain comment again, not an answer to that person.
    mTextView->setText("");
    nickName.reset();
    currentHeight = height;
    restoreTextViewFrame();
}

// Lowers nothing itself: the panel and the cover go when the loss of focus leads to
// keyboardWillHide().
void CustomKeyboard::hideView() {
    if (auto delegate = mDelegate.lock()) {
        delegate->customKeyBordTapClick();
    }
    if (mTextView) {
        mTextView->resignFirstResponder();
    }
}

} // namespace pellak
