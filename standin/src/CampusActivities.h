#pragma once
// The route API's campus activities (organiser and participant lists, participant management)
// beyond the routing table: the organiser's sign-in by a participant's code, which shares its
// route with a participant signing in by an activity's code, and the sign-in code pictures.

#include "standin/src/Http.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// "activity/signin/U2lnbmlu" when it carries the participant state: the organiser signs a
// participant in. `data.status` 1 signed in, 2 already signed in, 0 refused.
Reply organiserSignIn(Context& context, const Request& request);
// The image host's "signcode/<code>.png": the picture of a participant's sign-in code.
Reply serveSignCode(Context& context, const std::string& key);

namespace campus {
// An activity of the seed or written since, with its times worked out (the seed keeps them
// relative to the server's clock); nothing for an unknown id.
std::optional<json> activityOf(Context& context, const std::string& id);
// The activity's participants {activityId, userId, selected (0 applied .. 4 signed in), ...}.
std::vector<json> participantsOf(Context& context, std::int64_t activity,
                                 const std::function<bool(const json&)>& keep = nullptr);
bool ended(Context& context, const json& activity);
// The activity's comments, oldest first.
std::vector<json> commentsOf(Context& context, std::int64_t activity);
} // namespace campus

} // namespace standin
