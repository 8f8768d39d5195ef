#pragma once
// PellakUitlCommon: the app's small static helpers (class operations only): rounding and bordering
// views, moving and sizing views, labels and buttons, loading a picture from an address into an
// image view with a tap to retry after a failure, phone-number checks, weekday names, dates as
// text and back, the new-message sound and vibration, lookups in key/value lists, and dialling.
//
// No view, label or image view (null) is ignored. Everything runs on the main thread.

#include "kit/foundation/Date.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

class UITapGestureRecognizerMy;

class PellakUitlCommon {
public:
    PellakUitlCommon() = delete;

    // The name of the retry action on a failed picture.
    static constexpr const char* kReloadAction = "reloadUrl:";
    // The message sound (a file of the bundle's sounds folder) and the vibration.
    static constexpr const char* kMessageSoundName = "sms-received1";
    static constexpr const char* kMessageSoundType = "wav";
    static constexpr const char* kMessageSoundFolder = "sounds";
    // The user default that is set while the message sound plays (the network watch clears it at
    // launch).
    static constexpr const char* kPlayAudioMy = "PlayAudioMy";
    static constexpr const char* kEmptyPhoneMessage = "手机号码不能为空！";
    static constexpr const char* kWrongPhoneMessage = "请输入正确的手机号码！";
    static constexpr const char* kPhonePattern = "^((13[0-9])|(147)|(15[^4,\\D])|(18[0,0-9]))\\d{8}$";

    // ---- Views and frames ------------------------------------------------------------------

    // Clips to the rounded bounds with a 0.1-point opaque white border.
    static void setFlat(const std::shared_ptr<kit::View>& view, double radius);
    static void setFlat(const std::shared_ptr<kit::View>& view, double radius, const kit::Color& color,
                        double borderWith);
    // Clips, corner radius 1, a 0.5-point border of grey 210/255.
    static void setGrayLine(const std::shared_ptr<kit::View>& view);
    // A round picture: corner radius half the width now, clipped, aspect fill, a white shadow
    // (offset (10, 10), opacity 0.5, radius 0), no border, white background.
    static void setLayImageView(const std::shared_ptr<kit::ImageView>& imageView);
    // One side of the frame replaced, the rest kept.
    static void setViewXLoaction(const std::shared_ptr<kit::View>& view, double x);
    static void setViewYLoaction(const std::shared_ptr<kit::View>& view, double y);
    static void setViewWLoaction(const std::shared_ptr<kit::View>& view, double W);
    static void setViewHLoaction(const std::shared_ptr<kit::View>& view, double h);
    // The following view's y becomes the view's bottom plus the gap.
    static void setYLoaction(const std::shared_ptr<kit::View>& view,
                             const std::shared_ptr<kit::View>& viewAfter, double y);
    // The label as wide as its text needs at its height; a non-zero maximum not above that width
    // is used instead. With isAutoLine the frame stays.
    static void setWidth(const std::shared_ptr<kit::Label>& label, double maxWidth, bool isAutoLine);
    // The label as high as its text needs at its width; a non-zero maximum not above that height
    // is used instead.
    static void setHeight(const std::shared_ptr<kit::Label>& label, double maxHeight);
    // The button as wide as its title needs (as setWidth), then placed in the area that starts at
    // viewX and is maxWidth wide by contentType: "right" ends it at the area's right edge (when
    // the title fits there), "content" centres it, "left" starts it at viewX; any other word
    // leaves x. With isAutoLine the frame stays.
    static void setButtonWidth(const std::shared_ptr<kit::Button>& button, double maxWidth, bool isAutoLine,
                               const std::string& contentType, double viewX);
    // The view's rectangle on the screen: the frames' origins added up (less the offsets of
    // scroll views on the way) until a view exactly 320 wide and as tall as the screen; the walk
    // also stops where the views end. (0, 0, 230, 0) for no view.
    static kit::Rect relativeFrameForScreenWithView(const std::shared_ptr<kit::View>& view);
    // A small horizontal shake (half a point each way, 0.07 s a swing, repeatCount times after
    // delayTime), then back to rest in 0.05 s.
    static void shakeView(const std::shared_ptr<kit::View>& view, float repeatCount, float delayTime);

    // ---- Pictures --------------------------------------------------------------------------

    // Loads the picture at the address into the image view. An empty address (nothing, a JSON
    // null, blanks) shows the default picture and loads nothing. Otherwise the address is escaped
    // (nilURL), the view clips and fits the placeholder while loading; on success the picture
    // fills the view (aspect fill) and the retry recognizer, if any, goes; on failure the error
    // picture is stretched over the view, the view takes touches, and a tap recognizer with the
    // action reloadUrl: is attached when the view has no recognizer yet (one already attached by
    // this helper is pointed at this address instead), so that a tap loads the picture again.
    // The retry recognizer holds its address and pictures.
    static void setImageView(const std::shared_ptr<kit::ImageView>& imageView, const kit::Value& url,
                             const kit::ImagePtr& defultImage, const kit::ImagePtr& placeholderImage,
                             const kit::ImagePtr& errorImage);
    // The retry of a failed picture: its address (already escaped) loads again into its image
    // view, the placeholder centred meanwhile; a failure shows the error picture again (still one
    // retry recognizer), a success removes the retry recognizer.
    static void reloadUrl(UITapGestureRecognizerMy& recognizer);
    // Content mode centre, no touches, the picture.
    static void setImageView(const std::shared_ptr<kit::ImageView>& imageView, const kit::ImagePtr& image);
    // A picture of exactly size (scale 1) with the picture fitted inside it, centred, the rest
    // clear. Nothing for no picture or a size that is not positive.
    static kit::ImagePtr updateSizeImage(const kit::ImagePtr& image, kit::Size size);

    // ---- Texts, numbers and dates ----------------------------------------------------------

    // The elements' descriptions joined by ","; nothing for an empty list.
    static std::optional<std::string> spalider(const kit::Array& list);
    static std::optional<std::string> spalider(const std::vector<std::string>& list);
    // True when nothing is left once decimal digits are taken off both ends (digits only, or
    // empty, or absent).
    static bool trimming(const std::optional<std::string>& text);
    // True for a text matching kPhonePattern; otherwise a toast (kEmptyPhoneMessage for an empty
    // text, else kWrongPhoneMessage) and false.
    static bool isPhoneNumber(const std::optional<std::string>& text);
    // The address with the characters that may not stand in one percent-escaped as UTF-8 ("%"
    // itself included); nothing for nothing.
    static std::optional<std::string> nilURL(const std::optional<std::string>& url);
    // True when one of the parts of the list split at "," is exactly the key.
    static bool isPublic(const std::optional<std::string>& list, const std::optional<std::string>& key);
    // The zone of every date the app shows or counts from: the school's and its servers'
    // (Asia/Shanghai), whatever zone the device is set to. The app makes it the default zone at
    // start, so formatters and calendars without a zone of their own follow it.
    static kit::TimeZone appTimeZone();
    // The date written with the pattern (default time zone).
    static std::string dateFormatter(const std::string& pattern, kit::Date date);
    // The date the whole text stands for with the pattern; nothing when it does not read.
    static std::optional<kit::Date> createByString(const std::optional<std::string>& text,
                                                   const std::string& activityDateFormateLib);
    // The weekday in the app's zone: "天", "一" ... "六", or with isLow "7", "1" ... "6".
    static std::string weekdayStringFromDate(kit::Date date, bool isLow);
    // Whole seconds from start to end: the end cut to whole seconds, the start subtracted, cut
    // toward zero. 0 for dates that are not finite.
    static std::int64_t showTime(kit::Date startTime, kit::Date endTime);
    // A cache's size as the clear-cache rows write it, in units of 1,000: "%.2fM" from a
    // million bytes, else "%.2fK" (2,500,000 bytes: "2.50M"; 500,000: "500.00K").
    static std::string cacheSizeText(std::uintmax_t bytes);

    // ---- Lists -----------------------------------------------------------------------------

    // The first key (in the dictionary's order) whose value is the text.
    static std::optional<std::string> getKeyForDic(const kit::Dictionary& dictionary,
                                                   const std::string& value);
    // In a list of dictionaries with the texts "key" and "value": the "key" of the first entry
    // whose "value" is the text, and the "value" of the first whose "key" is the text. Entries
    // that are not dictionaries, and values that are not texts, never match.
    static std::optional<std::string> getKeyForDic2(const kit::Array& list, const std::string& value);
    static std::optional<std::string> getValueForDic(const kit::Array& list, const std::string& key);
    // Finds the first text beginning with the prefix and removes every element equal to it; the
    // list is unchanged when none begins with it (or when it cannot be changed).
    static void removeData(kit::Array& list, const std::string& romveString);
    static void removeData(std::vector<std::string>& list, const std::string& romveString);

    // ---- Device ----------------------------------------------------------------------------

    // Opens "tel://<number>" for a number made only of digits, "+" and "-"; anything else
    // (nothing, empty, other characters) opens nothing.
    static void callPhone(const std::optional<std::string>& number);
    // The new-message sound and vibration, one at a time: while the user default kPlayAudioMy
    // is set nothing happens. Otherwise it is set, the sound plays when playSound is set and the
    // phone vibrates when vibrate is set; with both, the flag stays set until the sound has
    // finished, with either missing it is cleared at once. When no sound can be made at all the
    // flag is not left set.
    static void playSound2(bool playSound, bool vibrate);
};

} // namespace pellak
