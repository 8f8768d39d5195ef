/*
 * Checks how labels and rich text are measured, broken into lines, cut, placed and cached. The
 * expected numbers are worked out by hand from the fixed text measurer, where a Latin character is
 * half the font size wide and a line is 1.2 times the font size high. Some tests go through a
 * label, others call layoutAttributed directly, and one compares its result with the current
 * measurer's plain layout. The measurer is shared state that labels look up when asked for a
 * layout, so a test that installs another must put a fixed one back.
 */
#include "ControlsFixture.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class LabelTest : public kit::testing::ControlsTest {};

// Builds a label without a frame, which the caller sets if the test needs one. A line count of 0
// means no limit.
std::shared_ptr<Label> makeLabel(const std::string& text, double fontSize, int lines = 1) {
    auto label = kit::create<Label>();
    label->setText(text);
    label->setFont(Font::systemFont(fontSize));
    label->setNumberOfLines(lines);
    return label;
}

// Fixed metrics: Latin characters are half an em wide, CJK one em, lines 1.2 em; sizeThatFits
// rounds both sides up.
TEST_F(LabelTest, SizeThatFitsWorkedOutByHand) {
    // An offered width of 0 counts as no limit, not as no room. At 10 points a character is 5
    // wide, so "ab cd" takes exactly 25 and still fits an offer of 25, while the next word goes to
    // a second line: 2 x 12 = 24 high.
    struct Case {
        const char* text;
        double fontSize;
        int lines;
        Size offered;
        Size expected;
    } cases[] = {
        {"Hello", 17, 1, {0, 0}, {43, 21}},             // 5 x 8.5 = 42.5, 20.4
        {"你好ab", 14, 1, {0, 0}, {42, 17}},            // 14 + 14 + 7 + 7, 16.8
        {"ab cd ef", 10, 1, {25, 100}, {40, 12}},       // one line ignores the width offered
        {"ab cd ef", 10, 0, {25, 100}, {25, 24}},       // "ab cd" / "ef"
        {"ab cd ef gh ij", 10, 2, {25, 100}, {25, 24}}, // three lines cut to two
        {"ab cd ef gh ij", 10, 0, {25, 0}, {25, 36}},   // the height offered does not cut
        {"ab\ncd", 10, 0, {0, 0}, {10, 24}},            // hard break
        {"", 17, 1, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        auto label = makeLabel(c.text, c.fontSize, c.lines);
        EXPECT_EQ(label->sizeThatFits(c.offered), c.expected) << c.text << " lines " << c.lines;
    }
    // A label whose text was never set measures like one with empty text: no line is counted.
    auto none = kit::create<Label>();
    EXPECT_EQ(none->sizeThatFits({100, 100}), Size(0, 0));
}

TEST_F(LabelTest, SizeToFitKeepsTheOriginAndWrapsMultiLineAtTheCurrentWidth) {
    auto label = makeLabel("ab cd ef", 10, 0);
    label->setFrame({5, 6, 25, 10});
    // The current width of 25 is what the text wraps at, giving two lines, so the height grows
    // from 10 to 24.
    label->sizeToFit();
    EXPECT_EQ(label->frame(), Rect(5, 6, 25, 24));
}

TEST_F(LabelTest, AttributedTextMeasuresEachRunInItsOwnFont) {
    auto label = kit::create<Label>();
    label->setFont(Font::systemFont(10));
    AttributedString text("ab");
    TextAttributes big;
    big.font = Font::systemFont(20);
    big.foregroundColor = Color::redColor();
    // The range covers only the "b"; the "a" keeps the label's own 10-point font.
    text.addAttributes(big, Range(1, 1));
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), std::optional<std::string>("ab"));
    EXPECT_EQ(label->sizeThatFits({0, 0}), Size(15, 24)); // 5 + 10 wide, lines of the 20-point font
    EXPECT_EQ(label->attributedText()->attributesAt(1).foregroundColor, Color::redColor());
    EXPECT_FALSE(label->attributedText()->attributesAt(0).foregroundColor.has_value());

    label->setText("abc"); // plain text drops the attributes
    EXPECT_FALSE(label->attributedText().has_value());
    // The width is 15 as before, now from 3 x 5, so it is the height falling from 24 to 12 that
    // shows the big font is gone.
    EXPECT_EQ(label->sizeThatFits({0, 0}), Size(15, 12));
}

// Rich text breaks and cuts by each run's own width: base 10 points (Latin 5 wide, lines 12),
// the runs marked big at 20 points (Latin 10 wide, lines 24 for the whole text).
TEST_F(LabelTest, AttributedLinesBreakAndCutByEachRunsWidth) {
    // The range big marks the characters set at 20 points. The field widest is the longest line's
    // full width, before the limit is applied: "ab cd" with a big "cd" is 3 x 5 + 2 x 10 = 35.
    struct Case {
        const char* name;
        const char* text;
        Range big;
        double width;
        int lines;
        LineBreakMode mode;
        std::vector<std::string> expected;
        bool truncated;
        double widest;
    } cases[] = {
        {"one line fits", "ab cd", {3, 2}, 100, 1, LineBreakMode::TruncateTail, {"ab cd"}, false, 35},
        {"wraps after the space", "ab cd", {3, 2}, 20, 0, LineBreakMode::WordWrap, {"ab", "cd"}, false, 20},
        {"a long word breaks between characters",
         "abcd",
         {0, 4},
         25,
         0,
         LineBreakMode::WordWrap,
         {"ab", "cd"},
         false,
         20},
        {"tail cut keeps the big run",
         "abcdef",
         {0, 2},
         30,
         1,
         LineBreakMode::TruncateTail,
         {"abc…"},
         true,
         30},
        {"head cut", "abcdef", {0, 2}, 20, 1, LineBreakMode::TruncateHead, {"…def"}, true, 20},
        {"lines left out end with the cut",
         "ab cd\nef",
         {0, 2},
         100,
         1,
         LineBreakMode::TruncateTail,
         {"ab cd…"},
         true,
         40},
        {"clip keeps the whole rest", "abcdef", {0, 2}, 30, 1, LineBreakMode::Clip, {"abcdef"}, true, 40},
        {"hard breaks", "ab\n\ncd", {0, 2}, 100, 0, LineBreakMode::WordWrap, {"ab", "", "cd"}, false, 20},
    };
    // The ellipsis counts towards the width. In the tail cut, "ab" takes 20, "c" 5 and the
    // ellipsis 5, which fills the 30 exactly; one more character would not fit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttributedString text(c.text);
        TextAttributes big;
        big.font = Font::systemFont(20);
        text.addAttributes(big, c.big);
        TextLayoutOptions options;
        options.maxWidth = c.width;
        options.numberOfLines = c.lines;
        options.lineBreakMode = c.mode;
        TextLayout layout = layoutAttributed(text, Font::systemFont(10), options);
        std::vector<std::string> lines;
        for (const auto& line : layout.lines) {
            lines.push_back(line.text);
        }
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(layout.truncated, c.truncated);
        // The reported width stops at the limit. Clipping keeps all 40 points of text in its line
        // but reports 30.
        EXPECT_DOUBLE_EQ(layout.size.width, std::min(c.widest, c.width));
        // Each line is 24 high, even an empty one or one with small characters only, so the three
        // lines of the hard-break case make 72.
        EXPECT_DOUBLE_EQ(layout.size.height, 24.0 * static_cast<double>(lines.size()));
    }
}

TEST_F(LabelTest, AttributedTextInOneFontLaysOutAsPlainText) {
    AttributedString text("ab cd ef\u00e9");
    TextAttributes red;
    // Only the colour is set, so the run has no font of its own and must be measured in the base
    // font.
    red.foregroundColor = Color::redColor();
    text.addAttributes(red, Range(0, 2));
    TextLayoutOptions options;
    // At 22 wide, "ab cd" (25) does not fit, so each word takes a line. Three lines against a
    // limit of two make both paths wrap and cut, not just measure.
    options.maxWidth = 22;
    options.numberOfLines = 2;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    TextLayout rich = layoutAttributed(text, Font::systemFont(10), options);
    TextLayout plain = TextMeasurer::current()->layout(text.string(), Font::systemFont(10), options);
    ASSERT_EQ(rich.lines.size(), plain.lines.size());
    for (std::size_t i = 0; i < rich.lines.size(); ++i) {
        EXPECT_EQ(rich.lines[i].text, plain.lines[i].text);
    }
    EXPECT_EQ(rich.size, plain.size);
    // Broken text is measured cleaned, never read past its end.
    AttributedString broken(std::string("a\xff\0b", 4));
    broken.addAttributes(red, Range(0, 1));
    // The string was built with its length of 4, since the null byte inside would otherwise end it
    // early. The byte 0xff never occurs in valid UTF-8. Both must still give a single line.
    EXPECT_EQ(layoutAttributed(broken, Font::systemFont(10), {}).lines.size(), 1u);
}

TEST_F(LabelTest, AttributedRunsWithUtf16RangesAndOverlaps) {
    AttributedString text("😀ab"); // the emoji is two UTF-16 units
    // Lengths and ranges count UTF-16 units, not bytes or characters: 2 for the emoji, 1 each for
    // "a" and "b".
    EXPECT_EQ(text.length(), 4u);
    TextAttributes red, blue;
    red.foregroundColor = Color::redColor();
    blue.foregroundColor = Color::blueColor();
    text.addAttributes(red, Range(0, 3));
    text.addAttributes(blue, Range(2, 10)); // cut to the text; the later run wins
    // The range asked for ends at 12 but the text ends at 4, so 2 units are left. Unit 2 lies in
    // both runs and takes the blue of the later one.
    EXPECT_EQ(text.runs().back().range, Range(2, 2));
    EXPECT_EQ(text.attributesAt(1).foregroundColor, Color::redColor());
    EXPECT_EQ(text.attributesAt(2).foregroundColor, Color::blueColor());
    text.addAttributes(red, Range(9, 1)); // past the end: nothing
    EXPECT_EQ(text.runs().size(), 2u);
    AttributedString tail("c", blue);
    text.append(tail);
    EXPECT_EQ(text.string(), "😀abc");
    // Appending moves the tail's run along by the old length of 4. It stays a run of its own
    // although the run before it is blue too.
    EXPECT_EQ(text.runs().back().range, Range(4, 1));
}

TEST_F(LabelTest, DrawingRectIsCentredVerticallyAndAligned) {
    auto label = makeLabel("ab", 10);
    label->setFrame({0, 0, 100, 50});
    // The text is 10 by 12 in a frame of 100 by 50, so the top is (50 - 12) / 2 = 19 for each
    // alignment. Only x changes: 0, then (100 - 10) / 2 = 45, then 100 - 10 = 90.
    EXPECT_EQ(label->drawingRect(), Rect(0, 19, 10, 12));
    label->setTextAlignment(TextAlignment::Center);
    EXPECT_EQ(label->drawingRect(), Rect(45, 19, 10, 12));
    label->setTextAlignment(TextAlignment::Right);
    EXPECT_EQ(label->drawingRect(), Rect(90, 19, 10, 12));
}

TEST_F(LabelTest, TruncatesTheLastVisibleLine) {
    auto label = makeLabel("abcdefgh", 10);
    label->setFrame({0, 0, 30, 12});
    TextLayout layout = label->textLayout();
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_TRUE(layout.truncated);
    EXPECT_TRUE(layout.lines[0].text.ends_with("…"));
    // The text is 40 wide in a frame of 30, and the line must fit with its ellipsis included.
    EXPECT_LE(layout.lines[0].width, 30);

    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::CharWrap);
    label->setFrame({0, 0, 30, 100});
    EXPECT_EQ(label->textLayout().lines.size(), 2u); // "abcdef" / "gh"
}

// A measurer whose characters are twice as wide as the fixed one's.
class WideMeasurer : public FixedTextMeasurer {
public:
    double width(std::string_view text, const Font& font) const override {
        return 2 * FixedTextMeasurer::width(text, font);
    }
    // Halving the limit and doubling the resulting widths breaks text just where characters of
    // double width would. For "abcd" at 10 points and a limit of 100, the base breaks at 50 and
    // finds 20, which becomes 40. This must stay in step with width() above.
    std::vector<TextLine> breakLines(std::string_view text, const Font& font, double maxWidth,
                                     LineBreakMode mode) const override {
        auto lines = FixedTextMeasurer::breakLines(text, font, maxWidth / 2, mode);
        for (auto& line : lines) {
            line.width *= 2;
        }
        return lines;
    }
};

TEST_F(LabelTest, KeepsItsLayoutUntilItsSizeTextOrMeasurerChanges) {
    auto label = makeLabel("abcd", 10, 0);
    label->setFrame({0, 0, 100, 40});
    // The layout comes back by reference, so an unchanged address is the sign that the kept one
    // was handed out again. After the changes further down, the test compares widths and line
    // counts instead, as a new layout may well sit at the same address.
    const TextLayout* kept = &label->textLayout();
    EXPECT_DOUBLE_EQ(kept->size.width, 20);
    EXPECT_EQ(&label->textLayout(), kept);
    label->setFrame({10, 10, 100, 40}); // moved, not resized
    EXPECT_EQ(&label->textLayout(), kept);
    EXPECT_DOUBLE_EQ(label->textLayout().size.width, 20);

    // Another measurer installed: the text is measured again, and again when the first comes back.
    TextMeasurer::install(std::make_shared<WideMeasurer>());
    EXPECT_DOUBLE_EQ(label->textLayout().size.width, 40);
    EXPECT_DOUBLE_EQ(label->textLayout().size.width, 40);
    // The label is not told of the change and must notice it by itself. This also leaves the
    // shared measurer fixed again for the tests that follow.
    TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
    EXPECT_DOUBLE_EQ(label->textLayout().size.width, 20);

    label->setFrame({0, 0, 15, 40}); // narrower: "abc" / "d"
    EXPECT_EQ(label->textLayout().lines.size(), 2u);
    // The frame stays 15 wide, so the drop to one line comes from the new text alone.
    label->setText(std::string("ab"));
    EXPECT_EQ(label->textLayout().lines.size(), 1u);
}

TEST_F(LabelTest, AdjustsFontSizeToFitTheWidthDownToTheMinimumScale) {
    auto label = makeLabel("abcdefgh", 10); // 40 wide
    label->setFrame({0, 0, 20, 12});
    EXPECT_EQ(label->displayFont().pointSize(), 10); // off by default
    label->setAdjustsFontSizeToFitWidth(true);
    // The font shrinks by the ratio of frame to text, 20 / 40, so 10 points become 5.
    EXPECT_DOUBLE_EQ(label->displayFont().pointSize(), 5);
    label->setMinimumScaleFactor(0.75);
    // The smallest size allowed is now 0.75 x 10 = 7.5. The text is then still 30 wide in a frame
    // of 20: the minimum wins over fitting.
    EXPECT_DOUBLE_EQ(label->displayFont().pointSize(), 7.5);
    label->setFrame({0, 0, 80, 12}); // fits: no change
    EXPECT_DOUBLE_EQ(label->displayFont().pointSize(), 10);
}

TEST_F(LabelTest, StateForDrawingAndNoTouches) {
    auto label = makeLabel("ab", 10);
    EXPECT_FALSE(label->userInteractionEnabled);
    EXPECT_EQ(label->currentTextColor(), Color::blackColor());
    label->setHighlightedTextColor(Color::redColor());
    // Setting the highlighted colour alone changes nothing; it takes effect once the label is
    // highlighted.
    EXPECT_EQ(label->currentTextColor(), Color::blackColor());
    label->setHighlighted(true);
    EXPECT_EQ(label->currentTextColor(), Color::redColor());
    EXPECT_EQ(label->shadowOffset(), Size(0, -1));
    EXPECT_EQ(label->lineBreakMode(), LineBreakMode::TruncateTail);
    const unsigned before = label->displayGeneration();
    label->setTextColor(Color::blueColor());
    // The check is only that the counter has grown, not by how much, so a setter may raise it more
    // than once.
    EXPECT_GT(label->displayGeneration(), before);
}

} // namespace
