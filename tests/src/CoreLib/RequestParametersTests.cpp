/*
 * Pins down how the request parameter setters treat a missing value, and checks that the header
 * functions hand out independent dictionaries. A kit::Value can be nothing at all or the null
 * marker: the marker is stored like other values, while nothing is turned into empty text, turned
 * into the marker or left out, depending on the setter.
 */
#include "CoreLib/Dictionary+HTTP.h"
#include "CoreLib/Dictionary+Request.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pellak;

using Setter = void (*)(kit::Dictionary, const kit::Value&, std::string_view);

TEST(RequestParametersTest, EachRuleForAMissingValue) {
    struct Case {
        Setter set;
        const char* name;
        kit::Value whenMissing; // none: the key is left out
    };
    const Case cases[] = {
        {HTTP::setObjectForField, "setObjectForField", kit::Value("")},
        {HTTP::setObjectForFKField, "setObjectForFKField", kit::Value::null()},
        {HTTP::setObjectForOPField, "setObjectForOPField", kit::Value()},
        {Request::setValueForField, "setValueForField", kit::Value("")},
        {Request::setValueForOPField, "setValueForOPField", kit::Value()},
    };
    for (const auto& c : cases) {
        kit::Dictionary params;
        // The setters take the dictionary by value, yet their writes show up in params, because
        // copies of a kit::Dictionary share their contents.
        c.set(params, kit::Value("10"), "schoolId");
        c.set(params, kit::Value::null(), "marker");
        c.set(params, kit::Value(), "missing");
        EXPECT_EQ(params["schoolId"], kit::Value("10")) << c.name;
        EXPECT_TRUE(params["marker"].isNull()) << c.name << ": the null marker is a value";
        EXPECT_EQ(params.contains("missing"), !c.whenMissing.isNone()) << c.name;
        EXPECT_TRUE(params["missing"].isEqual(c.whenMissing) || c.whenMissing.isNone()) << c.name;
        // Reading an absent key gives a value of kind none, so this check also covers the setters
        // that leave the key out, and it tells empty text from the null marker.
        EXPECT_EQ(params["missing"].kind(), c.whenMissing.kind()) << c.name;
    }
}

TEST(RequestParametersTest, LeavingOutKeepsAnEarlierEntry) {
    kit::Dictionary params{{"page", kit::Value(2)}};
    // Leaving out means not writing: the earlier 2 is neither erased nor replaced.
    // setObjectForField below does overwrite it.
    HTTP::setObjectForOPField(params, kit::Value(), "page");
    Request::setValueForOPField(params, kit::Value(), "page");
    EXPECT_EQ(params["page"], kit::Value(2));
    HTTP::setObjectForField(params, kit::Value(), "page");
    EXPECT_EQ(params["page"], kit::Value(""));
}

TEST(RequestParametersTest, AnImmutableDictionaryIsLeftAsItIs) {
    // copy() returns an immutable dictionary. Writes to it have to be dropped quietly, whether
    // they would replace "a" or add "b" and "c".
    const kit::Dictionary frozen = kit::Dictionary{{"a", kit::Value(1)}}.copy();
    HTTP::setObjectForField(frozen, kit::Value(2), "a");
    HTTP::setObjectForFKField(frozen, kit::Value(), "b");
    Request::setValueForField(frozen, kit::Value(), "c");
    EXPECT_EQ(frozen, (kit::Dictionary{{"a", kit::Value(1)}}));
}

TEST(RequestParametersTest, HeaderDictionariesAreNewEachTime) {
    for (auto make : {Request::xtRequestHeaders, Request::upRequestHeaders, Request::gyRequestHeaders}) {
        kit::Dictionary headers = make();
        EXPECT_EQ(headers, (kit::Dictionary{{"Content-Type", kit::Value("application/json")}}));
        EXPECT_TRUE(headers.isMutable());
        headers.set("token", kit::Value("t"));
        // The token was added to the earlier result only. If the function returned one shared
        // dictionary, the count here would be 2.
        EXPECT_EQ(make().count(), 1u);
    }
}

} // namespace
