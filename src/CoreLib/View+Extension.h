#pragma once
// The frame accessors of a view by their Extension names: x, y, centerX, centerY, width, height,
// size and origin with their setters (the View+Layout.h functions).

#include "CoreLib/View+Layout.h"

namespace pellak::Extension {

using Layout::centerX;
using Layout::centerY;
using Layout::height;
using Layout::origin;
using Layout::setCenterX;
using Layout::setCenterY;
using Layout::setHeight;
using Layout::setOrigin;
using Layout::setSize;
using Layout::setWidth;
using Layout::setX;
using Layout::setY;
using Layout::size;
using Layout::width;
using Layout::x;
using Layout::y;

} // namespace pellak::Extension
