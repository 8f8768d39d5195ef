// Drawing helpers shared by the standard views' looks.

#include "kit/foundation/Text.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/render/internal/RenderSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit::render::detail {

// Draws rounded rectangles, hairlines, images and text through cairo and the pass's canvas. Fills
// and inside strokes both take their outline from the path builder here, which replaces cr's
// current path and caps the radius at half the shorter side. Plain text passes through a keyed
// layout cache; attributed text is cut into runs of equal attributes, measured, kept per thread,
// then drawn line by line on a common baseline. Both text caches empty themselves when
// TextMeasurer::current() returns another measurer, so nothing measured by the old one is reused.
void roundedRectPath(cairo_t* cr, const Rect& rect, double radius) {
    Rect r = rect.standardized();
    cairo_new_path(cr);
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    // Written as a negated test so that a NaN radius, like a zero or negative one, gives a plain
    // rectangle.
    if (!(radius > 0)) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    constexpr double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    // The corners run top right, bottom right, bottom left, top left. cairo_arc joins each arc to
    // the previous one with a straight line, which draws the edges between them, and closing the
    // path adds the left edge; another order would cross the shape.
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void fill(cairo_t* cr, const Rect& rect, double radius, const Color& color) {
    if (rect.isEmpty()) {
        return;
    }
    roundedRectPath(cr, rect, radius);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_fill(cr);
}

// Cairo centres a stroke on its path, so the path is inset by half the width to keep the outer
// edge on rect. With radius 8 and width 2, a 100 by 40 rect gets a 98 by 38 path of radius 7,
// whose outer edge has radius 8 again.
void strokeInside(cairo_t* cr, const Rect& rect, double radius, double width, const Color& color) {
    Rect r = rect.standardized();
    if (!(width > 0) || r.width() <= 0 || r.height() <= 0) {
        return;
    }
    // At this cap the strokes from opposite sides just meet: in a 10 by 4 rect a width of 6
    // becomes 2, and the two bands cover the full height of 4.
    width = std::min({width, r.width() / 2, r.height() / 2});
    Rect inner = r.insetBy(width / 2, width / 2);
    if (inner.isNull()) {
        return;
    }
    cairo_save(cr);
    roundedRectPath(cr, inner, std::max(0.0, radius - width / 2));
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Fills a strip one device pixel thick, 0.5 units at scale 2, reaching from y downwards. A stroked
// line would straddle y instead.
void hairline(Pass& pass, double x0, double x1, double y, const Color& color) {
    // A scale of zero or less counts as 1, which keeps the division below finite and the thickness
    // positive.
    double scale = pass.canvas.scale() > 0 ? pass.canvas.scale() : 1;
    double w = 1 / scale;
    cairo_t* cr = pass.cr;
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y, x1 - x0, w);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_fill(cr);
}

void drawImage(Pass& pass, const Image& image, const Rect& rect, std::optional<Color> tint) {
    if (rect.isEmpty()) {
        return;
    }
    // A template image has no colours of its own to show, so without a tint it falls back to blue.
    // In the test below, AlwaysOriginal ignores a tint, and the remaining modes are drawn as a
    // mask only when one is given.
    if (image.renderingMode() == ImageRenderingMode::AlwaysTemplate && !tint) {
        tint = Color(0, 122.0 / 255, 1);
    }
    if (tint && image.renderingMode() != ImageRenderingMode::AlwaysOriginal) {
        pass.canvas.fillMask(image, rect, *tint);
    } else {
        pass.canvas.drawImage(image, rect);
    }
}

namespace {

// What tells two cached layouts apart. An option that changes the layout but is missing here would
// let one request receive another's result, so a new one belongs in this key and in the hash.
struct LayoutKey {
    std::string text;
    Font font;
    double maxWidth;
    double maxHeight;
    int numberOfLines;
    LineBreakMode mode;
    bool operator==(const LayoutKey&) const = default;
};

// Must agree with LayoutKey's equality: equal keys have to hash alike, so a font property may be
// mixed in only if Font's own comparison looks at it too.
struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const {
        std::size_t h = std::hash<std::string>()(k.text);
        // Folding in shifted copies of h makes the order count, so a width of 100 with a height of
        // 50 does not simply cancel out to the same hash as the reverse.
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>()(k.font.name()));
        mix(std::hash<double>()(k.font.pointSize()));
        mix(static_cast<std::size_t>(k.font.weight()));
        mix(static_cast<std::size_t>(k.font.isItalic()));
        mix(std::hash<double>()(k.maxWidth));
        mix(std::hash<double>()(k.maxHeight));
        mix(static_cast<std::size_t>(k.numberOfLines));
        mix(static_cast<std::size_t>(k.mode));
        return h;
    }
};

struct LayoutCache {
    // Owning the measurer, not just noting its address, keeps a new one from appearing at the same
    // address and passing for the old.
    std::shared_ptr<TextMeasurer> measurer;
    std::unordered_map<LayoutKey, TextLayout, LayoutKeyHash> layouts;
};

} // namespace

// Looks the request up and measures only on a miss. The result is returned by value, so a later
// clearing of the cache does not touch what callers hold.
TextLayout layoutText(std::string_view text, const Font& font, const TextLayoutOptions& options) {
    static LayoutCache cache;
    constexpr std::size_t capacity = 2048;
    auto measurer = TextMeasurer::current();
    if (measurer != cache.measurer) {
        cache.layouts.clear();
        cache.measurer = measurer;
    }
    LayoutKey key{std::string(text),    font, options.maxWidth, options.maxHeight, options.numberOfLines,
                  options.lineBreakMode};
    auto it = cache.layouts.find(key);
    if (it != cache.layouts.end()) {
        return it->second;
    }
    TextLayout layout = measurer->layout(text, font, options);
    // A full cache is dropped whole rather than entry by entry, which needs no record of use; the
    // next requests simply measure again.
    if (cache.layouts.size() >= capacity) {
        cache.layouts.clear();
    }
    cache.layouts.emplace(std::move(key), layout);
    return layout;
}

// Draws at most one line, cut at its tail to fit, and returns the width of the line as laid out,
// or 0 when nothing was drawn.
double drawLineCentered(Pass& pass, std::string_view text, const Rect& rect, const LineStyle& style) {
    if (text.empty() || rect.width() <= 0) {
        return 0;
    }
    TextLayoutOptions options;
    options.maxWidth = rect.width();
    options.numberOfLines = 1;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    TextLayout layout = layoutText(text, style.font, options);
    if (layout.lines.empty()) {
        return 0;
    }
    // Centres on the layout's height: 20 high in a rect from 0 to 44 starts at 12. Text taller
    // than the rect sticks out equally above and below.
    Rect box(rect.x(), rect.midY() - layout.size.height / 2, rect.width(), layout.size.height);
    TextStyle ts;
    ts.font = style.font;
    ts.alignment = style.alignment;
    ts.lineBreakMode = LineBreakMode::TruncateTail;
    ts.numberOfLines = 1;
    // The shadow goes first so that the text covers it; both use the same layout, moved by the
    // offset.
    if (style.shadowColor && style.shadowColor->alpha() > 0) {
        ts.color = *style.shadowColor;
        pass.canvas.drawText(layout, box.offsetBy(style.shadowOffset.width, style.shadowOffset.height), ts);
    }
    ts.color = style.color;
    pass.canvas.drawText(layout, box, ts);
    return layout.lines.front().width;
}

namespace {

struct Segment {
    std::string text;
    Font font;
    Color color;
    std::optional<Color> background;
    std::optional<Color> shadow;
    Size shadowOffset;
    bool underline = false;
    double width = 0;
    TextLayout layout; // the text on one line in its font
};

// A line of an attributed text cut where its attributes change, measured.
struct PreparedLine {
    std::vector<Segment> segments;
    // Sum of the segments' widths, used to align the line whether it is drawn joined or in pieces.
    double width = 0;
    // When the runs differ only in their fonts (one colour, nothing behind, beside or under them,
    // each run in a font other than the one before it): the line's text and where each font
    // starts, drawn as one layout. Pango cuts its runs where the font changes as the segments
    // are cut, and places them side by side as they are measured.
    std::string joined;
    // Byte offsets into joined: "Hello " in bold before "world" in regular gives 0 and 6. Left
    // empty when the line has to be drawn segment by segment.
    std::vector<std::pair<std::size_t, Font>> runs;
};

// Whether Pango sees one font in both (the name asked for is only kept for descriptions).
bool samePangoFont(const Font& a, const Font& b) {
    return a.family() == b.family() && a.pointSize() == b.pointSize() && a.weight() == b.weight() &&
           a.isItalic() == b.isItalic();
}

// Fills the line's joined text and runs when its segments can be drawn as one.
void joinRuns(PreparedLine& line) {
    const std::vector<Segment>& segments = line.segments;
    if (segments.size() < 2) {
        return;
    }
    // Every segment is checked before anything is written, so a line that fails leaves joined and
    // runs empty. A tail cut inside one run fails too: the "…" takes the font of the text before
    // it.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        if (s.text.empty() || !(s.color == segments.front().color) ||
            (s.background && s.background->alpha() > 0) || (s.shadow && s.shadow->alpha() > 0) ||
            s.underline || (i > 0 && samePangoFont(s.font, segments[i - 1].font))) {
            return;
        }
    }
    for (const Segment& s : segments) {
        line.runs.emplace_back(line.joined.size(), s.font);
        line.joined += s.text;
    }
}

// The length of the UTF-8 sequence starting with byte c.
std::size_t sequenceLength(unsigned char c) {
    // A stray continuation byte or an invalid lead byte counts as 1, so a scan moves forward even
    // through malformed text.
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The lines of an attributed text laid out as layout says, cut into runs and measured.
std::vector<PreparedLine> prepareLines(const TextMeasurer& measurer, const AttributedString& text,
                                       const TextLayout& layout, const Font& baseFont, const Color& baseColor,
                                       bool asShadow) {
    const std::string& source = text.string();
    // Lines and cuts are counted in bytes here, but attributes are looked up by the offset
    // offset16 derives from them, so every lookup has to go through this.
    auto attributesAtByte = [&](std::size_t byte) {
        return text.attributesAt(kit::text::offset16(source, byte));
    };
    auto makeSegment = [&](std::string s, const TextAttributes& a) {
        Segment seg;
        seg.text = std::move(s);
        seg.font = a.font.value_or(baseFont);
        // A shadow pass keeps each run's font, so its glyphs take the same places as the text's,
        // but paints all of them in baseColor with no background, underline or shadow of their
        // own.
        seg.color = asShadow ? baseColor : a.foregroundColor.value_or(baseColor);
        if (!asShadow) {
            seg.background = a.backgroundColor;
            seg.shadow = a.shadowColor;
            seg.shadowOffset = a.shadowOffset;
            seg.underline = a.underline;
        }
        seg.width = measurer.width(seg.text, seg.font);
        if (!seg.text.empty()) {
            seg.layout = measurer.layout(seg.text, seg.font);
        }
        return seg;
    };
    // The source's [from, to) cut where the attributes change.
    auto addSource = [&](std::vector<Segment>& segments, std::size_t from, std::size_t to) {
        if (from >= to) {
            return;
        }
        std::size_t segStart = from;
        TextAttributes current = attributesAtByte(from);
        // Steps by whole characters and closes a segment when the next one's attributes differ.
        // For "abcd" with "cd" bold, "ab" is pushed at position 2; "cd" has no change after it and
        // is pushed after the loop.
        for (std::size_t pos = from; pos < to;) {
            std::size_t next = std::min(to, pos + sequenceLength(static_cast<unsigned char>(source[pos])));
            if (next < to) {
                TextAttributes a = attributesAtByte(next);
                if (!(a == current)) {
                    segments.push_back(makeSegment(source.substr(segStart, next - segStart), current));
                    segStart = next;
                    current = a;
                }
            }
            pos = next;
        }
        segments.push_back(makeSegment(source.substr(segStart, to - segStart), current));
    };
    // One entry per layout line, empty ones included, so that drawAttributed can use the same
    // index for both.
    std::vector<PreparedLine> prepared(layout.lines.size());
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        if (line.text.empty()) {
            continue;
        }
        std::vector<Segment>& segments = prepared[i].segments;
        // Start is clamped first, since length is limited by what remains after it: start 8 and
        // length 5 in a 10-byte source keep 2 bytes, and substr stays within range.
        const std::size_t start = std::min(line.start, source.size());
        const std::size_t length = std::min(line.length, source.size() - start);
        const std::string_view shown = std::string_view(source).substr(start, length);
        if (shown == line.text) {
            addSource(segments, start, start + length);
        } else {
            // A cut line: the source it keeps at its front and back in their runs, what was put
            // in between ("…") in the attributes of the character before it.
            const std::string_view drawn = line.text;
            // For "abcdefgh" drawn as "ab…gh", front becomes 2 and back 2, leaving the 3 bytes of
            // "…" as the middle.
            std::size_t front = 0;
            while (front < drawn.size() && front < shown.size() && drawn[front] == shown[front]) {
                ++front;
            }
            // Different characters can share their first bytes, so the match may end inside one.
            // Stepping back to its lead byte keeps segments from splitting a UTF-8 sequence.
            while (front > 0 && front < drawn.size() && continuationByte(drawn[front])) {
                --front;
            }
            std::size_t back = 0;
            // Counting only bytes beyond front keeps the two ends from overlapping, which would
            // draw repeated characters twice and make the middle's length underflow.
            while (back < drawn.size() - front && back < shown.size() - front &&
                   drawn[drawn.size() - 1 - back] == shown[shown.size() - 1 - back]) {
                ++back;
            }
            // The kept tail must likewise begin on a lead byte; shrinking it hands the partial
            // character to the middle.
            while (back > 0 && continuationByte(drawn[drawn.size() - back])) {
                --back;
            }
            addSource(segments, start, start + front);
            const std::string middle(drawn.substr(front, drawn.size() - front - back));
            if (!middle.empty()) {
                // With nothing kept at the front there is no character before the middle, so it
                // takes the attributes at the line's start.
                segments.push_back(
                    makeSegment(middle, attributesAtByte(front > 0 ? start + front - 1 : start)));
            }
            addSource(segments, start + length - back, start + length);
        }
        for (const Segment& seg : segments) {
            prepared[i].width += seg.width;
        }
        joinRuns(prepared[i]);
    }
    return prepared;
}

// Start and length are compared as well as text, because the same words elsewhere in the source
// may carry other attributes. Differing line counts also compare unequal.
bool sameLines(const std::vector<TextLine>& a, const std::vector<TextLine>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TextLine& x, const TextLine& y) {
        return x.start == y.start && x.length == y.length && x.text == y.text;
    });
}

// Attributed texts drawn again are cut and measured once: the thread keeps the texts it drew
// recently (a label's text and its shadow are two), the least recently drawn leaving first.
class PreparedTexts {
public:
    static PreparedTexts& forThread() {
        thread_local PreparedTexts texts;
        return texts;
    }

    // The shared pointer keeps the prepared lines alive for the caller even if their entry is
    // dropped later. Rect and alignment are not part of the match, as they affect only where the
    // lines are drawn.
    std::shared_ptr<const std::vector<PreparedLine>> lines(const AttributedString& text,
                                                           const TextLayout& layout, const Font& baseFont,
                                                           const Color& baseColor, bool asShadow) {
        auto measurer = TextMeasurer::current();
        if (measurer != measurer_) {
            entries_.clear();
            measurer_ = measurer;
        }
        // Searches from the back, where the latest texts are; the decrement inside the test lets
        // the unsigned index reach 0 without wrapping.
        for (std::size_t i = entries_.size(); i-- > 0;) {
            const Entry& e = entries_[i];
            if (e.asShadow == asShadow && e.text.string() == text.string() && e.baseFont == baseFont &&
                e.baseColor == baseColor && e.text == text && sameLines(e.lines, layout.lines)) {
                // Moves the hit to the end and keeps the others in order: A B C D with a hit on B
                // becomes A C D B. From here e names a different entry, hence the return through
                // back().
                if (i + 1 != entries_.size()) {
                    std::rotate(entries_.begin() + static_cast<std::ptrdiff_t>(i),
                                entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries_.end());
                }
                return entries_.back().prepared;
            }
        }
        if (entries_.size() >= kKept) {
            entries_.erase(entries_.begin());
        }
        entries_.push_back({text, layout.lines, baseFont, baseColor, asShadow,
                            std::make_shared<const std::vector<PreparedLine>>(
                                prepareLines(*measurer, text, layout, baseFont, baseColor, asShadow))});
        return entries_.back().prepared;
    }

private:
    static constexpr std::size_t kKept = 64;
    struct Entry {
        AttributedString text;
        // The same text wraps differently at another width, so the lines it was broken into are
        // part of the match.
        std::vector<TextLine> lines;
        Font baseFont;
        Color baseColor;
        bool asShadow = false;
        std::shared_ptr<const std::vector<PreparedLine>> prepared;
    };
    std::shared_ptr<TextMeasurer> measurer_;
    std::vector<Entry> entries_; // the most recently drawn last
};

// A segment's text at the top left corner `at`, in color.
void drawSegment(Pass& pass, const Segment& s, Point at, const Color& color) {
    // Kept from segment to segment: a font is copied (its family's name allocated) only when it
    // differs from the last one drawn.
    thread_local TextStyle style;
    if (!(style.font == s.font)) {
        style.font = s.font;
    }
    style.color = color;
    pass.canvas.drawText(s.layout, Rect(at, s.layout.size), style);
}

} // namespace

void drawAttributed(Pass& pass, const AttributedString& text, const TextLayout& layout, const Rect& rect,
                    const Font& baseFont, const Color& baseColor, TextAlignment alignment, bool asShadow) {
    const auto prepared = PreparedTexts::forThread().lines(text, layout, baseFont, baseColor, asShadow);
    for (std::size_t i = 0; i < layout.lines.size() && i < prepared->size(); ++i) {
        const PreparedLine& line = (*prepared)[i];
        if (line.segments.empty()) {
            continue;
        }
        double x = rect.minX();
        if (alignment == TextAlignment::Center) {
            // A line of 60 in a rect of 100 starts 20 in; one wider than the rect starts left of
            // it.
            x = rect.minX() + (rect.width() - line.width) / 2;
        } else if (alignment == TextAlignment::Right) {
            x = rect.maxX() - line.width;
        }
        // All runs of a line share this baseline, taken from the layout's metrics. Each segment's
        // top is then its own ascender above it: at baseline 30, ascenders of 12 and 20 give tops
        // of 18 and 10.
        double baseline = rect.minY() + layout.lineTop(i) + layout.metrics.ascender;
        // When the canvas returns false the line is drawn by segments below. The first segment's
        // colour serves for all, since joinRuns accepts only lines of one colour.
        if (!line.runs.empty() && pass.canvas.drawTextRuns(line.joined, line.runs, Point(x, baseline),
                                                           line.segments.front().color)) {
            continue;
        }
        for (const Segment& s : line.segments) {
            double top = baseline - s.font.ascender();
            if (s.background && s.background->alpha() > 0) {
                pass.canvas.save();
                pass.canvas.setFillColor(*s.background);
                // Spans the line's height rather than the segment's own, so backgrounds of runs in
                // different sizes line up.
                pass.canvas.fillRect(
                    Rect(x, rect.minY() + layout.lineTop(i), s.width, layout.metrics.lineHeight));
                pass.canvas.restore();
            }
            if (s.shadow && s.shadow->alpha() > 0) {
                drawSegment(pass, s, Point(x + s.shadowOffset.width, top + s.shadowOffset.height), *s.shadow);
            }
            drawSegment(pass, s, Point(x, top), s.color);
            if (s.underline) {
                pass.canvas.save();
                pass.canvas.setStrokeColor(s.color);
                // One sixteenth of the point size but at least 1: a 32 point font gets 2, a 14
                // point one gets 1.
                pass.canvas.setLineWidth(std::max(1.0, s.font.pointSize() / 16));
                pass.canvas.strokeLine(Point(x, baseline + 1.5), Point(x + s.width, baseline + 1.5));
                pass.canvas.restore();
            }
            x += s.width;
        }
    }
}

} // namespace kit::render::detail
