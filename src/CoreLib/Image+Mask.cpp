/*
 * Recolours a picture by filling its shape on a fresh canvas.
 */
#include "CoreLib/Image+Mask.h"

#include "kit/graphics/Canvas.h"
#include "kit/ui/Screen.h"

namespace pellak::Mask {

kit::ImagePtr maskImage(const kit::ImagePtr& image, const kit::Color& color) {
    if (!image) {
        return nullptr;
    }
    const kit::Size size = image->size();
    // Not opaque, so the canvas stays transparent where the picture does not draw.
    kit::Canvas canvas(size, kit::Screen::main().scale(), false);
    canvas.fillMask(*image, {0, 0, size.width, size.height}, color);
    return canvas.makeImage();
}

} // namespace pellak::Mask
