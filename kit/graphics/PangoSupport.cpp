#include "kit/graphics/internal/PangoSupport.h"

#include "kit/foundation/AddressSanitizer.h"
#include "kit/graphics/FontPages.h"

#include <utility>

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

// Whether this thread made a text context yet (they keep the font map they were made with).
thread_local bool madeTextContext = false;

// The hand-off waiting for this thread's first text context (FontHandOff::takeOverAtFirstText).
thread_local FontHandOff* waitingHandOff = nullptr;

PangoContext* newConfiguredContext() {
    if (waitingHandOff) {
        waitingHandOff->takeOverNow(); // (no longer waiting once it ran)
    }
    detail::noteTextThreadStarted();
    madeTextContext = true;
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    configure(context);
    return context;
}

// A shaped line owned by the table, with the context serial its baseline was read at.
struct KeptLine {
    PangoLayout* layout = nullptr;
    double baseline = 0;
    guint serial = 0;

    KeptLine() = default;
    KeptLine(KeptLine&& other) noexcept
        : layout(std::exchange(other.layout, nullptr)), baseline(other.baseline), serial(other.serial) {}
    KeptLine& operator=(KeptLine&& other) noexcept {
        std::swap(layout, other.layout);
        baseline = other.baseline;
        serial = other.serial;
        return *this;
    }
    ~KeptLine() {
        if (layout) {
            g_object_unref(layout);
        }
    }
};

// Lines of a few dozen characters (labels, titles, the lines of a wrapped post) are kept; a
// screen draws a few hundred at most.
constexpr std::size_t kLongestShapedLine = 256;
constexpr std::size_t kShapedLinesKept = 256;

double baselineOf(PangoLayout* layout) {
    return static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
}

} // namespace

PangoFontDescription* newFontDescription(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family().c_str());
    pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
    pango_font_description_set_weight(desc, pangoWeight(font.weight()));
    pango_font_description_set_style(desc, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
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
        holder.context = newConfiguredContext();
    }
    return holder.context;
}

namespace {

// The drawing context and what it was last brought up to date with: Pango counts every update
// as a change (its layouts are laid out again after it), so it is updated only when the
// transform's scale or rotation or the surface's font options differ from the last ones.
struct DrawingContext {
    PangoContext* context = nullptr;
    double linear[4] = {0, 0, 0, 0};
    cairo_font_options_t* options = nullptr;
    ~DrawingContext() {
        if (options) {
            cairo_font_options_destroy(options);
        }
        if (context) {
            g_object_unref(context);
        }
    }
    PangoContext* get() {
        if (!context) {
            context = newConfiguredContext();
        }
        return context;
    }
};

DrawingContext& drawing() {
    thread_local DrawingContext holder;
    return holder;
}

} // namespace

namespace {

void destroyFontOptions(void* options) {
    cairo_font_options_destroy(static_cast<cairo_font_options_t*>(options));
}

// A surface's font options, read once and kept with the surface (they are settled when it is
// made): text drawn frame after frame would otherwise make and free a set of options each time.
// Null when they cannot be kept; the caller then reads them into options of its own.
const cairo_font_options_t* keptFontOptions(cairo_surface_t* surface) {
    static const cairo_user_data_key_t key{};
    if (const auto* kept =
            static_cast<const cairo_font_options_t*>(cairo_surface_get_user_data(surface, &key))) {
        return kept;
    }
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(surface, options);
    if (cairo_font_options_status(options) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &key, options, destroyFontOptions) != CAIRO_STATUS_SUCCESS) {
        cairo_font_options_destroy(options);
        return nullptr;
    }
    return options;
}

} // namespace

PangoContext* drawingContext(cairo_t* cr) {
    DrawingContext& holder = drawing();
    PangoContext* context = holder.get();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_surface_t* target = cairo_get_target(cr);
    const cairo_font_options_t* kept = keptFontOptions(target);
    cairo_font_options_t* own = nullptr;
    if (!kept) {
        own = cairo_font_options_create();
        cairo_surface_get_font_options(target, own);
    }
    const cairo_font_options_t* options = kept ? kept : own;
    const double linear[4] = {m.xx, m.yx, m.xy, m.yy};
    if (!holder.options || std::memcmp(linear, holder.linear, sizeof linear) != 0 ||
        !cairo_font_options_equal(options, holder.options)) {
        pango_cairo_update_context(cr, context);
        std::memcpy(holder.linear, linear, sizeof linear);
        if (holder.options) {
            cairo_font_options_destroy(holder.options);
        }
        holder.options = cairo_font_options_copy(options);
    }
    if (own) {
        cairo_font_options_destroy(own);
    }
    return context;
}

ShapedLine shapedLine(std::string_view text, const Font& font, PangoLayout*& scratch) {
    PangoContext* context = drawing().get();
    if (text.size() > kLongestShapedLine) {
        scratch = newLineLayout(context, text, font);
        return {scratch, baselineOf(scratch)};
    }
    thread_local Kept<KeptLine> kept(kShapedLinesKept);
    // Made in the same buffer each time: a line drawn again costs no allocation for its key.
    thread_local std::string key;
    key.clear();
    appendFontKey(key, font);
    key.append(text);
    const guint serial = pango_context_get_serial(context);
    KeptLine* line = kept.find(key);
    if (!line) {
        KeptLine made;
        made.layout = newLineLayout(context, text, font);
        made.baseline = baselineOf(made.layout);
        made.serial = serial;
        line = &kept.keep(key, std::move(made));
    } else if (line->serial != serial) {
        // The transform or the options changed since: Pango shapes the line again on its own.
        line->baseline = baselineOf(line->layout);
        line->serial = serial;
    }
    return {line->layout, line->baseline};
}

namespace {

PangoLayout* newRunsLayout(PangoContext* context, std::string_view text,
                           const std::vector<std::pair<std::size_t, Font>>& runs) {
    PangoLayout* layout = newLineLayout(context, text, runs.front().second);
    PangoAttrList* attributes = pango_attr_list_new();
    for (std::size_t i = 1; i < runs.size(); ++i) {
        PangoFontDescription* desc = newFontDescription(runs[i].second);
        PangoAttribute* attribute = pango_attr_font_desc_new(desc);
        pango_font_description_free(desc);
        attribute->start_index = static_cast<guint>(runs[i].first);
        attribute->end_index = static_cast<guint>(i + 1 < runs.size() ? runs[i + 1].first : text.size());
        pango_attr_list_insert(attributes, attribute);
    }
    pango_layout_set_attributes(layout, attributes);
    // Pango sets the runs of a line on one baseline of their script (for Han text, the bottom of
    // the ideographic face), where a run drawn on its own sits on its font's baseline: each run
    // moved is raised back by as much, so the runs land where they land drawn apart.
    PangoAttrList* raised = pango_attr_list_copy(attributes);
    pango_attr_list_unref(attributes);
    bool moved = false;
    for (GSList* l = pango_layout_get_line_readonly(layout, 0)->runs; l; l = l->next) {
        const auto* run = static_cast<const PangoGlyphItem*>(l->data);
        if (run->y_offset != 0) {
            PangoAttribute* rise = pango_attr_rise_new(-run->y_offset);
            rise->start_index = static_cast<guint>(run->item->offset);
            rise->end_index = static_cast<guint>(run->item->offset + run->item->length);
            pango_attr_list_insert(raised, rise);
            moved = true;
        }
    }
    if (moved) {
        pango_layout_set_attributes(layout, raised);
    }
    pango_attr_list_unref(raised);
    for (GSList* l = pango_layout_get_line_readonly(layout, 0)->runs; l; l = l->next) {
        if (static_cast<const PangoGlyphItem*>(l->data)->y_offset != 0) {
            g_object_unref(layout);
            return nullptr;
        }
    }
    return layout;
}

} // namespace

ShapedLine shapedRuns(std::string_view text, const std::vector<std::pair<std::size_t, Font>>& runs,
                      PangoLayout*& scratch) {
    if (runs.empty() || runs.front().first != 0) {
        return {};
    }
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first <= runs[i - 1].first || runs[i].first >= text.size()) {
            return {};
        }
    }
    PangoContext* context = drawing().get();
    if (text.size() > kLongestShapedLine) {
        scratch = newRunsLayout(context, text, runs);
        return scratch ? ShapedLine{scratch, baselineOf(scratch)} : ShapedLine{};
    }
    // Each run's start and font (a family holds no NUL, and what follows it has a fixed size),
    // then the text.
    thread_local std::string key;
    key.clear();
    appendBytes(key, runs.size());
    for (const auto& [start, font] : runs) {
        appendBytes(key, start);
        appendFontKey(key, font);
    }
    key.append(text);
    thread_local Kept<KeptLine> kept(kShapedLinesKept);
    const guint serial = pango_context_get_serial(context);
    KeptLine* line = kept.find(key);
    if (!line) {
        // A line whose runs cannot be set as one is kept without a layout, so that it is not
        // tried again every frame.
        KeptLine made;
        made.layout = newRunsLayout(context, text, runs);
        made.baseline = made.layout ? baselineOf(made.layout) : 0;
        made.serial = serial;
        line = &kept.keep(key, std::move(made));
    } else if (line->serial != serial && line->layout) {
        line->baseline = baselineOf(line->layout);
        line->serial = serial;
    }
    return {line->layout, line->baseline};
}

std::string fontKey(const Font& font) {
    std::string key;
    appendFontKey(key, font);
    return key;
}

void appendFontKey(std::string& key, const Font& font) {
    key += font.family();
    key.push_back('\0');
    appendBytes(key, font.pointSize());
    key.push_back(static_cast<char>(font.weight()));
    key.push_back(font.isItalic() ? 'i' : 'n');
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

namespace kit {

FontHandOff::~FontHandOff() {
    if (pangosupport::waitingHandOff == this) {
        pangosupport::waitingHandOff = nullptr;
    }
    if (map_) {
        g_object_unref(map_);
    }
}

void FontHandOff::prepareHere() {
    if (map_ || pangosupport::madeTextContext) {
        return;
    }
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    map_ = map;
}

bool FontHandOff::takeOverHere() {
    if (!map_ || pangosupport::madeTextContext) {
        return false;
    }
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map_));
    return true;
}

void FontHandOff::takeOverAtFirstText(std::function<void()> join) {
    join_ = std::move(join);
    pangosupport::waitingHandOff = this;
}

bool FontHandOff::takeOverNow() {
    if (pangosupport::waitingHandOff == this) {
        pangosupport::waitingHandOff = nullptr;
    }
    if (!join_) {
        return false;
    }
    std::exchange(join_, nullptr)();
    return takeOverHere();
}

} // namespace kit

#if defined(PELLAK_ASAN)
// Fontconfig links its patterns' element arrays by offsets from the pattern rather than by
// pointers, so the leak checker takes the fonts Pango keeps cached for reuse for lost memory.
// Weak, so that a program with its own suppressions keeps them.
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
