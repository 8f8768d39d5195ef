#pragma once
// Registers the web screens with kit::ScreenRegistry under their class names, so routers and
// other subsystems open them by name.

namespace pellak {

void registerWebScreens();

} // namespace pellak
