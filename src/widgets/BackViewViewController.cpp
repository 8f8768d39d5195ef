/*
 * Shows one picture in a zooming scroll view and turns touches into zooming, closing or saving. A
 * picture may be set before or after the view loads: setImage keeps it, and viewDidLoad applies it
 * once the views exist. Double tap and long press are watched on the image view, the closing tap
 * on the root view. pressedLong_ and the double tap's state decide whether that closing tap may
 * begin.
 */
#include "widgets/BackViewViewController.h"

#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ToastCenter.h"

#include <algorithm>

namespace pellak {

void BackViewViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    initSubviews();
    // This has to follow initSubviews, because setImage only stores the picture while the scroll
    // view or image view is missing.
    setImage(image_);
}

void BackViewViewController::initSubviews() {
    auto root = view();
    scrollView = kit::create<kit::ScrollView>(root->bounds());
    scrollView->setDelegate(
        std::static_pointer_cast<kit::ScrollViewDelegate>(sharedAs<BackViewViewController>()));
    scrollView->minimumZoomScale = 1;
    scrollView->maximumZoomScale = kMaximumZoom;
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->setBackgroundColor(kit::Color::blackColor());
    root->addSubview(scrollView);

    imageView = kit::create<kit::ImageView>();
    // The double tap and long press recognizers hang on the image view, so it has to accept
    // touches.
    imageView->userInteractionEnabled = true;
    auto doubleTap = kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<BackViewViewController>(),
                    [](BackViewViewController& self, kit::GestureRecognizer& recognizer) {
                        if ((recognizer.state() == kit::GestureState::Ended ||
                             recognizer.state() == kit::GestureState::Cancelled)) {
                            self.handleDoubleTap(recognizer.locationInView(self.imageView));
                        }
                    }));
    doubleTap->numberOfTapsRequired = 2;
    imageView->addGestureRecognizer(doubleTap);
    doubleTap_ = doubleTap;
    auto longPress = kit::create<kit::LongPressGestureRecognizer>(
        kit::weakly(sharedAs<BackViewViewController>(),
                    [](BackViewViewController& self, kit::GestureRecognizer& recognizer) {
                        if (recognizer.state() == kit::GestureState::Began) {
                            self.pressedLong_ = true;
                            self.longPressToDo();
                        }
                    }));
    longPress->minimumPressDuration = 1;
    imageView->addGestureRecognizer(longPress);
    scrollView->addSubview(imageView);

    tappp = kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<BackViewViewController>(),
                    [](BackViewViewController& self, kit::GestureRecognizer&) { self.tapppAction(); }));
    // Without this wait the first tap of a double tap would already close the viewer.
    tappp->requireGestureRecognizerToFail(doubleTap);
    tappp->delegate =
        std::static_pointer_cast<kit::GestureRecognizerDelegate>(sharedAs<BackViewViewController>());
    // Attached to the root view, the tap also works on the black area around the picture.
    root->addGestureRecognizer(tappp);
}

// Fits and centres the picture. In 320 by 480 bounds, a 640 by 320 picture has ratio 0.5, below
// 1.5, so it takes the full width: 320 by 160 at y 160. A 200 by 400 one has ratio 2 and takes the
// full height: 240 by 480 at x 40. A 100 by 50 one meets neither condition and keeps its size. A
// null picture yields an empty frame.
void BackViewViewController::setImage(const kit::ImagePtr& image) {
    image_ = image;
    if (!imageView || !scrollView) {
        return;
    }
    imageView->setImage(image);
    const auto bounds = scrollView->bounds();
    const double bw = bounds.width();
    const double bh = bounds.height();
    double w = image ? image->size().width : 0;
    double h = image ? image->size().height : 0;
    if (w > 0 && h > 0 && (h > w || w > bw)) {
        const double ratio = h / w;
        if (ratio < bh / bw) {
            w = bw;
            h = ratio * bw;
        } else {
            w = bh / ratio;
            h = bh;
        }
    }
    imageView->setFrame({(bw - w) / 2, (bh - h) / 2, w, h});
}

// The second tap of a double tap that has just zoomed is no single tap, and neither is the finger
// lifted after a long press (it would close the viewer under the save button it brought).
bool BackViewViewController::gestureRecognizerShouldBegin(kit::GestureRecognizer& recognizer) {
    // Only the closing tap is restricted; the other recognizers asking here may begin.
    if (&recognizer != tappp.get()) {
        return true;
    }
    if (pressedLong_) {
        return false;
    }
    auto doubleTap = doubleTap_.lock();
    return !doubleTap || doubleTap->state() != kit::GestureState::Ended;
}

// Clears the long press mark when a touch starts, which is before gestureRecognizerShouldBegin is
// asked about the same touch. No touch is refused.
bool BackViewViewController::shouldReceiveTouch(kit::GestureRecognizer& recognizer, const kit::Touch&) {
    if (&recognizer == tappp.get()) {
        pressedLong_ = false; // a new touch
    }
    return true;
}

std::shared_ptr<kit::View> BackViewViewController::viewForZoomingInScrollView(kit::ScrollView&) {
    return imageView;
}

// Keeps the picture centred while it is smaller than the bounds. With bounds 320 wide, content 200
// wide puts the centre at 100 + 60 = 160, the middle of the screen; content 640 wide puts it at
// 320, the middle of the content, with nothing added.
void BackViewViewController::scrollViewDidZoom(kit::ScrollView& zoomed) {
    const auto bounds = zoomed.bounds();
    const auto content = zoomed.contentSize();
    imageView->setCenter({content.width / 2 + std::max(0.0, (bounds.width() - content.width) / 2),
                          content.height / 2 + std::max(0.0, (bounds.height() - content.height) / 2)});
}

// Toggles between the two ends: from the minimum scale it goes to the maximum, from any other
// scale back to the minimum. The point is in the image view's unzoomed coordinates, hence the
// multiplication by the target scale below.
void BackViewViewController::handleDoubleTap(kit::Point point) {
    const double target = scrollView->zoomScale() == scrollView->minimumZoomScale
                              ? scrollView->maximumZoomScale
                              : scrollView->minimumZoomScale;
    auto scroll = scrollView;
    // Read before the animation block runs, since setZoomScale changes the scale compared here.
    const bool zoomingIn = target > scroll->zoomScale();
    kit::View::animate(0.3, [scroll, target, point, zoomingIn] {
        scroll->setZoomScale(target);
        if (!zoomingIn) {
            return;
        }
        const auto bounds = scroll->bounds();
        const auto content = scroll->contentSize();
        const auto clamp = [](double value, double limit) { return std::max(0.0, std::min(value, limit)); };
        // Brings the tapped point to the middle as far as the edges allow. At scale 5 with bounds
        // 320 and content 1600 wide, x = 100 gives 500 - 160 = 340, while x = 20 gives -60 and is
        // clamped to 0. If the content is narrower than the bounds, the limit is negative and the
        // result is 0.
        scroll->setContentOffset(
            {clamp(point.x * target - bounds.width() / 2, content.width - bounds.width()),
             clamp(point.y * target - bounds.height() / 2, content.height - bounds.height())});
    });
}

void BackViewViewController::tapppAction() {
    dismissViewController(true);
}

void BackViewViewController::longPressToDo() {
    const auto size = view()->bounds().size;
    saveButton = kit::create<kit::Button>(kit::ButtonType::Custom,
                                          kit::Rect(size.width - 110, size.height * 0.5 + 40, 82, 30));
    saveButton->setTitle(std::string("保存到手机"));
    saveButton->titleLabel()->setFont(kit::Font::systemFont(13));
    saveButton->setBackgroundColor(kit::Color(0.0726, 0.1169, 0.1211, 0.73));
    saveButton->layer.cornerRadius = 15;
    saveButton->setClipsToBounds(true);
    saveButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<BackViewViewController>(),
                    [](BackViewViewController& self, kit::Control&) { self.saveAction(); }));
    // saveButtons_ works as a stack: each long press pushes its button, and saveAction takes the
    // newest off.
    saveButtons_.push_back(saveButton);
    view()->addSubview(saveButton);
}

void BackViewViewController::saveAction() {
    if (!image_) {
        return;
    }
    // The callback captures nothing of the controller, so the toast does not depend on the viewer
    // still being open.
    kit::PhotoLibrary::saveImage(image_, kAlbumName, [](const std::optional<kit::Error>& error) {
        kit::ToastCenter::defaultCenter().addToast(std::string(error ? kSaveFailedToast : kSavedToast));
    });
    // The button goes as soon as the save has been requested, not when its result arrives, so the
    // same button cannot start a second save. saveButton then follows the new top of the stack, or
    // null.
    if (!saveButtons_.empty()) {
        saveButtons_.back()->removeFromSuperview();
        saveButtons_.pop_back();
    }
    saveButton = saveButtons_.empty() ? nullptr : saveButtons_.back();
}

} // namespace pellak
