#pragma once
// The route API's campus activities (organiser and participant lists, participant management)
// beyond the routing table: the organiser's sign-in by a participant's code, which shares its
// route with a participant signing in by an activity's code, and the sign-in code pictures.

#include "standin/src/Http.h"

#include <string>

namespace standin {

// "activity/signin/U2lnbmlu" when it carries the participant state: the organiser signs a
// participant in. `data.status` 1 signed in, 2 already signed in, 0 refused.
Reply organiserSignIn(Context& context, const Request& request);
// The image host's "signcode/<code>.png": the picture of a participant's sign-in code.
Reply serveSignCode(Context& context, const std::string& key);

} // namespace standin
