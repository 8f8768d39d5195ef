#pragma once
// The wallet's and the countdowns' screens, registered under their class names over the shell's
// placeholders; and what logout clears of them.

#include <string>

namespace pellak {

void registerWalletScreens();

// What logout clears of the wallet's part beyond the session's own keys and the server's
// countdowns (which the session clears): the user's local countdown dates.
void clearWalletCaches(const std::string& userId);

} // namespace pellak
