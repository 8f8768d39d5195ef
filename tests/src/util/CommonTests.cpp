/*
 * Checks a privilege comparison, an address digest, an archive round trip, the documents path and
 * the rebuilding of a module list from stored rights. The base fixture resets the shared toast
 * center around each test, because a refusal shows itself there as a message. The module-list
 * function receives just the list, so the derived fixture writes the school id and the privilege
 * record to shared storage before the call.
 */
#include "util/Common.h"

#include "Entity/PrivilegeVO.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/ToastCenter.h"

#include <cctype>

namespace pellak {
namespace {

using Types = std::vector<std::string>;

class CommonTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        kit::ToastCenter::resetDefaultCenter();
    }
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        kit::testing::Test::TearDown();
    }
};

TEST_F(CommonTest, CheekPrivilegeComparesAndToastsARefusalWhenAsked) {
    auto& toasts = kit::ToastCenter::defaultCenter();
    EXPECT_TRUE(Common::cheekPrivilege(2, 2, true));
    EXPECT_TRUE(Common::cheekPrivilege(0, 0, false));
    EXPECT_FALSE(toasts.visibleText());

    EXPECT_FALSE(Common::cheekPrivilege(1, 2, false));
    EXPECT_FALSE(toasts.visibleText());

    EXPECT_FALSE(Common::cheekPrivilege(1, 2, true));
    EXPECT_EQ(toasts.visibleText(), "对不起，貌似你没有对应的权限哦~");
    // Five seconds leave time for a queued second message to appear, so the history proves that
    // the silent refusal above added nothing.
    kit::testing::advance(5);
    EXPECT_EQ(toasts.history(), (std::vector<std::string>{"对不起，貌似你没有对应的权限哦~"}));
}

TEST_F(CommonTest, EncodeOutSideIPIsTheDoubleMd5) {
    struct Case {
        std::string address;
        const char* digest;
    } cases[] = {
        {"", "74be16979710d4c4e7c6647856088456"},
        {"192.168.1.1", "e020c92e529c6e5fc9b4eed891184312"},
        {"10.0.0.8", "bcde2a18437627e199546575621656c9"},
        {std::string("10.0.0.8\0junk", 13), "bcde2a18437627e199546575621656c9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Common::encodeOutSideIP(c.address), c.digest) << c.address;
    }
    // Non-ASCII input is checked for shape alone: 32 lowercase hex digits.
    const std::string digest = Common::encodeOutSideIP("fe80::1%eth0 \xe4\xb8\xad");
    ASSERT_EQ(digest.size(), 32u);
    for (char ch : digest) {
        // The cast matters because std::isdigit is undefined for a negative char.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'a' && ch <= 'f'));
    }
}

TEST_F(CommonTest, ArchiveHelpersRoundTripRecordsAndRefuseJunk) {
    auto privilege = PrivilegeVO::create();
    privilege->product = 2;
    kit::Data bytes = Common::archiveCarPriceData(kit::Value(privilege));
    ASSERT_FALSE(bytes.empty());
    auto back = Common::unarchiveObjectWithData(bytes).objectAs<PrivilegeVO>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->product, 2);

    // No bytes and a cut-off record both give none instead of throwing.
    EXPECT_TRUE(Common::unarchiveObjectWithData({}).isNone());
    EXPECT_TRUE(Common::unarchiveObjectWithData({'{', '"'}).isNone());
    EXPECT_TRUE(Common::archiveCarPriceData(kit::Value()).empty());
}

TEST_F(CommonTest, DocumentsFolderIsInTheSandbox) {
    EXPECT_EQ(Common::dirDoc(), (home() / "Documents").string());
}

class ReloadUIWithPriviligeTest : public CommonTest {
protected:
    // The rights steer the modules "7" (activity), "10" (lostfound) and "9" (product).
    void storePrivilege(std::int32_t activity, std::int32_t lostfound, std::int32_t product) {
        auto privilege = PrivilegeVO::create();
        privilege->activity = activity;
        privilege->lostfound = lostfound;
        privilege->product = product;
        PrivilegeVO::store(privilege);
    }
    void setSchool(const char* school) { kit::UserDefaults::standard().setObject(school, "userSchoolId"); }
};

TEST_F(ReloadUIWithPriviligeTest, RemovesEveryOccurrenceOfAModuleWithoutTheRight) {
    setSchool("1");
    storePrivilege(0, 2, 2);
    EXPECT_EQ(Common::reloadUIWithPrivilige({"7", "0", "7", "9", "10"}), (Types{"0", "9", "10"}));
}

TEST_F(ReloadUIWithPriviligeTest, AddsGrantedModulesInFrontWhenTheSchoolOffersThem) {
    setSchool("1");
    // Missing modules go in front as "9", "10", "7", and the existing entries keep their order
    // behind them.
    storePrivilege(2, 2, 2);
    EXPECT_EQ(Common::reloadUIWithPrivilige({"0", "1"}), (Types{"9", "10", "7", "0", "1"}));

    // Layout "3" has no lost-and-found module.
    setSchool("3");
    EXPECT_EQ(Common::reloadUIWithPrivilige({"0"}), (Types{"9", "7", "0"}));
}

TEST_F(ReloadUIWithPriviligeTest, KeepsGrantedModulesWhereTheyAre) {
    setSchool("1");
    // A right of 1 is enough to keep "7"; 0 removes it in the first test.
    storePrivilege(1, 2, 2);
    EXPECT_EQ(Common::reloadUIWithPrivilige({"0", "9", "7", "10"}), (Types{"0", "9", "7", "10"}));
}

TEST_F(ReloadUIWithPriviligeTest, NoStoredRecordRemovesAllThree) {
    setSchool("1");
    // "0" is tied to none of the three rights, so it survives.
    EXPECT_EQ(Common::reloadUIWithPrivilige({"9", "0", "10", "7"}), (Types{"0"}));
    EXPECT_TRUE(Common::reloadUIWithPrivilige({}).empty());
}

} // namespace
} // namespace pellak
