#include "kit/graphics/TextMeasurer.h"
#include "kit/graphics/internal/PangoSupport.h"
#include "kit/graphics/internal/TextSupport.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

namespace kit {

namespace ps = pangosupport;
namespace ts = textsupport;

namespace {

// Screens measure the same few texts over and over (every layout pass sizes its labels and
// buttons again, every frame draws them), and each measure lays the text out with Pango. The
// answers are kept per thread, as the measuring context is: line metrics per font, widths and
// lines per font and text, each in a ps::Kept table. Long texts (whole posts) are measured
// afresh: they are rarely measured twice at the same width.
constexpr std::size_t kLongestKept = 256;

template <typename Value> using Kept = ps::Kept<Value>;

struct MeasureCache {
    Kept<LineMetrics> metrics{64};
    Kept<double> widths{2048};
    Kept<std::vector<TextLine>> lines{512};

    static MeasureCache& forThread() {
        thread_local MeasureCache cache;
        return cache;
    }
};

// Ascent and descent in Pango units.
struct Extents {
    int ascent = 0;
    int descent = 0;
};

gboolean takeFirstFont(PangoFontset*, PangoFont* font, gpointer first) {
    *static_cast<PangoFont**>(first) = PANGO_FONT(g_object_ref(font));
    return TRUE; // the first one only
}

// The context's metrics for the description are those of the first font of its fontset, and
// of every font that draws the language's sample text, the largest of each. When the first font
// draws the whole sample, they are that font's own extents, read here from the font itself:
// Pango would find the same numbers by laying the sample text out (and the digits, for widths
// the app does not use), several layouts for every new size or weight. Nothing when another
// font takes part.
std::optional<Extents> firstFontExtents(PangoContext* context, const PangoFontDescription* desc) {
    PangoLanguage* language = pango_context_get_language(context);
    PangoFontset* fontset =
        pango_font_map_load_fontset(pango_context_get_font_map(context), context, desc, language);
    if (!fontset) {
        return std::nullopt;
    }
    PangoFont* first = nullptr;
    pango_fontset_foreach(fontset, takeFirstFont, &first);
    g_object_unref(fontset);
    if (!first) {
        return std::nullopt;
    }
    bool alone = true;
    for (const char* c = pango_language_get_sample_string(language); alone && *c; c = g_utf8_next_char(c)) {
        alone = pango_font_has_char(first, g_utf8_get_char(c));
    }
    hb_font_t* shaper = alone ? pango_font_get_hb_font(first) : nullptr;
    std::optional<Extents> out;
    hb_font_extents_t extents{};
    if (shaper && hb_font_get_h_extents(shaper, &extents)) {
        out = Extents{extents.ascender, -extents.descender};
    }
    g_object_unref(first);
    return out;
}

Extents contextExtents(PangoContext* context, const PangoFontDescription* desc) {
    PangoFontMetrics* metrics = pango_context_get_metrics(context, desc, pango_context_get_language(context));
    if (!metrics) {
        return {};
    }
    Extents out{pango_font_metrics_get_ascent(metrics), pango_font_metrics_get_descent(metrics)};
    pango_font_metrics_unref(metrics);
    return out;
}

} // namespace

LineMetrics PangoTextMeasurer::lineMetrics(const Font& font) const {
    auto& cache = MeasureCache::forThread().metrics;
    std::string key = ps::fontKey(font);
    if (const LineMetrics* known = cache.find(key)) {
        return *known;
    }
    PangoContext* context = ps::measuringContext();
    PangoFontDescription* desc = ps::newFontDescription(font);
    const std::optional<Extents> own = firstFontExtents(context, desc);
    const Extents extents = own ? *own : contextExtents(context, desc);
    pango_font_description_free(desc);
    LineMetrics out;
    if (extents.ascent != 0 || extents.descent != 0) {
        double ascent = static_cast<double>(extents.ascent) / PANGO_SCALE;
        double descent = static_cast<double>(extents.descent) / PANGO_SCALE;
        out.ascender = ascent;
        out.descender = -descent;
        out.lineHeight = ascent + descent;
        cache.keep(key, out);
    }
    return out;
}

double PangoTextMeasurer::width(std::string_view input, const Font& font) const {
    if (input.empty()) {
        return 0;
    }
    std::string key;
    auto& cache = MeasureCache::forThread().widths;
    if (input.size() <= kLongestKept) {
        key = ps::fontKey(font);
        key.append(input);
        if (const double* known = cache.find(key)) {
            return *known;
        }
    }
    std::string text = ts::clean(input);
    PangoLayout* layout = ps::newLineLayout(ps::measuringContext(), text, font);
    // A line break inside the text starts another Pango line; the lines' widths add up.
    double total = 0;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        PangoRectangle logical;
        pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
        total += static_cast<double>(logical.width) / PANGO_SCALE;
    }
    g_object_unref(layout);
    if (!key.empty()) {
        cache.keep(key, total);
    }
    return total;
}

std::vector<TextLine> PangoTextMeasurer::breakLines(std::string_view input, const Font& font, double maxWidth,
                                                    LineBreakMode mode) const {
    std::vector<TextLine> lines;
    if (input.empty()) {
        return lines;
    }
    std::string key;
    auto& cache = MeasureCache::forThread().lines;
    if (input.size() <= kLongestKept) {
        key = ps::fontKey(font);
        ps::appendBytes(key, maxWidth);
        key.push_back(static_cast<char>(mode));
        key.append(input);
        if (const auto* known = cache.find(key)) {
            return *known;
        }
    }
    std::string cleaned;
    std::string_view text = input;
    if (!ts::isClean(input)) {
        cleaned = ts::clean(input);
        text = cleaned;
    }
    PangoLayout* layout = ps::newLineLayout(ps::measuringContext(), text, font);
    if (std::isfinite(maxWidth) && maxWidth > 0 && maxWidth * PANGO_SCALE < INT_MAX / 2.0) {
        pango_layout_set_width(layout, static_cast<int>(std::floor(maxWidth * PANGO_SCALE)));
        pango_layout_set_wrap(layout,
                              mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* pline = static_cast<PangoLayoutLine*>(l->data);
        TextLine line;
        line.start = static_cast<std::size_t>(pline->start_index);
        std::size_t length = static_cast<std::size_t>(pline->length);
        if (line.start > text.size()) {
            line.start = text.size();
        }
        length = std::min(length, text.size() - line.start);
        std::string_view visible = text.substr(line.start, length);
        // Drop a line separator and the spaces the line ends with: they hang past the edge.
        while (!visible.empty()) {
            std::size_t cut = visible.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(visible[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            auto cp = ts::decode(visible, cut);
            if (!ts::isBreakingSpace(cp.value) && ts::hardBreakLength(visible, cut) == 0) {
                break;
            }
            visible = visible.substr(0, cut);
        }
        line.length = visible.size();
        line.text = std::string(visible);
        line.width = width(visible, font);
        lines.push_back(std::move(line));
    }
    g_object_unref(layout);
    if (!key.empty()) {
        cache.keep(key, lines);
    }
    return lines;
}

} // namespace kit
