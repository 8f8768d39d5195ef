// The session writer: which keys a reply writes and how missing or odd fields are kept, the
// academic-system reminder, and the secrets kept out of the user defaults.

#include "Entity/PrivilegeVO.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/ToastCenter.h"
#include "net/LoginSession.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"

#include "FolderWrites.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Feeds login replies to LoginSession and reads back what they leave in the user defaults, the
// secure store, the object store and the toast history. The tests go through write, which wraps a
// record in a successful reply, and value, which reads one key of the defaults. Stores keep their
// contents between writes within a test, so several tests plant old values first or clear them
// between cases. The last test also counts the file writes of a logout.
class LoginSessionTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ObjectStore::reset();
    }
    void TearDown() override {
        ObjectStore::reset();
        Test::TearDown();
    }
    // A record without a user id is refused as a whole, so the records here name one unless they
    // bring their own.
    static void write(std::string data, std::optional<std::string> password = "pw") {
        // Puts the id right after the opening brace, with a comma only if members follow:
        // {"sex":null} becomes {"userId":5,"sex":null}, and {} becomes {"userId":5}. Data that is
        // not an object passes unchanged.
        if (data.size() > 1 && data.front() == '{' && data.find("\"userId\"") == std::string::npos) {
            data.insert(1, data.size() > 2 ? R"("userId":5,)" : R"("userId":5)");
        }
        LoginSession::dealLoginAndResisterResult(kit::json::parse(R"({"error":0,"data":)" + data + "}"),
                                                 password);
    }
    static kit::Value value(const char* key) { return kit::UserDefaults::standard().objectForKey(key); }
    static const std::vector<std::string>& toasts() { return kit::ToastCenter::defaultCenter().history(); }
};

TEST_F(LoginSessionTest, MissingFieldsFollowTheirKeysRules) {
    // Old values planted so that the two rules can be told apart: a missing name removes the
    // stored one, while an empty system leaves it alone.
    kit::UserDefaults::standard().setObject(kit::Value("stale"), "name");
    kit::UserDefaults::standard().setObject(kit::Value(kit::Array{"2"}), "system");
    write(R"({"schoolId":12,"system":"","sex":null})");
    EXPECT_EQ(value("authed").textOr(), "(null)");
    EXPECT_EQ(value("organizationId").textOr(), "(null)");
    EXPECT_EQ(value("TeachWeek").textOr(), "(null)");
    EXPECT_EQ(value("headImg").textOr(), "null");
    EXPECT_TRUE(value("name").isNone());
    EXPECT_TRUE(value("sex").isNone());
    EXPECT_EQ(value("system"), kit::Value(kit::Array{"2"})); // an empty system keeps the old list
    EXPECT_EQ(value("userSchoolId").integerValue(), 12);
    // A record that names no privileges still stores a privilege object, with its fields at 0.
    const auto privilege = PrivilegeVO::stored();
    ASSERT_TRUE(privilege);
    EXPECT_EQ(privilege->activity + privilege->lostfound + privilege->product + privilege->notice +
                  privilege->circle,
              0);
}

TEST_F(LoginSessionTest, StudentsWithoutABoundAccountAreReminded) {
    struct Case {
        const char* data;
        bool reminded;
    };
    // Identity 2, as number or text, is reminded unless the reply brings an edu list, and even an
    // empty list is enough to silence it; the text "none" is not a list. Identity 3 is reminded
    // only when its system includes 3, so "2,3" is and "2" is not. Identities 1 and 4 are left
    // alone.
    const Case cases[] = {
        {R"({"identity":2})", true},
        {R"({"identity":"2","edu":"none"})", true},
        {R"({"identity":3,"system":"2,3"})", true},
        {R"({"identity":3,"system":"2"})", false},
        {R"({"identity":1})", false},
        {R"({"identity":4,"system":"3"})", false},
        {R"({"identity":2,"edu":[]})", false},
        {R"({"identity":2,"edu":[{"type":"old_edu","account":"o","password":"op"}]})", false},
    };
    for (const auto& c : cases) {
        kit::ToastCenter::resetDefaultCenter();
        // A stored system outlives a reply that brings none, so the "2,3" of one case would
        // otherwise still be there for the next.
        kit::UserDefaults::standard().removeObjectForKey("system");
        write(c.data);
        EXPECT_EQ(!toasts().empty(), c.reminded) << c.data;
        if (c.reminded) {
            EXPECT_EQ(toasts()[0], "您没有绑定教务系统，请到设置中去绑定");
        }
    }
    // These read what the last case left: the account number is in the defaults, the password only
    // in the secure store.
    EXPECT_EQ(value("userOldStudyNumber").textOr(), "o");
    EXPECT_EQ(kit::SecureStore::standard().objectForKey("userOldStudyPassword").textOr(), "op");
    EXPECT_TRUE(value("userOldStudyPassword").isNone());
}

TEST_F(LoginSessionTest, EduAccountsLaterOfATypeWinAndOthersAreSkipped) {
    // The text "junk" and the unknown type "x" are passed over without ending the loop, so the
    // second new_edu entry is still reached and replaces a1 with a2.
    write(R"({"edu":[{"type":"new_edu","account":"a1","password":"p1"},"junk",{"type":"x","account":"z"},
                     {"type":"new_edu","account":"a2","password":"p2"}]})");
    EXPECT_EQ(value("userNewStudyNumber").textOr(), "a2");
    EXPECT_EQ(kit::SecureStore::standard().objectForKey("userNewStudyPassword").textOr(), "p2");
}

TEST_F(LoginSessionTest, ConfigurationLandsUnderTheNewSchool) {
    kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
    write(R"({"schoolId":"17","mainConfig":{"lastUpdate":5}})");
    // Configuration is looked up under the current userSchoolId. It is found while that is 17 and
    // gone once it is set back to 10, so the new school must be stored before the configuration
    // is.
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(5).textOr(), "5");
    kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
    EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(5).isNone());
}

TEST_F(LoginSessionTest, AdminKeys) {
    LoginSession::storeAdminKeys(kit::json::parse(R"({"level":3})"));
    EXPECT_EQ(value("admin").textOr(), "NotAdmin");
    EXPECT_EQ(value("userLevel").integerValue(), 3);
    EXPECT_TRUE(value("userVisible").isNone());
    LoginSession::storeAdminKeys(kit::json::parse(R"({"admin":"1","visible":0})"));
    EXPECT_EQ(value("admin").textOr(), "1");
    // The second record has no level, so the 3 stored by the first must be gone.
    EXPECT_TRUE(value("userLevel").isNone());
}

TEST_F(LoginSessionTest, HostileRecordsStoreWithoutCrashing) {
    std::string deep(600, '[');
    // Nothing is expected inside the loop; coming through it is the check. The last text opens 600
    // arrays and never closes them, so it is not valid JSON. The plain record afterwards shows
    // that storing still works.
    for (const std::string& data :
         {std::string("null"), std::string("[]"), std::string("\"text\""), std::string(R"({"system":[1,2]})"),
          std::string(R"({"privilege":"all","edu":{"type":"new_edu"},"mainConfig":"x"})"),
          std::string(R"({"userId":{"a":[1]},"name":)") + deep + "}"}) {
        write(data);
    }
    write(R"({"userId":9})");
    EXPECT_EQ(value("userIdNumber").textOr(), "9");
}

TEST_F(LoginSessionTest, ALogoutWritesEachStoreOnce) {
    write(R"({"name":"n","schoolId":"10","edu":[{"type":"new_edu","account":"a","password":"p"}]})");
    auto& defaults = kit::UserDefaults::standard();
    auto& secure = kit::SecureStore::standard();
    // The watchers start after the login above, so its own writes are not counted.
    FolderWrites preferences(defaults.filePath().parent_path());
    FolderWrites secrets(secure.filePath().parent_path());

    LoginSession::extiLogin();
    EXPECT_FALSE(LoginSession::isSignedIn());
    EXPECT_TRUE(secure.objectForKey(LoginSession::kUserNewStudyPassword).isNone());
    const std::string name = defaults.filePath().filename().string();
    const std::string secureName = secure.filePath().filename().string();
    const std::string copy = kit::ValueStore::kCopySuffix;
    // Whole maps are compared, so a second rename or any other file in the folder fails the test.
    // The logout must therefore gather its changes into one write per store, plus one for the
    // copy.
    EXPECT_EQ(preferences.renamedInto(), (std::map<std::string, int>{{name, 1}, {name + copy, 1}}));
    EXPECT_EQ(secrets.renamedInto(), (std::map<std::string, int>{{secureName, 1}, {secureName + copy, 1}}));

    // What the files hold is what was read before they were written.
    kit::UserDefaults::resetStandard();
    kit::SecureStore::resetStandard();
    // Both stores now start afresh from their files: the session and password are gone, but the
    // auto-login flag is still set after the logout.
    EXPECT_FALSE(LoginSession::isSignedIn());
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(LoginSession::kAutoLogin));
    EXPECT_FALSE(LoginSession::password());
}

} // namespace
} // namespace pellak::testing
