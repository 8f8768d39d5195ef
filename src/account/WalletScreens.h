#pragma once
// The wallet's and the countdowns' screens, registered under their class names over the shell's
// placeholders; and what logout clears of them.

namespace pellak {

void registerWalletScreens();

} // namespace pellak
