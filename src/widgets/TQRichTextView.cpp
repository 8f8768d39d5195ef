/*
 * Lays out and draws text with emoji pictures, coloured links and coloured names, and reports
 * touches on them. analyze turns the text into runs, attributes spreads these over arrays with one
 * entry per UTF-16 unit, and layoutText breaks the units into lines and records rectangles for the
 * touchable runs. draw repeats this whole path each time it is called, which also refreshes the
 * rectangles that report searches. Ranges count UTF-16 units of the analyzed text, in which an
 * emoji code has shrunk to one space.
 */
#include "widgets/TQRichTextView.h"

#include "kit/foundation/Format.h"
#include "kit/foundation/Regex.h"
#include "kit/foundation/Text.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/TextMeasurer.h"

#include <algorithm>

namespace pellak {

namespace {

// The part of a range that lies inside a text of the given length.
kit::Range clipRange(kit::Range range, std::size_t length) {
    // The location is limited first, so that the subtraction below cannot wrap around. For a
    // length of 5, {3, 4} becomes {3, 2} and {8, 2} becomes {5, 0}.
    const std::size_t location = std::min<std::size_t>(range.location, length);
    return {location, std::min<std::size_t>(range.length, length - location)};
}

void colourRange(RichTextAttributes& text, kit::Range range, const kit::Color& color) {
    const auto r = clipRange(range, text.text.size());
    for (std::size_t i = r.location; i < r.location + r.length; ++i) {
        text.colors[i] = color;
    }
}

// These units open a surrogate pair. Layout must keep them on the same line as the unit that
// follows.
bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// A line never shows more units than this, so the break search reads a bounded window of the
// rest of a long text.
std::size_t breakWindow(double width, const kit::Font& font) {
    // Takes a fifth of the point size as the narrowest character, with a floor that avoids
    // dividing by zero. At size 10 and width 300 this gives 300 / 2 + 2 = 152 units; narrow views
    // get at least 64.
    const double narrowest = std::max(font.pointSize() * 0.2, 0.5);
    return std::max<std::size_t>(64, static_cast<std::size_t>(width / narrowest) + 2);
}

} // namespace

// ---- Runs ----------------------------------------------------------------------------------------

void TQRichTextBaseRun::replaceTextWithAttributedString(RichTextAttributes& text) {
    // Enters this run as the owner of its units, which layoutText later reads to build touch
    // rectangles. Where ranges overlap, the run applied last wins. shared_from_this requires the
    // run to be held by a shared pointer.
    const auto r = clipRange(range, text.text.size());
    for (std::size_t i = r.location; i < r.location + r.length; ++i) {
        text.runs[i] = std::static_pointer_cast<TQRichTextBaseRun>(shared_from_this());
    }
}

void TQRichTextBaseRun::replaceTextNameAttributedString(RichTextAttributes& text) {
    colourRange(text, nameRange, TQRichTextView::nameColor());
    colourRange(text, reNameRange, TQRichTextView::nameColor());
}

// The base run paints nothing of its own. draw calls this for units with a delegate width and does
// not use the result.
bool TQRichTextBaseRun::drawRunWithRect(kit::Canvas&, const kit::Rect&) const {
    return false;
}

// The picture is a tenth larger than the line's text height. The descender is negative, so an
// ascender of 12 and a descender of -3 give about 15 * 1.1 = 16.5. originalFont must be set first,
// which analyze does.
double TQRichTextImageRun::pictureWidth() const {
    const auto metrics = kit::TextMeasurer::current()->lineMetrics(originalFont);
    return (metrics.ascender - metrics.descender) * static_cast<double>(1.1f);
}

void TQRichTextImageRun::replaceTextWithAttributedString(RichTextAttributes& text) {
    const auto r = clipRange(range, text.text.size());
    // Changes one unit in place and so keeps the text's length, on which the other arrays and the
    // ranges of later runs depend. The width marks the unit as a picture for layoutText and draw.
    if (r.length > 0) {
        text.text[r.location] = u' ';
        text.delegateWidths[r.location] = pictureWidth();
    }
    TQRichTextBaseRun::replaceTextWithAttributedString(text);
}

// The position of a code is part of its picture's name: the first is expression_0, the second
// expression_1. Inserting or moving a code would therefore give the ones after it the wrong
// pictures.
const std::vector<std::string>& TQRichTextEmojiRun::emojiStringArray() {
    static const std::vector<std::string> codes = {
        "[爱心]", "[鄙视]", "[闭嘴]", "[便便]", "[打脸]", "[大笑]", "[得意]", "[低调]", "[滴汗]", "[点赞]",
        "[发财]", "[发呆]", "[发困]", "[发怒]", "[服了]", "[尴尬]", "[感动]", "[害羞]", "[好色]", "[坏笑]",
        "[惊讶]", "[瞌睡]", "[抠鼻]", "[哭泣]", "[泪目]", "[茫然]", "[难过]", "[难受]", "[呕吐]", "[祈求]",
        "[气愤]", "[敲头]", "[亲亲]", "[亲吻]", "[人品]", "[胜利]", "[调皮]", "[痛苦]", "[偷笑]", "[投降]",
        "[微笑]", "[无趣]", "[无视]", "[戴花]", "[嘘嘘]", "[眩晕]", "[疑问]", "[再见]", "[抓狂]", "[自信]"};
    return codes;
}

// Copies the text to `out` and replaces each known code by one space and a run. `pending` collects
// what follows a "[" and is empty outside brackets; `removed` counts the units dropped so far.
// Unknown codes are copied through unchanged.
std::string TQRichTextEmojiRun::analyzeText(const std::string& text, std::vector<RichTextRunPtr>& runs) {
    static const std::vector<std::u16string> codes = [] {
        std::vector<std::u16string> out;
        for (const auto& code : emojiStringArray()) {
            out.push_back(kit::text::toUtf16(code));
        }
        return out;
    }();
    const std::u16string units = kit::text::toUtf16(text);
    std::u16string out;
    std::u16string pending;
    std::int64_t removed = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (c != u'[' && pending.empty()) {
            out += c;
            continue;
        }
        if (c == u'[' && !pending.empty()) {
            out += pending; // the earlier "[" was never closed
            pending.clear();
        }
        pending += c;
        // The end of the text also closes a pending piece, so an unfinished "[abc" is copied out
        // instead of being lost.
        if (c == u']' || i + 1 == units.size()) {
            auto found = std::find(codes.begin(), codes.end(), pending);
            if (found != codes.end()) {
                auto run = kit::create<TQRichTextEmojiRun>();
                const auto position = static_cast<unsigned long>(found - codes.begin());
                // Converts the index of the "]" to the position of the space in the output. In
                // "Hi[爱心][鄙视]" the first code ends at 5, giving 5 - 0 - 4 + 1 = 2, and `removed`
                // becomes 3. The second ends at 9, giving 9 - 3 - 4 + 1 = 3, right after the
                // first.
                run->range =
                    kit::Range(static_cast<std::size_t>(static_cast<std::int64_t>(i) - removed -
                                                        static_cast<std::int64_t>(pending.size()) + 1),
                               1);
                run->originalText = kit::format("expression_%lu", position);
                runs.push_back(run);
                out += u' ';
                removed += static_cast<std::int64_t>(pending.size()) - 1;
            } else {
                out += pending;
            }
            pending.clear();
        }
    }
    return kit::text::fromUtf16(out);
}

bool TQRichTextEmojiRun::drawRunWithRect(kit::Canvas& canvas, const kit::Rect& rect) const {
    // If no picture has this name, the reserved space stays blank.
    if (auto image = kit::Image::named(originalText)) {
        canvas.drawImage(*image, rect);
    }
    return true;
}

std::string TQRichTextURLRun::analyzeText(const std::string& text, std::vector<RichTextRunPtr>& runs) {
    static const kit::Regex pattern(kLinkPattern, kit::Regex::CaseInsensitive);
    // Links are searched in the text that already has its emoji replaced, so their ranges fit the
    // final text. The text is returned unchanged, which keeps the emoji ranges valid.
    for (const auto& match : pattern.allMatches(text)) {
        auto run = kit::create<TQRichTextURLRun>();
        run->range = match.range();
        run->originalText = match.text();
        runs.push_back(run);
    }
    return text;
}

void TQRichTextURLRun::replaceTextWithAttributedString(RichTextAttributes& text) {
    // The colour is all that draw shows of a link. The base call is what makes it touchable.
    colourRange(text, range, kit::Color::blueColor());
    TQRichTextBaseRun::replaceTextWithAttributedString(text);
}

std::string TQRichTextNameRun::analyzeText(const std::string& text, const std::optional<std::string>& name,
                                           const std::optional<std::string>& reName,
                                           std::vector<RichTextRunPtr>& runs) {
    // The text is expected to begin with the name, then two units, then the second name. Names of
    // 3 and 4 units give the ranges {0, 3} and {5, 4}. A missing name gives an empty range, which
    // colours nothing, and the run is added either way.
    auto run = kit::create<TQRichTextNameRun>();
    const std::size_t nameLength = name ? kit::text::length16(*name) : 0;
    const std::size_t reNameLength = reName ? kit::text::length16(*reName) : 0;
    run->nameRange = kit::Range(0, nameLength);
    run->reNameRange = kit::Range(nameLength + 2, reNameLength);
    runs.push_back(run);
    return text;
}

// ---- View ----------------------------------------------------------------------------------------

TQRichTextView::TQRichTextView() : TQRichTextView(kit::Rect()) {}

TQRichTextView::TQRichTextView(const kit::Rect& frame) : kit::View(frame) {}

// Like the other setters, this just asks for a redraw. The runs and rectangles are made anew when
// the text is next laid out.
void TQRichTextView::setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
}

void TQRichTextView::setFont(const kit::Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void TQRichTextView::setTextColor(const kit::Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TQRichTextView::setLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    setNeedsDisplay();
}

// The order matters: the emoji step shortens the text, and the link and name steps must measure
// the shortened one. The old rectangles go together with the old runs they point to.
std::string TQRichTextView::analyze(const std::string& text) const {
    runs_.clear();
    rects_.clear();
    std::string result = TQRichTextEmojiRun::analyzeText(text, runs_);
    result = TQRichTextURLRun::analyzeText(result, runs_);
    result = TQRichTextNameRun::analyzeText(result, nameString, reNameString, runs_);
    for (const auto& run : runs_) {
        // Must happen before attributes applies the runs, since picture widths are computed from
        // this font.
        run->originalFont = font_;
    }
    return result;
}

// A direct call also empties the touch rectangles, so touches find no run until the next layout.
std::string TQRichTextView::analyzeText(const std::string& text) {
    return analyze(text);
}

RichTextAttributes TQRichTextView::attributes() const {
    analyzed_ = analyze(text_);
    RichTextAttributes attributed;
    attributed.text = kit::text::toUtf16(*analyzed_);
    // The arrays run parallel to the text, and a run may change units but not their number. Runs
    // are applied in the order they were found, with the name run last, so a name's colour
    // replaces the blue of a link it overlaps.
    attributed.colors.assign(attributed.text.size(), textColor_);
    attributed.runs.assign(attributed.text.size(), nullptr);
    attributed.delegateWidths.assign(attributed.text.size(), std::nullopt);
    for (const auto& run : runs_) {
        run->replaceTextWithAttributedString(attributed);
        run->replaceTextNameAttributedString(attributed);
    }
    return attributed;
}

namespace {

struct RichLaid {
    RichTextAttributes text;
    std::vector<double> advance; // per UTF-16 unit (the second half of a pair: 0)
    std::vector<TQRichTextView::Line> lines;
    kit::LineMetrics metrics;
};

// Sums the half-open span from `from` up to but not including `to`; an equal pair gives 0.
double unitsWidth(const RichLaid& laid, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += laid.advance[i];
    }
    return sum;
}

} // namespace

// For callers that need just the lines. It still runs the full layout and refreshes the
// rectangles.
std::vector<TQRichTextView::Line> TQRichTextView::layoutText() const {
    RichTextAttributes ignored;
    return layoutText(ignored);
}

std::vector<TQRichTextView::Line> TQRichTextView::layoutText(RichTextAttributes& out) const {
    RichLaid laid;
    // This call clears rects_ through analyze, so the pushes further down start from an empty
    // list.
    laid.text = attributes();
    const auto measurer = kit::TextMeasurer::current();
    laid.metrics = measurer->lineMetrics(font_);
    const std::u16string& units = laid.text.text;
    const std::size_t length = units.size();
    laid.advance.assign(length, 0);
    for (std::size_t i = 0; i < length; ++i) {
        // A picture's own width comes before that of the space standing in for it. A surrogate
        // pair is measured whole, with its width on the first half, and line ends keep a width of
        // 0.
        if (laid.text.delegateWidths[i]) {
            laid.advance[i] = *laid.text.delegateWidths[i];
        } else if (isHighSurrogate(units[i]) && i + 1 < length) {
            laid.advance[i] = measurer->width(kit::text::fromUtf16(units.substr(i, 2)), font_);
            ++i;
        } else if (units[i] != u'\n' && units[i] != u'\r') {
            laid.advance[i] = measurer->width(kit::text::fromUtf16(units.substr(i, 1)), font_);
        }
    }

    const double width = bounds().width();
    // With an ascender of 12, a descender of -3 and a spacing of 2 the step is 17, so baselines
    // fall at 12, 29 and 46.
    const double step = laid.metrics.ascender - laid.metrics.descender + lineSpacing_;
    const std::size_t window = breakWindow(width, font_);
    double baseline = laid.metrics.ascender;
    std::size_t start = 0;
    while (start < length) {
        // Where the line breaker would break, within a window of the rest.
        const std::size_t take = std::min(window, length - start);
        const std::string rest = kit::text::fromUtf16(units.substr(start, take));
        const auto broken = measurer->breakLines(rest, font_, width, kit::LineBreakMode::WordWrap);
        std::size_t n = take;
        if (broken.size() > 1) {
            // The breaker's start is an offset into the UTF-8 string and has to be turned into
            // UTF-16 units. If the second line starts at byte 7 of "你好 ab", the first has 3 units.
            // With a single line, the whole window is taken.
            n = kit::text::length16(std::string_view(rest).substr(0, broken[1].start));
        }
        // At least one unit is used per pass, or the outer loop would not end in a view too narrow
        // for a character.
        n = std::max<std::size_t>(n, 1);
        // Shortened by whole characters until it fits; one character always stays.
        while (n > 1 && unitsWidth(laid, start, start + n) > width) {
            // The breaker saw pictures as ordinary spaces, so its line can be wider than the view
            // once the real widths are added up. If the last unit left is the first half of a
            // pair, its second half was just cut off, and it has to go as well.
            --n;
            if (n > 1 && isHighSurrogate(units[start + n - 1])) {
                --n;
            }
        }
        // A line reduced to the first half of a pair takes the second half too, even if the
        // character is wider than the view.
        if (isHighSurrogate(units[start + n - 1]) && start + n < length) {
            ++n;
        }
        laid.lines.push_back({kit::Range(start, n), baseline});
        // Touchable runs: one rectangle per run per line.
        std::size_t i = start;
        while (i < start + n) {
            // Neighbouring units with the same run pointer form one rectangle. A link that wraps
            // over two lines gets two, both leading to the same run.
            const auto& run = laid.text.runs[i];
            std::size_t j = i + 1;
            while (j < start + n && laid.text.runs[j] == run) {
                ++j;
            }
            if (run && run->isResponseTouch) {
                const double x = unitsWidth(laid, start, i);
                // The rectangle covers the height of the text without the line spacing, so a touch
                // in the gap between two lines hits nothing.
                rects_.push_back({kit::Rect(x, baseline - laid.metrics.ascender, unitsWidth(laid, i, j),
                                            laid.metrics.ascender - laid.metrics.descender),
                                  run});
            }
            i = j;
        }
        start += n;
        baseline += step;
    }
    // `units` refers into the text moved away here and must not be read after this point.
    out = std::move(laid.text);
    return laid.lines;
}

void TQRichTextView::draw(kit::Canvas& canvas) const {
    RichTextAttributes text;
    // Laying out again here keeps the touch rectangles in step with what is painted.
    const auto lines = layoutText(text);
    const auto metrics = kit::TextMeasurer::current()->lineMetrics(font_);
    const auto measurer = kit::TextMeasurer::current();
    for (const auto& line : lines) {
        double x = 0;
        std::size_t i = line.range.location;
        const std::size_t end = line.range.location + line.range.length;
        while (i < end) {
            if (text.delegateWidths[i]) {
                const double w = *text.delegateWidths[i];
                // The picture is a square that overhangs the text by a tenth. With an ascender of
                // 12 and a descender of -3 it starts about 13.2 above the baseline and ends about
                // 3.3 below it.
                const double a = metrics.ascender * static_cast<double>(1.1f);
                // The run is set wherever a width is, because TQRichTextImageRun fills in both for
                // the same unit.
                text.runs[i]->drawRunWithRect(canvas, kit::Rect(x, line.baseline - a, w, w));
                x += w;
                ++i;
                continue;
            }
            // Gathers units of one colour into a single drawing call and stops before a picture,
            // which takes the branch above.
            std::size_t j = i + 1;
            while (j < end && !text.delegateWidths[j] && text.colors[j] == text.colors[i]) {
                ++j;
            }
            const std::string segment = kit::text::fromUtf16(std::u16string_view(text.text).substr(i, j - i));
            // The point is the top left corner of the text, hence the baseline minus the ascender.
            canvas.drawText(segment, kit::Point(x, line.baseline - metrics.ascender), font_, text.colors[i]);
            x += measurer->width(segment, font_);
            i = j;
        }
    }
}

void TQRichTextView::report(const std::vector<kit::Touch>& touches, bool began) {
    auto delegate = delegage.lock();
    if (!delegate || touches.empty()) {
        return;
    }
    // Just the first touch counts, in this view's own coordinates.
    const kit::Point point = touches.front().locationIn(sharedAs<kit::View>());
    // Works on a copy because the delegate may trigger a new layout, which clears rects_ during
    // the loop. The copied pointers also keep the runs alive.
    const auto rects = rects_;
    for (const auto& [rect, run] : rects) {
        if (!rect.contains(point)) {
            continue;
        }
        if (began) {
            delegate->richTextViewTouchBeginRun(*this, run);
        } else {
            delegate->richTextViewTouchEndRun(*this, run);
        }
    }
}

void TQRichTextView::touchesBegan(const std::vector<kit::Touch>& touches) {
    report(touches, true);
}

// The end is looked up by the finger's last position, independently of the start. A finger that
// slides from one link to another ends on the second.
void TQRichTextView::touchesEnded(const std::vector<kit::Touch>& touches) {
    report(touches, false);
}

} // namespace pellak
