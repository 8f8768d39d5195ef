#pragma once
// Registers the user's own screens (profile, editors, settings, notification settings, the user
// centre, shipping addresses, theme, another user's page and the blacklist) with
// kit::ScreenRegistry under their class names, over the shell's placeholders.

#include <string>
#include <vector>

namespace pellak {

void registerUserCentreScreens();
// The class names registered there.
const std::vector<std::string>& userCentreScreenNames();

} // namespace pellak
