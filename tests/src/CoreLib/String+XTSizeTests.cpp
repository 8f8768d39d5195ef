#include "CoreLib/String+XTSize.h"

#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

// The fixture's measurer: Latin half an em, CJK one em, lines 1.2 em; 14 points here.
class XTSizeTest : public kit::testing::Test {
protected:
    const kit::Font font = kit::Font::systemFont(14);
};

TEST_F(XTSizeTest, ByWidthAddsOnePointToTheWidestLine) {
    struct Case {
        const char* text;
        double width;
        kit::Size expected;
    };
    const Case cases[] = {
        {"", 100, {1, 0}},
        {"abcd", 100, {29, 16.8}},
        {"你好ab", 100, {43, 16.8}},
        // Wraps at words: three lines of 28 points, never wider than the box plus one.
        {"aaaa bbbb cccc", 40, {29, 16.8 * 3}},
        {"第一行\n第二", 200, {43, 16.8 * 2}},
    };
    for (const auto& c : cases) {
        const kit::Size size = XTSize::sizeWithFontByWidth(c.text, font, c.width);
        EXPECT_DOUBLE_EQ(size.width, c.expected.width) << c.text;
        EXPECT_NEAR(size.height, c.expected.height, 1e-9) << c.text;
        EXPECT_LE(size.width, c.width + 1) << c.text;
    }
}

TEST_F(XTSizeTest, ByHeightAddsOnePointToTheHeightAndDoesNotWrap) {
    const kit::Size one = XTSize::sizeWithFontByHeight("发布", font, 44);
    EXPECT_DOUBLE_EQ(one.width, 28);
    EXPECT_NEAR(one.height, 17.8, 1e-9);

    // A long text stays on one line; only hard breaks start new lines, and the height given
    // does not cut them off.
    const kit::Size wide = XTSize::sizeWithFontByHeight("aaaa bbbb cccc dddd", font, 10);
    EXPECT_DOUBLE_EQ(wide.width, 19 * 7);
    EXPECT_NEAR(wide.height, 17.8, 1e-9);
    const kit::Size lines = XTSize::sizeWithFontByHeight("a\nb\nc", font, 10);
    EXPECT_NEAR(lines.height, 16.8 * 3 + 1, 1e-9);
}

TEST_F(XTSizeTest, ZeroOrNegativeBoxesDoNotBreakMeasuring) {
    for (double side : {0.0, -20.0}) {
        const kit::Size byWidth = XTSize::sizeWithFontByWidth("abc def", font, side);
        EXPECT_DOUBLE_EQ(byWidth.width, 7 * 7 + 1);
        const kit::Size byHeight = XTSize::sizeWithFontByHeight("abc", font, side);
        EXPECT_NEAR(byHeight.height, 17.8, 1e-9);
    }
}

TEST(XTSizeIsNullTest, OnlyNothingAndTheEmptyTextAreNull) {
    struct Case {
        kit::Value value;
        bool null;
        const char* name;
    };
    const Case cases[] = {
        {kit::Value(), true, "nothing"},         {kit::Value(""), true, "empty text"},
        {kit::Value(" "), false, "one space"},   {kit::Value::null(), false, "null marker"},
        {kit::Value("(null)"), false, "(null)"}, {kit::Value(0), false, "number"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XTSize::isNull(c.value), c.null) << c.name;
    }
}

} // namespace
