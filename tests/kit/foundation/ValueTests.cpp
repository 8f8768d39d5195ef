/*
 * Pins down how a Value converts, prints, compares and copies, and how JSON text turns into values
 * and back. The tests build values directly or by parsing, then read them through the typed
 * accessors. Two ideas run through them: containers are shared references, so a change made
 * through one handle shows through the others until a copy is taken, and none, an absent value,
 * differs from null, a value that can be stored. Equality and identity are tested apart, because
 * the first compares numbers across kinds and the second does not.
 */
#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>

#include <climits>

using kit::Array;
using kit::Dictionary;
using kit::Value;

namespace {

// One input with the results expected from the four numeric reads, which need not agree: "1e3" is
// 1 as an integer but 1000 as a double.
struct NumberCase {
    Value value;
    int intValue;
    long long integerValue;
    double doubleValue;
    bool boolValue;
};

TEST(ValueConversions, FollowFoundationRules) {
    // Integer reads stop at the first character that does not fit, so "0x1A" gives 0 and "12.5"
    // gives 12. Numbers out of range are clamped to the type's limits: 99999999999 becomes INT_MAX
    // as an int but fits a long long. "YES" and "true" are true as booleans although they are 0 as
    // numbers.
    const NumberCase cases[] = {
        {Value("42"), 42, 42, 42, true},
        {Value("  -17abc"), -17, -17, -17, true},
        {Value("+8"), 8, 8, 8, true},
        {Value("12.5"), 12, 12, 12.5, true},
        {Value("abc"), 0, 0, 0, false},
        {Value(""), 0, 0, 0, false},
        {Value("YES"), 0, 0, 0, true},
        {Value("true"), 0, 0, 0, true},
        {Value("007"), 7, 7, 7, true},
        {Value("0"), 0, 0, 0, false},
        {Value("1e3"), 1, 1, 1000, true},
        {Value("0x1A"), 0, 0, 0, false},
        {Value("99999999999"), INT_MAX, 99999999999LL, 99999999999.0, true},
        {Value("-99999999999999999999999"), INT_MIN, LLONG_MIN, -1e23, true},
        {Value(3.9), 3, 3, 3.9, true},
        {Value(-3.9), -3, -3, -3.9, true},
        {Value(true), 1, 1, 1, true},
        {Value(7), 7, 7, 7, true},
        {Value(), 0, 0, 0, false},
        {Value::null(), 0, 0, 0, false},
        {Value(Array{Value(1)}), 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.intValue(), c.intValue);
        EXPECT_EQ(c.value.integerValue(), c.integerValue);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.doubleValue);
        EXPECT_EQ(c.value.boolValue(), c.boolValue);
    }
}

TEST(ValueDescription, ScalarsPrintAsTheLogsExpect) {
    EXPECT_EQ(Value().description(), "(null)");
    EXPECT_EQ(Value::null().description(), "<null>");
    EXPECT_EQ(Value(5).description(), "5");
    EXPECT_EQ(Value(2.5).description(), "2.5");
    // An integral real prints without a fraction, so the text does not tell it from the integer 3.
    EXPECT_EQ(Value(3.0).description(), "3");
    EXPECT_EQ(Value(12345678901234LL).description(), "12345678901234");
    EXPECT_EQ(Value(true).description(), "1");
    EXPECT_EQ(Value("中文").description(), "中文");
    // Bytes print in hex, in groups of four.
    EXPECT_EQ(Value(kit::Data{0x0a, 0x1b, 0x2c, 0x3d, 0x4e}).description(), "<0a1b2c3d 4e>");
    EXPECT_EQ(Value(kit::Date(0)).description(), "1970-01-01 00:00:00 +0000");
}

TEST(ValueDescription, ContainersUseTheLogForm) {
    EXPECT_EQ(Value(Dictionary{{"a", 1}}).description(), "{\n\ta = 1\n}");
    EXPECT_EQ(Value(Dictionary()).description(), "{\n}");
    EXPECT_EQ(Value(Array{"x", "y"}).description(), "[\nx,\ny\n]");
    // Only the last comma of the whole text goes, wherever it stands.
    EXPECT_EQ(Value(Dictionary{{"a", "p,q"}}).description(), "{\n\ta = p,q\n}");
    EXPECT_EQ(Value(Dictionary{{"k", Array{1}}}).description(), "{\n\tk = [\n1\n]\n}");
}

TEST(ValueContainers, AreSharedReferencesWithIdentity) {
    Dictionary d;
    Value a(d), b = a;
    // Set after d was wrapped, and still seen through a and b, since wrapping does not copy.
    d.set("k", "v");
    EXPECT_TRUE(a.sameObject(b));
    EXPECT_EQ(b["k"].textOr(), "v");
    Value copy = a.mutableCopy();
    EXPECT_FALSE(copy.sameObject(a));
    EXPECT_TRUE(copy.isEqual(a));
    // The copy holds entries of its own, so a keeps "v".
    copy.dictionary()->set("k", "w");
    EXPECT_EQ(a["k"].textOr(), "v");
    EXPECT_FALSE(a.copy().dictionary()->isMutable());
}

TEST(ValueContainers, DictionaryKeepsInsertionOrderAcrossTheIndexThreshold) {
    Dictionary d;
    // Counts down, so that insertion order cannot be mistaken for sorted order.
    for (int i = 30; i > 0; --i) {
        d.set("k" + std::to_string(i), i);
    }
    d.set("k30", 300); // replacing keeps the place
    d.remove("k29");
    auto keys = d.keys();
    ASSERT_EQ(keys.size(), 29u);
    EXPECT_EQ(keys.front(), "k30");
    // Removing k29 closes the gap, and k28 moves up to second place.
    EXPECT_EQ(keys[1], "k28");
    EXPECT_EQ(d["k30"].intValue(), 300);
    EXPECT_EQ(d["k1"].intValue(), 1);
    EXPECT_TRUE(d["k29"].isNone());
    d.set("k1", Value()); // setting none removes
    EXPECT_FALSE(d.contains("k1"));
    EXPECT_EQ(d.count(), 28u);
}

// Keys are shared texts: copies of a dictionary point at the same keys, and a key read from an
// entry compares, prints and converts as the text it holds.
TEST(ValueContainers, DictionaryKeysAreSharedTexts) {
    Dictionary original{{"name", "a"}, {"", "empty key"}};
    Dictionary copy = original.mutableCopy();
    // Compares addresses, not contents: both dictionaries must point at the same text object.
    EXPECT_EQ(&copy.entries()[0].first.str(), &original.entries()[0].first.str());
    original = Dictionary(); // the copy keeps the keys alive
    // "name" is already there, so it keeps its first place, while "other" goes to the end.
    copy.set("name", "b");
    copy.set("other", 1);
    EXPECT_EQ(copy.keys(), (std::vector<std::string>{"name", "", "other"}));
    EXPECT_EQ(copy[""].textOr(), "empty key");

    const kit::DictionaryKey& key = copy.entries()[0].first;
    EXPECT_TRUE(key == "name");
    EXPECT_TRUE(std::string("name") == key);
    EXPECT_TRUE(key < std::string_view("other"));
    EXPECT_EQ(key + "s", "names");
    EXPECT_EQ(Value(key).textOr(), "name");
    EXPECT_TRUE(kit::DictionaryKey().empty());
    std::string text = key;
    EXPECT_EQ(text, "name");

    Dictionary merged{{"name", 0}};
    merged.addEntries(copy);
    // The merge replaces the value of "name" where it stands and appends the two new keys in their
    // order.
    EXPECT_EQ(merged.keys(), (std::vector<std::string>{"name", "", "other"}));
    EXPECT_EQ(merged["name"].textOr(), "b");
}

TEST(ValueContainers, LookupsOnWrongKindsAnswerNone) {
    EXPECT_TRUE(Value::null()["x"].isNone());
    EXPECT_TRUE(Value()["x"].isNone());
    EXPECT_TRUE(Value("text")["x"].isNone());
    // An index past the end gives none instead of failing.
    EXPECT_TRUE(Value(Array{1}).at(5).isNone());
    // at goes by position and works on arrays only, even though the dictionary has an entry.
    EXPECT_TRUE(Value(Dictionary{{"a", 1}}).at(0).isNone());
    Array a{Value(1), Value(), Value(2)}; // none is never an element
    // The none between 1 and 2 is dropped, so later elements move up.
    EXPECT_EQ(a.count(), 2u);
}

TEST(ValueEquality, NumbersCompareByValueAcrossKinds) {
    EXPECT_TRUE(Value(1).isEqual(Value(1.0)));
    EXPECT_TRUE(Value(true).isEqual(Value(1)));
    EXPECT_FALSE(Value(1).isEqual(Value("1")));
    EXPECT_TRUE(Value::null().isEqual(Value::null()));
    // Null equals null but not none, so a stored null is not mistaken for a missing value.
    EXPECT_FALSE(Value::null().isEqual(Value()));
    // Entry order does not matter for dictionaries; element order does for arrays.
    EXPECT_TRUE(Value(Dictionary{{"a", 1}, {"b", 2}}).isEqual(Value(Dictionary{{"b", 2}, {"a", 1}})));
    EXPECT_FALSE(Value(Array{1, 2}).isEqual(Value(Array{2, 1})));
}

TEST(Json, ParseKeepsKindsOrderAndNulls) {
    Value v = kit::json::parse(R"({"z":1,"a":2.5,"n":null,"t":"文字","b":true,"l":[1,null,{"x":null}]})");
    ASSERT_TRUE(v.isDictionary());
    auto d = *v.dictionary();
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "a", "n", "t", "b", "l"}));
    EXPECT_TRUE(d["z"].isInteger());
    EXPECT_TRUE(d["a"].isReal());
    EXPECT_TRUE(d["n"].isNull());
    EXPECT_EQ(d["t"].textOr(), "文字");
    EXPECT_TRUE(d["b"].isBool());
    // Parsed containers can be changed, the nested ones included.
    EXPECT_TRUE(d.isMutable());
    EXPECT_TRUE(d["l"].array()->isMutable());
    EXPECT_TRUE(d["l"].at(1).isNull());
}

TEST(Json, DroppingNullsRemovesKeysAtAnyDepthButKeepsArrayElements) {
    Value v = kit::json::parseDroppingNulls(R"({"n":null,"l":[null,{"x":null,"y":1}]})");
    EXPECT_FALSE(v.dictionary()->contains("n"));
    // A null element stays, because removing it would shift the positions after it.
    EXPECT_TRUE(v["l"].at(0).isNull());
    EXPECT_FALSE(v["l"].at(1).dictionary()->contains("x"));
    EXPECT_EQ(v["l"].at(1)["y"].intValue(), 1);
}

TEST(Json, FragmentsAndInvalidText) {
    EXPECT_EQ(kit::json::parse("12").intValue(), 12);
    EXPECT_EQ(kit::json::parse("\"s\"").textOr(), "s");
    EXPECT_TRUE(kit::json::parse("null").isNull());
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "nul", "{'a':1}", "1 2", "\"\\x\""}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(kit::json::parse(bad).isNone());
    }
    // 100,000 open brackets have to end in none, without the nesting exhausting the stack.
    EXPECT_TRUE(kit::json::parse(std::string(100000, '[')).isNone());
    // 2^64 - 1 is too large for a long long, so it is read back as a double.
    EXPECT_EQ(kit::json::parse("18446744073709551615").doubleValue(), 18446744073709551615.0);
}

TEST(Json, WriteRoundTripsAndRefusesWhatJsonCannotHold) {
    Value v = Dictionary{{"s", "a\"b\\c\n/中"}, {"i", -3},           {"r", 0.1}, {"b", false},
                         {"n", Value::null()},  {"l", Array{1, "x"}}};
    auto text = kit::json::write(v);
    ASSERT_TRUE(text);
    // Entries come out in insertion order, and neither the slash nor the Chinese character is
    // escaped.
    EXPECT_EQ(*text, R"({"s":"a\"b\\c\n/中","i":-3,"r":0.1,"b":false,"n":null,"l":[1,"x"]})");
    EXPECT_TRUE(kit::json::parse(*text).isEqual(v));
    EXPECT_EQ(*kit::json::write(Dictionary{{"a", Array{1}}}, true), "{\n  \"a\" : [\n    1\n  ]\n}");
    // Dates, none and infinity have no form in plain JSON, and the writer gives an empty optional
    // instead of a substitute.
    EXPECT_FALSE(kit::json::write(Dictionary{{"d", Value(kit::Date(1))}}));
    EXPECT_FALSE(kit::json::write(Value()));
    EXPECT_FALSE(kit::json::write(Value(1.0 / 0.0)));
}

class Thing : public kit::Object {};

TEST(ValueObjects, HoldObjectsByReference) {
    auto thing = kit::create<Thing>();
    Value v(thing);
    EXPECT_TRUE(v.isObject());
    EXPECT_EQ(v.objectAs<Thing>(), thing);
    EXPECT_TRUE(v.sameObject(Value(thing)));
    EXPECT_EQ(v.className(), "Thing");
    // An empty pointer becomes none, so isObject does not have to be followed by a null check.
    EXPECT_TRUE(Value(std::shared_ptr<Thing>()).isNone());
    thing->attach("k", 3);
    EXPECT_EQ(thing->attached("k").intValue(), 3);
    // Attaching none removes the attachment, just as setting none removes a dictionary key.
    thing->attach("k", Value());
    EXPECT_TRUE(thing->attached("k").isNone());
}

// Identical is stricter than equal: kinds, bits and order count, objects never match, and nesting
// past the bound answers no.
TEST(ValueIdentity, KindsBitsAndOrderCount) {
    auto thing = kit::create<Thing>();
    // Three arrays, one in another (a braced array of one array would copy it instead).
    const auto nested = [] { return Value(Array{Value(Array{Value(Array{1})})}); };
    const Value deep = nested();
    struct Case {
        Value a;
        Value b;
        bool identical;
    };
    // 0.0 and -0.0 are equal as numbers but differ in the sign bit, so they are not identical, and
    // the same goes for dates built on them.
    const Case cases[] = {
        {Value(), Value(), true},
        {Value::null(), Value(), false},
        {Value(true), Value(1), false},
        {Value(1), Value(1.0), false},
        {Value(0.0), Value(-0.0), false},
        {Value(2.5), Value(2.5), true},
        {Value("a"), Value("a"), true},
        {Value(kit::Data{1, 2}), Value(kit::Data{1, 2}), true},
        {Value(kit::Data{1, 2}), Value(kit::Data{1, 3}), false},
        {Value(kit::Date(1.5)), Value(kit::Date(1.5)), true},
        {Value(kit::Date(0.0)), Value(kit::Date(-0.0)), false},
        {Value(thing), Value(thing), false},
        {Dictionary{{"a", 1}, {"b", 2}}, Dictionary{{"a", 1}, {"b", 2}}, true},
        {Dictionary{{"a", 1}, {"b", 2}}, Dictionary{{"b", 2}, {"a", 1}}, false},
        {Array{1, Array{"x"}}, Array{1, Array{"x"}}, true},
        {Array{1, 2}, Array{1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.isIdentical(c.b, 8), c.identical) << c.a.description() << " / " << c.b.description();
        // Asked in both directions, since the answer may not depend on which side is which.
        EXPECT_EQ(c.b.isIdentical(c.a, 8), c.identical) << c.b.description() << " / " << c.a.description();
    }
    EXPECT_TRUE(deep.isIdentical(nested(), 3));
    // Same content as above, but three nested arrays exceed a bound of 2, so the answer is no
    // although nothing differs.
    EXPECT_FALSE(deep.isIdentical(nested(), 2));
}

} // namespace
