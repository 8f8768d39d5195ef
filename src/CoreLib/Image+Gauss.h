#pragma once
// A blurred copy of a picture (the backdrop of the blurred picture view).

#include "kit/graphics/Image.h"

namespace pellak::Gauss {

inline constexpr double kGaussRadius = 10;

// The image blurred with a Gaussian of radius 10 (pixels), over the blur's full extent: the
// result is larger than the image by the blur's reach on each side, its edges fading out. It
// keeps the image's scale. Nothing for no image.
kit::ImagePtr Gauss(const kit::ImagePtr& image);

} // namespace pellak::Gauss
