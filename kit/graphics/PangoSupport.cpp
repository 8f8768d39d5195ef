#include "kit/graphics/internal/PangoSupport.h"

#include "kit/foundation/AddressSanitizer.h"

namespace kit::pangosupport {

namespace {

PangoWeight pangoWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::Light:
        return PANGO_WEIGHT_LIGHT;
    case FontWeight::Medium:
        return PANGO_WEIGHT_MEDIUM;
    case FontWeight::Semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::Bold:
        return PANGO_WEIGHT_BOLD;
    case FontWeight::Regular:
        break;
    }
    return PANGO_WEIGHT_NORMAL;
}

struct ThreadContext {
    PangoContext* context = nullptr;
    ~ThreadContext() {
        if (context) {
            g_object_unref(context);
        }
    }
};

} // namespace

PangoFontDescription* newFontDescription(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family().c_str());
    pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
    pango_font_description_set_weight(desc, pangoWeight(font.weight()));
    return desc;
}

void configure(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    pango_context_changed(context);
}

PangoContext* measuringContext() {
    thread_local ThreadContext holder;
    if (!holder.context) {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        holder.context = pango_font_map_create_context(map);
        configure(holder.context);
    }
    return holder.context;
}

PangoLayout* newLineLayout(PangoContext* context, std::string_view text, const Font& font) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = newFontDescription(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

} // namespace kit::pangosupport

#if defined(PELLAK_ASAN)
// Fontconfig links its patterns' element arrays by offsets from the pattern rather than by
// pointers, so the leak checker takes the fonts Pango keeps cached for reuse for lost memory.
// Weak, so that a program with its own suppressions keeps them.
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
