/*
 * Gathers helpers for views, pictures, texts, dates, lists and device calls. The picture helpers
 * form a cycle: setImageView escapes the address and hands it to load, a failure leaves the error
 * picture with a retry recognizer, and a tap on it goes through reloadUrl back into load. The
 * recognizer carries the address and the pictures for that next round. Helpers that change a frame
 * read it, alter the copy and write it back, and they ignore an absent view. Sound calls share a
 * user-defaults flag that is read before anything is played.
 */
#include "util/PellakUitlCommon.h"

#include "CoreLib/String+Formatter.h"
#include "CoreLib/String+XTSize.h"
#include "util/ImageLoading.h"
#include "util/UITapGestureRecognizerMy.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Calendar.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Regex.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Canvas.h"
#include "kit/services/SystemSound.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pellak {

namespace {

// Keys of the pictures a retry recognizer holds (its own fields only point at them).
constexpr const char* kRetryPlaceholderKey = "pellak.retry.placeholderImage";
constexpr const char* kRetryErrorKey = "pellak.retry.errorImage";

// The distance is in points to each side of the resting place. The two times are in seconds: one
// way of the swing, and the final move back to rest.
constexpr double kShakeDistance = 0.5;
constexpr double kShakeSwing = 0.07;
constexpr double kShakeSettle = 0.05;

// The change works on a copy, and one setFrame call then applies it as a whole. A null view is
// skipped here, so the one-line setters below need no check of their own.
void setFrame(const std::shared_ptr<kit::View>& view, const std::function<void(kit::Rect&)>& change) {
    if (!view) {
        return;
    }
    kit::Rect frame = view->frame();
    change(frame);
    view->setFrame(frame);
}

// The measured side, or the maximum when one is given and not above it.
double limited(double measured, double maximum) {
    // With a maximum of 100, a measured 120 gives 100 and a measured 80 stays 80. A maximum of 0
    // means no limit, so 120 stays 120.
    return maximum != 0 && maximum <= measured ? maximum : measured;
}

// Both tests are needed: the type shows that the retry fields exist, and the action name tells
// this helper's recognizers from others of the same type. The functions below rely on it to leave
// other recognizers alone.
bool isRetryRecognizer(const kit::GestureRecognizer& recognizer) {
    return dynamic_cast<const UITapGestureRecognizerMy*>(&recognizer) != nullptr &&
           recognizer.hasTarget(PellakUitlCommon::kReloadAction);
}

std::shared_ptr<UITapGestureRecognizerMy> retryRecognizer(const kit::ImageView& view) {
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (recognizer && isRetryRecognizer(*recognizer)) {
            // isRetryRecognizer has already confirmed the type with a dynamic_cast, so a static
            // cast is enough.
            return std::static_pointer_cast<UITapGestureRecognizerMy>(recognizer);
        }
    }
    return nullptr;
}

void removeRetryRecognizers(kit::ImageView& view) {
    // The list is copied first, because removing a recognizer changes the view's list while the
    // loop is still walking it.
    const auto recognizers = view.gestureRecognizers();
    for (const auto& recognizer : recognizers) {
        if (recognizer && isRetryRecognizer(*recognizer)) {
            view.removeGestureRecognizer(recognizer);
        }
    }
}

void fillRetry(UITapGestureRecognizerMy& recognizer, const std::shared_ptr<kit::ImageView>& view,
               const std::string& url, const kit::ImagePtr& placeholder, const kit::ImagePtr& error) {
    // New and reused recognizers both pass through here, so each field is overwritten and nothing
    // of an earlier address remains. The attached values keep the pictures alive until the tap;
    // the fields alone could find them gone when reloadUrl locks them.
    recognizer.url = url;
    recognizer.imageView = view;
    recognizer.placeholderImage = placeholder;
    recognizer.errorImage = error;
    recognizer.attach(kRetryPlaceholderKey, kit::Value(placeholder));
    recognizer.attach(kRetryErrorKey, kit::Value(error));
}

// A failed picture: the error picture over the whole view, and one retry for this address. A
// view that already carries a recognizer of its own gets none; one this helper attached earlier
// (for an earlier address of a reused view) is pointed at this address.
void showFailure(const std::shared_ptr<kit::ImageView>& view, const std::string& url,
                 const kit::ImagePtr& placeholder, const kit::ImagePtr& error) {
    view->contentMode = kit::ContentMode::ScaleToFill;
    // An image view that takes no touches would not pass a tap on to the retry recognizer.
    view->userInteractionEnabled = true;
    view->setImage(error);
    if (auto existing = retryRecognizer(*view)) {
        fillRetry(*existing, view, url, placeholder, error);
        return;
    }
    if (!view->gestureRecognizers().empty()) {
        return;
    }
    // The action receives the general recognizer type, so the cast brings back the fields that
    // fillRetry sets. The action name passed as the second argument is what isRetryRecognizer
    // looks for later.
    auto recognizer = kit::create<UITapGestureRecognizerMy>(
        [](kit::GestureRecognizer& sender) {
            if (auto* retry = dynamic_cast<UITapGestureRecognizerMy*>(&sender)) {
                PellakUitlCommon::reloadUrl(*retry);
            }
        },
        PellakUitlCommon::kReloadAction);
    fillRetry(*recognizer, view, url, placeholder, error);
    view->addGestureRecognizer(recognizer);
}

// Loads an escaped address into the view; success and failure as the picture helpers want them.
void load(const std::shared_ptr<kit::ImageView>& view, const std::string& url,
          const kit::ImagePtr& placeholder, const kit::ImagePtr& error) {
    // Address and pictures are captured by value, since a download answers after this function has
    // returned and the caller's references may be gone by then.
    ImageLoading::setImageWithURL(
        view, url, placeholder,
        kit::weakly(view,
                    [url, placeholder, error](const std::shared_ptr<kit::ImageView>& target,
                                              const kit::ImagePtr& image, const std::optional<kit::Error>&) {
                        if (image) {
                            // Once the picture is there, a tap must no longer start the load
                            // again. The fill mode then replaces the fit or centre mode that
                            // setImageView or reloadUrl chose for the wait.
                            removeRetryRecognizers(*target);
                            target->contentMode = kit::ContentMode::ScaleAspectFill;
                        } else {
                            showFailure(target, url, placeholder, error);
                        }
                    }));
}

} // namespace

// ---- Views and frames ------------------------------------------------------------------------

void PellakUitlCommon::setFlat(const std::shared_ptr<kit::View>& view, double radius) {
    setFlat(view, radius, kit::Color(1, 1, 1, 1), 0.1);
}

void PellakUitlCommon::setFlat(const std::shared_ptr<kit::View>& view, double radius, const kit::Color& color,
                               double borderWith) {
    if (!view) {
        return;
    }
    // Masking makes the rounded corners cut the content too; without it a picture could keep its
    // square corners outside the rounded border.
    view->layer.masksToBounds = true;
    view->layer.cornerRadius = radius;
    view->layer.borderWidth = borderWith;
    view->layer.borderColor = color;
}

void PellakUitlCommon::setGrayLine(const std::shared_ptr<kit::View>& view) {
    setFlat(view, 1.0, kit::Color(210.0 / 255, 210.0 / 255, 210.0 / 255, 1), 0.5);
}

void PellakUitlCommon::setLayImageView(const std::shared_ptr<kit::ImageView>& imageView) {
    if (!imageView) {
        return;
    }
    auto& layer = imageView->layer;
    // Half the width makes a circle only of a square view: 60 by 60 gets a radius of 30. The
    // radius is computed once from the present bounds, so the view needs its final size first, and
    // a later resize needs another call.
    layer.cornerRadius = imageView->bounds().width() / 2;
    layer.masksToBounds = true;
    imageView->contentMode = kit::ContentMode::ScaleAspectFill;
    imageView->setClipsToBounds(true);
    layer.shadowColor = kit::Color::whiteColor();
    layer.shadowOffset = {10, 10};
    layer.shadowOpacity = 0.5;
    layer.shadowRadius = 0;
    layer.borderColor = kit::Color::whiteColor();
    layer.borderWidth = 0;
    imageView->setBackgroundColor(kit::Color::whiteColor());
}

void PellakUitlCommon::setViewXLoaction(const std::shared_ptr<kit::View>& view, double x) {
    setFrame(view, [x](kit::Rect& f) { f.origin.x = x; });
}

void PellakUitlCommon::setViewYLoaction(const std::shared_ptr<kit::View>& view, double y) {
    setFrame(view, [y](kit::Rect& f) { f.origin.y = y; });
}

void PellakUitlCommon::setViewWLoaction(const std::shared_ptr<kit::View>& view, double W) {
    setFrame(view, [W](kit::Rect& f) { f.size.width = W; });
}

void PellakUitlCommon::setViewHLoaction(const std::shared_ptr<kit::View>& view, double h) {
    setFrame(view, [h](kit::Rect& f) { f.size.height = h; });
}

void PellakUitlCommon::setYLoaction(const std::shared_ptr<kit::View>& view,
                                    const std::shared_ptr<kit::View>& viewAfter, double y) {
    if (!view) {
        return;
    }
    // Places viewAfter below view with a gap of y: a view at 10 with height 40 and a gap of 5
    // gives 55. Both frames are read as they stand, so the two views should share a superview, and
    // the upper one must be laid out first.
    const kit::Rect above = view->frame();
    setFrame(viewAfter, [&](kit::Rect& f) { f.origin.y = above.y() + above.height() + y; });
}

void PellakUitlCommon::setWidth(const std::shared_ptr<kit::Label>& label, double maxWidth, bool isAutoLine) {
    if (!label) {
        return;
    }
    kit::Rect frame = label->frame();
    // The text is measured at the label's present height, so the height has to be set before this
    // call. With isAutoLine the frame is written back unchanged.
    if (!isAutoLine) {
        const double measured =
            XTSize::sizeWithFontByHeight(label->text().value_or(std::string()), label->font(), frame.height())
                .width;
        frame.size.width = limited(measured, maxWidth);
    }
    label->setFrame(frame);
}

void PellakUitlCommon::setHeight(const std::shared_ptr<kit::Label>& label, double maxHeight) {
    if (!label) {
        return;
    }
    kit::Rect frame = label->frame();
    // The counterpart of setWidth: the width is given and the height is found. Set the width
    // first, since a narrower label breaks the text into more lines and comes out taller.
    const double measured =
        XTSize::sizeWithFontByWidth(label->text().value_or(std::string()), label->font(), frame.width())
            .height;
    frame.size.height = limited(measured, maxHeight);
    label->setFrame(frame);
}

void PellakUitlCommon::setButtonWidth(const std::shared_ptr<kit::Button>& button, double maxWidth,
                                      bool isAutoLine, const std::string& contentType, double viewX) {
    if (!button) {
        return;
    }
    kit::Rect frame = button->frame();
    if (!isAutoLine) {
        const auto& titleLabel = button->titleLabel();
        const std::string title = button->currentTitle().value_or(std::string());
        // A button without a title label has no font to ask, so the title is measured in the 15
        // point system font.
        const kit::Font font = titleLabel ? titleLabel->font() : kit::Font::systemFont(15);
        const double measured = XTSize::sizeWithFontByHeight(title, font, frame.height()).width;
        frame.size.width = limited(measured, maxWidth);
        // Placement works in a slot that starts at viewX and is maxWidth wide. With viewX 10,
        // maxWidth 100 and a title measuring 60, "content" gives x 30 and "left" gives 10. "right"
        // gives 50 if the button began left of that, and otherwise leaves it where it is. Another
        // contentType keeps x as it was.
        if (contentType == "right") {
            if (maxWidth + viewX - frame.x() > measured) {
                frame.origin.x = viewX + maxWidth - measured;
            }
        } else if (contentType == "content") {
            frame.origin.x = viewX + (maxWidth - measured) / 2;
        } else if (contentType == "left") {
            frame.origin.x = viewX;
        }
    }
    button->setFrame(frame);
}

kit::Rect PellakUitlCommon::relativeFrameForScreenWithView(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return {0, 0, 230, 0};
    }
    double screenHeight = kit::Screen::main().size().height;
    // Before system version 7 a full-screen view began below the 20 point status bar, so the
    // height to look for is smaller: 480 becomes 460.
    if (kit::Value(kit::Device::systemVersion()).floatValue() < 7) {
        screenHeight -= 20;
    }
    double x = 0;
    double y = 0;
    std::shared_ptr<kit::View> current = view;
    while (current) {
        const kit::Rect frame = current->frame();
        // The walk stops at a view that fills the screen, and that view's own origin is not added.
        // If there is none, it goes on until a view has no superview.
        if (frame.width() == 320 && frame.height() == screenHeight) {
            break;
        }
        x += frame.x();
        y += frame.y();
        current = current->superview();
        // Scrolling moves the children, so the offset is taken off as soon as the parent is
        // reached: a view at y 300, in a scroll view at y 64 scrolled by 100, comes to 300 - 100 +
        // 64 = 264. As this precedes the size test of the next round, a scroll view that fills the
        // screen still has its offset counted.
        if (auto scroll = std::dynamic_pointer_cast<kit::ScrollView>(current)) {
            x -= scroll->contentOffset().x;
            y -= scroll->contentOffset().y;
        }
    }
    return {x, y, view->frame().width(), view->frame().height()};
}

void PellakUitlCommon::shakeView(const std::shared_ptr<kit::View>& view, float repeatCount, float delayTime) {
    if (!view) {
        return;
    }
    // A negative delay counts as 0, and a repeat count of 0 or less as one swing, so the times
    // computed below cannot turn negative.
    const double delay = std::max(0.0, static_cast<double>(delayTime));
    const double swings = repeatCount > 0 ? static_cast<double>(repeatCount) : 1.0;
    view->setTransform(kit::AffineTransform::translation(-kShakeDistance, 0));
    // The swing: to +0.5 and back, repeated; the model rests at +0.5 until the settle.
    kit::Animation swing;
    swing.keyPath = "transform";
    swing.from = kit::AffineTransform::translation(-kShakeDistance, 0);
    swing.to = kit::AffineTransform::translation(kShakeDistance, 0);
    // The start is a point on the monotonic clock, not a span, which is why the current time is
    // added to the delay.
    swing.beginTime = kit::Clock::current().monotonic() + delay;
    swing.duration = kShakeSwing;
    swing.repeatCount = swings;
    swing.autoreverses = true;
    view->layer.addAnimation(swing, "shake");
    view->setTransform(kit::AffineTransform::translation(kShakeDistance, 0));
    // One repeat goes there and back, hence twice the swing time. Three repeats without a delay
    // take 0.07 * 2 * 3 = 0.42 seconds; after that the settle takes away the offset the view's
    // transform still holds.
    kit::dispatch::after(delay + kShakeSwing * 2 * swings,
                         kit::weakly(view, [delay](const std::shared_ptr<kit::View>& shaken) {
                             kit::View::animate(kShakeSettle, delay,
                                                kit::AnimationOptionBeginFromCurrentState,
                                                [shaken] { shaken->setTransform(kit::AffineTransform()); });
                         }));
}

// ---- Pictures --------------------------------------------------------------------------------

void PellakUitlCommon::setImageView(const std::shared_ptr<kit::ImageView>& imageView, const kit::Value& url,
                                    const kit::ImagePtr& defultImage, const kit::ImagePtr& placeholderImage,
                                    const kit::ImagePtr& errorImage) {
    if (!imageView) {
        return;
    }
    if (Formatter::isNullOrEmpty(url)) {
        // A load for an earlier address may still be running, and without the cancel its picture
        // would later replace the default one.
        ImageLoading::cancel(imageView);
        imageView->setImage(defultImage);
        return;
    }
    // A value that is not a text is loaded by its description. The escaped form is what goes on to
    // load, and from there into the retry recognizer after a failure.
    const std::string escaped = *nilURL(url.isText() ? *url.text() : url.description());
    imageView->setClipsToBounds(true);
    imageView->contentMode = kit::ContentMode::ScaleAspectFit;
    load(imageView, escaped, placeholderImage, errorImage);
}

void PellakUitlCommon::reloadUrl(UITapGestureRecognizerMy& recognizer) {
    // The view owns its recognizer, so the link back is weak; a strong one would keep both alive.
    // If the view is gone or no address was set, the tap does nothing.
    auto imageView = recognizer.imageView.lock();
    if (!imageView || !recognizer.url) {
        return;
    }
    imageView->setClipsToBounds(true);
    imageView->contentMode = kit::ContentMode::Center;
    // The address was escaped when the first load failed: it is loaded as it stands.
    load(imageView, *recognizer.url, recognizer.placeholderImage.lock(), recognizer.errorImage.lock());
}

void PellakUitlCommon::setImageView(const std::shared_ptr<kit::ImageView>& imageView,
                                    const kit::ImagePtr& image) {
    if (!imageView) {
        return;
    }
    imageView->contentMode = kit::ContentMode::Center;
    // A retry recognizer from an earlier failure may still be attached, and with interaction off
    // it gets no taps. showFailure turns interaction on again.
    imageView->userInteractionEnabled = false;
    imageView->setImage(image);
}

kit::ImagePtr PellakUitlCommon::updateSizeImage(const kit::ImagePtr& image, kit::Size size) {
    const double W = size.width;
    const double H = size.height;
    // Written as !(W > 0), the test also turns away a NaN, which W <= 0 would let through.
    if (!image || !(W > 0) || !(H > 0) || W > kit::Image::maxDimension || H > kit::Image::maxDimension) {
        return nullptr;
    }
    const double w = image->size().width;
    const double h = image->size().height;
    kit::Rect rect;
    // Fits the whole picture into the target and centres it, leaving the spare area undrawn. For
    // 200 by 100 into 100 by 100, 1 > 2 is false, so the height becomes 100 * 100 / 200 = 50 and
    // the picture starts at y 25. A 100 by 200 picture takes the other branch and gets width 50 at
    // x 25.
    if (W / H > w / h) {
        const double width = H * w / h;
        rect = {(W - width) / 2, 0, width, H};
    } else {
        const double height = W * h / w;
        rect = {0, (H - height) / 2, W, height};
    }
    kit::Canvas canvas({W, H}, 1);
    canvas.drawImage(*image, rect);
    return canvas.makeImage();
}

// ---- Texts, numbers and dates ----------------------------------------------------------------

std::optional<std::string> PellakUitlCommon::spalider(const kit::Array& list) {
    // An empty list gives nothing instead of an empty text, so it can be told from a list that
    // holds one empty text.
    if (list.empty()) {
        return std::nullopt;
    }
    std::string joined;
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (i > 0) {
            joined += ",";
        }
        joined += list.at(i).description();
    }
    return joined;
}

std::optional<std::string> PellakUitlCommon::spalider(const std::vector<std::string>& list) {
    if (list.empty()) {
        return std::nullopt;
    }
    return kit::text::joined(list, ",");
}

bool PellakUitlCommon::trimming(const std::optional<std::string>& text) {
    if (!text) {
        return true;
    }
    // Digits are cut from both ends: "123" leaves nothing and gives true, while "1a2" leaves "a"
    // and gives false. An absent or empty text also gives true, so a caller that needs a number
    // must check for that itself.
    return kit::text::trim(*text, kit::CharacterSet::decimalDigits()).empty();
}

bool PellakUitlCommon::isPhoneNumber(const std::optional<std::string>& text) {
    // Each refusal shows its own toast, for an empty number or for a wrong one, so a caller need
    // not add a message and should not use this as a silent test.
    auto& toasts = kit::ToastCenter::defaultCenter();
    if (!text || text->empty()) {
        toasts.addToast(std::string(kEmptyPhoneMessage));
        return false;
    }
    static const kit::Regex pattern(kPhonePattern);
    if (pattern.matches(*text)) {
        return true;
    }
    toasts.addToast(std::string(kWrongPhoneMessage));
    return false;
}

std::optional<std::string> PellakUitlCommon::nilURL(const std::optional<std::string>& url) {
    if (!url) {
        return std::nullopt;
    }
    return kit::text::addingPercentEscapes(*url);
}

bool PellakUitlCommon::isPublic(const std::optional<std::string>& list,
                                const std::optional<std::string>& key) {
    if (!list || !key) {
        return false;
    }
    // Whole entries are compared: the key "1" is not found in "10,11", where a plain substring
    // search would report it. Spaces are kept, so "1, 2" does not hold "2".
    const auto parts = kit::text::componentsSeparatedBy(*list, ",");
    return std::find(parts.begin(), parts.end(), *key) != parts.end();
}

std::string PellakUitlCommon::dateFormatter(const std::string& pattern, kit::Date date) {
    kit::DateFormatter formatter(pattern);
    return formatter.stringFromDate(date);
}

std::optional<kit::Date> PellakUitlCommon::createByString(const std::optional<std::string>& text,
                                                          const std::string& activityDateFormateLib) {
    if (!text) {
        return std::nullopt;
    }
    kit::DateFormatter formatter(activityDateFormateLib);
    return formatter.dateFromString(*text);
}

kit::TimeZone PellakUitlCommon::appTimeZone() {
    // The lookup runs on the first call and its result is kept. UTC is the last resort, so the
    // caller gets a zone in every case.
    static const kit::TimeZone zone = [] {
        // The fixed offset stands in only where neither the zone files nor ICU know the name.
        for (const char* name : {"Asia/Shanghai", "GMT+08:00"}) {
            if (auto named = kit::TimeZone::named(name)) {
                return *named;
            }
        }
        return kit::TimeZone::utc();
    }();
    return zone;
}

std::string PellakUitlCommon::weekdayStringFromDate(kit::Date date, bool isLow) {
    static const char* const kNames[] = {"", "天", "一", "二", "三", "四", "五", "六"};
    static const char* const kDigits[] = {"", "7", "1", "2", "3", "4", "5", "6"};
    kit::Calendar calendar = kit::Calendar::current();
    // Without this the weekday would follow the device's own zone. Sunday 20:00 UTC is already
    // Monday 04:00 in Shanghai and has to give "一".
    calendar.setTimeZone(appTimeZone());
    const std::int64_t weekday = calendar.component(kit::CalendarUnit::Weekday, date);
    // The calendar counts from Sunday as 1, so Sunday gives "天" or "7" and Monday "一" or "1".
    // Entry 0 of both tables is a filler, and this check keeps the index inside them.
    if (weekday < 1 || weekday > 7) {
        return {};
    }
    return isLow ? kDigits[weekday] : kNames[weekday];
}

std::int64_t PellakUitlCommon::showTime(kit::Date startTime, kit::Date endTime) {
    const double end = endTime.timeIntervalSince1970();
    const double start = startTime.timeIntervalSince1970();
    // An infinite or NaN time has no whole number of seconds, and casting it to an integer would
    // be undefined.
    if (!std::isfinite(end) || !std::isfinite(start)) {
        return 0;
    }
    // The end drops its fraction before the subtraction while the start keeps its own: an end of
    // 10.9 and a start of 5.5 give trunc(10 - 5.5) = 4 seconds. An end before the start gives a
    // negative number.
    const double difference = std::trunc(std::trunc(end) - start);
    // Slightly below the largest 64-bit integer, about 9.223e18, so the cast below stays in range.
    constexpr double limit = 9.2e18;
    if (difference > limit || difference < -limit) {
        return 0;
    }
    return static_cast<std::int64_t>(difference);
}

std::string PellakUitlCommon::cacheSizeText(std::uintmax_t bytes) {
    const double kilobytes = static_cast<double>(bytes) / 1000.0;
    const double megabytes = kilobytes / 1000.0;
    // The units go in steps of 1000, not 1024: 1500000 bytes give "1.50M" and 1500 give "1.50K".
    // Just under a million, 999999 bytes show as "1000.00K".
    return megabytes >= 1 ? kit::format("%.2fM", megabytes) : kit::format("%.2fK", kilobytes);
}

// ---- Lists -----------------------------------------------------------------------------------

std::optional<std::string> PellakUitlCommon::getKeyForDic(const kit::Dictionary& dictionary,
                                                          const std::string& value) {
    // The first entry with this text wins, so the dictionary's own order decides between equal
    // values. Entries that are not texts are passed over.
    for (const auto& [key, entry] : dictionary) {
        if (const std::string* text = entry.text(); text && *text == value) {
            return key;
        }
    }
    return std::nullopt;
}

namespace {

// The text under "want" of the first dictionary whose text under "match" is the given text.
std::optional<std::string> lookup(const kit::Array& list, const char* match, const std::string& text,
                                  const char* want) {
    for (const auto& entry : list) {
        if (!entry.isDictionary()) {
            continue;
        }
        const kit::Value candidate = entry[match];
        if (const std::string* found = candidate.text(); found && *found == text) {
            // The first match ends the search even if it has no text under the wanted key; later
            // matches are not tried.
            return entry[want].optionalText();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> PellakUitlCommon::getKeyForDic2(const kit::Array& list, const std::string& value) {
    return lookup(list, "value", value, "key");
}

std::optional<std::string> PellakUitlCommon::getValueForDic(const kit::Array& list, const std::string& key) {
    return lookup(list, "key", key, "value");
}

void PellakUitlCommon::removeData(kit::Array& list, const std::string& romveString) {
    if (!list.isMutable()) {
        return;
    }
    for (const auto& element : list) {
        const std::string* text = element.text();
        if (text && kit::text::hasPrefix(*text, romveString)) {
            list.remove(kit::Value(*text));
            // The loop must end here, because the list it walks has just been changed.
            return;
        }
    }
}

void PellakUitlCommon::removeData(std::vector<std::string>& list, const std::string& romveString) {
    auto found = std::find_if(list.begin(), list.end(), [&](const std::string& text) {
        return kit::text::hasPrefix(text, romveString);
    });
    if (found == list.end()) {
        return;
    }
    // The text is copied because the erase moves the elements that found points into. Every entry
    // equal to the first match goes, but other entries with the prefix stay: "a1", "b", "a1", "a2"
    // with the prefix "a" leaves "b", "a2".
    const std::string target = *found;
    std::erase(list, target);
}

// ---- Device ----------------------------------------------------------------------------------

void PellakUitlCommon::callPhone(const std::optional<std::string>& number) {
    if (!number || number->empty()) {
        return;
    }
    // What a dialled number is written with: digits, the international prefix, separators,
    // pauses (, and ;) and the tone keys * and #. Anything else could make the address something
    // other than a call.
    constexpr std::string_view kDialable = "0123456789+-() ,;*#";
    if (number->find_first_not_of(kDialable) != std::string::npos) {
        return;
    }
    // Space and "#" are not address characters; the rest of the dialable set is.
    kit::Application::shared().openURL("tel://" + kit::text::addingURLComponentEscapes(*number, "+()*,;"));
}

void PellakUitlCommon::playSound2(bool playSound, bool vibrate) {
    auto& defaults = kit::UserDefaults::standard();
    // A flag that is already set ends the call with neither sound nor vibration.
    if (defaults.boolForKey(kPlayAudioMy)) {
        return;
    }
    defaults.setBool(true, kPlayAudioMy);

    // The sound of the last call that could make one stays in use when this one cannot.
    static std::optional<kit::SystemSoundID> sound;
    auto& sounds = kit::SystemSounds::shared();
    if (auto path =
            kit::Bundle::main().pathForResource(kMessageSoundName, kMessageSoundType, kMessageSoundFolder)) {
        if (auto made = sounds.createSystemSound(*path)) {
            sound = made;
        }
    }
    if (sound && !sounds.duration(*sound)) {
        sound.reset(); // the sound service forgot it
    }
    if (sound) {
        // When the sound ends, the completion takes itself off and clears the flag, so a later
        // call gets past the check at the top.
        sounds.addSystemSoundCompletion(*sound, [](kit::SystemSoundID finished) {
            kit::SystemSounds::shared().removeSystemSoundCompletion(finished);
            kit::UserDefaults::standard().setBool(false, kPlayAudioMy);
        });
    }

    if (playSound && sound) {
        sounds.playSystemSound(*sound);
    } else {
        // Not playing; or nothing to play, and then nothing would ever open the gate again.
        defaults.setBool(false, kPlayAudioMy);
    }
    if (vibrate) {
        sounds.playSystemSound(kit::SystemSoundIDVibrate);
    } else {
        defaults.setBool(false, kPlayAudioMy);
    }
}

} // namespace pellak
