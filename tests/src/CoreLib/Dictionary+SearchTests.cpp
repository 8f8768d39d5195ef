/*
 * Checks search conditions kept in a kit::Dictionary: setters that store or remove an entry,
 * getters that replace the text "不限" (unrestricted) with the value of the level above, and the
 * test for whether anything narrows the search. Type falls back to category, and city to province.
 */
#include "CoreLib/Dictionary+Search.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

TEST(DictionarySearchTest, SettersStoreOrRemove) {
    kit::Dictionary conditions;
    Search::setKeyword(conditions, kit::Value("自行车"));
    Search::setType(conditions, kit::Value("数码"));
    EXPECT_EQ(conditions["SearchKeyword"], kit::Value("自行车"));
    EXPECT_EQ(Search::getType(conditions), kit::Value("数码"));
    // Setting an absent value removes the key, so presence is checked here rather than the stored
    // value.
    Search::setType(conditions, kit::Value());
    EXPECT_FALSE(conditions.contains("SearchType"));

    // Unlike setType, setValue keeps the key for an absent or null value and stores the empty
    // string under it. A number such as 3 keeps its kind.
    Search::setValue(conditions, kit::Value(), "a");
    Search::setValue(conditions, kit::Value::null(), "b");
    Search::setValue(conditions, kit::Value(3), "c");
    EXPECT_EQ(conditions["a"], kit::Value(""));
    EXPECT_EQ(conditions["b"], kit::Value(""));
    EXPECT_EQ(conditions["c"], kit::Value(3));
}

TEST(DictionarySearchTest, UnrestrictedLevelsFallBackToTheirParent) {
    struct Case {
        kit::Value child;
        kit::Value parent;
        kit::Value expected;
        const char* name;
    };
    // The parent is consulted when the child holds the unrestricted text, not when the child is
    // missing. If the parent is unrestricted too, the answer is no value at all, so the text "不限"
    // does not reach the caller. A parent of another kind, such as 5, is passed through as it is.
    const Case cases[] = {
        {kit::Value("手机"), kit::Value("数码"), kit::Value("手机"), "own value"},
        {kit::Value("不限"), kit::Value("数码"), kit::Value("数码"), "parent's value"},
        {kit::Value("不限"), kit::Value("不限"), kit::Value(), "both unrestricted"},
        {kit::Value("不限"), kit::Value(), kit::Value(), "no parent"},
        {kit::Value("不限"), kit::Value(5), kit::Value(5), "parent of another kind"},
        {kit::Value(), kit::Value("数码"), kit::Value(), "missing child ignores the parent"},
    };
    for (const auto& c : cases) {
        kit::Dictionary conditions;
        Search::setType(conditions, c.child);
        Search::setCategory(conditions, c.parent);
        // The kind is compared separately because the next check accepts anything when no value is
        // expected.
        EXPECT_EQ(Search::getTypeStr(conditions).kind(), c.expected.kind()) << "type: " << c.name;
        EXPECT_TRUE(Search::getTypeStr(conditions).isEqual(c.expected) || c.expected.isNone()) << c.name;

        kit::Dictionary place;
        Search::setCity(place, c.child);
        Search::setProvince(place, c.parent);
        EXPECT_EQ(Search::getCityStr(place).kind(), c.expected.kind()) << "city: " << c.name;
        EXPECT_TRUE(Search::getCityStr(place).isEqual(c.expected) || c.expected.isNone()) << c.name;
    }
}

TEST(DictionarySearchTest, IsNullWhenNothingRestrictsTheSearch) {
    kit::Dictionary conditions;
    EXPECT_TRUE(Search::isNull(conditions));
    Search::setType(conditions, kit::Value("不限"));
    Search::setCategory(conditions, kit::Value("不限"));
    Search::setCity(conditions, kit::Value("不限"));
    EXPECT_TRUE(Search::isNull(conditions));
    Search::setProvince(conditions, kit::Value("江苏"));
    EXPECT_FALSE(Search::isNull(conditions));
    // Province is removed again so that the attribute alone has to make the search count as
    // restricted.
    Search::setProvince(conditions, kit::Value());
    Search::setAttribute(conditions, kit::Value("全新"));
    EXPECT_FALSE(Search::isNull(conditions));
    EXPECT_EQ(Search::getAtrributeStr(conditions), kit::Value("全新"));
}

} // namespace
