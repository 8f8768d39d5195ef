// Rich text laid out with each run in its own font (layoutAttributed in AttributedString.h).

#include "kit/foundation/Text.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/internal/TextBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6"; // …
constexpr double kTolerance = 1e-9;

// The length of the UTF-8 sequence starting with byte c (valid text only).
std::size_t sequenceLength(unsigned char c) {
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

// The length in bytes of the hard line break at offset (\n, \r, \r\n, U+2028, U+2029), else 0.
std::size_t hardBreakLength(std::string_view s, std::size_t i) {
    if (s[i] == '\n') {
        return 1;
    }
    if (s[i] == '\r') {
        return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    }
    if (s.substr(i, 3) == "\xE2\x80\xA8" || s.substr(i, 3) == "\xE2\x80\xA9") {
        return 3;
    }
    return 0;
}

// Blanks a wrapped line may end with: they hang past the edge and are not measured.
std::size_t spaceLength(std::string_view s, std::size_t i) {
    if (s[i] == ' ' || s[i] == '\t') {
        return 1;
    }
    return s.substr(i, 3) == "\xE3\x80\x80" ? 3 : 0; // ideographic space
}

// One stretch of the text in one font (byte range).
struct Span {
    std::size_t start;
    std::size_t end;
    Font font;
};

class RichText {
public:
    RichText(const AttributedString& text, const Font& base, const TextMeasurer& measurer)
        : source(text.string()), measurer(measurer) {
        // Cut where a run with a font starts or ends; each piece takes the font in effect there.
        const std::size_t length16 = text.length();
        std::vector<std::size_t> cuts{0, length16};
        for (const TextRun& run : text.runs()) {
            if (run.attributes.font) {
                cuts.push_back(std::min(run.range.location, length16));
                cuts.push_back(std::min(run.range.location + run.range.length, length16));
            }
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const std::size_t start = text::byteOffset(source, cuts[i]);
            const std::size_t end = text::byteOffset(source, cuts[i + 1]);
            if (end <= start) {
                continue;
            }
            Font font = text.attributesAt(cuts[i]).font.value_or(base);
            if (!spans.empty() && spans.back().font == font && spans.back().end == start) {
                spans.back().end = end;
            } else {
                spans.push_back({start, end, font});
            }
        }
    }

    const std::string& source;
    const TextMeasurer& measurer;
    std::vector<Span> spans;

    bool oneFont() const {
        return std::all_of(spans.begin(), spans.end(),
                           [&](const Span& s) { return s.font == spans[0].font; });
    }

    Font largestFont() const {
        Font largest = spans.front().font;
        for (const Span& s : spans) {
            if (s.font.pointSize() > largest.pointSize()) {
                largest = s.font;
            }
        }
        return largest;
    }

    // The font of the character at byte (the last one's at the end).
    const Font& fontAt(std::size_t byte) const {
        for (const Span& s : spans) {
            if (byte < s.end) {
                return s.font;
            }
        }
        return spans.back().font;
    }

    // The advance of [a, b), each part in its own font.
    double width(std::size_t a, std::size_t b) const {
        double w = 0;
        for (const Span& s : spans) {
            const std::size_t from = std::max(a, s.start);
            const std::size_t to = std::min(b, s.end);
            if (from < to) {
                w += measurer.width(std::string_view(source).substr(from, to - from), s.font);
            }
        }
        return w;
    }

    // b moved back over the blanks [a, b) ends with.
    std::size_t trimEnd(std::size_t a, std::size_t b) const {
        while (b > a) {
            std::size_t start = b - 1;
            while (start > a && (static_cast<unsigned char>(source[start]) & 0xC0) == 0x80) {
                --start;
            }
            if (spaceLength(source, start) != b - start) {
                break;
            }
            b = start;
        }
        return b;
    }

    // a moved on over the blanks [a, b) starts with.
    std::size_t trimStart(std::size_t a, std::size_t b) const {
        while (a < b) {
            std::size_t n = spaceLength(source, a);
            if (n == 0) {
                break;
            }
            a += n;
        }
        return a;
    }

    // Every code point boundary of [a, b), a and b included.
    std::vector<std::size_t> boundaries(std::size_t a, std::size_t b) const {
        std::vector<std::size_t> out;
        for (std::size_t i = a; i < b; i += sequenceLength(static_cast<unsigned char>(source[i]))) {
            out.push_back(i);
        }
        out.push_back(b);
        return out;
    }

    // Where a line may end inside [a, b) (b included), ascending.
    std::vector<std::size_t> breakOpportunities(std::size_t a, std::size_t b, LineBreakMode mode) const {
        std::vector<std::size_t> points = boundaries(a, b);
        if (mode == LineBreakMode::CharWrap) {
            points.erase(points.begin());
            return points;
        }
        // UTF-16 index of each boundary, to read the line breaker's answers back as bytes.
        std::u16string u16 = text::toUtf16(std::string_view(source).substr(a, b - a));
        std::vector<std::size_t> byteAt16(u16.size() + 1, b);
        std::size_t index16 = 0;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            byteAt16[std::min(index16, u16.size())] = points[i];
            const std::size_t bytes = points[i + 1] - points[i];
            index16 += bytes == 4 ? 2 : 1;
        }
        std::vector<std::size_t> out;
        if (auto plain = detail::plainLineBreaks(u16)) {
            for (std::size_t p : *plain) {
                out.push_back(byteAt16[std::min(p, u16.size())]);
            }
            if (out.empty() || out.back() != b) {
                out.push_back(b);
            }
            return out;
        }
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* it = ubrk_open(UBRK_LINE, "zh", reinterpret_cast<const UChar*>(u16.data()),
                                       static_cast<int32_t>(u16.size()), &status);
        if (U_FAILURE(status) || !it) {
            out.assign(points.begin() + 1, points.end());
            return out;
        }
        for (int32_t p = ubrk_first(it); p != UBRK_DONE; p = ubrk_next(it)) {
            if (p > 0) {
                out.push_back(byteAt16[std::min(static_cast<std::size_t>(p), u16.size())]);
            }
        }
        ubrk_close(it);
        if (out.empty() || out.back() != b) {
            out.push_back(b);
        }
        return out;
    }

    // The lines of the paragraph [a, b) wrapped at maxWidth.
    void breakParagraph(std::size_t a, std::size_t b, double maxWidth, LineBreakMode mode,
                        std::vector<TextLine>& lines) const {
        auto addLine = [&](std::size_t start, std::size_t end) {
            TextLine line;
            line.start = start;
            line.length = trimEnd(start, end) - start;
            line.text = source.substr(line.start, line.length);
            line.width = width(line.start, line.start + line.length);
            lines.push_back(std::move(line));
        };
        if (a == b) {
            addLine(a, a);
            return;
        }
        const std::vector<std::size_t> opportunities = breakOpportunities(a, b, mode);
        std::size_t start = a;
        std::size_t next = 0; // the first opportunity after start
        while (start < b) {
            while (next < opportunities.size() && opportunities[next] <= start) {
                ++next;
            }
            std::size_t end = start;
            for (std::size_t i = next; i < opportunities.size(); ++i) {
                if (width(start, trimEnd(start, opportunities[i])) > maxWidth + kTolerance) {
                    break;
                }
                end = opportunities[i];
            }
            if (end == start) {
                // A word longer than the line: cut it between characters (one at least).
                std::vector<std::size_t> points = boundaries(start, b);
                end = points[1];
                for (std::size_t i = 2; i < points.size() && width(start, points[i]) <= maxWidth + kTolerance;
                     ++i) {
                    end = points[i];
                }
            }
            addLine(start, end);
            start = end;
        }
    }

    std::vector<TextLine> breakLines(double maxWidth, LineBreakMode mode) const {
        std::vector<TextLine> lines;
        std::size_t start = 0;
        for (std::size_t i = 0; i < source.size();) {
            std::size_t n = hardBreakLength(source, i);
            if (n == 0) {
                ++i;
                continue;
            }
            breakParagraph(start, i, maxWidth, mode, lines);
            i += n;
            start = i;
        }
        // A text ending with a hard break has an empty last line.
        breakParagraph(start, source.size(), maxWidth, mode, lines);
        return lines;
    }

    std::size_t paragraphEnd(std::size_t offset) const {
        for (std::size_t i = offset; i < source.size(); ++i) {
            if (hardBreakLength(source, i) > 0) {
                return i;
            }
        }
        return source.size();
    }

    // [a, b) cut to maxWidth as mode says, keeping as many characters as fit with the "…" (in
    // the font of the character beside it). force: cut at the tail even when the whole fits.
    TextLine cut(std::size_t a, std::size_t b, double maxWidth, LineBreakMode mode, bool force) const {
        TextLine line;
        line.start = a;
        line.length = b - a;
        line.truncated = true;
        if (!force && width(a, b) <= maxWidth + kTolerance) {
            line.text = source.substr(a, b - a);
            line.width = width(a, b);
            return line;
        }
        const std::vector<std::size_t> points = boundaries(a, b);
        const std::size_t count = points.size() - 1;
        auto candidate = [&](std::size_t keep) {
            std::size_t frontEnd = a, backStart = b;
            if (mode == LineBreakMode::TruncateHead) {
                backStart = trimStart(points[count - keep], b);
            } else if (mode == LineBreakMode::TruncateMiddle) {
                frontEnd = trimEnd(a, points[(keep + 1) / 2]);
                backStart = trimStart(points[count - keep / 2], b);
            } else {
                frontEnd = trimEnd(a, points[keep]);
            }
            const Font& ellipsisFont = frontEnd > a ? fontAt(frontEnd - 1) : fontAt(std::min(backStart, b));
            TextLine c = line;
            c.text = source.substr(a, frontEnd - a) + kEllipsis + source.substr(backStart, b - backStart);
            c.width = width(a, frontEnd) + measurer.width(kEllipsis, ellipsisFont) + width(backStart, b);
            return c;
        };
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            std::size_t mid = (lo + hi + 1) / 2;
            if (candidate(mid).width <= maxWidth + kTolerance) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        return candidate(lo);
    }
};

} // namespace

TextLayout layoutAttributed(const AttributedString& text, const Font& base,
                            const TextLayoutOptions& options) {
    auto measurer = TextMeasurer::current();
    const std::string& source = text.string();
    if (source.empty() || !text::isValidUtf8(source) || source.find('\0') != std::string::npos) {
        // Nothing to break, or text the measurer cleans first: one font, the largest.
        Font font = base;
        for (const Font& f : text.fonts()) {
            font = f.pointSize() > font.pointSize() ? f : font;
        }
        return measurer->layout(source, font, options);
    }
    RichText rich(text, base, *measurer);
    if (rich.spans.empty() || rich.oneFont()) {
        return measurer->layout(source, rich.spans.empty() ? base : rich.spans.front().font, options);
    }
    const double maxWidth = std::isnan(options.maxWidth) || options.maxWidth <= 0
                                ? std::numeric_limits<double>::infinity()
                                : options.maxWidth;
    TextLayout out;
    out.metrics = measurer->lineMetrics(rich.largestFont());
    out.lines = rich.breakLines(maxWidth, options.lineBreakMode);
    std::size_t limit = out.lines.size();
    if (options.numberOfLines > 0) {
        limit = std::min(limit, static_cast<std::size_t>(options.numberOfLines));
    }
    if (std::isfinite(options.maxHeight) && out.metrics.lineHeight > 0) {
        double fit = std::floor(options.maxHeight / out.metrics.lineHeight + kTolerance);
        limit = std::min(limit, static_cast<std::size_t>(std::max(1.0, fit)));
    }
    if (limit < out.lines.size()) {
        out.truncated = true;
        out.lines.resize(limit);
        TextLine& last = out.lines.back();
        const LineBreakMode mode = options.lineBreakMode;
        if (mode == LineBreakMode::Clip || mode == LineBreakMode::TruncateHead ||
            mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateMiddle) {
            // The last line shows the rest of its paragraph, cut at the edge.
            const std::size_t end = rich.trimEnd(last.start, rich.paragraphEnd(last.start));
            if (mode == LineBreakMode::Clip) {
                last.length = end - last.start;
                last.text = source.substr(last.start, last.length);
                last.width = rich.width(last.start, end);
                last.truncated = true;
            } else {
                TextLine cut = rich.cut(last.start, end, maxWidth, mode, false);
                if (cut.text == source.substr(last.start, end - last.start)) {
                    // The paragraph fits, but later paragraphs are left out: mark the cut anyway.
                    cut = rich.cut(last.start, end, maxWidth, LineBreakMode::TruncateTail, true);
                }
                last = std::move(cut);
            }
        }
    }
    double widest = 0;
    for (const TextLine& line : out.lines) {
        widest = std::max(widest, line.width);
    }
    out.size = {std::min(widest, maxWidth), static_cast<double>(out.lines.size()) * out.metrics.lineHeight};
    return out;
}

} // namespace kit
