#pragma once
// kit::AttributedString: a text with styled stretches, as labels, buttons and bars take it.
//
// Runs are kept in the order they were added; where runs overlap, the later one wins for each
// attribute it sets. Ranges count UTF-16 code units, as the app's text code does. A run reaching
// past the end of the text is cut to the text.

#include "kit/foundation/Range.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

struct TextLayout;
struct TextLayoutOptions;

// Attributes a run may set (unset ones fall back to the view's own font and colour).
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<Color> shadowColor;
    Size shadowOffset;
    bool underline = false;

    // The attributes of other laid over these (other's set values win).
    TextAttributes merged(const TextAttributes& other) const;
    bool operator==(const TextAttributes&) const = default;
};

struct TextRun {
    Range range; // UTF-16
    TextAttributes attributes;
    bool operator==(const TextRun&) const = default;
};

class AttributedString {
public:
    AttributedString() = default;
    // The whole text with one set of attributes (none when empty).
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    // Length in UTF-16 code units.
    std::size_t length() const;
    const std::vector<TextRun>& runs() const { return runs_; }

    // Sets attributes over a UTF-16 range (cut to the text; an empty range adds nothing).
    void addAttributes(const TextAttributes& attributes, Range range);
    void append(const AttributedString& other);
    // The attributes in effect at a UTF-16 index (the runs covering it, merged in order).
    TextAttributes attributesAt(std::size_t index) const;
    // Every font set by a run, in order (labels size rich text by the largest).
    std::vector<Font> fonts() const;

    bool operator==(const AttributedString&) const = default;

private:
    std::string text_;
    std::vector<TextRun> runs_;
};

// The text laid out by the installed measurer with each run in its own font (base where a run
// sets none): lines break where the runs' own widths say, and every line is as high as the
// largest font the text is drawn in. The lines' byte ranges and truncation follow
// TextMeasurer::layout; a truncated line's text is the kept source with "…" where it was cut.
// A text in one font is laid out exactly as its plain text in that font.
TextLayout layoutAttributed(const AttributedString& text, const Font& base, const TextLayoutOptions& options);

} // namespace kit
