/*
 * Compares two sets of JSON readers and writers, the plain XTJson functions and those in
 * XTJson::library. On valid input they differ: the plain ones keep null members and write compact
 * text, while the library ones drop null dictionary members at every depth and write indented
 * text. On failure they agree: unreadable text gives a none value, and a tree that JSON cannot
 * express gives nullopt.
 */
#include "CoreLib/Array+XTJson.h"
#include "CoreLib/Data+XTJson.h"
#include "CoreLib/Dictionary+XTJson.h"
#include "CoreLib/String+XTJson.h"

#include "kit/foundation/Data.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace pellak;

// Holds a null in each position that matters: a top-level member, a nested member, an array
// element, and a member of a dictionary inside an array. The non-ASCII name checks that text
// survives reading.
constexpr const char* kReply =
    R"({"result":1,"msg":null,"obj":{"name":"学生会","logo":null},"list":[1,null,{"x":null}]})";

TEST(XTJsonTest, TheReaderInForceKeepsNullsAsTheMarker) {
    // Runs the same checks on the string and the data reader, so the two cannot drift apart.
    for (const kit::Value& tree :
         {XTJson::objectFromJSONString(kReply), XTJson::objectFromJSONData(kit::data::fromString(kReply))}) {
        ASSERT_TRUE(tree.isDictionary());
        // A null that was read is a value of its own, distinct from the none value that stands for
        // a failed read.
        EXPECT_TRUE(tree["msg"].isNull());
        EXPECT_TRUE(tree["obj"]["logo"].isNull());
        EXPECT_EQ(tree["obj"]["name"], kit::Value("学生会"));
        EXPECT_TRUE(tree["list"].at(1).isNull());
        EXPECT_TRUE(tree["list"].at(2)["x"].isNull());
    }
}

TEST(XTJsonTest, InvalidTextReadsAsNothing) {
    // In order: empty input, an unclosed object, a missing value, a trailing comma, a cut-off
    // literal, text after a complete value, and single quotes. The sixth shows that a valid
    // beginning is not enough; the whole input has to parse.
    for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1} x", "'a'"}) {
        EXPECT_TRUE(XTJson::objectFromJSONString(text).isNone()) << text;
        EXPECT_TRUE(XTJson::library::objectFromJSONString(text).isNone()) << text;
        EXPECT_TRUE(XTJson::objectFromJSONData(kit::data::fromString(text)).isNone()) << text;
        EXPECT_TRUE(XTJson::library::objectFromJSONData(kit::data::fromString(text)).isNone()) << text;
    }
}

TEST(XTJsonTest, TheLibraryReaderStripsNullMembersAtEveryDepth) {
    const kit::Value tree = XTJson::library::objectFromJSONString(kReply);
    ASSERT_TRUE(tree.isDictionary());
    // Asks contains rather than isNull, because a member kept with a null value would be a
    // different result from a removed one.
    EXPECT_FALSE(tree.dictionary()->contains("msg"));
    EXPECT_FALSE(tree["obj"].dictionary()->contains("logo"));
    EXPECT_EQ(tree["obj"]["name"], kit::Value("学生会"));
    // Nulls inside arrays are elements and stay; dictionaries inside arrays are stripped too.
    ASSERT_EQ(tree["list"].count(), 3u);
    EXPECT_TRUE(tree["list"].at(1).isNull());
    // The dictionary {"x":null} loses its only member but remains as an empty element, which is
    // why the list still counts three.
    EXPECT_EQ(tree["list"].at(2).count(), 0u);
    // Containers are mutable at the top and further down, so callers can edit the tree in place.
    EXPECT_TRUE(tree.dictionary()->isMutable());
    EXPECT_TRUE(tree["list"].array()->isMutable());

    // A bare number or string is accepted at the top level, not just an object or array.
    EXPECT_EQ(XTJson::library::objectFromJSONString("42"), kit::Value(42));
    EXPECT_EQ(XTJson::library::objectFromJSONData(kit::data::fromString("\"text\"")), kit::Value("text"));
}

TEST(XTJsonTest, WritersInForceAreCompact) {
    const kit::Dictionary dictionary{{"name", kit::Value("张三")}, {"age", kit::Value(20)}};
    // Members come out in the order they were given: name stays ahead of age, which sorting by key
    // would reverse.
    EXPECT_EQ(XTJson::JSONString(dictionary), R"({"name":"张三","age":20})");
    EXPECT_EQ(XTJson::JSONData(dictionary), kit::data::fromString(R"({"name":"张三","age":20})"));
    const kit::Array array{kit::Value(1), kit::Value::null(), kit::Value("a")};
    EXPECT_EQ(XTJson::JSONString(array), R"([1,null,"a"])");
    // What is written reads back as it was.
    EXPECT_EQ(XTJson::objectFromJSONString(*XTJson::JSONString(dictionary)), kit::Value(dictionary));
}

TEST(XTJsonTest, TheLibraryWritersArePretty) {
    const kit::Dictionary dictionary{{"a", kit::Value(1)}};
    // The exact layout is fixed here: two spaces of indent, a space on both sides of the colon,
    // and one member or element per line.
    EXPECT_EQ(XTJson::library::JSONString(dictionary), "{\n  \"a\" : 1\n}");
    EXPECT_EQ(XTJson::library::JSONData(dictionary), kit::data::fromString("{\n  \"a\" : 1\n}"));
    EXPECT_EQ(XTJson::library::JSONString(kit::Array{kit::Value(1), kit::Value(2)}), "[\n  1,\n  2\n]");
}

TEST(XTJsonTest, ValuesJsonCannotExpressWriteNothing) {
    // JSON has no type for raw bytes or dates and no literal for infinity, so each of these
    // dictionaries is unwritable because of a single member.
    const kit::Dictionary withBytes{{"data", kit::Value(kit::Data{1, 2})}};
    const kit::Dictionary withDate{{"at", kit::Value(kit::Date(0))}};
    const kit::Dictionary withInfinity{{"x", kit::Value(std::numeric_limits<double>::infinity())}};
    for (const auto& dictionary : {withBytes, withDate, withInfinity}) {
        EXPECT_EQ(XTJson::JSONString(dictionary), std::nullopt);
        EXPECT_EQ(XTJson::JSONData(dictionary), std::nullopt);
        EXPECT_EQ(XTJson::library::JSONString(dictionary), std::nullopt);
        EXPECT_EQ(XTJson::library::JSONData(dictionary), std::nullopt);
    }
    // The bytes now sit two levels down. The whole write still fails; the offending value is
    // neither skipped nor replaced by null.
    const kit::Array withBytesInside{kit::Value(withBytes)};
    EXPECT_EQ(XTJson::JSONString(withBytesInside), std::nullopt);
    EXPECT_EQ(XTJson::library::JSONString(withBytesInside), std::nullopt);
}

} // namespace
