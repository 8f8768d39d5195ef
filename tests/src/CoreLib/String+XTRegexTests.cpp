/*
 * Checks the text-matching helpers of XTRegex and RegularExpressionTool against small tables of
 * accepted and rejected inputs. The fixed-form predicates are passed as function pointers to
 * expectAll, which walks a table and names the predicate and the text on a mismatch; the other
 * tests call the helpers directly. A pattern that cannot be compiled is expected to give an
 * ordinary negative answer: false, no range or no text, according to the function called.
 */
#include "CoreLib/RegularExpressionTool.h"
#include "CoreLib/String+XTRegex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pellak;

struct Case {
    const char* text;
    bool expected;
};

// Takes a plain function pointer, so a predicate with a further argument, such as
// isNumberOfDecimal, needs its own loop. EXPECT lets the remaining cases run after a mismatch.
void expectAll(bool (*test)(std::string_view), std::initializer_list<Case> cases, const char* name) {
    for (const auto& c : cases) {
        EXPECT_EQ(test(c.text), c.expected) << name << ": " << c.text;
    }
}

TEST(StringXTRegexTest, MatchSearchesIgnoringCase) {
    EXPECT_TRUE(XTRegex::match("Hello World", "world"));
    EXPECT_TRUE(XTRegex::match("abc123", "\\d+"));
    EXPECT_FALSE(XTRegex::match("abc", "\\d"));
    EXPECT_FALSE(XTRegex::match("abc", "(")) << "a pattern that does not compile";
}

TEST(StringXTRegexTest, MatchAnyOfComparesIgnoringCase) {
    EXPECT_TRUE(XTRegex::matchAnyOf("JPG", {"png", "jpg"}));
    EXPECT_FALSE(XTRegex::matchAnyOf("jp", {"png", "jpg"}));
    EXPECT_FALSE(XTRegex::matchAnyOf("jpg", {}));
}

TEST(StringXTRegexTest, NumberOfDecimal) {
    // The limit here is two digits after the point: 12.34 passes and 12.345 does not. Digits may
    // be missing on either side of the point, so "12." and even "." pass, while the empty text, a
    // sign and the leading zeros of 0012 are refused.
    const Case cases[] = {
        {"12.34", true}, {"12.345", false}, {"0012", false}, {"1.2.3", false}, {"12", true},  {".", true},
        {"0.5", true},   {"1..", false},    {"", false},     {"1a", false},    {"-1", false}, {"12.", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XTRegex::isNumberOfDecimal(c.text, 2), c.expected) << c.text;
    }
    EXPECT_TRUE(XTRegex::isNumberOfDecimal("12", 0));
    EXPECT_FALSE(XTRegex::isNumberOfDecimal("1.2", 0));
}

TEST(StringXTRegexTest, FixedFormTests) {
    expectAll(XTRegex::isTelephone,
              {{"12345678", true},
               {"010-12345678", true},
               {"(010)12345678", true},
               {" 1234567", true},
               {"12345", false},
               {"010 1234567", false},
               {"1234567a", false}},
              "isTelephone");
    expectAll(XTRegex::isMobilphone,
              {{"13812345678", true}, {"23812345678", false}, {"1381234567", false}, {"138123456789", false}},
              "isMobilphone");
    // The length limits are 6 and 32: the third text has 26 letters plus 6 digits and passes, the
    // fourth has one more and fails.
    expectAll(XTRegex::isUserName,
              {{"abcdef", true},
               {"abcde", false},
               {"abcdefghijklmnopqrstuvwxyz012345", true},
               {"abcdefghijklmnopqrstuvwxyz0123456", false},
               {"abc_def", false}},
              "isUserName");
    expectAll(XTRegex::isPassword,
              {{"abc123", true},
               {"a!b@c#d.e", true},
               {"abc 123", false},
               {"pässwort", false},
               {"密码123", false},
               {"", false}},
              "isPassword");
    expectAll(XTRegex::isEmail,
              {{"first.last@example.com", true},
               {"ab@my-school.edu.cn", true},
               {"a@example.com", false},
               {"ab@example.c", false},
               {"ab@example", false}},
              "isEmail");
    expectAll(XTRegex::isUrl,
              {{"https://www.example.com/path/page?x=1&y=2", true},
               {"http://a-b.example.com", true},
               {"https://localhost/x", false},
               {"ftp://example.com", false},
               {"https://example.com/p#top", false}},
              "isUrl");
}

TEST(RegularExpressionToolTest, PredicateRangeAndFirstMatch) {
    EXPECT_TRUE(RegularExpressionTool::regularByPredicate("abc", "a.c"));
    EXPECT_FALSE(RegularExpressionTool::regularByPredicate("xabc", "abc")) << "whole text";
    EXPECT_FALSE(RegularExpressionTool::regularByPredicate("abc", "("));

    // Locations do not count UTF-8 bytes: the two Chinese characters take six bytes, yet b is
    // found at 3, after positions 0, 1 and 2.
    EXPECT_EQ(RegularExpressionTool::regularByRangeOfString("中文abc", "b+"), kit::Range(3, 1));
    EXPECT_EQ(RegularExpressionTool::regularByRangeOfString("abc", "B"), kit::Range::none())
        << "case matters";
    EXPECT_EQ(RegularExpressionTool::regularByRangeOfString("abc", "(").location, kit::Range::notFound);

    // This search ignores case, unlike the range search above, and returns the text as it stands
    // in the subject: World, not WORLD.
    EXPECT_EQ(RegularExpressionTool::regularByRegularExpression("Hello World", "WORLD"), "World");
    EXPECT_EQ(RegularExpressionTool::regularByRegularExpression("Hello", "\\d+"), std::nullopt);
    EXPECT_EQ(RegularExpressionTool::regularByRegularExpression("Hello", "("), std::nullopt);
}

} // namespace
