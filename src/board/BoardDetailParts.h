#pragma once
// Small drawing helpers of the board detail screens.

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

#include <memory>
#include <string>

namespace kit {
class Label;
} // namespace kit

namespace pellak::board::detail {

kit::Color hex(const char* text);
// A user-defaults text, "" when none is stored.
std::string stored(const char* key);
// The height of a text in the system font of the size, wrapped at the width.
double textHeight(const std::string& text, double size, double width);
std::shared_ptr<kit::Label> label(const kit::Rect& frame, double size, const char* colour);

} // namespace pellak::board::detail
