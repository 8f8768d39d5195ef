#pragma once
// Internal to kit/graphics (included by .cpp files only): the Pango setup that measuring and
// drawing share, so both see the same fonts and metrics.

#include "kit/graphics/Font.h"

#include <pango/pangocairo.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// This thread's drawing context, brought up to date with cr (its transform and its surface's
// font options). Layouts made in it stay valid while these do not change; when they do, Pango
// lays the layouts out again the next time they are used.
PangoContext* drawingContext(cairo_t* cr);

// One line of text shaped in font, kept for drawing it again.
struct ShapedLine {
    PangoLayout* layout = nullptr; // owned by the thread's table of shaped lines
    double baseline = 0;           // of the line's first Pango line, from its top, in points
};

// The line of clean (valid, NUL-free) UTF-8 text shaped in font in this thread's drawing context
// (drawingContext() first). Lines drawn again are shaped once: the thread keeps the lines it
// drew recently, in two generations of a bounded number, and the oldest go first; long lines are
// shaped afresh into `scratch`, which the caller releases with g_object_unref. The layout is
// valid until the next call.
ShapedLine shapedLine(std::string_view text, const Font& font, PangoLayout*& scratch);

// One line of clean UTF-8 text in runs of fonts (each pair: the byte where a run starts, its
// font; the first starts at 0, each goes to the next's start), shaped as one layout in this
// thread's drawing context and kept as shapedLine keeps its lines. Each run sits on its own
// font's baseline, as it would drawn on its own. A null layout when the runs cannot be set so
// (or are empty or out of order): the caller draws them apart.
ShapedLine shapedRuns(std::string_view text, const std::vector<std::pair<std::size_t, Font>>& runs,
                      PangoLayout*& scratch);

// ---- Tables kept per thread -----------------------------------------------------------------

// The raw bytes of value appended to key.
template <typename T> void appendBytes(std::string& key, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, sizeof bytes);
}

// The font as Pango sees it (the name is only a description); a family never holds a NUL, so
// what follows it in a key cannot run into it.
std::string fontKey(const Font& font);
// The same key appended to key (no string of its own made).
void appendFontKey(std::string& key, const Font& font);

// A table of answers by key of two generations of at most `limit` entries each: a hit in the
// older one moves the entry to the newer, and when the newer is full it becomes the older and
// the oldest go, so what is used over and over stays and the memory is bounded.
template <typename Value> class Kept {
public:
    explicit Kept(std::size_t limit) : limit_(limit) {}

    Value* find(const std::string& key) {
        if (auto it = newer_.find(key); it != newer_.end()) {
            return &it->second;
        }
        if (auto it = older_.find(key); it != older_.end()) {
            Value value = std::move(it->second);
            older_.erase(it);
            return &keep(key, std::move(value));
        }
        return nullptr;
    }
    Value& keep(const std::string& key, Value value) {
        if (newer_.size() >= limit_) {
            older_ = std::move(newer_);
            newer_.clear();
        }
        return newer_.insert_or_assign(key, std::move(value)).first->second;
    }

private:
    std::size_t limit_;
    std::unordered_map<std::string, Value> newer_;
    std::unordered_map<std::string, Value> older_;
};

} // namespace kit::pangosupport
