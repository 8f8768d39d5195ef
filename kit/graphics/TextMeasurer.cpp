/*
 * Lays text out in lines on top of three things a measurer supplies: line metrics, the width of a
 * run and the breaking into lines. layout() cleans the text, has it broken, drops the lines past
 * the limits and cuts the last one kept with truncate(), which searches for the longest cut that
 * fits; the size functions are layouts with other options. The process's measurer sits behind a
 * mutex, with an atomic count beside it that shows when it was replaced. The fixed-width measurer
 * at the end classifies characters the same way for measuring and for breaking, so the two agree.
 */
#include "kit/graphics/TextMeasurer.h"

#include "kit/foundation/Mutex.h"
#include "kit/graphics/internal/TextSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <unicode/uchar.h>

namespace kit {

namespace ts = textsupport;

namespace {

constexpr const char* ellipsis = "\xE2\x80\xA6"; // …
// Slack for rounding in sums of fractional widths, so that a text exactly as wide as its limit
// still fits.
constexpr double tolerance = 1e-9;

struct Installed {
    Mutex mutex;
    std::shared_ptr<TextMeasurer> measurer KIT_GUARDED_BY(mutex);
};

Installed& installed() {
    static Installed* shared = new Installed; // never destroyed: used until exit
    return *shared;
}

// Creating the default measurer in current() does not count; only install() does, with null as
// well.
std::atomic<std::uint64_t>& installations() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

// Zero, negative and NaN widths mean no limit, not that nothing fits. NaN needs its own test
// because NaN <= 0 is false.
double validWidth(double w) {
    return std::isnan(w) || w <= 0 ? std::numeric_limits<double>::infinity() : w;
}

// Byte offsets of every code point boundary of text, from 0 to text.size().
std::vector<std::size_t> boundaries(std::string_view text) {
    // Entry k is the byte length of the first k code points, so there is one entry more than code
    // points: "éa" gives 0, 2, 3 and an empty text just 0.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < text.size();) {
        out.push_back(i);
        i += ts::decode(text, i).length;
    }
    out.push_back(text.size());
    return out;
}

std::string_view trimTrailingSpaces(std::string_view text) {
    while (!text.empty()) {
        // Find the start of the last code point.
        std::size_t start = text.size() - 1;
        // UTF-8 continuation bytes have the form 10xxxxxx; stepping back over them reaches the
        // lead byte. In "é" (C3 A9) A9 is skipped and C3 stops the loop.
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        if (!ts::isBreakingSpace(ts::decode(text, start).value)) {
            break;
        }
        text = text.substr(0, start);
    }
    return text;
}

std::string_view trimLeadingSpaces(std::string_view text) {
    while (!text.empty()) {
        auto cp = ts::decode(text, 0);
        if (!ts::isBreakingSpace(cp.value)) {
            break;
        }
        text = text.substr(cp.length);
    }
    return text;
}

// The end of the paragraph that contains offset (the next hard break or the end of text).
std::size_t paragraphEnd(std::string_view text, std::size_t offset) {
    for (std::size_t i = offset; i < text.size(); ++i) {
        if (ts::hardBreakLength(text, i) > 0) {
            return i;
        }
    }
    return text.size();
}

} // namespace

// The default is made on first need, and again after install(nullptr). The caller's shared_ptr
// keeps its measurer alive even if another is installed meanwhile.
std::shared_ptr<TextMeasurer> TextMeasurer::current() {
    auto& state = installed();
    MutexLock lock(state.mutex);
    auto& measurer = state.measurer;
    if (!measurer) {
        measurer = std::make_shared<PangoTextMeasurer>();
    }
    return measurer;
}

void TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) {
    auto& state = installed();
    MutexLock lock(state.mutex);
    state.measurer = std::move(measurer);
    // Counted while the lock is held, so whoever reads the new number and then calls current()
    // gets this measurer or a later one. Fetching the measurer first and the number second could
    // file old measurements under the new number.
    installations().fetch_add(1, std::memory_order_release);
}

std::uint64_t TextMeasurer::installation() {
    return installations().load(std::memory_order_acquire);
}

std::string TextMeasurer::truncate(std::string_view text, const Font& font, double maxWidth,
                                   LineBreakMode mode) const {
    maxWidth = validWidth(maxWidth);
    if (mode != LineBreakMode::TruncateHead && mode != LineBreakMode::TruncateTail &&
        mode != LineBreakMode::TruncateMiddle) {
        return std::string(text);
    }
    if (width(text, font) <= maxWidth + tolerance) {
        return std::string(text);
    }
    auto bounds = boundaries(text);
    std::size_t count = bounds.size() - 1; // code points
    // The text keeping `keep` code points, cut as the mode says.
    auto candidate = [&](std::size_t keep) {
        std::string out;
        // Spaces beside the cut are dropped so the ellipsis touches a word: "hello world" keeping
        // 6 code points at the tail gives "hello…". Cutting at the boundaries never splits a UTF-8
        // sequence.
        if (mode == LineBreakMode::TruncateTail) {
            out = trimTrailingSpaces(text.substr(0, bounds[keep]));
            out += ellipsis;
        } else if (mode == LineBreakMode::TruncateHead) {
            out = ellipsis;
            out += trimLeadingSpaces(text.substr(bounds[count - keep]));
        } else {
            // An odd count gives the front one more: keeping 5 takes 3 from the front and 2 from
            // the back.
            std::size_t front = (keep + 1) / 2, back = keep / 2;
            out = trimTrailingSpaces(text.substr(0, bounds[front]));
            out += ellipsis;
            out += trimLeadingSpaces(text.substr(bounds[count - back]));
        }
        return out;
    };
    // The most code points that still fit with the ellipsis (0 keeps the ellipsis alone).
    std::size_t lo = 0, hi = count;
    // A binary search, which relies on a longer cut not being narrower. mid rounds up, or lo = mid
    // would stand still once hi is lo + 1. With half-em letters at 10 points, "abcdefgh" in 30
    // tries 4 (25 wide, fits), 6 (35, too wide) and 5 (30, fits), giving "abcde…".
    while (lo < hi) {
        std::size_t mid = (lo + hi + 1) / 2;
        if (width(candidate(mid), font) <= maxWidth + tolerance) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // Keeping 0 is never measured, so the lone ellipsis comes back even where it is wider than
    // maxWidth.
    return candidate(lo);
}

TextLayout TextMeasurer::layout(std::string_view input, const Font& font,
                                const TextLayoutOptions& options) const {
    TextLayout out;
    // Set before the test for empty text, so an empty layout still carries the font's line height.
    out.metrics = lineMetrics(font);
    if (input.empty()) {
        return out;
    }
    // Declared outside the if because text may view it until the end of the layout.
    std::string cleaned;
    std::string_view text = input;
    if (!ts::isClean(input)) {
        cleaned = ts::clean(input);
        text = cleaned;
    }
    double maxWidth = validWidth(options.maxWidth);
    LineBreakMode mode = options.lineBreakMode;
    out.lines = breakLines(text, font, maxWidth, mode);

    std::size_t limit = out.lines.size();
    if (options.numberOfLines > 0) {
        limit = std::min(limit, static_cast<std::size_t>(options.numberOfLines));
    }
    if (std::isfinite(options.maxHeight) && out.metrics.lineHeight > 0) {
        // A height of 40 with lines of 16.8 fits 2. The tolerance keeps a quotient that falls just
        // short of a whole number from losing a line, and a height below one line still shows one.
        double fit = std::floor(options.maxHeight / out.metrics.lineHeight + tolerance);
        limit = std::min(limit, static_cast<std::size_t>(std::max(1.0, fit)));
    }
    if (limit < out.lines.size()) {
        out.truncated = true;
        // limit is at least 1 here, as a line limit counts only above 0 and the height allows at
        // least one line, so back() is valid.
        out.lines.resize(limit);
        TextLine& last = out.lines.back();
        // The wrapping modes leave the last line as it was broken; only the layout's truncated
        // flag tells that more followed.
        bool cuts = mode == LineBreakMode::Clip || mode == LineBreakMode::TruncateHead ||
                    mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateMiddle;
        if (cuts) {
            // The last line shows the rest of its paragraph, cut at the edge.
            std::size_t end = paragraphEnd(text, last.start);
            // Starts from the rest of the paragraph, not the wrapped line, so the cut can fill the
            // width. At 10 points with half-em letters and a width of 50, "one two three" wraps
            // after "one two", but cut at the tail it shows "one two t…".
            std::string_view rest = trimTrailingSpaces(text.substr(last.start, end - last.start));
            last.length = rest.size();
            last.truncated = true;
            if (mode == LineBreakMode::Clip) {
                last.text = std::string(rest);
            } else {
                std::string forced = truncate(rest, font, maxWidth, mode);
                // Adding the ellipsis first gives truncate() something to answer: the marked text
                // if it fits, else a shorter cut with one mark. The mark goes at the end whatever
                // the mode, and an empty last line becomes "…".
                if (forced == rest) {
                    // The paragraph fits, but later paragraphs are left out: mark the cut anyway.
                    forced =
                        truncate(std::string(rest) + ellipsis, font, maxWidth, LineBreakMode::TruncateTail);
                }
                last.text = forced;
            }
            // The width from breakLines() belonged to the wrapped text, which has just been
            // replaced.
            last.width = width(last.text, font);
        }
    }
    double widest = 0;
    for (const TextLine& line : out.lines) {
        widest = std::max(widest, line.width);
    }
    // A clipped line, or a single character wider than the limit, keeps its full width in its line
    // but does not widen the layout.
    out.size = {std::min(widest, maxWidth), static_cast<double>(out.lines.size()) * out.metrics.lineHeight};
    return out;
}

// Hard breaks still count: a text with one newline in it is two lines high.
Size TextMeasurer::size(std::string_view text, const Font& font) const {
    return layout(text, font).size;
}

Size TextMeasurer::size(std::string_view text, const Font& font, double maxWidth) const {
    TextLayoutOptions options;
    options.maxWidth = maxWidth;
    return layout(text, font, options).size;
}

Size TextMeasurer::boundingSize(std::string_view text, const Font& font, Size constrained, LineBreakMode mode,
                                int numberOfLines) const {
    TextLayoutOptions options;
    options.maxWidth = constrained.width;
    options.numberOfLines = numberOfLines;
    options.lineBreakMode = mode;
    return layout(text, font, options).size;
}

// ---- FixedTextMeasurer

namespace {

// One code point with its byte range in the whole text, not in its paragraph, so that a line can
// be cut straight out of the text.
struct Glyph {
    std::size_t start = 0;
    std::size_t length = 0;
    double width = 0;
    bool space = false;
    bool wide = false;
};

Glyph classify(const ts::CodePoint& cp, double em) {
    Glyph g;
    g.start = cp.start;
    g.length = cp.length;
    auto c = static_cast<UChar32>(cp.value);
    if (ts::isBreakingSpace(cp.value)) {
        g.space = true;
    }
    int eaw = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    g.wide = eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH;
    // Must come before the category test: a tab is a control character to ICU and would otherwise
    // measure nothing.
    if (c == U'\t') {
        g.width = em / 2;
        return g;
    }
    int8_t type = u_charType(c);
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR ||
        type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR) {
        g.width = 0;
    } else {
        g.width = g.wide ? em : em / 2;
    }
    return g;
}

} // namespace

// At 10 points: 10, -2 and 12. The line height is the ascender less the descender, so lines leave
// no gap.
LineMetrics FixedTextMeasurer::lineMetrics(const Font& font) const {
    double em = font.pointSize();
    return {em, -0.2 * em, 1.2 * em};
}

// Spaces at the end count here, whereas the lines breakLines() gives are measured without them.
double FixedTextMeasurer::width(std::string_view text, const Font& font) const {
    double em = font.pointSize();
    double total = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto cp = ts::decode(text, i);
        total += classify(cp, em).width;
        i += cp.length;
    }
    return total;
}

std::vector<TextLine> FixedTextMeasurer::breakLines(std::string_view text, const Font& font, double maxWidth,
                                                    LineBreakMode mode) const {
    std::vector<TextLine> lines;
    if (text.empty()) {
        return lines;
    }
    maxWidth = validWidth(maxWidth);
    double em = font.pointSize();
    bool charMode = mode == LineBreakMode::CharWrap;

    // Adds glyphs [from, to) as a line without the spaces at its end. A line of only spaces
    // becomes an empty one at its first space, and an empty paragraph one at the paragraph's
    // start.
    auto emit = [&](const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to,
                    std::size_t paragraphStart) {
        std::size_t end = to;
        while (end > from && glyphs[end - 1].space) {
            --end;
        }
        TextLine line;
        if (from < end) {
            line.start = glyphs[from].start;
            line.length = glyphs[end - 1].start + glyphs[end - 1].length - line.start;
            for (std::size_t k = from; k < end; ++k) {
                line.width += glyphs[k].width;
            }
        } else {
            line.start = from < glyphs.size() ? glyphs[from].start : paragraphStart;
        }
        line.text = std::string(text.substr(line.start, line.length));
        lines.push_back(std::move(line));
    };

    std::size_t offset = 0;
    // Stops only after a paragraph with no break behind it, so "a\n" goes round twice and gives
    // "a" and an empty line starting at byte 2.
    while (true) {
        // One paragraph: [offset, end).
        std::size_t end = paragraphEnd(text, offset);
        std::vector<Glyph> glyphs;
        for (std::size_t i = offset; i < end;) {
            auto cp = ts::decode(text, i);
            glyphs.push_back(classify(cp, em));
            i += cp.length;
        }
        std::size_t n = glyphs.size();
        // A break may come before glyph k when this is true.
        auto breakBefore = [&](std::size_t k) {
            // Looks at the glyph before k, so k must be at least 1; callers test k > start first.
            if (charMode) {
                return true;
            }
            const Glyph& prev = glyphs[k - 1];
            const Glyph& cur = glyphs[k];
            if (cur.space) {
                return false; // spaces stay with the line before them
            }
            return prev.space || prev.wide || cur.wide;
        };
        std::size_t start = 0;
        double lineWidth = 0;
        std::size_t breakAt = 0; // 0: no opportunity yet on this line
        for (std::size_t i = 0; i < n; ++i) {
            const Glyph& g = glyphs[i];
            // Spaces widen the line but never wrap it: they may run past the edge, where they are
            // trimmed, and the next visible character makes the break.
            if (g.space) {
                lineWidth += g.width;
                continue;
            }
            if (i > start && breakBefore(i)) {
                breakAt = i;
            }
            // i > start leaves at least one glyph on each line, so a character wider than the
            // limit gets its own line and the loop ends. Zero-width marks do not wrap by
            // themselves.
            while (i > start && g.width > 0 && lineWidth + g.width > maxWidth + tolerance) {
                // Cuts at the last opportunity, or inside the word if there was none. With "one
                // two three" at 10 points in 50, the "r" would reach 55; the cut falls before
                // "three", and "th" moves down with a width of 10.
                std::size_t cut = breakAt > start ? breakAt : i;
                emit(glyphs, start, cut, offset);
                start = cut;
                lineWidth = 0;
                breakAt = 0;
                // Measures what moved to the new line and finds its break opportunities again, as
                // the old ones lay before the cut. If it still overflows with the current glyph,
                // the loop cuts once more.
                for (std::size_t k = start; k < i; ++k) {
                    lineWidth += glyphs[k].width;
                    if (k > start && breakBefore(k)) {
                        breakAt = k;
                    }
                }
                if (i > start && breakBefore(i)) {
                    breakAt = i;
                }
            }
            lineWidth += g.width;
        }
        // The paragraph's last line, or its only, empty one when it has no glyphs.
        emit(glyphs, start, n, offset);
        std::size_t breakLength = ts::hardBreakLength(text, end);
        if (breakLength == 0) {
            break;
        }
        offset = end + breakLength;
    }
    return lines;
}

} // namespace kit
