#pragma once
// kit::ImageView: shows an image scaled by the view's content mode, or a sequence of images while
// animating. Frames advance on the kit clock, so tests move them with kit::testing::advance.
//
// Image views take no touches by default (userInteractionEnabled is false); the app turns it on
// where it attaches gesture recognizers.

#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

#include <vector>

namespace kit {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image (a null image gives a zero frame).
    explicit ImageView(ImagePtr image, ImagePtr highlightedImage = nullptr);

    const ImagePtr& image() const { return image_; }
    virtual void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // Frames shown in turn while animating, over animationDuration seconds (0: 1/30 s a frame),
    // animationRepeatCount times (0: until stopped).
    void setAnimationImages(std::vector<ImagePtr> images);
    double animationDuration = 0;
    int animationRepeatCount = 0;
    // Starting with no animation images does nothing.
    void startAnimating();
    void stopAnimating();
    // True from startAnimating until stopAnimating or the last repeat has run.
    bool isAnimating() const;

    // What is drawn now: while animating the current frame, else the highlighted image when
    // highlighted and set, else the image. An animated image (one with frames) shows its frame for
    // the time since it was set.
    ImagePtr currentImage() const;
    // Index of the animation frame shown now (0 when not animating).
    std::size_t currentFrameIndex() const;

    // The image's size (zero without an image).
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;

private:
    const std::vector<ImagePtr>& activeFrames() const;
    double effectiveDuration() const;

    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    std::vector<ImagePtr> highlightedAnimationImages_;
    bool animating_ = false;
    double animationStart_ = 0;
    double imageSetAt_ = 0;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

} // namespace kit
