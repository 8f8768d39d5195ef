#include "kit/graphics/TextMeasurer.h"
#include "kit/graphics/internal/PangoSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

std::vector<std::string> texts(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.lines) {
        out.push_back(line.text);
    }
    return out;
}

class FixedMeasurerTest : public ::testing::Test {
protected:
    void SetUp() override { TextMeasurer::install(std::make_shared<FixedTextMeasurer>()); }
    void TearDown() override { TextMeasurer::install(nullptr); }

    TextLayout layout(const std::string& text, double width, LineBreakMode mode = LineBreakMode::WordWrap,
                      int lines = 0) {
        TextLayoutOptions options;
        options.maxWidth = width;
        options.lineBreakMode = mode;
        options.numberOfLines = lines;
        return TextMeasurer::current()->layout(text, ten, options);
    }

    Font ten = Font::systemFont(10); // wide 10, narrow 5, line 12
};

TEST_F(FixedMeasurerTest, SizesWorkedOutByHand) {
    auto m = TextMeasurer::current();
    Font f14 = Font::systemFont(14);
    EXPECT_EQ(m->size("你好ab", f14), Size(42, 14 * 1.2));
    EXPECT_EQ(m->size("你好ab", f14).ceiled(), Size(42, 17));
    EXPECT_EQ(m->size("", f14), Size(0, 0));
    struct Case {
        const char* text;
        double width;
    } cases[] = {
        {"abc", 15},
        {"，。", 20},             // full-width punctuation is wide
        {"e\xCC\x81", 5},         // a combining accent takes no room
        {"\xF0\x9F\x98\x80", 10}, // emoji are wide
        {"\xE2\x80\xA6", 5},      // the ellipsis is narrow
        {"\xFF\xFE"
         "ab",
         20}, // invalid bytes measure as narrow replacement characters
        {"a\tb", 15},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(m->width(c.text, ten), c.width) << c.text;
    }
}

TEST_F(FixedMeasurerTest, WrapsAtWordsAndAroundWideCharacters) {
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"你好世界", 25, {"你好", "世界"}},
        {"hello world", 40, {"hello", "world"}},
        {"hello world", 55, {"hello world"}},
        {"ab你好", 22, {"ab你", "好"}},
        // Spaces at a break hang past the edge and are not part of the line.
        {"ab   cd", 15, {"ab", "cd"}},
        // A word longer than the line breaks between characters.
        {"abcdefghij", 22, {"abcd", "efgh", "ij"}},
        {"x abcdefghij", 22, {"x", "abcd", "efgh", "ij"}},
        {"a\nb", 100, {"a", "b"}},
        {"a\r\nb\rc", 100, {"a", "b", "c"}},
        {"a\n", 100, {"a", ""}},
        {"a\xE2\x80\xA8"
         "b",
         100,
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts(layout(c.text, c.width)), c.lines) << c.text << " at " << c.width;
    }
    auto twoLines = layout("hello world", 40);
    EXPECT_EQ(twoLines.size, Size(25, 24));
    EXPECT_EQ(twoLines.lines[1].start, 6u);
    EXPECT_EQ(twoLines.lines[1].length, 5u);
    EXPECT_EQ(twoLines.lineTop(1), 12);
    EXPECT_EQ(layout("\n", 100).size, Size(0, 24));
}

TEST_F(FixedMeasurerTest, CharacterWrapIgnoresWords) {
    EXPECT_EQ(texts(layout("hello world", 40, LineBreakMode::CharWrap)),
              (std::vector<std::string>{"hello wo", "rld"}));
    // A zero-width mark never starts a line of its own.
    EXPECT_EQ(texts(layout("ae\xCC\x81", 10, LineBreakMode::CharWrap)),
              (std::vector<std::string>{"ae\xCC\x81"}));
}

TEST_F(FixedMeasurerTest, LastVisibleLineIsCutAsTheModeSays) {
    struct Case {
        LineBreakMode mode;
        std::string last;
    } cases[] = {
        {LineBreakMode::TruncateTail, "hello w\xE2\x80\xA6"},
        {LineBreakMode::TruncateHead, "\xE2\x80\xA6rld foo"},
        {LineBreakMode::TruncateMiddle, "hell\xE2\x80\xA6"
                                        "foo"},
        {LineBreakMode::Clip, "hello world foo"},
        {LineBreakMode::WordWrap, "hello"},
    };
    for (const auto& c : cases) {
        auto l = layout("hello world foo", 40, c.mode, 1);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_EQ(l.lines[0].text, c.last) << static_cast<int>(c.mode);
        EXPECT_TRUE(l.truncated);
        EXPECT_LE(l.size.width, 40);
        EXPECT_EQ(l.size.height, 12);
    }
    // Two lines: the second shows the rest of the text, cut.
    auto two = layout("hello world foo bar", 40, LineBreakMode::TruncateTail, 2);
    EXPECT_EQ(texts(two), (std::vector<std::string>{"hello", "world f\xE2\x80\xA6"}));
    // When later paragraphs are left out, the last shown line still ends with the ellipsis.
    auto paragraphs = layout("ab\ncd", 100, LineBreakMode::TruncateTail, 1);
    EXPECT_EQ(texts(paragraphs), (std::vector<std::string>{"ab\xE2\x80\xA6"}));
    // Text that fits is never cut.
    auto fits = layout("hello", 40, LineBreakMode::TruncateTail, 1);
    EXPECT_EQ(texts(fits), (std::vector<std::string>{"hello"}));
    EXPECT_FALSE(fits.truncated);
}

TEST_F(FixedMeasurerTest, HeightLimitsAndTheSizeHelpers) {
    auto m = TextMeasurer::current();
    TextLayoutOptions options;
    options.maxWidth = 40;
    options.maxHeight = 25;
    EXPECT_EQ(m->layout("aa bb cc dd", ten, options).lines.size(), 2u);
    options.maxHeight = 1; // one line always stays
    EXPECT_EQ(m->layout("aa bb cc dd", ten, options).lines.size(), 1u);

    // The bounding size wraps at the width but does not cut at the height.
    EXPECT_EQ(m->boundingSize("hello world", ten, {40, 10}), Size(25, 24));
    // Measured "at a height": the width is free, so one line.
    EXPECT_EQ(m->boundingSize("hello world", ten, {std::numeric_limits<double>::infinity(), 12}),
              Size(55, 12));
    EXPECT_EQ(m->size("hello world", ten, 40), Size(25, 24));
    EXPECT_EQ(layout("hello world", 40).lines.size(), 2u);
    EXPECT_EQ(layout("", 40).lines.size(), 0u);
    // A width that is not positive means no wrapping.
    EXPECT_EQ(layout("hello world", 0).lines.size(), 1u);
    EXPECT_EQ(m->truncate("hello world", ten, 30, LineBreakMode::TruncateTail), "hello\xE2\x80\xA6");
    EXPECT_EQ(m->truncate("hello world", ten, 30, LineBreakMode::Clip), "hello world");
    EXPECT_EQ(m->truncate("hello", ten, 1, LineBreakMode::TruncateTail), "\xE2\x80\xA6");
}

TEST(PangoMeasurerTest, RealGlyphSizesGrowWithTheText) {
    PangoTextMeasurer m;
    Font f = Font::systemFont(14);
    double a = m.width("a", f), ab = m.width("ab", f), abc = m.width("abc", f);
    EXPECT_GT(a, 0);
    EXPECT_GT(ab, a);
    EXPECT_GT(abc, ab);
    // A CJK character takes about an em; Latin letters less.
    double han = m.width("你", f);
    EXPECT_NEAR(han, 14, 1.5);
    EXPECT_LT(m.width("i", f), han);
    EXPECT_GT(m.width("abc", Font::systemFont(28)), abc * 1.8);
    EXPECT_GE(m.width("abc", Font::boldSystemFont(14)), abc);
    EXPECT_EQ(m.width("hello 你好", f), m.width("hello 你好", f));

    LineMetrics metrics = m.lineMetrics(f);
    EXPECT_GT(metrics.lineHeight, 14);
    EXPECT_NEAR(metrics.lineHeight, metrics.ascender - metrics.descender, 1e-9);
}

// Line heights place every label: the measurer's line metrics must be, to the Pango unit, the
// metrics Pango's context gives for the font, at every size and weight the screens use.
TEST(PangoMeasurerTest, LineMetricsAreTheContextsOwn) {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pangosupport::configure(context);
    PangoTextMeasurer m;
    for (FontWeight weight : {FontWeight::Light, FontWeight::Regular, FontWeight::Medium,
                              FontWeight::Semibold, FontWeight::Bold}) {
        for (double size : {8.0, 10.0, 11.0, 12.0, 12.5, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0, 19.5, 20.0, 24.0,
                            33.3, 60.0}) {
            const Font font = Font::systemFont(size, weight);
            PangoFontDescription* desc = pangosupport::newFontDescription(font);
            PangoFontMetrics* metrics =
                pango_context_get_metrics(context, desc, pango_context_get_language(context));
            pango_font_description_free(desc);
            ASSERT_NE(metrics, nullptr);
            const double ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
            const double descent = static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
            pango_font_metrics_unref(metrics);
            const LineMetrics line = m.lineMetrics(font);
            SCOPED_TRACE(::testing::Message() << size << " pt, weight " << static_cast<int>(weight));
            EXPECT_EQ(line.ascender, ascent);
            EXPECT_EQ(line.descender, -descent);
            EXPECT_EQ(line.lineHeight, ascent + descent);
        }
    }
    g_object_unref(context);
}

// Measures are kept between calls (screens measure the same texts every pass): each kept answer
// must be the one for its own font, width and mode, also after many other texts pushed it out,
// and on another thread.
TEST(PangoMeasurerTest, KeptMeasuresAnswerForTheirOwnFontWidthAndMode) {
    PangoTextMeasurer m;
    const std::string text = "校园圈 campus 你好 world";
    const double big = m.width(text, Font::systemFont(28));
    const double small = m.width(text, Font::systemFont(14));
    const double bold = m.width(text, Font::boldSystemFont(14));
    EXPECT_NEAR(big, small * 2, small * 0.2);
    EXPECT_GE(bold, small);
    EXPECT_NE(m.lineMetrics(Font::systemFont(28)).lineHeight, m.lineMetrics(Font::systemFont(14)).lineHeight);

    const Font f = Font::systemFont(14);
    const auto narrow = m.breakLines(text, f, 60, LineBreakMode::WordWrap);
    const auto wide = m.breakLines(text, f, std::numeric_limits<double>::infinity(), LineBreakMode::WordWrap);
    const auto chars = m.breakLines(text, f, 60, LineBreakMode::CharWrap);
    EXPECT_GT(narrow.size(), 1u);
    EXPECT_EQ(wide.size(), 1u);
    EXPECT_GE(chars.size(), 1u);
    EXPECT_EQ(m.breakLines(text, f, 60, LineBreakMode::WordWrap).size(), narrow.size());
    // A NUL byte is part of the text measured, not the end of it.
    EXPECT_GT(m.width(std::string("ab\0cd", 5), f), m.width("ab", f));

    for (int i = 0; i < 5000; ++i) {
        m.width("text " + std::to_string(i), f);
    }
    EXPECT_EQ(m.width(text, Font::systemFont(14)), small);
    double elsewhere = 0;
    std::thread([&] { elsewhere = m.width(text, Font::systemFont(14)); }).join();
    EXPECT_EQ(elsewhere, small);
}

TEST(PangoMeasurerTest, WrappingAddsLinesAndKeepsTheText) {
    PangoTextMeasurer m;
    Font f = Font::systemFont(14);
    std::string text = "The quick brown fox jumps over the lazy dog 敏捷的棕色狐狸跳过了懒狗";
    Size one = m.size(text, f);
    Size wide = m.size(text, f, 200);
    Size narrow = m.size(text, f, 80);
    EXPECT_GT(one.width, 200);
    EXPECT_LE(wide.width, 200);
    EXPECT_LE(narrow.width, 80);
    EXPECT_GT(wide.height, one.height);
    EXPECT_GT(narrow.height, wide.height);

    TextLayoutOptions options;
    options.maxWidth = 80;
    TextLayout l = m.layout(text, f, options);
    std::string joined;
    for (const auto& line : l.lines) {
        EXPECT_LE(line.width, 80 + 1e-6);
        EXPECT_EQ(line.text, text.substr(line.start, line.length));
        joined += line.text;
    }
    std::string squeezed;
    for (char c : text) {
        if (c != ' ') {
            squeezed += c;
        }
    }
    std::erase(joined, ' ');
    EXPECT_EQ(joined, squeezed);

    TextLayoutOptions roomy;
    roomy.maxWidth = 100;
    EXPECT_EQ(m.layout("a\nb\n", f, roomy).lines.size(), 3u);
    EXPECT_EQ(m.size("", f), Size(0, 0));
    // Invalid bytes are measured, never crash.
    EXPECT_GT(m.width(std::string("\xFF\x00"
                                  "a",
                                  3),
                      f),
              0);
    options.numberOfLines = 1;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    TextLayout cut = m.layout(text, f, options);
    ASSERT_EQ(cut.lines.size(), 1u);
    EXPECT_TRUE(cut.lines[0].text.ends_with("\xE2\x80\xA6"));
    EXPECT_LE(cut.lines[0].width, 80 + 1e-6);
}

} // namespace
} // namespace kit
