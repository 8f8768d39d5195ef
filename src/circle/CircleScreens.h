#pragma once
// The campus circle's place in the app: registers its screens under their class names, lets the
// clear-cache actions of the settings screen and the side menu empty the post cache, and forgets
// on logout what the signed-out user did to the cached posts.

namespace pellak {

void registerCircleScreens();

} // namespace pellak
