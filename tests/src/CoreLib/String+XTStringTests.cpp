/*
 * Checks the generated identifiers and random texts of XTString. The two stored identifiers must
 * stay the same across calls and after the user defaults are read again from their file, while
 * UUID gives a new text on the next call.
 */
#include "CoreLib/String+XTString.h"

#include "kit/foundation/Regex.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"

#include <set>
#include <string>

namespace {

using namespace pellak;

class StringXTStringTest : public kit::testing::Test {};

TEST_F(StringXTStringTest, UUIDIsLowerCaseAndNew) {
    const std::string first = XTString::UUID();
    EXPECT_TRUE(kit::Regex::wholeMatch("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}", first))
        << first;
    EXPECT_NE(first, XTString::UUID());
}

TEST_F(StringXTStringTest, StoredIdentifiersAreMadeOnceAndSurviveARestart) {
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("mechineID").isNone());
    const std::string machine = XTString::mechineID();
    const std::string unique = XTString::uniqueID();
    EXPECT_EQ(machine.size(), 36u);
    // The 32 digits are the length of a 36-character UUID without its 4 hyphens.
    EXPECT_TRUE(kit::Regex::wholeMatch("IOS[0-9a-f]{32}", unique)) << unique;
    EXPECT_EQ(XTString::mechineID(), machine);
    EXPECT_EQ(XTString::uniqueID(), unique);

    // A later launch reads them back from the file.
    kit::UserDefaults::resetStandard();
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("mechineID"), machine);
    EXPECT_EQ(XTString::mechineID(), machine);
    EXPECT_EQ(XTString::uniqueID(), unique);
}

TEST_F(StringXTStringTest, RandomStringUsesLowerCaseLetters) {
    EXPECT_EQ(XTString::randomString(0), "");
    const std::string text = XTString::randomString(2000);
    ASSERT_EQ(text.size(), 2000u);
    // With 2000 even draws from 26 letters, the chance that one is missing is negligible, so a set
    // of 26 running from a to z shows the full alphabet and nothing outside it.
    std::set<char> seen(text.begin(), text.end());
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(*seen.begin(), 'a');
    EXPECT_EQ(*seen.rbegin(), 'z');
}

} // namespace
