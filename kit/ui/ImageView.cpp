#include "kit/ui/ImageView.h"

#include "kit/foundation/Clock.h"

#include <cmath>

namespace kit {

namespace {

// Which of count frames shows after elapsed seconds of a cycle of duration seconds. Times are
// taken to the microsecond so that a frame boundary reached exactly shows the new frame.
std::size_t frameAt(double elapsed, double duration, std::size_t count) {
    if (duration <= 0 || count == 0) {
        return 0;
    }
    const double micros = std::round(std::max(0.0, elapsed) * 1e6);
    const double cycle = std::round(duration * 1e6);
    const double phase = std::fmod(micros, cycle) / cycle;
    auto index = static_cast<std::size_t>(std::floor(phase * static_cast<double>(count) + 1e-9));
    return std::min(index, count - 1);
}
} // namespace

ImageView::ImageView() {
    userInteractionEnabled = false;
    opaque = false;
}

ImageView::ImageView(const Rect& frame) : View(frame) {
    userInteractionEnabled = false;
    opaque = false;
}

ImageView::ImageView(ImagePtr image, ImagePtr highlightedImage)
    : View(Rect(Point(), image ? image->size() : Size())), image_(std::move(image)),
      highlightedImage_(std::move(highlightedImage)) {
    userInteractionEnabled = false;
    opaque = false;
    imageSetAt_ = Clock::current().monotonic();
}

void ImageView::setImage(ImagePtr image) {
    if (image == image_) {
        return;
    }
    image_ = std::move(image);
    imageSetAt_ = Clock::current().monotonic();
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
    std::erase(images, nullptr);
    animationImages_ = std::move(images);
    if (animationImages_.empty()) {
        animating_ = false;
    }
    setNeedsDisplay();
}

const std::vector<ImagePtr>& ImageView::activeFrames() const {
    if (highlighted_ && !highlightedAnimationImages_.empty()) {
        return highlightedAnimationImages_;
    }
    return animationImages_;
}

double ImageView::effectiveDuration() const {
    if (animationDuration > 0) {
        return animationDuration;
    }
    return static_cast<double>(activeFrames().size()) / 30.0;
}

void ImageView::startAnimating() {
    if (activeFrames().empty() || isAnimating()) {
        return;
    }
    animating_ = true;
    animationStart_ = Clock::current().monotonic();
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    animating_ = false;
    setNeedsDisplay();
}

bool ImageView::isAnimating() const {
    if (!animating_ || activeFrames().empty()) {
        return false;
    }
    if (animationRepeatCount > 0) {
        const double elapsed = std::round((Clock::current().monotonic() - animationStart_) * 1e6);
        return elapsed < std::round(effectiveDuration() * animationRepeatCount * 1e6);
    }
    return true;
}

std::size_t ImageView::currentFrameIndex() const {
    if (!isAnimating()) {
        return 0;
    }
    return frameAt(Clock::current().monotonic() - animationStart_, effectiveDuration(),
                   activeFrames().size());
}

ImagePtr ImageView::currentImage() const {
    if (isAnimating()) {
        return activeFrames()[currentFrameIndex()];
    }
    ImagePtr img = (highlighted_ && highlightedImage_) ? highlightedImage_ : image_;
    if (img && img->isAnimated() && img->duration() > 0) {
        const auto& frames = img->images();
        return frames[frameAt(Clock::current().monotonic() - imageSetAt_, img->duration(), frames.size())];
    }
    return img;
}

Size ImageView::sizeThatFits(Size) const {
    return image_ ? image_->size() : Size();
}

Size ImageView::intrinsicContentSize() const {
    return image_ ? image_->size() : Size(-1, -1);
}

} // namespace kit
