#pragma once
// Registers the organisation screens under their class names.

namespace pellak {

void registerOrgScreens();

} // namespace pellak
