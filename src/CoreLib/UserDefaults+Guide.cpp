/*
 * Keeps one boolean per guide in the user defaults the caller hands in. Setters write through
 * store and getters read the key directly, so a setter and its getter must name the same constant.
 */
#include "CoreLib/UserDefaults+Guide.h"

namespace pellak::Guide {

namespace {

// False is written as a value and does not remove the key; the getters cannot tell it from a flag
// never written.
void store(kit::UserDefaults& defaults, const char* key, bool value) {
    defaults.setBool(value, key);
    defaults.synchronize();
}

} // namespace

void setLoadHome(kit::UserDefaults& defaults, bool loaded) {
    store(defaults, kGuideKeyHome, loaded);
}
bool isLoadHome(const kit::UserDefaults& defaults) {
    return defaults.boolForKey(kGuideKeyHome);
}
void setLoadCoupon(kit::UserDefaults& defaults, bool loaded) {
    store(defaults, kGuideKeyCoupon, loaded);
}
bool isLoadCoupon(const kit::UserDefaults& defaults) {
    return defaults.boolForKey(kGuideKeyCoupon);
}
// The mall guides have keys of their own, so marking this one leaves the plain coupon flag as it
// was.
void setLoadCouponMall(kit::UserDefaults& defaults, bool loaded) {
    store(defaults, kGuideKeyCouponMall, loaded);
}
bool isLoadCouponMall(const kit::UserDefaults& defaults) {
    return defaults.boolForKey(kGuideKeyCouponMall);
}
void setLoadVipCard(kit::UserDefaults& defaults, bool loaded) {
    store(defaults, kGuideKeyVipCard, loaded);
}
bool isLoadVipCard(const kit::UserDefaults& defaults) {
    return defaults.boolForKey(kGuideKeyVipCard);
}
void setLoadVipCardMall(kit::UserDefaults& defaults, bool loaded) {
    store(defaults, kGuideKeyVipCardMall, loaded);
}
bool isLoadVipCardMall(const kit::UserDefaults& defaults) {
    return defaults.boolForKey(kGuideKeyVipCardMall);
}

} // namespace pellak::Guide
