#pragma once
// Registers the account screens with kit::ScreenRegistry under their class names (in place of the
// shell's placeholders) and gives the shell the account's logout.

namespace pellak {

void registerAccountScreens();

} // namespace pellak
