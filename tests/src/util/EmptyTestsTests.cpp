// The app's two empty-value tests side by side: Formatter::isNullOrEmpty (nothing, a JSON null,
// or only spaces and tabs) and Common::judgeValidString (visible text, judged on the description
// of anything that is not a text). One table shows where they disagree.

#include "CoreLib/String+Formatter.h"
#include "util/Common.h"

#include "kit/testing/Fixture.h"

namespace pellak {
namespace {

struct EmptyCase {
    const char* label;
    kit::Value value;
    bool isNullOrEmpty;
    bool judgeValidString;
};

const EmptyCase kCases[] = {
    // Both agree: nothing there.
    {"none", kit::Value(), true, false},
    {"empty text", kit::Value(""), true, false},
    {"three spaces", kit::Value("   "), true, false},
    // Both agree: something there.
    {"a between spaces", kit::Value(" a "), false, true},
    {"carriage return", kit::Value("\r"), false, true},
    {"the number 0", kit::Value(0), false, true},
    {"a dictionary", kit::Value(kit::Dictionary{{"k", 1}}), false, true},
    {"the text null", kit::Value("null"), false, true},
    // They disagree.
    {"JSON null", kit::Value::null(), true, true},
    {"the text (null)", kit::Value("(null)"), false, false},
    {"a line feed", kit::Value("\n"), false, false},
    {"spaces and line feeds", kit::Value(" \n \n"), false, false},
    {"a tab", kit::Value("\t"), true, true},
    {"an ideographic space", kit::Value("\u3000"), true, true},
};

class EmptyTestsTest : public kit::testing::Test {};

TEST_F(EmptyTestsTest, TheTwoTestsOnOneTable) {
    for (const EmptyCase& c : kCases) {
        EXPECT_EQ(Formatter::isNullOrEmpty(c.value), c.isNullOrEmpty) << c.label;
        EXPECT_EQ(Common::judgeValidString(c.value), c.judgeValidString) << c.label;
    }
}

} // namespace
} // namespace pellak
