#pragma once
// kit::TextMeasurer: how much room a text takes in a font, and how it breaks into lines.
//
// One measurer is installed for the process (TextMeasurer::current()); views, labels and the
// drawing of text all go through it, so what is measured is what is drawn:
//  - PangoTextMeasurer (the default): real glyph advances of the bundled font through Pango, with
//    hinting off so sizes do not depend on the screen.
//  - FixedTextMeasurer (tests): every wide (CJK, full-width, emoji) character is one em wide, every
//    other character half an em, combining marks and controls nothing; line height 1.2 em
//    (ascender 1 em, descender -0.2 em). Lines break after spaces and on either side of a wide
//    character; a word longer than the line breaks between characters. Sizes can be worked out by
//    hand: "你好ab" at 14 points is 14 + 14 + 7 + 7 = 42 wide and 16.8 high.
//
// All sizes are in points and exact (fractional). The platform's bounding rectangle is exact too;
// the labels' sizeThatFits rounds up to whole points: Size::ceiled() on an exact size.
//
// Texts are UTF-8; invalid bytes are measured as replacement characters, never crash. Hard line
// breaks (\n, \r, \r\n, U+2028, U+2029) always start a new line; a text ending with one has an
// empty last line. The empty text has no lines and a zero size.

#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct LineMetrics {
    double ascender = 0;   // baseline below the line's top
    double descender = 0;  // negative: lowest point below the baseline
    double lineHeight = 0; // distance from one line's top to the next
};

struct TextLine {
    std::string text;       // what to draw (the source line, or its cut form with "…")
    double width = 0;       // advance of text
    std::size_t start = 0;  // byte range of the source text this line shows,
    std::size_t length = 0; // without the spaces it ends with and without the line break
    bool truncated = false; // text was cut to fit
};

struct TextLayoutOptions {
    double maxWidth = std::numeric_limits<double>::infinity();  // wrap width; infinite: no wrapping
    double maxHeight = std::numeric_limits<double>::infinity(); // lines that fit (at least one)
    int numberOfLines = 0;                                      // 0: no limit
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
};

struct TextLayout {
    std::vector<TextLine> lines;
    LineMetrics metrics;
    // Width: the widest line, never more than maxWidth; height: lines x line height.
    Size size;
    bool truncated = false; // lines were left out or cut

    // The top of line i from the top of the text; its baseline is lineTop(i) + metrics.ascender.
    double lineTop(std::size_t i) const { return static_cast<double>(i) * metrics.lineHeight; }
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The process's measurer: the installed one, else a shared PangoTextMeasurer.
    static std::shared_ptr<TextMeasurer> current();
    // Installs a measurer for the process; null goes back to the default.
    static void install(std::shared_ptr<TextMeasurer> measurer);
    // A number that changes whenever a measurer is installed: what was measured under another
    // number is measured again. Read without the lock current() takes.
    static std::uint64_t installation();

    virtual LineMetrics lineMetrics(const Font& font) const = 0;
    // The advance of text on one line (no wrapping; line breaks in it measure as nothing).
    virtual double width(std::string_view text, const Font& font) const = 0;
    // Every line of text wrapped at maxWidth (infinite: only hard breaks), without truncation.
    // charWrap breaks between any characters; every other mode wraps at words.
    virtual std::vector<TextLine> breakLines(std::string_view text, const Font& font, double maxWidth,
                                             LineBreakMode mode) const = 0;

    // Lines limited by numberOfLines and maxHeight; the last visible line is cut as the mode says.
    TextLayout layout(std::string_view text, const Font& font, const TextLayoutOptions& options = {}) const;

    // One line, no wrapping.
    Size size(std::string_view text, const Font& font) const;
    // Wrapped at words at maxWidth.
    Size size(std::string_view text, const Font& font, double maxWidth) const;
    // The bounding size inside constrained (width wraps; like the platform's bounding rectangle
    // the height does not cut lines off), with the mode and an optional line limit. Exact.
    Size boundingSize(std::string_view text, const Font& font, Size constrained,
                      LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0) const;

    // text cut to fit maxWidth with "…" at the end (tail), start (head) or middle; other modes
    // answer text unchanged. A text that fits is answered unchanged.
    std::string truncate(std::string_view text, const Font& font, double maxWidth, LineBreakMode mode) const;
};

class PangoTextMeasurer : public TextMeasurer {
public:
    LineMetrics lineMetrics(const Font& font) const override;
    double width(std::string_view text, const Font& font) const override;
    std::vector<TextLine> breakLines(std::string_view text, const Font& font, double maxWidth,
                                     LineBreakMode mode) const override;
};

class FixedTextMeasurer : public TextMeasurer {
public:
    LineMetrics lineMetrics(const Font& font) const override;
    double width(std::string_view text, const Font& font) const override;
    std::vector<TextLine> breakLines(std::string_view text, const Font& font, double maxWidth,
                                     LineBreakMode mode) const override;
};

} // namespace kit
