/*
 * Checks the guide flags kept in the user defaults through one table, so a new flag needs only a
 * new row to get the same checks. Flags read false before a write, can be switched both ways, and
 * must survive a new launch without an explicit synchronize.
 */
#include "CoreLib/UserDefaults+Guide.h"

#include "kit/testing/Fixture.h"

namespace {

using namespace pellak;

class UserDefaultsGuideTest : public kit::testing::Test {};

// Ties a storage key to its setter and getter, so a pair that writes under a wrong key is caught.
struct Flag {
    const char* key;
    void (*set)(kit::UserDefaults&, bool);
    bool (*read)(const kit::UserDefaults&);
};

const Flag kFlags[] = {
    {"GuideKey_Home", Guide::setLoadHome, Guide::isLoadHome},
    {"GuideKey_Coupon", Guide::setLoadCoupon, Guide::isLoadCoupon},
    {"GuideKey_CouponMall", Guide::setLoadCouponMall, Guide::isLoadCouponMall},
    {"GuideKey_VipCard", Guide::setLoadVipCard, Guide::isLoadVipCard},
    {"GuideKey_VipCardMall", Guide::setLoadVipCardMall, Guide::isLoadVipCardMall},
};

TEST_F(UserDefaultsGuideTest, FlagsReadFalseUntilSetAndKeepTheirOwnKeys) {
    auto& defaults = kit::UserDefaults::standard();
    for (const auto& flag : kFlags) {
        EXPECT_FALSE(flag.read(defaults)) << flag.key;
    }
    for (const auto& flag : kFlags) {
        flag.set(defaults, true);
        EXPECT_TRUE(flag.read(defaults)) << flag.key;
        EXPECT_TRUE(defaults.objectForKey(flag.key).boolValue()) << flag.key;
        flag.set(defaults, false);
        EXPECT_FALSE(flag.read(defaults)) << flag.key;
        // Clearing a flag stores a boolean false; the key is not removed.
        EXPECT_TRUE(defaults.objectForKey(flag.key).isBool()) << flag.key;
    }
}

TEST_F(UserDefaultsGuideTest, WritesAreOnDiskAtOnce) {
    for (const auto& flag : kFlags) {
        flag.set(kit::UserDefaults::standard(), true);
    }
    kit::UserDefaults::resetStandard(); // a new launch reads the file again
    for (const auto& flag : kFlags) {
        EXPECT_TRUE(flag.read(kit::UserDefaults::standard())) << flag.key;
    }
}

} // namespace
