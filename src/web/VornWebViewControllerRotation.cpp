// The web page screen's rotation: a still picture of the visible part of the page covers the web
// view while it re-lays itself out at high layer speed, moves to its place in the new
// orientation, and then the zoom and the scroll position are put back so that the reader keeps
// the same part of the page in view.

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Canvas.h"
#include "kit/render/Renderer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "web/VornWebViewController.h"

#include <algorithm>

namespace pellak {

namespace {

// Below this an offset counts as at the top.
constexpr double kEpsilon = 1.0 / (1 << 23);
// Set on the scroll view's layer before the zooms a rotation makes; animationDidStop puts the
// speed back to 1 once the page is in place.
constexpr double kFastLayerSpeed = 9999;

kit::Color colorOf(const VornWebViewController::RGBA& rgba) {
    return kit::Color(rgba.red, rgba.green, rgba.blue, rgba.alpha);
}

// A zero divisor gives 0, so a view that has no size yet leads to an empty frame and not to an
// infinite or undefined one.
double ratio(double a, double b) {
    return b != 0 ? a / b : 0;
}

} // namespace

// Reads the text that probePage stored last, so the answer is as old as that probe; without a web
// view the width counts as fixed.
bool VornWebViewController::webViewPageWidthIsDynamic() const {
    return webView_ && webViewPageWidthIsDynamic(pageViewport_);
}

VornWebViewController::RGBA VornWebViewController::webViewPageBackgroundColor() const {
    return webView_ ? webViewPageBackgroundColor(pageBackground_) : RGBA{};
}

// The page answers in order: once the second answer came, so did the first.
void VornWebViewController::probePage(std::function<void()> done) {
    // Without a web view done is dropped uncalled, so a caller must not rely on it to finish its
    // own work.
    if (!webView_) {
        return;
    }
    webView_->evaluateJavaScript(kViewportScript,
                                 kit::weakly(sharedAs<VornWebViewController>(),
                                             [](VornWebViewController& me, const std::string& viewport) {
                                                 me.pageViewport_ = viewport;
                                             }));
    webView_->evaluateJavaScript(
        kBackgroundScript,
        kit::weakly(sharedAs<VornWebViewController>(),
                    [done = std::move(done)](VornWebViewController& me, const std::string& color) {
                        // Stored before done runs, so that done can already ask for the page's
                        // width rule and colour through the two methods above.
                        me.pageBackground_ = color;
                        if (done) {
                            done();
                        }
                    }));
}

std::shared_ptr<kit::View> VornWebViewController::webViewContentView() const {
    // The page's drawing is the first view the scroll view holds, when it holds one.
    if (!webView_ || webView_->scrollView()->subviews().empty()) {
        return nullptr;
    }
    return webView_->scrollView()->subviews().front();
}

// The result is in the page's own coordinates at the present zoom, and the bounds read here are
// still those before the turn. webView_ must exist; setUpWebViewForRotationToOrientation checks
// that before it calls.
kit::Rect VornWebViewController::rectForVisibleRegionOfWebViewAnimatingToOrientation(
    InterfaceOrientation orientation) const {
    auto scroll = webView_->scrollView();
    const kit::Point offset = scroll->contentOffset();
    const double W = webView_->bounds().width();
    const double H = webView_->bounds().height();
    const double C = scroll->contentSize().height;
    const double T = scroll->contentInset().top;
    if (isLandscape(orientation)) {
        if (offset.y < kEpsilon) {
            return {offset.x, 0, W, H - std::max(offset.y + T, 0.0)};
        }
        // Near the end of the page the region stops where the page does: with 1000 of page, an
        // offset of 700 and a view 480 high, 300 are taken.
        if (C < offset.y + H) {
            return {offset.x, offset.y, W, C - offset.y};
        }
        return {offset.x, offset.y, W, H};
    }
    // The page lays itself out anew for the new width, so its scale stays and the old width
    // becomes the new height. Near the end the region moves up: with 1000 of page, an offset of
    // 600 and a width of 480 it starts at 520.
    if (webViewPageWidthIsDynamic()) {
        const double h = W;
        return {offset.x, offset.y + h > C ? C - h : offset.y, W, h};
    }
    // A page of fixed width shrinks with the view and so shows more of its height. Turning from
    // 480 by 320, the new view covers 480 * 480 / 320 = 720 of the page, taken around the present
    // centre: an offset of 500 gives 500 + 160 - 360 = 300.
    const double h = W * ratio(W, H);
    double y = offset.y + H / 2 - h / 2;
    // At either end of the page the region is shifted and keeps its height, because the picture's
    // proportions are used again when it is scaled to the new width.
    if (y < 0) {
        y = 0;
    } else if (y + h > C) {
        y = C - h;
    }
    return {offset.x, y, W, h};
}

// The three rotation calls have to arrive in this order: the picture made here is what the two
// later steps work on, and without it they leave the page alone.
void VornWebViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                             double duration) {
    setUpWebViewForRotationToOrientation(orientation, duration);
}

void VornWebViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                                      double duration) {
    // The bar shows progress by its position, its right edge standing at the loaded share of the
    // new width. With a view and a bar both 480 wide and half the page loaded, x becomes 240 - 480
    // = -240.
    if (loadingBar_) {
        const kit::Rect bar = loadingBar_->frame();
        loadingBar_->setFrame({{view()->bounds().width() * progress_.loadingProgress - bar.width(),
                                webView_->scrollView()->contentInset().top},
                               bar.size});
    }
    animateWebViewRotationToOrientation(orientation, duration);
}

void VornWebViewController::didRotateFromInterfaceOrientation(InterfaceOrientation orientation) {
    restoreWebViewFromRotationFromOrientation(orientation);
}

void VornWebViewController::setUpWebViewForRotationToOrientation(InterfaceOrientation orientation, double) {
    // Returning here makes no picture, so a form sheet on a tablet goes through the rotation
    // without its zoom or scroll position being touched.
    if (!webView_ || (kit::Device::userInterfaceIdiom() == kit::InterfaceIdiom::Pad &&
                      modalPresentationStyle == kit::ModalPresentationStyle::FormSheet)) {
        return;
    }
    rotatingTo_ = orientation;
    // A rotation can begin before the last one was restored; its picture would otherwise stay on
    // the screen with nothing left to remove it.
    if (webViewRotationSnapshot_) {
        webViewRotationSnapshot_->removeFromSuperview();
        webViewRotationSnapshot_.reset();
    }
    auto scroll = webView_->scrollView();
    // Saved before the zoom below changes the content size and the offset. The two later steps
    // compare these old values with the new bounds, so nothing may alter them in between.
    webViewState_ = {webView_->frame().size,     scroll->contentSize(),        scroll->contentOffset(),
                     scroll->zoomScale(),        scroll->minimumZoomScale,     scroll->maximumZoomScale,
                     scroll->contentInset().top, scroll->contentInset().bottom};
    const WebViewState& state = webViewState_;
    auto content = webViewContentView();
    const kit::Color pageColor = colorOf(webViewPageBackgroundColor());
    const kit::Color rootColor = view()->backgroundColor().value_or(kit::Color::whiteColor());
    const kit::Rect region = rectForVisibleRegionOfWebViewAnimatingToOrientation(orientation);
    const bool landscape = isLandscape(orientation);
    const bool dynamic = webViewPageWidthIsDynamic();

    kit::Canvas canvas(region.size, landscape ? kit::Screen::main().scale() : 1, true);
    canvas.setFillColor(rootColor);
    canvas.fillRect({{0, 0}, region.size});
    // Moves the region's corner to the canvas's corner, so that page point (0, 300) is drawn at
    // (0, 0). It follows the fill, which is given in canvas coordinates.
    canvas.translate(-region.origin.x, -region.origin.y);
    if (content) {
        kit::render::drawView(canvas, content, kit::Clock::current().monotonic());
    }
    auto snapshot = kit::create<kit::ImageView>(canvas.makeImage());
    const double offsetY = state.contentOffset.y;
    if (landscape) {
        if (dynamic) {
            snapshot->setBackgroundColor(pageColor);
            snapshot->contentMode = kit::ContentMode::Top;
        } else {
            snapshot->contentMode = kit::ContentMode::ScaleAspectFill;
        }
        // A page pulled below its top begins that far down the view, and so does its picture: an
        // offset of -64 puts it at 64.
        snapshot->setFrame({0, offsetY < 0 ? -offsetY : 0, region.width(), region.height()});
    } else if (dynamic) {
        snapshot->setBackgroundColor(pageColor);
        // Anchored to the side the page was read from: the right when the page is scrolled
        // past its width, else the left.
        snapshot->contentMode =
            webView_->frame().width() + scroll->contentOffset().x > state.contentSize.width
                ? kit::ContentMode::TopRight
                : kit::ContentMode::TopLeft;
        snapshot->setFrame({0, 0, region.width(), region.height()});
    } else {
        // The picture has to lie exactly over the page it shows, so y follows the way the region
        // was chosen: at the page's start, at its end, or centred. A centred picture taller than
        // the view starts above it: 320 / 2 - 720 / 2 = -200.
        snapshot->contentMode = kit::ContentMode::ScaleAspectFill;
        const double height = region.height();
        double y;
        if (offsetY + state.topEdgeInset <= kEpsilon) {
            y = state.topEdgeInset;
        } else if (offsetY + state.frameSize.height / 2 - height / 2 < -state.topEdgeInset) {
            y = -offsetY;
        } else if (offsetY + state.frameSize.height / 2 + height / 2 > state.contentSize.height) {
            y = (state.contentSize.height - offsetY) - height;
        } else {
            y = webView_->frame().height() / 2 - height / 2;
        }
        snapshot->setFrame({0, y, region.width(), height});
    }
    webViewRotationSnapshot_ = snapshot;
    // In front of the page, behind the loading bar when it shows.
    view()->insertSubviewAbove(snapshot, webView_);
    scroll->layer.speed = kFastLayerSpeed;
    scroll->setZoomScale((scroll->minimumZoomScale + scroll->maximumZoomScale) / 2, true);
    // Hidden after its content has been drawn into the picture; animationDidStop shows it again.
    webView_->setHidden(true);
}

// Gives the picture the frame that the same part of the page will take after the turn. The web
// view's bounds are read as the new ones, while webViewState_ holds the old.
void VornWebViewController::animateWebViewRotationToOrientation(InterfaceOrientation orientation, double) {
    if (!webViewRotationSnapshot_) {
        return;
    }
    auto scroll = webView_->scrollView();
    webView_->layer.removeAllAnimations();
    scroll->layer.removeAllAnimations();
    const WebViewState& state = webViewState_;
    const kit::Rect bounds = webView_->bounds();
    const double currentTop = scroll->contentInset().top;
    const double currentBottom = scroll->contentInset().bottom;
    const double offsetY = state.contentOffset.y;
    const kit::Rect snapshotFrame = webViewRotationSnapshot_->frame();
    kit::Rect frame;
    if (webViewPageWidthIsDynamic()) {
        frame = bounds;
        // Accounts for the change of the top inset. A page resting at -64 under an inset of 64,
        // turned to landscape with an inset of 52, gets 64 - 12 = 52, just under the new bar.
        if (offsetY < 0) {
            const double insetChange = state.topEdgeInset - currentTop;
            frame.origin.y += isLandscape(orientation) ? -offsetY - insetChange : -insetChange;
        }
    } else {
        // Keeps the picture's proportions across the new width: 480 by 720 becomes 320 by 480.
        const double height = ratio(snapshotFrame.height(), snapshotFrame.width()) * bounds.width();
        const kit::Rect webFrame = webView_->frame();
        double y;
        if (offsetY + state.topEdgeInset <= kEpsilon) {
            y = currentTop;
        } else {
            const double centre = offsetY + state.frameSize.height / 2;
            // Half of the page height that the new view covers, measured at the old zoom. For a
            // new view of 320 by 480 it is 480 / 320 * 480 / 2 = 360, half of the 720 the region
            // was given.
            const double half = ratio(webFrame.height(), webFrame.width()) * bounds.height() / 2;
            if (centre - half < -state.topEdgeInset) {
                y = currentTop;
            } else if (state.contentSize.height < centre + half) {
                y = webFrame.maxY() - (height + currentBottom);
            } else {
                y = bounds.height() / 2 - height / 2;
                // A page pulled below its top keeps that gap, scaled as the page is: 20 in a view
                // of 320 by 480 becomes 30.
                if (offsetY < 0) {
                    y += -offsetY * ratio(state.frameSize.height, state.frameSize.width);
                }
            }
        }
        frame = {0, y, bounds.width(), height};
    }
    webViewRotationSnapshot_->setFrame(frame);
}

void VornWebViewController::restoreWebViewFromRotationFromOrientation(InterfaceOrientation) {
    if (!webViewRotationSnapshot_) {
        return;
    }
    auto scroll = webView_->scrollView();
    // Keeps the zoom as a multiple of the smallest one, which differs with the width: 1.5 over a
    // minimum of 0.5 becomes 2.25 over a minimum of 0.75.
    const double zoom =
        ratio(webViewState_.zoomScale, webViewState_.minimumZoomScale) * scroll->minimumZoomScale;
    // Raised before the zoom is set, so that the wanted zoom lies within the scroll view's range.
    if (zoom > scroll->maximumZoomScale) {
        scroll->maximumZoomScale = zoom;
    }
    scroll->layer.removeAllAnimations();
    scroll->layer.speed = kFastLayerSpeed;
    scroll->setZoomScale(zoom, true);
    // The scroll view zooms on the clock rather than through a layer animation on its bounds, so
    // there is no animation end to wait for.
    animationDidStop(true);
}

void VornWebViewController::animationDidStop(bool) {
    // The picture marks a rotation in progress, so a second call after the page has been restored
    // does nothing.
    if (!webViewRotationSnapshot_) {
        return;
    }
    auto scroll = webView_->scrollView();
    webView_->setHidden(false);
    const WebViewState& state = webViewState_;
    const kit::Size content = scroll->contentSize();
    const kit::EdgeInsets insets = scroll->contentInset();
    const kit::Rect webFrame = webView_->frame();
    const kit::Point offset = state.contentOffset;
    kit::Point restored;
    // Keeps the distance to the top edge while the inset changes: an offset of -64 goes from an
    // inset of 64 to -52 under one of 52.
    if (webViewPageWidthIsDynamic()) {
        restored = {offset.x, offset.y + state.topEdgeInset - insets.top};
    } else {
        // The growth of the page by the turn, 1.5 from 320 to 480 wide; an old width of zero
        // counts as no growth.
        const double e = state.contentSize.width != 0 ? content.width / state.contentSize.width : 1;
        restored.x = offset.x * e;
        if (offset.y + state.topEdgeInset <= kEpsilon) {
            restored.y = -insets.top;
        } else if (isLandscape(rotatingTo_)) {
            // Puts the middle of the picture in the middle of the view. With an offset of 400, a
            // growth of 1.5, a picture 720 high and a view 320 high it is 600 + 360 - 160 = 800.
            restored.y =
                offset.y * e + webViewRotationSnapshot_->frame().height() / 2 - webFrame.height() / 2;
        } else if (state.contentSize.height <
                   ratio(state.frameSize.width, state.frameSize.height) * webView_->bounds().height() / 2 +
                       offset.y + state.frameSize.height / 2) {
            restored.y = content.height - webFrame.height() + insets.top;
        } else {
            // Keeps the old centre in the centre. An offset of 500 in a view 320 high has its
            // centre at 660; shrunk by 2 / 3 that is 440, so a view 480 high starts at 200.
            restored.y = offset.y * e - (webFrame.height() / 2 - e * state.frameSize.height / 2);
        }
    }
    // A page smaller than the view rests at its start.
    restored.x = std::max(-insets.left, std::min(restored.x, content.width - webFrame.width()));
    restored.y =
        std::max(-insets.top, std::min(restored.y, content.height - (webFrame.height() - insets.bottom)));
    scroll->setContentOffset(restored, false);
    scroll->layer.speed = 1;
    // Taken away after the offset is set, so that the page's jump to its place happens behind the
    // picture.
    webViewRotationSnapshot_->removeFromSuperview();
    webViewRotationSnapshot_.reset();
    // A screen presented and dismissed at once makes the window ask its screens for their
    // orientations again.
    auto blank = kit::create<kit::ViewController>();
    presentViewController(blank, false, kit::weakly(blank, [](kit::ViewController& shown) {
                              shown.dismissViewController(false);
                          }));
}

} // namespace pellak
