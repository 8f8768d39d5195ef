// Push tags and alias, their confirmation on the REST server, and the page views.

#include "AppFixture.h"

#include "app/JPushObject.h"
#include "app/UMObject.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Follows push registration from the stored user to the server: tags are built from the defaults
// and sent with the alias to the push service, and the alias is posted to this path once that
// service answers zero. The key SetJPushTagSuccess records the outcome and decides whether a later
// login sends the tags again. The tests give the push service's answers by hand and script the
// server's replies.
constexpr const char* kBindAliasPath = "/pellak/rest/user/bindAlias";

using PushSetupTest = AppTest;

TEST_F(PushSetupTest, TagsFollowTheStoredUser) {
    struct Case {
        const char* name;
        kit::Value organization;
        kit::Value classNumber;
        std::set<std::string> tags;
    };
    const Case cases[] = {
        {"organisation 12",
         kit::Value("12"),
         kit::Value("501"),
         {"10", "school10", "class501", "organization12", "professional4"}},
        {"no organisation, no class",
         kit::Value(),
         kit::Value(),
         {"10", "school10", "class", "organization", "professional4"}},
        {"blank organisation",
         kit::Value("  "),
         kit::Value(501),
         {"10", "school10", "class501", "organization", "professional4"}},
        {"organisation as a number",
         kit::Value(12),
         kit::Value(),
         {"10", "school10", "class", "organization12", "professional4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject(kit::Value("10"), "userSchoolId");
        defaults().setObject(kit::Value("4"), "professionalId");
        defaults().setObject(c.organization, "organizationId");
        // An absent value means no key at all. Removing it also clears what the case before
        // stored, as the cases share one set of defaults.
        if (c.organization.isNone()) {
            defaults().removeObjectForKey("organizationId");
        }
        defaults().setObject(c.classNumber, "userClassNumber");
        if (c.classNumber.isNone()) {
            defaults().removeObjectForKey("userClassNumber");
        }
        // School 10 gives both "10" and "school10". The class and organisation tags keep their
        // bare prefix when there is no value, and a blank organisation counts as none, so each
        // case has five tags.
        EXPECT_EQ(JPushObject::currentTags(), c.tags);
    }
}

TEST_F(PushSetupTest, ARefusedTagSettingLeavesTheMarkEmptySoTheNextLaunchTriesAgain) {
    rememberAccount();
    script(kBindAliasPath, R"({"result":1})");
    JPushObject::setJPushTag();
    ASSERT_EQ(kit::PushService::shared().tagsAndAliasRequests().size(), 1u);
    EXPECT_EQ(kit::PushService::shared().tagsAndAliasRequests()[0].alias, "13800000001");
    // A nonzero answer is a refusal: the mark must stay absent and no alias may be posted.
    kit::PushService::shared().answerTagsAndAlias(6002);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(defaults().objectForKey("SetJPushTagSuccess").isNone());
    EXPECT_TRUE(sent(kBindAliasPath).empty());

    // The silent re-login sets them again, and this time they are taken and the alias bound.
    DefaultService::autoLogin();
    // The request list keeps growing, so two means one new request, and it is there as soon as
    // autoLogin returns. The later check that no third was made therefore needs no wait.
    ASSERT_EQ(kit::PushService::shared().tagsAndAliasRequests().size(), 2u);
    kit::PushService::shared().answerTagsAndAlias(0);
    EXPECT_EQ(defaults().stringForKey("SetJPushTagSuccess"), "Success");
    ASSERT_TRUE(kit::testing::runUntil([&] { return !sent(kBindAliasPath).empty(); }, 20));
    EXPECT_EQ(sent(kBindAliasPath)[0].param("userId"), "7");
    EXPECT_EQ(sent(kBindAliasPath)[0].method, "POST");
    settleRequests();

    // Once taken, a later re-login leaves the tags alone.
    DefaultService::autoLogin();
    EXPECT_EQ(kit::PushService::shared().tagsAndAliasRequests().size(), 2u);
    settleRequests();
}

TEST_F(PushSetupTest, TheAliasBindingMarksSuccessOnlyOnResultOne) {
    for (const char* reply : {R"({"result":0})", R"({"result":"1"})", "[]", "not json"}) {
        SCOPED_TRACE(reply);
        defaults().removeObjectForKey("SetJPushTagSuccess");
        server.clearRequests();
        script(kBindAliasPath, reply);
        JPushObject::bindAlias("7");
        ASSERT_TRUE(kit::testing::runUntil([&] { return !sent(kBindAliasPath).empty(); }, 20));
        // The condition never holds, so the loop runs for the full 0.2 seconds. The reply needs
        // that time to be handled before a missing mark proves anything.
        kit::testing::runUntil([] { return false; }, 0.2);
        const bool marked = !defaults().objectForKey("SetJPushTagSuccess").isNone();
        EXPECT_EQ(marked, std::string(reply) == R"({"result":"1"})");
    }
}

TEST_F(PushSetupTest, PageViewsUnderOneNameAndUnderTheScreensName) {
    UMObject::beginLogPageView();
    UMObject::endLogPageView();
    BaiDuObject::beginLogPageView("LoginCon");
    // UMObject takes no name and logs under a fixed one; BaiDuObject logs the name it is given, in
    // a separate log.
    EXPECT_EQ(kit::Analytics::analytics().log(), (std::vector<std::string>{"begin PageOne", "end PageOne"}));
    EXPECT_EQ(kit::Analytics::statistics().log(), std::vector<std::string>{"begin LoginCon"});
}

} // namespace
} // namespace pellak::testing
