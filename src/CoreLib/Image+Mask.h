#pragma once
// A picture's shape filled with one colour (icons recoloured for a state or a theme).

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

namespace pellak::Mask {

// A picture of the image's size at the screen's scale, not opaque: the colour wherever the image
// is drawn (by its alpha), transparent elsewhere. Nothing for no image.
kit::ImagePtr maskImage(const kit::ImagePtr& image, const kit::Color& color);

} // namespace pellak::Mask
