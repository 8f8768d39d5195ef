#pragma once
// The route API's organisation module ("yardmesh/ClubOrganization", "yardmesh/ClubElegant") as
// the students' side of the clubs calls it, and the pictures of the clubs' codes.

#include "standin/src/Http.h"

#include <string>

namespace standin {

// The image host's "clubcode/<id>.png": the code a club's card shows, {"id": "<id>"} as text.
Reply serveClubCode(Context& context, const std::string& key);

} // namespace standin
