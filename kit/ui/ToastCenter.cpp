#include "kit/ui/ToastCenter.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <limits>

namespace kit {

namespace {

// Above alerts: a toast posted while an alert is up stays readable.
constexpr WindowLevel kToastWindowLevel = WindowLevelAlert + 100;
constexpr double kSideMargin = 30;
constexpr double kPaddingX = 15;
constexpr double kPaddingY = 10;

} // namespace

ToastCenter& ToastCenter::defaultCenter() {
    static ToastCenter* center = new ToastCenter();
    return *center;
}

void ToastCenter::resetDefaultCenter() {
    defaultCenter().reset();
}

void ToastCenter::reset() {
    ++generation_;
    pendingStep_.reset();
    awaitingFrame_ = false;
    framesReported_ = false;
    queue_.clear();
    current_.reset();
    history_.clear();
    if (window_) {
        window_->setHidden(true);
    }
    window_.reset();
    box_.reset();
    label_.reset();
}

std::shared_ptr<Label> ToastCenter::visibleLabel() const {
    return current_ ? label_ : nullptr;
}

std::vector<std::string> ToastCenter::pendingTexts() const {
    return {queue_.begin(), queue_.end()};
}

double ToastCenter::secondsUntilShown() const {
    if (!current_) {
        return 0;
    }
    constexpr double each = displayDuration + fadeDuration;
    const double left = awaitingFrame_ ? each : std::max(0.0, shownAt_ + each - Clock::current().monotonic());
    return left + each * static_cast<double>(queue_.size());
}

void ToastCenter::addToast(const std::optional<std::string>& text) {
    KIT_DCHECK_MAIN_THREAD();
    if (!text || text->empty()) {
        return;
    }
    if (current_ && pendingStep_.expired()) {
        // The run loop lost the step that would end the toast on screen: start over.
        ++generation_;
        awaitingFrame_ = false;
        current_.reset();
        if (box_) {
            box_->removeFromSuperview();
        }
    }
    queue_.push_back(*text);
    if (!current_) {
        showNext();
    }
}

void ToastCenter::schedule(double seconds, void (ToastCenter::*step)(unsigned long)) {
    auto token = std::make_shared<int>(0);
    pendingStep_ = token;
    unsigned long generation = generation_;
    dispatch::after(seconds, [this, step, generation, token] { (this->*step)(generation); });
}

void ToastCenter::showNext() {
    if (queue_.empty()) {
        current_.reset();
        if (window_) {
            window_->setHidden(true);
        }
        return;
    }
    current_ = queue_.front();
    queue_.pop_front();
    shownAt_ = Clock::current().monotonic();
    history_.push_back(*current_);

    Rect screen = Screen::main().bounds();
    if (!window_) {
        window_ = kit::create<Window>(screen);
        window_->setWindowLevel(kToastWindowLevel);
        window_->setBackgroundColor(std::nullopt);
        window_->userInteractionEnabled = false;
    }
    if (box_) {
        box_->removeFromSuperview();
    }
    label_ = kit::create<Label>();
    label_->setText(*current_);
    label_->setFont(Font::systemFont(15));
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    double maxWidth = std::max(0.0, screen.width() - 2 * kSideMargin - 2 * kPaddingX);
    Size size = label_->sizeThatFits({maxWidth, std::numeric_limits<double>::infinity()});
    size.width = std::min(size.width, maxWidth);
    box_ = kit::create<View>();
    box_->setBackgroundColor(Color::colorWithWhite(0, 0.75));
    box_->layer.cornerRadius = 5;
    box_->userInteractionEnabled = false;
    label_->setFrame({kPaddingX, kPaddingY, size.width, size.height});
    box_->addSubview(label_);
    // Centred in what the keyboard leaves of the screen.
    double freeHeight = screen.height();
    if (Keyboard::shared().isVisible()) {
        freeHeight = std::clamp(Keyboard::shared().frame().y(), 0.0, screen.height());
    }
    double width = size.width + 2 * kPaddingX;
    double height = size.height + 2 * kPaddingY;
    const double y = (freeHeight - height) / 2;
    box_->setFrame({(screen.width() - width) / 2, y, width, height});
    window_->addSubview(box_);
    window_->setHidden(false);
    // After Application::reset the window may be off the list while not hidden.
    auto windows = Application::shared().windows();
    if (std::find(windows.begin(), windows.end(), window_) == windows.end()) {
        Application::shared().addWindow(window_);
    }
    auto box = box_;
    View::performWithoutAnimation([&] { box->setAlpha(0); });
    View::animate(appearDuration, [&] { box->setAlpha(1); });
    if (framesReported_) {
        // Its time starts with the first frame that shows it, or after the longest wait for one.
        awaitingFrame_ = true;
        schedule(kLongestFrameWait, &ToastCenter::startShowing);
    } else {
        schedule(displayDuration, &ToastCenter::fadeOut);
    }
}

void ToastCenter::setFramesReported(bool reported) {
    framesReported_ = reported;
    if (!reported && awaitingFrame_) {
        startShowing(generation_);
    }
}

void ToastCenter::frameShown() {
    frameShown(Clock::current().monotonic());
}

void ToastCenter::frameShown(double drawnAt) {
    // A frame drawn while the box still fades in shows it faint: on a busy machine the next frame
    // may come a good part of a second later, so its time starts with a frame that shows it whole.
    if (awaitingFrame_ && current_ && drawnAt - shownAt_ >= appearDuration) {
        startShowing(generation_);
    }
}

void ToastCenter::startShowing(unsigned long generation) {
    if (generation != generation_ || !awaitingFrame_) {
        return;
    }
    awaitingFrame_ = false;
    // The step that waited for the frame is dropped with the generation.
    ++generation_;
    shownAt_ = Clock::current().monotonic();
    schedule(displayDuration, &ToastCenter::fadeOut);
}

void ToastCenter::fadeOut(unsigned long generation) {
    if (generation != generation_ || !box_) {
        return;
    }
    auto box = box_;
    View::animate(fadeDuration, [&] { box->setAlpha(0); });
    schedule(fadeDuration, &ToastCenter::finish);
}

void ToastCenter::finish(unsigned long generation) {
    if (generation != generation_) {
        return;
    }
    if (box_) {
        box_->removeFromSuperview();
    }
    box_.reset();
    label_.reset();
    current_.reset();
    showNext();
}

} // namespace kit
