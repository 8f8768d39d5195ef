// The common request parameters and the page query suffix.

#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"
#include "net/PortPramaTool.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

// Checks how the tool turns the stored session into request parameters and into the query text
// appended to a page's address. The fixture's signIn writes the session to two stores, the user
// defaults and the secure store, and the tool is then called through its static functions, which
// read those stores at the moment of the call. Tests that skip signIn, or check before calling it,
// see the logged-out result, so they need both stores to be empty when they start.
class PortPramaToolTest : public kit::testing::Test {
protected:
    void signIn() {
        auto& defaults = kit::UserDefaults::standard();
        defaults.setObject(kit::Value("7"), "userSchoolId");
        // Stored as a number, unlike the school id, so the tests can tell whether the tool
        // converts values on their way into a request.
        defaults.setObject(kit::Value(1001), "userIdNumber");
        defaults.setObject(kit::Value("1.4.1"), "appVersion");
        defaults.setObject(kit::Value("301"), "userClassNumber");
        defaults.setObject(kit::Value("2013001"), "userNewStudyNumber");
        kit::SecureStore::standard().setObject(kit::Value("p&ss"), "userNewStudyPassword");
    }
};

TEST_F(PortPramaToolTest, RequestParametersFromTheStoredSession) {
    signIn();
    const kit::Dictionary common = PortPramaTool::returnParamForCommonDictionary();
    EXPECT_TRUE(common.isMutable());
    // The comparison is with a vector, so the order in which the keys were inserted is checked
    // too.
    EXPECT_EQ(common.keys(), (std::vector<std::string>{"schoolId", "from", "version", "userId"}));
    EXPECT_EQ(common.get("schoolId").textOr(), "7");
    EXPECT_EQ(common.get("from").textOr(), "ios");
    EXPECT_EQ(common.get("userId").integerValue(), 1001); // as stored: a number stays a number
    EXPECT_TRUE(common.get("userId").isInteger());

    const kit::Dictionary small = PortPramaTool::returnParamDictionary();
    EXPECT_EQ(small.keys(), (std::vector<std::string>{"schoolId", "userId"}));

    // The dictionary is wrapped in a value yet the changes show in given itself: the stored
    // session replaces userId and from, and the unrelated key survives.
    kit::Dictionary given{{"userId", "5"}, {"from", "android"}, {"keep", 1}};
    PortPramaTool::addParamToDictionary(kit::Value(given));
    EXPECT_EQ(given.get("userId").integerValue(), 1001);
    EXPECT_EQ(given.get("from").textOr(), "ios");
    EXPECT_EQ(given.get("keep").intValue(), 1);

    // The variant without the user id fills in the version but leaves the caller's "5" alone.
    kit::Dictionary wrapper{{"userId", "5"}};
    PortPramaTool::addParamExceptUserIdToDictionary(kit::Value(wrapper));
    EXPECT_EQ(wrapper.get("userId").textOr(), "5");
    EXPECT_EQ(wrapper.get("version").textOr(), "1.4.1");

    // Nothing, immutable dictionaries and other values are left alone.
    const kit::Dictionary frozen = kit::Dictionary{{"a", 1}}.copy();
    PortPramaTool::addParamToDictionary(kit::Value(frozen));
    EXPECT_EQ(frozen.count(), 1u);
    // No expectation follows these two calls; the check is that they return.
    PortPramaTool::addParamToDictionary(kit::Value());
    PortPramaTool::addParamToDictionary(kit::Value("text"));
}

TEST_F(PortPramaToolTest, LoggedOutRequestsHaveNoUserId) {
    const kit::Dictionary nothingStored = PortPramaTool::returnParamForCommonDictionary();
    // Keys without a stored value are left out instead of being sent as null. Only the constant
    // from remains.
    EXPECT_EQ(nothingStored.keys(), (std::vector<std::string>{"from"}));
    kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
    kit::UserDefaults::standard().setObject(kit::Value("1.4.1"), "appVersion");
    EXPECT_EQ(PortPramaTool::returnParamForCommonDictionary().keys(),
              (std::vector<std::string>{"schoolId", "from", "version"}));
}

TEST_F(PortPramaToolTest, PageSuffix) {
    struct Case {
        std::string url;
        std::string expected;
    };
    // An address that already ends in a question mark gets no second one. Missing values are
    // written out as (null), unlike in the dictionaries, and from is in capitals here.
    const std::vector<Case> loggedOut = {
        {"http://h/find/findhome.html?",
         "http://h/find/"
         "findhome.html?userId=(null)&schoolId=(null)&from=IOS&version=(null)&classGradeId=(null)"},
        {"http://h/page.html",
         "http://h/page.html?userId=(null)&schoolId=(null)&from=IOS&version=(null)&classGradeId=(null)"},
        {"http://h/page.html?a=1",
         "http://h/page.html?a=1?userId=(null)&schoolId=(null)&from=IOS&version=(null)&"
         "classGradeId=(null)"},
        {"", "?userId=(null)&schoolId=(null)&from=IOS&version=(null)&classGradeId=(null)"},
    };
    for (const auto& c : loggedOut) {
        EXPECT_EQ(PortPramaTool::apendingParam(c.url), c.expected);
    }
    signIn();
    EXPECT_EQ(PortPramaTool::apendingParam("http://h/p?"),
              "http://h/p?userId=1001&schoolId=7&from=IOS&version=1.4.1&classGradeId=301");
    EXPECT_EQ(PortPramaTool::apendingParamForWeb("file:///html5/score.html"),
              "file:///html5/score.html?userId=1001&schoolId=7&from=IOS&version=1.4.1&classGradeId=301"
              "&eduAccount=2013001&eduPassword=p&ss");
    // The account's password is never read from the user defaults.
    kit::SecureStore::standard().removeObjectForKey("userNewStudyPassword");
    // A decoy under the same key in the other store: a fallback to the user defaults would show up
    // in the text below.
    kit::UserDefaults::standard().setObject(kit::Value("leaked"), "userNewStudyPassword");
    // Cutting at the last ampersand isolates the password because it is the final parameter.
    EXPECT_EQ(
        PortPramaTool::apendingParamForWeb("x?").substr(PortPramaTool::apendingParamForWeb("x?").rfind('&')),
        "&eduPassword=(null)");
}

} // namespace
} // namespace pellak
