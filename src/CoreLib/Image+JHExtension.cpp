/*
 * Derives pictures that keep their colours, stretch or are scaled. The forms taking a name look
 * the picture up and pass it to the form taking a picture.
 */
#include "CoreLib/Image+JHExtension.h"

#include "CoreLib/Image+Custom.h"

namespace pellak::JHExtension {

kit::ImagePtr originalImage(const kit::ImagePtr& image) {
    return image ? image->withRenderingMode(kit::ImageRenderingMode::AlwaysOriginal) : nullptr;
}

kit::ImagePtr JH_originalImageWithName(const std::string& name) {
    return originalImage(kit::Image::named(name));
}

kit::ImagePtr JH_resizableImage(const kit::ImagePtr& image) {
    return Custom::resizeImage(image);
}

kit::ImagePtr JH_resizableImageWithName(const std::string& name) {
    return JH_resizableImage(kit::Image::named(name));
}

kit::ImagePtr scaleToSize(const kit::ImagePtr& image, kit::Size size) {
    if (!image || size.isEmpty()) {
        return nullptr;
    }
    // At scale 1 a point is a pixel: 40 x 30 gives 40 x 30 pixels.
    return image->scaledToSize(size, 1);
}

} // namespace pellak::JHExtension
