/*
 * Checks the regex wrapper: whole-text matching, searching, captured groups, template replacement,
 * and the answers given for patterns that do not compile. Texts are UTF-8 strings, but ranges
 * count UTF-16 units as a start and a length. A bad pattern never throws; it makes a regex that
 * finds nothing and leaves text unchanged. The last tests cover a search that would backtrack
 * without end and one regex shared by several threads.
 */
#include "kit/foundation/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

TEST(Regex, WholeTextMatchesWithOrWithoutAnchors) {
    // Most patterns here check user input such as phone numbers and addresses. In 15[^4,\\D] the
    // negated class shuts out 4, the comma and all non-digits, leaving the digits other than 4:
    // 15012345678 matches and 15412345678 does not.
    struct Case {
        const char* pattern;
        std::string text;
        bool matches;
    } cases[] = {
        {"^1\\d{10}$", "13812345678", true},
        {"^1\\d{10}$", "1381234567", false},
        {"1\\d{10}", "13812345678", true},
        {"1\\d{10}", "x13812345678", false}, // a find would succeed; a whole match does not
        {"^[A-Za-z0-9]{6,32}$", "abc123", true},
        {"^[A-Za-z0-9]{6,32}$", "abc12", false},
        {"^[A-Za-z0-9\\p{Punct}]+$", "ab!#%12", true},
        {"^[A-Za-z0-9\\p{Punct}]+$", "ab c", false},
        {"(\\(\\d{3,4}\\)|\\d{3,4}-|\\s)?\\d{6,14}", "(010)12345678", true},
        {"(\\(\\d{3,4}\\)|\\d{3,4}-|\\s)?\\d{6,14}", "0571-1234567", true},
        {"http(s)?:\\/\\/([\\w-]+\\.)+[\\w-]+(\\/[\\w- .\\/?%&=]*)?", "http://a.b.cn/x y-z?q=1&r=%20", true},
        {"http(s)?:\\/\\/([\\w-]+\\.)+[\\w-]+(\\/[\\w- .\\/?%&=]*)?", "ftp://a.b", false},
        {"^[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]\\.[a-zA-Z][a-zA-Z\\.]*[a-zA-Z]$",
         "zhang.san@mail.example.com", true},
        {"^((13[0-9])|(147)|(15[^4,\\D])|(18[0,0-9]))\\d{8}$", "15012345678", true},
        {"^((13[0-9])|(147)|(15[^4,\\D])|(18[0,0-9]))\\d{8}$", "15412345678", false},
        {"^[.0-9]+$", "12.5", true},
        {"[\\u4e00-\\u9fa5]+", "张三", true},
        {"[\\u4e00-\\u9fa5]+", "张三a", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        const Regex regex(c.pattern);
        ASSERT_TRUE(regex.isValid()) << c.pattern;
        EXPECT_EQ(regex.matches(c.text), c.matches) << c.pattern << " on " << c.text;
        // The static shortcut takes the pattern as text and must agree with the object built from
        // it.
        EXPECT_EQ(Regex::wholeMatch(c.pattern, c.text), c.matches);
    }
}

TEST(Regex, CaseInsensitiveOption) {
    EXPECT_FALSE(Regex("^abc$").matches("ABC"));
    EXPECT_TRUE(Regex("^abc$", Regex::CaseInsensitive).matches("ABC"));
    // Case folding has to reach beyond ASCII, so É and é count as equal.
    EXPECT_TRUE(Regex("^ÉTÉ$", Regex::CaseInsensitive).matches("été"));
    EXPECT_TRUE(Regex("jpg|png", Regex::CaseInsensitive).found("photo.PNG"));
}

TEST(Regex, FindsMatchesWithUtf16RangesAndGroups) {
    const std::string text = "😀张三:13812345678, 李四:13900000000";
    const Regex phone("(\\p{script=Han}+):(1\\d{10})");
    const auto first = phone.firstMatch(text);
    ASSERT_TRUE(first.has_value());
    // The match starts at 2 and is 14 long: two units for the name, one for the colon and eleven
    // for the digits.
    EXPECT_EQ(first->range(), Range(2, 14)); // the emoji takes two units
    EXPECT_EQ(first->text(), "张三:13812345678");
    EXPECT_EQ(first->group(1), "张三");
    EXPECT_EQ(first->group(2), "13812345678");
    // The pattern has only two groups; asking for a seventh must not throw.
    EXPECT_EQ(first->group(7), "");
    EXPECT_EQ(phone.rangeOfFirstMatch(text), Range(2, 14));

    const auto all = phone.allMatches(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].group(1), "李四");
    // The first match ends at 2 + 14 = 16, and the comma and space take two more units, so the
    // second starts at 18.
    EXPECT_EQ(all[1].range(), Range(18, 14));

    EXPECT_FALSE(phone.firstMatch("no phones here").has_value());
    EXPECT_EQ(phone.rangeOfFirstMatch("none"), Range::none());
}

TEST(Regex, OptionalGroupThatDidNotTakePart) {
    const auto match = Regex("a(b)?c").firstMatch("xac");
    ASSERT_TRUE(match);
    // The match leaves out the leading x, so it starts at 1 and covers "ac"; the group that was
    // skipped can still be asked for.
    EXPECT_EQ(match->range(), Range(1, 2));
    EXPECT_EQ(match->group(1), "");
}

// After an empty match the search must step forward or it would loop for ever. On "ab", x* matches
// emptily at 0, 1 and 2; in "hi there" the word boundaries lie at 0, 2, 3 and 8.
TEST(Regex, EmptyMatchesAdvance) {
    EXPECT_EQ(Regex("x*").allMatches("ab").size(), 3u);
    EXPECT_EQ(Regex("\\b").allMatches("hi there").size(), 4u);
}

TEST(Regex, ReplacesWithTemplate) {
    // The four middle digits belong to no group, so the template drops them and puts literal
    // asterisks in their place.
    EXPECT_EQ(Regex("(\\d{3})\\d{4}(\\d{4})").replaceAll("13812345678", "$1****$2"), "138****5678");
    EXPECT_EQ(Regex("\\s+").replaceAll(" a  b\tc ", " "), " a b c ");
    EXPECT_EQ(Regex("三").replaceAll("张三三", "3"), "张33");
    // A backslash makes the dollar sign literal instead of the start of a group reference.
    EXPECT_EQ(Regex("x").replaceAll("axb", "\\$"), "a$b");
    // A template naming a group the pattern lacks changes nothing.
    EXPECT_EQ(Regex("(a)").replaceAll("abc", "$5"), "abc");
}

TEST(Regex, InvalidPatternAnswersNothing) {
    // Each pattern breaks differently: an open bracket, an open group, a repetition of nothing, a
    // range whose minimum exceeds its maximum, and a lone backslash.
    for (const char* bad : {"[a-", "(abc", "*a", "a{2,1}", "\\"}) {
        const Regex regex(bad);
        EXPECT_FALSE(regex.isValid()) << bad;
        // The source text is kept even though it did not compile, so callers can still report it.
        EXPECT_EQ(regex.pattern(), bad);
        EXPECT_FALSE(regex.matches("abc"));
        EXPECT_FALSE(regex.found("abc"));
        EXPECT_FALSE(regex.firstMatch("abc").has_value());
        EXPECT_TRUE(regex.allMatches("abc").empty());
        EXPECT_EQ(regex.rangeOfFirstMatch("abc"), Range::none());
        EXPECT_EQ(regex.replaceAll("abc", "x"), "abc");
        EXPECT_FALSE(Regex::wholeMatch(bad, "abc"));
    }
    // A default-constructed regex has no pattern at all and behaves like an invalid one.
    const Regex none;
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.matches(""));
    EXPECT_EQ(none.pattern(), "");
}

TEST(Regex, RunawaySearchIsCutOffAsNoMatch) {
    // Nested repetition on a text that almost matches backtracks exponentially.
    const std::string text = std::string(64, 'a') + "!";
    // A run of 64 letters can be split among the repeated groups in 2^63 ways, and the final "!"
    // defeats each of them. No match is therefore also the true answer; the point is that the call
    // returns in reasonable time.
    EXPECT_FALSE(Regex("^(a+)+$").matches(text));
    EXPECT_FALSE(Regex("(a|aa)+$").found(text));
}

TEST(Regex, SharedAcrossThreads) {
    // One const object serves all threads, so a match must not leave state behind in it that
    // another thread could see.
    const Regex regex("^1\\d{10}$");
    std::vector<std::thread> threads;
    std::vector<int> hits(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is copied so that each thread keeps its own counter slot; everything else is
        // shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                hits[static_cast<std::size_t>(t)] += regex.matches("13812345678") ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int h : hits) {
        EXPECT_EQ(h, 200);
    }
}

} // namespace
} // namespace kit
