/*
 * Checks that encodeUTF8 escapes spaces and non-ASCII text as UTF-8 bytes, three for one Chinese
 * character, but keeps separators such as "&", "=" and "/", so whole addresses can be passed in.
 */
#include "CoreLib/String+OAURLEncodingAdditions.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

TEST(StringOAURLEncodingAdditionsTest, EscapesOnlyWhatMayNotStandInAnAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"a=1&b=2", "a=1&b=2"},
        {"http://img.example.com/a/b.png?x=1", "http://img.example.com/a/b.png?x=1"},
        {"a b", "a%20b"},
        {"中", "%E4%B8%AD"},
        {"http://example.com/图片 1.png", "http://example.com/%E5%9B%BE%E7%89%87%201.png"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(OAURLEncodingAdditions::encodeUTF8(input), expected) << input;
    }
}

} // namespace
