/*
 * Covers the Formatter text helpers: emptiness, user ids, record search, grouping and masking of
 * numbers, amounts, dates and transfer states, along with null handling in parsed JSON. Most tests
 * walk a table and print the input of a failing row. Helpers differ on input they cannot use:
 * masking and date formatting return nullopt when the text is too short, while the amount and
 * transfer state helpers fall back to a fixed text.
 */
#include "CoreLib/Null+XTExtension.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/String+XTJson.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace pellak;

TEST(StringFormatterEmptyTest, NothingTheNullMarkerAndBlankTextsAreEmpty) {
    struct Case {
        kit::Value value;
        bool empty;
        const char* name;
    };
    // Blank covers spaces, tabs and the ideographic space but not line breaks, so " \r\n " counts
    // as content. Values that are not text are not empty either, even the number 0 or a dictionary
    // without entries.
    const Case cases[] = {
        {kit::Value(), true, "nothing"},
        {kit::Value::null(), true, "null marker"},
        {kit::Value(""), true, "empty text"},
        {kit::Value(" "), true, "one space"},
        {kit::Value("\t\t"), true, "tabs"},
        {kit::Value("\u3000 "), true, "ideographic space"},
        {kit::Value("\n"), false, "line break is content"},
        {kit::Value(" \r\n "), false, "spaces around a line break"},
        {kit::Value("null"), false, "the word null"},
        {kit::Value("(null)"), false, "(null)"},
        {kit::Value(" a "), false, "letter between spaces"},
        {kit::Value(0), false, "number"},
        {kit::Value(kit::Dictionary()), false, "dictionary"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formatter::isNullOrEmpty(c.value), c.empty) << c.name;
    }
    EXPECT_TRUE(Formatter::isNullOrEmpty(std::optional<std::string>()));
    EXPECT_FALSE(Formatter::isNullOrEmpty(std::optional<std::string>("x")));
}

TEST(StringFormatterEmptyTest, AJsonNullFieldIsEmptyAndLookupsThroughItEndInNothing) {
    const kit::Value reply = XTJson::objectFromJSONString(R"({"user":null,"name":" "})");
    ASSERT_TRUE(reply.isDictionary());
    // A JSON null arrives as the null marker, not as an absent key.
    EXPECT_TRUE(reply["user"].isNull());
    EXPECT_TRUE(Formatter::isNullOrEmpty(reply["user"]));
    EXPECT_TRUE(Formatter::isNullOrEmpty(reply["name"]));

    const kit::Value user = XTExtension::objectForKey(reply, "user");
    EXPECT_TRUE(XTExtension::objectForKey(user, "id").isNone());
    // The inner lookup already yields nothing, so this shows that objectForKey accepts nothing as
    // well as the null marker as its source. Nested lookups therefore need no check at each level.
    EXPECT_TRUE(XTExtension::objectForKey(XTExtension::objectForKey(user, "school"), "name").isNone());
    EXPECT_TRUE(XTExtension::objectForKey(kit::Value::null(), "").isNone());
}

TEST(StringFormatterTest, UserIdIsThePartBeforeTheFirstAt) {
    // The cut is made at the first at sign, so "a@b@c" gives "a". With the sign in first place
    // there is nothing before it, and the text stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"alice@school.edu", "alice"},
        {"alice", "alice"},
        {"@school", "@school"},
        {"a@b@c", "a"},
        {"张三@x", "张三"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Formatter::toUserId(input), expected) << input;
    }
}

struct NamedRecord {
    std::optional<std::string> name;
    int id = 0;
};

TEST(StringFormatterTest, ServiceKeepsRecordsWhoseNameContainsTheText) {
    const std::vector<NamedRecord> records = {
        {"计算机学院", 1}, {std::nullopt, 2}, {"外国语学院", 3}, {"计算中心", 4}};
    // Matches keep their input order, and the record without a name is skipped rather than
    // matched.
    auto found = Formatter::service("计算", records);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, 1);
    EXPECT_EQ(found[1].id, 4);
    EXPECT_TRUE(Formatter::service("", records).empty());
    EXPECT_TRUE(Formatter::service("学院X", records).empty());

    struct Shared {
        std::string name;
    };
    // The null entry has to be skipped, and "chess club" differs from the search text only by
    // case. The result holds the same pointers, not copies of the records.
    const std::vector<std::shared_ptr<Shared>> shared = {std::make_shared<Shared>(Shared{"Chess"}), nullptr,
                                                         std::make_shared<Shared>(Shared{"chess club"})};
    auto exact = Formatter::service("Chess", shared);
    ASSERT_EQ(exact.size(), 1u) << "case matters";
    EXPECT_EQ(exact[0], shared[0]);
}

TEST(StringFormatterTest, ThinStringDropsSpacesAndLineBreaksButKeepsTabs) {
    EXPECT_EQ(Formatter::toThinString(" a\tb\n\r c "), "a\tbc");
}

TEST(StringFormatterTest, PhoneAndCardGrouping) {
    // Groups of 3, 4 and 4. Existing spaces and line breaks are dropped first, so formatting a
    // formatted number changes nothing. A separator appears only once a character follows it:
    // "138" stays as it is, "1381" becomes "138 1".
    const std::pair<const char*, const char*> phones[] = {
        {"138", "138"},
        {"1381", "138 1"},
        {" 138 1234 5678\n", "138 1234 5678"},
        {"13812345678", "138 1234 5678"},
        {"1381234", "138 1234"},
        {"13812345", "138 1234 5"},
        {"", ""},
    };
    for (const auto& [input, expected] : phones) {
        EXPECT_EQ(Formatter::toFormatePhone(input), expected) << input;
    }
    // Groups of four from the left; a 19-digit number ends in a group of three.
    const std::pair<const char*, const char*> cards[] = {
        {"1234", "1234"},
        {"12345", "1234 5"},
        {"6222021234567890123", "6222 0212 3456 7890 123"},
        {"6222 0212 3456 7890", "6222 0212 3456 7890"},
    };
    for (const auto& [input, expected] : cards) {
        EXPECT_EQ(Formatter::toFormateCard(input), expected) << input;
    }
    // Characters beyond the basic plane are never cut in half.
    EXPECT_EQ(Formatter::toFormateCard("😀😀😀"), "😀😀 😀");
}

TEST(StringFormatterTest, MaskingKeepsHeadAndLastTwo) {
    // Keeps the first six and last two characters. The stars are a fixed text and do not reveal
    // the length.
    EXPECT_EQ(Formatter::toSecurityCard("6222021234567890"), "622202 **** **** 90");
    EXPECT_EQ(Formatter::toSecurityCard("6222 0212 3456 7890"), "622202 **** **** 90");
    // Eight characters are the minimum, exactly the six and two that stay visible; seven give
    // nullopt.
    EXPECT_EQ(Formatter::toSecurityCard("12345678"), "123456 **** **** 78");
    EXPECT_EQ(Formatter::toSecurityCard("1234567"), std::nullopt);
    // Here three leading and two trailing characters stay visible, yet seven characters are still
    // refused although five would fill the pattern.
    EXPECT_EQ(Formatter::toSecurityId("110101199001011234"), "110 **** **** 34");
    EXPECT_EQ(Formatter::toSecurityId("1234567"), std::nullopt);
    EXPECT_EQ(Formatter::toSecurityId(""), std::nullopt);
}

TEST(StringFormatterTest, BankUserNameHidesTheFirstCharacter) {
    // One star replaces the first character, and the rest stays readable whatever the length. A
    // character made of two UTF-16 units is replaced as a whole.
    const std::pair<const char*, const char*> cases[] = {
        {"张三", "*三"}, {"欧阳小明", "*阳小明"}, {"a", "*"}, {"", ""}, {"😀b", "*b"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Formatter::toBankUserName(input), expected) << input;
    }
}

TEST(StringFormatterTest, RMBStringReadsFen) {
    // The input counts hundredths: 12345 becomes 123.45, and 5 is padded to 0.05. Text without a
    // number reads as zero.
    const std::pair<const char*, const char*> cases[] = {
        {"12345", "123.45元"}, {"5", "0.05元"}, {"abc", "0.00元"}, {"", "0.00元"}, {"100", "1.00元"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Formatter::toRMBString(input), expected) << input;
    }
}

TEST(StringFormatterTest, DateStringInsertsSeparators) {
    EXPECT_EQ(Formatter::toDateString("20150102123456"), "2015-01-02 12:34:56");
    // Separators go in at fixed positions, after characters 4, 6, 8, 10 and 12. A fifteenth
    // character simply stays at the end, whereas thirteen are too few and give nullopt.
    EXPECT_EQ(Formatter::toDateString("201501021234567"), "2015-01-02 12:34:567");
    EXPECT_EQ(Formatter::toDateString("2015010212345"), std::nullopt);
    EXPECT_EQ(Formatter::toDateString(""), std::nullopt);
}

TEST(StringFormatterTest, TransferStates) {
    // The input holds two codes joined by a bar. Success needs "00" in both places, and a third
    // part is ignored. "XK" in front means still processing whatever follows, while a single "00"
    // without a bar counts as failed.
    const std::pair<const char*, const char*> withCard[] = {
        {"", "转账失败"},      {"00", "转账失败"},       {"00|00", "转账成功"}, {"00|ME", "已退款"},
        {"XK|00", "处理中"},   {"XK|", "处理中"},        {"00|CS", "处理中"},   {"00|01", "转账失败"},
        {"01|00", "转账失败"}, {"00|00|XX", "转账成功"},
    };
    for (const auto& [input, expected] : withCard) {
        EXPECT_EQ(Formatter::toHasCardStatuString(input), expected) << input;
    }
    // The whole text has to match: "11" is not taken for "1", and unknown codes end as failed.
    const std::pair<const char*, const char*> withoutCard[] = {
        {"1", "转账成功"}, {"2", "转账失败"}, {"3", "转账处理中"}, {"4", "转账成功入账失败"},
        {"5", "无此转账"}, {"6", "转账失败"}, {"", "转账失败"},    {"11", "转账失败"},
    };
    for (const auto& [input, expected] : withoutCard) {
        EXPECT_EQ(Formatter::toNoCardStatuString(input), expected) << input;
    }
}

} // namespace
