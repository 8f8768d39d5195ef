/*
 * Pins down the value behaviour of colours and fonts by comparing them with fixed expectations:
 * components, alpha, equality and description strings for colours; family, weight, size and line
 * metrics for fonts. The colour cases and the font mapping case build their values on the spot and
 * depend on no order. The metrics case differs, because it swaps the measurer through a static
 * call that outlasts the font it tests, and so has to put it back before it ends.
 */
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(ColorTest, NamedColorsHaveThePlatformValues) {
    // Each row's description serves twice, as the expected text and as the label that tells which
    // colour failed.
    struct Case {
        Color color;
        double r, g, b, a;
        const char* description;
    } cases[] = {
        {Color::blackColor(), 0, 0, 0, 1, "UIDeviceWhiteColorSpace 0 1"},
        {Color::darkGrayColor(), 1.0 / 3, 1.0 / 3, 1.0 / 3, 1, "UIDeviceWhiteColorSpace 0.333333 1"},
        {Color::lightGrayColor(), 2.0 / 3, 2.0 / 3, 2.0 / 3, 1, "UIDeviceWhiteColorSpace 0.666667 1"},
        {Color::whiteColor(), 1, 1, 1, 1, "UIDeviceWhiteColorSpace 1 1"},
        {Color::grayColor(), 0.5, 0.5, 0.5, 1, "UIDeviceWhiteColorSpace 0.5 1"},
        {Color::clearColor(), 0, 0, 0, 0, "UIDeviceWhiteColorSpace 0 0"},
        {Color::redColor(), 1, 0, 0, 1, "UIDeviceRGBColorSpace 1 0 0 1"},
        {Color::greenColor(), 0, 1, 0, 1, "UIDeviceRGBColorSpace 0 1 0 1"},
        {Color::blueColor(), 0, 0, 1, 1, "UIDeviceRGBColorSpace 0 0 1 1"},
        {Color::cyanColor(), 0, 1, 1, 1, "UIDeviceRGBColorSpace 0 1 1 1"},
        {Color::yellowColor(), 1, 1, 0, 1, "UIDeviceRGBColorSpace 1 1 0 1"},
        {Color::magentaColor(), 1, 0, 1, 1, "UIDeviceRGBColorSpace 1 0 1 1"},
        {Color::orangeColor(), 1, 0.5, 0, 1, "UIDeviceRGBColorSpace 1 0.5 0 1"},
        {Color::purpleColor(), 0.5, 0, 0.5, 1, "UIDeviceRGBColorSpace 0.5 0 0.5 1"},
        {Color::brownColor(), 0.6, 0.4, 0.2, 1, "UIDeviceRGBColorSpace 0.6 0.4 0.2 1"},
    };
    for (const auto& c : cases) {
        // EXPECT_DOUBLE_EQ allows a few units of rounding, so thirds such as 1.0 / 3 need not
        // match bit for bit.
        EXPECT_DOUBLE_EQ(c.color.red(), c.r) << c.description;
        EXPECT_DOUBLE_EQ(c.color.green(), c.g) << c.description;
        EXPECT_DOUBLE_EQ(c.color.blue(), c.b) << c.description;
        EXPECT_DOUBLE_EQ(c.color.alpha(), c.a) << c.description;
        EXPECT_EQ(c.color.description(), c.description);
    }
}

TEST(ColorTest, ConstructionAlphaAndEquality) {
    // White 0.5 spreads to red, green and blue, and withAlpha replaces the 0.25 instead of
    // multiplying it, which gives 0.5 0.5 0.5 1.
    EXPECT_EQ(Color::colorWithWhite(0.5, 0.25).withAlpha(1), Color::grayColor());
    EXPECT_EQ(Color::redColor().withAlpha(0.5).alpha(), 0.5);
    // Out-of-range components clamp; NaN reads as 0.
    Color wild(2, -1, std::numeric_limits<double>::quiet_NaN(), 7);
    // Component by component: 2 becomes 1, -1 becomes 0, NaN becomes 0 and 7 becomes 1.
    EXPECT_EQ(wild, Color(1, 0, 0, 1));
    // Same components compare equal whatever the colour space.
    EXPECT_EQ(Color(1, 1, 1, 1), Color::whiteColor());
    EXPECT_NE(Color(1, 1, 1, 0.5), Color::whiteColor());
    EXPECT_EQ(Color(), Color::clearColor());
}

TEST(ColorTest, PatternColorCarriesItsImage) {
    auto image = Image::imageWithColor(Color::redColor(), {2, 2});
    ASSERT_TRUE(image);
    Color pattern = Color::colorWithPatternImage(image);
    EXPECT_TRUE(pattern.isPattern());
    EXPECT_EQ(pattern.pattern(), image);
    EXPECT_EQ(pattern, Color::colorWithPatternImage(image));
    // A second image of the same colour and size still makes a different pattern: equality follows
    // the image object, not its pixels.
    EXPECT_NE(pattern, Color::colorWithPatternImage(Image::imageWithColor(Color::redColor(), {2, 2})));
    EXPECT_EQ(pattern.description(), "UIPatternColor 1");
    EXPECT_FALSE(Color::redColor().isPattern());
}

TEST(FontTest, EveryFontMapsToTheBundledFamily) {
    Font system = Font::systemFont(14);
    EXPECT_EQ(system.family(), "Noto Sans CJK SC");
    EXPECT_EQ(system.pointSize(), 14);
    EXPECT_EQ(system.weight(), FontWeight::Regular);
    EXPECT_EQ(Font::boldSystemFont(15).weight(), FontWeight::Bold);
    EXPECT_EQ(Font::boldSystemFont(15).family(), "Noto Sans CJK SC");

    struct Case {
        const char* name;
        FontWeight weight;
    } cases[] = {
        {"Helvetica", FontWeight::Regular},
        {"Helvetica-Bold", FontWeight::Bold},
        {"STHeitiSC-Medium", FontWeight::Medium},
        {"HelveticaNeue-Light", FontWeight::Light},
        {"PingFangSC-Semibold", FontWeight::Semibold},
    };
    for (const auto& c : cases) {
        Font f = Font::fontWithName(c.name, 12);
        // The requested name is kept as given even though the family is replaced; the weight
        // follows the name's suffix, and a name without one is Regular.
        EXPECT_EQ(f.name(), c.name);
        EXPECT_EQ(f.family(), "Noto Sans CJK SC");
        EXPECT_EQ(f.weight(), c.weight) << c.name;
    }
    EXPECT_EQ(Font().pointSize(), 17);
    // A negative size falls back to the default 17 and is not clamped to zero.
    EXPECT_EQ(Font::systemFont(-3).pointSize(), 17);
    EXPECT_EQ(Font::systemFont(12).withSize(20), Font::systemFont(20));
    EXPECT_NE(Font::systemFont(12), Font::boldSystemFont(12));
}

TEST(FontTest, MetricsComeFromTheInstalledMeasurer) {
    TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
    Font f = Font::systemFont(10);
    EXPECT_DOUBLE_EQ(f.lineHeight(), 12);
    EXPECT_DOUBLE_EQ(f.ascender(), 10);
    // The descender is negative below the baseline, so the line height is 10 - (-2) = 12.
    EXPECT_DOUBLE_EQ(f.descender(), -2);
    // The same font object must now report other figures, so it may not hold on to those of the
    // fixed measurer. Left installed, that measurer would also serve later tests in this process.
    TextMeasurer::install(nullptr);
    // The real font's lines are taller than an em and its descender lies below the baseline.
    EXPECT_GT(f.lineHeight(), 10);
    EXPECT_LT(f.descender(), 0);
    EXPECT_GT(f.ascender(), 5);
}

} // namespace
} // namespace kit
