/*
 * Checks the conversions between text, integers and colours: three text parsers fed the same
 * inputs, the integer constructors, the theme colours and the writer that turns a colour back into
 * hex text. Expected colours are plain RGBA structs, and sameColor compares them with a parser's
 * answer within a small tolerance, where no colour on both sides counts as a match. Exact equality
 * is kept for the places where two routes must give the same colour to the last bit. The tests
 * share constants but no changing state, so their order does not matter.
 */
#include "CoreLib/Color+Custom.h"
#include "CoreLib/Color+XTExtention.h"
#include "CoreLib/ColorToHexStr.h"
#include "CoreLib/hexColor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace pellak;

// Expected channels as fractions from 0 to 1, kept apart from kit::Color so that an expectation
// does not pass through the class being compared.
struct RGBA {
    double r, g, b, a;
};

// Differs from kBlack in alpha alone, so the alpha comparison in sameColor is what tells the two
// fallbacks apart.
constexpr RGBA kClear{0, 0, 0, 0};
constexpr RGBA kBlack{0, 0, 0, 1};
// 0x32 is 50, 0xCB is 203 and 0xBB is 187, so this is what the digits 32CBBB stand for.
constexpr RGBA kTeal{50 / 255.0, 203 / 255.0, 187 / 255.0, 1};

::testing::AssertionResult sameColor(const std::optional<kit::Color>& color,
                                     const std::optional<RGBA>& expected) {
    // With a side missing, only presence can be compared: two empty sides match, one empty side
    // fails. Returning here also keeps the dereferences below valid.
    if (!color || !expected) {
        if (color.has_value() == expected.has_value()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << (color ? color->description() : "no colour") << " vs "
                                             << (expected ? "a colour" : "no colour");
    }
    // The parsers divide in single precision and the expectations in double, which differ by less
    // than 1e-7. One step of an 8-bit channel is 1/255, about 0.0039, so a channel that is off by
    // one still fails.
    const double e = 1e-6;
    if (std::abs(color->red() - expected->r) < e && std::abs(color->green() - expected->g) < e &&
        std::abs(color->blue() - expected->b) < e && std::abs(color->alpha() - expected->a) < e) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << color->description() << " vs " << expected->r << " "
                                         << expected->g << " " << expected->b << " " << expected->a;
}

// The app's three text parsers side by side: each keeps its own answer for text it cannot read.
TEST(ColorParsersTest, EachParserKeepsItsOwnFallback) {
    // An empty hexString or hexColor means that parser is not checked for the row, while an empty
    // string member is itself the expected answer: colorWithString returned no colour.
    struct Case {
        // A kit::Value rather than a plain string, so that rows can also pass an absent value, a
        // null marker or a number.
        kit::Value text;
        std::optional<RGBA> hexString; // Custom::colorWithHexString
        std::optional<RGBA> hexColor;  // hexColor::hexStringToColor
        std::optional<RGBA> string;    // XTExtention::colorWithString
        const char* name;
    };
    // A short digit counts in fifteenths: F is 15/15 and 8 is 8/15, the same as 0x88 / 255.
    const RGBA orange{1, 8 / 15.0, 0, 1};
    // The six-digit parsers drop blanks, 0x and # before they count digits, so "0X#32CBBB" is teal
    // to them. colorWithString goes by the prefix: without one the text is looked up as a name,
    // which gives no colour if unknown, and a prefix with unusable digits gives clear.
    const Case cases[] = {
        {kit::Value("#32cbbb"), kTeal, kTeal, kTeal, "hash and six digits"},
        {kit::Value("32CBBB"), kTeal, kTeal, std::nullopt, "bare digits are a name to colorWithString"},
        {kit::Value("0x32cbbb"), kTeal, kTeal, kTeal, "0x and six digits"},
        {kit::Value("0X#32CBBB"), kTeal, kTeal, kClear, "0X then hash"},
        {kit::Value("  #32cbbb\n"), kTeal, kTeal, std::nullopt, "blanks around"},
        {kit::Value(), kClear, kBlack, kClear, "nothing"},
        {kit::Value(""), kClear, kBlack, kClear, "empty text"},
        {kit::Value::null(), kClear, kBlack, kClear, "null marker"},
        {kit::Value(42), kClear, kBlack, kClear, "a number"},
        {kit::Value("#F80"), kClear, kBlack, orange, "short form"},
        {kit::Value("#32cbbb80"), kClear, kBlack, kClear, "eight digits behind hash"},
        {kit::Value("#32cbb"), kClear, kBlack, kClear, "five digits"},
        {kit::Value("pink"), kClear, kBlack, std::nullopt, "unknown name"},
        {kit::Value("yellow"), std::nullopt, std::nullopt, RGBA{1, 1, 0, 1},
         "a name only colorWithString knows"},
    };
    for (const auto& c : cases) {
        if (c.hexString) {
            EXPECT_TRUE(sameColor(Custom::colorWithHexString(c.text), c.hexString)) << c.name;
        }
        if (c.hexColor) {
            EXPECT_TRUE(sameColor(hexColor::hexStringToColor(c.text), c.hexColor)) << c.name;
        }
        // Not guarded like the two checks above, because here an empty expectation has to be
        // compared too.
        EXPECT_TRUE(sameColor(XTExtention::colorWithString(c.text), c.string)) << c.name;
    }
    // "yellow" is six letters, none of them all hex digits: the six-digit parsers read 0 for
    // pairs that do not start with a digit ("ye", "ll", "ow").
    EXPECT_TRUE(sameColor(Custom::colorWithHexString("yellow"), kBlack));
    // Reading a pair stops at the first character that is not a hex digit, so "1G" gives 1, "2H"
    // gives 2 and "3I" gives 3.
    EXPECT_TRUE(sameColor(Custom::colorWithHexString("1G2H3I"), RGBA{1 / 255.0, 2 / 255.0, 3 / 255.0, 1}));
}

TEST(ColorParsersTest, HexStringIsOpaqueWhateverTheCase) {
    const kit::Color lower = Custom::colorWithHexString("#e7e7e7");
    EXPECT_EQ(lower, Custom::colorWithHexString("E7E7E7"));
    EXPECT_DOUBLE_EQ(lower.alpha(), 1);
    EXPECT_NEAR(lower.red(), 231 / 255.0, 1e-6);
    // Non-ASCII text of the right length is read safely, never out of bounds.
    // ("😀" is two UTF-16 units, so the text counts six characters after the "#").
    EXPECT_TRUE(sameColor(Custom::colorWithHexString("#1234😀"), RGBA{0x12 / 255.0, 0x34 / 255.0, 0, 1}));
}

// Text is split at white space. A second part sets the alpha only if there are exactly two parts
// and the first is a # with three digits.
TEST(ColorParsersTest, ColorWithStringAlphaCountsOnlyForTwoPartsAndTheShortForm) {
    const RGBA orange{1, 8 / 15.0, 0, 1};
    // An empty expected value means colorWithString must return no colour, not that the row is
    // skipped.
    struct Case {
        const char* text;
        std::optional<RGBA> expected;
    };
    // Eight digits behind 0x carry the alpha in front: 0x80 is 128, so alpha is 128/255. A leading
    // 00 reads as opaque, just like six digits. Three digits work behind # but not behind 0x,
    // hence clear for "0xFFF".
    const Case cases[] = {
        {"#F80 0.5", RGBA{1, 8 / 15.0, 0, 0.5}},
        {"#FF8800 0.5", RGBA{1, 0x88 / 255.0, 0, 1}},
        {"#F80  0.5", orange}, // two blanks: three parts, alpha 1
        {"#F80\t0.25", RGBA{1, 8 / 15.0, 0, 0.25}},
        {"#F80\u00a00.5", RGBA{1, 8 / 15.0, 0, 0.5}}, // no-break space
        {"#F80\u30000.5", RGBA{1, 8 / 15.0, 0, 0.5}}, // ideographic space
        {"#F80 half", RGBA{1, 8 / 15.0, 0, 0}},       // not a number reads 0
        {"0x80FF0000", RGBA{1, 0, 0, 128 / 255.0}},
        {"0x00FF0000", RGBA{1, 0, 0, 1}},
        {"0xFF0000", RGBA{1, 0, 0, 1}},
        {"0xFF0000 0.5", RGBA{1, 0, 0, 1}},
        {"0xFFF", kClear},
        {"#GGG", kBlack}, // three characters, nothing read: 0
        {"DarkGray", RGBA{1 / 3.0, 1 / 3.0, 1 / 3.0, 1}},
        {"darkgray", RGBA{1 / 3.0, 1 / 3.0, 1 / 3.0, 1}},
        {"darkGray", RGBA{1 / 3.0, 1 / 3.0, 1 / 3.0, 1}},
        {"lightGray", RGBA{2 / 3.0, 2 / 3.0, 2 / 3.0, 1}},
        {"transparent", kClear},
        {"brown 0.5", RGBA{0.6, 0.4, 0.2, 1}}, // names ignore the alpha
        {"pink", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sameColor(XTExtention::colorWithString(c.text), c.expected)) << c.text;
    }
}

// Without an alpha argument, fromHexValue takes the top byte as alpha, and a top byte of 0 means
// opaque. 0x4000FF00 therefore has alpha 0x40, or 64/255, while 0x00FF00 has alpha 1.
TEST(ColorParsersTest, IntegerConstructors) {
    EXPECT_TRUE(sameColor(XTExtention::fromHexValue(0x00FF00), RGBA{0, 1, 0, 1}));
    EXPECT_TRUE(sameColor(XTExtention::fromHexValue(0x4000FF00u), RGBA{0, 1, 0, 64 / 255.0}));
    EXPECT_TRUE(sameColor(XTExtention::fromHexValue(0x123456, 0.3),
                          RGBA{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0.3}));
    // Short values hold four bits per channel: 0x0F8 splits into 0, 15 and 8, giving 0, 1 and
    // 8/15.
    EXPECT_TRUE(sameColor(XTExtention::fromShortHexValue(0xF00), RGBA{1, 0, 0, 1}));
    EXPECT_TRUE(sameColor(XTExtention::fromShortHexValue(0x0F8, 0.5), RGBA{0, 1, 8 / 15.0, 0.5}));
    EXPECT_TRUE(sameColor(Custom::colorWithHex(0x32CBBB), kTeal));
    EXPECT_TRUE(sameColor(Custom::colorWithHex(0x32CBBB, 0.4), RGBA{kTeal.r, kTeal.g, kTeal.b, 0.4}));
    EXPECT_TRUE(sameColor(Custom::colorWithRGB(50, 203, 187), kTeal));
}

// Every text parser divides its channels in single precision, so the same digits give the very
// same colour whichever parser reads them.
TEST(ColorParsersTest, ParsersAgreeToTheLastBit) {
    // Compared with EXPECT_EQ below, since the tolerance in sameColor would hide a parser that
    // divided in double precision.
    const kit::Color teal = Custom::colorWithHexString("#32cbbb");
    EXPECT_EQ(XTExtention::colorWithString("#32cbbb"), teal);
    EXPECT_EQ(XTExtention::colorWithString("0x32cbbb"), teal);
    EXPECT_EQ(XTExtention::fromHexValue(0x32cbbb), teal);
    EXPECT_EQ(hexColor::hexStringToColor("32CBBB"), teal);
    // The single-precision quotient is widened after the division. It differs from 8 / 15.0 around
    // the eighth decimal, far more than EXPECT_DOUBLE_EQ allows, so this fails if the division
    // moves to double.
    EXPECT_DOUBLE_EQ(XTExtention::fromShortHexValue(0x080).green(), static_cast<double>(8.0f / 15.0f));
    EXPECT_DOUBLE_EQ(XTExtention::colorWithString("#F80")->green(), static_cast<double>(8.0f / 15.0f));
}

TEST(ColorParsersTest, ThemeColours) {
    EXPECT_TRUE(sameColor(Custom::themeGray(), RGBA{235 / 255.0, 235 / 255.0, 235 / 255.0, 1}));
    EXPECT_TRUE(sameColor(Custom::themeRed(), RGBA{231 / 255.0, 0, 20 / 255.0, 1}));
    // Exact equality ties the two colours together, so changing one without the other fails here.
    EXPECT_EQ(Custom::fontRed(), Custom::themeRed());
    EXPECT_TRUE(sameColor(Custom::fontBlack(), kBlack));
}

TEST(ColorToHexStrTest, WritesTruncatedChannelsAsUpperCaseHex) {
    const ColorToHexStr writer;
    EXPECT_EQ(writer.changeUIColorToRGB(kit::Color(50 / 255.0, 203 / 255.0, 187 / 255.0)), "#32CBBB");
    // Truncated, not rounded: just below 203/255 is 202.
    EXPECT_EQ(writer.changeUIColorToRGB(kit::Color(0, 202.999 / 255.0, 1)), "#00CAFF");
    // A round trip through single-precision channels: if one came back just under its whole
    // number, truncation would write it one too low.
    EXPECT_EQ(writer.changeUIColorToRGB(Custom::colorWithHexString("#32cbbb")), "#32CBBB");
    // Half of 255 is 127.5, which truncates to 127, or 7F.
    EXPECT_EQ(writer.changeUIColorToRGB(kit::Color::grayColor()), "#7F7F7F");

    // The high digit is the value divided by 16 and the low digit is the remainder: 50 is 3 * 16 +
    // 2, and 203 is 12 * 16 + 11, written CB.
    EXPECT_EQ(writer.ToHex(50), "32");
    EXPECT_EQ(writer.ToHex(203), "CB");
    EXPECT_EQ(writer.ToHex(0), "00");
    EXPECT_EQ(writer.ToHex(255), "FF");
    // 300 is 18 * 16 + 12. The remainder becomes C, and the quotient has no single hex digit.
    EXPECT_EQ(writer.ToHex(300), "18C"); // beyond a byte: the high "digit" 18 in decimal

    // The description's numbers are fractions, so the integer parts are 0 or 1.
    EXPECT_EQ(writer.changeUIColorToRGB2(kit::Color(1, 0.5, 0)), (std::vector<std::string>{"1", "0", "0"}));
    EXPECT_EQ(writer.changeUIColorToRGB2(kit::Color::whiteColor()),
              (std::vector<std::string>{"1", "1", "1"}));
    // The result holds red, green and blue without alpha, so a transparent colour shows up as
    // three zeros.
    EXPECT_EQ(writer.changeUIColorToRGB2(kit::Color::clearColor()),
              (std::vector<std::string>{"0", "0", "0"}));
}

} // namespace
