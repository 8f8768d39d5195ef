#pragma once
// Internal to kit/graphics (included by .cpp files only): the Pango setup that measuring and
// drawing share, so both see the same fonts and metrics.

#include "kit/graphics/Font.h"

#include <pango/pangocairo.h>

#include <string_view>

namespace kit::pangosupport {

// A new description of the bundled family at the font's size (absolute, in points) and weight.
// Free with pango_font_description_free.
PangoFontDescription* newFontDescription(const Font& font);

// Hinting off, fractional glyph positions, Simplified Chinese as the language: sizes in points
// that do not depend on the surface or its scale.
void configure(PangoContext* context);

// This thread's measuring context (identity transform, configured).
PangoContext* measuringContext();

// A layout of one line of clean (valid, NUL-free) UTF-8 text in font, in context.
// Release with g_object_unref.
PangoLayout* newLineLayout(PangoContext* context, std::string_view text, const Font& font);

} // namespace kit::pangosupport
