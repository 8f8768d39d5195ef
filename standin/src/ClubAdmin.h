#pragma once
// The route API's club administration beyond its routing table: a user's role in a club, read
// from the club's own members and positions, and the entry of a new application, for the routes
// of the clubs' pages.

#include "standin/src/Http.h"

#include <cstdint>
#include <string>

namespace standin {

// The user's role in the club as the club record carries it: "-1", "1", "2" officers, "3" a
// member, "0" anyone else.
std::string clubRoleOf(Context& context, std::int64_t clubId, std::int64_t userId);
// A new application (state 0) of the user to the club, with its label ids joined by ","; an
// application still open is kept as it is. Answers false when the user is already a member.
bool addClubApplicant(Context& context, std::int64_t clubId, std::int64_t userId, const std::string& labels);

} // namespace standin
