/*
 * Checks the text that descriptionWithLocale builds for dictionaries and arrays: an opening
 * bracket, one entry a line, a comma after each entry but the last, and a closing bracket.
 */
#include "CoreLib/Array+Log.h"
#include "CoreLib/Dictionary+Log.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

TEST(LogTest, DictionariesPrintOneEntryALineWithoutTheLastComma) {
    EXPECT_EQ(Log::descriptionWithLocale(kit::Dictionary{{"name", kit::Value("张三")}}),
              "{\n\tname = 张三\n}");
    // Without entries the line break after the opening bracket stays, so the result is two lines
    // and not {}.
    EXPECT_EQ(Log::descriptionWithLocale(kit::Dictionary()), "{\n}");
    EXPECT_EQ(Log::descriptionWithLocale(kit::Dictionary{{"a", kit::Value(1)}, {"b", kit::Value(2)}}),
              "{\n\ta = 1,\n\tb = 2\n}");
    // Nested containers print by the same rules, without extra indentation.
    EXPECT_EQ(Log::descriptionWithLocale(kit::Dictionary{{"list", kit::Value(kit::Array{kit::Value("x")})}},
                                         kit::Value("zh_CN")),
              "{\n\tlist = [\nx\n]\n}");
}

TEST(LogTest, ArraysPrintOneElementALineWithoutTheLastComma) {
    EXPECT_EQ(Log::descriptionWithLocale(kit::Array{kit::Value("a"), kit::Value("b")}), "[\na,\nb\n]");
    EXPECT_EQ(Log::descriptionWithLocale(kit::Array()), "[\n]");
}

} // namespace
