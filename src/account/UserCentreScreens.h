#pragma once
// Registers the user's own screens (profile, editors, settings, notification settings, the user
// centre, shipping addresses, theme, another user's page and the blacklist) with
// kit::ScreenRegistry under their class names, over the shell's placeholders.

namespace pellak {

void registerUserCentreScreens();

} // namespace pellak
