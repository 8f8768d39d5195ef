#pragma once
// Rounded corners, borders and shadows on a view's layer. No view (null) is ignored.

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Forward.h"

#include <memory>

namespace pellak::XTLayer {

// Corner radius, and the layer clips its content to its (rounded) bounds.
void setCorner(const std::shared_ptr<kit::View>& view, double radius);
void setBorder(const std::shared_ptr<kit::View>& view, double width, const kit::Color& color);
// Shadow offset, opacity (single precision), colour, and a shadow path: a rounded rectangle over
// the view's bounds now with the given corner radius. The layer's own corner radius, shadow
// radius and clipping are left as they are.
void setShadow(const std::shared_ptr<kit::View>& view, kit::Size offset, double corner, double opacity,
               const kit::Color& color);

} // namespace pellak::XTLayer
