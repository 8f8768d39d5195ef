/*
 * Writes corner, border and shadow settings straight into a view's layer; the three functions set
 * separate properties, so they can be combined in any order.
 */
#include "CoreLib/View+XTLayer.h"

#include "kit/graphics/Path.h"
#include "kit/ui/View.h"

namespace pellak::XTLayer {

void setCorner(const std::shared_ptr<kit::View>& view, double radius) {
    if (!view) {
        return;
    }
    view->layer.cornerRadius = radius;
    view->layer.masksToBounds = true;
}

void setBorder(const std::shared_ptr<kit::View>& view, double width, const kit::Color& color) {
    if (!view) {
        return;
    }
    view->layer.borderWidth = width;
    view->layer.borderColor = color;
}

void setShadow(const std::shared_ptr<kit::View>& view, kit::Size offset, double corner, double opacity,
               const kit::Color& color) {
    if (!view) {
        return;
    }
    view->layer.shadowOffset = offset;
    view->layer.shadowOpacity = static_cast<float>(opacity);
    view->layer.shadowColor = color;
    // The path is built from the bounds at this moment, so a view resized later needs another call
    // to get a matching shadow.
    view->layer.shadowPath = kit::Path::roundedRect(view->bounds(), corner);
}

} // namespace pellak::XTLayer
