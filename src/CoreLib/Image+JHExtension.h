#pragma once
// Images that keep their own colours in bars and buttons, half-cap stretchable images, and scaling
// to a size. Nothing (a null image, a name that finds no picture) gives nothing.

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

#include <string>

namespace pellak::JHExtension {

// The same picture drawn with its own colours, never tinted by the bar or button it is in.
kit::ImagePtr originalImage(const kit::ImagePtr& image);
kit::ImagePtr JH_originalImageWithName(const std::string& name);
// A stretchable copy: left cap half the width, top cap half the height (whole points, truncated).
kit::ImagePtr JH_resizableImage(const kit::ImagePtr& image);
kit::ImagePtr JH_resizableImageWithName(const std::string& name);
// The whole picture drawn into size at scale 1 (proportions not kept); nothing for a size
// without area.
kit::ImagePtr scaleToSize(const kit::ImagePtr& image, kit::Size size);

} // namespace pellak::JHExtension
