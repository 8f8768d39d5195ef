#pragma once
// The edge accessors of a view by their KGViewExtend names: left, top, right, bottom, centerX,
// centerY, width and height with their setters (the View+Layout.h functions).

#include "CoreLib/View+Layout.h"

namespace pellak::KGViewExtend {

using Layout::bottom;
using Layout::centerX;
using Layout::centerY;
using Layout::height;
using Layout::left;
using Layout::right;
using Layout::setBottom;
using Layout::setCenterX;
using Layout::setCenterY;
using Layout::setHeight;
using Layout::setLeft;
using Layout::setRight;
using Layout::setTop;
using Layout::setWidth;
using Layout::top;
using Layout::width;

} // namespace pellak::KGViewExtend
