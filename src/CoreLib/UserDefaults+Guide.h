#pragma once
// Flags that remember whether a guide has been shown, under fixed user-defaults keys. Each write is
// flushed at once; a flag never written reads false.

#include "kit/foundation/UserDefaults.h"

namespace pellak::Guide {

inline constexpr const char* kGuideKeyHome = "GuideKey_Home";
inline constexpr const char* kGuideKeyCoupon = "GuideKey_Coupon";
inline constexpr const char* kGuideKeyCouponMall = "GuideKey_CouponMall";
inline constexpr const char* kGuideKeyVipCard = "GuideKey_VipCard";
inline constexpr const char* kGuideKeyVipCardMall = "GuideKey_VipCardMall";

void setLoadHome(kit::UserDefaults& defaults, bool loaded);
bool isLoadHome(const kit::UserDefaults& defaults);
void setLoadCoupon(kit::UserDefaults& defaults, bool loaded);
bool isLoadCoupon(const kit::UserDefaults& defaults);
void setLoadCouponMall(kit::UserDefaults& defaults, bool loaded);
bool isLoadCouponMall(const kit::UserDefaults& defaults);
void setLoadVipCard(kit::UserDefaults& defaults, bool loaded);
bool isLoadVipCard(const kit::UserDefaults& defaults);
void setLoadVipCardMall(kit::UserDefaults& defaults, bool loaded);
bool isLoadVipCardMall(const kit::UserDefaults& defaults);

} // namespace pellak::Guide
