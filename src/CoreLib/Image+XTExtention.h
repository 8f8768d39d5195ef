#pragma once
// Pictures by name: the 4-inch screen variant, stretchable and resizable backgrounds; scaling.

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

#include <string>

namespace pellak::XTExtention {

// On a 4-inch screen (XTSystem::isPhoneRetina4) the picture named with "-568h" after the name
// without its extension ("bg.png" -> "bg-568h"), else, and on every other screen, the plain name.
kit::ImagePtr suitableImageNamed(const std::string& name);
// The named picture, stretchable with left cap half its width and top cap half its height.
kit::ImagePtr stretchableImageNamed(const std::string& name);
// The named picture, resizable with the insets, its middle stretched (not tiled).
kit::ImagePtr resizableImageNamed(const std::string& name, const kit::EdgeInsets& capInsets);
// As JHExtension::scaleToSize.
kit::ImagePtr scaledToSize(const kit::ImagePtr& image, kit::Size size);

} // namespace pellak::XTExtention
