#pragma once
// kit::ImageView: shows an image scaled by the view's content mode. An animated image's frames
// advance on the kit clock, so tests move them with kit::testing::advance.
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

    // What is drawn now: the highlighted image when highlighted and set, else the image. An
    // animated image (one with frames) shows its frame for the time since it was set.
    ImagePtr currentImage() const;

    // The image's size (zero without an image).
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;

private:
    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    double imageSetAt_ = 0;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

} // namespace kit
