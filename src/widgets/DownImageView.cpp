/*
 * Loads remote pictures into image views and buttons and shows progress while the bytes arrive.
 * Both downImage() methods follow one path: put up a placeholder and a loading bar, start the
 * shared loader, let fillProgress pass its reports to growFill, then show either the picture or
 * the failed image with a tap that calls downImage() again. The url, singleTap and the bar added
 * for that load are the state these steps share. Button backgrounds go through WebCache instead,
 * and PicShowView builds its thumbnail on that route.
 */
#include "widgets/DownImageView.h"

#include "widgets/ImageView+WebCache.h"

#include "CoreLib/Color+XTExtention.h"
#include "CoreLib/Image+Gauss.h"
#include "CoreLib/String+Formatter.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "net/NetworkObject.h"

#include <algorithm>

namespace pellak {

namespace {

// addLoadingBar attaches a value under this key and loadingBarCount looks for it, so both must
// keep using the same one.
constexpr const char* kLoadingBarKey = "pellak.downImage.bar";

kit::Color downLoadGrey() {
    return kit::Color(234.0 / 255, 234.0 / 255, 234.0 / 255, 1);
}

// Handles to one load's bar: the load's completion removes bar, progress reports widen fill, and
// maxFill is the width in points that fill has at 100 percent.
struct LoadingBar {
    std::shared_ptr<kit::View> bar;
    std::shared_ptr<kit::View> fill;
    double maxFill = 0;
};

// The thin bar near the bottom of a picture of width w and height h: a white bar, a grey track in
// it and a white fill that grows with the bytes received.
LoadingBar addLoadingBar(kit::View& host, double w, double h) {
    LoadingBar made;
    // Each corner radius here is half its view's height, which gives round ends. The bar is 14
    // high and centred at h - 14, so it spans h - 21 to h - 7.
    made.bar = kit::create<kit::View>(kit::Rect(0, 0, w, 14));
    made.bar->setCenter({w / 2, h - 14});
    made.bar->setBackgroundColor(kit::Color(1, 1, 1, 0.8));
    made.bar->layer.cornerRadius = 7;
    made.bar->setClipsToBounds(true);
    made.bar->tag = 0;
    made.bar->attach(kLoadingBarKey, kit::Value(true));
    auto track = kit::create<kit::View>(kit::Rect(0, 0, w - 2, 12));
    track->setCenter({w / 2, 7});
    track->setBackgroundColor(downLoadGrey());
    track->layer.cornerRadius = 6;
    track->setClipsToBounds(true);
    made.fill = kit::create<kit::View>(kit::Rect(1, 1, 10, 10));
    made.fill->setBackgroundColor(kit::Color(1, 1, 1, 0.8));
    made.fill->layer.cornerRadius = 5;
    made.fill->setClipsToBounds(true);
    track->addSubview(made.fill);
    made.bar->addSubview(track);
    host.addSubview(made.bar);
    // With w = 300 the track is 298 wide and the fill starts at x = 1, so a full width of 296 ends
    // at 297 and leaves one point free on either side.
    made.maxFill = w - 4;
    return made;
}

// Binds the fill weakly, so the progress callback itself does not keep the view alive. maxFill is
// copied in because the handler outlives the LoadingBar it came from.
kit::ImageLoader::Progress fillProgress(const std::shared_ptr<kit::View>& fill, double maxFill) {
    return kit::weakly(fill, [maxFill](kit::View& target, std::int64_t received, std::int64_t expected) {
        DownImageView::growFill(target, received, expected, maxFill);
    });
}

// A template because the two picture classes share no base that declares downImage(). The view
// stores the recognizer in singleTap, so a strong capture of the view would make a cycle that is
// never released.
template <class V> std::shared_ptr<kit::TapGestureRecognizer> retryTap(const std::shared_ptr<V>& view) {
    return kit::create<kit::TapGestureRecognizer>(
        kit::weakly(view, [](V& target, kit::GestureRecognizer&) { target.downImage(); }));
}

} // namespace

// ---- DownImageView -------------------------------------------------------------------------------

std::string DownImageView::nilURL(const std::string& address) {
    return kit::text::addingPercentEscapes(address);
}

void DownImageView::growFill(kit::View& fill, std::int64_t received, std::int64_t expected, double widest) {
    if (expected <= 0) {
        return;
    }
    // Both counts become double before the division, since integer division would give 0 until the
    // last byte. 50 of 200 with widest 296 gives 74; 5 of 200 gives 7.4, less than the fill's
    // initial 10, so the frame stays.
    const double width = static_cast<double>(received) / static_cast<double>(expected) * widest;
    auto frame = fill.frame();
    if (frame.size.width < width) {
        frame.size.width = width;
        fill.setFrame(frame);
    }
}

// Recognises bars by the attached value, not by tag (which is 0 on a bar) or by type, so other
// subviews are not counted.
std::size_t DownImageView::loadingBarCount() const {
    return static_cast<std::size_t>(std::count_if(subviews().begin(), subviews().end(), [](const auto& sub) {
        return sub->attached(kLoadingBarKey).boolValue();
    }));
}

// Starts one load and returns; the rest happens in the loader's callbacks. The bar is placed from
// the bounds read here, so the view needs its size before the call.
void DownImageView::downImage() {
    const kit::Value given = url ? kit::Value(*url) : kit::Value();
    // An unset url and an empty one both end here: the placeholder is shown, no bar is added, and
    // the tap, content mode and background stay as they were.
    if (Formatter::isNullOrEmpty(given)) {
        setImage(kit::Image::named(kPlaceholderImage));
        return;
    }
    const std::string address = nilURL(*url);
    const double w = bounds().width();
    const double h = bounds().height();
    setClipsToBounds(true);
    // Takes the retry tap off while loading, so that a tap cannot start a second load beside this
    // one. With errorReloadImage set the failure branch makes no tap, and whatever singleTap holds
    // stays attached.
    if (singleTap && !errorReloadImage) {
        removeGestureRecognizer(singleTap);
    }
    contentMode = kit::ContentMode::Center;
    setImage(kit::Image::named(kPlaceholderImage));
    setBackgroundColor(downLoadGrey());

    const auto bar = addLoadingBar(*this, w, h);
    kit::ImageLoader::shared().load(
        address, {.retryFailed = true}, fillProgress(bar.fill, bar.maxFill),
        kit::weaklyAfter([bar] { bar.bar->removeFromSuperview(); }, sharedAs<DownImageView>(),
                         [](const std::shared_ptr<DownImageView>& self, const kit::ImagePtr& image,
                            const std::optional<kit::Error>&, kit::ImageCacheType, const std::string&) {
                             if (image) {
                                 // Filling while keeping proportions can overflow the view; the
                                 // clipping switched on before the load cuts that off.
                                 self->contentMode = kit::ContentMode::ScaleAspectFill;
                                 self->setImage(image);
                                 if (self->singleTap && !self->errorReloadImage) {
                                     self->removeGestureRecognizer(self->singleTap);
                                 }
                                 return;
                             }
                             if (self->errorReloadImage) {
                                 return;
                             }
                             self->contentMode = kit::ContentMode::ScaleToFill;
                             // Takes away the loading grey, which would otherwise show through any
                             // transparent part of the failed image.
                             self->setBackgroundColor(kit::Color::clearColor());
                             self->setImage(kit::Image::named(kFailedImage));
                             // A new recognizer is made for this failure; the next downImage()
                             // finds it in singleTap and removes it before loading.
                             self->singleTap = retryTap(self);
                             self->addGestureRecognizer(self->singleTap);
                         }));
}

// ---- DownImageButtonView -------------------------------------------------------------------------

void DownImageButtonView::downImage() {
    // The address goes to the loader as it is; an empty one fails there.
    const std::string address = url.value_or("");
    const double w = bounds().width();
    const double h = bounds().height();
    if (singleTap) {
        removeGestureRecognizer(singleTap);
    }
    contentMode = kit::ContentMode::Center;
    setImage(kit::Image::named(kPlaceholderImage));
    setBackgroundColor(downLoadGrey());
    const auto bar = addLoadingBar(*this, w, h);
    kit::ImageLoader::shared().load(
        address, {.retryFailed = true}, fillProgress(bar.fill, bar.maxFill),
        kit::weaklyAfter([bar] { bar.bar->removeFromSuperview(); }, sharedAs<DownImageButtonView>(),
                         [](const std::shared_ptr<DownImageButtonView>& self, const kit::ImagePtr& image,
                            const std::optional<kit::Error>&, kit::ImageCacheType, const std::string&) {
                             if (image) {
                                 // The mode is set on the button and on its inner image view, so
                                 // the picture is stretched to fill rather than kept centred like
                                 // the placeholder.
                                 self->contentMode = kit::ContentMode::ScaleToFill;
                                 self->imageView()->contentMode = kit::ContentMode::ScaleToFill;
                                 self->setImage(image);
                                 if (self->singleTap) {
                                     self->removeGestureRecognizer(self->singleTap);
                                 }
                                 return;
                             }
                             self->contentMode = kit::ContentMode::ScaleAspectFill;
                             // Clipping is turned on in this branch because the aspect-fill mode
                             // may draw the failed image beyond the button's edges.
                             self->setClipsToBounds(true);
                             self->setBackgroundColor(kit::Color::clearColor());
                             self->setImage(kit::Image::named(DownImageView::kFailedImage));
                             self->singleTap = retryTap(self);
                             self->addGestureRecognizer(self->singleTap);
                         }));
}

// ---- ImageButton ---------------------------------------------------------------------------------

void ImageButton::setImageLinke(const std::string& address) {
    imageLinke_ = address;
    WebCache::setBackgroundImageWithURL(sharedAs<kit::Button>(), address, kit::ControlStateNormal,
                                        kit::Image::named(kLinkPlaceholder));
}

void ImageButton::setImageLinkeDefault(const std::string& address) {
    imageLinkeDefault_ = address;
    WebCache::setBackgroundImageWithURL(sharedAs<kit::Button>(), address, kit::ControlStateNormal,
                                        kit::Image::named(kDefaultLinkPlaceholder));
}

// ---- PicShowView ---------------------------------------------------------------------------------

std::shared_ptr<PicShowView> PicShowView::initWithFrame(const kit::Rect& frame, const std::string& imagrURL,
                                                        const std::string& size) {
    auto view = kit::create<PicShowView>(frame);
    const double w = frame.size.width;
    const double h = frame.size.height;
    view->imageButton = kit::create<ImageButton>(kit::ButtonType::Custom);
    view->imageButton->setBackgroundColor(
        XTExtention::colorWithString(kit::Value(kThumbnailColor)).value_or(kit::Color::clearColor()));
    // The format appends its own query starting with "?", so imagrURL is expected to come without
    // one.
    view->imageButton->setImageLinkeDefault(kit::format(kThumbnailFormat, imagrURL));
    view->imageButton->setFrame({0, 0, w, w});
    // The view owns the button and the button owns this handler, so the handler refers back to the
    // view weakly to avoid a cycle.
    view->imageButton->addTarget(
        kit::ControlEventTouchUpInside, kit::weakly(view, [](PicShowView& self, kit::Control& control) {
            self.clcikButton(std::dynamic_pointer_cast<kit::Button>(control.sharedAs<kit::View>()));
        }));
    view->addSubview(view->imageButton);
    // The connection is checked once, while building; a later change of network neither adds nor
    // removes the label.
    if (NetworkObject::isWWANConnect()) {
        auto label = kit::create<kit::Label>(kit::Rect(0, w, w, h - w));
        label->setText(size);
        label->setTextColor(
            XTExtention::colorWithString(kit::Value(kSizeColor)).value_or(kit::Color::grayColor()));
        label->setFont(kit::Font::systemFont(8));
        label->setTextAlignment(kit::TextAlignment::Right);
        view->addSubview(label);
    }
    return view;
}

// The button argument is ignored: index tells the delegate which picture was tapped, so the owner
// must set it. Without a living delegate the tap does nothing.
void PicShowView::clcikButton(const std::shared_ptr<kit::Button>&) {
    if (auto target = delegate.lock()) {
        target->checkBigPic(index);
    }
}

// ---- GaussImageView ------------------------------------------------------------------------------

void GaussImageView::setImage(kit::ImagePtr image) {
    kit::ImageView::setImage(image ? Gauss::Gauss(image) : nullptr);
}

} // namespace pellak
