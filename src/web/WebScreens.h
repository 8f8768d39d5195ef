#pragma once
// Registers the web screens with kit::ScreenRegistry under their class names, so routers and
// other subsystems open them by name, and fills the hooks of the layers below that the web pages
// serve.

#include <string>
#include <vector>

namespace pellak {

void registerWebScreens();

// Every class name the web screens and their page commands open by name.
const std::vector<std::string>& pageScreenNames();

} // namespace pellak
