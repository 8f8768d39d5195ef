#pragma once
// Single edges and sizes of a view's frame, read and written one at a time (screens lay out by
// hand). Every setter changes exactly one coordinate and keeps the others: setRight and
// setBottom move the view (its size is kept), setWidth and setHeight keep the origin (the view
// grows to the right or downwards), setCenterX / setCenterY move the centre.
// No view (null) reads 0 and ignores writes.
//
// The names of the two smaller sets (View+KGViewExtend.h, View+Extension.h) are these same
// functions.

#include "kit/graphics/Geometry.h"
#include "kit/ui/Forward.h"

#include <memory>

namespace pellak::Layout {

using ViewRef = const std::shared_ptr<kit::View>&;

double left(ViewRef view);
void setLeft(ViewRef view, double left);
double x(ViewRef view);
void setX(ViewRef view, double x);
double top(ViewRef view);
void setTop(ViewRef view, double top);
double y(ViewRef view);
void setY(ViewRef view, double y);
// origin x + width
double right(ViewRef view);
void setRight(ViewRef view, double right);
// origin y + height
double bottom(ViewRef view);
void setBottom(ViewRef view, double bottom);
double centerX(ViewRef view);
void setCenterX(ViewRef view, double centerX);
double centerY(ViewRef view);
void setCenterY(ViewRef view, double centerY);
double width(ViewRef view);
void setWidth(ViewRef view, double width);
double height(ViewRef view);
void setHeight(ViewRef view, double height);
kit::Size size(ViewRef view);
void setSize(ViewRef view, kit::Size size);
kit::Point origin(ViewRef view);
void setOrigin(ViewRef view, kit::Point origin);

} // namespace pellak::Layout
