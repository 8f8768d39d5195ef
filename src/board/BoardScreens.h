#pragma once
// Registers the market and lost-and-found screens under their class names.

namespace pellak {

void registerBoardScreens();

} // namespace pellak
