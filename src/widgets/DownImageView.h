#pragma once
// Views that show pictures living on the server.
//  - DownImageView: an image view that downloads its address with a thin loading bar over a grey
//    placeholder; a failed download shows a not-loaded picture that loads again on a tap (unless
//    errorReloadImage is set, which keeps the grey placeholder and offers no retry). The address
//    stays as given; it is escaped anew for each load, so a retry never escapes it twice.
//  - DownImageButtonView: the same on a button.
//  - PicShowView: a square thumbnail asking the cloud store for a 160 x 160 cut, with the
//    picture's size under it on a cellular connection; taps go to the delegate with the index.
//  - ImageButton: a button whose background picture comes from an address, with a placeholder.
//  - GaussImageView: an image view that shows every image it is given blurred.
// Pictures come through the kit's image loader (memory and disk cache). Main thread only.

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class TapGestureRecognizer;
}

namespace pellak {

class DownImageView : public kit::ImageView {
public:
    static constexpr const char* kPlaceholderImage = "ic_default_retangle";
    static constexpr const char* kFailedImage = "img_loading_none";
    using kit::ImageView::ImageView;

    std::int64_t index = 0;
    std::optional<std::string> url;
    std::shared_ptr<kit::TapGestureRecognizer> singleTap;
    bool errorReloadImage = false;

    void downImage();
    // The address with every character not allowed in an address percent-escaped as UTF-8.
    static std::string nilURL(const std::string& address);

    // The loading bars on the view now (one per running download).
    std::size_t loadingBarCount() const;
    // A progress report on a loading bar's fill: it grows to received / expected of its widest
    // (never shrinks); reports without a positive expected size change nothing.
    static void growFill(kit::View& fill, std::int64_t received, std::int64_t expected, double widest);
};

class DownImageButtonView : public kit::Button {
public:
    static constexpr const char* kPlaceholderImage = "image_load_defalut";
    using kit::Button::Button;

    std::optional<std::string> url;
    std::shared_ptr<kit::TapGestureRecognizer> singleTap;

    void downImage();
};

class ImageButton : public kit::Button {
public:
    static constexpr const char* kLinkPlaceholder = "user_head_defalut";
    static constexpr const char* kDefaultLinkPlaceholder = "ic_default_quadrate";
    using kit::Button::Button;

    const std::optional<std::string>& imageLinke() const { return imageLinke_; }
    void setImageLinke(const std::string& address);
    const std::optional<std::string>& imageLinkeDefault() const { return imageLinkeDefault_; }
    void setImageLinkeDefault(const std::string& address);
    std::optional<std::string> strID;

private:
    std::optional<std::string> imageLinke_;
    std::optional<std::string> imageLinkeDefault_;
};

class PicShowViewDelegate {
public:
    virtual ~PicShowViewDelegate() = default;
    virtual void checkBigPic(std::int32_t) {}
};

class PicShowView : public kit::View {
public:
    static constexpr const char* kThumbnailFormat = "%@?imageView2/1/w/160/h/160/q/50";
    static constexpr const char* kThumbnailColor = "#e4efeb";
    static constexpr const char* kSizeColor = "#CFD2DF";

    static std::shared_ptr<PicShowView> initWithFrame(const kit::Rect& frame, const std::string& imagrURL,
                                                      const std::string& size);
    using kit::View::View;

    std::int32_t index = 0;
    std::shared_ptr<ImageButton> imageButton;
    std::weak_ptr<PicShowViewDelegate> delegate;

    void clcikButton(const std::shared_ptr<kit::Button>& button);
};

class GaussImageView : public kit::ImageView {
public:
    using kit::ImageView::ImageView;
    void setImage(kit::ImagePtr image) override;
};

} // namespace pellak
