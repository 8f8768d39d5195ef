#pragma once
// The wallet's and the countdowns' screens, registered under their class names over the shell's
// placeholders; and what logout clears of them.

#include <string>

namespace pellak {

void registerWalletScreens();

// The user-defaults keys of the wallet's per-user state: the pay-password flow's mode and the
// cached user-centre reply (wallet and orders).
inline constexpr const char* kWalletDefaultsKeys[] = {"LYPayMangeZuoYong", "userSingleCenterConVOByDic"};

// What logout clears of the signed-in user's wallet and countdowns: the keys above, the server's
// countdowns kept in the store and the user's local countdown dates.
void clearWalletCaches(const std::string& userId);

} // namespace pellak
