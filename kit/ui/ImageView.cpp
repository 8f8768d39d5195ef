/*
 * Shows a still or animated image and picks the frame to draw from the time elapsed since the
 * image was set. No timer runs here: currentImage works out the frame afresh on each call from the
 * kit clock and imageSetAt_, so the answer depends only on the clock.
 */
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
    // The remainder makes the animation loop: with 4 frames over 1 second, 2.5 seconds gives phase
    // 0.5 and index 2.
    const double phase = std::fmod(micros, cycle) / cycle;
    auto index = static_cast<std::size_t>(std::floor(phase * static_cast<double>(count) + 1e-9));
    // The small nudge added above can lift a phase just under 1 to count, which would be past the
    // last frame.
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

// The base class is built first, so the size is read before image is moved into image_.
ImageView::ImageView(ImagePtr image, ImagePtr highlightedImage)
    : View(Rect(Point(), image ? image->size() : Size())), image_(std::move(image)),
      highlightedImage_(std::move(highlightedImage)) {
    userInteractionEnabled = false;
    opaque = false;
    imageSetAt_ = Clock::current().monotonic();
}

void ImageView::setImage(ImagePtr image) {
    // Setting the same image again leaves imageSetAt_ alone, so a running animation doesn't jump
    // back to its first frame.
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

ImagePtr ImageView::currentImage() const {
    ImagePtr img = (highlighted_ && highlightedImage_) ? highlightedImage_ : image_;
    // An animated highlighted image is timed from imageSetAt_ too, so turning the highlight on or
    // off doesn't restart the cycle.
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
    // Without an image this is -1 by -1, unlike the zero size from sizeThatFits, so a missing
    // image differs from an empty one.
    return image_ ? image_->size() : Size(-1, -1);
}

} // namespace kit
